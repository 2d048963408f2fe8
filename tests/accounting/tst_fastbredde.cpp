// The fixed-width accounting files, run from the export dialog's buttons on the shop of
// the export tests: every line's width, its fields at their positions, the golden files
// byte for byte.
#include "accounting/EksportJournal.h"
#include "accounting/frmPelo9.h"
#include "eksportbutikk.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "mainwindowhost.h"
#include "ordretestcontext.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/table.h"
#include "programtilstand.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "testlocale.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <cmath>

using platform::Button;

namespace {

// Literals here hold Norwegian letters such as the "ø" in "før", stored as UTF-8 in the source.
// Decoding them as Latin-1 would turn each such letter into two characters, and comparisons with
// prompt texts and with the exported names would fail.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Invoices beside the shop's March, for the edge cases:
//  30 / 3001 credit note of -1234.50 to customer 4712 (a name of 35 characters), dept. 7
//  31 / 3002 customer 123456 (six digits)
//  32 / 3003 an article group whose sales account has six digits
const char *kKanter = R"(
insert into regnskapsavdeling (ra_id, ra_navn) values (7, 'Lager') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_po_id, ku_tilregnskap, ku_ny_endret, ku_adresse1) values
  (4712, 'Fjordmaskin og Anleggsutstyr Vest A', '5003', 1, 1, 'Kaien 1'),
  (123456, 'Seks Siffer', '0150', 1, 1, null);
insert into varegruppe (vg_id, vg_navn, vg_salgskonto, vg_salgskonto_fritt) values
  (40, 'Lang konto', '300000', '3050');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_mvakode, va_enhet, va_aktiv) values
  ('D1', 'Spesial', 40, 0, 1, 'STK', 1);
insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status, or_ku_id, or_bt_id, or_fakturanr,
  or_fakturadato, or_forfallsdato, or_mvasats, or_mvaberegnes, or_sum_oreavr, or_arbeid,
  or_frakt, or_rabatt, or_ra_id) values
  (30, 100, '2026-03-09', 4, 4712, 2, 3001, '2026-03-09 10:00', '2026-03-23', 25, 1, 0, 0, 0, 0, 7),
  (31, 100, '2026-03-09', 4, 123456, 2, 3002, '2026-03-09 10:00', '2026-03-23', 25, 1, 0, 0, 0, 0, 2),
  (32, 100, '2026-03-09', 4, 100, 2, 3003, '2026-03-09 10:00', '2026-03-23', 25, 1, 0, 0, 0, 0, 2);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert, ol_pris, ol_rabattprosent,
  ol_kostpris, ol_mvakode, ol_linjenr) values
  (301, 30, 'A1', 'Olje', -1, 987.60, 0, 600, 1, 1),
  (311, 31, 'A1', 'Olje', 1, 100, 0, 60, 1, 1),
  (321, 32, 'D1', 'Spesial', 1, 100, 0, 60, 1, 1);
)";

// Invoices of 11 March for Visma Scenario:
//  40 / 4001 credit sale of 1250.00 to customer 100
//  41 / 4002 cash sale of 100.50 with rounding +0.50, paid 101.00 in cash
//  42 / 4003 a VAT-free line (no sales account: the standard VAT-free one)
const char *kScenario = R"(
insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status, or_ku_id, or_bt_id, or_fakturanr,
  or_fakturadato, or_forfallsdato, or_mvasats, or_mvaberegnes, or_sum_oreavr, or_arbeid,
  or_frakt, or_rabatt, or_ra_id) values
  (40, 100, '2026-03-11', 4, 100, 2, 4001, '2026-03-11 10:00', '2026-03-25', 25, 1, 0, 0, 0, 0, 2),
  (41, 100, '2026-03-11', 4, 200, 1, 4002, '2026-03-11 10:00', '2026-03-11', 25, 1, 0.5, 0, 0, 0, 10),
  (42, 100, '2026-03-11', 4, 100, 2, 4003, '2026-03-11 10:00', '2026-03-25', 25, 1, 0, 0, 0, 0, 2);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert, ol_pris, ol_rabattprosent,
  ol_kostpris, ol_mvakode, ol_linjenr) values
  (401, 40, 'A1', 'Olje', 1, 1000, 0, 600, 1, 1),
  (411, 41, 'A1', 'Olje', 1, 80.40, 0, 60, 1, 1),
  (421, 42, 'C1', 'Gebyr', 1, 300, 0, 0, 0, 1);
insert into betaling (be_or_id, be_bf_id, be_belop, be_dato, be_statuskode) values
  (41, 1, 101, '2026-03-11', 0);
)";

// Invoices for DI-Systemer:
//  50 / 5001 12 March, three article groups
//  51 / 5002 12 March, total 0 (no lines)
//  52 / 5003 13 March, credit note of -100.00 with rounding +0.40
//  53 / 5004 29 February 2028
const char *kDi = R"(
insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status, or_ku_id, or_bt_id, or_fakturanr,
  or_fakturadato, or_forfallsdato, or_mvasats, or_mvaberegnes, or_sum_oreavr, or_arbeid,
  or_frakt, or_rabatt, or_ra_id) values
  (50, 100, '2026-03-12', 4, 100, 2, 5001, '2026-03-12 10:00', '2026-03-26', 25, 1, 0, 0, 0, 0, 2),
  (51, 100, '2026-03-12', 4, 300, 2, 5002, '2026-03-12 10:00', '2026-03-26', 25, 1, 0, 0, 0, 0, 2),
  (52, 100, '2026-03-13', 4, 100, 2, 5003, '2026-03-13 10:00', '2026-03-27', 25, 1, 0.40, 0, 0, 0, 2),
  (53, 100, '2028-02-29', 4, 100, 2, 5004, '2028-02-29 10:00', '2028-03-14', 25, 1, 0, 0, 0, 0, 2);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert, ol_pris, ol_rabattprosent,
  ol_kostpris, ol_mvakode, ol_linjenr) values
  (501, 50, 'A1', 'Olje', 1, 100, 0, 60, 1, 1),
  (502, 50, 'B1', 'Vinterdekk', 1, 400, 0, 250, 1, 2),
  (503, 50, 'C1', 'Gebyr', 1, 50, 0, 0, 0, 3),
  (521, 52, 'A1', 'Olje', -1, 80, 0, 60, 1, 1),
  (531, 53, 'A1', 'Olje', 1, 100, 0, 60, 1, 1);
)";

// For InfoEasy: the name with letters of both code pages and a comma, 100's e-mail with
// an "ø"; 60 / 6001 on 14 March to customer 1234567 (seven digits).
const char *kInfoEasy = R"(
update kunde set ku_navn = 'Bjørn Æsøy Transport, Ås', ku_epost = 'bjørn@berg.no'
  where ku_id = 100;
insert into kunde (ku_id, ku_navn, ku_po_id, ku_tilregnskap, ku_ny_endret) values
  (1234567, 'Sju Siffer', '0150', 1, 1);
insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status, or_ku_id, or_bt_id, or_fakturanr,
  or_fakturadato, or_forfallsdato, or_mvasats, or_mvaberegnes, or_sum_oreavr, or_arbeid,
  or_frakt, or_rabatt, or_ra_id) values
  (60, 100, '2026-03-14', 4, 1234567, 2, 6001, '2026-03-14 10:00', '2026-03-28', 25, 1, 0, 0, 0, 0, 2);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert, ol_pris, ol_rabattprosent,
  ol_kostpris, ol_mvakode, ol_linjenr) values
  (601, 60, 'A1', 'Olje', 1, 100, 0, 60, 1, 1);
)";

// MOLVEX_SOURCE_DIR must be a string literal, since it is joined to the path at compile time. The
// golden files are therefore read from the source tree, whatever folder the test is started in.
QString golden_(const char *navn)
{
    return QStringLiteral(MOLVEX_SOURCE_DIR "/tests/accounting/golden/") + QLatin1String(navn);
}

