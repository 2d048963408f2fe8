/*
 * Tests the accounting export from the formatting of single fields up to whole runs of the dialog,
 * including journals, marking and mail. Most database tests build a Fixture, which loads the shop
 * script into a test database; BuildExportSelection turns a choice of invoices into rows,
 * BuildInvoicePostings turns the rows into postings in TAccounts, and MarkerEksportert changes the
 * status afterwards. Dialog tests fill in the widgets, queue the answers to the prompts beforehand
 * and then compare the prompts shown, the database and the files. Printing, the clock, the
 * launcher and the folders are program-wide settings, so tests that replace them depend on init()
 * and cleanup() or on setting them again themselves.
 */
#include "accounting/Accounts.h"
#include "accounting/EksportFelt.h"
#include "accounting/EksportJournal.h"
#include "accounting/EksportKjoring.h"
#include "accounting/frmPelo9.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "documents/CustomPreview.h"
#include "documents/EpostUtsending.h"
#include "orders/EksportFil.h"
#include "netservers.h"
#include "ordretestcontext.h"
#include "pdftext.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/net/mailsender.h"
#include "platform/registry.h"
#include "programtilstand.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testca.h"
#include "testdatabase.h"
#include "testenv.h"
#include "testlocale.h"
#include "xlsxcells.h"
#include "eksportbutikk.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using platform::Button;

namespace {

// Decodes the literal as UTF-8, so texts with Norwegian letters become the same characters as
// those the program shows; a comparison against a wrongly decoded text would fail on letters such
// as "ø".
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Both date pairs get the same ten days, so the period is the same whichever pair the chosen mode
// reads. The last day matters: order 11 is invoiced on 10 March at 23:30, inside the period, and
// has to be missing for another reason than its date.
TEksportValg mars(int rg = 0)
{
    TEksportValg v;
    v.FakturaRG = rg;
    v.FakturaFraDato2 = v.FakturaFraDato3 = QDate(2026, 3, 1);
    v.FakturaTilDato2 = v.FakturaTilDato3 = QDate(2026, 3, 10);
    return v;
}

// Reduces rows to order ids by dropping an id equal to the one before it. Order 1 has two rows and
// gives one id. Because it compares with the last id alone, an order whose rows were split by
// another order would appear twice and fail the comparison, so the row order is tested too. The
// isEmpty() test comes first because last() needs a non-empty vector.
QVector<int> ordrer(const std::vector<QSqlRecord> &rader)
{
    QVector<int> ids;
    for (const QSqlRecord &r : rader)
        if (ids.isEmpty() || ids.last() != r.value(QStringLiteral("or_id")).toInt())
            ids << r.value(QStringLiteral("or_id")).toInt();
    return ids;
}

// The same account numbers as the settings row in the shop script, so postings built directly in a
// test land on the accounts a dialog opened on that shop would show. If one side changes, change
// the other as well.
TKontoOppsett oppsett()
{
    TKontoOppsett k;
    k.Debitorer = QStringLiteral("1500");
    k.Kontant = QStringLiteral("1900");
    k.Kort = QStringLiteral("1920");
    k.Oreavrunding = QStringLiteral("3990");
    k.SalgPliktig = QStringLiteral("3100");
    k.SalgFritt = QStringLiteral("3200");
    k.Verksted = QStringLiteral("3600");
    k.VerkstedFritt = QStringLiteral("3610");
    k.Frakt = QStringLiteral("3700");
    k.FraktFritt = QStringLiteral("3710");
    k.Rabatt = QStringLiteral("3800");
    k.RabattFritt = QStringLiteral("3810");
    return k;
}

// Amount in hundredths, with a half rounded away from zero: the rounding of 0.125 becomes 12.5 and
// then 13. Comparing whole hundredths keeps binary fractions out of the checks, but it also hides
// differences smaller than that, so tests of exact amounts compare the doubles themselves.
qint64 ore(double v)
{
    return std::llround(v * 100);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot named with "_data"
// supplies the rows for the slot of the same name, and that slot runs once per row, with init()
// and cleanup() around each run.
class tst_Accounting : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::TestEnvironment> env;
    // The page models handed to the journal printer during the current test, in printing order.
    // The hook installed by init() fills it, so an empty vector after a run means nothing went to
    // the printer.
    std::vector<platform::report::PageModel> utskrevet;

    // Joins the texts of the pages into one list, page after page. The journal tests rely on this
    // order: they look for the text after a label, or ask which of two texts comes first.
    static QStringList tekster(const platform::report::PageModel &sider)
    {
        QStringList t;
        for (const auto &side : sider.pages)
            t << side.texts();
        return t;
    }
    // "Ok" over the first ten days of March, the export file in `mappe`.
    static void okMars(TfrmPelo9 &d, const QString &mappe, int sortering = 0)
    {
        // The folder matters as much as the name: the run places "journal.pdf" beside this file,
        // and the journal and mail tests look for it there.
        d.findChild<QLineEdit *>(QStringLiteral("ExportFilEdit"))
            ->setText(mappe + QStringLiteral("/eksport.txt"));
        d.findChild<QDateEdit *>(QStringLiteral("FakturaFraDato2"))->setDate(QDate(2026, 3, 1));
        d.findChild<QDateEdit *>(QStringLiteral("FakturaTilDato2"))->setDate(QDate(2026, 3, 10));
        // Any value other than 1 picks the first button, so the default of 0 sorts by invoice
        // number and 1 puts the cash invoices first.
        d.findChild<QRadioButton *>(sortering == 1 ? QStringLiteral("rgPelo9Sortering_1")
                                                   : QStringLiteral("rgPelo9Sortering_0"))
            ->setChecked(true);
    }

    // One open test shop with scripted prompts. Declare it before the dialogs in a test: locals
    // are destroyed in reverse order, so the dialogs go while the database they use is still open.
    struct Fixture : testsupport::OrdreTestModuler
    {
        testsupport::ScriptedPrompt prompt;
        testsupport::FriskProgramtilstand friskTilstand;
        // The program folder, where an export file that cannot be written falls back to.
        QTemporaryDir programMappe;
        Fixture()
        {
            // Loads the whole script, so a test starts from the statuses, payments and customer
            // flags written there, whatever an earlier test did to its own shop.
            openMain(T(kShop));
            // The slash at the end is part of the value. The fallback file is expected at the
            // folder plus "/journal.txt", and this folder is removed again together with the
            // fixture.
            Installasjon().ProgramPath = programMappe.path() + QLatin1Char('/');
        }
        // The body runs before the members are destroyed, so the database is closed while the
        // prompt and the program folder still exist.
        ~Fixture() { close(); }
        platform::Connection &c() { return *dm->dbMain; }
        QVariant les(const QString &sql) { return c().scalar(sql); }
        int status(int orId)
        {
            return les(QStringLiteral("select or_status from ordre where or_id = %1").arg(orId))
                .toInt();
        }
        // Takes the lowest status, so 1 means that no payment of the order is left unmarked. An
        // order without payments gives null, which reads as 0 just like an unmarked payment; the
        // result therefore says something only for orders that have a payment, such as 3, 4 and
        // 11.
        int betalingStatus(int orId)
        {
            return les(QStringLiteral("select min(be_statuskode) from betaling where be_or_id = %1")
                           .arg(orId))
                .toInt();
        }
        // 1 means the customer still waits to be exported as new or changed, 0 that an export has
        // taken the customer along.
        int nyEndret(int kuId)
        {
            return les(QStringLiteral("select ku_ny_endret from kunde where ku_id = %1").arg(kuId))
                .toInt();
        }
        // Runs the selection without a customer query and reads the rows back. With `alle` false,
        // customers not meant for transfer drop out: order 5 belongs to customer 300, whose
        // ku_tilregnskap is 0. The description is the sentence that the journal prints as its
        // heading, and is copied out when a caller asks for it.
        std::vector<QSqlRecord> utvalg(const TEksportValg &v, bool alle = true,
                                       QString *beskrivelse = nullptr)
        {
            platform::Query q(dm->dbMain.get());
            const QString b = BuildExportSelection(v, alle, q, nullptr);
            if (beskrivelse)
                *beskrivelse = b;
            return LesRader(c(), q, true);
        }
    };

    // The shop's mail settings against the test server (login unless `konto` is short).
    static void epostOppsett(Fixture &fx, quint16 port, const QString &konto = QStringLiteral(
                                                            "regnskap@bergbil.no"))
    {
        // Port and account are filled in by two arg() calls, the lowest placeholder first, so the
        // port must come before the account. The login written here has to match the one the SMTP
        // tests give their server, or the login is refused.
        fx.c().execScript(
            QStringLiteral("update innstill set in_mailhost = '127.0.0.1', in_smtp_port = %1, "
                           "in_smtp_tls = 1, in_mailuseraccount = '%2', "
                           "in_mailpassword = 'Smtp-Hemmelig-9', in_epost = 'post@bergbil.no', "
                           "in_navn = 'Berg Bil', in_klientnr = '4711'")
                .arg(port)
                .arg(konto));
        // The row was changed by direct SQL, past the open dataset. Without the refresh the
        // program would go on reading the mail settings it loaded before; a dataset that is not
        // open has nothing to reload.
        if (fx.dm->tblInnstill->isActive())
            fx.dm->tblInnstill->refresh();
        // The test server's certificate is issued by the test's own authority. The client has to
        // be told about that authority, or the TLS connection would fail on an unknown issuer.
        platform::Registry().writeString(QStringLiteral("Mail"), QStringLiteral("CaFile"),
                                         testsupport::TestCa::trusted().caFile());
    }
    // Keeps the order of the attachments, so comparing with a list checks which files were sent
    // and also in which order.
    static QStringList vedlegg(const testsupport::SmtpTestServer::Message &m)
    {
        QStringList n;
        for (const auto &a : m.attachments)
            n << a.fileName;
        return n;
    }
    // Makes a one-byte file where only the file's presence and name matter. A failing QVERIFY
    // returns from this helper and not from the calling test, which goes on but is still reported
    // as failed.
    static void lagFil(const QString &fil)
    {
        QFile f(fil);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }


private Q_SLOTS:
    // Runs once, before the first test. The Norwegian setup comes first because the expected dates
    // and the comma check in amounts() depend on it.
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
    }
    // Runs before each test and before each row of a test with data, so settings saved by one
    // dialog do not reach the next test.
    void init()
    {
        env->clearSettings();
        // Journals that are not previewed go here, not to a printer.
        utskrevet.clear();
        // The hook stores a copy of the pages, so they can be examined after the dialog and its
        // reports are gone. It holds a pointer to this test object, which is why cleanup() takes
        // it out again.
        JournalSkriver() = [this](const platform::report::PageModel &sider) {
            utskrevet.push_back(sider);
        };
    }
    // Runs after a failed test too, which a reset at the end of the test itself would not. The
    // tests set a fixed clock, a throwing printer and the Tovrik mode; left in place, they would
    // change the dates, the printing and the questions met by later tests.
    void cleanup()
    {
        JournalSkriver() = nullptr;
        platform::ShopClock::setInstantSource(nullptr);
        Driftsmodus().TovrikInstalled = false;
    }

    // ---- field formatting

