/*
 * Tests the purchase proposal, which fills an order with the articles of its supplier that have
 * fallen below their minimum stock. The rule tests call LagBestillingsforslag() directly through
 * Fixture::foreslaa(); the others click the button in the order window and script the question,
 * the options dialog and the cancel button. Stock, demand and earlier purchases are written with
 * SQL first, and the resulting order lines are read back as one text. Lines are written in blocks,
 * so a run that is cancelled or refused keeps the blocks already finished.
 */
#include "foundation/Driftsmodus.h"
#include "foundation/Maindatamodule.h"
#include "ordretestcontext.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "programtilstand.h"
#include "purchasing/BestillingDataModule.h"
#include "purchasing/LeverandorDataModule.h"
#include "purchasing/frmBestilling.h"
#include "purchasing/frmBestillingsforslag.h"
#include "scriptedprompt.h"
#include "shared/frmStatus.h"
#include "testdatabase.h"
#include "testenv.h"
#include "ui_frmBestilling.h"
#include "ui_frmBestillingsforslag.h"
#include "ui_frmStatus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QProgressBar>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <memory>

using platform::Button;

namespace {

// The shop script and the expected texts hold Norwegian letters, so literals are decoded as UTF-8.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Department 100 of the shop, supplier 40 (and 41), the group Deler with the sub-group
// Bremser and the group Olje beside them.
const char *kButikk = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Egen avdeling'), (200, 'Lager 2')
  on conflict do nothing;
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1), (200, 2, 1)
  on conflict do nothing;
update innstill set in_av_ku_id = 100;
insert into leverandor (le_id, le_navn, le_skjul) values (40, 'Hafnor AS', 0),
  (41, 'Romnes Skien', 0);
insert into varegruppe (vg_id, vg_navn, vg_mor_vg_id, vg_innprisfaktor) values
  (5, 'Deler', null, 0.8), (6, 'Bremser', 5, 1), (7, 'Olje', null, 1);
)";

