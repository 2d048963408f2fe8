/*
 * Tests purchase orders, their lines, the cost price and the supplier card on a PostgreSQL
 * database, through the data modules the program itself uses. Apart from the status texts, each
 * test builds its own Fixture, which loads the kButikk rows and creates the supplier and order
 * modules. A typical test inserts an order by SQL, opens the tables on it, changes a field, posts
 * or deletes, and then compares database rows, dataset fields and dialog texts. Answers to dialogs
 * must be queued before the action that asks, because the dialog runs inside that action. Much of
 * the work happens in the datasets' own events, so setting a field can already look things up,
 * show a message or throw.
 */
#include "articles/FinnEan.h"
#include "centraldatabase.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Maindatamodule.h"
#include "ordretestcontext.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "programtilstand.h"
#include "purchasing/BestillingDataModule.h"
#include "purchasing/LeverandorDataModule.h"
#include "purchasing/frmLeverandor.h"
#include "purchasing/frmVelgVare.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "ui_frmLeverandor.h"
#include "ui_frmVelgVare.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <memory>

using platform::Button;

namespace {

QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Two departments, a supplier, an article group with a cost factor and four articles:
// A1 with the second number A1-2, A2 with a standard price, B1 and B2 sharing DUP.
const char *kButikk = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Egen avdeling'), (200, 'Lager 2')
  on conflict do nothing;
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1), (200, 2, 1)
  on conflict do nothing;
update innstill set in_av_ku_id = 100;
insert into leverandor (le_id, le_navn, le_skjul) values (40, 'Hafnor AS', 0),
  (41, 'Romnes Skien', 0);
insert into varegruppe (vg_id, vg_navn, vg_innprisfaktor) values (5, 'Deler', 0.8);
insert into vare (va_id, va_navn, va_vg_id, va_le_id, va_prisinn, va_prisut, va_stdpris,
  va_lagerstyres, va_aktiv, va_id2) values
  ('A1', 'BREMSEKLOSS', 5, 40, 100, 200, 0, 1, 1, 'A1-2'),
  ('A2', 'OLJEFILTER', 5, 40, 50, 90, 120, 1, 1, null),
  ('B1', 'VISKER KORT', 5, 40, 10, 20, 0, 1, 1, 'DUP'),
  ('B2', 'VISKER LANG', 5, 41, 11, 21, 0, 1, 1, 'DUP');
delete from beholdning;
)";

// Holds the open database and the two modules for one test. The unique_ptrs own the modules; the
// global pointers of the same types are borrowed and must be set and cleared together with them.
struct Fixture : testsupport::OrdreTestModuler
{
    testsupport::ScriptedPrompt prompt;
    testsupport::FriskProgramtilstand friskTilstand;
    std::unique_ptr<TLeverandorDataModule> lm;
    std::unique_ptr<TBestillingDataModule> bm;
    Fixture()
    {
        openMain(QString::fromUtf8(kButikk));
        dm->tblInnstill->open();
        lm = std::make_unique<TLeverandorDataModule>();
        LeverandorDataModule = lm.get();
        bm = std::make_unique<TBestillingDataModule>();
        BestillingDataModule = bm.get();
    }
    // A global is cleared before its module is destroyed, so nothing can reach a dead one through
    // it. The modules go in the reverse order of their making, and the connection is closed last
    // because their tables work on it.
    ~Fixture()
    {
        BestillingDataModule = nullptr;
        bm.reset();
        LeverandorDataModule = nullptr;
        lm.reset();
        close();
    }
    // The connection of the main data module. Tests that act as another workstation, or watch from
    // outside, go through db.connection() instead.
    platform::Connection &c() { return *dm->dbMain; }
    // An order of supplier 40 in department 100 with its lines (ordered, delivered).
    void ordre(int beId, int status, const QList<QPair<double, double>> &linjer,
               const QString &va = QStringLiteral("A1"))
    {
        // Plain SQL, so none of the datasets' checks and events run. That lets a test start from a
        // state the model would itself refuse or recompute, such as status 3 with goods still
        // missing.
        c().exec(QStringLiteral("insert into bestilling (be_id, be_av_ku_id, be_le_id, be_dato,"
                                " be_status) values (:be, 100, 40, localtimestamp, :st)"),
                 {{QStringLiteral("be"), beId}, {QStringLiteral("st"), status}});
        // Line ids are the order number times 100 plus a running number from 1: order 10 gets
        // 1001, 1002 and so on. internalReceiptCappedByTheHeadOffice depends on 1001. The scheme
        // holds up to 100 lines; a 101st line of order 10 would take 1101, the first of order 11.
        int n = 0;
        for (const auto &[bestilt, levert] : linjer)
            c().exec(QStringLiteral("insert into bestillinglinje (bl_id, bl_be_id, bl_va_id,"
                                    " bl_bestilt, bl_levert, bl_status) values"
                                    " (:id, :be, :va, :b, :l, 0)"),
                     {{QStringLiteral("id"), beId * 100 + ++n},
                      {QStringLiteral("be"), beId},
                      {QStringLiteral("va"), va},
                      {QStringLiteral("b"), bestilt},
                      {QStringLiteral("l"), levert}});
    }
    // The header is placed on the order before the lines are opened, so that the line table shows
    // the lines of that order.
    void apne(int beId)
    {
        bm->tblBestilling->open();
        QVERIFY(bm->tblBestilling->locate(QStringLiteral("BE_ID"), beId));
        bm->tblBestillinglinje->open();
    }
    // Reads the database and not the dataset, so it proves what was saved. A missing order also
    // gives 0, the same as a registered one, so tests that delete count the rows too.
    int status(int beId)
    {
        return c()
            .scalar(QStringLiteral("select be_status from bestilling where be_id = :be"),
                    {{QStringLiteral("be"), beId}})
            .toInt();
    }
    // Gives -1 when the department has no stock row for the article, to tell that from a row with
    // 0.
    double beholdning(const QString &va, int avd)
    {
        const QVariant v = c().scalar(QStringLiteral("select bh_antall from beholdning"
                                                     " where bh_va_id = :va and bh_av_ku_id = :a"),
                                      {{QStringLiteral("va"), va}, {QStringLiteral("a"), avd}});
        return v.isValid() ? v.toDouble() : -1;
    }
    double kost(const QString &va)
    {
        return c()
            .scalar(QStringLiteral("select va_prisinn from vare where va_id = :va"),
                    {{QStringLiteral("va"), va}})
            .toDouble();
    }
};

