/*
 * Checks price changes from a fixed-width file and by factors on an article group, both in the
 * reading functions and through the window against a real database. A test that touches prices
 * builds a Fixture, chooses a file or a group, starts the change and compares the messages shown
 * with the prices the server holds. Questions are answered from a queue, so an answer has to be
 * queued before the click that asks. Lines per SQL statement is a static number that some tests
 * lower to 20, which makes 45 lines span three statements.
 */
#include "articles/PrisEndring.h"
#include "articles/VareDatamodule.h"
#include "articles/frmPrisEndring.h"
#include "programtilstand.h"
#include "foundation/Maindatamodule.h"
#include "platform/prompt.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "ui_frmPrisEndring.h"

#include <QAction>
#include <QFile>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace platform;
using testsupport::ScriptedPrompt;

namespace {

QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Groups 5, 8 and 10 form a chain three levels deep, with one article in each; group 9 stands
// apart. The articles O'1, O and 1 exist together so that a number cut at the apostrophe would hit
// a wrong article. A01 to A45 all start at price 1, which lets the tests count changed rows with a
// simple condition.
const char *kButikk = R"(
insert into varegruppe (vg_id, vg_navn, vg_mor_vg_id) values (5, 'Deler', null),
  (8, 'Bremser', 5), (10, 'Skiver', 8), (9, 'Olje', null);
insert into vare (va_id, va_navn, va_vg_id, va_prisinn, va_prisut, va_aktiv) values
  ('ABC1', 'Bremsekloss', 8, 10, 20, 1),
  ('SK1', 'Bremseskive', 10, 100.25, 100.25, 1),
  ('D1', 'Del', 5, 7, 9, 1),
  ('O1', 'Motorolje', 9, 50, 80, 1),
  ('BRØD', 'Brødrister', 9, 1, 1, 1),
  ('O''1', 'Apostrof', 9, 1, 1, 1),
  ('O', 'Bare O', 9, 2, 2, 1),
  ('1', 'Bare 1', 9, 3, 3, 1);
insert into vare (va_id, va_navn, va_vg_id, va_prisinn, va_prisut, va_aktiv)
  select 'A' || lpad(n::text, 2, '0'), 'Vare ' || n, 9, 1, 1, 1 from generate_series(1, 45) n;
)";

// A price line: the number in positions 1 to 20, the price in hundredths in 21 to 30.
QByteArray linje(const QString &varenr, const QString &pris)
{
    // Windows-1252 has one byte per character, so BRØD still fills exactly 20 bytes and the price
    // starts at byte 21. In UTF-8 the Ø would take two and shift the price. A number longer than
    // 20 characters is not cut and would shift it too.
    QStringEncoder enc("windows-1252");
    return QByteArray(enc(varenr.leftJustified(20, QLatin1Char(' ')) + pris.rightJustified(10)));
}

// Member order matters: members are destroyed in reverse, so the data module with its connection
// goes before the database it is connected to. kButikk inserts fixed keys, so it needs a fresh
// database for each Fixture.
struct Fixture
{
    testsupport::TestDatabase db;
    TMaindatamodule dm;
    ScriptedPrompt prompt;
    QTemporaryDir dir;

