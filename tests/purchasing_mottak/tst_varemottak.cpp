/*
 * Exercises goods receipt against a PostgreSQL database, both as a mode of the purchase-order
 * window and as a receipt document of its own. The database tests seed a shop through Fixture,
 * drive the windows or data modules, then read order lines, stock, cost and status back with SQL,
 * so they judge what was stored. In receipt mode the quantities wait in the dataset until the
 * order header is posted; a receipt document takes effect through Bokfoer or the window's update
 * button. Answers are queued before the action that asks, and a second connection plays another
 * workstation.
 */
#include "centraldatabase.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "ordretestcontext.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "programtilstand.h"
#include "recordinglauncher.h"
#include "foundation/Installasjon.h"
#include "platform/installation.h"
#include "purchasing/BestillingDataModule.h"
#include "purchasing/LeverandorDataModule.h"
#include "purchasing/VareMottak.h"
#include "purchasing/frmBestilling.h"
#include "purchasing/frmVareMottak.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "ui_frmBestilling.h"
#include "ui_frmVareMottak.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using platform::Button;

namespace {

// Decodes literals as UTF-8, so Norwegian letters in expected texts such as "mottatt nå" compare
// equal to what the windows show.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// The tests lean on these values: A1 costs 100 before a receipt and has the second number A1-2,
// and B1 and C1 have none. Emptying beholdning at the end means an article starts without a stock
// row, which lager() reports as -1 and not 0.
const char *kButikk = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Egen avdeling'), (200, 'Lager 2')
  on conflict do nothing;
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1), (200, 2, 1)
  on conflict do nothing;
update innstill set in_av_ku_id = 100, in_navn = 'Berg Bil AS';
insert into leverandor (le_id, le_navn, le_skjul) values (40, 'Hafnor AS', 0);
insert into varegruppe (vg_id, vg_navn, vg_innprisfaktor) values (5, 'Deler', 1);
insert into vare (va_id, va_navn, va_vg_id, va_le_id, va_prisinn, va_prisut, va_stdpris,
  va_lagerstyres, va_aktiv, va_id2) values
  ('A1', 'BREMSEKLOSS', 5, 40, 100, 200, 0, 1, 1, 'A1-2'),
  ('B1', 'VISKER KORT', 5, 40, 10, 20, 0, 1, 1, null),
  ('C1', 'OLJEFILTER', 5, 40, 55, 90, 0, 1, 1, null);
delete from beholdning;
)";