struct Fixture : testsupport::OrdreTestModuler
{
    testsupport::ScriptedPrompt prompt;
    testsupport::FriskProgramtilstand friskTilstand;
    std::unique_ptr<TLeverandorDataModule> lm;
    std::unique_ptr<TBestillingDataModule> bm;
    std::unique_ptr<TfrmBestilling> w;
    explicit Fixture(const QString &ekstra = QString())
    {
        // Extra SQL is appended to the shop script and runs before the modules exist.
        // refusedBlock() uses this to have its trigger in place before a line is written.
        openMain(QString::fromUtf8(kButikk) + ekstra);
        dm->tblInnstill->open();
        lm = std::make_unique<TLeverandorDataModule>();
        LeverandorDataModule = lm.get();
        bm = std::make_unique<TBestillingDataModule>();
        BestillingDataModule = bm.get();
    }
    // The window goes before the modules it uses, and a global pointer is cleared before its
    // module is destroyed. The database is closed last, when nothing built on it remains.
    ~Fixture()
    {
        w.reset();
        BestillingDataModule = nullptr;
        bm.reset();
        LeverandorDataModule = nullptr;
        lm.reset();
        close();
    }
    platform::Connection &c() { return *dm->dbMain; }
    QVariant verdi(const QString &sql) { return c().scalar(sql); }
    void sql(const QString &s) { c().execScript(s); }
    // A stock-managed article of supplier `le` with stock in department 100.
    void vare(const QString &va, double beholdning, double min, double maks, int vg = 5,
              int le = 40)
    {
        // With the standard price at 0 the cost of 100 is what a proposed line is priced from;
        // linesAsTyped() sets a standard price to see the other case.
        c().exec(QStringLiteral("insert into vare (va_id, va_navn, va_vg_id, va_le_id, va_prisinn,"
                                " va_prisut, va_stdpris, va_lagerstyres, va_aktiv, va_minlager,"
                                " va_makslager) values (:va, :navn, :vg, :le, 100, 200, 0, 1, 1,"
                                " :min, :maks)"),
                 {{QStringLiteral("va"), va},
                  {QStringLiteral("navn"), QStringLiteral("VARE ") + va},
                  {QStringLiteral("vg"), vg},
                  {QStringLiteral("le"), le},
                  {QStringLiteral("min"), min},
                  {QStringLiteral("maks"), maks}});
        // Written as an upsert, so the stock ends at the given value whether or not the article
        // already has a row for department 100.
        c().exec(QStringLiteral("insert into beholdning (bh_va_id, bh_av_ku_id, bh_antall)"
                                " values (:va, 100, :b) on conflict (bh_va_id, bh_av_ku_id)"
                                " do update set bh_antall = excluded.bh_antall"),
                 {{QStringLiteral("va"), va}, {QStringLiteral("b"), beholdning}});
    }
    // A purchase order of supplier `le` in department 100.
    void bestilling(int beId, int status, int le = 40)
    {
        c().exec(QStringLiteral("insert into bestilling (be_id, be_av_ku_id, be_le_id, be_dato,"
                                " be_status) values (:be, 100, :le, localtimestamp, :st)"),
                 {{QStringLiteral("be"), beId},
                  {QStringLiteral("le"), le},
                  {QStringLiteral("st"), status}});
    }
    QString linjer(int beId)
    {
        // Gives article=quantity pairs sorted by article number, such as "D=10;S=10", so the order
        // in which lines were added does not matter. An order without lines gives an empty text.
        QSqlQuery q = c().exec(QStringLiteral("select bl_va_id, bl_bestilt from bestillinglinje"
                                              " where bl_be_id = :be order by bl_va_id"),
                               {{QStringLiteral("be"), beId}});
        QStringList r;
        while (q.next())
            r << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
        return r.join(QLatin1Char(';'));
    }
    // The proposal on order beId through the model: the number of articles selected.
    int foreslaa(int beId, int gruppe = -1, bool tilbud = false, int *lagtTil = nullptr)
    {
        // Orders are inserted with SQL behind the dataset's back, so it is opened or refreshed
        // before locate(), which also makes the order the current one that the proposal works on.
        if (!bm->tblBestilling->isActive())
            bm->tblBestilling->open();
        else
            bm->tblBestilling->refresh();
        if (!bm->tblBestilling->locate(QStringLiteral("BE_ID"), beId))
            return -1;
        int valgt = -1, lagt = 0;
        // A negative first argument announces the number of articles selected; later calls report
        // progress. Returning true lets the run go on. The result stays -1 if the order is not
        // found or no such announcement comes.
        bm->LagBestillingsforslag(gruppe, tilbud, lagt, [&valgt](int ferdig, int totalt) {
            if (ferdig < 0)
                valgt = totalt;
            return true;
        });
        if (lagtTil)
            *lagtTil = lagt;
        return valgt;
    }
    TfrmBestilling &vindu(int beId)
    {
        w = std::make_unique<TfrmBestilling>();
        w->show();
        VisBestilling(beId);
        return *w;
    }
};

// An order of the shop's department with one line of `va` (quantity `antall`).
QString ordre(int orId, int status, const char *va, double antall, int avd = 100)
{
    // The same number serves as order id, order number and line id, so a call makes one order with
    // one line. Chained arg() calls fill the lowest marker left, so they must keep the order of
    // the numbers: id, department, status, article, quantity.
    return QStringLiteral("insert into ordre (or_id, or_ordrenummer, or_fra_av_ku_id, or_status,"
                          " or_dato) values (%1, %1, %2, %3, localtimestamp);"
                          "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert)"
                          " values (%1, %1, '%4', %5);")
        .arg(orId)
        .arg(avd)
        .arg(status)
        .arg(QString::fromLatin1(va))
        .arg(antall);
}