// The lines of a file read as Windows-1252 (one character a byte), without their CR LF.
QStringList linjer(const QByteArray &fil)
{
    // One byte becomes one character, so a position in the string is also the position in the
    // file, and the width tables below can be applied directly. Splitting after the last CR LF
    // leaves an empty part, which is dropped; an empty file gives an empty list.
    return QString::fromLatin1(fil).split(T("\r\n"), Qt::SkipEmptyParts);
}

// The fields of a fixed-width line by their widths.
QStringList felter(const QString &linje, const QVector<int> &bredder)
{
    QStringList f;
    int pos = 0;
    for (int b : bredder) {
        f << linje.mid(pos, b);
        pos += b;
    }
    return f;
}

// The 25 widths add up to 191, the line width the Pelo9 tests demand. Fields 7 to 11 are the debit
// side and 12 to 16 the credit side, with the same widths 5, 5, 1, 3, 5. Field 18 is the amount in
// øre without a sign, so the side that is filled decides the sign.
const QVector<int> kPelo9{2, 2, 5, 6,  2,  6, 5, 5, 1,  3,  5,  5, 5,
                          1, 3, 5, 15, 10, 5, 1, 2, 30, 24, 18, 25};

// Field `nr` (counted from 1) of a Pelo9 line.
QString pelo9(const QString &linje, int nr)
{
    // `nr` must lie from 1 to 25, as at() asserts on an index outside the list. The line is cut
    // anew for each call, which is cheap enough for the few lines of a test file.
    return felter(linje, kPelo9).at(nr - 1);
}

// The 35 widths add up to 433. Fields 7 to 13 are the debit side and 14 to 20 the credit side,
// again with equal widths, so a value in debit field 10 has its counterpart in credit field 17.
// Fields 24 and 26 give the same amount in hundredths and in thousandths.
const QVector<int> kScenarioBredder{5,  4,  2,  8,  8,  8,  8,  12, 1,  10, 10, 10,
                                    10, 8,  12, 1,  10, 10, 10, 10, 10, 2,  20, 12,
                                    11, 13, 3,  25, 5,  35, 35, 35, 35, 8,  27};

// Takes its field number from 1, up to the 35 of the table. Both btnScenario and btnZirius files
// are read through it.
QString scenario(const QString &linje, int nr)
{
    return felter(linje, kScenarioBredder).at(nr - 1);
}

// A DI record's characters from `fra` to `til` (positions counted from 1).
QString di(const QString &linje, int fra, int til)
{
    // Both ends are included: di(l, 30, 40) is mid(29, 11), the eleven digits of an amount.
    return linje.mid(fra - 1, til - fra + 1);
}

// Keeps the order of the file. As a "11119902" record is followed by its "11119903" record, index
// i in the two filtered lists is the same pair, which the DI tests rely on when they read a.at(i)
// beside b.at(i).
QStringList diPoster(const QStringList &l, const char *type)
{
    QStringList r;
    for (const QString &linje : l)
        if (linje.startsWith(QLatin1String(type)))
            r << linje;
    return r;
}

// The amount has no sign, so the side is told by the credit account, field 14: eight zeros mean
// that nothing is credited and the line is a debit.
bool scenarioDebet(const QString &linje)
{
    return scenario(linje, 14) == QLatin1String("00000000");
}

} // namespace