// Owns the two data modules and the order window, and publishes the modules through the global
// pointers while the test runs. The receipt window is not held here: it is reached through the
// global frmVareMottak and deleted in the destructor.
struct Fixture : testsupport::OrdreTestModuler
{
    testsupport::ScriptedPrompt prompt;
    testsupport::FriskProgramtilstand friskTilstand;
    std::unique_ptr<TLeverandorDataModule> lm;
    std::unique_ptr<TBestillingDataModule> bm;
    std::unique_ptr<TfrmBestilling> w;
    explicit Fixture(bool sentral = false)
    {
        // The seed script runs before tblInnstill is opened, so the dataset reads the settings
        // with department 100 already in them. The operating mode is set before the data modules
        // and windows are built, so they come up in the mode the test asked for.
        open(QString::fromUtf8(kButikk));
        dm->tblInnstill->open();
        Driftsmodus().UlmaroStyrt = sentral;
        lm = std::make_unique<TLeverandorDataModule>();
        LeverandorDataModule = lm.get();
        bm = std::make_unique<TBestillingDataModule>();
        BestillingDataModule = bm.get();
    }
    // Tears down from the outside in: windows first, then the modules they work on, and the
    // database last. A global pointer is cleared before its module is destroyed, so it is not left
    // dangling. In a test that opened no receipt window the delete meets a null pointer and does
    // nothing.
    ~Fixture()
    {
        delete frmVareMottak;
        w.reset();
        BestillingDataModule = nullptr;
        bm.reset();
        LeverandorDataModule = nullptr;
        lm.reset();
        // The mode is process-wide state, so it is put back here and does not outlast a centrally
        // managed test.
        Driftsmodus().UlmaroStyrt = false;
        close();
    }
    platform::Connection &c() { return *dm->dbMain; }
    // "Another workstation": a connection of its own to the same database.
    platform::Connection &annen() { return db.connection(); }
    QVariant verdi(const QString &sql) { return c().scalar(sql); }
    // An order of supplier 40 in department 100: (article, ordered, delivered, price).
    void ordre(int beId, int status,
               const QList<std::tuple<const char *, double, double, double>> &linjer)
    {
        c().exec(QStringLiteral("insert into bestilling (be_id, be_av_ku_id, be_le_id, be_dato,"
                                " be_status) values (:be, 100, 40, localtimestamp, :st)"),
                 {{QStringLiteral("be"), beId}, {QStringLiteral("st"), status}});
        // Line ids are derived from the order: order 10 gets 1001, 1002 and so on, and order 12
        // gets 1201, the id centrallyManaged() uses at the head office. An order with 100 or more
        // lines would run into the ids of the next order number.
        int n = 0;
        // The article number is written as the line's name as well, so texts built from an order
        // line can read "A1" where the article itself is called BREMSEKLOSS.
        for (const auto &[va, bestilt, levert, pris] : linjer)
            c().exec(QStringLiteral("insert into bestillinglinje (bl_id, bl_be_id, bl_va_id,"
                                    " bl_navn, bl_bestilt, bl_levert, bl_pris, bl_status) values"
                                    " (:id, :be, :va, :va, :b, :l, :p, 0)"),
                     {{QStringLiteral("id"), beId * 100 + ++n},
                      {QStringLiteral("be"), beId},
                      {QStringLiteral("va"), QString::fromLatin1(va)},
                      {QStringLiteral("b"), bestilt},
                      {QStringLiteral("l"), levert},
                      {QStringLiteral("p"), pris}});
    }
    // The window is created and shown before VisBestilling() selects the order. The returned
    // reference is good until the next call or the end of the fixture, because w owns the window.
    TfrmBestilling &vindu(int beId)
    {
        w = std::make_unique<TfrmBestilling>();
        w->show();
        VisBestilling(beId);
        return *w;
    }
    QString levert(int beId)
    {
        // Gives one text per order, as article=ordered/delivered in line-id order: 5 ordered and 2
        // delivered of A1 reads "A1=5/2". The values come from the table, so a preset that still
        // waits in the dataset shows as 0 delivered.
        return verdi(QStringLiteral("select string_agg(bl_va_id || '=' || bl_bestilt || '/' ||"
                                    " bl_levert, ';' order by bl_id) from bestillinglinje"
                                    " where bl_be_id = %1")
                         .arg(beId))
            .toString();
    }
    int status(int beId)
    {
        return verdi(QStringLiteral("select be_status from bestilling where be_id = %1").arg(beId))
            .toInt();
    }
    double lager(const char *va, int avd = 100)
    {
        const QVariant v = verdi(QStringLiteral("select bh_antall from beholdning where"
                                                " bh_va_id = '%1' and bh_av_ku_id = %2")
                                     .arg(QString::fromLatin1(va))
                                     .arg(avd));
        // -1 stands for "no stock row", which lets a test tell an article that was not booked from
        // one whose stock is 0.
        return v.isValid() ? v.toDouble() : -1;
    }
    double kost(const char *va)
    {
        return verdi(QStringLiteral("select va_prisinn from vare where va_id = '%1'")
                         .arg(QString::fromLatin1(va)))
            .toDouble();
    }
    // "Varemottak" on the window's order, answered Yes.
    void startMottak(TfrmBestilling &v)
    {
        // The answer has to be queued first, because the question is asked while sbtnMottakClick()
        // is still running.
        prompt.answer(Button::Yes);
        v.sbtnMottakClick();
    }
    // The goods receipt window's module (the window is made when needed).
    TVareMottak &mottak()
    {
        // The new window is not assigned here; the dereference below relies on its constructor
        // having set frmVareMottak. Later calls in the same test get the same window, so a
        // document begun with NyttMottak() stays current.
        if (!frmVareMottak)
            new TfrmVareMottak(nullptr);
        return *frmVareMottak->dm();
    }
    int vmStatus(int vmId)
    {
        // In these tests 0 is an open document and 1 a booked one. A missing document would read
        // as 0 too, since toInt() turns an empty result into 0.
        return verdi(QStringLiteral("select vm_status from varemottakhode where vm_id = %1")
                         .arg(vmId))
            .toInt();
    }
    // Takes the id from the header record the window stands on, so it names the document last
    // started there, and it opens the window if there is none.
    int vmId() { return mottak().tblVaretemottakhode->fieldByName(T("VM_ID")).asInteger(); }
};

const char *kAlleredeMottatt = "Det er allerede gjort varemottak mot denne bestillingen.";

} // namespace

