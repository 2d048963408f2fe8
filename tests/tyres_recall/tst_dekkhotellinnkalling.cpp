/*
 * Runs the tyre-hotel recall through its layers against a seeded test database: the candidate
 * query, the booking of time slots, the recall window with its list dialog, the channel choice and
 * the merge file. One set of modules stays open for the whole run, while agreements, periods,
 * wheels, appointments and orders are reloaded before each test. Window tests first script the
 * answers to dialogs and prompts, then call btnOpprettClick(), and afterwards read the outcome
 * from the tables, the recorded prompts and the generated files. Expected values rest on fixed
 * dates around New Year 2027 and on numbers derived from the seed rows.
 */
#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "ordrehovedvindu.h"
#include "ordretestcontext.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "services/SmsKlient.h"
#include "shared/SharedDialogs.h"
#include "testdatabase.h"
#include "testenv.h"
#include "testfiles.h"
#include "testlocale.h"
#include "tyres/DekkhotellInnkalling.h"
#include "tyres/frmDekkhotellInnkalling.h"
#include "ui_frmDekkhotellInnkalling.h"
#include "ui_frmDekkhotellinnkallingListe.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/pause.h"
#include "platform/widgets/dayplanner.h"
#include "platform/widgets/plannermodel.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace DekkhotellInnkalling;

namespace {

// Decodes a literal as UTF-8, which the Norwegian letters in names, messages and SQL need to
// compare equal to what the database and the window return.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Two tyre-hotel resources of department 100, open Monday to Friday 08:00-16:00, both
// closed on New Year's Day 2027 (a Friday); a mechanic who is no resource. Eight
// agreements with an open period each (10 … 80) and a studless winter wheel; period 50 is
// a van (only resource 2 takes vans), period 70 a vehicle type outside 1-6. Periods 90
// (recall off), 100 (recalled already) and 110 (summer wheels only) are never candidates.
const QString kShop = testsupport::ordreverkstedRader() + T(R"(
insert into poststed (po_id, po_navn) values ('0150', 'OSLO'), ('5003', 'BERGEN') on conflict do nothing;
insert into kundegruppe (kg_id, kg_navn) values (1, 'Standard') on conflict do nothing;
insert into ansatt (an_id, an_navn, an_sluttet, an_dekkhotell_ressurs, an_dekkhotellinnkalling, an_av_ku_id,
  an_dekkhotell_person, an_dekkhotell_vare_suv, an_dekkhotell_last, an_dekkhotell_vare_bobil,
  an_dekkhotell_anlegg, an_dekkhotell_annet) values
  (1, 'Løft 1', 0, 1, 1, 100, 1, 0, 0, 0, 0, 0), (2, 'Løft 2', 0, 1, 1, 100, 1, 1, 0, 0, 0, 0),
  (3, 'Mekaniker', 0, 0, 0, 100, 1, 1, 1, 1, 1, 1);
insert into arbeidstid (at_an_id, at_dag, at_start, at_slutt)
  select a, d, case when d in (1, 7) then '1899-12-30 00:00' else '1899-12-30 08:00' end::timestamp,
               case when d in (1, 7) then '1899-12-30 00:00' else '1899-12-30 16:00' end::timestamp
  from (values (1), (2), (3)) x(a), generate_series(1, 7) d;
insert into avvikendearbeidstid (aat_an_id, aat_tid_fra, aat_tid_til) values
  (1, '2027-01-01 00:00', '2027-01-01 00:00'), (2, '2027-01-01 00:00', '2027-01-01 00:00');
insert into kunde (ku_id, ku_navn, ku_po_id, ku_kg_id, ku_fakt_eier_id)
  select 500 + i, chr(ascii('K') - i) || ' Kunde', '0150', 1, 500 + i from generate_series(0, 10) i;
insert into ledigid (li_navn, li_nesteid) values ('AB_ID', 1000), ('DH_AB_ID', 1), ('OR_ID', 5000),
  ('OR_ORDRENUMMER', 9000) on conflict (li_navn) do update set li_nesteid = excluded.li_nesteid;
insert into dekkhotellokasjon (dhl_id) select 'A-' || lpad(i::text, 2, '0') from generate_series(1, 11) i;
)");

// Reloaded by init(), with dependent rows deleted before the agreements. The numbers all follow
// from i: for i = 2 it is agreement 2, customer 501 ("J Kunde"), plate AA10002, location A-02,
// period 20 and wheel 200. The ledigid counters are not reset here, so ids drawn through them
// differ with the tests run before; tests read such ids back instead of expecting constants.
const QString kAvtaler = T(R"(
delete from avtalebok; delete from ordre;
delete from dekkhotelldekk; delete from dekkhotellreservasjon; delete from dekkhotellavtale;
insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status, dha_innkalling,
  dha_innkallingtype, dha_biltype, dha_pigg, dha_velkomstmelding)
  select i, 499 + i, 'AA1000' || i, '2026-04-01', 1, case when i = 9 then 0 else 1 end, 0,
    case i when 5 then 2 when 7 then 7 else 1 end, 0, 0
  from generate_series(1, 11) i;
insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_status, dhr_dhl_id,
  dhr_av_ku_id, dhr_pigg, dhr_innkallings_id)
  select 10 * i, i, '2026-04-02', 1, 'A-' || lpad(i::text, 2, '0'), 100, 0, case when i = 10 then 5 end
  from generate_series(1, 11) i;