using Linjer = QList<QPair<double, double>>;

// The purchase-order window as far as the model asks it: receiving or not.
struct Mottaksvindu : IBestillingVindu
{
    // Starts in receiving, so the model treats a change of the delivered quantity as a receipt
    // from the first edit.
    bool mottak = true;
    // A count and not a flag, so that a test can demand exactly one call.
    int avsluttet = 0;
    bool IMottak() const override { return mottak; }
    // Leaves receiving as well as counting, so a later IMottak() answers no.
    void EndMottak() override
    {
        ++avsluttet;
        mottak = false;
    }
    void OppdaterLinjeRedigering() override {}
    void OppdaterKnapper() override {}
    void LeverandorRedigerbar(bool) override {}
    void LinjeHandlinger(bool) override {}
};

// Typed as the clerk types it, and left.
void skriv(QLineEdit *e, const QString &text)
{
    // Selecting the old text first makes the typed text replace it. The keys go through the
    // widget, but neither Enter nor a loss of focus follows, so editingFinished is emitted by hand
    // to finish the entry.
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
    Q_EMIT e->editingFinished();
}

} // namespace

class tst_Bestilling : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    // Statuses 1 and 3 are worked out anew when the order is saved: 3 when no line lacks goods,
    // otherwise 1. With {5,5} and {2,1} the second line is one short, which gives 1; an order
    // without lines lacks nothing and gives 3. The rows starting at 0, 2, 4 and 42 keep their
    // status although their line is fully delivered.
    void statusOnSave_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<Linjer>("linjer");
        QTest::addColumn<int>("forventet");
        QTest::newRow("alt levert") << 1 << Linjer{{5, 5}, {2, 2}} << 3;
        QTest::newRow("en mangler") << 1 << Linjer{{5, 5}, {2, 1}} << 1;
        QTest::newRow("ingen linjer") << 1 << Linjer{} << 3;
        QTest::newRow("levert blir delvis") << 3 << Linjer{{4, 1}} << 1;
        QTest::newRow("sendt beholdes") << 2 << Linjer{{5, 5}} << 2;
        QTest::newRow("sendt HK beholdes") << 42 << Linjer{{5, 5}} << 42;
        QTest::newRow("slettet beholdes") << 4 << Linjer{{5, 5}} << 4;
        QTest::newRow("registrert beholdes") << 0 << Linjer{{5, 5}} << 0;
    }
    void statusOnSave()
    {
        QFETCH(int, start);
        QFETCH(Linjer, linjer);
        QFETCH(int, forventet);
        Fixture f;
        f.ordre(7, start, linjer);
        f.apne(7);
        // Only the free text is changed, so a new status can come from nothing but the saving
        // itself.
        f.bm->tblBestilling->edit();
        f.bm->tblBestilling->fieldByName(QStringLiteral("BE_FRITEKST")).setValue(T("lagret"));
        f.bm->tblBestilling->post();
        QCOMPARE(f.status(7), forventet);
        // The text field must follow in the open dataset, without a refresh.
        QCOMPARE(f.bm->tblBestilling->fieldByName(QStringLiteral("STATUSTEKST")).asString(),
                 TBestillingDataModule::StatusTekst(forventet));
    }

    // Four of five are missing, which would normally mean 1. In centrally managed operation an
    // internal order counts as delivered anyway, and the second call on the same row shows that
    // IsInternalOrder decides it.
    void internalOrderIsDeliveredAtTheHeadOffice()
    {
        Fixture f;
        f.ordre(8, 1, {{5, 1}});
        Driftsmodus().UlmaroStyrt = true;
        f.bm->IsInternalOrder = true;
        QCOMPARE(f.bm->OppdaterStatus(8), 3);
        f.bm->IsInternalOrder = false;
        QCOMPARE(f.bm->OppdaterStatus(8), 1);
    }

    // The function is static and needs neither database nor Fixture. A number it does not know,
    // here 7, gives a text of its own and not an empty string.
    void statusTexts()
    {
        QCOMPARE(TBestillingDataModule::StatusTekst(0), T("Registrert"));
        QCOMPARE(TBestillingDataModule::StatusTekst(1), T("Delvis levert"));
        QCOMPARE(TBestillingDataModule::StatusTekst(2), T("Skrevet ut/sendt"));
        QCOMPARE(TBestillingDataModule::StatusTekst(3), T("Levert"));
        QCOMPARE(TBestillingDataModule::StatusTekst(4), T("Slettet"));
        QCOMPARE(TBestillingDataModule::StatusTekst(42), T("Bestilling sendt til HK."));
        QCOMPARE(TBestillingDataModule::StatusTekst(7), T("Ukjent"));
    }

    void headerNeedsSupplier()
    {
        Fixture f;
        f.bm->tblBestilling->open();
        f.bm->tblBestilling->append();
        // These values are there right after append, before anything is typed; 100 is the
        // department set in innstill by kButikk.
        QCOMPARE(f.bm->tblBestilling->fieldByName(QStringLiteral("BE_STATUS")).asInteger(), 0);
        QCOMPARE(f.bm->tblBestilling->fieldByName(QStringLiteral("BE_AV_KU_ID")).asInteger(), 100);
        // A plain try and catch, because the message is compared and not just the type of the
        // exception.
        try {
            f.bm->tblBestilling->post();
            QFAIL("saved without a supplier");
        } catch (const platform::Error &e) {
            QCOMPARE(e.message(), T("Du må velge en leverandør"));
        }
        // A number chosen by the caller is used once.
        f.bm->tblBestilling->cancel();
        f.bm->Mvx_BestNr = 555;
        f.bm->tblBestilling->append();
        QCOMPARE(f.bm->tblBestilling->fieldByName(QStringLiteral("BE_ID")).asInteger(), 555);
        // The append has taken the number and put the mark for "none chosen" back, so 555 cannot
        // go to a second order.
        QCOMPARE(f.bm->Mvx_BestNr, -1);
    }

    // The stock includes the goods just received, so what was there before is lager minus antall.
    // First row: (20·100 + 10·120)/30 = 106.67, rounded to two decimals. Second row: the average
    // would be 100.33, but the change is under half a krone and the old price stays. With no
    // earlier stock the new price is taken whole. So it is with negative stock, where the formula
    // would give (-15·100 + 10·120)/-5 = 60.
    void costPrice_data()
    {
        QTest::addColumn<double>("gammel");
        QTest::addColumn<double>("lager");
        QTest::addColumn<double>("antall");
        QTest::addColumn<double>("pris");
        QTest::addColumn<double>("forventet");
        QTest::newRow("glidende snitt") << 100.0 << 30.0 << 10.0 << 120.0 << 106.67;
        QTest::newRow("under en halv krone") << 100.2 << 30.0 << 10.0 << 100.6 << 100.2;
        QTest::newRow("ingen mottatt") << 100.0 << 30.0 << 0.0 << 120.0 << 100.0;
        QTest::newRow("intet annet lager") << 100.0 << 10.0 << 10.0 << 120.0 << 120.0;
        QTest::newRow("negativt lager teller ikke") << 100.0 << -5.0 << 10.0 << 120.0 << 120.0;
    }
    void costPrice()
    {
        QFETCH(double, gammel);
        QFETCH(double, lager);
        QFETCH(double, antall);
        QFETCH(double, pris);
        QFETCH(double, forventet);
        Fixture f;
        f.c().exec(QStringLiteral("update vare set va_prisinn = :p where va_id = 'A1'"),
                   {{QStringLiteral("p"), gammel}});
        // The stock row is written before the call and holds the quantity after the receipt, as
        // OppdaterKostpris expects.
        f.c().exec(QStringLiteral("insert into beholdning (bh_va_id, bh_av_ku_id, bh_antall)"
                                  " values ('A1', 100, :a)"),
                   {{QStringLiteral("a"), lager}});
        f.bm->OppdaterKostpris(QStringLiteral("A1"), pris, antall);
        QCOMPARE(f.kost(QStringLiteral("A1")), forventet);
    }

    // Both receipts are already in the stock of 40, so each calculation takes 30 as the earlier
    // stock. The test holds the first one uncommitted until the second is seen waiting, which
    // makes the overlap certain and not a matter of timing.
    void costPriceOfTwoReceiptsAtOnce()
    {
        // 20 in stock at 100; two workstations book 10 at 120 and 10 at 130 (stock 40).
        Fixture f;
        f.c().execScript(QStringLiteral(
            "update vare set va_prisinn = 100 where va_id = 'A1';"
            "insert into beholdning (bh_va_id, bh_av_ku_id, bh_antall) values ('A1', 100, 40);"));
        const platform::ConnectionParameters p = f.db.parameters();
        // Keeps the first update, and with it the row lock, open until the commit further down.
        std::unique_ptr<platform::Transaction> tx = std::make_unique<platform::Transaction>(f.c());
        TBestillingDataModule::OppdaterKostpris(f.c(), QStringLiteral("A1"), 120, 10);
        QString feil;
        std::unique_ptr<QThread> annen(QThread::create([&] {
            // The thread opens a connection of its own, since a Qt database connection may be used
            // only in the thread that made it. An exception leaving the thread function would end
            // the program, so its text is carried out in feil.
            try {
                platform::Connection c2(QStringLiteral("kost-annen"));
                c2.setParameters(p);
                c2.open();
                TBestillingDataModule::OppdaterKostpris(c2, QStringLiteral("A1"), 130, 10);
            } catch (const std::exception &e) {
                feil = platform::errorText(e);
            }
        }));
        annen->start();
        // The second waits for the first one's lock.
        QTRY_VERIFY_WITH_TIMEOUT(
            f.db.connection()
                    .scalar(QStringLiteral("select count(*) from pg_stat_activity"
                                           " where datname = current_database()"
                                           " and wait_event_type = 'Lock'"))
                    .toInt() > 0,
            10000);
        // Releases the lock. The second update goes on from here and must now see the price the
        // first one wrote.
        tx->commit();
        tx.reset();
        // feil and the price may be read only when the thread has finished; the wait gives that
        // order.
        QVERIFY(annen->wait(10000));
        QCOMPARE(feil, QString());
        // (100·30 + 10·120)/40 = 105, then (105·30 + 10·130)/40 = 111.25: both count.
        QCOMPARE(f.kost(QStringLiteral("A1")), 111.25);
    }

    // A1 has no standard price, so its purchase price of 100 is used. A2 has one, and it goes
    // before the purchase price of 50: 120 times the group's factor 0.8 is 96.
    void articleOnLine_data()
    {
        QTest::addColumn<QString>("nr");
        QTest::addColumn<QString>("vaId");
        QTest::addColumn<double>("pris");
        QTest::newRow("hovednummer") << "A1"
                                     << "A1" << 100.0;
        QTest::newRow("varenr2 blir hovednummer") << "A1-2"
                                                  << "A1" << 100.0;
        QTest::newRow("standardpris ganger faktor") << "A2"
                                                    << "A2" << 96.0;
    }
    void articleOnLine()
    {
        QFETCH(QString, nr);
        QFETCH(QString, vaId);
        QFETCH(double, pris);
        Fixture f;
        f.ordre(9, 0, {});
        f.apne(9);
        f.bm->tblBestillinglinje->append();
        // The order is saved as a whole: a new line puts it in editing.
        QCOMPARE(f.bm->tblBestilling->state(), platform::DatasetState::Edit);
        // Setting the field runs the lookup at once: the number is replaced by the main number and
        // the price is filled in before the line is posted.
        f.bm->tblBestillinglinje->fieldByName(QStringLiteral("BL_VA_ID")).setValue(nr);
        QCOMPARE(f.bm->tblBestillinglinje->fieldByName(QStringLiteral("BL_VA_ID")).asString(),
                 vaId);
        QCOMPARE(f.bm->tblBestillinglinje->fieldByName(QStringLiteral("BL_PRIS")).asFloat(), pris);
        f.bm->tblBestillinglinje->post();
        // A single match is settled without asking the user.
        QCOMPARE(f.prompt.texts(), QStringList());
    }

    void unknownArticleIsRefused()
    {
        Fixture f;
        f.ordre(9, 0, {});
        f.apne(9);
        f.bm->tblBestillinglinje->append();
        // SilentAbort stops the operation after the user has been told, so the text is checked at
        // the prompt and not in the exception.
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort,
                                 f.bm->tblBestillinglinje->fieldByName(QStringLiteral("BL_VA_ID"))
                                     .setValue(QStringLiteral("FINNES")));
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Varenummer FINNES finnes ikke i databasen.\r\nDu må registrere "
                               "varen i varearkivet før du bruker den på en ordre")});
        // The refused number leaves the line open but without a usable article, so posting must
        // fail as well. The cancel then ends the edit and nothing has reached the table.
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, f.bm->tblBestillinglinje->post());
        f.bm->tblBestillinglinje->cancel();
        QCOMPARE(f.c().scalar(QStringLiteral("select count(*) from bestillinglinje")).toInt(), 0);
    }

    void severalMatchesOpenThePicker_data()
    {
        QTest::addColumn<int>("rad");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("vaId");
        QTest::newRow("andre valgt") << 1 << true << "B2";
        QTest::newRow("avbrutt") << 0 << false << "";
    }
    // DUP is the second number of both B1 and B2, so the lookup cannot choose alone. It is typed
    // here in lower case, which must match too.
    void severalMatchesOpenThePicker()
    {
        QFETCH(int, rad);
        QFETCH(bool, ok);
        QFETCH(QString, vaId);
        Fixture f;
        f.ordre(9, 0, {});
        f.apne(9);
        QStringList vist;
        // Registered before the field is set, because the picker opens and closes inside setValue.
        // The cast holds as long as the name frmVelgVare belongs to TfrmVelgVare.
        f.prompt.onDialog(QStringLiteral("frmVelgVare"), [&](QDialog &d) {
            auto &dlg = static_cast<TfrmVelgVare &>(d);
            vist << dlg.windowTitle();
            QTableWidget *g = dlg.ui->dbgVelgVare;
            for (int r = 0; r < g->rowCount(); ++r)
                vist << g->item(r, 0)->text() + QLatin1Char('/') + g->item(r, 5)->text();
            // The row is selected in the cancelled case as well, to show that a selection counts
            // only when the dialog is accepted.
            g->selectRow(rad);
            return ok ? QDialog::Accepted : QDialog::Rejected;
        });
        f.bm->tblBestillinglinje->append();
        try {
            f.bm->tblBestillinglinje->fieldByName(QStringLiteral("BL_VA_ID"))
                .setValue(QStringLiteral("dup"));
        } catch (const platform::SilentAbort &) {
            // The abort is allowed only after a cancelled picker; with a chosen row it fails the
            // test.
            QVERIFY(!ok);
        }
        QCOMPARE(vist, (QStringList{T("Velg Vare"), T("B1/Hafnor AS"), T("B2/Romnes Skien")}));
        if (ok) {
            QCOMPARE(f.bm->tblBestillinglinje->fieldByName(QStringLiteral("BL_VA_ID")).asString(),
                     vaId);
            // The purchase price of B2, which has no standard price; B1 would have given 10.
            QCOMPARE(f.bm->tblBestillinglinje->fieldByName(QStringLiteral("BL_PRIS")).asFloat(),
                     11.0);
        } else {
            // Cancelling the picker drops the new line altogether and does not leave it half
            // filled.
            QVERIFY(!f.bm->tblBestillinglinje->isEditing());
        }
    }

    void deleteRefused_data()
    {
        QTest::addColumn<bool>("sentral");
        QTest::addColumn<int>("start");
        QTest::addColumn<double>("levert");
        QTest::addColumn<QString>("melding");
        QTest::newRow("sendt") << false << 2 << 0.0
                               << T("Du kan ikke slette en bestilling som er sendt eller det er "
                                    "gjort varemottak på! Du kan sette bestillt lik levert og "
                                    "lagre bestillingen dersom meningen er å få bestilling over "
                                    "i status Levert/fullført.");
        QTest::newRow("sendt sentralt") << true << 2 << 0.0
                                        << T("Du kan ikke slette en bestilling som er sendt eller "
                                             "det er gjort varemottak på!");
        QTest::newRow("mottatt") << false << 0 << 2.0
                                 << T("Du kan ikke slette en bestilling der det er gjort "
                                      "varemottak! Du kan endre antall i kolonnen Bestillt lik "
                                      "antall i kolonne Levert dersom meningen er å få bestilling "
                                      "over i status Levert.");
        QTest::newRow("mottatt sentralt")
            << true << 0 << 2.0
            << T("Du kan ikke slette en bestilling der det er gjort varemottak!");
    }
    // An order is protected when it has been sent or when goods are received on it. The user is
    // asked first and refused after the yes, so two texts are expected. The central variants leave
    // out the advice about changing quantities. Afterwards both the line and the status must be as
    // before.
    void deleteRefused()
    {
        QFETCH(bool, sentral);
        QFETCH(int, start);
        QFETCH(double, levert);
        QFETCH(QString, melding);
        Fixture f;
        Driftsmodus().UlmaroStyrt = sentral;
        f.ordre(10, start, {{5, levert}});
        f.apne(10);
        f.prompt.answer(Button::Yes);
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, f.bm->tblBestilling->deleteRecord());
        QCOMPARE(f.prompt.texts(), (QStringList{T("Vil du slette bestillingen ?"), melding}));
        QCOMPARE(f.c().scalar(QStringLiteral("select count(*) from bestillinglinje")).toInt(), 1);
        QCOMPARE(f.status(10), start);
    }

    void deleteShowsTheNextOrder()
    {
        Fixture f;
        f.ordre(10, 0, {{5, 0}});
        f.ordre(11, 0, {{5, 0}});
        f.ordre(12, 0, {{5, 0}});
        // The middle one: the next is shown.
        f.apne(11);
        f.prompt.answer(Button::Yes);
        // deleteRecord throws even when the order has been deleted, so the exception says nothing
        // about the outcome. The position of the dataset and the rows left in the database tell
        // it.
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, f.bm->tblBestilling->deleteRecord());
        QCOMPARE(f.bm->tblBestilling->fieldByName(QStringLiteral("BE_ID")).asInteger(), 12);
        // The highest: the new last.
        f.prompt.answer(Button::Yes);
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, f.bm->tblBestilling->deleteRecord());
        // No higher number is left after 12, so the dataset falls back to the highest remaining
        // one.
        QCOMPARE(f.bm->tblBestilling->fieldByName(QStringLiteral("BE_ID")).asInteger(), 10);
        QCOMPARE(f.c()
                     .scalar(QStringLiteral("select string_agg(be_id::text, ',') from bestilling"))
                     .toString(),
                 QStringLiteral("10"));
        // The lines of the two deleted orders went with them; the one left belongs to order 10.
        QCOMPARE(f.c().scalar(QStringLiteral("select count(*) from bestillinglinje")).toInt(), 1);
        // "No" keeps it.
        f.prompt.answer(Button::No);
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, f.bm->tblBestilling->deleteRecord());
        QCOMPARE(f.status(10), 0);
        QCOMPARE(f.c().scalar(QStringLiteral("select count(*) from bestilling")).toInt(), 1);
    }

    void centrallyManagedDeleteKeepsTheRows()
    {
        Fixture f;
        Driftsmodus().UlmaroStyrt = true;
        f.ordre(10, 0, {{5, 0}});
        f.apne(10);
        f.prompt.answer(Button::Yes);
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, f.bm->tblBestilling->deleteRecord());
        // Here a delete only sets status 4; the order and its line stay in the database.
        QCOMPARE(f.status(10), 4);
        QCOMPARE(f.c().scalar(QStringLiteral("select count(*) from bestillinglinje")).toInt(), 1);
        // Saved again, it stays deleted.
        QVERIFY(f.bm->tblBestilling->locate(QStringLiteral("BE_ID"), 10));
        f.bm->tblBestilling->edit();
        f.bm->tblBestilling->fieldByName(QStringLiteral("BE_FRITEKST")).setValue(T("igjen"));
        f.bm->tblBestilling->post();
        // The line has nothing delivered, so a recalculation would give 1. Status 4 must be left
        // out of it.
        QCOMPARE(f.status(10), 4);
    }

    // The datasets still hold 0 received when the delete starts, so the refusal can come only from
    // reading the lines in the database again.
    void receiptOnAnotherWorkstationStopsTheDelete()
    {
        Fixture f;
        f.ordre(10, 0, {{5, 0}});
        f.apne(10);
        // Read here with nothing received; another workstation books a receipt.
        f.db.connection().exec(QStringLiteral("update bestillinglinje set bl_levert = 5"));
        f.prompt.answer(Button::Yes);
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, f.bm->tblBestilling->deleteRecord());
        // The question is the first text, the refusal the second. Only the start is compared,
        // which the short and the long wording share; value() gives an empty string if there is no
        // second text, so the comparison fails without a crash.
        QCOMPARE(f.prompt.texts().value(1).left(50),
                 T("Du kan ikke slette en bestilling der det er gjort varemottak!").left(50));
        QCOMPARE(f.c().scalar(QStringLiteral("select count(*) from bestillinglinje")).toInt(), 1);
    }

    // Status 1 is enough to lock the lines even with nothing delivered. No answer is queued,
    // because the refusal is the first text shown.
    void lineDeleteNeedsRegisteredOrder()
    {
        Fixture f;
        f.ordre(10, 1, {{5, 0}});
        f.apne(10);
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, f.bm->tblBestillinglinje->deleteRecord());
        QVERIFY(f.prompt.texts().value(0).startsWith(
            T("Man kan ikke slette bestillinglinjer på bestillinger som er sendt")));
        QCOMPARE(f.c().scalar(QStringLiteral("select count(*) from bestillinglinje")).toInt(), 1);
    }

    // Ordered is corrected from -2 to 0 before delivered is looked at. Delivered then goes back to
    // the ordered quantity, which by now is 0 and not the original 5, so both end at 0.
    void negativeQuantitiesCentrallyManaged()
    {
        Fixture f;
        Driftsmodus().UlmaroStyrt = true;
        f.ordre(10, 0, {{5, 0}});
        f.apne(10);
        f.bm->tblBestillinglinje->edit();
        f.bm->tblBestillinglinje->fieldByName(QStringLiteral("BL_BESTILT")).setValue(-2);
        f.bm->tblBestillinglinje->fieldByName(QStringLiteral("BL_LEVERT")).setValue(-1);
        f.bm->tblBestillinglinje->post();
        QCOMPARE(f.prompt.texts(),
                 (QStringList{T("Det er ikke lov å bestille et negativt antall varer! Bestilt "
                                "settes til 0."),
                              T("Det er ikke lov å motta et negativt antall varer! Levert "
                                "settes tilbake til antall bestilt.")}));
        QCOMPARE(f.bm->tblBestillinglinje->fieldByName(QStringLiteral("BL_BESTILT")).asFloat(),
                 0.0);
        QCOMPARE(f.bm->tblBestillinglinje->fieldByName(QStringLiteral("BL_LEVERT")).asFloat(), 0.0);
    }

    void internalReceiptCappedByTheHeadOffice()
    {
        // Supplier 40 is a department of the chain; the head office delivered 3 of line 1001.
        Fixture f;
        testsupport::CentralDatabase hk;
        hk.pointShop(*f.dm->dbMain);
        // The settings table was opened by the Fixture, before pointShop changed the shop. Opening
        // it again gives ConnectUlmaro the new values.
        f.dm->tblInnstill->close();
        f.dm->tblInnstill->open();
        Driftsmodus().UlmaroStyrt = true;
        f.dm->ConnectUlmaro();
        QVERIFY(f.dm->dbUlmaro->isOpen());
        hk.exec(
            QStringLiteral("insert into internkundekasse (ikk_ik_ku_id, ikk_aktiv) values (40, 1);"
                           "insert into ordrelinje (ol_id, ol_levert) values (1001, 3);"));
        f.ordre(10, 0, {{5, 0}});
        // Lives in this function while the module keeps a pointer to it, so the pointer is taken
        // back at the end, before the window goes out of scope.
        Mottaksvindu vindu;
        f.bm->SetVindu(&vindu);
        f.apne(10);
        f.bm->tblBestillinglinje->edit();
        // Five are asked for but ordrelinje has 3 delivered on the line with the same id, so the
        // user is told and the field ends at 3.
        f.bm->tblBestillinglinje->fieldByName(QStringLiteral("BL_LEVERT")).setValue(5);
        // The test has not set this flag; the model found that supplier 40 is an active internal
        // customer at the head office.
        QVERIFY(f.bm->IsInternalOrder);
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Du kan ikke ta imot et høyere antall enn det som er levert! Sjekk "
                               "om det ligger andre bestillinger der varen kan være levert på!")});
        QCOMPARE(f.bm->tblBestillinglinje->fieldByName(QStringLiteral("BL_LEVERT")).asFloat(), 3.0);
        // Saving the order ends the receipt and stamps its date.
        f.bm->tblBestilling->post();
        QCOMPARE(vindu.avsluttet, 1);
        QVERIFY(!f.bm->tblBestilling->fieldByName(QStringLiteral("BE_MOTTATTDATO")).isNull());
        f.bm->SetVindu(nullptr);
    }

    // Follows one line of A2 through two receipts and a change of department, with the stock read
    // from the database after each step. The article starts inactive and without a stock row, so
    // the first receipt has to mend both.
    void deliveryCreatesTheStockRow()
    {
        Fixture f;
        f.c().exec(QStringLiteral("update vare set va_aktiv = 0 where va_id = 'A2'"));
        f.ordre(10, 0, {{5, 0}}, QStringLiteral("A2"));
        f.apne(10);
        QCOMPARE(f.beholdning(QStringLiteral("A2"), 100), -1.0);
        f.bm->tblBestillinglinje->edit();
        f.bm->tblBestillinglinje->fieldByName(QStringLiteral("BL_LEVERT")).setValue(3);
        f.bm->tblBestillinglinje->post();
        QCOMPARE(f.beholdning(QStringLiteral("A2"), 100), 3.0);
        // Three of five are delivered, which makes the line partly delivered.
        QCOMPARE(f.bm->tblBestillinglinje->fieldByName(QStringLiteral("BL_STATUS")).asInteger(), 1);
        // A received article is active again.
        QCOMPARE(
            f.c().scalar(QStringLiteral("select va_aktiv from vare where va_id = 'A2'")).toInt(),
            1);
        // More received adds to the row now there.
        f.bm->tblBestillinglinje->edit();
        // The field holds the total delivered, not the addition: going from 3 to 5 adds 2 to the
        // stock, which becomes 5 and not 8.
        f.bm->tblBestillinglinje->fieldByName(QStringLiteral("BL_LEVERT")).setValue(5);
        f.bm->tblBestillinglinje->post();
        QCOMPARE(f.beholdning(QStringLiteral("A2"), 100), 5.0);
        // Another department: the quantity moves there, a row made for it.
        f.bm->tblBestilling->edit();
        // Changing the department on the header must move what its lines have received. Department
        // 100 keeps its row with 0 and does not lose it, which would read as -1.
        f.bm->tblBestilling->fieldByName(QStringLiteral("BE_AV_KU_ID")).setValue(200);
        f.bm->tblBestilling->post();
        QCOMPARE(f.beholdning(QStringLiteral("A2"), 100), 0.0);
        QCOMPARE(f.beholdning(QStringLiteral("A2"), 200), 5.0);
        // The line's calculated fields read the stock of the order's department.
        f.bm->tblBestillinglinje->refresh();
        QCOMPARE(f.bm->tblBestillinglinje->fieldByName(QStringLiteral("Beholdning")).asFloat(),
                 5.0);
        QCOMPARE(f.bm->tblBestillinglinje->fieldByName(QStringLiteral("vg_navn")).asString(),
                 T("Deler"));
        QCOMPARE(f.bm->tblBestillinglinje->fieldByName(QStringLiteral("va_aktiv")).asInteger(), 1);
        QCOMPARE(f.bm->tblBestillinglinje->fieldByName(QStringLiteral("LINJESUM")).asFloat(),
                 5.0 * f.bm->tblBestillinglinje->fieldByName(QStringLiteral("BL_PRIS")).asFloat());
    }

    // ---- the supplier card

    void supplierCard()
    {
        Fixture f;
        // Sets the next supplier number to 60, whether or not the counter row exists already, well
        // clear of 40 and 41.
        f.c().exec(QStringLiteral("insert into ledigid (li_navn, li_nesteid) values ('LE_ID', 60)"
                                  " on conflict (li_navn) do update set li_nesteid = 60"));
        actiLeverandorExecute();
        QVERIFY(frmLeverandor);
        TfrmLeverandor &w = *frmLeverandor;
        QCOMPARE(w.windowTitle(), T("Leverandør"));
        f.lm->qryLeverandor->open();
        QCOMPARE(f.lm->qryLeverandor->recordCount(), 2);
        platform::Table *t = f.lm->tblLeverandor;
        t->append();
        const int nr = t->fieldByName(QStringLiteral("LE_ID")).asInteger();
        // At least 60 and not exactly 60, so the test does not depend on how many numbers were
        // drawn before.
        QVERIFY(nr >= 60);
        // Typed into the widgets and not set on the fields, so the binding between card and table
        // is tested too.
        skriv(w.ui->dbeLE_NAVN, T("Dekkpartner"));
        skriv(w.ui->dbeLE_EDIWHEEL_USER, T("bruker"));
        skriv(w.ui->dbeLE_EDIWHEEL_PASSWORD, T("hemmelig"));
        QCOMPARE(w.ui->dbeLE_EDIWHEEL_PASSWORD->echoMode(), QLineEdit::Password);
        t->post();
        // The list query was opened before the append and must show the new supplier without being
        // reopened by the test.
        QCOMPARE(f.lm->qryLeverandor->recordCount(), 3);
        QCOMPARE(f.c()
                     .scalar(QStringLiteral("select le_navn from leverandor where le_id = :le"),
                             {{QStringLiteral("le"), nr}})
                     .toString(),
                 T("Dekkpartner"));
        // The password is stored encrypted and opened for the call only.
        const QString lagret =
            f.c()
                .scalar(
                    QStringLiteral("select le_ediwheel_password from leverandor where le_id = :le"),
                    {{QStringLiteral("le"), nr}})
                .toString();
        // An empty value would also pass the next check, so it is ruled out first.
        QVERIFY(!lagret.isEmpty());
        QVERIFY(!lagret.contains(QStringLiteral("hemmelig")));
        QCOMPARE(LesEdiWheelInnstillinger(f.c(), nr).password, T("hemmelig"));
        // Hidden: it leaves the active list on saving.
        t->edit();
        // The click changes the field through its check box, which is why the table is put in
        // editing before it.
        w.ui->dbcLE_SKJUL->click();
        t->post();
        QCOMPARE(f.lm->qryLeverandor->recordCount(), 2);
        QVERIFY(!f.lm->qryLeverandor->locate(QStringLiteral("LE_ID"), nr));
        // The card works on the tables of the supplier module, so it is deleted here, before the
        // Fixture takes the module down.
        delete frmLeverandor;
    }

    // An order without lines is enough to hold a supplier back. As with orders the question comes
    // first, so the refusal is the second text and the row must still be there.
    void supplierWithOrdersIsKept()
    {
        Fixture f;
        f.ordre(10, 0, {});
        f.lm->tblLeverandor->open();
        QVERIFY(f.lm->tblLeverandor->locate(QStringLiteral("LE_ID"), 40));
        f.prompt.answer(Button::Yes);
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, f.lm->tblLeverandor->deleteRecord());
        QCOMPARE(f.prompt.texts(),
                 (QStringList{T("Vil du slette leverandør Hafnor AS ?"),
                              T("Kan ikke slette leverandor Hafnor AS, fordi det er registrert "
                                "relatert data mot han!")}));
        QCOMPARE(f.c()
                     .scalar(QStringLiteral("select count(*) from leverandor where le_id = 40"))
                     .toInt(),
                 1);
        // One nothing refers to goes, after the question.
        f.c().exec(QStringLiteral("insert into leverandor (le_id, le_navn) values (77, 'Tom')"));
        // The row was inserted by SQL behind the open table, which finds it only after a refresh.
        f.lm->tblLeverandor->refresh();
        QVERIFY(f.lm->tblLeverandor->locate(QStringLiteral("LE_ID"), 77));
        f.prompt.answer(Button::Yes);
        // Unlike the order table, this one returns normally after a successful delete.
        f.lm->tblLeverandor->deleteRecord();
        QCOMPARE(f.c()
                     .scalar(QStringLiteral("select count(*) from leverandor where le_id = 77"))
                     .toInt(),
                 0);
    }
};

// The card and the picker are widgets, so the tests need the QApplication that QTEST_MAIN sets up.
// The moc file is included because the class with Q_OBJECT stands in a source file.
QTEST_MAIN(tst_Bestilling)
#include "tst_bestilling.moc"