// The environment is built once for the run, while each test makes its own Fixture with a shop
// database, a scripted prompt and temporary folders. A test can therefore mark invoices as
// exported or change settings rows without the next one seeing it.
class tst_Fastbredde : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::TestEnvironment> env;

    // Opens the standard shop plus the SQL passed in `ekstra`, runs exports through the real
    // dialog and answers its questions through `prompt`. The extra SQL is appended to the shop's
    // script, so it may refer to rows such as customer 100 or article A1.
    struct Fixture : testsupport::OrdreTestModuler
    {
        testsupport::ScriptedPrompt prompt;
        testsupport::FriskProgramtilstand friskTilstand;
        QTemporaryDir programMappe, mappe;
        explicit Fixture(const QString &ekstra = QString())
        {
            openMain(T(kShop) + ekstra);
            // QTemporaryDir::path() has no trailing slash, so one is added to the program path
            // here.
            Installasjon().ProgramPath = programMappe.path() + QLatin1Char('/');
        }
        // The body of the destructor runs before the members are destroyed, so the prompt and both
        // temporary folders still exist while the modules close.
        ~Fixture() { close(); }
        platform::Connection &c() { return *dm->dbMain; }
        // Queries the table at each call, so it shows what the export wrote. In these tests 4 is
        // an invoice not yet marked and 5 one that the export has marked.
        int status(int orId)
        {
            return c().scalar(T("select or_status from ordre where or_id = %1").arg(orId)).toInt();
        }
        // A script changes the database behind the back of the open settings table. Without the
        // refresh an active tblInnstill would keep the row it read earlier, and a changed
        // `innstill` would not reach the export. An inactive table has nothing to reread.
        void sett(const QString &sql)
        {
            c().execScript(sql);
            if (dm->tblInnstill->isActive())
                dm->tblInnstill->refresh();
        }
        QString fil() const { return mappe.filePath(T("eksport.txt")); }
        // The button pressed over the days of March given, journals off; the marking is
        // answered Yes (the default).
        QByteArray kjor(const char *knapp, int fraDag = 1, int tilDag = 10)
        {
            // Both days are included in full: kjor(knapp, 9, 9) selects invoices stamped
            // 2026-03-09 10:00. The default, 1 to 10 March, gives the seven invoices of the plain
            // shop; kKanter's rows of 9 March would fall inside it too, so its tests name their
            // days.
            return kjor(knapp, QDate(2026, 3, fraDag), QDate(2026, 3, tilDag));
        }
        QByteArray kjor(const char *knapp, const QDate &fra, const QDate &til)
        {
            // Set before the dialog is constructed, so that it already sees both modes as off
            // while it builds its controls.
            Driftsmodus().StandardInstalled = false;
            Driftsmodus().DekkInstalled = false;
            TfrmPelo9 d;
            d.findChild<QLineEdit *>(T("ExportFilEdit"))->setText(fil());
            d.findChild<QDateEdit *>(T("FakturaFraDato2"))->setDate(fra);
            d.findChild<QDateEdit *>(T("FakturaTilDato2"))->setDate(til);
            d.findChild<QCheckBox *>(T("cbFakturajournal"))->setChecked(false);
            QPushButton *b = d.findChild<QPushButton *>(QString::fromLatin1(knapp));
            // A missing or disabled button returns a text, not empty bytes. Some tests expect an
            // empty file, and they would pass without an export having run if this returned an
            // empty array. The same goes for a file that cannot be opened, below.
            if (!b || !b->isEnabled())
                return QByteArray("knappen mangler");
            // The dialog is neither shown nor executed; the click is delivered straight to the
            // button. The handler runs inside this call, with its questions answered by the
            // scripted prompt, so the file can be read as soon as mouseClick returns.
            QTest::mouseClick(b, Qt::LeftButton);
            QFile f(fil());
            if (!f.open(QIODevice::ReadOnly))
                return QByteArray("ingen fil");
            return f.readAll();
        }
    };

    // The file equals its golden file byte for byte; a differing one is left in the
    // temporary folder to look at.
    static QString somGolden(const QByteArray &fil, const char *navn)
    {
        // An empty result means equal, and any other text serves as the failure message for
        // QVERIFY2. A golden file that cannot be opened is treated as a difference, so the output
        // of a newly added test is also written out and can be inspected before it is taken as
        // golden.
        QFile g(golden_(navn));
        if (g.open(QIODevice::ReadOnly) && fil == g.readAll())
            return QString();
        // Uses the system's temporary folder because the Fixture's own folder is deleted when the
        // test ends. The name is that of the golden file, so a later failure of the same format
        // overwrites the earlier output.
        QFile ut(QDir::temp().filePath(QString::fromLatin1(navn)));
        if (ut.open(QIODevice::WriteOnly))
            ut.write(fil);
        return T("The file differs; written to ") + ut.fileName();
    }

    // Every line has its width and ends with CR LF; no other line break.
    static void bredder(const QByteArray &fil, int bredde)
    {
        // An empty file fails here too, so callers use this for files that must have content. The
        // two counts below then show that no CR and no LF stands alone: "a\rb\r\n" has two CR but
        // one CR LF.
        QVERIFY(fil.endsWith("\r\n"));
        QCOMPARE(fil.count('\r'), fil.count("\r\n"));
        QCOMPARE(fil.count('\n'), fil.count("\r\n"));
        // Splitting at LF leaves the CR on each line, hence the "- 1" in the width. The part after
        // the last LF is empty and skipped. A blank line in the middle arrives as a single CR, is
        // not skipped, and fails with width 0.
        for (const QByteArray &l : fil.split('\n')) {
            if (l.isEmpty())
                continue;
            QVERIFY(l.endsWith('\r'));
            QCOMPARE(int(l.size()) - 1, bredde);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The shop's locale is set before the environment and any dialog exist, so that what they
        // read at construction is already Norwegian.
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
    }
    void init()
    {
        // Settings stored during one test would otherwise be there for the next, and the outcome
        // could depend on the order in which the tests run.
        env->clearSettings();
        // The batch header of DI-Systemer carries today's date.
        platform::ShopClock::setInstantSource([] {
            // With the clock held at noon on 31 March 2026 the date in the header is "260331" on
            // any day the test is run. Without this the golden DI file would match on one date
            // alone.
            return QDateTime(QDate(2026, 3, 31), QTime(12, 0), platform::ShopClock::zone());
        });
        // A journal page that reaches the printing hook is dropped, so no test depends on a
        // printer.
        JournalSkriver() = [](const platform::report::PageModel &) {};
    }
    void cleanup()
    {
        // The hook and the clock are global, so both are put back after each test. Qt Test calls
        // cleanup() also when the test failed, so the fixed date does not leak into the next one.
        JournalSkriver() = nullptr;
        platform::ShopClock::setInstantSource({});
    }

    // ---- Pelo9

    void pelo9Golden()
    {
        // Checks the file twice: against the golden bytes, and by rules that do not depend on the
        // golden file, namely the width, the balance and the grouping. A golden file replaced by
        // wrong output would still have to satisfy the second set.
        Fixture fx;
        const QByteArray fil = fx.kjor("btnPelo9");
        // The whole list is compared, so an extra notice or a change of order fails. The count
        // comes first and the marking is asked for afterwards.
        QCOMPARE(fx.prompt.texts(),
                 (QStringList{T("Det er eksportert 7 fakturaer"),
                              T("Vil du oppdatere status, slik at eksporterte fakturaer markeres "
                                "som journalført/eksportert til regnskap ?")}));
        const QString golden = somGolden(fil, "pelo9.txt");
        QVERIFY2(golden.isEmpty(), qPrintable(golden));
        bredder(fil, 191);
        // 0xC3 is the first byte of "æ", "ø" and "å" in UTF-8. In Windows-1252 these letters are
        // single bytes, 0xF8 for "ø", so finding 0xC3 would mean that the text was written in the
        // wrong encoding.
        QVERIFY(!fil.contains(QByteArray("\xc3")));
        // Debits and credits of the whole file agree to the øre: the customer lines stand
        // for the debtor account, the summed lines for everything else.
        qint64 saldo = 0;
        const QStringList l = linjer(fil);
        int kunder = 0;
        for (const QString &linje : l) {
            // Fields 12 and 13 hold the customer and the account on the credit side. With both
            // zero the line is a debit and is added, otherwise it is subtracted, so a balanced
            // file ends at 0.
            const bool debet = pelo9(linje, 12) == T("00000") && pelo9(linje, 13) == T("00000");
            saldo += (debet ? 1 : -1) * pelo9(linje, 18).toLongLong();
            // The customer's name, field 22, is filled on customer lines and blank on summed ones,
            // which is how the two kinds are told apart here.
            if (pelo9(linje, 22).trimmed().size() > 0)
                ++kunder;
        }
        QCOMPARE(saldo, 0);
        // Seven invoices, two of them paid cash sales with two customer lines each.
        QCOMPARE(kunder, 9);
        // The summed lines carry the last invoice of the selection (1007 of 8 March).
        for (const QString &linje : l.mid(kunder)) {
            QCOMPARE(pelo9(linje, 3), T("01007"));
            QCOMPARE(pelo9(linje, 4), T("080326"));
            QCOMPARE(pelo9(linje, 6), T("220326"));
            QCOMPARE(pelo9(linje, 5), T("1 "));
            QCOMPARE(pelo9(linje, 19), T("00000"));
            QVERIFY(pelo9(linje, 7).trimmed() == T("00000"));
            QVERIFY(pelo9(linje, 22).trimmed().isEmpty());
        }
        for (int id : {1, 2, 3, 4, 5, 6, 7})
            QCOMPARE(fx.status(id), 5);
        // Invoice 11 is not in the exported selection, so the marking must leave it at 4. This
        // catches an update that marks more than the file contains.
        QCOMPARE(fx.status(11), 4);
    }

    // Walks through a credit note field by field. The invoice is -1 × 987.60 plus 25 % VAT,
    // -1234.50, written as "0000123450": ten digits in øre with the sign dropped and shown by the
    // type "2 " and the credit side.
    void pelo9Fields()
    {
        Fixture fx(T(kKanter));
        const QByteArray fil = fx.kjor("btnPelo9", 9, 9);
        bredder(fil, 191);
        const QStringList l = linjer(fil);
        // The credit note: type "2 ", the customer on the credit side, -1234.50 unsigned.
        const QString kreditnota = l.first();
        QCOMPARE(pelo9(kreditnota, 1), T("00"));
        QCOMPARE(pelo9(kreditnota, 2), T("03"));
        QCOMPARE(pelo9(kreditnota, 3), T("03001"));
        QCOMPARE(pelo9(kreditnota, 4), T("090326"));
        QCOMPARE(pelo9(kreditnota, 5), T("2 "));
        QCOMPARE(pelo9(kreditnota, 6), T("230326"));
        // mid(6, 5) is fields 7 to 11, the debit side. It is empty in its own way for each field:
        // zeros for the numbers and a blank for the VAT code.
        QCOMPARE(felter(kreditnota, kPelo9).mid(6, 5).join(T("|")), T("00000|00000| |000|00000"));
        QCOMPARE(pelo9(kreditnota, 12), T("04712"));
        QCOMPARE(pelo9(kreditnota, 13), T("01500"));
        QCOMPARE(pelo9(kreditnota, 14), T(" "));
        QCOMPARE(pelo9(kreditnota, 15), T("007"));
        QCOMPARE(pelo9(kreditnota, 16), T("00000"));
        QCOMPARE(pelo9(kreditnota, 17), QString(15, QLatin1Char(' ')));
        QCOMPARE(pelo9(kreditnota, 18), T("0000123450"));
        QCOMPARE(pelo9(kreditnota, 19), T("03001"));
        QCOMPARE(pelo9(kreditnota, 20), T(" "));
        QCOMPARE(pelo9(kreditnota, 21), T("26"));
        // 35 characters cut to 30; a short address filled with blanks.
        QCOMPARE(pelo9(kreditnota, 22), T("Fjordmaskin og Anleggsutstyr V"));
        QCOMPARE(pelo9(kreditnota, 23), T("Kaien 1") + QString(17, QLatin1Char(' ')));
        // The customer row holds the post code 5003 alone; the place name is looked up and joined
        // to it, then the text is filled to 25 characters.
        QCOMPARE(pelo9(kreditnota, 25), T("5003 Bergen") + QString(14, QLatin1Char(' ')));
        // Its sales posting is a debit line of the summed block: "03000", "3", "007",
        // no project "00000".
        QCOMPARE(l.size(), 2);
        const QString salg = l.at(1);
        QCOMPARE(felter(salg, kPelo9).mid(6, 5).join(T("|")), T("00000|03000|3|007|00000"));
        QCOMPARE(felter(salg, kPelo9).mid(11, 5).join(T("|")), T("00000|00000| |000|00000"));
        // The sales posting carries the amount with VAT, the same 1234.50 as the customer line, so
        // these two lines balance with no separate VAT line.
        QCOMPARE(pelo9(salg, 18), T("0000123450"));
        QCOMPARE(pelo9(salg, 19), T("00000"));
        QCOMPARE(pelo9(salg, 22), QString(30, QLatin1Char(' ')));
        // Six digits of customer number and of sales account: left out with a notice,
        // counted, not marked.
        const QStringList t = fx.prompt.texts();
        QVERIFY(t.contains(T("Fakturanr. 3002 har kundenummer 123456 med mer enn 5 siffer! "
                             "Bilaget blir ikke eksportert, da Pelo9 kan maks ha 5 siffer i "
                             "kundenummer! Noter fakturanummeret, og før det manuelt!")));
        QVERIFY(t.contains(T("Fakturanr. 3003 har konto 300000 med mer enn 5 siffer! Bilaget "
                             "blir ikke eksportert, da Pelo9 kan maks ha 5 siffer i konto! "
                             "Noter fakturanummeret, og før det manuelt!")));
        // The count is taken over the selection, so the two left out are included: 3 is announced
        // while one invoice is in the file.
        QVERIFY(t.contains(T("Det er eksportert 3 fakturaer")));
        QCOMPARE(fx.status(30), 5);
        QCOMPARE(fx.status(31), 4);
        QCOMPARE(fx.status(32), 4);
    }

    // A paid cash sale: two customer lines of opposite sides, the second the amount paid;
    // zero sums are written too.
    void pelo9CashSale()
    {
        Fixture fx;
        // 1003 (4 March, paid by card) alone, and its card payment reversed by a second
        // payment of the same form, so the card account sums to 0.
        fx.sett(T("insert into betaling (be_or_id, be_bf_id, be_belop, be_dato, be_statuskode) "
                  "values (3, 2, -125, '2026-03-04', 0), (3, 1, 125, '2026-03-04', 0)"));
        const QStringList l = linjer(fx.kjor("btnPelo9", 4, 4));
        // Ends the test here if the file is short, since at(0) and at(1) would otherwise assert
        // and stop the whole program.
        QVERIFY(l.size() >= 3);
        // The same customer, 200, stands in debit field 7 on the first line and in credit field 12
        // on the second: the sale and its payment, both 125.00.
        QCOMPARE(pelo9(l.at(0), 7), T("00200"));
        QCOMPARE(pelo9(l.at(0), 18), T("0000012500"));
        QCOMPARE(pelo9(l.at(1), 12), T("00200"));
        QCOMPARE(pelo9(l.at(1), 18), T("0000012500"));
        QCOMPARE(pelo9(l.at(1), 22).trimmed(), T("Kontantkunde"));
        // The card account 1920 summed to 0 is still written, as a debit.
        bool kort = false;
        for (const QString &linje : l.mid(2))
            if (pelo9(linje, 8) == T("01920")) {
                kort = true;
                QCOMPARE(pelo9(linje, 18), T("0000000000"));
                QCOMPARE(pelo9(linje, 9), T(" "));
            }
        // Without this flag the checks inside the loop would pass unnoticed if no line for account
        // 1920 were written at all.
        QVERIFY(kort);
    }

    // A shop that has not set its debtor account yet: the summed postings are written all
    // the same, and the file still adds up.
    void pelo9WithoutADebtorAccount()
    {
        Fixture fx;
        fx.sett(T("update innstill set in_stddebitorer = null, in_stdcash = null"));
        const QStringList l = linjer(fx.kjor("btnPelo9"));
        qint64 saldo = 0;
        int poster = 0;
        for (const QString &linje : l) {
            // Stricter than in pelo9Golden. With the accounts unset, a credit line can have zeros
            // in both field 12 and field 13, and its department in field 15 is then what shows its
            // side. Counting it as a debit would spoil the balance.
            const bool debet = pelo9(linje, 12) == T("00000") && pelo9(linje, 13) == T("00000") &&
                               pelo9(linje, 15) == T("000");
            saldo += (debet ? 1 : -1) * pelo9(linje, 18).toLongLong();
            if (pelo9(linje, 22).trimmed().isEmpty())
                ++poster;
        }
        // Counts the lines with a blank name, the summed ones. The balance alone might not reveal
        // postings that were dropped in pairs, so their number is checked as well.
        QCOMPARE(poster, 10);
        QCOMPARE(saldo, 0);
    }

    void pelo9EmptySelection()
    {
        Fixture fx;
        const QByteArray fil = fx.kjor("btnPelo9", 25, 31);
        // kjor returns a text when no file can be opened, so empty bytes here mean that a file was
        // created with no content. An empty selection is thus a normal result with the count 0,
        // not an error.
        QVERIFY(fil.isEmpty());
        QVERIFY(QFile::exists(fx.fil()));
        QVERIFY(fx.prompt.texts().contains(T("Det er eksportert 0 fakturaer")));
    }

    // ---- Visma Scenario and Zirius

    void scenarioGolden()
    {
        Fixture fx;
        const QByteArray fil = fx.kjor("btnScenario");
        QCOMPARE(fx.prompt.texts().value(0), T("Det er eksportert 7 fakturaer"));
        const QString golden = somGolden(fil, "scenario.txt");
        QVERIFY2(golden.isEmpty(), qPrintable(golden));
        bredder(fil, 433);
        QVERIFY(!fil.contains(QByteArray("\xc3")));
        // Every voucher adds up to the øre; hundredths and thousandths say the same.
        QHash<QString, qint64> saldo;
        for (const QString &l : linjer(fil)) {
            // Summed by voucher number, field 4, not over the whole file as for Pelo9: two
            // vouchers with opposite errors would cancel in a single total.
            saldo[scenario(l, 4)] += (scenarioDebet(l) ? 1 : -1) * scenario(l, 24).toLongLong();
            // Field 26 has one decimal more than field 24, so 0000001250000 divided by 10 gives
            // 125000. Rounding to the nearest lets an amount with a third decimal agree with its
            // hundredths.
            QCOMPARE(std::llround(scenario(l, 26).toLongLong() / 10.0),
                     scenario(l, 24).toLongLong());
            QCOMPARE(scenario(l, 27), T("NOK"));
            QCOMPARE(scenario(l, 25), QString(11, QLatin1Char('0')));
        }
        QCOMPARE(saldo.size(), 7);
        // The voucher number is passed as the failure message, since the balance alone would not
        // say where to look.
        for (auto it = saldo.cbegin(); it != saldo.cend(); ++it)
            QVERIFY2(it.value() == 0, qPrintable(it.key()));
        for (int id : {1, 2, 3, 4, 5, 6, 7})
            QCOMPARE(fx.status(id), 5);
    }

    // Runs through the Zirius button, while the golden test uses btnScenario, and reads the result
    // with the same width table. A change to this layout must therefore hold for both buttons.
    void scenarioFields()
    {
        Fixture fx(T(kScenario));
        const QStringList l = linjer(fx.kjor("btnZirius", 11, 11));
        // Collects the lines of one voucher in file order, so that the tests below can take the
        // customer line as the first without depending on what the other vouchers contain.
        auto av = [&](const char *nr) {
            QStringList r;
            for (const QString &linje : l)
                if (scenario(linje, 4) == QString::fromLatin1(nr))
                    r << linje;
            return r;
        };
        // 1 250,00 in hundredths and thousandths; the debtor "00001500" and customer
        // "000000000100" on the debit side; type "01".
        const QStringList kreditt = av("00004001");
        QCOMPARE(kreditt.size(), 2);
        QCOMPARE(scenario(kreditt.at(0), 24), T("000000125000"));
        QCOMPARE(scenario(kreditt.at(0), 26), T("0000001250000"));
        QCOMPARE(scenario(kreditt.at(0), 7), T("00001500"));
        QCOMPARE(scenario(kreditt.at(0), 8), T("000000000100"));
        QCOMPARE(scenario(kreditt.at(0), 9), T(" "));
        // Account and customer on the credit side are zero, so scenarioDebet would count this line
        // as a debit. The sales line below has it the other way round, with 3000 in field 14.
        QCOMPARE(scenario(kreditt.at(0), 14), T("00000000"));
        QCOMPARE(scenario(kreditt.at(0), 15), T("000000000000"));
        QCOMPARE(scenario(kreditt.at(0), 22), T("01"));
        QCOMPARE(scenario(kreditt.at(0), 2), T("2026"));
        QCOMPARE(scenario(kreditt.at(0), 3), T("03"));
        QCOMPARE(scenario(kreditt.at(0), 5), T("20260311"));
        QCOMPARE(scenario(kreditt.at(0), 6), T("20260325"));
        QCOMPARE(scenario(kreditt.at(0), 21), T("0000004001"));
        QCOMPARE(scenario(kreditt.at(0), 30).trimmed(), T("Berg Transport AS"));
        QCOMPARE(scenario(kreditt.at(0), 34), T("0150    "));
        QCOMPARE(scenario(kreditt.at(0), 35).trimmed(), T("Oslo"));
        QVERIFY(!scenario(kreditt.at(0), 28).trimmed().isEmpty());
        // The sales on the credit side with VAT "3", the department, no customer block.
        const QString salg = kreditt.at(1);
        QCOMPARE(scenario(salg, 14), T("00003000"));
        QCOMPARE(scenario(salg, 15), T("000000000000"));
        QCOMPARE(scenario(salg, 16), T("3"));
        // Department 2, left-aligned in ten characters, in field 17 because the sale is credited.
        // On a debit line the department is in field 10, as scenarioCreditNote shows.
        QCOMPARE(scenario(salg, 17), T("2         "));
        QCOMPARE(scenario(salg, 24), T("000000125000"));
        QCOMPARE(scenario(salg, 28), QString(25, QLatin1Char(' ')));
        QCOMPARE(scenario(salg, 30), QString(35, QLatin1Char(' ')));
        // 100.50 with rounding +0.50: the sales stay 100.50, the rounding 0.50, the
        // customer 101.00; the cash payment is a debit of type "06".
        const QStringList kontant = av("00004002");
        // The customer owes 80.40 × 1.25 = 100.50 plus the rounding of 0.50, 101.00. The next line
        // credits customer 200 with the same amount as paid.
        QCOMPARE(scenario(kontant.at(0), 24), T("000000010100"));
        QCOMPARE(scenario(kontant.at(1), 15), T("000000000200"));
        QCOMPARE(scenario(kontant.at(1), 24), T("000000010100"));
        QStringList resten;
        for (const QString &linje : kontant.mid(2))
            resten << scenario(linje, scenarioDebet(linje) ? 7 : 14) + T(":") +
                          scenario(linje, 22) + T(":") + scenario(linje, 24) +
                          (scenarioDebet(linje) ? T(" D") : T(" K"));
        // 101.00 in cash is debited against 0.50 of rounding and 100.50 of sales, so these three
        // lines balance among themselves, just as the two customer lines before them do.
        QCOMPARE(resten,
                 (QStringList{T("00001900:06:000000010100 D"), T("00003990:01:000000000050 K"),
                              T("00003000:01:000000010050 K")}));
        // A VAT-free sale carries "4".
        const QStringList fritt = av("00004003");
        QCOMPARE(scenario(fritt.last(), 14), T("00003200"));
        QCOMPARE(scenario(fritt.last(), 16), T("4"));
        QCOMPARE(fx.status(41), 5);
    }

    // A credit note: type "02", the customer credited, the sales debited.
    void scenarioCreditNote()
    {
        // Uses the same invoices as pelo9Fields, so the two formats can be compared: the name
        // field is 35 wide here and takes the whole name that Pelo9 cuts to 30.
        Fixture fx(T(kKanter));
        const QStringList l = linjer(fx.kjor("btnScenario", 9, 9));
        QVERIFY(l.size() >= 2);
        QCOMPARE(scenario(l.at(0), 4), T("00003001"));
        QCOMPARE(scenario(l.at(0), 22), T("02"));
        QCOMPARE(scenario(l.at(0), 14), T("00001500"));
        QCOMPARE(scenario(l.at(0), 15), T("000000004712"));
        QCOMPARE(scenario(l.at(0), 30), T("Fjordmaskin og Anleggsutstyr Vest A"));
        QCOMPARE(scenario(l.at(1), 7), T("00003000"));
        QCOMPARE(scenario(l.at(1), 10), T("7         "));
        QCOMPARE(scenario(l.at(1), 22), T("02"));
        QCOMPARE(scenario(l.at(1), 24), T("000000123450"));
        const QStringList t = fx.prompt.texts();
        // The limit of five digits applies although the fields have room for 12 digits of customer
        // number and 8 of account. The check is on the number itself, not on whether it fits in
        // the line.
        QVERIFY(t.contains(T("Fakturanr. 3002 har kundenummer 123456 med mer enn 5 siffer! "
                             "Bilaget blir ikke eksportert, da Visma Scenario kan maks ha 5 "
                             "siffer i kundenummer! Noter fakturanummeret, og før det manuelt!")));
        QVERIFY(t.contains(T("Fakturanr. 3003 har konto 300000 med mer enn 5 siffer! Bilaget "
                             "blir ikke eksportert, da Visma Scenario kan maks ha 5 siffer i "
                             "konto! Noter fakturanummeret, og før det manuelt!")));
        QCOMPARE(fx.status(31), 4);
        QCOMPARE(fx.status(32), 4);
    }

    // ---- DI-Systemer

    void diGolden()
    {
        Fixture fx;
        const QByteArray fil = fx.kjor("btnTilDi");
        QCOMPARE(fx.prompt.texts().value(0), T("Det er eksportert 7 fakturaer"));
        const QString golden = somGolden(fil, "disystemer.txt");
        QVERIFY2(golden.isEmpty(), qPrintable(golden));
        bredder(fil, 80);
        const QStringList l = linjer(fil);
        // Customer records first, then the header, then the pairs.
        const QStringList hode = diPoster(l, "11119901");
        QCOMPARE(hode.size(), 1);
        QCOMPARE(di(hode.first(), 9, 14), T("260331"));
        QCOMPARE(di(hode.first(), 20, 25), T("260331"));
        QCOMPARE(di(hode.first(), 28, 42), T("Fra Molvex     "));
        // The header's position divides the file: all before it must be customer records, and from
        // the line after it the records come two by two.
        const int h = int(l.indexOf(hode.first()));
        for (int i = 0; i < h; ++i)
            QVERIFY(l.at(i).startsWith(QLatin1String("3111")));
        // The header total is the sum of the customer pairs; every voucher balances.
        qint64 kunder = 0, saldo = 0;
        // Steps over a pair at a time, the first record with the voucher data and the second with
        // the accounts and the amount. A single record left out or inserted would shift the pairs
        // and fail the prefix checks.
        for (int i = h + 1; i < l.size(); i += 2) {
            QVERIFY(l.at(i).startsWith(QLatin1String("11119902")));
            const QString b = l.at(i + 1);
            QVERIFY(b.startsWith(QLatin1String("11119903")));
            // In the second record positions 14 to 21 hold the debited account or customer and 22
            // to 29 the credited one. The amount has no sign, so the filled field decides it.
            const bool debet = di(b, 14, 21) != T("00000000");
            const qint64 belop = (debet ? 1 : -1) * di(b, 30, 40).toLongLong();
            saldo += belop;
            const QString tekst = di(l.at(i), 31, 45).trimmed();
            const QString konto = debet ? di(b, 14, 21) : di(b, 22, 29);
            // A customer pair has no mark of its own, so three signs are combined: a text starting
            // with "Utg.", department zero, and an account equal to the customer of that invoice
            // in the database. The department rules out a sales line with the same text, and the
            // customer number rules out the other accounts.
            if (tekst.startsWith(QLatin1String("Utg.")) && di(b, 9, 13) == T("00000") &&
                konto.toInt() == fx.c()
                                     .scalar(T("select or_ku_id from ordre where or_fakturanr = "
                                               "%1")
                                                 .arg(di(l.at(i), 11, 16).toInt()))
                                     .toInt())
                kunder += belop;
        }
        QCOMPARE(saldo, 0);
        // The header shows the total without a sign, so the sum is compared by its absolute value.
        // The same figure is then repeated in the next eleven positions.
        QCOMPARE(di(hode.first(), 43, 53).toLongLong(), std::llabs(kunder));
        QCOMPARE(di(hode.first(), 54, 64), di(hode.first(), 43, 53));
        for (int id : {1, 2, 3, 4, 5, 6, 7})
            QCOMPARE(fx.status(id), 5);
    }

    void diFields()
    {
        Fixture fx(T(kDi));
        const QStringList l = linjer(fx.kjor("btnTilDi", 12, 12));
        // Three article groups: nine customer records, all equal three by three.
        QCOMPARE(diPoster(l, "31111001").size(), 4);
        QCOMPARE(diPoster(l, "31111001").count(diPoster(l, "31111001").first()), 3);
        for (const char *type : {"31111010", "31111011"}) {
            const QStringList p = diPoster(l, type);
            QCOMPARE(p.size(), 4);
            QCOMPARE(p.at(1), p.at(0));
            QCOMPARE(p.at(2), p.at(0));
        }
        const QString k1 = diPoster(l, "31111001").first();
        QCOMPARE(di(k1, 9, 16), T("00000100"));
        QCOMPARE(di(k1, 17, 21), T("00000"));
        QCOMPARE(di(k1, 22, 51).trimmed(), T("Berg Transport AS"));
        QCOMPARE(di(k1, 52, 61), T("000000000+"));
        QCOMPARE(di(diPoster(l, "31111011").first(), 39, 68).trimmed(), T("0150 Oslo"));
        // The invoice: its customer pair, then sales credited with VAT "01" and "09".
        const QStringList a = diPoster(l, "11119902");
        const QStringList b = diPoster(l, "11119903");
        QCOMPARE(di(a.at(0), 9, 10), T("01"));
        QCOMPARE(di(a.at(0), 11, 16), T("005001"));
        QCOMPARE(di(a.at(0), 17, 22), T("260312"));
        QCOMPARE(di(a.at(0), 23, 28), T("260326"));
        QCOMPARE(di(a.at(0), 29, 30), T("09"));
        QCOMPARE(di(a.at(0), 31, 45), T("Utg. faktura   "));
        QCOMPARE(di(a.at(0), 46, 54), T("000000000"));
        QCOMPARE(di(b.at(0), 9, 13), T("00000"));
        QCOMPARE(di(b.at(0), 14, 21), T("00000100"));
        QCOMPARE(di(b.at(0), 22, 29), T("00000000"));
        // 100 and 400 with 25 % VAT and 50 without: 125.00 + 500.00 + 50.00 = 675.00. The three
        // sales pairs compared below are the parts of this sum.
        QCOMPARE(di(b.at(0), 30, 40), T("00000067500"));
        QStringList salg;
        for (int i = 1; i < 4; ++i)
            salg << di(a.at(i), 29, 30) + T(":") + di(b.at(i), 9, 13) + T(":") +
                        di(b.at(i), 14, 21) + T(":") + di(b.at(i), 22, 29) + T(":") +
                        di(b.at(i), 30, 40);
        QCOMPARE(salg, (QStringList{T("01:00002:00000000:00003000:00000012500"),
                                    T("01:00002:00000000:00003010:00000050000"),
                                    T("09:00002:00000000:00003200:00000005000")}));
        // Total 0: the customer pair only, the customer in the credit field.
        QCOMPARE(a.size(), 5);
        QCOMPARE(di(a.at(4), 11, 16), T("005002"));
        QCOMPARE(di(b.at(4), 14, 21), T("00000000"));
        QCOMPARE(di(b.at(4), 22, 29), T("00000300"));
        QCOMPARE(di(b.at(4), 30, 40), T("00000000000"));
    }

    // A cash sale paid by card: after its sales, a pair crediting the customer and one
    // debiting the card account, both named by the payment form, VAT "09".
    void diCardPayment()
    {
        Fixture fx;
        const QStringList l = linjer(fx.kjor("btnTilDi", 4, 4));
        const QStringList a = diPoster(l, "11119902");
        const QStringList b = diPoster(l, "11119903");
        QCOMPARE(a.size(), 4);
        // Reads the expected name from the database: the account text of the payment form when it
        // is set, otherwise the form's own name. The test then holds for either choice in the
        // shop's data.
        const QString navn = fx.c()
                                 .scalar(T("select coalesce(bf_konto_tekst, bf_navn) from "
                                           "betalingsform where bf_id = 2"))
                                 .toString();
        for (int i : {2, 3}) {
            QCOMPARE(di(a.at(i), 29, 30), T("09"));
            // The field is 15 characters, so a longer name is cut. Both sides are trimmed because
            // the cut can fall just after a word and leave a blank at the end.
            QCOMPARE(di(a.at(i), 31, 45).trimmed(), navn.left(15).trimmed());
            QCOMPARE(di(b.at(i), 30, 40), T("00000012500"));
            QCOMPARE(di(b.at(i), 9, 13), T("00000"));
        }
        QCOMPARE(di(b.at(2), 22, 29), T("00000200"));
        QCOMPARE(di(b.at(3), 14, 21), T("00001920"));
    }

    // T -100.00 and R +0.40: the header -99.60, as the customer pair; a credit note.
    void diHeaderTotal()
    {
        Fixture fx(T(kDi));
        const QStringList l = linjer(fx.kjor("btnTilDi", 13, 13));
        // value(0) gives an empty string when there is no header, so the next comparison fails in
        // an orderly way, where first() would assert.
        const QString hode = diPoster(l, "11119901").value(0);
        QCOMPARE(di(hode, 43, 53), T("00000009960"));
        QCOMPARE(di(hode, 54, 64), T("00000009960"));
        QCOMPARE(di(hode, 9, 14), T("260331"));
        const QStringList a = diPoster(l, "11119902");
        const QStringList b = diPoster(l, "11119903");
        QCOMPARE(di(a.at(0), 9, 10), T("02"));
        QCOMPARE(di(a.at(0), 31, 45).trimmed(), T("Utg. kreditnota"));
        QCOMPARE(di(b.at(0), 22, 29), T("00000100"));
        // -80 × 1.25 + 0.40 = -99.60, credited to the customer. The rounding of 0.40 is also
        // credited and the sales of 100.00 debited, so 99.60 + 0.40 = 100.00 and the voucher
        // balances.
        QCOMPARE(di(b.at(0), 30, 40), T("00000009960"));
        // The rounding credited with VAT "09", the sales debited with "01".
        QCOMPARE(di(b.at(1), 22, 29), T("00003990"));
        QCOMPARE(di(a.at(1), 29, 30), T("09"));
        QCOMPARE(di(b.at(1), 30, 40), T("00000000040"));
        QCOMPARE(di(b.at(2), 14, 21), T("00003000"));
        QCOMPARE(di(a.at(2), 29, 30), T("01"));
        QCOMPARE(di(b.at(2), 30, 40), T("00000010000"));
    }

    // February 2028 has 29 days, and invoice 5004 is dated on the 29th, so a fixed 28 would show.
    // The second range has no invoices to take a month from, and the header then carries "991231".
    void diPeriodEnd_data()
    {
        QTest::addColumn<QDate>("fra");
        QTest::addColumn<QDate>("til");
        QTest::addColumn<QString>("slutt");
        QTest::newRow("leap February") << QDate(2028, 2, 1) << QDate(2028, 2, 29) << T("280229");
        QTest::newRow("empty") << QDate(2026, 3, 25) << QDate(2026, 3, 31) << T("991231");
    }
    void diPeriodEnd()
    {
        QFETCH(QDate, fra);
        QFETCH(QDate, til);
        QFETCH(QString, slutt);
        Fixture fx(T(kDi));
        const QStringList l = linjer(fx.kjor("btnTilDi", fra, til));
        const QString hode = diPoster(l, "11119901").value(0);
        QCOMPARE(di(hode, 9, 14), slutt);
        if (slutt == T("991231")) {
            // An empty selection still gives a file with the header, unlike the Pelo9 file, which
            // is empty; its total is zero and no customer record comes before it.
            QCOMPARE(l.size(), 1);
            QCOMPARE(di(hode, 43, 53), T("00000000000"));
            QVERIFY(fx.prompt.texts().contains(T("Det er eksportert 0 fakturaer")));
        }
    }

    // An invoice number of seven digits would land on another voucher: left out with a
    // notice, not in the customer records or the total, not marked.
    void diLongInvoiceNumber()
    {
        // Renumbers invoice 5002 after it is inserted, so it is now 1234567 while the rest of 12
        // March is as in diFields.
        Fixture fx(T(kDi) + T("update ordre set or_fakturanr = 1234567 where or_id = 51;"));
        const QStringList l = linjer(fx.kjor("btnTilDi", 12, 12));
        // Compared with diFields, one customer record of each type and one pair are gone: 4
        // becomes 3 and 5 becomes 4. What is left belongs to invoice 5001.
        QCOMPARE(diPoster(l, "31111001").size(), 3);
        QCOMPARE(diPoster(l, "11119902").size(), 4);
        QVERIFY(fx.prompt.texts().contains(
            T("Fakturanr. 1234567 har et fakturanummer på mer enn 6 siffer! Bilaget blir ikke "
              "eksportert, da DI-Systemer kan maks ha 6 siffer i fakturanummer! Noter "
              "fakturanummeret, og før det manuelt!")));
        QCOMPARE(fx.status(51), 4);
        QCOMPARE(fx.status(50), 5);
    }

    // ---- InfoEasy

    // The file's records as bytes, without their CR LF.
    static QList<QByteArray> poster(const QByteArray &fil)
    {
        // The records are kept as bytes because one record mixes two code pages, so no single
        // decoding would be right for it. chopped(1) removes the CR that the split at LF leaves
        // behind.
        QList<QByteArray> p;
        for (const QByteArray &l : fil.split('\n'))
            if (!l.isEmpty())
                p << l.chopped(1);
        return p;
    }
    static QByteArray felt(const QByteArray &post, int fra, int til)
    {
        // Counts bytes from 1 with both ends included, as di() does for characters: felt(l, 101,
        // 114) is the fourteen bytes of an amount.
        return post.mid(fra - 1, til - fra + 1);
    }

    void infoEasyGolden()
    {
        Fixture fx(T(kInfoEasy));
        const QByteArray fil = fx.kjor("btnInfoEasy");
        QCOMPARE(fx.prompt.texts().value(0), T("Det er eksportert 7 fakturaer"));
        const QString golden = somGolden(fil, "infoeasy.txt");
        QVERIFY2(golden.isEmpty(), qPrintable(golden));
        QVERIFY(fil.endsWith("\r\n"));
        // The width helper does not fit here, since the file has two record lengths, 1279 for "8J"
        // and 1075 for "7". The line ends are checked here and the lengths in the loop.
        QCOMPARE(fil.count('\r'), fil.count("\r\n"));
        QCOMPARE(fil.count('\n'), fil.count("\r\n"));
        const QList<QByteArray> p = poster(fil);
        int kunder = 0;
        QHash<QByteArray, qint64> saldo;
        QSet<QByteArray> bunter;
        for (int i = 0; i < p.size(); ++i) {
            const QByteArray &l = p.at(i);
            if (l.startsWith("8J")) {
                QCOMPARE(l.size(), 1279);
                // The customer records come first.
                QCOMPARE(kunder, i);
                ++kunder;
                continue;
            }
            QCOMPARE(l.size(), 1075);
            QVERIFY(l.startsWith('7'));
            bunter << felt(l, 2, 6);
            // Amounts are signed text with a decimal point, such as "-125.00", so they can be
            // added as they are. They are rounded to whole øre first, so that binary fractions do
            // not build up in the sum of a voucher.
            saldo[felt(l, 13, 21)] +=
                std::llround(QString::fromLatin1(felt(l, 101, 114)).trimmed().toDouble() * 100);
            QCOMPARE(felt(l, 101, 114), felt(l, 128, 141));
            // The VAT posting never reaches the file.
            QVERIFY(felt(l, 841, 849).trimmed() != "2700");
        }
        QCOMPARE(kunder, 7);
        // The batch number was collected from each posting into a set, so one element means that
        // the whole file carries the same number.
        QCOMPARE(bunter.size(), 1);
        for (auto it = saldo.cbegin(); it != saldo.cend(); ++it)
            QVERIFY2(it.value() == 0, it.key().constData());
        // The name in the OEM code page in "8J" (commas dashed), the e-mail in
        // Windows-1252 in the same record.
        const QByteArray k = p.first();
        QCOMPARE(felt(k, 1, 8), QByteArray("8J   100"));
        // In the OEM code page "ø" is 0x9B, "Æ" 0x92 and "Å" 0x8F. When changing these literals,
        // note that a hex escape also takes in any hex digits that follow it; here "r", "s" and
        // "y" end it.
        QCOMPARE(felt(k, 9, 23), QByteArray("Bj\x9brn \x92s\x9by Tran"));
        QCOMPARE(felt(k, 24, 53).trimmed(), QByteArray("Bj\x9brn \x92s\x9by Transport- \x8fs"));
        QCOMPARE(felt(k, 173, 195).trimmed(), QByteArray("NOR"));
        // The same "ø" is 0xF8 in this field, so the encoding is chosen by field and not for the
        // record as a whole.
        QCOMPARE(felt(k, 1030, 1279).trimmed(), QByteArray("bj\xf8rn@berg.no"));
        QCOMPARE(felt(k, 513, 521), QByteArray("      100"));
        QVERIFY(!fil.contains("\xc3"));
        for (int id : {1, 2, 3, 4, 5, 6, 7})
            QCOMPARE(fx.status(id), 5);
    }

    void infoEasyFields()
    {
        Fixture fx(T(kInfoEasy));
        const QList<QByteArray> p = poster(fx.kjor("btnInfoEasy", 14, 14));
        // The customer record, the customer posting and the sales posting. The VAT posting is left
        // out, so 125.00 and -125.00 balance without it.
        QCOMPARE(p.size(), 3);
        // Seven digits: blank in the short fields, whole in the long ones.
        QCOMPARE(felt(p.at(0), 3, 8), QByteArray("      "));
        QCOMPARE(felt(p.at(0), 513, 521), QByteArray("  1234567"));
        QCOMPARE(felt(p.at(0), 9, 23).trimmed(), QByteArray("Sju Siffer"));
        const QByteArray r = p.at(1);
        QCOMPARE(felt(r, 7, 12), QByteArray("2026 3"));
        QCOMPARE(felt(r, 13, 30), QByteArray("     6001     6001"));
        QCOMPARE(felt(r, 31, 46), QByteArray("2026031420260328"));
        QCOMPARE(felt(r, 47, 50), QByteArray("030R"));
        QCOMPARE(felt(r, 51, 56), QByteArray("      "));
        QCOMPARE(felt(r, 57, 59), QByteArray("  2"));
        QCOMPARE(felt(r, 101, 114), QByteArray("        125.00"));
        QCOMPARE(felt(r, 115, 127), QByteArray("NOK   100.000"));
        QCOMPARE(felt(r, 841, 849), QByteArray("  1234567"));
        QCOMPARE(felt(r, 987, 995), QByteArray("   100.00"));
        QVERIFY(!felt(r, 216, 247).trimmed().isEmpty());
        // The sales: credited, VAT "3", no due date, no text; the VAT posting not written.
        const QByteArray h = p.at(2);
        // The sales posting leaves the second number and the due date blank, where the customer
        // posting above has 6001 and 20260328. They are blanks, not zeros, in this format.
        QCOMPARE(felt(h, 22, 30), QByteArray("         "));
        QCOMPARE(felt(h, 39, 46), QByteArray("        "));
        QCOMPARE(felt(h, 47, 50), QByteArray("033H"));
        QCOMPARE(felt(h, 51, 56), QByteArray("  3000"));
        QCOMPARE(felt(h, 101, 114), QByteArray("       -125.00"));
        QCOMPARE(felt(h, 759, 764), QByteArray("  3  3"));
        QCOMPARE(felt(h, 841, 858), QByteArray("     3000        2"));
        QCOMPARE(felt(h, 216, 247).trimmed(), QByteArray());
    }

    // A cash sale paid in full: the customer line, the negated payment, the payment
    // account with VAT "0".
    void infoEasyCashSale()
    {
        Fixture fx;
        const QList<QByteArray> p = poster(fx.kjor("btnInfoEasy", 4, 4));
        // Index 0 is the customer record, so the postings start at 1.
        QCOMPARE(p.size(), 5);
        QCOMPARE(felt(p.at(1), 50, 50), QByteArray("R"));
        QCOMPARE(felt(p.at(1), 101, 114).trimmed(), QByteArray("125.00"));
        QCOMPARE(felt(p.at(2), 50, 50), QByteArray("R"));
        QCOMPARE(felt(p.at(2), 101, 114).trimmed(), QByteArray("-125.00"));
        QCOMPARE(felt(p.at(2), 216, 247).trimmed(), QByteArray());
        // The zero is the VAT code and "H" marks an account posting, where the customer postings
        // above have "R" in the same position. Account 1920 is debited with the 125.00 that the
        // line before took from the customer.
        QCOMPARE(felt(p.at(3), 49, 56), QByteArray("0H  1920"));
        QCOMPARE(felt(p.at(3), 101, 114).trimmed(), QByteArray("125.00"));
    }

    // Each run takes one batch number, also one that selects nothing.
    void infoEasyOneBatchPerRun()
    {
        Fixture fx;
        // These answer the first run: Ok to the count and No to the marking. The invoices stay at
        // 4, so the third run can export them again and its postings be compared with those of the
        // first.
        fx.prompt.answer(Button::Ok);
        fx.prompt.answer(Button::No);
        // The seven customer records take index 0 to 6, so 7 is the first posting, the kind of
        // record that carries the batch number.
        const QByteArray forste = poster(fx.kjor("btnInfoEasy")).value(7);
        // The file name is the same for the three runs, so an empty result also shows that the
        // export clears what the previous run left in the file.
        QVERIFY(fx.kjor("btnInfoEasy", 25, 31).isEmpty());
        QVERIFY(fx.prompt.texts().contains(T("Det er eksportert 0 fakturaer")));
        const QList<QByteArray> tredje = poster(fx.kjor("btnInfoEasy"));
        QVERIFY(tredje.size() > 8);
        const int b1 = felt(forste, 2, 6).trimmed().toInt();
        QVERIFY(b1 > 0);
        // The second run wrote no record but still used b1 + 1, so the third must have b1 + 2. The
        // size check above keeps this loop from running over nothing.
        for (const QByteArray &l : tredje.mid(7))
            QCOMPARE(felt(l, 2, 6).trimmed().toInt(), b1 + 2);
    }

    // The bookkeeper's way: Administrator, Utskrift, "Faktura- og posteringsjournal",
    // "Til Pelo9"; the golden file, the count, the marking through the question.
    void pelo9FromTheMainWindow()
    {
        Fixture fx;
        fx.sett(T("update innstill set in_landkode = 'NO', in_sentral_database = null, "
                  "in_sentral_server = null, in_sentral_ik_ku_id = null, in_bildesti = null"));
        Driftsmodus().StandardInstalled = false;
        Driftsmodus().DekkInstalled = false;
        auto main = testsupport::startMainWindow(1280, 900);
        // Removes what was said while the main window started, so that t.at(0) below is the first
        // text of the export itself.
        fx.prompt.clear();
        QAction *a = main->action(T("actiEksportTilPelo9"));
        QVERIFY(a && a->isEnabled());
        bool vist = false;
        // The action runs the dialog before trigger() returns, so the handler has to be registered
        // first. It does what the user would do: fills in the file and the dates, turns the
        // journal off and presses the button.
        fx.prompt.onDialog(T("frmPelo9"), [&](QDialog &d) {
            vist = true;
            d.show();
            d.findChild<QLineEdit *>(T("ExportFilEdit"))->setText(fx.fil());
            d.findChild<QDateEdit *>(T("FakturaFraDato2"))->setDate(QDate(2026, 3, 1));
            d.findChild<QDateEdit *>(T("FakturaTilDato2"))->setDate(QDate(2026, 3, 10));
            d.findChild<QCheckBox *>(T("cbFakturajournal"))->setChecked(false);
            QPushButton *b = d.findChild<QPushButton *>(T("btnPelo9"));
            if (b && b->isEnabled())
                QTest::mouseClick(b, Qt::LeftButton);
            return d.result();
        });
        // Queued before the trigger, as they are used up while it runs: Ok to the count, Yes to
        // the marking, and a No ready for a further question.
        fx.prompt.answer(Button::Ok);
        fx.prompt.answer(Button::Yes);
        fx.prompt.answer(Button::No);
        a->trigger();
        // Shows that the handler was called. If the action opened nothing, the test stops here and
        // not at a confusing difference in the file.
        QVERIFY(vist);
        // The global pointer must be null again once the dialog is closed, so that opening it a
        // second time does not meet a stale one.
        QVERIFY(!frmPelo9);
        const QStringList t = fx.prompt.texts();
        QVERIFY2(t.size() >= 2, qPrintable(t.join(T(" | "))));
        QCOMPARE(t.at(0), T("Det er eksportert 7 fakturaer"));
        QFile f(fx.fil());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The same golden file as in pelo9Golden, so the route through the main window must give
        // the same bytes as the dialog used directly.
        const QString golden = somGolden(f.readAll(), "pelo9.txt");
        QVERIFY2(golden.isEmpty(), qPrintable(golden));
        for (int id : {1, 2, 3, 4, 5, 6, 7})
            QCOMPARE(fx.status(id), 5);
        testsupport::stopMainWindow(main);
    }
};

// Supplies main() with the application object that the dialogs need before they can be created.
// The .moc file is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(tst_Fastbredde)
#include "tst_fastbredde.moc"