insert into dekkhotelldekk (dhd_id, dhd_dhr_id, dhd_bredde, dhd_profil, dhd_hoyde, dhd_merke, dhd_monster,
  dhd_sommer, dhd_pigg, dhd_type, dhd_lettmetall, dhd_staal)
  select 100 * i, 10 * i, 205, 55, 16, 'Nokian', 7, case when i = 11 then 1 else 0 end, 0, 'R5', 1, 0
  from generate_series(1, 11) i;
)");

// Includes the three periods that must be filtered out, so a test passing the whole list also
// covers the exclusions.
const QList<int> kAlle{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110};

// Records what the run hands to the SMS service.
class Opptak : public TSmsUtsender
{
public:
    // Returns true for each message and leaves the completion callback uncalled. Number and text
    // are kept as received, so a test sees the number after any clean-up by the run.
    bool SendEnSMS_Api(const QString &, const QString &, const QString &nr, const QString &tekst,
                       const std::optional<TSmsDokument> &, Ferdig) override
    {
        sendt << qMakePair(nr, tekst);
        return true;
    }
    // Nothing is pending, as messages are stored at once, so there is nothing to wait for.
    void VentPaaSendinger() override {}
    QList<QPair<QString, QString>> sendt;
};

} // namespace

class tst_DekkhotellInnkalling : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Stands in for the program directory, so the SMS template a test writes lands in a folder
    // that Qt removes with the test object.
    QTemporaryDir program;
    // Joins the data modules and the prompt script in one object, so that both are created and
    // released together.
    struct Vert : testsupport::OrdreTestModuler
    {
        testsupport::ScriptedPrompt prompt;
    };
    std::unique_ptr<Vert> h;
    // Collects the documents that would have been opened, which lets a test assert that none were.
    std::unique_ptr<testsupport::RecordingLauncher> launcher;

    platform::Connection &db() { return *h->dm->dbMain; }
    // Prints the database message before passing the exception on; otherwise a broken seed
    // statement would fail the test without telling which error the server gave.
    void sql(const QString &s)
    {
        try {
            db().execScript(s);
        } catch (const platform::Error &e) {
            qWarning("%s", qPrintable(e.message()));
            throw;
        }
    }
    QVariant scalar(const QString &s) { return db().scalar(s); }
    // A null value becomes an empty string here. Checks that must tell null from empty therefore
    // use scalar(...).isNull().
    QString tekst(const QString &s) { return scalar(s).toString(); }

    // The window over the given periods, autumn, from New Year's Day 2027 at 11:00, 20
    // minutes without pause, the break 11:30-12:00.
    std::unique_ptr<TfrmDekkhotellInnkalling> vindu(const QList<int> &perioder = kAlle)
    {
        auto w = std::make_unique<TfrmDekkhotellInnkalling>();
        w->Perioder = perioder;
        w->ui->rbHost->setChecked(true);
        w->ui->dtpFraDato->setDate(QDate(2027, 1, 1));
        w->ui->dtpFraKlokkeNy->setTime(QTime(11, 0));
        w->ui->seVarighetNy->setValue(20);
        w->ui->seIntervallNy->setValue(0);
        w->ui->dtpFraKlokkeFri->setTime(QTime(11, 30));
        w->ui->dtpTilKlokkeFri->setTime(QTime(12, 0));
        // Equal start and end leave the second break empty, so 11:30-12:00 is the one break the
        // expected times have to avoid.
        w->ui->dtpFraKlokkeFri2->setTime(QTime(0, 0));
        w->ui->dtpTilKlokkeFri2->setTime(QTime(0, 0));
        return w;
    }
    void oppfriskInnstill()
    {
        // The settings are held in an open table, so an update made directly in SQL is not seen
        // until that table is refreshed. Call this after each change to innstill.
        if (h->dm->tblInnstill && h->dm->tblInnstill->isActive())
            h->dm->tblInnstill->refresh();
    }
    // Counts the slots held during a run, marked by order id -10 in place of a real order. The
    // count includes slots held by other runs and comes back as text.
    QString placeholders() { return tekst(T("select count(*) from avtalebok where ab_or_id = -10")); }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::useNorwegianLocale();
        h = std::make_unique<Vert>();
        h->open(kShop);
        launcher = std::make_unique<testsupport::RecordingLauncher>();
        // The slash at the end matters: file names such as SMS_Mal.txt are appended directly to
        // this path.
        Installasjon().ProgramPath = program.path() + QLatin1Char('/');
        platform::Pause::setScale(0);
    }
    void init()
    {
        // Reloading before the trigger is dropped is harmless, because these statements delete
        // orders but insert none, and the trigger fires on insert.
        sql(kAvtaler);
        // Undoes what single tests leave behind. A surviving trigger would refuse orders in later
        // tests, and a surviving SMS account would keep the missing-account test from getting its
        // message.
        sql(T("drop trigger if exists avvis_ordre on ordre; update innstill set in_smsurl = null, "
              "in_smskundenr = null, in_smsbrukernavn = null, in_smspassord = null, in_mailhost = null, "
              "in_epost = null"));
        oppfriskInnstill();
        // Drops recorded texts and leftover answers, since several tests compare the complete list
        // of prompts or its size.
        h->prompt.clear();
        Driftsmodus().UlmaroStyrt = false;
    }
    void cleanupTestCase()
    {
        // The modules go first, while the launcher and the test environment still exist; env is
        // released last, with the test object.
        h.reset();
        launcher.reset();
    }

    // ---- the candidates

    void candidates_data()
    {
        // Column names and types must match the QFETCH calls in candidates(), as Qt looks the
        // values up by name at run time.
        QTest::addColumn<int>("sesong");
        QTest::addColumn<bool>("dekkInfo");
        QTest::addColumn<QStringList>("sortert");
        QTest::addColumn<QList<int>>("perioder");
        QTest::addColumn<QList<int>>("ventet");
        const QList<int> alle{10, 20, 30, 40, 50, 60, 70, 80};
        QTest::newRow("autumn, wheels") << int(DekkhotellInnkalling::Host) << true << QStringList() << kAlle << alle;
        // The ids are passed unsorted and with 90 among them. The result is 10, 30: the default
        // order is by period number, and 90 drops out because its agreement has recall off.
        QTest::newRow("autumn, the result's periods only")
            << int(DekkhotellInnkalling::Host) << true << QStringList() << QList<int>{30, 10, 90} << QList<int>{10, 30};
        QTest::newRow("autumn without wheel info") << int(DekkhotellInnkalling::Host) << false << QStringList() << kAlle << alle;
        // Together with the spring row without wheel info, this shows that for these rows the
        // season changes the result only when the wheels are looked at: none with them, all eight
        // without.
        QTest::newRow("spring, wheels: no summer wheels stored")
            << int(Vaar) << true << QStringList() << kAlle << QList<int>();
        QTest::newRow("spring without wheel info") << int(Vaar) << false << QStringList() << kAlle << alle;
        // Customer names run backwards from K for period 10 to D for period 80, so sorting by name
        // reverses the periods. The unknown Regnr_x is skipped without spoiling the valid column
        // after it.
        QTest::newRow("sorted by name") << int(DekkhotellInnkalling::Host) << true << QStringList{T("Regnr_x"), T("navn")} << kAlle
                                        << QList<int>{80, 70, 60, 50, 40, 30, 20, 10};
        QTest::newRow("an unknown column is no SQL")
            << int(DekkhotellInnkalling::Host) << true << QStringList{T("ku_navn; drop table kunde")} << kAlle << alle;
    }
    void candidates()
    {
        QFETCH(int, sesong);
        QFETCH(bool, dekkInfo);
        QFETCH(QStringList, sortert);
        QFETCH(QList<int>, perioder);
        QFETCH(QList<int>, ventet);
        QStringList ider;
        // The ids travel as one comma-separated text bound to a single parameter, not as SQL built
        // from the list.
        for (int p : perioder)
            ider << QString::number(p);
        QSqlQuery q;
        try {
            q = db().exec(InnkallingSql(Sesong(sesong), dekkInfo, sortert),
                          {{T("dhr_ider"), ider.join(QLatin1Char(','))}});
        } catch (const platform::Error &e) {
            // QFAIL returns from the test function, so the loop below does not read from a query
            // that failed.
            QFAIL(qPrintable(e.message()));
        }
        QList<int> fikk;
        while (q.next())
            fikk << q.value(q.record().indexOf(T("Reservasjonsnr"))).toInt();
        QCOMPARE(fikk, ventet);
        // Column names are matched against known ones instead of being copied into the SQL.
        // KUNDEEIER is dropped and Lokasjon comes back quoted; when nothing usable remains, the
        // order falls back to r.dhr_id, which is the ascending order expected above.
        QCOMPARE(SorteringsFelt({T("KUNDEEIER"), T("Lokasjon")}), T("\"Lokasjon\""));
        QCOMPARE(SorteringsFelt({T("ku_navn; drop table kunde")}), T("r.dhr_id"));
    }

    // ---- the booking

    void bookingFollowsOnPerVehicleType()
    {
        // The window only supplies the parameters here. Bestill() is called directly with a fixed
        // "today", its own id source and a step counter, so neither the clock nor the ledigid
        // table affects the result.
        auto w = vindu();
        platform::Query q(&db());
        q.setSql(InnkallingSql(DekkhotellInnkalling::Host, true, {}));
        q.setParam(T("dhr_ider"), T("10,20,30,40,50,60,70,80"));
        q.open();
        int n = 1000;
        int steg = 0;
        const QList<Rad> rader = Bestill(db(), q, w->Parametre(), QDate(2026, 12, 20), [&n] { return n++; },
                                         [&steg] { ++steg; });
        // One step for each of the eight candidates, including period 70, which gets no
        // appointment.
        QCOMPARE(steg, 8);
        QStringList fikk;
        for (const Rad &r : rader)
            fikk << QStringLiteral("%1 %2 %3").arg(r.Reservasjonsnr).arg(r.Avtale.toString(T("dd.MM hh:mm"))).arg(r.RessursId);
        // The holiday and the weekend get none; 11:20 would end in the break, 12:00 follows
        // it; the van searches its own resource from its own start; type 7 is left out.
        QCOMPARE(fikk, QStringList({T("10 04.01 11:00 1"), T("20 04.01 11:00 2"), T("30 04.01 12:00 1"),
                                    T("40 04.01 12:00 2"), T("50 04.01 12:20 2"), T("60 04.01 12:20 1"),
                                    T("80 04.01 12:40 1")}));
        // The second row is period 20, placed on resource 2 because period 10 took resource 1 at
        // the same time.
        QCOMPARE(rader[1].RessursNavn, T("Løft 2"));
        QCOMPARE(placeholders(), T("7"));
        // Ids follow candidate order: 10 gets 1000, 20 gets 1001, and so on. At 12:20 resource 1
        // holds period 60 (1005) and resource 2 period 50 (1004), hence 1005 before 1004. Id 1006
        // was drawn for period 70 and stays unused, so gaps in the numbers are normal.
        QCOMPARE(tekst(T("select string_agg(ab_id::text, ',' order by ab_fra, ab_an_id) from avtalebok")),
                 T("1000,1001,1002,1003,1005,1004,1007"));
        QList<int> ider;
        for (const Rad &r : rader)
            ider << r.PlassholderId;
        // Only the listed ids are removed: three of the seven go and four remain.
        SlettPlassholdere(db(), ider.mid(0, 3));
        QCOMPARE(placeholders(), T("4"));
    }

    // ---- the window

    void windowControlsAndDefaults()
    {
        // The window must start from its built-in defaults, not from values stored by an earlier
        // window.
        env->clearSettings();
        TfrmDekkhotellInnkalling w;
        QCOMPARE(w.windowTitle(), T("Innkallingsbrev for dekkbytte på dekkhotell"));
        QVERIFY(!w.ui->btnOpprett->isEnabled());
        // isHidden() is used because the window is never shown here; isVisible() would be false
        // for its children whatever their own state.
        QVERIFY(w.ui->gbUtvalg->isHidden());
        QCOMPARE(w.ui->seVarighetNy->value(), 30);
        QCOMPARE(w.ui->seIntervallNy->value(), 30);
        QCOMPARE(w.ui->dtpFraKlokkeFri->time(), QTime(11, 30));
        QCOMPARE(w.ui->dtpTilKlokkeFri->time(), QTime(12, 0));
        QCOMPARE(w.ui->dtpFraDato->date(), QDate::currentDate().addDays(7));
        QVERIFY(w.ui->cbOpprettOrdrer->isChecked());
        QCOMPARE(w.memInnkalling->fieldCount(), 30);
        QCOMPARE(w.memInnkalling->field(25).name(), T("AvtaleTid"));
        // Choosing a season is what enables the create button and reveals the selection group.
        w.ui->rbVaar->setChecked(true);
        QVERIFY(w.ui->btnOpprett->isEnabled());
        QVERIFY(!w.ui->gbUtvalg->isHidden());
        QVERIFY(w.ui->cbKjorerPigg->isEnabled());
        QVERIFY(!w.ui->cbDekktype->isEnabled());
        // Without an end date chosen, the parameters carry a null date instead of a default limit.
        QVERIFY(w.Parametre().tilDato.isNull());
    }

    void cancelLeavesOnlyAnotherRunsPlaceholder()
    {
        // Another workstation's run holds a slot of resource 1.
        h->db.connection().exec(T("insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til, ab_tekst) "
                                  "values (5000, 1, -10, '2027-01-04 11:00', '2027-01-04 11:20', "
                                  "'Reservert dekkhotellinnkalling')"));
        auto w = vindu();
        w->ui->dtpFraDato->setDate(QDate(2027, 1, 4)); // the day view opens on the first day
        int vist = 0;
        // The handler runs inside btnOpprettClick(), and its return value becomes the dialog's
        // result. Capturing locals by reference works because that call ends before this function
        // does.
        h->prompt.onDialog(T("frmDekkhotellinnkallingListe"), [&](QDialog &d) {
            auto &l = static_cast<TfrmDekkhotellinnkallingListe &>(d);
            ++vist;
            // On failure QCOMPARE executes a plain return, which does not compile in a lambda
            // returning int. The inner void lambda gives it a place to return from; a failure is
            // still recorded, and the handler goes on to close the dialog.
            [&] { QCOMPARE(w->memInnkalling->rowCount(), 7); }();
            // Seven slots of this run plus the one inserted for the other workstation.
            [&] { QCOMPARE(placeholders(), T("8")); }();
            // The day view tells this run's placeholders from the rest.
            l.show();
            l.ui->pcInnkalling->setCurrentWidget(l.ui->tsGrafisk);
            QCoreApplication::processEvents();
            l.grab().save(T("innkallingsliste_grafisk.png"));
            const platform::PlannerModel &m = *l.planner->model();
            int egne = 0, andre = 0;
            // Items in the planner model are numbered from 1 up to and including count().
            for (int i = 1; i <= m.count(); ++i) {
                if (m.item(i).text == T("Reservert for denne innkallingen."))
                    ++egne;
                if (m.item(i).text == T("Allerede reservert avtale."))
                    ++andre;
            }
            [&] { QCOMPARE(egne, 7); }();
            [&] { QCOMPARE(andre, 1); }();
            // One column for each tyre-hotel resource; the mechanic gets none.
            [&] { QCOMPARE(m.headers().size(), 2); }();
            // The view opens at 20, the duration in minutes that vindu() sets.
            [&] { QCOMPARE(l.Visning, 20); }();
            [&] { QVERIFY(l.ui->rbVisning20->isChecked()); }();
            return int(QDialog::Rejected);
        });
        w->btnOpprettClick();
        // Proves that the handler ran. Without this, the checks inside it could be skipped
        // unnoticed if the dialog never opened.
        QCOMPARE(vist, 1);
        QCOMPARE(placeholders(), T("1"));
        QCOMPARE(tekst(T("select ab_id from avtalebok")), T("5000"));
        // The one remaining is period 100, which the seed data already marks as recalled; the
        // cancelled run must add none.
        QCOMPARE(tekst(T("select count(*) from dekkhotellreservasjon where dhr_innkallings_id is not null")), T("1"));
        QVERIFY(w->result() != QDialog::Accepted);
    }

    void ctrlDelLeavesThePeriodOut()
    {
        auto w = vindu();
        h->prompt.onDialog(T("frmDekkhotellinnkallingListe"), [&](QDialog &d) {
            auto &l = static_cast<TfrmDekkhotellinnkallingListe &>(d);
            l.show();
            QCoreApplication::processEvents();
            l.grab().save(T("innkallingsliste.png"));
            // The shortcut acts on the current row, so the first one, period 10, is selected
            // before the key press.
            l.ui->dbgInnkalling->setCurrentIndex(l.ui->dbgInnkalling->model()->index(0, 0));
            QTest::keyClick(l.ui->dbgInnkalling, Qt::Key_Delete, Qt::ControlModifier);
            return int(QDialog::Accepted);
        });
        // Queued before the click, as the question comes up while btnOpprettClick() is still
        // running.
        h->prompt.answer(platform::Button::No); // no spreadsheet
        w->btnOpprettClick();
        QCOMPARE(placeholders(), T("0"));
        const int id = w->InnkallingsId;
        QVERIFY(id > 0);
        QVERIFY(scalar(T("select dhr_innkallings_id from dekkhotellreservasjon where dhr_id = 10")).isNull());
        // Period 10 was removed by hand and 70 never got a slot, which leaves six of the eight
        // candidates.
        QCOMPARE(tekst(T("select string_agg(dhr_id::text, ',' order by dhr_id) from dekkhotellreservasjon "
                         "where dhr_innkallings_id = %1").arg(id)),
                 T("20,30,40,50,60,80"));
        // One order per appointment, the period pointing to it; the slot and its SMS mark.
        QCOMPARE(tekst(T("select count(*) from avtalebok a join ordre o on o.or_id = a.ab_or_id "
                         "join dekkhotellreservasjon r on r.dhr_or_ordrenr = o.or_ordrenummer "
                         "and r.dhr_innkalling_tid = a.ab_fra")),
                 T("6"));
        // The mark is 0 in this run, which creates orders; the test that turns cbOpprettOrdrer off
        // expects 1 for its periods.
        QCOMPARE(tekst(T("select to_char(dhr_innkalling_tid, 'DD.MM.YYYY HH24:MI') || ' ' || dhr_innkalling_sms "
                         "from dekkhotellreservasjon where dhr_id = 20")),
                 T("04.01.2027 11:00 0"));
        // Two different keys are involved: the appointment refers to or_id, while the period
        // stores or_ordrenummer. Their counters start at 5000 and 9000, so mixing them up would
        // find no row. The text ends in a line break because this agreement has no text of its own
        // to follow.
        QCOMPARE(tekst(T("select ab_tekst from avtalebok a join ordre o on o.or_id = a.ab_or_id "
                         "where o.or_ordrenummer = (select dhr_or_ordrenr from dekkhotellreservasjon where dhr_id = 20)")),
                 T("J Kunde, Regnr: AA10002, Lokasjon: A-02, Avtale: 2, Reservasjon: 20, Innkallings Id: %1\r\n").arg(id));
        // count(ab_opprettetdato) skips nulls, so 6 means that each of the six appointments has a
        // creation date.
        QCOMPARE(tekst(T("select min(ab_farge) || ' ' || max(ab_alarm) || ' ' || count(ab_opprettetdato) from avtalebok")),
                 T("16777215 0 6"));
        QCOMPARE(w->result(), int(QDialog::Accepted));
        // The list of the run beside the letters, offered and not opened.
        QVERIFY(h->prompt.texts().last().startsWith(T("Vil du i tillegg generere et Excel dokument")));
        QVERIFY(launcher->documents.isEmpty());
        const QByteArray alle = testsupport::readBytes(SharedDialogs::GetTempFile2());
        // A heading line plus six recalled periods, each line ending in CR LF.
        QCOMPARE(alle.count("\r\n"), 7);
    }

    void refusedOrderStopsTheRunWithWholeRows()
    {
        // The trigger counts the orders already stored, so three inserts pass and the fourth is
        // refused. With periods taken in order, 10, 20 and 30 get their orders and 40 fails.
        sql(T(R"(create or replace function avvis_fjerde() returns trigger language plpgsql as $$
begin
  if (select count(*) from ordre) >= 3 then
    raise exception 'Ordren ble avvist av prøven';
  end if;
  return new;
end $$;
create trigger avvis_ordre before insert on ordre for each row execute function avvis_fjerde();)"));
        auto w = vindu();
        h->prompt.onDialog(T("frmDekkhotellinnkallingListe"), [](QDialog &) { return int(QDialog::Accepted); });
        w->btnOpprettClick();
        // Slots of the refused period and of those not yet reached are released as well, not just
        // the ones turned into orders.
        QCOMPARE(placeholders(), T("0"));
        // Period 100 is left out because its recall id comes from the seed data, not from this
        // run.
        QCOMPARE(tekst(T("select string_agg(dhr_id::text, ',' order by dhr_id) from dekkhotellreservasjon "
                         "where dhr_innkallings_id is not null and dhr_id <> 100")),
                 T("10,20,30"));
        QCOMPARE(tekst(T("select count(*) from avtalebok a join ordre o on o.or_id = a.ab_or_id")), T("3"));
        // Equal to the joined count above, so no appointment is left without its order.
        QCOMPARE(tekst(T("select count(*) from avtalebok")), T("3"));
        QVERIFY(scalar(T("select dhr_or_ordrenr from dekkhotellreservasjon where dhr_id = 40")).isNull());
        // A single message means the run stopped at the first refusal: no further errors for the
        // periods behind it, and no question about the spreadsheet list. It names AA10004, the
        // vehicle of period 40.
        QCOMPARE(h->prompt.texts().size(), 1);
        QVERIFY2(h->prompt.texts().first().contains(T("AA10004")), qPrintable(h->prompt.texts().first()));
        QVERIFY(h->prompt.texts().first().contains(T("Ordren ble avvist av prøven")));
        QVERIFY(w->result() != QDialog::Accepted);
    }

    void orderTextKeptWholeAndAgreementTextAsTyped()
    {
        // Long enough to reveal any cut-off when the recall text is appended to an existing order
        // text.
        const QString lang(1500, QLatin1Char('x'));
        // Ties periods 10 and 20 to existing orders: 7000 + 10 / 10 = 7001 and 7000 + 20 / 10 =
        // 7002. One order has a long text and the other null, and the agreement text holds an
        // apostrophe that has to come through unchanged.
        sql(T("insert into ordre (or_id, or_ordrenummer, or_ku_id, or_fra_av_ku_id, or_dato, or_status, or_fritekst) "
              "values (7001, 7001, 500, 100, '2026-12-01', 2, '%1'), (7002, 7002, 501, 100, '2026-12-01', 2, null);"
              "update dekkhotellreservasjon set dhr_or_ordrenr = 7000 + dhr_id / 10 where dhr_id in (10, 20);"
              "update dekkhotellavtale set dha_fritekst = 'O''Hara' where dha_id = 1;")
                .arg(lang));
        auto w = vindu({10, 20});
        // With order creation off, the run attaches its appointments to the orders the periods
        // already point to.
        w->ui->cbOpprettOrdrer->setChecked(false);
        h->prompt.onDialog(T("frmDekkhotellinnkallingListe"), [](QDialog &) { return int(QDialog::Accepted); });
        h->prompt.answer(platform::Button::No);
        w->btnOpprettClick();
        const int id = w->InnkallingsId;
        const QString x1 = T("K Kunde, Regnr: AA10001, Lokasjon: A-01, Avtale: 1, Reservasjon: 10, "
                             "Innkallings Id: %1\r\nO'Hara").arg(id);
        const QString x2 = T("J Kunde, Regnr: AA10002, Lokasjon: A-02, Avtale: 2, Reservasjon: 20, "
                             "Innkallings Id: %1\r\n").arg(id);
        // The recall text is added after the old text with a lone carriage return between them. A
        // null text counts as empty, so order 7002 begins with that carriage return.
        QCOMPARE(tekst(T("select or_fritekst from ordre where or_id = 7001")), lang + T("\r") + x1);
        QCOMPARE(tekst(T("select or_fritekst from ordre where or_id = 7002")), T("\r") + x2);
        // string_agg leaves out nulls, so two values mean that both orders were marked.
        QCOMPARE(tekst(T("select string_agg(or_tovriksystemid, ',') from ordre")), T("ONLINE,ONLINE"));
        QCOMPARE(tekst(T("select ab_tekst from avtalebok where ab_or_id = 7001")), x1);
        QCOMPARE(tekst(T("select string_agg(dhr_innkalling_sms::text, ',' order by dhr_id) from dekkhotellreservasjon "
                         "where dhr_innkallings_id = %1").arg(id)),
                 T("1,1"));
        QCOMPARE(tekst(T("select count(*) from ordre")), T("2"));
    }

    void missingAccountStopsBeforeBooking_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("melding");
        QTest::newRow("SMS") << 2
                             << T("Du har innkallinger som skal gå via SMS, men du har ingen SMS Konto! Innkallingen "
                                  "blir avbrutt, og du må enten flytte SMS innkallingene til en annen type eller "
                                  "opprette en SMS konto via SMS menyen i Molvex.");
        QTest::newRow("e-mail") << 1
                                << T("Du har innkallinger som skal gå via Epost, men du har ikke satt opp Epost Konto "
                                     "i Molvex! Innkallingen blir avbrutt, og du må enten flytte Epost innkallingene "
                                     "til en annen type eller legge inn innstillinger for Epost under Diverse fanen "
                                     "under Innstillinger i Molvex.");
    }
    void missingAccountStopsBeforeBooking()
    {
        QFETCH(int, type);
        QFETCH(QString, melding);
        // One agreement out of eight is enough to stop the whole run; init() has already cleared
        // the SMS and e-mail settings.
        sql(T("update dekkhotellavtale set dha_innkallingtype = %1 where dha_id = 3").arg(type));
        const QString teller = T("select li_nesteid from ledigid where li_navn = 'AB_ID'");
        const QString foer = tekst(teller);
        auto w = vindu();
        w->btnOpprettClick();
        QCOMPARE(h->prompt.texts(), QStringList{melding});
        QCOMPARE(tekst(T("select count(*) from avtalebok")), T("0"));
        // An unchanged counter shows that the check comes before any slot is reserved. An empty
        // avtalebok alone could also mean that slots were booked and then removed.
        QCOMPARE(tekst(teller), foer);
    }

    void noCandidates()
    {
        // The list of periods is not empty, but the query rejects each of them, so the message
        // appears and no list dialog is expected.
        auto w = vindu({90, 100, 110});
        w->btnOpprettClick();
        QCOMPARE(h->prompt.texts(),
                 QStringList{T("Ingen dekkhotell i ditt utvalg! Det må minst være et dekkhotell som tilfredstiller "
                               "ditt utvalg for innkalling eller redigering av mal!")});
    }

    void smsSentWithTheTemplate()
    {
        // The account fields must be filled in or the run stops with the missing-account message.
        // No message leaves the process, because the recorder below takes the place of the real
        // sender. The spaces in the mobile number are there to be stripped.
        sql(T("update innstill set in_smsurl = 'https://127.0.0.1:1/', in_smskundenr = '1234', "
              "in_smsbrukernavn = 'butikk', in_smspassord = 'hemmelig';"
              "update dekkhotellavtale set dha_innkallingtype = 2, dha_innkalling_mobil = '412 34 567' where dha_id = 2;"
              "update dekkhotellavtale set dha_innkallingtype = 2 where dha_id = 3;"));
        oppfriskInnstill();
        // The template marks its fields by sample shapes: plate, date and time. The code appears
        // in upper and lower case to check that both forms are replaced, and with the same value.
        testsupport::writeBytes(Installasjon().ProgramPath + T("SMS_Mal.txt"),
                                T("Time for <aa00000> <00.00.0000> kl. <00:00>. Kode <KODE>/<kode>").toUtf8());
        Opptak opptak;
        SetSmsUtsender(&opptak);
        auto w = vindu({20, 30});
        w->ui->cbOpprettOrdrer->setChecked(false);
        h->prompt.onDialog(T("frmDekkhotellinnkallingListe"), [](QDialog &) { return int(QDialog::Accepted); });
        h->prompt.answer(platform::Button::No);
        w->btnOpprettClick();
        // Taken back before the first check, because a failing QCOMPARE returns at once and would
        // leave the global sender pointing at a destroyed local object.
        SetSmsUtsender(nullptr);
        // Period 30 has no mobile: a letter.
        QCOMPARE(opptak.sendt.size(), 1);
        QCOMPARE(opptak.sendt[0].first, T("41234567"));
        const QString t = opptak.sendt[0].second;
        QVERIFY2(t.startsWith(T("Time for AA10002 04.01.2027 kl. 11:00. Kode ")), qPrintable(t));
        // Skips the five characters of "Kode " and splits the rest at the slash, giving the two
        // copies of the code.
        const QStringList koder = t.mid(t.indexOf(T("Kode ")) + 5).split(QLatin1Char('/'));
        QCOMPARE(koder.size(), 2);
        QCOMPARE(koder[0], koder[1]);
        QVERIFY(!koder[0].contains(QLatin1Char('=')));
        // The heading plus one line: the letter for period 30. Period 20 went out by SMS and is
        // not in the letter file.
        QCOMPARE(testsupport::readBytes(SharedDialogs::GetTempFile()).count("\r\n"), 2);
    }

    void channels_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("epost");
        QTest::addColumn<QString>("mobil");
        QTest::addColumn<int>("kanal");
        // Channels are 0 for letter, 1 for e-mail and 2 for SMS. When the chosen channel lacks a
        // usable address, the result is a letter, not the other electronic channel: e-mail without
        // @ gives 0 although a mobile number is present, and SMS without a number gives 0 although
        // the e-mail is valid.
        QTest::newRow("letter") << 0 << T("a@b.no") << T("4123") << 0;
        QTest::newRow("e-mail") << 1 << T("a@b.no") << QString() << 1;
        QTest::newRow("e-mail without @") << 1 << T("a.b.no") << T("4123") << 0;
        QTest::newRow("SMS") << 2 << QString() << T("4123") << 2;
        QTest::newRow("SMS without mobile") << 2 << T("a@b.no") << QString() << 0;
    }
    void channels()
    {
        QFETCH(int, type);
        QFETCH(QString, epost);
        QFETCH(QString, mobil);
        QFETCH(int, kanal);
        Rad r;
        r.InnkallingType = type;
        r.Epost = epost;
        r.SmsMobil = mobil;
        QCOMPARE(Kanal(r), kanal);
    }

    void mergeFileMatchesTheGoldenFile()
    {
        // Address, car and owner details are filled in, with Norwegian letters to exercise the
        // encoding. Order number, mobile and e-mail stay unset.
        Rad a;
        a.Kundenr = 500;
        a.Navn = T("Ærlig Østgård");
        a.Besoksadresse = T("Åsveien 1");
        a.Postadresse = T("Postboks 7");
        a.Postnr = T("0150");
        a.Poststed = T("OSLO");
        a.Regnr = T("AB12345");
        a.Bilmerke = T("Volvo");
        a.Bilmodell = T("V70");
        a.Gruppe = 3;
        a.Lokasjon = T("A-01");
        a.Reservasjonsnr = 10;
        a.Avtalenr = 1;
        a.KundeEier = 500;
        a.KundeEierNavn = a.Navn;
        a.KundeEierAdr1 = a.Besoksadresse;
        a.KundeEierAdr2 = a.Postadresse;
        a.KundeEierPostnr = a.Postnr;
        a.KundeEierPoststed = a.Poststed;
        a.Dagensdato = QDateTime(QDate(2026, 12, 20), QTime(10, 15));
        a.Avtale = QDateTime(QDate(2027, 1, 4), QTime(11, 0));
        // The counterpart: no street addresses or car make, an owner other than the customer, and
        // order number, mobile and e-mail set. Between them the two rows cover filled and empty
        // columns.
        Rad b;
        b.Kundenr = 501;
        b.Navn = T("Kari Hansen");
        b.Postnr = T("5003");
        b.Poststed = T("BERGEN");
        b.Regnr = T("<ikke angitt>");
        b.Lokasjon = T("B-02");
        b.Reservasjonsnr = 20;
        b.Avtalenr = 2;
        b.KundeEier = 600;
        b.KundeEierNavn = T("Lager Nord");
        b.KundeEierPostnr = T("0150");
        b.KundeEierPoststed = T("OSLO");
        b.Ordrenummer = 7002;
        b.SmsMobil = T("41234567");
        b.Epost = T("kari@eksempel.no");
        b.InnkallingType = 2;
        b.Dagensdato = a.Dagensdato;
        b.Avtale = QDateTime(QDate(2027, 1, 4), QTime(12, 20));
        // Compared byte for byte, so column order, separators, encoding and line ends are all
        // fixed by the golden file. A deliberate change to the format needs that file updated too.
        const QByteArray fil = FletteHode() + FletteLinje(a) + FletteLinje(b);
        QCOMPARE(fil, testsupport::readBytes(T(MOLVEX_SOURCE_DIR "/tests/tyres_recall/golden/innkalling_flettefil.txt")));
    }
};

// The .moc include below is needed because a class with Q_OBJECT is declared in this source file
// rather than in a header.
QTEST_MAIN(tst_DekkhotellInnkalling)
#include "tst_dekkhotellinnkalling.moc"