    Fixture()
    {
        dm.sServer = testsupport::TestDatabase::socketDir();
        dm.sDatabase = db.name();
        dm.dbMain->open();
        dm.dbMain->execScript(T(kButikk));
        // The global is set last, when the connection is open and the rows are in. The destructor
        // body clears it before dm is destroyed, so it does not point to a dead object.
        Maindatamodule = &dm;
    }
    ~Fixture() { Maindatamodule = nullptr; }
    Connection &c() { return *dm.dbMain; }
    // "cost/sales" of an article, as the server stores them.
    QString priser(const QString &va)
    {
        // The cast to citext makes the lookup ignore case, as the key itself does. Reading the
        // prices as doubles drops trailing zeros, so 12.50 comes back as 12.5 and the expected
        // texts are written that way.
        QSqlQuery q = c().exec(QStringLiteral("select va_prisinn, va_prisut from vare where "
                                              "va_id = :va::citext"),
                               {{QStringLiteral("va"), va}});
        if (!q.next())
            return QStringLiteral("(ingen)");
        return QStringLiteral("%1/%2").arg(q.value(0).toDouble()).arg(q.value(1).toDouble());
    }
    QString fil(const QList<QByteArray> &linjer, const char *navn = "priser.txt")
    {
        // The file lies in the Fixture's temporary directory and is removed with it; a second call
        // with the same name overwrites the first file.
        const QString sti = dir.filePath(QString::fromLatin1(navn));
        QFile f(sti);
        f.open(QIODevice::WriteOnly);
        for (const QByteArray &l : linjer)
            f.write(l + "\r\n");
        return sti;
    }
    // Chooses the file in the window; the factors as typed.
    void velg(TfrmPrisEndring &w, const QString &sti)
    {
        // Replaces the function the window calls to get a file name, so no file dialog opens. The
        // path is copied into the lambda, because the window keeps it after this method has
        // returned.
        w.VelgFil = [sti] { return sti; };
        w.ui->btnVelgFil->click();
    }
    void faktorer(TfrmPrisEndring &w, const QString &kost, const QString &salg, int desimaler)
    {
        w.ui->dbedKostpris->setText(kost);
        w.ui->dbedSalgspris->setText(salg);
        // setText() does not emit editingFinished, so the signal is sent by hand. Once is enough
        // for both fields: faktorTekst() sets a bad cost factor this way and sees the start button
        // go off.
        Q_EMIT w.ui->dbedSalgspris->editingFinished();
        w.ui->edDesimaler->setValue(desimaler);
    }
    // Starts the update, answering Yes to the start question.
    int start(TfrmPrisEndring &w)
    {
        prompt.answer(Button::Yes);
        // A new dialog already has the result 0, which equals Rejected. With -1 set first,
        // Rejected afterwards shows that the window really ended that way, and -1 that it did not
        // end at all.
        w.setResult(-1);
        w.ui->btnStart->click();
        return w.result();
    }
};

} // namespace