// Test functions build their own Fixture where they need a database, so orders and documents do
// not carry over between them. The environment is the one object they share.
class tst_Varemottak : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Test runs this once before the first test. The environment is in place before a
        // Fixture opens its database, and the Norwegian locale gives the decimal comma in expected
        // texts such as "80,00".
        env = std::make_unique<testsupport::TestEnvironment>();
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
        testsupport::nullstillProgramtilstand();
    }

    // Receipt mode: every line preset as delivered, nothing booked until the order is
    // saved; one line lowered books 7, the status and the cost prices together.
    void receiptModeBooksOnSave()
    {
        Fixture f;
        // The order price of A1 is 80 while the article's cost is 100, so a change of cost can be
        // told apart from no change. For B1 the two are both 10.
        f.ordre(10, 0, {{"A1", 5, 0, 80}, {"B1", 3, 0, 10}});
        TfrmBestilling &w = f.vindu(10);
        QVERIFY(w.ui->sbtnMottak->isEnabled());
        f.startMottak(w);
        QCOMPARE(f.prompt.texts(), QStringList{T("Har du fått varer fra Hafnor AS")});
        QVERIFY(w.bMottak);
        QVERIFY(w.bDoRedigeringsValg);
        QVERIFY(w.ui->stMottakMessage->isVisibleTo(&w));
        // Only "Levert" takes input.
        QAbstractItemModel *m = w.ui->dbgBestillingLinje->model();
        // Column 5 holds the delivered quantity. The same flag is tested again after the save,
        // when the column must be closed for input.
        QVERIFY(m->flags(m->index(0, 5)) & Qt::ItemIsEditable);
        for (int kol : {0, 1, 4})
            QVERIFY(!(m->flags(m->index(0, kol)) & Qt::ItemIsEditable));
        // The header is put in Edit when the mode starts, so that one post() of it can carry the
        // whole receipt.
        QCOMPARE(f.bm->tblBestilling->state(), platform::DatasetState::Edit);
        // Preset, not booked.
        QCOMPARE(f.lager("A1"), -1.0);
        QCOMPARE(f.levert(10), T("A1=5/0;B1=3/0"));
        platform::Table &l = *f.bm->tblBestillinglinje;
        // Lowers B1 from the preset 3 to 2. Posting the line must not move stock yet; that waits
        // for the header.
        QVERIFY(l.locate(T("BL_VA_ID"), T("B1")));
        l.edit();
        l.fieldByName(T("BL_LEVERT")).setValue(2);
        l.post();
        QCOMPARE(f.lager("B1"), -1.0);
        f.bm->tblBestilling->post();
        // 5 of A1 and 2 of B1 make 7. B1 is one short of its 3, so the order ends as partly
        // delivered, status 1, and not as fully delivered, status 3.
        QCOMPARE(f.lager("A1") + f.lager("B1"), 7.0);
        QCOMPARE(f.levert(10), T("A1=5/5;B1=3/2"));
        QCOMPARE(f.status(10), 1);
        QVERIFY(!f.verdi(T("select be_mottattdato from bestilling where be_id = 10")).isNull());
        // The cost follows the receipt (nothing else in stock).
        QCOMPARE(f.kost("A1"), 80.0);
        QVERIFY(!w.bMottak);
        QVERIFY(!w.ui->stMottakMessage->isVisibleTo(&w));
        QVERIFY(!(m->flags(m->index(0, 5)) & Qt::ItemIsEditable));
    }

    // Cancelling the header drops the preset: nothing booked, still registered.
    void receiptModeCancelBooksNothing()
    {
        Fixture f;
        f.ordre(10, 0, {{"A1", 5, 0, 80}, {"B1", 3, 0, 10}});
        TfrmBestilling &w = f.vindu(10);
        f.startMottak(w);
        // The cancel has to undo more than the header: the window leaves the mode, MottakPaagaar()
        // turns false and the line dataset goes back from the preset 5 to 0.
        f.bm->tblBestilling->cancel();
        QCOMPARE(f.status(10), 0);
        QCOMPARE(f.levert(10), T("A1=5/0;B1=3/0"));
        QCOMPARE(f.lager("A1"), -1.0);
        QCOMPARE(f.kost("A1"), 100.0);
        QVERIFY(!w.bMottak);
        QVERIFY(!f.bm->MottakPaagaar());
        QCOMPARE(f.bm->tblBestillinglinje->fieldByName(T("BL_LEVERT")).asFloat(), 0.0);
        // The order can be received later.
        f.startMottak(w);
        f.bm->tblBestilling->post();
        QCOMPARE(f.levert(10), T("A1=5/5;B1=3/3"));
        QCOMPARE(f.status(10), 3);
    }

    // A save the server refuses books nothing and keeps the receipt; a retry books once.
    void receiptModeRefusedSaveThenRetry()
    {
        Fixture f;
        f.ordre(10, 0, {{"A1", 5, 0, 80}});
        // The trigger looks in the table nekt on each update, so deleting that one row later lifts
        // the refusal without touching the trigger. It guards only the order header, which means
        // that lines, stock and cost must be held back or rolled back along with it.
        f.c().execScript(QStringLiteral(
            "create table nekt (x int);"
            "insert into nekt values (1);"
            "create function nekt_bestilling() returns trigger language plpgsql as $$"
            " begin if exists (select 1 from nekt) then raise exception 'nektet'; end if;"
            " return new; end $$;"
            "create trigger nekt_bestilling before update on bestilling for each row"
            " execute function nekt_bestilling();"));
        TfrmBestilling &w = f.vindu(10);
        f.startMottak(w);
        QVERIFY_THROWS_EXCEPTION(platform::Error, f.bm->tblBestilling->post());
        QCOMPARE(f.levert(10), T("A1=5/0"));
        QCOMPARE(f.lager("A1"), -1.0);
        QCOMPARE(f.status(10), 0);
        QCOMPARE(f.kost("A1"), 100.0);
        // After a refusal the mode and the Edit state must survive, because the retry below is
        // simply another post() of the same header, with no new start of the receipt.
        QVERIFY(w.bMottak);
        QCOMPARE(f.bm->tblBestilling->state(), platform::DatasetState::Edit);
        f.c().exec(QStringLiteral("delete from nekt"));
        f.bm->tblBestilling->post();
        QCOMPARE(f.levert(10), T("A1=5/5"));
        // 5 and not 10: the refused attempt left nothing behind that the retry could add to.
        QCOMPARE(f.lager("A1"), 5.0);
        QCOMPARE(f.status(10), 3);
        QCOMPARE(f.kost("A1"), 80.0);
    }

    // Another workstation received the order first (in receipt mode, or by a receipt
    // document): this save books nothing and says so.
    void receiptModeAfterAnotherWorkstation_data()
    {
        QTest::addColumn<bool>("skjema");
        QTest::newRow("mottaksmodus") << false;
        QTest::newRow("varemottak skjema") << true;
    }
    void receiptModeAfterAnotherWorkstation()
    {
        QFETCH(bool, skjema);
        Fixture f;
        f.ordre(10, 0, {{"A1", 5, 0, 80}, {"B1", 3, 0, 10}});
        TfrmBestilling &w = f.vindu(10);
        f.startMottak(w);
        // The receipt document takes 2 of the 5 A1 and is booked over the other connection, so
        // this window's order dataset still holds its older picture of the order.
        if (skjema) {
            TVareMottak &m = f.mottak();
            m.NyttMottak(10, 100);
            m.LeggTilLinje(T("A1"), 2);
            TVareMottak::Bokfoer(f.annen(), f.vmId(), false, false);
        } else {
            // The other workstation's save: its lines and status in one unit of work.
            platform::Transaction tx(f.annen());
            // Locks the order row before the lines and the status change, so both become visible
            // to others together at the commit.
            f.annen().exec(QStringLiteral("select 1 from bestilling where be_id = 10 for update"));
            f.annen().exec(QStringLiteral("update bestillinglinje set bl_levert = bl_bestilt"
                                          " where bl_be_id = 10"));
            f.annen().exec(QStringLiteral("update bestilling set be_status = 3 where be_id = 10"));
            tx.commit();
        }
        // Read after the other workstation is done, so the comparison below measures the effect of
        // this save alone, whatever the other one did to the stock.
        const double a1 = f.lager("A1");
        f.prompt.clear();
        // Unlike a save the server refuses, this one ends the receipt: the message is shown
        // through the prompt, the exception carries no second one, and the header falls back to
        // Browse with the mode off.
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, f.bm->tblBestilling->post());
        QCOMPARE(f.prompt.texts(), QStringList{T(kAlleredeMottatt)});
        QCOMPARE(f.lager("A1"), a1);
        QCOMPARE(f.levert(10), skjema ? T("A1=5/2;B1=3/0") : T("A1=5/5;B1=3/3"));
        QVERIFY(!w.bMottak);
        QVERIFY(!f.bm->MottakPaagaar());
        QCOMPARE(f.bm->tblBestilling->state(), platform::DatasetState::Browse);
    }

    // A second "Varemottak" on a partly delivered order leads to a receipt document with
    // one line per order line.
    void secondReceiptOpensTheGoodsReceiptWindow()
    {
        Fixture f;
        // Status 1 with 2 of 5 and 3 of 3 delivered is the state in which receipt mode is no
        // longer offered. Two answers are queued, for the usual question and for the one that
        // offers the receipt window.
        f.ordre(10, 1, {{"A1", 5, 2, 80}, {"B1", 3, 3, 10}});
        TfrmBestilling &w = f.vindu(10);
        f.prompt.answer(Button::Yes);
        f.prompt.answer(Button::Yes);
        w.sbtnMottakClick();
        QCOMPARE(f.prompt.texts(),
                 (QStringList{T("Har du fått varer fra Hafnor AS"),
                              T("Det er allerede gjort varemottak mot denne bestillingen. Videre "
                                "varemottak gjøres via eget varemottakskjema, vil du motta varer "
                                "nå?")}));
        QVERIFY(!w.bMottak);
        QVERIFY(frmVareMottak);
        TVareMottak &m = *frmVareMottak->dm();
        QCOMPARE(m.BeId(), 10);
        QCOMPARE(m.tblVaretemottakhode->fieldByName(T("VM_AV_KU_ID")).asInteger(), 100);
        // B1 is fully delivered and still gets a line. Both lines start at 0, unlike receipt mode,
        // where the quantities are preset.
        QCOMPARE(m.tblVareMottakLinje->rowCount(), 2);
        QCOMPARE(f.verdi(T("select string_agg(vml_va_id || '=' || vml_mottak_antall, ';' order by"
                           " vml_id) from varemottaklinje where vml_vm_id = %1")
                             .arg(f.vmId()))
                     .toString(),
                 T("A1=0;B1=0"));
        QCOMPARE(frmVareMottak->ui->Label1->text(), T("Legg inn dellevering på det du ha mottatt nå."));
        QCOMPARE(frmVareMottak->ui->btnOppdater->text(), T("Oppdater bestilling"));
        // Column 4 is shown for a receipt against an order and hidden for a free one, as
        // freeReceipt() checks.
        QVERIFY(!frmVareMottak->ui->dbgTellelinjeNy->isColumnHidden(4));
        QCOMPARE(frmVareMottak->ui->dbgTellelinjeNy->model()->headerData(5, Qt::Horizontal).toString(),
                 T("Antall mottatt nå"));
        // "Sum tidligere mottatt" of A1 is 2; 3 more complete the order.
        platform::Query &l = *m.tblVareMottakLinje;
        l.first();
        QCOMPARE(l.fieldByName(T("AltMottatt")).asFloat(), 2.0);
        // The price is the order line's 80 and not the article's cost of 100.
        QCOMPARE(l.fieldByName(T("Vare")).asString(), T("A1 (Kostpris: 80,00)"));
        l.edit();
        // The quantity is what arrived now, not a new total: 2 from before plus 3 gives 5 of 5,
        // and with B1 already complete the order goes to status 3.
        l.fieldByName(T("VML_MOTTAK_ANTALL")).setValue(3);
        l.post();
        f.prompt.clear();
        frmVareMottak->btnOppdaterClick();
        QVERIFY2(f.prompt.texts().isEmpty(), qPrintable(f.prompt.texts().join(T("|"))));
        QCOMPARE(f.levert(10), T("A1=5/5;B1=3/3"));
        QCOMPARE(f.status(10), 3);
        QCOMPARE(f.lager("A1"), 5.0); // 2 came in with the first delivery
        QCOMPARE(f.vmStatus(f.vmId()), 1);
        QVERIFY(!frmVareMottak->ui->btnOppdater->isEnabled());
    }

    // A free receipt adds to the department's stock, making the row where there was none;
    // booked, the document is locked.
    void freeReceipt()
    {
        Fixture f;
        f.c().exec(QStringLiteral("insert into beholdning (bh_va_id, bh_av_ku_id, bh_antall)"
                                  " values ('A1', 100, 1)"));
        TVareMottak &m = f.mottak();
        // Without an order the department comes from the shop's settings, here 100.
        m.NyttMottak();
        QCOMPARE(m.tblVaretemottakhode->fieldByName(T("VM_AV_KU_ID")).asInteger(), 100);
        QCOMPARE(frmVareMottak->ui->btnOppdater->text(), T("Oppdater beholdning"));
        QVERIFY(frmVareMottak->ui->dbgTellelinjeNy->isColumnHidden(4));
        m.LeggTilLinje(T("A1"), 5);
        m.LeggTilLinje(T("C1"), 2);
        // LeggTilLinje() leaves the new line current, so this reads C1. With no order behind it,
        // the text uses the article's own name and its cost of 55.
        QCOMPARE(m.tblVareMottakLinje->fieldByName(T("Vare")).asString(),
                 T("OLJEFILTER (Kostpris: 55,00)"));
        frmVareMottak->btnOppdaterClick();
        // A1 had 1 in stock and gets 5, which makes 6. C1 had no stock row, so its 2 also proves
        // that the row is created.
        QCOMPARE(f.lager("A1"), 6.0);
        QCOMPARE(f.lager("C1"), 2.0);
        QCOMPARE(f.vmStatus(f.vmId()), 1);
        QCOMPARE(m.tblVaretemottakhode->fieldByName(T("VM_STATUS_TEKST")).asString(), T("Oppdatert"));
        QVERIFY(!frmVareMottak->ui->btnOppdater->isEnabled());
        // Booking again is impossible.
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 TVareMottak::Bokfoer(f.annen(), f.vmId(), false, false));
        QCOMPARE(f.lager("A1"), 6.0);
        // Its lines stay as booked.
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, m.tblVareMottakLinje->edit());
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, m.tblVareMottakLinje->deleteRecord());
        QCOMPARE(f.verdi(T("select count(*) from varemottaklinje")).toInt(), 2);
        // A booked document is not deleted.
        f.prompt.clear();
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, m.tblVaretemottakhode->deleteRecord());
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Du kan ikke slette et varemottak som har status oppdatert!")});
    }

    // Lines: unknown numbers, second numbers, articles outside the order.
    void linesChecked()
    {
        Fixture f;
        f.ordre(10, 1, {{"A1", 5, 2, 80}});
        TVareMottak &m = f.mottak();
        m.NyttMottak(10, 100);
        f.prompt.clear();
        platform::Query &l = *m.tblVareMottakLinje;
        l.append();
        // The check runs when the field is set, not at post(), so the exception comes out of
        // setValue() and the record stays in append for the next attempt.
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort,
                                 l.fieldByName(T("VML_VA_ID")).setValue(T("ZZ")));
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Varenummer ZZ finnes ikke i databasen.\r\nDu må registrere varen "
                               "i varearkivet før du bruker den på en ordre")});
        // A1-2 is the second number of A1. The field replaces it with the main number, so the
        // stored line refers to va_id.
        l.fieldByName(T("VML_VA_ID")).setValue(T("A1-2"));
        QCOMPARE(l.fieldByName(T("VML_VA_ID")).asString(), T("A1"));
        // Drops the half-made line, so that LeggTilLinje() begins from a clean dataset.
        l.cancel();
        f.prompt.clear();
        // B1 exists in the article table but not on order 10, so this is a different refusal from
        // that of the unknown ZZ.
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, m.LeggTilLinje(T("B1"), 1));
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Finner ikke varen i bestillingen, kan kun motta varer som ligger "
                               "i bestillingen!")});
        QVERIFY(m.NewRecord);
        QCOMPARE(f.verdi(T("select count(*) from varemottaklinje")).toInt(), 0);
    }

    // One article on two lines of the order: the receipt fills them by line, the rest on
    // the last.
    void oneArticleOnTwoLines_data()
    {
        QTest::addColumn<double>("antall");
        QTest::addColumn<QString>("levert");
        QTest::addColumn<int>("status");
        // With 3 and 2 ordered, a receipt of 5 gives 3 to the first line and 2 to the second. A
        // receipt of 2 stops on the first, which leaves status 1. A receipt of 7 gives 3 to the
        // first and the remaining 4 to the last, 2 more than ordered.
        QTest::newRow("5 fyller begge") << 5.0 << "A1=3/3;A1=2/2" << 3;
        QTest::newRow("2 paa den forste") << 2.0 << "A1=3/2;A1=2/0" << 1;
        QTest::newRow("7 resten paa siste") << 7.0 << "A1=3/3;A1=2/4" << 3;
    }
    void oneArticleOnTwoLines()
    {
        QFETCH(double, antall);
        QFETCH(QString, levert);
        QFETCH(int, status);
        Fixture f;
        f.ordre(10, 0, {{"A1", 3, 0, 80}, {"A1", 2, 0, 80}});
        TVareMottak &m = f.mottak();
        m.NyttMottak(10, 100);
        m.LeggTilLinje(T("A1"), antall);
        TVareMottak::Bokfoer(f.c(), f.vmId(), false, false);
        QCOMPARE(f.levert(10), levert);
        // Stock takes the whole received quantity, including the surplus over what was ordered: 7
        // in the last row, although the order asked for 5.
        QCOMPARE(f.lager("A1"), antall);
        QCOMPARE(f.status(10), status);
    }

    // Two workstations press "Oppdater" on the same document: one books, the other is
    // told and books nothing.
    void twoWorkstationsBookOnce()
    {
        Fixture f;
        f.ordre(10, 0, {{"A1", 5, 0, 80}});
        TVareMottak &m = f.mottak();
        m.NyttMottak(10, 100);
        m.LeggTilLinje(T("A1"), 4);
        // The other workstation books the document while this window still shows it as open, so
        // the button below can be pressed on a stale picture.
        TVareMottak::Bokfoer(f.annen(), f.vmId(), false, false);
        f.prompt.clear();
        frmVareMottak->btnOppdaterClick();
        QCOMPARE(f.prompt.texts(), QStringList{T("Varemottaket er allerede oppdatert.")});
        QCOMPARE(f.levert(10), T("A1=5/4"));
        // 4 and not 8 shows that the second press added nothing. The button is disabled afterwards
        // because the window has learnt that the document is booked.
        QCOMPARE(f.lager("A1"), 4.0);
        QVERIFY(!frmVareMottak->ui->btnOppdater->isEnabled());
    }

    // A failure in the cost-price step books nothing and leaves the document open; the
    // retry books once.
    void costPriceFailureRollsBack()
    {
        Fixture f;
        f.ordre(10, 0, {{"A1", 5, 0, 80}});
        // The refusal sits on updates of vare, the cost step, while order lines, stock and
        // document status live in other tables. Their unchanged values further down therefore show
        // that the booking is one unit of work.
        f.c().execScript(QStringLiteral(
            "create table nekt (x int);"
            "insert into nekt values (1);"
            "create function nekt_vare() returns trigger language plpgsql as $$"
            " begin if exists (select 1 from nekt) then raise exception 'nektet'; end if;"
            " return new; end $$;"
            "create trigger nekt_vare before update on vare for each row"
            " execute function nekt_vare();"));
        TVareMottak &m = f.mottak();
        m.NyttMottak(10, 100);
        m.LeggTilLinje(T("A1"), 5);
        f.prompt.clear();
        // The button handler turns the failure into a message, so no exception reaches the test.
        // The button stays enabled, because the same document is to be tried again.
        frmVareMottak->btnOppdaterClick();
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Ukjent feil ved oppdatering av bestilling/beholdning! Logg ut av "
                               "Molvex og inn igjen, og forsøk på nytt!")});
        QCOMPARE(f.levert(10), T("A1=5/0"));
        QCOMPARE(f.lager("A1"), -1.0);
        QCOMPARE(f.status(10), 0);
        QCOMPARE(f.vmStatus(f.vmId()), 0);
        QVERIFY(frmVareMottak->ui->btnOppdater->isEnabled());
        f.c().exec(QStringLiteral("delete from nekt"));
        f.prompt.clear();
        frmVareMottak->btnOppdaterClick();
        QVERIFY2(f.prompt.texts().isEmpty(), qPrintable(f.prompt.texts().join(T("|"))));
        QCOMPARE(f.levert(10), T("A1=5/5"));
        QCOMPARE(f.lager("A1"), 5.0);
        QCOMPARE(f.status(10), 3);
        QCOMPARE(f.kost("A1"), 80.0);
        QCOMPARE(f.vmStatus(f.vmId()), 1);
    }

    // The hand-held terminal's reading: known numbers of the order become lines in one
    // go, the rest are listed; the file is moved aside.
    void terminalReading()
    {
        Fixture f;
        const QString prog = platform::installationFolder() + QLatin1Char('/');
        QDir().mkpath(prog);
        Installasjon().ProgramPath = prog;
        Installasjon().DataFraTerminalOnlyPath = prog;
        Installasjon().DataFraTerminalPath = prog + T("Datafraterminal.txt");
        QFile bat(prog + T("terminal.bat"));
        QVERIFY(bat.open(QIODevice::WriteOnly));
        bat.close();
        QFile data(Installasjon().DataFraTerminalPath);
        QVERIFY(data.open(QIODevice::WriteOnly));
        // One row per outcome: A1 is on the order, NOPE is unknown, B1 is known but not on the
        // order, A1-2 leads to A1 by its second number, and the last row has no number.
        data.write("A1,2\r\nNOPE,1\r\nB1,1\r\nA1-2,3\r\n,4\r\n");
        data.close();
        testsupport::RecordingLauncher l;
        f.ordre(10, 0, {{"A1", 5, 0, 80}});
        TVareMottak &m = f.mottak();
        m.NyttMottak(10, 100);
        frmVareMottak->LesInnFraHandterminal();
        // The two readings of A1 stay separate lines of 2 and 3 and are not summed into 5.
        QCOMPARE(f.verdi(T("select string_agg(vml_va_id || '=' || vml_mottak_antall, ';' order by"
                           " vml_id) from varemottaklinje"))
                     .toString(),
                 T("A1=2;A1=3"));
        QCOMPARE(m.tblVareMottakLinje->rowCount(), 2);
        QFile feil(prog + T("Varenummer.txt"));
        QVERIFY(feil.open(QIODevice::ReadOnly));
        const QByteArray tekst = feil.readAll();
        // An article outside the order is listed together with an unknown one, in reading order.
        QVERIFY2(tekst.contains("NOPE\r\nB1"), tekst.constData());
        // With the file gone from its path, another reading cannot bring in the same quantities
        // twice.
        QVERIFY(!QFile::exists(Installasjon().DataFraTerminalPath));
    }

    // Labels: copies per line or per received item (halves to even).
    void labelCopies_data()
    {
        QTest::addColumn<double>("antall");
        QTest::addColumn<bool>("prMottatt");
        QTest::addColumn<int>("kopier");
        QTest::newRow("pr linje") << 7.0 << false << 1;
        // A half goes to the nearest even number: 2.5 gives 2 and 3.5 gives 4. A negative quantity
        // gives 0 copies, not a negative count.
        QTest::newRow("2.5") << 2.5 << true << 2;
        QTest::newRow("3.5") << 3.5 << true << 4;
        QTest::newRow("0.4") << 0.4 << true << 0;
        QTest::newRow("negativ") << -2.0 << true << 0;
    }
    void labelCopies()
    {
        QFETCH(double, antall);
        QFETCH(bool, prMottatt);
        QFETCH(int, kopier);
        QCOMPARE(TVareMottak::Etikettkopier(antall, prMottatt), kopier);
    }
    void labelsPrintedPerLine()
    {
        Fixture f;
        TVareMottak &m = f.mottak();
        m.NyttMottak();
        m.LeggTilLinje(T("A1"), 2.5);
        m.LeggTilLinje(T("B1"), 0.4);
        QTemporaryDir dir;
        const QString fil = dir.filePath(T("Vareetikett.VET"));
        frmVareMottak->Etikettfil = [fil] { return fil; };
        // The path is valid but the file does not exist yet. The macro swallows the exception, so
        // the call is repeated below to read its message.
        QVERIFY_THROWS_EXCEPTION(platform::Error, frmVareMottak->SkrivEtiketter(false));
        try {
            frmVareMottak->SkrivEtiketter(false);
        } catch (const platform::Error &e) {
            QCOMPARE(e.message(), T("Finner ikke filen %1").arg(fil));
        }
        QFile ut(fil);
        QVERIFY(ut.open(QIODevice::WriteOnly));
        ut.close();
        QList<int> jobber;
        // Replaces the printing with a recorder of copy counts, so a job shows up as one number in
        // the list.
        frmVareMottak->SkrivEtikett = [&](int n, const QString &) { jobber << n; };
        frmVareMottak->SkrivEtiketter(false);
        QCOMPARE(jobber, (QList<int>{1, 1}));
        jobber.clear();
        frmVareMottak->SkrivEtiketter(true);
        // Counted per received item, 2.5 gives 2 copies and 0.4 gives 0. A line with no copies
        // sends no job, so the list has one entry and not {2, 0}.
        QCOMPARE(jobber, (QList<int>{2}));
    }

    // The cost-price correction takes a number with comma or point; anything else
    // changes nothing.
    void costPriceCorrection_data()
    {
        QTest::addColumn<QString>("svar");
        QTest::addColumn<double>("kost");
        QTest::newRow("komma") << "12,50" << 12.5;
        QTest::newRow("punktum") << "12.5" << 12.5;
        // 100 is the cost A1 was seeded with, so an answer that is no number must leave the
        // article as it was.
        QTest::newRow("tekst") << "tolv" << 100.0;
    }
    void costPriceCorrection()
    {
        QFETCH(QString, svar);
        QFETCH(double, kost);
        Fixture f;
        TVareMottak &m = f.mottak();
        m.NyttMottak();
        m.LeggTilLinje(T("A1"), 1);
        f.prompt.answerInput(svar);
        // The correction applies to the article of the current line, here the A1 just added, and
        // is written to the article's cost price.
        frmVareMottak->KostprisDblClick();
        QCOMPARE(f.kost("A1"), kost);
    }

    // Centrally managed: the head office says whether the shipment is ready; a line
    // without price blocks; the internal order's quantity is capped.
    void centrallyManaged()
    {
        Fixture f(true);
        testsupport::CentralDatabase hk;
        // The shop is pointed at the head-office database first; the settings are then closed and
        // opened again so that ConnectUlmaro() works from fresh values.
        hk.pointShop(f.c());
        f.dm->tblInnstill->close();
        f.dm->tblInnstill->open();
        f.dm->ConnectUlmaro();
        QVERIFY(f.dm->dbUlmaro->isOpen());
        // Order 10 gets the answer 0, not ready. Line id 1201 is the first line of order 12, of
        // which the head office has delivered 3.
        hk.exec(QStringLiteral("insert into mvx_ordrestatus values (10, 0);"
                               "insert into internkundekasse (ikk_ik_ku_id, ikk_aktiv) values (40, 1);"
                               "insert into ordrelinje (ol_id, ol_levert) values (1201, 3);"));
        f.ordre(10, 0, {{"A1", 5, 0, 80}});
        f.ordre(11, 0, {{"A1", 5, 0, 0}});
        f.ordre(12, 0, {{"A1", 5, 0, 80}});
        TfrmBestilling &w = f.vindu(10);
        f.prompt.clear();
        // No answer is queued, because the click must stop before the usual question; the one text
        // recorded is the refusal.
        w.sbtnMottakClick();
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Bestillingen er ikke klar for varemottak ennå. Tyder på at "
                               "avsender ikke har ferdigmeldt forsendelsen ennå! Sjekk med "
                               "avsender.")});
        QVERIFY(!w.bMottak);
        VisBestilling(11);
        f.prompt.clear();
        w.sbtnMottakClick();
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Du kan ikke starte varemottak uten at alle bestillingslinger har "
                               "en kostpris!")});
        QVERIFY(!w.bMottak);
        // Order 12 has no answer: ready. The head office delivered 3 of its line.
        VisBestilling(12);
        f.prompt.clear();
        f.startMottak(w);
        QVERIFY(w.bMottak);
        // The preset is the head office's 3 and not the 5 ordered, as it would be in a shop that
        // runs itself.
        QCOMPARE(f.bm->tblBestillinglinje->fieldByName(T("BL_LEVERT")).asFloat(), 3.0);
        platform::Table &l = *f.bm->tblBestillinglinje;
        l.edit();
        // The cap works as the field is set: 5 is cut to 3 before the line is posted.
        l.fieldByName(T("BL_LEVERT")).setValue(5);
        QCOMPARE(l.fieldByName(T("BL_LEVERT")).asFloat(), 3.0);
        l.post();
        f.bm->tblBestilling->post();
        QCOMPARE(f.levert(12), T("A1=5/3"));
        // The order closes with status 3 although 3 of 5 were delivered. In the shop-run case of
        // receiptModeBooksOnSave(), 2 of 3 left the order at status 1.
        QCOMPARE(f.status(12), 3);
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output is included after it.
QTEST_MAIN(tst_Varemottak)
#include "tst_varemottak.moc"