    void padField_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("behind");
        QTest::addColumn<QString>("expected");
        // The value has two characters, so three fill characters are needed, and `behind` decides
        // which side they go on: false gives "00012", true would give "12000".
        QTest::newRow("zeros in front") << 5 << "0"
                                        << "12" << false << "00012";
        QTest::newRow("blanks behind") << 5 << " "
                                       << "12" << true << "12   ";
        // A value longer than the field loses its end without an error; the width wins over the
        // content.
        QTest::newRow("cut") << 3 << " "
                             << "ABCDE" << true << "ABC";
        // The value already has four characters with its blanks. It is trimmed first and filled
        // afterwards, so "AB" moves to the start of the field.
        QTest::newRow("trimmed") << 4 << " "
                                 << " AB " << true << "AB  ";
        // Tab and line end count as blanks when trimming. What remains is "7", and three zeros
        // bring it to width 4. A line end left inside a field would split the record in the file.
        QTest::newRow("control characters trimmed") << 4 << "0"
                                                    << "\t7\r\n"
                                                    << false << "0007";
        // One character is there and three are missing, and the fill is added once per missing
        // character, not per missing width. With a fill of two characters the result has 1 + 3 * 2
        // = 7 characters, more than the width of 4, so the width holds only for fills of one
        // character.
        QTest::newRow("long fill added whole") << 4 << "ab"
                                               << "x" << true << "xababab";
        QTest::newRow("width 0") << 0 << " "
                                 << "x" << true << "";
    }
    void padField()
    {
        QFETCH(int, width);
        QFETCH(QString, fill);
        QFETCH(QString, value);
        QFETCH(bool, behind);
        QFETCH(QString, expected);
        QCOMPARE(PadField(width, fill, value, behind), expected);
    }

    // In this variant the fill text itself decides the side: a digit goes in front, as for
    // numbers, and a blank goes behind, as for text.
    void padFieldByFill_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("digit fill in front") << 5 << "0"
                                             << "12"
                                             << "00012";
        QTest::newRow("blank fill behind") << 5 << " "
                                           << "12"
                                           << "12   ";
        // Here the leading blank is kept and counted. " 12" is three characters long and gets two
        // blanks behind it, where PadField would trim first and add three.
        QTest::newRow("not trimmed") << 5 << " "
                                     << " 12"
                                     << " 12  ";
        // The value is cut to its first three characters, and nothing is filled in although the
        // fill is a digit. For a number this means that the last digits are lost, not the first.
        QTest::newRow("cut gets no fill") << 3 << "0"
                                          << "12345"
                                          << "123";
    }
    void padFieldByFill()
    {
        QFETCH(int, width);
        QFETCH(QString, fill);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(PadFieldByFill(width, fill, value), expected);
    }

    // The two columns differ only when the third decimal is an exact half. The plain form rounds
    // such a half away from zero, the rounded form to the even neighbour. Swapping the two
    // functions in an export would therefore move single amounts by 0.01.
    void amounts_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("rounded");
        QTest::newRow("0") << 0.0 << "0.00"
                           << "0.00";
        QTest::newRow("-12.3") << -12.3 << "-12.30"
                               << "-12.30";
        QTest::newRow("1234.5") << 1234.5 << "1234.50"
                                << "1234.50";
        QTest::newRow("one million") << 1000000.0 << "1000000.00"
                                     << "1000000.00";
        // Half of a hundredth below zero: away from zero gives -0.01, while the even neighbour is
        // 0. The second result must also come without a minus sign.
        QTest::newRow("-0.005 away from zero") << -0.005 << "-0.01"
                                               << "0.00";
        // 12.5 hundredths lies between 12 and 13. Away from zero gives 13, and the even neighbour
        // is 12.
        QTest::newRow("0.125") << 0.125 << "0.13"
                               << "0.12";
        // 13.5 hundredths lies between 13 and 14. Here both rules end at 14, since the even
        // neighbour is also the one further from zero.
        QTest::newRow("0.135") << 0.135 << "0.14"
                               << "0.14";
        // The nearest double to 1.005 lies slightly below it, so rounding the binary value would
        // give 1.00. The plain form has to work from the decimal number as it is written and so
        // reaches 1.01; the rounded form sees 100.5 and picks the even 100.
        QTest::newRow("1.005 as written") << 1.005 << "1.01"
                                          << "1.00";
        // 267.5 hundredths becomes 268 under both rules, since 268 is even and also further from
        // zero. This double too lies slightly on the small side of the number written.
        QTest::newRow("-2.675") << -2.675 << "-2.68"
                                << "-2.68";
        QTest::newRow("-0.001 no minus zero") << -0.001 << "0.00"
                                              << "0.00";
    }
    void amounts()
    {
        QFETCH(double, amount);
        QFETCH(QString, plain);
        QFETCH(QString, rounded);
        // The workstation writes a comma; the files never do.
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
        QCOMPARE(FormatExportAmount(amount), plain);
        QCOMPARE(FormatExportAmountRounded(amount), rounded);
    }

    void exportNumber()
    {
        QCOMPARE(FormatExportNumber(QStringLiteral("0.000"), 2.5), QStringLiteral("2.500"));
        // The picture has no decimals, so 2.5 is rounded to a whole number, with the half going up
        // to 3 and not to the even 2.
        QCOMPARE(FormatExportNumber(QStringLiteral("0"), 2.5), QStringLiteral("3"));
        // With a thousands picture the point is used both between the groups and before the
        // decimals, and .891 is cut to two decimals as .89. The number cannot be read back by
        // treating the point as a decimal sign.
        QCOMPARE(FormatExportNumber(QStringLiteral("#,##0.00"), 1234567.891),
                 QStringLiteral("1.234.567.89"));
    }

    // The first column names the function to call and texts() picks it by that name, so a new
    // routine needs a branch there as well as a row here.
    void texts_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("DigitsOnly") << "DigitsOnly"
                                    << "12 34-5"
                                    << "12345";
        QTest::newRow("NormalizeInteger 007") << "NormalizeInteger"
                                              << "007"
                                              << "7";
        QTest::newRow("NormalizeInteger blanks") << "NormalizeInteger"
                                                 << " 42 "
                                                 << "42";
        // One character that is not a digit makes the whole text invalid. The result is empty
        // rather than the 7 that a lenient reading would give.
        QTest::newRow("NormalizeInteger 7a") << "NormalizeInteger"
                                             << "7a"
                                             << "";
        QTest::newRow("NormalizeInteger empty") << "NormalizeInteger"
                                                << ""
                                                << "";
        // Both slashes are replaced, not just the first one found.
        QTest::newRow("ReplaceWithDash") << "ReplaceWithDash"
                                         << "12/34/56"
                                         << "12-34-56";
        QTest::newRow("CommaToDash") << "CommaToDash"
                                     << "Berg, Ola"
                                     << "Berg- Ola";
        QTest::newRow("PointToComma") << "PointToComma"
                                      << "12.50"
                                      << "12,50";
    }
    // The last branch takes whatever name is left over, so a misspelt routine in the data would be
    // tested as PointToComma.
    void texts()
    {
        QFETCH(QString, routine);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QString r;
        if (routine == QLatin1String("DigitsOnly"))
            r = DigitsOnly(input);
        else if (routine == QLatin1String("NormalizeInteger"))
            r = NormalizeInteger(input);
        else if (routine == QLatin1String("ReplaceWithDash"))
            r = ReplaceWithDash(QStringLiteral("/"), input);
        else if (routine == QLatin1String("CommaToDash"))
            r = CommaToDash(input);
        else
            r = PointToComma(input);
        QCOMPARE(r, expected);
    }

    // Widths count characters after encoding: a character the code page lacks becomes
    // one "?" and the field keeps its width.
    void codePagesKeepTheWidth_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // The expected bytes are the code page's own values for the letters. "r" may follow the
        // hex escape directly because it is not a hex digit; a letter from a to f would be read as
        // part of the escape.
        QTest::newRow("1252 Norwegian") << 0 << T("Ærø å€") << QByteArray("\xC6r\xF8 \xE5\x80");
        // The same letters have other byte values in code page 850, so a file written with the
        // wrong table would show wrong letters although its length is right.
        QTest::newRow("850 Norwegian") << 1 << T("Ærø å") << QByteArray("\x92r\x9B \x86");
        QTest::newRow("850 lacks the euro") << 1 << T("5€") << QByteArray("5?");
        QTest::newRow("1252 lacks a check mark") << 0 << T("a✓b") << QByteArray("a?b");
        // A QString holds this character as a surrogate pair, two units. Each unit becomes a "?",
        // so the number of bytes equals the length that PadField counted before encoding.
        QTest::newRow("a pair is two characters") << 0 << T("x😀") << QByteArray("x??");
    }
    void codePagesKeepTheWidth()
    {
        QFETCH(int, table);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const auto t = table ? EksportFil::Kodetabell::Oem850 : EksportFil::Kodetabell::Windows1252;
        QCOMPARE(EksportFil::Koder(text, t), bytes);
        // Pads first and encodes afterwards, in the order an export does it. "5€" gets six blanks
        // to fill the eight positions, and the euro sign turns into a single byte, so the field is
        // still eight bytes long.
        const QString felt = PadField(8, QStringLiteral(" "), text, true);
        QCOMPARE(EksportFil::Koder(felt, t).size(), qsizetype(8));
        if (table)
            QCOMPARE(ToOemText(text), bytes);
    }

    // One writer per file: CR LF, the code page, the old file kept until commit.
    void lineWriter()
    {
        QTemporaryDir dir;
        const QString fil = dir.filePath(QStringLiteral("eksport.txt"));
        {
            // An earlier export lies in the place of the new one; it is what must survive a run
            // that fails halfway.
            QFile f(fil);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("gammel\r\n");
        }
        {
            // The writer goes out of scope without commit(), which has to discard its lines and
            // leave the target file untouched.
            EksportFil::Linjeskriver w(fil);
            w.Linje(T("Første linje"));
            w.Linje(QByteArray("OEM ") + ToOemText(T("æ")));
            // Dropped without commit: a run that failed.
        }
        QFile f(fil);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("gammel\r\n"));
        // Closed before the second writer replaces the file, since some systems refuse to replace
        // a file that is open.
        f.close();
        {
            // The same two lines again, this time committed. A QString is encoded by the writer,
            // while a QByteArray goes out as it is, so one file can hold text from both code
            // pages.
            EksportFil::Linjeskriver w(fil);
            w.Linje(T("Første linje"));
            w.Linje(QByteArray("OEM ") + ToOemText(T("æ")));
            w.commit();
        }
        QVERIFY(f.open(QIODevice::ReadOnly));
        // "ø" is F8 from the writer's own encoding in Windows-1252, and "æ" is 91 from ToOemText
        // in code page 850. The old line is gone: the file is replaced, not extended.
        QCOMPARE(f.readAll(), QByteArray("F\xF8rste linje\r\nOEM \x91\r\n"));
        // The folder does not exist. The error comes from the constructor, so a run finds out
        // before it has produced any lines.
        QVERIFY_THROWS_EXCEPTION(
            platform::Error, EksportFil::Linjeskriver(dir.filePath(QStringLiteral("nei/x.txt"))));
    }

    // ---- posting model

    void balancing_data()
    {
        // 0 stands for balancing by text, 1 for balancing in cents, and other values reach the
        // default branch in balancing(), which is the rounded variant.
        QTest::addColumn<int>("routine");
        QTest::addColumn<QList<double>>("amounts"); // sales postings
        QTest::addColumn<double>("total");
        QTest::addColumn<QList<double>>("expected");
        // Rounded to hundredths the sales are 33.33 + 66.66 = 99.99, one hundredth short of 100.
        // The last sales posting takes the difference and becomes 66.67, while the first keeps its
        // unrounded 33.334.
        QTest::newRow("by text: the cent on the last")
            << 0 << QList<double>{33.334, 66.664} << -100.0 << QList<double>{33.334, 66.67};
        QTest::newRow("in cents") << 1 << QList<double>{33.334, 66.664} << -100.0
                                  << QList<double>{33.334, 66.67};
        // The same difference as above, but here the rounded value is written back to the first
        // posting too: 33.334 becomes 33.33.
        QTest::newRow("rounded: parts written back")
            << 3 << QList<double>{33.334, 66.664} << -100.0 << QList<double>{33.33, 66.67};
        QTest::newRow("already balanced")
            << 0 << QList<double>{40.0, 60.0} << -100.0 << QList<double>{40.0, 60.0};
        // 12.5 hundredths rounds to the even 12, twice, which gives 24 against a total of 25. The
        // missing one goes on the last posting, 0.13. Rounding away from zero would give 13 + 13 =
        // 26 and a correction in the other direction.
        QTest::newRow("in cents half to even")
            << 1 << QList<double>{0.125, 0.125} << -0.25 << QList<double>{0.125, 0.13};
    }
    // The total is the negative of the sales sum, because a voucher's postings and its total are
    // to cancel out. The same three postings go through whichever routine the row names.
    void balancing()
    {
        QFETCH(int, routine);
        QFETCH(QList<double>, amounts);
        QFETCH(double, total);
        QFETCH(QList<double>, expected);
        TAccounts a(oppsett(), {});
        // Each amount gets an account of its own, 3000 and 3001, since postings on the same
        // account would be merged into one and leave nothing to distribute over.
        for (int i = 0; i < amounts.size(); ++i)
            a.AddToAccount(amounts[i], amounts[i], QString::number(3000 + i), QStringLiteral("S"),
                           QLatin1Char('3'), atSales, 0, 0, QString());
        // A payment after the sales: never the one that is changed.
        a.AddToAccount(100, 100, QStringLiteral("1920"), QStringLiteral("Kort"), QLatin1Char(' '),
                       atCash, 0, 0, QString());
        switch (routine) {
        case 0:
            BalanceVoucherByText(a, total);
            break;
        case 1:
            BalanceVoucherInCents(a, total);
            break;
        default:
            BalanceVoucherRounded(a, total);
            break;
        }
        // The tolerance is far below a hundredth on purpose: 33.334 and 33.33 must be told apart
        // to see whether a routine wrote the rounded value back.
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(std::fabs(a[i].fAmount - expected[i]) < 1e-9,
                     qPrintable(QStringLiteral("%1: %2").arg(i).arg(a[i].fAmount, 0, 'f', 6)));
        // The payment is the third posting because each data row has two sales amounts. It stands
        // last in the collection, so a routine that simply took the last posting would change it.
        QCOMPARE(a[2].fAmount, 100.0);
    }

    // The net amounts are 80.00 and 19.99 when rounded, together 99.99, so one hundredth is
    // missing against 100. It goes to the VAT posting of type atOther, which is the last one that
    // is not a payment; a routine that looked at sales alone would have put it on the first.
    void balancingNetIncludesOtherPostings()
    {
        TAccounts a(oppsett(), {});
        a.AddToAccount(100, 80.004, QStringLiteral("3000"), QStringLiteral("S"), QLatin1Char('3'),
                       atSales, 0, 0, QString());
        a.AddToAccount(20, 19.994, QStringLiteral("2700"), QStringLiteral("Mva"), QLatin1Char(' '),
                       atOther, 0, 0, QString());
        a.AddToAccount(-100, -100, QStringLiteral("1500"), QStringLiteral("D"), QLatin1Char(' '),
                       atCash, 0, 0, QString());
        BalanceVoucherNet(a, -100.0);
        QCOMPARE(ore(a[0].fEksVatAmount), 8000);
        QCOMPARE(ore(a[1].fEksVatAmount), 2000);
        QCOMPARE(a[2].fEksVatAmount, -100.0);
        // A voucher without postings has no last posting to correct. The call must leave the
        // collection empty, neither reading past its end nor creating a posting for the
        // difference.
        TAccounts tom(oppsett(), {});
        BalanceVoucherByText(tom, -10);
        QCOMPARE(tom.Count(), 0);
    }

    // The given list of account names has a name for 3010 and an empty one for 3000, so both ways
    // of naming a sales posting are covered by one collection.
    void addToAccount()
    {
        TAccounts a(oppsett(), {{QStringLiteral("3010"), T("Salg dekk")},
                                {QStringLiteral("3000"), QString()}});
        // Two groups on the same account, VAT code, department, project and object merge.
        a.AddToAccount(100, 80, QStringLiteral("3000"), QStringLiteral("Salgskonto"),
                       QLatin1Char('1'), atSales, 2, 0, QString());
        // Another VAT code and type than the call before, yet the same posting: the amounts add up
        // to 150 and 120, the later code '3' replaces '1', and the type stays atSales from the
        // first call.
        a.AddToAccount(50, 40, QStringLiteral("3000"), QStringLiteral("Salgskonto"),
                       QLatin1Char('3'), atOther, 2, 0, QString());
        // Another department does not.
        a.AddToAccount(10, 8, QStringLiteral("3000"), QStringLiteral("Salgskonto"),
                       QLatin1Char('1'), atSales, 10, 0, QString());
        // The sales account's own name; an empty account takes the standard one.
        a.AddToAccount(30, 24, QStringLiteral("3010"), QStringLiteral("Salgskonto"),
                       QLatin1Char('1'), atSales, 2, 0, QString());
        // With no account given and VAT code '0', the posting lands on the standard account for
        // VAT-free sales, 3200. A group without a sales account is thus still exported.
        a.AddToAccount(5, 5, QString(), QStringLiteral("Salgskonto"), QLatin1Char('0'), atSales, 2,
                       0, QString());
        // Exactly 0 on both sides makes nothing.
        a.AddToAccount(0, 0, QStringLiteral("1500"), QStringLiteral("Debitorer"), QLatin1Char(' '),
                       atCash, 0, 0, QString());
        // Six calls give four postings: the second was merged into the first, and the last one was
        // zero on both sides.
        QCOMPARE(a.Count(), 4);
        QCOMPARE(a[0].fAmount, 150.0);
        QCOMPARE(a[0].fEksVatAmount, 120.0);
        QCOMPARE(a[0].fVatCode, QLatin1Char('3'));
        QCOMPARE(a[0].AccountType, atSales);
        // The sort key is the department followed by the account, joined as text: 2 and 3000 give
        // "23000", 10 and 3000 give "103000".
        QCOMPARE(a[0].fSorting, QStringLiteral("23000"));
        QCOMPARE(a[1].fSorting, QStringLiteral("103000"));
        QCOMPARE(a[2].fAccountName, T("Salg dekk"));
        QCOMPARE(a[3].fAccount, QStringLiteral("3200"));
        // The keys are compared as text, so department 10 comes before department 2: "1" is less
        // than "2" whatever the length.
        a.SortCollection();
        QCOMPARE(a[0].fSorting, QStringLiteral("103000"));
        QCOMPARE(a[1].fSorting, QStringLiteral("23000"));
        // Merging still finds its posting after the sort.
        a.AddToAccount(1, 1, QStringLiteral("3000"), QStringLiteral("Salgskonto"), QLatin1Char('3'),
                       atSales, 2, 0, QString());
        QCOMPARE(a.Count(), 4);
        // The posting for department 2 has moved from index 0 to 1, and 150 + 1 shows that merging
        // finds it by its contents rather than by a remembered position.
        QCOMPARE(a[1].fAmount, 151.0);
    }

    // ---- selection

    void selection_data()
    {
        // In `rg`, 0 selects new invoices by date, 1 all by date and 2 by number. The remaining
        // flags narrow the choice, and `alle` false leaves out customers not meant for transfer.
        QTest::addColumn<int>("rg");
        QTest::addColumn<bool>("intern");
        QTest::addColumn<bool>("kreditt");
        QTest::addColumn<bool>("kontant");
        QTest::addColumn<bool>("alle");
        QTest::addColumn<QVector<int>>("expected");
        QTest::addColumn<QString>("description");
        // New means status 4. Orders 8, 9 and 10 fall in the period but have status 5, 6 and 7,
        // and order 12 is invoiced in April.
        QTest::newRow("new in dates")
            << 0 << false << false << false << true << QVector<int>{1, 2, 3, 4, 5, 6, 7}
            << "Alle nye fakturaer med fakturadato mellom 01.03.2026 og 10.03.2026";
        // Adds order 8, exported before, and order 9, deleted. Order 10 stays out, because
        // internal invoices come only when they are asked for.
        QTest::newRow("all in dates")
            << 1 << false << false << false << true << QVector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}
            << "Alle fakturaer med fakturadato mellom 01.03.2026 og 10.03.2026";
        // The dates have no effect here, so order 12 from April is included, while invoice 1001
        // lies below the range. The name refers to the statuses, 4 to 6: orders 8 and 9 are in and
        // the internal order 10 is out.
        QTest::newRow("number range 4 to 6")
            << 2 << false << false << false << true << QVector<int>{2, 3, 4, 5, 6, 7, 8, 9, 12}
            << "Alle fakturaer med fakturanummer mellom 1002 og 1012";
        // The internal box replaces the status filter instead of adding to it, so the ordinary
        // invoices disappear. The description drops the word "nye" although the mode is the one
        // for new invoices.
        QTest::newRow("internal")
            << 0 << true << false << false << true << QVector<int>{10}
            << "Alle internfakturaer med fakturadato mellom 01.03.2026 og 10.03.2026";
        QTest::newRow("internal numbers")
            << 2 << true << false << false << true << QVector<int>{10}
            << "Alle internfakturaer med fakturanummer mellom 1002 og 1012";
        // Terms with days of credit make an invoice a credit invoice. Orders 3 and 4 use the terms
        // with 0 days and count as cash.
        QTest::newRow("credit only")
            << 0 << false << true << false << true << QVector<int>{1, 2, 5, 6, 7}
            << "Alle nye kreditt fakturaer med fakturadato mellom 01.03.2026 og 10.03.2026";
        QTest::newRow("cash only")
            << 1 << false << false << true << true << QVector<int>{3, 4}
            << "Alle kontant fakturaer med fakturadato mellom 01.03.2026 og 10.03.2026";
        // The two boxes are combined as conditions that must both hold, and no invoice is both
        // cash and credit. The description names just one of them, the cash choice.
        QTest::newRow("both select nothing")
            << 2 << false << true << true << true << QVector<int>{}
            << "Alle kontant fakturaer med fakturanummer mellom 1002 og 1012";
        // Order 5 is the one that disappears: its customer has ku_tilregnskap set to 0.
        QTest::newRow("only for transfer")
            << 0 << false << false << false << false << QVector<int>{1, 2, 3, 4, 6, 7}
            << "Alle nye fakturaer med fakturadato mellom 01.03.2026 og 10.03.2026";
    }
    void selection()
    {
        QFETCH(int, rg);
        QFETCH(bool, intern);
        QFETCH(bool, kreditt);
        QFETCH(bool, kontant);
        QFETCH(bool, alle);
        QFETCH(QVector<int>, expected);
        QFETCH(QString, description);
        Fixture fx;
        TEksportValg v = mars(rg);
        // Set for each row, but without effect in the two date modes: invoice 1001 is expected
        // there although it lies below 1002.
        v.FakturaFraNr = 1002;
        v.FakturaTilNr = 1012;
        v.cbInternfaktura = intern;
        v.cbKreditt = kreditt;
        v.cbKontant = kontant;
        QString beskrivelse;
        // Order 11 (a customer without postcode row) is never among them.
        QCOMPARE(ordrer(fx.utvalg(v, alle, &beskrivelse)), expected);
        QCOMPARE(beskrivelse, description);
    }

    void selectionRowsAndCustomers()
    {
        Fixture fx;
        const std::vector<QSqlRecord> rader = fx.utvalg(mars());
        // Invoice 1001 has a row per article group; 1007 one row with VAT code 0.
        int rader1 = 0;
        // Looks rows up by order id instead of position, so the checks do not depend on how the
        // selection sorts its rows.
        for (const QSqlRecord &r : rader) {
            const int id = r.value(QStringLiteral("or_id")).toInt();
            if (id == 1)
                ++rader1;
            // An order without lines still needs one row, or its workshop material would never be
            // posted. The group sum is 0, and the total is 40 plus 25 % VAT, 50.
            if (id == 7) {
                QCOMPARE(r.value(QStringLiteral("ol_mvakode")).toInt(), 0);
                QCOMPARE(r.value(QStringLiteral("gruppesum")).toDouble(), 0.0);
                QCOMPARE(r.value(QStringLiteral("ordresuminklmva")).toDouble(), 50.0);
            }
            if (id == 3) {
                QCOMPARE(r.value(QStringLiteral("kontantellerkreditt")).toString(),
                         QStringLiteral("Kontant"));
                QCOMPARE(r.value(QStringLiteral("or_betalt_kort")).toDouble(), 125.0);
                QCOMPARE(r.value(QStringLiteral("postnrogsted")).toString(),
                         QStringLiteral("5003 Bergen"));
                QVERIFY(!r.value(QStringLiteral("kid")).toString().isEmpty());
            }
        }
        QCOMPARE(rader1, 2);
        // The customer file: the cash/credit choice does not reach it.
        platform::Query ordre(fx.dm->dbMain.get()), kunder(fx.dm->dbMain.get());
        // The credit choice would remove customer 200, whose invoices are cash sales. The customer
        // list is expected to contain that customer still, sorted by name, while customer 500 is
        // absent for lack of an invoice.
        TEksportValg v = mars();
        v.cbKreditt = true;
        BuildExportSelection(v, true, ordre, &kunder);
        QStringList navn;
        for (const QSqlRecord &r : LesRader(fx.c(), kunder))
            navn << r.value(QStringLiteral("ku_navn")).toString();
        QCOMPARE(navn, (QStringList{T("Berg Transport AS"), T("Hansen Bygg"), T("Kontantkunde")}));
    }

    // Every invoice's postings balance: debit (debtor, payments) equals credit.
    void postingsOfTheInvoices()
    {
        Fixture fx;
        const std::vector<QSqlRecord> rader = fx.utvalg(mars());
        // The rows are posted twice: into one collection per order, for the balance of the single
        // invoice, and into one for the whole run, for the sorting of departments.
        TAccounts alle(oppsett(), LesSalgskontoNavn(fx.c()));
        QMap<int, TAccounts> perOrdre;
        TEksportDriver d(rader);
        // The driver calls back once per row and tells whether the row is the first of its order.
        // Invoice 1001 has two rows but is expected to have a debtor of 700 once, so amounts that
        // belong to the whole invoice must be posted for one row only.
        d.Gjennomfor([&](TEksportDriver &, const QSqlRecord &r, bool forste) {
            const int id = r.value(QStringLiteral("or_id")).toInt();
            if (!perOrdre.contains(id))
                perOrdre.insert(id, TAccounts(oppsett(), LesSalgskontoNavn(fx.c())));
            BuildInvoicePostings(fx.c(), r, forste, perOrdre[id]);
            BuildInvoicePostings(fx.c(), r, forste, alle);
        });
        // The count is of invoices, not of rows: the seven orders have eight rows, because order 1
        // has two.
        QCOMPARE(d.Antall(), 7);
        for (auto it = perOrdre.cbegin(); it != perOrdre.cend(); ++it) {
            // Payments and the debtor have the type atCash and form the debit side; sales,
            // freight, discount and rounding form the credit side. Both sides are positive for an
            // ordinary invoice and negative for a credit note, so equal sums mean balance.
            double debet = 0, kredit = 0;
            for (const TAccountItem &p : it.value())
                (p.AccountType == atCash ? debet : kredit) += p.fAmount;
            QVERIFY2(std::fabs(debet - kredit) < 1e-9,
                     qPrintable(QStringLiteral("order %1: %2 against %3")
                                    .arg(it.key())
                                    .arg(debet, 0, 'f', 4)
                                    .arg(kredit, 0, 'f', 4)));
        }
        // Returns the first posting on the account, in a given department or, with a negative
        // number, in whichever comes first. A null result means no such posting, which is how the
        // checks below prove that a debtor of 0 is left out.
        auto finn = [](const TAccounts &a, const QString &konto,
                       int avd = -1) -> const TAccountItem * {
            for (const TAccountItem &p : a)
                if (p.fAccount == konto && (avd < 0 || p.fDepartment == avd))
                    return &p;
            return nullptr;
        };
        // Invoice 1001: two groups, the second with the sales account's own name.
        const TAccounts &a1 = perOrdre[1];
        // 2 * 100 plus 400 less 10 % is 560 without VAT, and 25 % on top makes 700.
        QCOMPARE(ore(finn(a1, QStringLiteral("1500"))->fAmount), 70000);
        // The first group alone: 2 * 100 plus 25 % VAT is 250. Its account 3000 has an empty name
        // in the shop, so the posting gets the standard name, while 3010 brings its own.
        QCOMPARE(ore(finn(a1, QStringLiteral("3000"))->fAmount), 25000);
        QCOMPARE(finn(a1, QStringLiteral("3000"))->fAccountName, QStringLiteral("Salgskonto"));
        QCOMPARE(finn(a1, QStringLiteral("3010"))->fAccountName, T("Salg dekk"));
        QCOMPARE(ore(finn(a1, QStringLiteral("3010"))->fEksVatAmount), 36000);
        // The credit note: a negative debtor.
        QCOMPARE(ore(finn(perOrdre[2], QStringLiteral("1500"))->fAmount), -12500);
        // The card-paid cash sale: no debtor of 0, the card posting in department 10.
        const TAccounts &a3 = perOrdre[3];
        // The payment of 125 covers the whole invoice, so nothing is left to owe. The payment form
        // has no account of its own in the shop, hence the standard card account 1920 with the
        // payment form's name.
        QVERIFY(!finn(a3, QStringLiteral("1500")));
        QCOMPARE(finn(a3, QStringLiteral("1920"))->fDepartment, 10);
        QCOMPARE(finn(a3, QStringLiteral("1920"))->fAccountName, QStringLiteral("Bankkort"));
        // Rounding: the cash covers 125.00; the debtor is what the payment leaves (0).
        const TAccounts &a4 = perOrdre[4];
        // 99.90 plus 25 % is 124.875, and the rounding of 0.125 brings it to the 125.00 paid.
        // Without a posting for the rounding the voucher would be 0.125 out of balance.
        QCOMPARE(ore(finn(a4, QStringLiteral("1900"))->fAmount), 12500);
        QCOMPARE(ore(finn(a4, QStringLiteral("3990"))->fAmount), 13);
        QVERIFY(!finn(a4, QStringLiteral("1500")));
        // Workshop material, freight and the order discount (negative).
        const TAccounts &a5 = perOrdre[5];
        // The order fields hold amounts without VAT: material 50 becomes 62.50, freight 100
        // becomes 125, and the discount of 20 becomes -25 with VAT and -20 without.
        QCOMPARE(ore(finn(a5, QStringLiteral("3600"))->fAmount), 6250);
        QCOMPARE(ore(finn(a5, QStringLiteral("3700"))->fAmount), 12500);
        QCOMPARE(ore(finn(a5, QStringLiteral("3800"))->fAmount), -2500);
        QCOMPARE(ore(finn(a5, QStringLiteral("3800"))->fEksVatAmount), -2000);
        QCOMPARE(finn(a5, QStringLiteral("3800"))->fAccountName, QStringLiteral("Rabatter"));
        // The VAT-free line on a group without account: the standard VAT-free account.
        const TAccounts &a6 = perOrdre[6];
        // No VAT is added to the 300, since both the line and the article have VAT code 0. The
        // group names no account, so 3200 from the settings is used.
        QCOMPARE(ore(finn(a6, QStringLiteral("3200"))->fAmount), 30000);
        QCOMPARE(finn(a6, QStringLiteral("3200"))->fVatCode, QLatin1Char('0'));
        // Departments 2 and 10 sort as text.
        alle.SortCollection();
        // The first key begins with department 0 followed by an account starting with 1, which is
        // how postings without a department sort ahead of the others.
        QCOMPARE(alle[0].fSorting.left(2), QStringLiteral("01"));
        bool tiFor2 = false;
        // "101920" is department 10 on the card account. It must be followed at the end by a key
        // of department 2, the order that comparing as text gives.
        for (int i = 0; i < alle.Count(); ++i)
            if (alle[i].fSorting == QStringLiteral("101920"))
                tiFor2 = i < alle.Count() - 1 &&
                         alle[alle.Count() - 1].fSorting.startsWith(QLatin1Char('2'));
        QVERIFY(tiFor2);
    }

    // ---- marking

    void markingTakesOnlyWhatWasWritten()
    {
        Fixture fx;
        fx.c().exec(QStringLiteral("update ordre set or_status = 5 where or_id = 6"));
        // Written: 1, 3, 6 (already 5) and 9 (deleted); 2 was skipped.
        MarkerEksportert(fx.c(), {1, 3, 6, 9}, {100, 200});
        QCOMPARE(fx.status(1), 5);
        QCOMPARE(fx.status(3), 5);
        QCOMPARE(fx.status(6), 5);
        // A deleted invoice in the list keeps status 6; marking must not turn it back into an
        // ordinary exported one.
        QCOMPARE(fx.status(9), 6);
        QCOMPARE(fx.status(2), 4);
        // The payment follows its order: that of order 3 is marked along with it, and that of
        // order 11, which is not in the list, is not.
        QCOMPARE(fx.betalingStatus(3), 1);
        QCOMPARE(fx.status(11), 4);
        QCOMPARE(fx.betalingStatus(11), 0);
        QCOMPARE(fx.nyEndret(100), 0);
        QCOMPARE(fx.nyEndret(200), 0);
        // Customers 400 and 500 were not in the customer list and remain flagged, so a later
        // export still picks up their changes.
        QCOMPARE(fx.nyEndret(500), 1);
        QCOMPARE(fx.nyEndret(400), 1);
    }

    void aRefusedUpdateMarksNothing()
    {
        Fixture fx;
        // The trigger makes the database refuse any update of an order's status. That gives a real
        // failure inside the marking, with nothing replaced in the program.
        fx.c().execScript(QStringLiteral(
            "create function nekt_eksport() returns trigger language plpgsql as $$ begin "
            "raise exception 'Ordren er sperret'; end $$; "
            "create trigger nekt_eksport before update of or_status on ordre "
            "for each row execute function nekt_eksport();"));
        // Reaching QFAIL means the refusal was swallowed. The exception must carry both the
        // program's own sentence and the reason from the database, so the user sees what stopped
        // the marking.
        try {
            MarkerEksportert(fx.c(), {3, 4}, {200});
            QFAIL("no refusal");
        } catch (const platform::Error &e) {
            QVERIFY2(e.message().startsWith(T("Fakturaene er ikke merket som eksportert: ")),
                     qPrintable(e.message()));
            QVERIFY(e.message().contains(QStringLiteral("Ordren er sperret")));
        }
        // Payments and customers are in other tables, without a trigger. That they are unchanged
        // too shows the marking is one transaction: either everything is marked or nothing is.
        QCOMPARE(fx.betalingStatus(3), 0);
        QCOMPARE(fx.betalingStatus(4), 0);
        QCOMPARE(fx.nyEndret(200), 1);
        QCOMPARE(fx.status(3), 4);
    }

    // ---- the dialog

    // Closing the selection offers its basis as a spreadsheet, in the journal's columns.
    void theBasisAsASpreadsheet()
    {
        Fixture fx;
        QTemporaryDir priv;
        // The folder where the spreadsheet is written. It belongs to this test, so the file found
        // there cannot come from an earlier run.
        Installasjon().PrivPath = priv.path() + QLatin1Char('/');
        testsupport::RecordingLauncher launcher;
        platform::setLauncher(&launcher);
        TfrmPelo9 d;
        // Leaves one invoice, order 10. Internal invoices are not marked, so the question about
        // the spreadsheet follows directly after the count.
        d.findChild<QCheckBox *>(QStringLiteral("cbInternfaktura"))->setChecked(true);
        d.findChild<QDateEdit *>(QStringLiteral("FakturaFraDato2"))->setDate(QDate(2026, 3, 1));
        d.findChild<QDateEdit *>(QStringLiteral("FakturaTilDato2"))->setDate(QDate(2026, 3, 10));
        // Answers are queued before the click because the run is finished when the click returns.
        // They are used in the order the prompts appear: the count first, then the spreadsheet.
        fx.prompt.answer(Button::Ok);
        fx.prompt.answer(Button::Yes);
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
        // Taken out before the first check, since a failing check leaves the test at once and the
        // program would keep a pointer to a launcher that no longer exists.
        platform::setLauncher(nullptr);
        QCOMPARE(fx.prompt.texts(),
                 (QStringList{T("Det er eksportert 1 fakturaer"),
                              T("Vil du ha grunnlaget for fakturajournalen og posteringsjournalen "
                                "over i Excel?")}));
        const QString fil = priv.filePath(QStringLiteral("Journal.xlsx"));
        QCOMPARE(launcher.documents, QStringList{fil});
        const QMap<QString, QString> celler = testsupport::xlsxCells(fil);
        QCOMPARE(celler.value(QStringLiteral("A1")), QStringLiteral("or_id"));
        QCOMPARE(celler.value(QStringLiteral("E1")), QStringLiteral("or_fakturanr"));
        // AJ is column 36, so this checks a position far out in the row; a column added or lost
        // before it would move the heading.
        QCOMPARE(celler.value(QStringLiteral("AJ1")), QStringLiteral("Kid"));
        QCOMPARE(celler.value(QStringLiteral("A2")), QStringLiteral("10"));
        QCOMPARE(celler.value(QStringLiteral("E2")), QStringLiteral("1010"));
        QCOMPARE(GrunnlagKolonner().size(), 50);
    }

    void dialogDefaultsAndButtons()
    {
        Fixture fx;
        QTemporaryDir ocr;
        // The files must be there before the dialog is created, as the list is already filled when
        // it is read below. Empty files are enough, because only their names are shown.
        for (const char *f : {"ocr1.txt", "ocr2.txt"}) {
            QFile file(ocr.filePath(QString::fromLatin1(f)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        Installasjon().OcrFilPathNew = ocr.path();
        TfrmPelo9 d;
        QCOMPARE(d.windowTitle(), T("Utskrift av faktura- og posteringsjournal"));
        QVERIFY(d.findChild<QRadioButton *>(QStringLiteral("FakturaRG_0"))->isChecked());
        QVERIFY(d.findChild<QDateEdit *>(QStringLiteral("FakturaFraDato2"))->isEnabled());
        QVERIFY(!d.findChild<QSpinBox *>(QStringLiteral("FakturaFraNr"))->isEnabled());
        QCOMPARE(d.findChild<QSpinBox *>(QStringLiteral("FakturaTilNr"))->value(), 999999);
        QCOMPARE(d.findChild<QDateEdit *>(QStringLiteral("FakturaTilDato2"))->date(),
                 platform::ShopClock::today());
        QVERIFY(d.findChild<QCheckBox *>(QStringLiteral("cbFakturajournal"))->isChecked());
        QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("edDebitorHbok"))->text(),
                 QStringLiteral("1500"));
        QCOMPARE(d.findChild<QListWidget *>(QStringLiteral("cblbFileList"))->count(), 2);
        QCOMPARE(d.findChild<QListWidget *>(QStringLiteral("cblbFileList"))->item(0)->checkState(),
                 Qt::Checked);
        QCOMPARE(TfrmPelo9::Eksportknapper().size(), 25);
        // A button must exist for each name. Its state follows from the list of finished formats,
        // and a button that is switched off has to say why in its tool tip.
        for (const QString &n : TfrmPelo9::Eksportknapper()) {
            QPushButton *b = d.findChild<QPushButton *>(n);
            QVERIFY2(b, qPrintable(n));
            // Only the buttons whose format is built can be pressed.
            const bool ferdig = TfrmPelo9::FerdigeEksportknapper().contains(n);
            QCOMPARE(b->isEnabled(), ferdig);
            QCOMPARE(b->toolTip(),
                     ferdig ? QString() : T("Eksportformatet er ikke tilgjengelig ennå."));
        }
        // Choosing the number range switches the number fields on and the dates off, the reverse
        // of the state checked at the start.
        d.findChild<QRadioButton *>(QStringLiteral("FakturaRG_2"))->setChecked(true);
        QVERIFY(d.findChild<QSpinBox *>(QStringLiteral("FakturaFraNr"))->isEnabled());
        QVERIFY(!d.findChild<QDateEdit *>(QStringLiteral("FakturaFraDato2"))->isEnabled());
        // Addresses through the prompt service.
        fx.prompt.answerInput(QStringLiteral("feil-adresse"));
        // The first input is not a valid address: a warning follows and nothing is added, which is
        // why the field below holds the second one.
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("sbLeggTilAdr")),
                          Qt::LeftButton);
        fx.prompt.answerInput(QStringLiteral("regnskap@berg.no"));
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("sbLeggTilAdr")),
                          Qt::LeftButton);
        QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("edEpost"))->text(),
                 QStringLiteral("regnskap@berg.no"));
        fx.prompt.answer(Button::Yes);
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("sbSlettAdr")), Qt::LeftButton);
        QCOMPARE(fx.prompt.texts(),
                 (QStringList{T("Ny e-post adresse:"), T("Ugyldig e-post adresse! Prøv på nytt."),
                              T("Ny e-post adresse:"),
                              T("Vil du slette e-post adresse: regnskap@berg.no fra listen?")}));
    }

    void okRunsPostsCountsAndMarks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("intern");
        QTest::newRow("yes") << true << false;
        QTest::newRow("no") << false << false;
        QTest::newRow("internal never asked") << true << true;
    }
    // Runs the whole chain from the OK button: selection, postings, count, question and marking.
    // The three rows share the checks, and the expected values are worked out from `yes` and
    // `intern`.
    void okRunsPostsCountsAndMarks()
    {
        QFETCH(bool, yes);
        QFETCH(bool, intern);
        Fixture fx;
        // With this off, the prompts expected below contain no question about a spreadsheet.
        Driftsmodus().StandardInstalled = false;
        TfrmPelo9 d;
        d.findChild<QDateEdit *>(QStringLiteral("FakturaFraDato2"))->setDate(QDate(2026, 3, 1));
        d.findChild<QDateEdit *>(QStringLiteral("FakturaTilDato2"))->setDate(QDate(2026, 3, 10));
        d.findChild<QCheckBox *>(QStringLiteral("cbInternfaktura"))->setChecked(intern);
        // A change on the account page counts in the same run.
        QLineEdit *debitor = d.findChild<QLineEdit *>(QStringLiteral("edDebitorHbok"));
        // Types through real key events and leaves the focus in the field, so the account must be
        // picked up without the field being left first.
        debitor->setFocus();
        debitor->selectAll();
        QTest::keyClicks(debitor, QStringLiteral("1510"));
        TKontoOppsett k = d.KontoOppsett();
        QCOMPARE(k.Debitorer, QStringLiteral("1510"));
        fx.prompt.answer(Button::Ok);
        // An internal run asks nothing after the count, so there this answer stays unused; the
        // list of prompts proves it.
        fx.prompt.answer(yes ? Button::Yes : Button::No);
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
        QVERIFY(bExportStarted);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QStringList expected{intern ? T("Det er eksportert 1 fakturaer")
                                    : T("Det er eksportert 7 fakturaer")};
        if (!intern)
            expected << T("Vil du oppdatere status, slik at eksporterte fakturaer markeres som "
                          "journalført/eksportert til regnskap ?");
        QCOMPARE(fx.prompt.texts(), expected);
        QVERIFY(!d.Accounts); // freed at the end of the run
        // Status 5 needs both the answer yes and ordinary invoices. In the internal row the answer
        // is yes, but orders 1 to 7 were not part of the run.
        const int merket = yes && !intern ? 5 : 4;
        for (int id : {1, 2, 3, 4, 5, 6, 7})
            QCOMPARE(fx.status(id), merket);
        QCOMPARE(fx.status(10), 7);
        QCOMPARE(fx.status(11), 4);
        QCOMPARE(fx.betalingStatus(3), yes && !intern ? 1 : 0);
        QCOMPARE(fx.betalingStatus(11), 0);
        // Customer 500 has changed but bought nothing, so no run may clear the flag, whatever was
        // answered.
        QCOMPARE(fx.nyEndret(500), 1);
        // The account typed is kept in the settings row.
        QCOMPARE(fx.les(QStringLiteral("select in_stddebitorer from innstill")).toString(),
                 QStringLiteral("1510"));
    }

    // A run whose file cannot be committed ends there: nothing is marked.
    void aFileThatCannotBeCommittedMarksNothing()
    {
        Fixture fx;
        Driftsmodus().StandardInstalled = false;
        TfrmPelo9 d;
        d.findChild<QDateEdit *>(QStringLiteral("FakturaFraDato2"))->setDate(QDate(2026, 3, 1));
        d.findChild<QDateEdit *>(QStringLiteral("FakturaTilDato2"))->setDate(QDate(2026, 3, 10));
        QTemporaryDir dir;
        const QString fil = dir.filePath(QStringLiteral("eksport.txt"));
        auto skriver = std::make_unique<EksportFil::Linjeskriver>(fil);
        // A format is a set of callbacks: perRad is called for each row, and commitFiler puts the
        // files in place after the rows. The test supplies a small format of its own, so the frame
        // around the formats is tested without any of them.
        TEksportFormat f;
        f.perRad = [&](TEksportDriver &drv, const QSqlRecord &r, bool forste) {
            if (forste) {
                skriver->Linje(r.value(QStringLiteral("or_fakturanr")).toString());
                // Reports the order and its customer as written. Marking later works from these
                // reports, so an order that is skipped here keeps its status.
                drv.Skrevet(r.value(QStringLiteral("or_id")).toInt(),
                            r.value(QStringLiteral("or_ku_id")).toInt());
            }
        };
        // The writer opened the file while the folder existed, so the rows are written without
        // trouble and the fault shows at the commit, the last moment before marking.
        f.commitFiler = [&] {
            // The folder is gone before the commit.
            QVERIFY(dir.remove());
            skriver->commit();
        };
        QVERIFY(!d.KjorEksport(f));
        // The message about the file is the only prompt: neither the count nor the question about
        // marking may come after a failed commit.
        QCOMPARE(fx.prompt.texts().size(), 1);
        QVERIFY(fx.prompt.texts().constFirst().startsWith(QStringLiteral("Kan ikke skrive filen")));
        for (int id : {1, 2, 3, 4, 5, 6, 7})
            QCOMPARE(fx.status(id), 4);
        QCOMPARE(fx.betalingStatus(3), 0);
        QVERIFY(!d.Accounts);
    }

    // A refused marking rolls back, says so, and leaves the file written.
    void aRefusedMarkingLeavesTheFile()
    {
        Fixture fx;
        Driftsmodus().StandardInstalled = false;
        fx.c().execScript(QStringLiteral(
            "create function nekt_eksport() returns trigger language plpgsql as $$ begin "
            "raise exception 'Ordren er sperret'; end $$; "
            "create trigger nekt_eksport before update of or_status on ordre "
            "for each row execute function nekt_eksport();"));
        TfrmPelo9 d;
        d.findChild<QDateEdit *>(QStringLiteral("FakturaFraDato2"))->setDate(QDate(2026, 3, 1));
        d.findChild<QDateEdit *>(QStringLiteral("FakturaTilDato2"))->setDate(QDate(2026, 3, 10));
        QTemporaryDir dir;
        const QString fil = dir.filePath(QStringLiteral("eksport.txt"));
        EksportFil::Linjeskriver skriver(fil);
        TEksportFormat f;
        f.perRad = [&](TEksportDriver &drv, const QSqlRecord &r, bool forste) {
            // Order 2 is neither written nor reported. Using `forste` gives order 1 a single line
            // although it has two rows.
            if (forste && r.value(QStringLiteral("or_id")).toInt() != 2) { // 2 is skipped
                skriver.Linje(r.value(QStringLiteral("or_fakturanr")).toString());
                drv.Skrevet(r.value(QStringLiteral("or_id")).toInt(),
                            r.value(QStringLiteral("or_ku_id")).toInt());
            }
        };
        // The commit comes before the marking, so when the database refuses, the file is already
        // in place and is kept.
        f.commitFiler = [&] { skriver.commit(); };
        fx.prompt.answer(Button::Ok);
        fx.prompt.answer(Button::Yes);
        // The run counts as completed although the marking was refused; the third prompt tells the
        // user about it.
        QVERIFY(d.KjorEksport(f));
        QCOMPARE(fx.prompt.texts().size(), 3);
        QVERIFY(
            fx.prompt.texts().at(2).startsWith(T("Fakturaene er ikke merket som eksportert: ")));
        QFile file(fil);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Six lines for seven invoices: 1002 was skipped, and 1001 stands there once.
        QCOMPARE(file.readAll(), QByteArray("1001\r\n1003\r\n1004\r\n1005\r\n1006\r\n1007\r\n"));
        QCOMPARE(fx.betalingStatus(3), 0);
        QCOMPARE(fx.nyEndret(100), 1);
    }
    // ---- the journals

    void journalsPrintOneLinePerInvoice_data()
    {
        QTest::addColumn<int>("sortering");
        QTest::newRow("by invoice number") << 0;
        QTest::newRow("cash first") << 1;
    }
    void journalsPrintOneLinePerInvoice()
    {
        QFETCH(int, sortering);
        Fixture fx;
        Driftsmodus().StandardInstalled = false;
        QTemporaryDir mappe;
        TfrmPelo9 d;
        okMars(d, mappe.path(), sortering);
        fx.prompt.answer(Button::Ok);
        // No to the marking; the journals are printed regardless of that answer.
        fx.prompt.answer(Button::No);
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(d.bJournalSkrevet);
        // The invoice journal comes first, on landscape pages, and the posting journal second,
        // upright. The checks below address them by this index.
        QCOMPARE(int(utskrevet.size()), 2);
        QCOMPARE(utskrevet[0].layout.orientation(), QPageLayout::Landscape);
        QCOMPARE(utskrevet[1].layout.orientation(), QPageLayout::Portrait);
        const QStringList faktura = tekster(utskrevet[0]);
        QVERIFY(faktura.contains(QStringLiteral("Fakturajournal")));
        QVERIFY(faktura.contains(T("Alle nye fakturaer med fakturadato mellom 01.03.2026 og "
                                   "10.03.2026")));
        // Invoice 1001 has two article groups: one line.
        QCOMPARE(faktura.count(QStringLiteral("1001")), 1);
        QCOMPARE(faktura.count(QStringLiteral("Antall fakturaer:")), 1);
        // The value is the text directly after its label in the list, so the number of invoices is
        // read from the next position.
        const int antall = int(faktura.indexOf(QStringLiteral("Antall fakturaer:")));
        QCOMPARE(faktura.at(antall + 1), QStringLiteral("7"));
        QVERIFY(faktura.contains(QStringLiteral("Totaler")));
        if (sortering == 1) {
            // One heading for each of the two kinds. Text order has "Kontant" before "Kreditt",
            // and their positions mark where each group starts, so the invoice numbers can be
            // placed between them.
            QCOMPARE(faktura.count(QStringLiteral("Type:")), 2);
            const int kontant = int(faktura.indexOf(QStringLiteral("Kontant")));
            const int kreditt = int(faktura.indexOf(QStringLiteral("Kreditt")));
            QVERIFY(kontant > 0 && kreditt > kontant);
            // The cash sales 1003 and 1004 come under "Kontant", before 1001.
            QVERIFY(faktura.indexOf(QStringLiteral("1003")) < kreditt);
            QVERIFY(faktura.indexOf(QStringLiteral("1001")) > kreditt);
        } else {
            QCOMPARE(faktura.count(QStringLiteral("Type:")), 0);
            QVERIFY(faktura.indexOf(QStringLiteral("1001")) < faktura.indexOf(QStringLiteral("1003")));
        }
        const QStringList postering = tekster(utskrevet[1]);
        QVERIFY(postering.contains(QStringLiteral("Posteringsjournal")));
        QVERIFY(postering.contains(QStringLiteral("Sum:")));
        // "journal.pdf" beside the export file, read back.
        const QString pdf = mappe.filePath(QStringLiteral("journal.pdf"));
        QCOMPARE(d.JournalPdfPath(), pdf);
        QVERIFY(QFile::exists(pdf));
        // Reads the text back out of the finished PDF. A file that merely exists could still be
        // empty or lack one of the pages.
        const QString tekst = testsupport::pdfToText(pdf);
        QVERIFY2(tekst.contains(QStringLiteral("Fakturajournal")), qPrintable(tekst));
        QVERIFY(tekst.contains(QStringLiteral("Antall fakturaer:")));
        QVERIFY(tekst.contains(QStringLiteral("Berg Transport AS")));
    }

    // The line of each kind of invoice: a cash sale's due date, paid 0 and rounding 0 print
    // empty; freight on an order without VAT is VAT-free, and the split adds up.
    void invoiceJournalLines()
    {
        Fixture fx;
        // Turns order 7 into an order with freight as its only amount and no VAT calculated, a
        // case that the shop script does not contain.
        fx.c().execScript(QStringLiteral(
            "update ordre set or_mvaberegnes = 0, or_frakt = 30, or_arbeid = 0 where or_id = 7"));
        const std::vector<QSqlRecord> rader = fx.utvalg(mars());
        TfrmFakturajournalQR j;
        j.Fyll(rader, false, false);
        QCOMPARE(j.RecCount, 7);
        QCOMPARE(j.qryJournal->rowCount(), 7);
        // Moves the journal's current record to the invoice, and v() then reads from that record.
        // A line must therefore be found before its values are read, and the values belong to the
        // latest line found.
        auto linje = [&](const QString &fakturanr) {
            for (int r = 0; r < j.qryJournal->rowCount(); ++r) {
                j.qryJournal->setRecNo(r);
                if (j.qryJournal->fieldByName(QStringLiteral("FAKTNR")).value().toString() ==
                    fakturanr)
                    return true;
            }
            return false;
        };
        auto v = [&](const char *f) {
            return j.qryJournal->fieldByName(QString::fromLatin1(f)).value();
        };
        // 1003: a cash sale paid by card, no rounding.
        QVERIFY(linje(QStringLiteral("1003")));
        // A cash sale is settled at once, so its due date is left empty although the order has one
        // in the database. A rounding of 0 becomes null, which prints as nothing instead of 0.00.
        QCOMPARE(v("FORFDATO").toString(), QString());
        QCOMPARE(v("BETALT").toDouble(), 125.0);
        QVERIFY(v("ORE").isNull());
        QCOMPARE(v("FAKTDATO").toString(), QStringLiteral("04.03.26 10:00"));
        // 1001: credit, due date shown, nothing paid.
        QVERIFY(linje(QStringLiteral("1001")));
        QCOMPARE(v("FORFDATO").toString(), QStringLiteral("16.03.2026"));
        QVERIFY(v("BETALT").isNull());
        // 560 is the two groups without VAT, 2 * 100 and 360. The VAT on it is 140, and together
        // they make the 700 that the debtor is posted with.
        QCOMPARE(v("PLIKTIG").toDouble(), 560.0);
        QCOMPARE(v("MVA").toDouble(), 140.0);
        QCOMPARE(v("INKLMVA").toDouble(), 700.0);
        // 1004: rounding shown and in the total.
        QVERIFY(linje(QStringLiteral("1004")));
        QCOMPARE(v("ORE").toDouble(), 0.125);
        // 1007: freight without VAT.
        QVERIFY(linje(QStringLiteral("1007")));
        // The freight of 30 goes to the VAT-free column because the order calculates no VAT; put
        // in the other column it would look like a taxable sale without tax.
        QCOMPARE(v("FRITT").toDouble(), 30.0);
        QCOMPARE(v("PLIKTIG").toDouble(), 0.0);
        QCOMPARE(v("FRITT").toDouble() + v("PLIKTIG").toDouble() + v("MVA").toDouble(),
                 v("INKLMVA").toDouble());
        // Every invoice without rounding adds up; the totals are those of the lines.
        double inkl = 0;
        // Goes through the lines and adds up their totals. Lines with rounding are left out of the
        // split check, since their total contains an amount that none of the three columns holds.
        for (int r = 0; r < j.qryJournal->rowCount(); ++r) {
            j.qryJournal->setRecNo(r);
            inkl += v("INKLMVA").toDouble();
            if (v("ORE").isNull())
                QVERIFY(std::fabs(v("FRITT").toDouble() + v("PLIKTIG").toDouble() +
                                  v("MVA").toDouble() - v("INKLMVA").toDouble()) < 0.005);
        }
        // A line's total includes its rounding, while the journal keeps the rounding in a sum of
        // its own. For 1004 the line says 125.00, of which 0.125 belongs to OreSum, so both sums
        // are needed to match the lines.
        QVERIFY(std::fabs(j.InklMvaSum + j.OreSum - inkl) < 0.005);
    }

    // A discount prints under "Debet"; the sums of a balanced run are equal and positive.
    void postingJournalSides()
    {
        // Four postings for the side rule. Sales belong to credit while positive and move to debit
        // when negative; a payment is debit while positive; and 0 is not debit.
        TAccountItem salg;
        salg.AccountType = atSales;
        salg.fAmount = 100;
        TAccountItem rabatt = salg;
        rabatt.fAmount = -20;
        TAccountItem kasse;
        kasse.AccountType = atCash;
        kasse.fAmount = 80;
        TAccountItem null = salg;
        null.fAmount = 0;
        QVERIFY(!ErDebet(salg));
        QVERIFY(ErDebet(rabatt));
        QVERIFY(ErDebet(kasse));
        QVERIFY(!ErDebet(null));

        Fixture fx;
        TAccounts a(oppsett(), LesSalgskontoNavn(fx.c()));
        bool forste = true;
        int forrige = -999;
        // Finds the first row of each order by comparing with the order before, the same flag the
        // driver would pass. The start value -999 is no order's id, so the very first row counts
        // as a first row.
        for (const QSqlRecord &rad : fx.utvalg(mars())) {
            forste = rad.value(QStringLiteral("or_id")).toInt() != forrige;
            forrige = rad.value(QStringLiteral("or_id")).toInt();
            BuildInvoicePostings(fx.c(), rad, forste, a);
        }
        // A discount of -20 on an account of its own, so its line can be found again below. The
        // next posting of 20 is its counterpart and keeps the run in balance.
        a.AddToAccount(-20, -16, QStringLiteral("3899"), QStringLiteral("Rabatt"),
                       QLatin1Char('3'), atSales, 2, 0, QString());
        a.AddToAccount(20, 0, QStringLiteral("1500"), QString(), QLatin1Char(' '), atOther, 2,
                       0, QString());
        a.SortCollection();
        TfrmPosteringsjournalQR j;
        j.Fyll(a);
        QCOMPARE(j.qryPosteringer->rowCount(), a.Count());
        QVERIFY(j.DebitSum > 0);
        // The credit sum is kept with a minus sign, so a balanced run adds up to 0. On paper both
        // sums are positive, which the two texts after "Sum:" show.
        QVERIFY(std::fabs(j.DebitSum + j.CreditSum) < 0.005);
        const QStringList t = tekster(j.Prepare());
        const int sum = int(t.indexOf(QStringLiteral("Sum:")));
        QVERIFY(sum > 0);
        QCOMPARE(t.at(sum + 1), t.at(sum + 2)); // debit and credit, both positive
        QVERIFY(!t.at(sum + 1).startsWith(QLatin1Char('-')));
        for (int r = 0; r < j.qryPosteringer->rowCount(); ++r) {
            j.qryPosteringer->setRecNo(r);
            if (j.qryPosteringer->fieldByName(QStringLiteral("KONTO")).value().toString() !=
                QStringLiteral("3899"))
                continue;
            // The amount changes both column and sign: -20 on a sales posting prints as 20 under
            // debit and 0 under credit. The column without VAT keeps its sign, -16.
            QCOMPARE(j.qryPosteringer->fieldByName(QStringLiteral("DEBET")).value().toDouble(),
                     20.0);
            QCOMPARE(j.qryPosteringer->fieldByName(QStringLiteral("KREDIT")).value().toDouble(),
                     0.0);
            QCOMPARE(j.qryPosteringer->fieldByName(QStringLiteral("EKSMVA")).value().toDouble(),
                     -16.0);
        }
    }

    // A journal that cannot be printed ends the run before anything is marked.
    void aPrinterFaultMarksNothing()
    {
        Fixture fx;
        Driftsmodus().StandardInstalled = false;
        // Replaces the collecting hook from init() with a printer that fails; cleanup() removes it
        // again.
        JournalSkriver() = [](const platform::report::PageModel &) {
            throw platform::Error(QStringLiteral("Skriveren svarer ikke"));
        };
        QTemporaryDir mappe;
        TfrmPelo9 d;
        okMars(d, mappe.path());
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
        // No answers were queued, since the error must be the only prompt. A count or a question
        // about marking would appear as an extra text here.
        QCOMPARE(fx.prompt.texts(), QStringList{QStringLiteral("Skriveren svarer ikke")});
        QVERIFY(d.result() != int(QDialog::Accepted));
        QCOMPARE(fx.status(1), 4);
        d.reject();
    }

    // "Forhåndsvisning" shows both journals and still leaves the PDF.
    void previewShowsBothJournals()
    {
        Fixture fx;
        Driftsmodus().StandardInstalled = false;
        QTemporaryDir mappe;
        TfrmPelo9 d;
        okMars(d, mappe.path());
        d.findChild<QCheckBox *>(QStringLiteral("cbPreview"))->setChecked(true);
        fx.prompt.answer(Button::Ok);
        fx.prompt.answer(Button::No);
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
        // With the preview chosen nothing may reach the printer; the pages go to windows instead,
        // while the PDF is written as usual.
        QVERIFY(utskrevet.empty());
        QStringList titler;
        // The preview windows outlive the run, so they are looked up among the application's
        // windows and closed here, or they would still be open in the next test.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TfrmCustomPreview *>(w)) {
                titler << p->pages().title;
                p->close();
            }
        // The order of the application's windows is not fixed, so the titles are sorted before
        // they are compared.
        titler.sort();
        QCOMPARE(titler, (QStringList{QStringLiteral("Fakturajournal"),
                                      QStringLiteral("Posteringsjournal")}));
        QVERIFY(QFile::exists(mappe.filePath(QStringLiteral("journal.pdf"))));
    }

    // ---- the dialog's settings

    void settingsNumberRangeAfterARun()
    {
        Fixture fx;
        Driftsmodus().StandardInstalled = false;
        QTemporaryDir mappe;
        {
            // The first dialog is destroyed at the end of the block, so the second one below has
            // to get its values from the saved settings.
            TfrmPelo9 d;
            okMars(d, mappe.path());
            d.findChild<QRadioButton *>(QStringLiteral("FakturaRG_2"))->setChecked(true);
            // No invoice in the shop has a number from 100 to 150. A run with nothing to export
            // still counts as completed and moves the range on.
            d.findChild<QSpinBox *>(QStringLiteral("FakturaFraNr"))->setValue(100);
            d.findChild<QSpinBox *>(QStringLiteral("FakturaTilNr"))->setValue(150);
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        TfrmPelo9 d;
        // The next range starts one above the last end, 150 + 1. The end is lifted to the same
        // number, so the range is never turned round.
        QCOMPARE(d.findChild<QSpinBox *>(QStringLiteral("FakturaFraNr"))->value(), 151);
        QCOMPARE(d.findChild<QSpinBox *>(QStringLiteral("FakturaTilNr"))->value(), 151);
        QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("ExportFilEdit"))->text(),
                 mappe.path() + QStringLiteral("/eksport.txt"));
    }

    void settingsPeriodOnlyAfterACompletedRun()
    {
        Fixture fx;
        Driftsmodus().StandardInstalled = false;
        QTemporaryDir mappe;
        {
            TfrmPelo9 d;
            okMars(d, mappe.path());
            d.findChild<QCheckBox *>(QStringLiteral("cbKreditt"))->setChecked(true);
            fx.prompt.answer(Button::Ok);
            fx.prompt.answer(Button::No);
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
        }
        {
            TfrmPelo9 d;
            // The run ended on 10 March, so the next period begins the day after. The invoices are
            // neither repeated nor left out between two runs.
            QCOMPARE(d.findChild<QDateEdit *>(QStringLiteral("FakturaFraDato2"))->date(),
                     QDate(2026, 3, 11));
            QVERIFY(d.findChild<QCheckBox *>(QStringLiteral("cbKreditt"))->isChecked());
            // "Avbryt" after a later end date keeps the period of the last run.
            d.findChild<QDateEdit *>(QStringLiteral("FakturaTilDato2"))->setDate(QDate(2026, 3, 31));
            d.findChild<QCheckBox *>(QStringLiteral("cbKreditt"))->setChecked(false);
            // Cancelling must not move the period: had the end date of 31 March been saved, the
            // next dialog would start on 1 April and skip invoices that were not exported.
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("CancelBtn")),
                              Qt::LeftButton);
        }
        TfrmPelo9 d;
        QCOMPARE(d.findChild<QDateEdit *>(QStringLiteral("FakturaFraDato2"))->date(),
                 QDate(2026, 3, 11));
        // The other values are kept on every close.
        QVERIFY(!d.findChild<QCheckBox *>(QStringLiteral("cbKreditt"))->isChecked());
    }

    void settingsAddresses()
    {
        Fixture fx;
        {
            TfrmPelo9 d;
            fx.prompt.answerInput(QStringLiteral("regnskap@berg.no"));
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("sbLeggTilAdr")),
                              Qt::LeftButton);
            // The apostrophe would end a quoted SQL text too early, so this address shows that the
            // list is stored without being pasted into a statement as it is.
            fx.prompt.answerInput(QStringLiteral("o'brien@berg.no"));
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("sbLeggTilAdr")),
                              Qt::LeftButton);
            d.reject();
        }
        QCOMPARE(fx.les(QStringLiteral("select in_mailtouser from innstill")).toString(),
                 QStringLiteral("regnskap@berg.no;o'brien@berg.no"));
        {
            TfrmPelo9 d;
            auto *cb = d.findChild<QComboBox *>(QStringLiteral("cbEpostAdr"));
            QCOMPARE(cb->count(), 2);
            // The addresses are kept in one column separated by semicolons, and the selection is
            // remembered beside them: index 1 is the one added last.
            QCOMPARE(cb->currentIndex(), 1); // the one selected last time
            QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("edEpost"))->text(),
                     QStringLiteral("o'brien@berg.no"));
            fx.prompt.answer(Button::Yes);
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("sbSlettAdr")),
                              Qt::LeftButton);
            d.reject();
        }
        QCOMPARE(fx.les(QStringLiteral("select in_mailtouser from innstill")).toString(),
                 QStringLiteral("regnskap@berg.no"));
        TfrmPelo9 d;
        auto *cb = d.findChild<QComboBox *>(QStringLiteral("cbEpostAdr"));
        QCOMPARE(cb->count(), 1);
        QCOMPARE(cb->currentText(), QStringLiteral("regnskap@berg.no"));
        QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("edEpost"))->text(),
                 QStringLiteral("regnskap@berg.no"));
    }

    // The field's first text names a drive of another system: the program folder's file.
    void theFirstExportFileFallsBack()
    {
        Fixture fx;
        TfrmPelo9 d;
        QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("ExportFilEdit"))->text(),
                 fx.programMappe.path() + QStringLiteral("/journal.txt"));
        // The path of the PDF follows the fallback as well, so it stays beside the export file.
        QCOMPARE(d.JournalPdfPath(), fx.programMappe.path() + QStringLiteral("/journal.pdf"));
        d.reject();
    }

    void settingsFallBackAndOlderAccounts()
    {
        Fixture fx;
        // Empties one account column and leaves the others filled, so the test can tell a value
        // taken over from the older settings from one that was ignored.
        fx.c().execScript(QStringLiteral("update innstill set in_stdcash = null"));
        if (fx.dm->tblInnstill->isActive())
            fx.dm->tblInnstill->refresh();
        platform::Registry reg;
        reg.writeString(QStringLiteral("Windows\\frmPelo9"), QStringLiteral("ExportFilEdit"),
                        QStringLiteral("/finnes/ikke/eksport.txt"));
        reg.writeString(QStringLiteral("Windows\\frmPelo9"), QStringLiteral("KasseHbokKto"),
                        QStringLiteral("1901"));
        reg.writeString(QStringLiteral("Windows\\frmPelo9"), QStringLiteral("DebitorHbokKto"),
                        QStringLiteral("1999"));
        reg.writeString(QStringLiteral("Windows\\frmPelo9"), QStringLiteral("cbPreview"),
                        QStringLiteral("ikke et tall"));
        // Writes the values out before the dialog is created, since the dialog reads them through
        // the stored settings and not through this object.
        reg.sync();
        TfrmPelo9 d;
        QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("ExportFilEdit"))->text(),
                 fx.programMappe.path() + QStringLiteral("/journal.txt"));
        QCOMPARE(d.EksportfilPath, fx.programMappe.path() + QStringLiteral("/journal.txt"));
        // A setting that is not a number must count as unticked and not stop the dialog from
        // opening.
        QVERIFY(!d.findChild<QCheckBox *>(QStringLiteral("cbPreview"))->isChecked());
        // Only the empty column takes the older value.
        QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("edKasseHbok"))->text(),
                 QStringLiteral("1901"));
        QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("edDebitorHbok"))->text(),
                 QStringLiteral("1500"));
        // The older value has already been written to the database while the dialog is still open,
        // so it does not depend on how the dialog is closed.
        QCOMPARE(fx.les(QStringLiteral("select in_stdcash from innstill")).toString(),
                 QStringLiteral("1901"));
        d.reject();
    }
    // ---- the export mail

    void exportMail_data()
    {
        QTest::addColumn<bool>("outlook");
        QTest::newRow("by SMTP") << false;
        QTest::newRow("the box for Outlook ticked") << true;
    }
    // Runs the export first, because the journal is attached only if this dialog has printed it,
    // and then sends the mail to a server inside the test. Both rows go over SMTP; the Outlook box
    // changes the subject and the form of the body.
    void exportMail()
    {
        QFETCH(bool, outlook);
        testsupport::SmtpTestServer smtp;
        testsupport::SmtpTestServer::Options so;
        so.user = QStringLiteral("regnskap@bergbil.no");
        so.password = QStringLiteral("Smtp-Hemmelig-9");
        QVERIFY2(smtp.start(so), qPrintable(smtp.error()));
        Fixture fx;
        Driftsmodus().StandardInstalled = false;
        epostOppsett(fx, smtp.port());
        QTemporaryDir mappe, ny, gammel;
        for (const char *f : {"ocr1.txt", "ocr2.txt", "ocr3.txt"})
            lagFil(ny.filePath(QString::fromLatin1(f)));
        // A file with the same name already lies in the old folder, to see that moving does not
        // overwrite it.
        lagFil(gammel.filePath(QStringLiteral("ocr3.txt")));
        Installasjon().OcrFilPathNew = ny.path() + QLatin1Char('/');
        Installasjon().OcrFilPathOld = gammel.path() + QLatin1Char('/');
        TfrmPelo9 d;
        okMars(d, mappe.path());
        d.findChild<QCheckBox *>(QStringLiteral("cbEksporterMedOutlook"))->setChecked(outlook);
        // The second file in the list, "ocr2.txt", is unticked. It must be neither attached nor
        // moved.
        d.findChild<QListWidget *>(QStringLiteral("cblbFileList"))
            ->item(1)
            ->setCheckState(Qt::Unchecked);
        fx.prompt.answer(Button::Ok);
        fx.prompt.answer(Button::No);
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
        // The OK button prints the journals, and the test supplies the export file itself so that
        // there is something to attach. It must exist before the mail is built.
        lagFil(mappe.filePath(QStringLiteral("eksport.txt")));
        d.findChild<QLineEdit *>(QStringLiteral("edEpost"))->setText(QStringLiteral("bok@fører.no"));
        QVERIFY(d.SendExportMail(d.EksportfilPath, true, true, QString()));
        // Waits while events are processed, because the message can reach the server's list a
        // little after the send has returned.
        QTRY_COMPARE(smtp.messages().size(), 1);
        const auto m = smtp.messages().first();
        QVERIFY(m.tls);
        QCOMPARE(m.login, QStringLiteral("regnskap@bergbil.no"));
        QCOMPARE(m.mailFrom, QStringLiteral("post@bergbil.no"));
        QCOMPARE(m.headers.value(QStringLiteral("Subject")).toString(),
                 outlook ? T("Faktura-/posteringsjournal fra Berg Bil")
                         : T("Faktura-/posteringsjournal"));
        QCOMPARE(m.bodyType, outlook ? QStringLiteral("text/html") : QStringLiteral("text/plain"));
        QVERIFY2(m.body.contains(T("Vedlagt følger faktura-/posteringsjournal fra Molvex.")),
                 qPrintable(m.body));
        QVERIFY2(m.body.contains(T("Journalen er for perioden: 01.03.2026 til 10.03.2026")),
                 qPrintable(m.body));
        // The export file, the journal of this run, the ticked OCR files.
        QCOMPARE(vedlegg(m), (QStringList{QStringLiteral("eksport.txt"),
                                          QStringLiteral("journal.pdf"),
                                          QStringLiteral("ocr1.txt"), QStringLiteral("ocr3.txt")}));
        // Sent files move; the unticked one stays, and one already in the old folder too.
        QVERIFY(!QFile::exists(ny.filePath(QStringLiteral("ocr1.txt"))));
        QVERIFY(QFile::exists(gammel.filePath(QStringLiteral("ocr1.txt"))));
        // The three files end differently: the first is moved, the second was not sent, and the
        // third was sent but stays because its name is taken in the old folder.
        QVERIFY(QFile::exists(ny.filePath(QStringLiteral("ocr2.txt"))));
        QVERIFY(!QFile::exists(gammel.filePath(QStringLiteral("ocr2.txt"))));
        QVERIFY(QFile::exists(ny.filePath(QStringLiteral("ocr3.txt"))));
        // Goes through the texts shown to the user, which must not contain the mail password, not
        // even as part of a longer message.
        for (const QString &t : fx.prompt.texts())
            QVERIFY(!t.contains(QStringLiteral("Smtp-Hemmelig-9")));
    }

    // Without the journal printed in this run, an older "journal.pdf" stays home.
    void exportMailWithoutThisRunsJournal()
    {
        testsupport::SmtpTestServer smtp;
        testsupport::SmtpTestServer::Options so;
        so.user = QStringLiteral("regnskap@bergbil.no");
        so.password = QStringLiteral("Smtp-Hemmelig-9");
        QVERIFY2(smtp.start(so), qPrintable(smtp.error()));
        Fixture fx;
        epostOppsett(fx, smtp.port());
        QTemporaryDir mappe;
        lagFil(mappe.filePath(QStringLiteral("eksport.txt")));
        lagFil(mappe.filePath(QStringLiteral("journal.pdf")));
        // The folders are program-wide, so one from an earlier test would bring its files into the
        // list of this dialog and add attachments.
        Installasjon().OcrFilPathNew.clear();
        TfrmPelo9 d;
        okMars(d, mappe.path());
        d.findChild<QLineEdit *>(QStringLiteral("edEpost"))->setText(QStringLiteral("bok@fører.no"));
        // No run has been made in this dialog, so the "journal.pdf" in the folder belongs to
        // something else and must not be sent with this export.
        QVERIFY2(d.SendExportMail(d.EksportfilPath, true, true, QString()),
                 qPrintable(fx.prompt.texts().join(QLatin1Char('|'))));
        QTRY_COMPARE(smtp.messages().size(), 1);
        QCOMPARE(vedlegg(smtp.messages().first()), QStringList{QStringLiteral("eksport.txt")});
        d.reject();
    }

    // A two-character account sends without login, and with TLS set still over STARTTLS.
    void shortAccountKeepsStartTls()
    {
        Fixture fx;
        // The account is too short to be a login, so user and password must both come out empty.
        // No connection is made here; the port only fills the setting.
        epostOppsett(fx, 2525, QStringLiteral("ab"));
        const platform::net::MailServer s = EpostServer(TSmtpPort::MedKonto);
        QCOMPARE(s.security, platform::net::MailServer::Security::StartTls);
        QVERIFY(s.user.isEmpty());
        QVERIFY(s.password.isEmpty());
    }

    // A server that refuses: the notice, nothing moved.
    void exportMailRefusedLeavesTheOcrFiles()
    {
        Fixture fx;
        // Nothing is expected to listen on port 1, so the connection is refused at once and no
        // test server is needed.
        epostOppsett(fx, 1);
        QTemporaryDir mappe, ny, gammel;
        lagFil(ny.filePath(QStringLiteral("ocr1.txt")));
        lagFil(mappe.filePath(QStringLiteral("eksport.txt")));
        Installasjon().OcrFilPathNew = ny.path() + QLatin1Char('/');
        Installasjon().OcrFilPathOld = gammel.path() + QLatin1Char('/');
        TfrmPelo9 d;
        okMars(d, mappe.path());
        d.findChild<QLineEdit *>(QStringLiteral("edEpost"))->setText(QStringLiteral("bok@fører.no"));
        QVERIFY(!d.SendExportMail(d.EksportfilPath, true, true, QString()));
        QCOMPARE(fx.prompt.texts().size(), 1);
        QVERIFY(fx.prompt.texts().first().startsWith(T("Feil ved tilkobling til e-post server")));
        // The files are moved after a successful send only. If they were moved earlier, the
        // refused mail would leave them in the old folder without having been sent.
        QVERIFY(QFile::exists(ny.filePath(QStringLiteral("ocr1.txt"))));
        d.reject();
    }

    // Missing settings: the notice and no mail; an address without "@" sends nothing.
    void exportMailPreconditions()
    {
        Fixture fx;
        QTemporaryDir mappe;
        TfrmPelo9 d;
        okMars(d, mappe.path());
        // The shop script sets no mail server or account, so the first notice is about the mail
        // settings. The second call has those but lacks the shop's own address and gets another
        // notice.
        QVERIFY(!d.SendExportMail(d.EksportfilPath, true, true, QString()));
        fx.c().execScript(QStringLiteral(
            "update innstill set in_mailhost = 'h', in_mailuseraccount = 'konto', "
            "in_mailpassword = 'p', in_epost = ''"));
        if (fx.dm->tblInnstill->isActive())
            fx.dm->tblInnstill->refresh();
        QVERIFY(!d.SendExportMail(d.EksportfilPath, true, true, QString()));
        QCOMPARE(fx.prompt.texts(),
                 (QStringList{T("Du må fylle ut e-post innstillinger under diverse-fanen i "
                                "innstillinger før du får sendt journalen som epost!"),
                              T("Du må fylle ut egen e-post adresse under generelt-fanen i "
                                "innstillinger før du får sendt journalen som epost!")}));
        fx.prompt.clear();
        bool sendt = false;
        TEksportFormat f;
        // Without marking the count is the only prompt, so one answer per run is enough.
        f.marks = false;
        f.perRad = [](TEksportDriver &, const QSqlRecord &, bool) {};
        // Stands in for the mail step and records that it was reached. The run itself succeeds
        // both times; the address alone decides whether this callback is called.
        f.epost = [&] { sendt = true; };
        d.findChild<QCheckBox *>(QStringLiteral("cbFakturajournal"))->setChecked(false);
        d.findChild<QLineEdit *>(QStringLiteral("edEpost"))->setText(QStringLiteral("ingen"));
        fx.prompt.answer(Button::Ok);
        QVERIFY(d.KjorEksport(f));
        QVERIFY(!sendt);
        d.findChild<QLineEdit *>(QStringLiteral("edEpost"))->setText(QStringLiteral("a@b.no"));
        fx.prompt.answer(Button::Ok);
        QVERIFY(d.KjorEksport(f));
        QVERIFY(sendt);
        d.reject();
    }

    // The flag `klient` gives the short subject with client number and shop name. Without it the
    // wording depends on the Outlook box, and only the SMTP form contains the client number.
    void factoringMail_data()
    {
        QTest::addColumn<bool>("klient");
        QTest::addColumn<bool>("outlook");
        QTest::addColumn<QString>("emne");
        QTest::newRow("client subject") << true << false << T("4711 Berg Bil");
        QTest::newRow("by SMTP")
            << false << false << T("Factoring filer og fakturajournal fra Klientnr.: 4711, Berg Bil");
        QTest::newRow("Outlook") << false << true
                                 << T("Factoring filer og fakturajournal fra Berg Bil");
    }
    void factoringMail()
    {
        QFETCH(bool, klient);
        QFETCH(bool, outlook);
        QFETCH(QString, emne);
        testsupport::SmtpTestServer smtp;
        testsupport::SmtpTestServer::Options so;
        so.user = QStringLiteral("regnskap@bergbil.no");
        so.password = QStringLiteral("Smtp-Hemmelig-9");
        QVERIFY2(smtp.start(so), qPrintable(smtp.error()));
        Fixture fx;
        epostOppsett(fx, smtp.port());
        QTemporaryDir mappe;
        lagFil(mappe.filePath(QStringLiteral("a.txt")));
        lagFil(mappe.filePath(QStringLiteral("journal.pdf")));
        TfrmPelo9 d;
        d.findChild<QCheckBox *>(QStringLiteral("cbEksporterMedOutlook"))->setChecked(outlook);
        d.findChild<QLineEdit *>(QStringLiteral("edEpost"))->setText(QStringLiteral("f@fact.no"));
        // The second file does not exist. It is left out of the attachments, and the mail is still
        // sent with the other two.
        QVERIFY(d.SendFactoringMail(mappe.filePath(QStringLiteral("a.txt")),
                                    mappe.filePath(QStringLiteral("mangler.txt")),
                                    mappe.filePath(QStringLiteral("journal.pdf")), klient));
        QTRY_COMPARE(smtp.messages().size(), 1);
        const auto m = smtp.messages().first();
        QCOMPARE(m.headers.value(QStringLiteral("Subject")).toString(), emne);
        QCOMPARE(m.rcptTo, QStringList{QStringLiteral("f@fact.no")});
        QCOMPARE(vedlegg(m), (QStringList{QStringLiteral("a.txt"), QStringLiteral("journal.pdf")}));
        QVERIFY(m.body.contains(T("Vedlagt følger factoring filer og fakturajournal fra Molvex.")));
        d.reject();
    }

    // Closing in a Tovrik shop: the overview of the coming appointments, none or two.
    void appointmentOverview_data()
    {
        QTest::addColumn<bool>("avtaler");
        QTest::newRow("none") << false;
        QTest::newRow("two") << true;
    }
    void appointmentOverview()
    {
        QFETCH(bool, avtaler);
        testsupport::SmtpTestServer smtp;
        testsupport::SmtpTestServer::Options so;
        so.user = QStringLiteral("regnskap@bergbil.no");
        so.password = QStringLiteral("Smtp-Hemmelig-9");
        QVERIFY2(smtp.start(so), qPrintable(smtp.error()));
        Fixture fx;
        epostOppsett(fx, smtp.port());
        // Fixes the time to 12 March at 15:00 in the shop's time zone. Tomorrow's date, the file
        // name and which appointments are past all follow from it.
        const QDateTime naa(QDate(2026, 3, 12), QTime(15, 0), platform::ShopClock::zone());
        platform::ShopClock::setInstantSource([naa] { return naa; });
        fx.c().execScript(QStringLiteral(
            "insert into ansatt (an_id, an_navn) values (901, 'Mekaniker Ola'), (902, 'Selger Kari') "
            "  on conflict (an_id) do update set an_navn = excluded.an_navn; "
            "update ordre set or_an_id = 902, or_bilregnr = 'AB12345' where or_id in (1, 5);"));
        // Two of the four are to be listed, those on 13 and 14 March. The one on 16 March lies too
        // far ahead, and the one on 12 March was over by 10:00, before the fixed time.
        if (avtaler)
            fx.c().execScript(QStringLiteral(
                "insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til, ab_tekst) values "
                "(1, 901, 1, '2026-03-13 08:00', '2026-03-13 09:00', 'Dekkskift'), "
                "(2, 901, 5, '2026-03-14 08:00', '2026-03-14 10:00', 'Service'), "
                "(3, 901, 5, '2026-03-16 08:00', '2026-03-16 10:00', 'For sent'), "
                "(4, 901, 1, '2026-03-12 08:00', '2026-03-12 10:00', 'Ferdig');"));
        QTemporaryDir dok;
        Installasjon().DokPath = dok.path() + QLatin1Char('/');
        Driftsmodus().TovrikInstalled = true;
        {
            // Closing the dialog is what starts the question in this mode, so there is no button
            // to press; the answer is queued before reject().
            TfrmPelo9 d;
            fx.prompt.answer(Button::Yes);
            d.reject();
        }
        const QString fil = dok.filePath(QStringLiteral("AvtalerOrdrer12-03-2026.xlsx"));
        QCOMPARE(fx.prompt.texts().first(),
                 T("Vil du sende en oversikt over morgendagens avtaler og ordrer til epost "
                   "adresse: post@bergbil.no? Denne oversikten kan være nyttig dersom "
                   "datasystemet/internett er ute av drift!"));
        if (!avtaler) {
            QCOMPARE(fx.prompt.texts().size(), 2);
            QCOMPARE(fx.prompt.texts().at(1), T("Ingen avtaler/ordrer å sende for morgendagen!"));
            QVERIFY(!QFile::exists(fil));
            // Gives a mail sent by mistake time to arrive; an immediate check would pass before
            // the server had received anything.
            QTest::qWait(200);
            QVERIFY(smtp.messages().isEmpty());
            return;
        }
        QVERIFY(QFile::exists(fil));
        const QMap<QString, QString> celler = testsupport::xlsxCells(fil);
        QCOMPARE(celler.value(QStringLiteral("A1")), QStringLiteral("Kunde"));
        QCOMPARE(celler.value(QStringLiteral("B1")), QStringLiteral("Ordrenummer"));
        QCOMPARE(celler.value(QStringLiteral("M1")), QStringLiteral("Fritekst"));
        // The seller comes from the order and the mechanic from the appointment. The two have
        // different names here, so columns that were mixed up would show.
        QCOMPARE(celler.value(QStringLiteral("D2")), QStringLiteral("Selger Kari"));
        QCOMPARE(celler.value(QStringLiteral("J2")), QStringLiteral("Mekaniker Ola"));
        // Order 1 has two lines, order 5 one: three rows, none beyond three days.
        QVERIFY(celler.contains(QStringLiteral("A4")));
        QVERIFY(!celler.contains(QStringLiteral("A5")));
        QTRY_COMPARE(smtp.messages().size(), 1);
        const auto m = smtp.messages().first();
        // The overview goes to the shop's own address from the settings, not to the one typed in
        // the dialog for the accountant.
        QCOMPARE(m.rcptTo, QStringList{QStringLiteral("post@bergbil.no")});
        // The subject has tomorrow's date, while the file name has the date it was made, 12 March.
        QCOMPARE(m.headers.value(QStringLiteral("Subject")).toString(),
                 T("Avtale og ordreoversikt for 13.03.2026 fra Berg Bil"));
        QCOMPARE(vedlegg(m), QStringList{QStringLiteral("AvtalerOrdrer12-03-2026.xlsx")});
    }
};

// Creates the application object that the dialogs need and runs the class. The include after it is
// required because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(tst_Accounting)
#include "tst_accounting.moc"