class tst_PrisEndring : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        // Makes the comma the decimal sign whatever the machine is set to; fraFil() expects the
        // price field to show 100,25.
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
        testsupport::nullstillProgramtilstand();
    }
    // Runs after each test and each data row, also a failed one, so a limit of 20 does not leak
    // into the next.
    void cleanup() { PrisEndring::LinjerPerSetning = 500; }

    void lesing_data()
    {
        QTest::addColumn<QString>("linje");
        QTest::addColumn<QString>("varenr");
        QTest::addColumn<qlonglong>("ore"); // -1: cannot be read
        // ABC1 and 21 spaces make 25 characters, and the five digits fill positions 26 to 30. The
        // price 10025 is in hundredths, that is 100.25.
        QTest::newRow("padded") << T("ABC1                     10025") << T("ABC1") << 10025LL;
        QTest::newRow("after 30 ignored")
            << T("ABC1                     10025xyz") << T("ABC1") << 10025LL;
        // The price field allows digits only: a decimal comma makes the line unreadable and is not
        // taken as 10.25.
        QTest::newRow("letters") << T("ABC1                 10,25") << T("ABC1") << -1LL;
        // The article number can still be read when the price field is missing, so the two
        // functions are checked separately.
        QTest::newRow("short line") << T("ABC1") << T("ABC1") << -1LL;
    }
    void lesing()
    {
        QFETCH(QString, linje);
        QFETCH(QString, varenr);
        QFETCH(qlonglong, ore);
        QCOMPARE(PrisEndring::Varenr(linje), varenr);
        const auto l = PrisEndring::LesLinje(linje);
        // A line without a readable price gives an empty optional, which is mapped to the -1 of
        // the table.
        QCOMPARE(l ? l->ore : -1LL, ore);
    }

    void faktor_data()
    {
        QTest::addColumn<QString>("tekst");
        // The factor stays a text with a decimal point, whichever separator was typed, and
        // surrounding spaces are gone. That keeps the decimal value exact, where a double could
        // already be off.
        QTest::addColumn<QString>("tall"); // empty: not a number
        QTest::newRow("comma") << T("1,25") << T("1.25");
        QTest::newRow("point") << T(" 0.8 ") << T("0.8");
        QTest::newRow("whole") << T("2") << T("2");
        QTest::newRow("text") << T("abc") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("two separators") << T("1,2,3") << QString();
        // A plain conversion to double would accept 1e3 as 1000, so this row guards against
        // replacing the parser with one.
        QTest::newRow("exponent") << T("1e3") << QString();
    }
    void faktor()
    {
        QFETCH(QString, tekst);
        QFETCH(QString, tall);
        QCOMPARE(PrisEndring::LesFaktor(tekst).value_or(QString()), tall);
    }

    // The file's price times the factors, rounded half away from zero on the decimal value.
    void fraFil_data()
    {
        QTest::addColumn<int>("desimaler");
        QTest::addColumn<QString>("abc1");
        // 100.25 x 0.8 = 80.20 and 100.25 x 1.25 = 125.3125, which gives 125.31 with two decimals
        // and 125 with none.
        QTest::newRow("2 decimals") << 2 << T("80.2/125.31");
        QTest::newRow("0 decimals") << 0 << T("80/125");
    }
    void fraFil()
    {
        QFETCH(int, desimaler);
        QFETCH(QString, abc1);
        Fixture f;
        TfrmPrisEndring w;
        QVERIFY(!w.ui->btnStart->isEnabled());
        // Three kinds of line: a plain number, one with a letter outside ASCII, and one that
        // matches no article and is left out of the count.
        f.velg(w, f.fil({linje(T("ABC1"), T("10025")), linje(T("BRØD"), T("1000")),
                         linje(T("FINNESIKKE"), T("500"))}));
        QVERIFY(w.bFileOK);
        QCOMPARE(w.ui->lbExampleData->count(), 3);
        QCOMPARE(w.ui->edVarenr->text(), T("ABC1"));
        QCOMPARE(w.ui->edPris->text(), T("100,25"));
        QVERIFY(w.ui->stSelectedFile->text().endsWith(T("priser.txt")));
        // One factor with a point and one with a comma, since both are accepted in the same
        // window.
        f.faktorer(w, T("0.8"), T("1,25"), desimaler);
        QVERIFY(w.ui->btnStart->isEnabled());
        QCOMPARE(f.start(w), int(QDialog::Accepted));
        // Two of the file's three numbers are articles.
        QCOMPARE(f.prompt.texts(), (QStringList{T("Vil du starte oppdatering av priser ?"),
                                                T("Oppdaterte 2 varer")}));
        QCOMPARE(f.priser(T("ABC1")), abc1);
        // Read as Windows-1252.
        QCOMPARE(f.priser(T("BRØD")), desimaler ? T("8/12.5") : T("8/13"));
        QCOMPARE(f.priser(T("O1")), T("50/80"));
    }

    void blankeLinjer()
    {
        Fixture f;
        TfrmPrisEndring w;
        // The blank line holds three spaces, so a test for zero length alone would miss it.
        f.velg(w, f.fil({linje(T("ABC1"), T("100")), "   ", linje(T("O1"), T("100"))}));
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Filen inneholder blanke linjer. Disse må fjernes før oppdatering.")});
        // One blank line rejects the whole file, and the window goes back to the state it has with
        // no file chosen, including an empty example list.
        QVERIFY(!w.bFileOK);
        QVERIFY(!w.ui->btnStart->isEnabled());
        QCOMPARE(w.ui->stSelectedFile->text(), T("<Ingen fil valgt>"));
        QCOMPARE(w.ui->lbExampleData->count(), 0);
    }

    // 45 lines in statements of 20: every line is applied, the unreadable one is listed.
    void mangeLinjer()
    {
        Fixture f;
        PrisEndring::LinjerPerSetning = 20;
        QList<QByteArray> l;
        // Line i has the price i x 100 hundredths, so A07 gets 7.00. Price and number then match,
        // and the query below can check all the rows at once.
        for (int i = 1; i <= 45; ++i)
            l << linje(QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0')),
                       QString::number(100 * i));
        // Index 30 is the 31st line, the number the message gives: lines are counted from 1,
        // unreadable ones included. It lies within the second group of 20, so the lines after it
        // show that skipping one does not shift or drop the rest.
        l.insert(30, linje(T("O1"), T("12x4")));
        TfrmPrisEndring w;
        f.velg(w, f.fil(l));
        QCOMPARE(w.ui->lbExampleData->count(), 20);
        QCOMPARE(f.start(w), int(QDialog::Accepted));
        QCOMPARE(f.prompt.texts().last(),
                 T("Oppdaterte 45 varer\n\nLinjer som ikke kunne leses og ble hoppet "
                   "over: 31."));
        // No factors were typed, so cost and sales both become the file's price. The pattern
        // requires A and two digits, which leaves out ABC1.
        QCOMPARE(f.c().scalar(T("select count(*) from vare where va_id::text ~ '^A[0-9]{2}$' "
                                "and va_prisut = substr(va_id, 2)::int and va_prisinn = va_prisut"))
                     .toInt(),
                 45);
        QCOMPARE(f.priser(T("O1")), T("50/80"));
    }

    // The closing message counts the articles the file changed: each once, however many
    // lines or statements name it, and numbers no article has not at all.
    void antallOppdaterte_data()
    {
        QTest::addColumn<QStringList>("numre");
        QTest::addColumn<QString>("melding");
        QTest::newRow("one") << QStringList{"O1"} << T("Oppdaterte 1 vare");
        QTest::newRow("none known") << QStringList{"FINNESIKKE"} << T("Oppdaterte 0 varer");
        // With 20 lines per statement, O1 and A01 to A19 go in the first and A20 and o1 in the
        // second. The same article is thus named in both, and in different case. Twenty-two lines
        // give 21 articles; adding up the rows each statement changes would give 22.
        QTest::newRow("twice, in two statements")
            << QStringList{"O1", "A01", "A02", "A03", "A04", "A05", "A06", "A07", "A08", "A09",
                           "A10", "A11", "A12", "A13", "A14", "A15", "A16", "A17", "A18", "A19",
                           "A20", "o1"}
            << T("Oppdaterte 21 varer");
    }
    void antallOppdaterte()
    {
        QFETCH(QStringList, numre);
        QFETCH(QString, melding);
        Fixture f;
        PrisEndring::LinjerPerSetning = 20;
        QList<QByteArray> l;
        for (const QString &n : numre)
            l << linje(n, T("1000"));
        TfrmPrisEndring w;
        f.velg(w, f.fil(l));
        QCOMPARE(f.start(w), int(QDialog::Accepted));
        QCOMPARE(f.prompt.texts().last(), melding);
    }

    // The server refuses a line of the third statement: no price of the file changes.
    void avvistTredjeSetning()
    {
        Fixture f;
        PrisEndring::LinjerPerSetning = 20;
        // The rule lets 999.99 pass and stops 1000.00, so the refusal comes from the server and
        // not from the reading of the file.
        f.c().execScript(T("alter table vare add constraint tst_makspris check (va_prisut < 1000)"));
        QList<QByteArray> l;
        for (int i = 1; i <= 45; ++i)
            l << linje(QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0')),
                       i == 43 ? T("100000") : T("500"));
        TfrmPrisEndring w;
        f.velg(w, f.fil(l));
        QCOMPARE(f.start(w), int(QDialog::Rejected));
        const QStringList t = f.prompt.texts();
        // The start question, the server's own error text and the closing message, in that order.
        QCOMPARE(t.size(), 3);
        QVERIFY2(t[1].contains(T("tst_makspris")), qPrintable(t[1]));
        QCOMPARE(t[2], T("Oppdatering av priser ble IKKE utført!"));
        // ABC1, SK1, D1, O1, O and 1 have a sales price other than 1 from the start. A count above
        // 6 means that some of the 45 kept the new price.
        QCOMPARE(f.c().scalar(T("select count(*) from vare where va_prisut <> 1")).toInt(),
                 6); // the articles outside the file
        // A transaction left open after the error would make later statements on this shared
        // connection fail.
        QVERIFY(!f.c().inTransaction());
    }

    // "Avbryt" while the file is sent asks for a stop; Yes leaves every price.
    void stopp()
    {
        Fixture f;
        PrisEndring::LinjerPerSetning = 20;
        QList<QByteArray> l;
        for (int i = 1; i <= 45; ++i)
            l << linje(QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0')), T("700"));
        TfrmPrisEndring w;
        f.velg(w, f.fil(l));
        // The timer is set before the start button is clicked, and the click does not return until
        // the update has ended. It can fire only because the window handles events while it sends;
        // Oppdaterer() confirms that the stop came during the update.
        QTimer::singleShot(0, &w, [&] {
            QVERIFY(w.Oppdaterer());
            w.ui->btnAvbryt->click();
        });
        // Both answers are queued up front, in the order the questions come: the second question
        // is asked from inside the first click, where the test has no chance to add one.
        f.prompt.answer(Button::Yes); // start
        f.prompt.answer(Button::Yes); // stop
        w.ui->btnStart->click();
        QCOMPARE(f.prompt.texts(), (QStringList{T("Vil du starte oppdatering av priser ?"),
                                                T("Vil du stoppe importen ?"),
                                                T("Oppdatering av priser ble IKKE utført!")}));
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(f.c().scalar(T("select count(*) from vare where va_prisut = 7")).toInt(), 0);
    }

    void apostrof()
    {
        Fixture f;
        TfrmPrisEndring w;
        f.velg(w, f.fil({linje(T("O'1"), T("4200"))}));
        QCOMPARE(f.start(w), int(QDialog::Accepted));
        // 4200 hundredths with untouched factors gives 42 for both cost and sales.
        QCOMPARE(f.priser(T("O'1")), T("42/42"));
        // O and 1 are what is left if the number is split at its apostrophe; both must keep their
        // prices.
        QCOMPARE(f.priser(T("O")), T("2/2"));
        QCOMPARE(f.priser(T("1")), T("3/3"));
        QCOMPARE(f.c().scalar(T("select count(*) from vare where va_prisut = 42")).toInt(), 1);
    }

    // Numbers in the file that would change a statement or a pattern name no article
    // here: they change nothing, and the line beside them is applied.
    void fiendtligeNumre_data()
    {
        QTest::addColumn<QString>("varenr");
        QTest::newRow("statement") << T("x';update vare--");
        QTest::newRow("backslash") << T("O\\'1");
        // As a pattern, % would match every article and O_ would match O1. The number has to be
        // compared as plain text.
        QTest::newRow("wildcards") << T("%");
        QTest::newRow("underscore") << T("O_");
        // Begins with the existing number O1, so a value cut off at the comment mark would change
        // that article.
        QTest::newRow("comment") << T("O1 -- 1");
    }
    void fiendtligeNumre()
    {
        QFETCH(QString, varenr);
        Fixture f;
        // All sales prices but that of D1 are joined into one sorted text before the update.
        // Comparing it with the same text afterwards shows a change in any of these articles, not
        // just in those a row has in mind.
        const QString for_ = f.c()
                                 .scalar(T("select string_agg(va_id || '=' || va_prisut, ',' "
                                           "order by va_id) from vare where va_id <> 'D1'"))
                                 .toString();
        TfrmPrisEndring w;
        f.velg(w, f.fil({linje(varenr, T("700")), linje(T("D1"), T("1100"))}));
        QCOMPARE(f.start(w), int(QDialog::Accepted));
        QCOMPARE(f.priser(T("D1")), T("11/11"));
        QCOMPARE(f.c()
                     .scalar(T("select string_agg(va_id || '=' || va_prisut, ',' order by va_id) "
                               "from vare where va_id <> 'D1'"))
                     .toString(),
                 for_);
        QCOMPARE(f.prompt.texts().last(), T("Oppdaterte 1 vare"));
    }

    // The group and every group below it, by the factors; the group chosen in the tree.
    void gruppe()
    {
        Fixture f;
        TVareDatamodule vm;
        // The group tree gets its data through this global. The guard is declared after vm and
        // before w, so the window is destroyed first, then the global is cleared, and vm goes
        // last.
        VareDatamodule = &vm;
        const auto ut = qScopeGuard([] { VareDatamodule = nullptr; });
        TfrmPrisEndring w;
        // The window must be shown here, because isVisible() on the tree is false as long as its
        // window is hidden.
        w.show();
        w.ui->pcPrisEndring->setCurrentWidget(w.ui->tsProsent);
        // With no group chosen there is nothing to change, so neither the start nor the button
        // that copies prices is enabled.
        QVERIFY(!w.ui->btnStart->isEnabled());
        QVERIFY(!w.ui->btnKostprisLikUtpris->isEnabled());
        w.findChild<QAction *>(T("actiVisVaregruppePopup"))->trigger();
        auto *tree = w.findChild<QTreeWidget *>(T("tlVaregruppe"));
        QVERIFY(tree && tree->isVisible());
        const auto hits = tree->findItems(T("Deler"), Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(hits.size(), 1);
        tree->setCurrentItem(hits[0]);
        // Setting the current item only marks the group; the double click is what takes it over
        // into ValgtVaregruppe() and the edit field.
        Q_EMIT tree->itemDoubleClicked(hits[0], 0);
        QCOMPARE(w.ValgtVaregruppe(), 5);
        QCOMPARE(w.ui->peVaregruppe->text(), T("Deler"));
        QVERIFY(w.ui->btnKostprisLikUtpris->isEnabled());
        f.faktorer(w, T("0,8"), T("1.25"), 2);
        QVERIFY(w.ui->btnStart->isEnabled());
        QCOMPARE(f.start(w), int(QDialog::Accepted));
        // Deler, Bremser and Skiver hold one article each.
        QCOMPARE(f.prompt.texts().last(), T("Oppdaterte 3 varer"));
        // Each price is multiplied by its own factor: cost 10 x 0.8 = 8 and sales 20 x 1.25 = 25.
        // The file update differs, as it works out both from the single price in the file.
        QCOMPARE(f.priser(T("ABC1")), T("8/25"));
        QCOMPARE(f.priser(T("SK1")), T("80.2/125.31")); // two levels down
        QCOMPARE(f.priser(T("D1")), T("5.6/11.25"));
        QCOMPARE(f.priser(T("O1")), T("50/80"));
    }

    void settPrisLik()
    {
        Fixture f;
        TfrmPrisEndring w;
        w.ui->pcPrisEndring->setCurrentWidget(w.ui->tsProsent);
        // Group 8 lies in the middle of the chain, so the change must reach SK1 in group 10 below
        // it but not D1 in group 5 above.
        w.VelgVaregruppe(8, T("Bremser"));
        f.prompt.answer(Button::Yes);
        w.ui->btnUtprisLikKostpris->click();
        QCOMPARE(f.prompt.texts(),
                 (QStringList{T("Vil du sette utprisen på alle varene i denne varegruppen lik "
                                "kostprisen?"),
                              T("Oppdaterte 2 varer")}));
        QCOMPARE(f.priser(T("ABC1")), T("10/10"));
        // The two prices of SK1 were equal beforehand, yet the article is counted: the message
        // gives the articles covered, not those whose price became another.
        QCOMPARE(f.priser(T("SK1")), T("100.25/100.25"));
        QCOMPARE(f.priser(T("D1")), T("7/9"));
        f.prompt.clear();
        // The first round left both prices at 10. Setting sales to 30 makes the direction visible,
        // since copying the wrong way would give 10/10.
        f.c().exec(T("update vare set va_prisut = 30 where va_id = 'ABC1'"));
        f.prompt.answer(Button::Yes);
        w.ui->btnKostprisLikUtpris->click();
        QCOMPARE(f.priser(T("ABC1")), T("30/30"));
        QCOMPARE(f.prompt.texts().last(), T("Oppdaterte 2 varer"));
    }

    // A factor that is not a number disables the start, on either tab.
    void faktorTekst()
    {
        Fixture f;
        TfrmPrisEndring w;
        f.velg(w, f.fil({linje(T("ABC1"), T("100"))}));
        QVERIFY(w.ui->btnStart->isEnabled());
        f.faktorer(w, T("abc"), T("1"), 2);
        QVERIFY(!w.ui->btnStart->isEnabled());
        w.ui->pcPrisEndring->setCurrentWidget(w.ui->tsProsent);
        w.VelgVaregruppe(5, T("Deler"));
        QVERIFY(!w.ui->btnStart->isEnabled());
        // This button copies one price to the other and uses no factors, so a bad factor must not
        // block it. It only needs a group.
        QVERIFY(w.ui->btnKostprisLikUtpris->isEnabled());
        w.ui->dbedKostpris->clear();
        // Typed key by key without leaving the field: the button must follow the text as it is
        // written, not wait for editingFinished.
        QTest::keyClicks(w.ui->dbedKostpris, T("1,1"));
        QVERIFY(w.ui->btnStart->isEnabled());
        f.faktorer(w, T("1"), T("x"), 2);
        QVERIFY(!w.ui->btnStart->isEnabled());
        // A click that arrives anyway changes nothing.
        w.ui->btnStart->setEnabled(true);
        // The start checks the factors itself, before it asks anything; the empty list shows that
        // not even the start question came up.
        w.ui->btnStart->click();
        QVERIFY(f.prompt.texts().isEmpty());
    }
};

QTEST_MAIN(tst_PrisEndring)
#include "tst_prisendring.moc"