// Outstanding lines of `va` on a purchase order of status `status`.
QString innkommende(int beId, int status, const char *va, double bestilt, double levert)
{
    // What is still to come is ordered minus delivered, so 4 and 3 leave 1 on the way. The order
    // id doubles as line id, which keeps it to one line per order.
    return QStringLiteral("insert into bestilling (be_id, be_av_ku_id, be_le_id, be_dato,"
                          " be_status) values (%1, 100, 40, localtimestamp, %2);"
                          "insert into bestillinglinje (bl_id, bl_be_id, bl_va_id, bl_bestilt,"
                          " bl_levert, bl_status) values (%1, %1, '%3', %4, %5, 0);")
        .arg(beId)
        .arg(status)
        .arg(QString::fromLatin1(va))
        .arg(bestilt)
        .arg(levert);
}

} // namespace

// The database tests build a Fixture of their own and share only the environment, so a data row
// starts from a freshly seeded shop.
class tst_Bestillingsforslag : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once ahead of the tests; the environment has to be there before a Fixture opens its
        // database.
        env = std::make_unique<testsupport::TestEnvironment>();
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
        testsupport::nullstillProgramtilstand();
    }

    // What the proposal orders for the stock rules. Articles: name, stock, minimum,
    // maximum (group Deler, supplier 40); then the rows of demand and open purchase.
    void rules_data()
    {
        QTest::addColumn<QString>("varer");
        QTest::addColumn<QString>("ekstra");
        QTest::addColumn<bool>("tilbud");
        QTest::addColumn<int>("gruppe");
        QTest::addColumn<int>("valgt");
        QTest::addColumn<QString>("linjer");
        // The expected figures follow one sum: available is stock plus outstanding purchases minus
        // demand. An article is selected when available is below its minimum, and the line orders
        // maximum minus available. Here 2 - 3 = -1 is below 5, so 10 + 1 = 11 is ordered.
        QTest::newRow("stock 2, min 5, max 10, demand 3")
            << "P,2,5,10" << ordre(1, 2, "P", 3) << false << -1 << 1 << "P=11";
        QTest::newRow("invoiced orders are demand too")
            << "P,2,5,10" << ordre(1, 3, "P", 3) << false << -1 << 1 << "P=11";
        QTest::newRow("another department's demand is not")
            << "P,6,5,10" << ordre(1, 2, "P", 3, 200) << false << -1 << 0 << "";
        QTest::newRow("minimum 0, stock 0") << "M,0,0,5" << QString() << false << -1 << 0 << "";
        // Available -1 is below the minimum 0, and 5 + 1 = 6 is ordered. The row above has exactly
        // 0 and is not selected, since the comparison is strict.
        QTest::newRow("minimum 0, negative stock")
            << "M,-1,0,5" << QString() << false << -1 << 1 << "M=6";
        QTest::newRow("stock at minimum") << "P,5,5,10" << QString() << false << -1 << 0 << "";
        // 2 in stock and 4 on the way make 6, which is not below 5, so nothing is proposed.
        QTest::newRow("registered purchase counts")
            << "P,2,5,10" << innkommende(50, 0, "P", 4, 0) << false << -1 << 0 << "";
        // Only 1 of the 4 is outstanding: 2 + 1 = 3 is below 5, and 10 - 3 = 7 is ordered.
        QTest::newRow("partly delivered purchase counts what is outstanding")
            << "P,2,5,10" << innkommende(50, 1, "P", 4, 3) << false << -1 << 1 << "P=7";
        QTest::newRow("sent purchase counts")
            << "P,2,5,10" << innkommende(50, 2, "P", 4, 0) << false << -1 << 0 << "";
        QTest::newRow("purchase sent to the head office counts")
            << "P,2,5,10" << innkommende(50, 42, "P", 4, 0) << false << -1 << 0 << "";
        // Statuses 3 and 4 drop out of the sum, so the 4 on that order are ignored and 10 - 2 = 8
        // is proposed.
        QTest::newRow("delivered purchase does not count")
            << "P,2,5,10" << innkommende(50, 3, "P", 4, 0) << false << -1 << 1 << "P=8";
        QTest::newRow("deleted purchase does not count")
            << "P,2,5,10" << innkommende(50, 4, "P", 4, 0) << false << -1 << 1 << "P=8";
        // Available 2 is below the minimum 5, so the article counts as selected, but 1 - 2 is
        // negative and no line is written.
        QTest::newRow("maximum below the threshold: selected, no line")
            << "P,2,5,1" << QString() << false << -1 << 1 << "";
        QTest::newRow("quotes are not demand") << "P,6,5,10" << ordre(1, 1, "P", 3) << false
                                               << -1 << 0 << "";
        // The quote lowers 6 to 3, which is below 5, and 10 - 3 = 7 is ordered. Without the option
        // the same stock of 6 is enough, as in the row above.
        QTest::newRow("quotes are demand with Ta med Tilbud")
            << "P,6,5,10" << ordre(1, 1, "P", 3) << true << -1 << 1 << "P=7";
        QTest::newRow("other supplier and not stock-managed are left out")
            << "P,2,5,10"
            << T("insert into vare (va_id, va_navn, va_le_id, va_lagerstyres, va_minlager,"
                 " va_makslager) values ('Q', 'Q', 41, 1, 5, 10), ('R', 'R', 40, 0, 5, 10);")
            << false << -1 << 1 << "P=8";
    }
    void rules()
    {
        QFETCH(QString, varer);
        QFETCH(QString, ekstra);
        QFETCH(bool, tilbud);
        QFETCH(int, gruppe);
        QFETCH(int, valgt);
        QFETCH(QString, linjer);
        Fixture f;
        // Articles are separated by semicolons and their fields by commas: number, stock, minimum,
        // maximum.
        for (const QString &v : varer.split(QLatin1Char(';'))) {
            const QStringList p = v.split(QLatin1Char(','));
            f.vare(p[0], p[1].toDouble(), p[2].toDouble(), p[3].toDouble());
        }
        if (!ekstra.isEmpty())
            f.sql(ekstra);
        f.bestilling(10, 0);
        int lagt = -1;
        QCOMPARE(f.foreslaa(10, gruppe, tilbud, &lagt), valgt);
        QCOMPARE(f.linjer(10), linjer);
        // The number of lines is taken from the expected text: separators plus one, or 0 for an
        // empty text.
        QCOMPARE(lagt, linjer.isEmpty() ? 0 : int(linjer.count(QLatin1Char(';'))) + 1);
        // What was ordered is on the way: a second run orders nothing more.
        QCOMPARE(f.foreslaa(10, gruppe, tilbud, &lagt), linjer.isEmpty() ? valgt : 0);
        QCOMPARE(lagt, 0);
        QCOMPARE(f.linjer(10), linjer);
        QCOMPARE(f.prompt.texts(), QStringList());
    }

    // The lines get the article's name and cost as a typed line does, and numbers from
    // the line counter.
    void linesAsTyped()
    {
        Fixture f;
        // P is in the group with factor 0.8 and gets a standard price; S is in a group with factor
        // 1 and keeps the standard price 0, so its line falls back on the cost of 100.
        f.vare(T("P"), 0, 1, 4);
        f.sql(T("update vare set va_stdpris = 50 where va_id = 'P'"));
        f.vare(T("S"), 0, 1, 3, 6);
        f.bestilling(10, 0);
        QCOMPARE(f.foreslaa(10), 2);
        QSqlQuery q = f.c().exec(T("select bl_va_id, bl_navn, bl_pris, bl_levert, bl_status, bl_id"
                                   " from bestillinglinje order by bl_va_id"));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), T("VARE P"));
        QCOMPARE(q.value(2).toDouble(), 40.0); // standard price 50 through the factor 0.8
        QCOMPARE(q.value(3).toDouble(), 0.0);
        QCOMPARE(q.value(4).toInt(), 0);
        const int forste = q.value(5).toInt();
        QVERIFY(q.next());
        QCOMPARE(q.value(2).toDouble(), 100.0);
        // The two lines take consecutive ids, and the counter must end one past the last of them;
        // otherwise a line typed later could get an id already in use.
        QCOMPARE(q.value(5).toInt(), forste + 1);
        QCOMPARE(f.verdi(T("select li_nesteid - 1 from ledigid where li_navn = 'BL_ID'")).toInt(),
                 forste + 1);
    }

    // A group restriction takes the group and its sub-groups.
    void groupRestriction_data()
    {
        QTest::addColumn<int>("gruppe");
        QTest::addColumn<QString>("linjer");
        // -1 means no restriction. Group 5 brings in S because group 6 has 5 as its parent, while
        // asking for 6 does not reach up to D.
        QTest::newRow("all") << -1 << "D=10;O=10;S=10";
        QTest::newRow("Deler with Bremser") << 5 << "D=10;S=10";
        QTest::newRow("Bremser") << 6 << "S=10";
        QTest::newRow("Olje") << 7 << "O=10";
    }
    void groupRestriction()
    {
        QFETCH(int, gruppe);
        QFETCH(QString, linjer);
        Fixture f;
        f.vare(T("D"), 0, 5, 10, 5);
        f.vare(T("S"), 0, 5, 10, 6);
        f.vare(T("O"), 0, 5, 10, 7);
        f.bestilling(10, 0);
        f.foreslaa(10, gruppe);
        QCOMPARE(f.linjer(10), linjer);
    }

    // Through the purchase-order window: the question, the options, the progress and
    // the count; the lines show at once.
    void throughTheWindow_data()
    {
        QTest::addColumn<bool>("tilbud");
        QTest::addColumn<bool>("begrens");
        QTest::addColumn<QString>("linjer");
        QTest::newRow("all groups") << false << false << "D=10;O=10;S=10";
        // The quote of 3 on D puts its available quantity at -3, so 10 + 3 = 13 is ordered; S and
        // O have no demand and stay at 10.
        QTest::newRow("quotes") << true << false << "D=13;O=10;S=10";
        QTest::newRow("Deler") << false << true << "D=10;S=10";
    }
    void throughTheWindow()
    {
        QFETCH(bool, tilbud);
        QFETCH(bool, begrens);
        QFETCH(QString, linjer);
        Fixture f;
        f.vare(T("D"), 0, 5, 10, 5);
        f.vare(T("S"), 0, 5, 10, 6);
        f.vare(T("O"), 0, 5, 10, 7);
        f.sql(ordre(1, 1, "D", 3));
        f.bestilling(10, 0);
        TfrmBestilling &w = f.vindu(10);
        QVERIFY(w.ui->btnForslag->isEnabled());
        QVERIFY(w.ui->cbTilbud->isEnabled());
        w.ui->cbTilbud->setChecked(tilbud);
        bool vist = false;
        // The handler stands in for the user while the dialog is open. It returns Rejected when
        // something looks wrong, because the test macros cannot return from a lambda that yields
        // an int; the missing lines then fail the checks below.
        f.prompt.onDialog(T("frmBestillingsforslag"), [&](QDialog &d) {
            auto &dlg = static_cast<TfrmBestillingsforslag &>(d);
            vist = true;
            if (dlg.windowTitle() != T("Bestillingsforslag") || !dlg.ui->rbAlle->isChecked() ||
                dlg.ui->dblcVaregruppe->isEnabled())
                return int(QDialog::Rejected);
            if (begrens) {
                // A click, unlike setting the checked state, also sends the clicked signal, so
                // whatever the dialog ties to it is run before the group is chosen.
                dlg.ui->rbBegrens->click();
                dlg.VelgGruppe(5, T("Deler"));
                if (!dlg.ui->dblcVaregruppe->isEnabled() ||
                    dlg.ui->dblcVaregruppe->text() != T("Deler"))
                    return int(QDialog::Rejected);
            }
            dlg.ui->btnOK->click();
            return d.result();
        });
        f.prompt.answer(Button::Yes);
        w.ui->btnForslag->click();
        QVERIFY(vist);
        const int n = int(linjer.count(QLatin1Char(';'))) + 1;
        QCOMPARE(f.prompt.texts(),
                 (QStringList{T("Vil du lage et bestillingsforslag til Hafnor AS"),
                              T("Det er lagt til %1 bestillingslinjer").arg(n)}));
        QCOMPARE(f.linjer(10), linjer);
        // The dataset and the grid must show the new lines without being reopened by the test,
        // since the proposal runs while the order is on the screen.
        QCOMPARE(f.bm->tblBestillinglinje->recordCount(), n);
        QCOMPARE(w.ui->dbgBestillingLinje->model()->rowCount(), n);
        // The lines are there to act on.
        QVERIFY(w.ui->btnSlettLinje->isEnabled());
        QVERIFY(w.ui->btnAapneVare->isEnabled());
        QVERIFY(!frmStatus);
    }

    // The refusals before anything is asked or added, and the silent ways out.
    void refusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("le");
        QTest::addColumn<int>("svar");
        QTest::addColumn<bool>("dialogOk");
        QTest::addColumn<QStringList>("tekster");
        const QString sporsmaal = T("Vil du lage et bestillingsforslag til Hafnor AS");
        // Status -1 means that the test creates no order at all, so the refusal comes before the
        // question.
        QTest::newRow("no orders at all")
            << -1 << 40 << int(Button::Yes) << true
            << QStringList{T("Du må først lage en bestilling. (Klikk på Ny knappen)")};
        QTest::newRow("sent") << 2 << 40 << int(Button::Yes) << true
                              << QStringList{sporsmaal,
                                             T("Denne bestillingen er utskrevet og eller sendt og "
                                               "kan ikke brukes til bestilllingsforslag.")};
        QTest::newRow("partly delivered")
            << 1 << 40 << int(Button::Yes) << true
            << QStringList{sporsmaal, T("Denne bestillingen er utskrevet og eller sendt og kan "
                                        "ikke brukes til bestilllingsforslag.")};
        // The supplier is checked after the question has been asked, which is why the question
        // ends without a name.
        QTest::newRow("no supplier")
            << 0 << 0 << int(Button::Yes) << true
            << QStringList{T("Vil du lage et bestillingsforslag til "),
                           T("Du må først velge en leverandør")};
        QTest::newRow("No to the question") << 0 << 40 << int(Button::No) << true
                                            << QStringList{sporsmaal};
        QTest::newRow("options cancelled") << 0 << 40 << int(Button::Yes) << false
                                           << QStringList{sporsmaal};
    }
    void refusals()
    {
        QFETCH(int, status);
        QFETCH(int, le);
        QFETCH(int, svar);
        QFETCH(bool, dialogOk);
        QFETCH(QStringList, tekster);
        Fixture f;
        f.vare(T("D"), 0, 5, 10);
        if (status >= 0)
            f.bestilling(10, status, le);
        // Built by hand and not with vindu(), because the case without orders has nothing for
        // VisBestilling() to show.
        f.w = std::make_unique<TfrmBestilling>();
        f.w->show();
        if (status >= 0)
            VisBestilling(10);
        int dialoger = 0;
        f.prompt.onDialog(T("frmBestillingsforslag"), [&](QDialog &) {
            ++dialoger;
            return int(dialogOk ? QDialog::Accepted : QDialog::Rejected);
        });
        f.prompt.answer(Button(svar));
        f.w->ui->btnForslag->click();
        QCOMPARE(f.prompt.texts(), tekster);
        // The dialog is expected only in the last row: one text, an order present and Yes
        // answered. Rows with two texts stop at a refusal, the row answered No stops at the
        // question, and the first row has no order.
        QCOMPARE(dialoger, tekster.size() == 1 && status >= 0 && svar == int(Button::Yes) ? 1 : 0);
        QCOMPARE(f.verdi(T("select count(*) from bestillinglinje")).toInt(), 0);
    }

    // "Avbryt" midway, answered Yes, keeps the blocks written and reports them; answered
    // No, the run goes on to the end.
    void cancelMidway_data()
    {
        QTest::addColumn<int>("svar");
        QTest::addColumn<int>("lagt");
        // Five articles in blocks of 2 make A B, C D and E. Yes after the first block leaves 2
        // lines; No lets the run reach all 5.
        QTest::newRow("Yes") << int(Button::Yes) << 2;
        QTest::newRow("No") << int(Button::No) << 5;
    }
    void cancelMidway()
    {
        QFETCH(int, svar);
        QFETCH(int, lagt);
        Fixture f;
        for (const char *va : {"A", "B", "C", "D", "E"})
            f.vare(T(va), 0, 5, 10);
        f.bestilling(10, 0);
        TfrmBestilling &w = f.vindu(10);
        f.bm->ForslagBlokk = 2;
        f.prompt.onDialog(T("frmBestillingsforslag"), [](QDialog &) { return int(QDialog::Accepted); });
        // "Avbryt" is pressed as soon as the first block stands on the bar.
        bool avbrutt = false;
        QTimer t;
        // An interval of 0 fires whenever events are processed, so the check runs in the middle of
        // the proposal. A bar above 0 means that a block is finished, and the flag keeps the
        // button from being clicked again on later ticks.
        QObject::connect(&t, &QTimer::timeout, [&] {
            if (!avbrutt && frmStatus && frmStatus->ui->pbFremdrift->value() > 0 &&
                frmStatus->ui->btnAvbryt->isEnabled()) {
                frmStatus->ui->btnAvbryt->click();
                avbrutt = true;
            }
        });
        t.start(0);
        // Answers are used in the order queued: the first starts the proposal, the second replies
        // to the question about breaking off.
        f.prompt.answer(Button::Yes);
        f.prompt.answer(Button(svar));
        w.ui->btnForslag->click();
        QVERIFY(avbrutt);
        QCOMPARE(f.prompt.texts(),
                 (QStringList{T("Vil du lage et bestillingsforslag til Hafnor AS"),
                              T("Vil du avbryte innleggingen av bestillingslinjer ?"),
                              T("Det er lagt til %1 bestillingslinjer").arg(lagt)}));
        QCOMPARE(f.verdi(T("select count(*) from bestillinglinje")).toInt(), lagt);
        QCOMPARE(f.bm->tblBestillinglinje->recordCount(), lagt);
    }

    // A block the database refuses ends the run: the blocks before it stay and are told.
    void refusedBlock()
    {
        // The trigger refuses article D alone. A and B form the first block and stay, C shares the
        // second block with D and is lost with it, and E is not reached.
        Fixture f(T("create function tst_nekt() returns trigger language plpgsql as"
                    " $$ begin if new.bl_va_id = 'D' then raise exception"
                    " 'Linjen er sperret'; end if; return new; end $$;"
                    "create trigger tst_nekt before insert on bestillinglinje for each"
                    " row execute function tst_nekt();"));
        // In the order of the articles' numbers: A B in the first block, C D in the second.
        for (const char *va : {"A", "B", "C", "D", "E"})
            f.vare(T(va), 0, 5, 10);
        f.bestilling(10, 0);
        TfrmBestilling &w = f.vindu(10);
        f.bm->ForslagBlokk = 2;
        f.prompt.onDialog(T("frmBestillingsforslag"), [](QDialog &) { return int(QDialog::Accepted); });
        f.prompt.answer(Button::Yes);
        w.ui->btnForslag->click();
        const QStringList tekster = f.prompt.texts();
        // Three texts in order: the question, the count of what was kept, and then the database's
        // own message, so the user is told about the 2 lines even though the run failed.
        QCOMPARE(tekster.size(), 3);
        QCOMPARE(tekster.value(1), T("Det er lagt til 2 bestillingslinjer"));
        QVERIFY2(tekster.value(2).contains(T("Linjen er sperret")), qPrintable(tekster.join('|')));
        QCOMPARE(f.verdi(T("select count(*) from bestillinglinje")).toInt(), 2);
        QCOMPARE(f.bm->tblBestillinglinje->recordCount(), 2);
        // The progress window must be gone after a failure as well, not just after a completed
        // run.
        QVERIFY(!frmStatus);
    }
};

// The moc output is included below because the test class with its Q_OBJECT lives in this source
// file and not in a header.
QTEST_MAIN(tst_Bestillingsforslag)
#include "tst_bestillingsforslag.moc"
