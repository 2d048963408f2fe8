#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "foundation/Sesjon.h"
#include "foundation/Credentials.h"
#include "documents/CustomPreview.h"
#include "documents/StandardForms.h"
#include "orders/Formular.h"
#include "orders/OrdreUtskrift.h"
#include "ordretestcontext.h"
#include "pdftext.h"
#include "platform/report/pages.h"
#include "platform/report/report.h"
#include "platform/report/writer.h"
#include "printjobs.h"
#include "platform/clock.h"
#include "platform/widgets/dayplanner.h"
#include "platform/widgets/plannermodel.h"
#include "programtilstand.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testenv.h"
#include "ui_frmAvtale.h"
#include "workshop/AvtaleKommandoer.h"
#include "workshop/frmAvtale.h"
#include "xlsxcells.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Avtalebok;

namespace {

// Decodes literals as UTF-8, so that Norwegian letters in names and messages compare equal to what
// the window and the database give.
QString T(const char *s) { return QString::fromUtf8(s); }

// Two mechanics and a holding column; orders: one with one appointment (10), one with
// three (13), a service offer (12), a quote (11, status 1); free-text appointments of
// two recalls (7 and 70); storage periods of both recalls and of order 1004.
const char *const kVerksted = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling'), (500, 'Ola Nordmann');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into ansatt (an_id, an_navn, an_mekaniker, an_selger, an_administrasjon, an_sluttet, an_sortering)
  values (1, 'Per', 1, 0, 0, 0, 1), (2, 'Pål', 1, 0, 0, 0, 2), (3, 'Venteordre', 1, 0, 0, 0, 3);
insert into arbeidstid (at_an_id, at_dag, at_start, at_slutt)
  values (1, 2, '1899-12-30 07:00', '1899-12-30 15:00'), (1, 6, '1899-12-30 07:00', '1899-12-30 14:00');
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_fra_av_ku_id, or_dato, or_status, or_bilregnr)
  values (10, 1001, 500, 500, 100, '2027-01-20', 2, 'AB12345'),
         (11, 1002, 500, 500, 100, '2027-01-20', 1, 'CD67890'),
         (12, 1003, 500, 500, 100, '2027-01-20', 0, 'EF11111'),
         (13, 1004, 500, 500, 100, '2027-01-20', 2, 'GH22222'),
         (14, 1005, 500, 500, 100, '2027-01-20', 2, 'IJ33333');
insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til, ab_alarm, ab_tekst, ab_sms, ab_farge) values
  (1, 1, 10, '2027-02-01 08:00', '2027-02-01 09:00', 0, '', 0, 16777215),
  (2, 1, 13, '2027-02-01 10:00', '2027-02-01 11:00', 0, '', 0, 16777215),
  (3, 2, 13, '2027-02-01 12:00', '2027-02-01 13:00', 0, '', 0, 16777215),
  (4, 2, 13, '2027-02-02 08:00', '2027-02-02 09:00', 0, '', 0, 16777215),
  (5, 2, 12, '2027-02-01 14:00', '2027-02-01 15:00', 0, '', 0, 16777215),
  (6, 2, 11, '2027-02-01 09:00', '2027-02-01 10:00', 0, '', 0, 16777215),
  (7, 3, 14, '2027-02-01 09:00', '2027-02-01 10:00', 0, '', 0, 16777215),
  (8, 1, 14, '2027-02-01 00:00', '2027-02-01 01:00', 0, '', 0, 16777215),
  (20, 1, -1, '2027-02-03 08:00', '2027-02-03 09:00', 1, E'Reservasjon: 31, Innkallings Id: 7\r\n', 1, 16777215),
  (21, 1, -1, '2027-02-03 09:00', '2027-02-03 10:00', 1, 'Reservasjon: 32, Innkallings Id: 7', 1, 16777215),
  (22, 1, -1, '2027-02-03 10:00', '2027-02-03 11:00', 1, E'Reservasjon: 33, Innkallings Id: 70\r\n', 1, 16777215),
  (23, 2, -1, '2027-02-03 10:00', '2027-02-03 11:00', 2, 'Kurs', 1, 16777215);
insert into ledigid (li_navn, li_nesteid, li_forklaring) values ('AB_ID', 100, 'Avtalebok');
update innstill set in_mvasats = 25, in_av_ku_id = 100, in_navn = 'Berg Bil';
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager', 14) on conflict do nothing;
insert into leveringsbetingelse (lb_id, lb_navn) values (1, 'Hentes') on conflict do nothing;
update ordre set or_bt_id = 3, or_lb_id = 1, or_mvasats = 25, or_mvaberegnes = 1, or_an_id = 1;
insert into dekkhotellokasjon (dhl_id) values ('R1');
insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status)
  values (1, 500, 'GH22222', '2027-01-01', 1);
insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_dhl_id, dhr_av_ku_id, dhr_or_ordrenr,
                                   dhr_innkallings_id, dhr_innkalling_tid, dhr_status)
  values (31, 1, '2027-01-01', 'R1', 100, null, 7, '2027-02-03 08:00', 1),
         (33, 1, '2027-01-01', 'R1', 100, null, 70, '2027-02-03 10:00', 1),
         (34, 1, '2027-01-01', 'R1', 100, 1004, -1, '2027-02-01 10:00', 1);
)";

// This is a Monday, so a week view starting here ends on Sunday 7 February. Most of the fixture's
// order appointments lie on this day.
const QDate kMandag(2027, 2, 1);

// Every print becomes a PDF, read back as text.
class TestMiljo : public TOrdreUtskriftMiljo
{
public:
    QString mappe;
    // Borrowed pointer to the list owned by the test class. It must be set before the first print
    // that asks for it.
    TFormularListe *liste = nullptr;
    // One entry for each page set, in the order printed. Tests that count documents clear it
    // first.
    QStringList tekster;
    TFormularListe *FormularListe() const override { return liste; }
    void Suspender(bool) override {}
    void Gjenopprett() override {}
    bool HarSkriver() const override { return true; }
    // The file number is the count of texts so far: the first document becomes dok0.pdf, the next
    // dok1.pdf. After a test clears the list the numbers start again and old files are written
    // over, which does no harm because their text has already been read.
    void lagre(const platform::report::PageModel &sider)
    {
        const QString fil = mappe + QStringLiteral("/dok%1.pdf").arg(tekster.size());
        sider.exportPdf(fil);
        tekster << testsupport::pdfToText(fil);
    }
    // Printing and both kinds of preview end in lagre(), so a test can count and read documents
    // without knowing which route the command took.
    void Skriv(const platform::report::PageModel &sider, const QString &, int) override { lagre(sider); }
    void ForhandsvisOgVent(const platform::report::PageModel &sider, const QString &,
                           const TDokumentEpostValg &) override
    {
        lagre(sider);
    }
    void Forhandsvis(const platform::report::PageModel &sider, const QString &, const TDokumentEpostValg &) override
    {
        lagre(sider);
    }
};

// A report listing `felt` of the dataset's rows after a caption.
void lagRapport(const QString &fil, const QString &dataset, const QString &tittel, const QStringList &felt)
{
    using namespace platform;
    report::Report r;
    r.detailDataset = dataset;
    // Each band gets its elements before it is moved into the report, since the local pointer is
    // empty after the move.
    auto title = std::make_unique<report::ReportBand>();
    title->type = report::BandType::Title;
    title->height = 15;
    auto label = std::make_unique<report::ReportElement>();
    label->text = tittel;
    label->rect = QRectF(0, 0, 120, 8);
    title->elements.push_back(std::move(label));
    r.bands.push_back(std::move(title));
    auto detail = std::make_unique<report::ReportBand>();
    detail->type = report::BandType::Detail;
    detail->height = 8;
    for (int i = 0; i < felt.size(); ++i) {
        auto e = std::make_unique<report::ReportElement>();
        e->kind = report::ReportElement::DataField;
        e->expression = felt[i];
        // Columns start 45 apart and are 44 wide, which leaves a gap of 1: field 0 covers 0 to 44
        // and field 1 covers 45 to 89.
        e->rect = QRectF(i * 45, 0, 44, 7);
        detail->elements.push_back(std::move(e));
    }
    r.bands.push_back(std::move(detail));
    report::saveFile(r, fil);
}
const QDate kOnsdag(2027, 2, 3);

} // namespace

// The fixture is built once in initTestCase() and torn down in cleanupTestCase(); only the data is
// renewed between tests. The window holds a pointer to miljo, and miljo one to liste, so both are
// members that live as long as the test object.
class tst_AvtaleKommandoer : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    std::unique_ptr<testsupport::ScriptedPrompt> prompt;
    std::unique_ptr<testsupport::OrdreTestModuler> mods;
    std::unique_ptr<TfrmAvtale> book;
    QTemporaryDir dir;
    // Filled by the SmsShow hook with the text the window would offer. An empty list after a
    // colour click means that no SMS was proposed.
    QStringList smsTekster;
    TFormularListe liste;
    TestMiljo miljo;
    // Folder of the report files, with a trailing slash because file names are appended directly
    // to it.
    QString formularer;

    // Usable only after initTestCase() has opened the main data module.
    platform::Connection &c() { return *mods->dm->dbMain; }
    QVariant scalar(const QString &sql, const QVariantMap &p = {}) { return c().scalar(sql, p); }
    // The condition is pasted into the SQL as it stands, so pass only literals written in this
    // file; use scalar() with parameters for values.
    int rows(const char *where) { return scalar(T("select count(*) from avtalebok where ") + T(where)).toInt(); }
    platform::PlannerModel *model() { return book->Avtaler->model(); }
    // Planner keys are the appointment ids as decimal text. The tests read an index above 0 as
    // found, and 0 or less as not in the shown period.
    int indexOf(int abId) { return model()->indexOfKey(QString::number(abId)); }
    void show(const QDate &d, int ansatt = 0)
    {
        // findData() gives -1 for an unknown employee, and max() turns that into the first entry.
        // The explicit load at the end is needed because setDate() sends no change signal when the
        // date is already the shown one.
        book->ui->cbAnsatt->setCurrentIndex(std::max(0, book->ui->cbAnsatt->findData(ansatt)));
        book->ui->dtpDato->setDate(d);
        book->LoadApps();
    }
    // Works only for appointments in the period now shown, so call show() first for other days. A
    // failed check returns from this helper alone: the test is marked as failed, but its next
    // lines still run.
    void velg(int abId)
    {
        const int i = indexOf(abId);
        QVERIFY2(i > 0, qPrintable(QString::number(abId)));
        book->Avtaler->unselect();
        book->Avtaler->select(i);
        QCOMPARE(book->CurrentAppId, QString::number(abId));
    }
    // A fresh copy of the workshop for each case that writes.
    void nullstill()
    {
        // Rows that point to others go first: appointments and reservations before agreements and
        // orders, and customers last. Only the AB_ID counter is removed, so new appointments are
        // numbered from 100 again. Payment and delivery terms stay, which is why the script
        // inserts them with "on conflict do nothing".
        c().exec(T("delete from avtalebok; delete from dekkhotellreservasjon; delete from dekkhotellavtale; "
                   "delete from ordre; delete from arbeidstid; delete from ledigid where li_navn = 'AB_ID'; "
                   "delete from dekkhotellokasjon; delete from ansatt; delete from avdeling; delete from kunde"));
        c().exec(T(kVerksted));
        // The settings row and the colour table are not deleted above, so what a test wrote there
        // would last into the next one. These updates put the password, the colour-to-all switch
        // and the SMS templates back.
        c().exec(T("update innstill set in_slette_ordrer = 0, in_adm_passord = null, "
                   "in_avtalefarge_oppdater_alle = 0"));
        c().exec(T("update avtalefarger set af_sms = null"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::nullstillProgramtilstand();
        prompt = std::make_unique<testsupport::ScriptedPrompt>();
        // Freezes the shop clock at 29 January 2027 07:30, before all the fixture's appointments.
        // The export test relies on it, since the file name is made from this time.
        platform::ShopClock::setInstantSource(
            [] { return QDateTime(QDate(2027, 1, 29), QTime(7, 30), QTimeZone("Europe/Oslo")); });
        mods = std::make_unique<testsupport::OrdreTestModuler>();
        mods->openMain(T(kVerksted));
        Installasjon().PrivPath = dir.path() + QLatin1Char('/');
        mods->openOrdre();
        formularer = dir.filePath(T("Formular")) + QLatin1Char('/');
        QDir().mkpath(formularer);
        Installasjon().FormularPath = formularer;
        // The list asks for the folder through this function, while other code reads it from
        // Installasjon(), so both must give the same folder.
        liste.formularPath = [this] { return formularer; };
        miljo.mappe = dir.path();
        miljo.liste = &liste;
        StandardForms::install(formularer);
        // Written after the standard forms, so that this two-field report is the one on disk under
        // the name. Its short output makes the registration number easy to find in the PDF text.
        lagRapport(formularer + T("DekkhotellMottak.DHM"), T("qryDHMottak"), T("Mottak"),
                   {T("DHA_REGNR"), T("KU_NAVN")});
        // A print command finds its report through the job list; the file alone is not enough.
        testsupport::leggTilUtskriftsjobb(liste, "DekkhotellMottak", "DHM", "DekkhotellMottak.DHM");
        testsupport::leggTilUtskriftsjobb(liste, "Arbeidsseddel", "ARB", "Arbeidsordre.ARB");
        // Created after the modules are open and the folders are set, since the window reads its
        // data through them.
        book = std::make_unique<TfrmAvtale>();
        book->Utskriftsmiljo = &miljo;
        book->resize(1200, 700);
        book->show();
        QVERIFY(QTest::qWaitForWindowExposed(book.get()));
        // The hook takes the place of the SMS dialog and notes the default text at the moment of
        // the call. It is static and captures this test object, so cleanupTestCase() has to remove
        // it.
        TfrmAvtale::SmsShow = [this](int btn, int) {
            QCOMPARE(btn, 4);
            smsTekster << book->SmsRegel().standardtekst;
        };
    }
    void cleanupTestCase()
    {
        // Taken down in the reverse order of creation: the hook that uses the window, then the
        // window, then the modules with the database connection it works on.
        TfrmAvtale::SmsShow = nullptr;
        book.reset();
        mods.reset();
        prompt.reset();
        platform::ShopClock::setInstantSource({});
    }
    void init()
    {
        // The data is renewed before show(), so the planner loads the new rows and not those left
        // by the test before.
        nullstill();
        prompt->clear();
        smsTekster.clear();
        Driftsmodus().DekkInstalled = false;
        Driftsmodus().UlmaroStyrt = false;
        show(kMandag);
    }

    // ---- deleting

    void deleteOnlyAppointmentAsksAboutOrder_data()
    {
        QTest::addColumn<bool>("passord");
        QTest::addColumn<QString>("svar");
        QTest::addColumn<int>("status");
        QTest::newRow("no password") << false << QString() << 6;
        QTest::newRow("right password") << true << T("hemmelig") << 6;
        QTest::newRow("wrong password") << true << T("feil") << 2;
    }
    // The appointment goes in all three cases. A wrong password protects only the order, which
    // then keeps status 2 instead of getting 6, the status for deleted.
    void deleteOnlyAppointmentAsksAboutOrder()
    {
        QFETCH(bool, passord);
        QFETCH(QString, svar);
        QFETCH(int, status);
        if (passord) {
            // The password is stored as a hash, and the settings have to be read again before the
            // window knows about it.
            c().exec(T("update innstill set in_slette_ordrer = 1, in_adm_passord = :h"),
                     {{T("h"), Credentials::HashAdminPassword(T("hemmelig"))}});
            mods->dm->LesInnstill();
        }
        velg(1);
        prompt->answer(platform::Button::Yes); // the customer's appointment
        prompt->answer(platform::Button::Yes); // the order too
        QString tittel;
        // Registered in every case. The title stays empty if the dialog never opens, which is how
        // the case without a password shows that none was asked for.
        prompt->onDialog(T("PasswordInputBox"), [&](QDialog &d) {
            tittel = d.windowTitle();
            d.findChild<QLineEdit *>(T("edPassword"))->setText(svar);
            return int(QDialog::Accepted);
        });
        book->DeleteRecord();
        const QStringList t = prompt->texts();
        QVERIFY2(t.contains(T("Vil du slette den markerte kundeavtalen på kunde Ola Nordmann?")), qPrintable(t.join('\n')));
        QVERIFY(t.contains(T("Vil du slette ordren også?")));
        QCOMPARE(rows("ab_id = 1"), 0);
        QCOMPARE(scalar(T("select or_status from ordre where or_id = 10")).toInt(), status);
        QCOMPARE(t.contains(T("Ordren er markert som slettet")), status == 6);
        QCOMPARE(tittel, passord ? T("System passord for å slette ordre") : QString());
        QCOMPARE(t.contains(T("Feil passord!")), passord && status != 6);
        // The planner must also have dropped the appointment, not just the table.
        QVERIFY(indexOf(1) <= 0);
    }

    void deleteOneOfThree()
    {
        // Appointment 2 shares order 1004 with 3 and 4. Yes then No removes it alone, and as two
        // remain the question about deleting the order must not come.
        velg(2);
        prompt->answer(platform::Button::Yes);
        prompt->answer(platform::Button::No); // not all of them
        book->DeleteRecord();
        const QStringList t = prompt->texts();
        QVERIFY2(t.contains(T("Denne ordren har 3 avtaler.\rVil du slette alle avtalene ?")), qPrintable(t.join('\n')));
        QVERIFY(!t.contains(T("Vil du slette ordren også?")));
        QCOMPARE(rows("ab_or_id = 13"), 2);
        QCOMPARE(rows("ab_id = 2"), 0);
        QCOMPARE(scalar(T("select or_status from ordre where or_id = 13")).toInt(), 2);
        // The order's storage period is released.
        QVERIFY(scalar(T("select dhr_innkallings_id from dekkhotellreservasjon where dhr_id = 34")).isNull());
    }

    void deleteAnsweredNoChangesNothing()
    {
        show(kOnsdag);
        velg(20);
        prompt->answer(platform::Button::No);
        book->DeleteRecord();
        // Comparing the whole list proves that No ends the matter: one question and nothing after
        // it.
        QCOMPARE(prompt->texts(), QStringList{T("Vil du slette den markerte fritekstavtalen ?")});
        QCOMPARE(rows("ab_id = 20"), 1);
        QCOMPARE(scalar(T("select dhr_innkallings_id from dekkhotellreservasjon where dhr_id = 31")).toInt(), 7);
    }

    void freeTextDeletionReleasesItsReservation()
    {
        // Appointment 20 is tied to its reservation only by its text, "Reservasjon: 31,
        // Innkallings Id: 7". Deleting it must clear the recall id and time of reservation 31, and
        // leave 33, with id 70, alone.
        show(kOnsdag);
        velg(20);
        prompt->answer(platform::Button::Yes);
        book->DeleteRecord();
        QCOMPARE(rows("ab_id = 20"), 0);
        QVERIFY(scalar(T("select dhr_innkallings_id from dekkhotellreservasjon where dhr_id = 31")).isNull());
        QVERIFY(scalar(T("select dhr_innkalling_tid from dekkhotellreservasjon where dhr_id = 31")).isNull());
        QCOMPARE(scalar(T("select dhr_innkallings_id from dekkhotellreservasjon where dhr_id = 33")).toInt(), 70);
    }

    // Shows that the deletion is all or nothing. The trigger makes the order update fail, and then
    // the three appointments, the order status, the storage period and the planner must be as
    // before.
    void refusedOrderUpdateLeavesEverything()
    {
        c().exec(T("create or replace function pg_temp.nekt() returns trigger language plpgsql as "
                   "$$ begin raise exception 'Ordren kan ikke endres'; end $$"));
        c().exec(T("create trigger nekt_ordre before update on ordre for each row execute function pg_temp.nekt()"));
        // The guard also runs when a check returns early. With the trigger left in place, the
        // fixture script's own "update ordre" would fail in each later init().
        const auto bort = qScopeGuard([this] { c().exec(T("drop trigger nekt_ordre on ordre")); });
        velg(2);
        prompt->answer(platform::Button::Yes);
        prompt->answer(platform::Button::Yes); // all three
        prompt->answer(platform::Button::Yes); // and the order
        // guarded() gives false when the call ends in an error, so the test expects the refusal to
        // reach the caller.
        QVERIFY(!platform::guarded([this] { book->DeleteRecord(); }));
        QCOMPARE(rows("ab_or_id = 13"), 3);
        QCOMPARE(scalar(T("select or_status from ordre where or_id = 13")).toInt(), 2);
        QCOMPARE(scalar(T("select dhr_innkallings_id from dekkhotellreservasjon where dhr_id = 34")).toInt(), -1);
        QVERIFY(indexOf(2) > 0);
    }

    void deleteFromTheMainWindowsKey()
    {
        // Ctrl+D of the main window runs DeleteRecord of the book in front (roads test in
        // the window test); here: nothing selected, nothing asked.
        book->Avtaler->unselect();
        book->DeleteRecord();
        QVERIFY(prompt->texts().isEmpty());
    }

    // ---- colours and reminder

    void whiteMakesServiceOfferAnOrder()
    {
        Driftsmodus().StandardInstalled = true;
        // Order 1003 has status 0, and appointment 5 is white already. The move to status 2
        // therefore comes from the click itself, not from a change of colour.
        velg(5);
        // Turns an exception into a failure that shows its message.
        try {
            book->FargeClick(16777215);
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        QCOMPARE(scalar(T("select or_status from ordre where or_id = 12")).toInt(), 2);
        QVERIFY(book->bFargeValgt);
        QCOMPARE(book->iRemembered, 16777215);
    }

    void smsTemplateWithoutLaterAppointment()
    {
        // Every placeholder kind is in the template: those with no value must become <ukjent>, and
        // the sum is 0.00 because the fixture gives the order no lines.
        c().exec(T("update avtalefarger set af_sms = 'Bil <REGNR> kl. <Klokken> den <avtaledato>, sum <ordretotal>' "
                   "where af_fargekode = 15780518"));
        // Order 1001's only appointment is before the shown day's midnight of Tuesday.
        show(kMandag.addDays(1));
        show(kMandag);
        velg(1);
        // Moves the shown day to Tuesday after the selection. Appointment 1 is on Monday at 08:00,
        // so order 1001 has nothing from the shown day on, and neither a time nor a date can be
        // filled in.
        book->ui->dtpDato->setDate(kMandag.addDays(1));
        book->FargeClick(15780518);
        QCOMPARE(smsTekster.size(), 1);
        QCOMPARE(smsTekster.first(), T("Bil AB12345 kl. <ukjent> den <ukjent>, sum 0.00"));
        QCOMPARE(scalar(T("select ab_farge from avtalebok where ab_id = 1")).toInt(), 15780518);
        QVERIFY(book->sDefaultTekst.isEmpty());
    }

    void smsTemplateWithLaterAppointment()
    {
        // The same three values can be written as sample patterns: registration number, time and
        // date.
        c().exec(T("update avtalefarger set af_sms = '<AA00000> <00:00> <00.00.0000>' where af_fargekode = 255"));
        // Appointment 3 starts at 12:00, yet the text says 10:00. The time is that of the order's
        // first appointment from the shown day on, and order 1004 has 10:00 and 12:00 on Monday
        // and 08:00 on Tuesday.
        velg(3);
        book->FargeClick(255);
        QCOMPARE(smsTekster, QStringList{T("GH22222 10:00 01.02.2027")});
    }

    void colourToAllOfTheOrder_data()
    {
        QTest::addColumn<int>("alle");
        QTest::addColumn<int>("endret");
        QTest::newRow("one") << 0 << 1;
        QTest::newRow("all") << 1 << 3;
    }
    // With the setting on, the colour reaches appointments 2, 3 and 4, including the one on
    // Tuesday that is outside the shown day. No SMS is proposed, since init() has emptied the
    // templates.
    void colourToAllOfTheOrder()
    {
        QFETCH(int, alle);
        QFETCH(int, endret);
        c().exec(T("update innstill set in_avtalefarge_oppdater_alle = :a"), {{T("a"), alle}});
        mods->dm->LesInnstill();
        velg(2);
        book->FargeClick(65535);
        QCOMPARE(rows("ab_farge = 65535"), endret);
        QVERIFY(smsTekster.isEmpty());
    }

    void reminderSwitch()
    {
        show(kOnsdag);
        velg(20);
        // The entry's text is set when the menu opens, so the signal is sent before each look at
        // it.
        Q_EMIT book->Avtaler->contextMenuRequested(indexOf(20), QPoint());
        QCOMPARE(book->miSmsVarsling->text(), T("De-aktiver SMS varsling på denne avtalen"));
        book->miSmsVarsling->trigger();
        // The SMS flag and the alarm move together: 1/1 becomes 0/0, and the second click brings
        // 1/1 back.
        QCOMPARE(scalar(T("select ab_sms || '/' || ab_alarm from avtalebok where ab_id = 20")).toString(), T("0/0"));
        velg(20);
        Q_EMIT book->Avtaler->contextMenuRequested(indexOf(20), QPoint());
        QCOMPARE(book->miSmsVarsling->text(), T("Aktiver SMS varsling på denne avtalen"));
        book->miSmsVarsling->trigger();
        QCOMPARE(scalar(T("select ab_sms || '/' || ab_alarm from avtalebok where ab_id = 20")).toString(), T("1/1"));
        // A row with alarm 2 is left as it is.
        velg(23);
        book->miSmsVarsling->trigger();
        QCOMPARE(scalar(T("select ab_sms || '/' || ab_alarm from avtalebok where ab_id = 23")).toString(), T("1/2"));
    }

    // ---- recall

    void recallDeletion()
    {
        // Appointments 20 and 21 name recall 7, one with a line break after the number and one
        // with nothing after it. Both must go, while 22 must stay although its "70" begins with
        // the same digit.
        prompt->answerInput(T("7"));
        book->miSlettInnkallingClick();
        QCOMPARE(rows("ab_id in (20, 21)"), 0);
        QCOMPARE(rows("ab_id = 22"), 1);
        QVERIFY(scalar(T("select dhr_innkallings_id from dekkhotellreservasjon where dhr_id = 31")).isNull());
        QVERIFY(scalar(T("select dhr_innkalling_tid from dekkhotellreservasjon where dhr_id = 31")).isNull());
        QCOMPARE(scalar(T("select dhr_innkallings_id from dekkhotellreservasjon where dhr_id = 33")).toInt(), 70);
    }

    void recallDeletionRefusesWhatIsNoId_data()
    {
        QTest::addColumn<QString>("svar");
        QTest::addColumn<bool>("melding");
        // Input must be a positive whole number and nothing else. The case of -1 matters because
        // reservation 34 carries that value and would be released if it were accepted. Empty input
        // ends the command without a message.
        QTest::newRow("injection") << T("7 or 1=1") << true;
        QTest::newRow("quote") << T("7'; delete from avtalebok; --") << true;
        QTest::newRow("negative") << T("-1") << true;
        QTest::newRow("empty") << T("") << false;
    }
    void recallDeletionRefusesWhatIsNoId()
    {
        QFETCH(QString, svar);
        QFETCH(bool, melding);
        const int foer = rows("true");
        prompt->answerInput(svar);
        book->miSlettInnkallingClick();
        QCOMPARE(prompt->texts().contains(T("Angi et gyldig innkallings Id")), melding);
        QCOMPARE(rows("true"), foer);
        // Three reservations have an id from the start: 31 with 7, 33 with 70 and 34 with -1.
        QCOMPARE(scalar(T("select count(*) from dekkhotellreservasjon where dhr_innkallings_id is not null")).toInt(), 3);
    }

    // ---- absence

    void absenceOverAWeekend()
    {
        show(QDate(2027, 2, 5));
        // Set directly because no appointment is selected that could tell whose absence it is.
        book->CurrentEmp = 1;
        prompt->answerInput(T("05.02.2027 12:00"));
        prompt->answerInput(T("08.02.2027 10:00"));
        book->AddAbsenceDays(int(Fravaer::Ferie));
        // Expects one row for each day from Friday to Monday, weekend included. The first starts
        // at the given 12:00 and the last ends at the given 10:00; the other limits come from
        // Per's working day, 07:00 to 15:00.
        QSqlQuery q = c().exec(T("select ab_fra, ab_til, ab_tekst::text, ab_farge, ab_or_id, ab_alarm from avtalebok "
                                 "where ab_an_id = 1 and ab_tekst = 'Ferie' order by ab_fra"));
        QStringList got;
        while (q.next()) {
            // Weekday and date are formatted the same way here and in the expected list, so the
            // comparison does not depend on how the day names are spelled.
            got << q.value(0).toDateTime().toString(T("ddd dd HH:mm")) + T("-") +
                       q.value(1).toDateTime().toString(T("HH:mm"));
            QCOMPARE(q.value(3).toInt(), 11463876);
            QCOMPARE(q.value(4).toInt(), -1);
            QCOMPARE(q.value(5).toInt(), 0);
        }
        const QLocale nb(QLocale::NorwegianBokmal, QLocale::Norway);
        QStringList want;
        for (const auto &[d, f, t] : {std::tuple{5, "12:00", "15:00"}, std::tuple{6, "07:00", "15:00"},
                                      std::tuple{7, "07:00", "15:00"}, std::tuple{8, "07:00", "10:00"}})
            want << QDate(2027, 2, d).toString(T("ddd dd ")) + T(f) + T("-") + T(t);
        QCOMPARE(got, want);
    }

    void absenceDefaultsAndRefusals_data()
    {
        QTest::addColumn<QString>("fra");
        QTest::addColumn<QString>("til");
        QTest::addColumn<int>("rader");
        QTest::addColumn<bool>("melding");
        // An end before the start adds nothing and gives no message. The message is kept for input
        // that cannot be read as a date with a time.
        QTest::newRow("to before from") << T("10.02.2027 08:00") << T("09.02.2027 16:00") << 0 << false;
        QTest::newRow("no such date") << T("31.02.2027 10:00") << T("01.03.2027 10:00") << 0 << true;
        QTest::newRow("no time") << T("10.02.2027") << T("10.02.2027 10:00") << 0 << true;
        QTest::newRow("one day") << T("10.02.2027 08:00") << T("10.02.2027 10:00") << 1 << false;
    }
    void absenceDefaultsAndRefusals()
    {
        QFETCH(QString, fra);
        QFETCH(QString, til);
        QFETCH(int, rader);
        QFETCH(bool, melding);
        book->CurrentEmp = 2;
        prompt->answerInput(fra);
        prompt->answerInput(til);
        book->AddAbsenceDays(int(Fravaer::Syk));
        QCOMPARE(rows("ab_tekst = 'Syk' and ab_farge = 6711039"), rader);
        QCOMPARE(prompt->texts().contains(T("Det er angitt ugyldige dato og/eller klokkeslett!")), melding);
    }

    void absenceRows()
    {
        // Without working hours the day is 08:00 to 16:00.
        int s = 0, e = 0;
        // The limits are minutes after midnight: 08:00 is 480 and 16:00 is 960.
        Arbeidsdag(c(), 2, s, e);
        QCOMPARE(s, 8 * 60);
        QCOMPARE(e, 16 * 60);
        // Per has two rows of working hours, ending at 15:00 and 14:00; the day must come out as
        // 07:00 to 15:00.
        Arbeidsdag(c(), 1, s, e);
        QCOMPARE(s, 7 * 60);
        QCOMPARE(e, 15 * 60);
        QCOMPARE(FravaerTekst(Fravaer::Kurs), T("Kurs / annet fritak fra arbeid"));
        QCOMPARE(FravaerFarge(Fravaer::Kurs), 8969207);
    }

    // ---- menus

    void menusOpenWithTheirEntries()
    {
        // The menu reads the flag each time it opens, so the same window must show the tyre
        // entries now and hide them at the next opening.
        Driftsmodus().DekkInstalled = true;
        velg(1);
        Q_EMIT book->Avtaler->contextMenuRequested(indexOf(1), QPoint());
        QVERIFY(book->miSlettInnkalling->isVisible());
        QVERIFY(book->miDHMottak->isVisible());
        Driftsmodus().DekkInstalled = false;
        Q_EMIT book->Avtaler->contextMenuRequested(indexOf(1), QPoint());
        QVERIFY(!book->miSlettInnkalling->isVisible());
        QVERIFY(!book->miDHMerkelapper->isVisible());
        QVERIFY(!book->miTilleggsfarge[0]->isVisible());
        QStringList tekster;
        // Hidden entries are counted too, so the positions checked below do not depend on which
        // modules are switched on.
        for (QAction *a : book->pmAvtaleFarger->actions())
            if (!a->isSeparator())
                tekster << a->text();
        QCOMPARE(tekster.first(), T("Normal tidsbestemt avtale (Hvit)"));
        QVERIFY(tekster.indexOf(T("Aktiver SMS varsling på denne avtalen")) <
                tekster.indexOf(T("Flytt avtale til gitt dato/klokkeslett....")));
        QVERIFY(tekster.indexOf(T("Skriv ut arbeidsseddel på denne avtalen.")) >
                tekster.indexOf(T("Kopier avtale x antall dager fremover....")));
        // Four entries come after the export.
        QCOMPARE(tekster.indexOf(T("Eksporter til Excel")), tekster.size() - 5);

        book->Avtaler->unselect();
        book->CurrentEmp = 1;
        // Index 0 stands for a click outside any appointment. The absence entries then take their
        // name from CurrentEmp, here 1, which is Per.
        Q_EMIT book->Avtaler->contextMenuRequested(0, QPoint());
        QCOMPARE(book->miFeriedager->text(), T("Legg inn feriedager for Per"));
        QCOMPARE(book->miSykedager->text(), T("Legg inn sykedager for Per"));
        QVERIFY(book->miFeriedager->isEnabled());
        QVERIFY(!book->miArbSeddelDagFri->isVisible());
    }

    // ---- printing and export

    void printTitle_data()
    {
        QTest::addColumn<bool>("alle");
        QTest::addColumn<QString>("tittel");
        // For all mechanics the page covers one day with a column for each of the three employees.
        // For one mechanic it covers the week, with seven day columns.
        QTest::newRow("all") << true << T("Avtalebok for alle mekanikere mandag 1 februar 2027");
        QTest::newRow("one") << false << T("Avtalebok for Per fra mandag 1 februar 2027 til søndag 7 februar 2027");
    }
    void printTitle()
    {
        QFETCH(bool, alle);
        QFETCH(QString, tittel);
        show(kMandag, alle ? 0 : 1);
        book->PrintIt();
        TfrmCustomPreview *p = nullptr;
        // PrintIt() hands back no window, so the visible preview is looked up among the top-level
        // widgets.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *v = qobject_cast<TfrmCustomPreview *>(w); v && v->isVisible())
                p = v;
        QVERIFY(p);
        QVERIFY(p->pages().pageCount() >= 1);
        QVERIFY2(p->pages().pages.first().texts().contains(tittel),
                 qPrintable(p->pages().pages.first().texts().join('|')));
        QCOMPARE(book->Avtaler->printTitle(), tittel);
        QCOMPARE(book->Avtaler->printColsPerPage(), alle ? 3 : 7);
        p->close();
        // Carries out the delayed deletion now, so that the next data row cannot find this
        // preview.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void daysWorkOrdersSkipQuotesHoldingAndMidnight()
    {
        // 1001 at 08:00 and 1004 at 10:00 and 12:00; not 1002 (quote), 1003 (offer),
        // 1005 (holding column and 00:00 exactly).
        QCOMPARE(DagensArbeidsordrer(c(), kMandag, {}), (QList<int>{10, 13}));
        // A department filter that matches no department must give an empty list, not all orders.
        Avdelingsfilter f;
        f.alle = false;
        f.navn = {T("Ingen slik")};
        QVERIFY(DagensArbeidsordrer(c(), kMandag, f).isEmpty());
        // Order 1004 has two appointments this Monday, but its storage reservation is listed once.
        QCOMPARE(DagensDekkhotell(c(), kMandag, {}).size(), 1);
        QCOMPARE(DagensDekkhotell(c(), kMandag, {}).first().dhrId, 34);
        // Moves all three appointments to exactly 00:00. Such a start does not count as work on
        // that day, for tyre storage as for work orders.
        c().exec(T("update avtalebok set ab_fra = '2027-02-01 00:00' where ab_or_id = 13"));
        QVERIFY(DagensDekkhotell(c(), kMandag, {}).isEmpty());
    }

    void daysReceiptsOneJobPerAgreement()
    {
        // Gives order 1001 a stored set as well, so that the day has two agreements: 34 for order
        // 1004 and 35 for order 1001.
        c().exec(T("insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status) "
                   "values (2, 500, 'AB12345', '2027-01-01', 1); "
                   "insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_dhl_id, dhr_av_ku_id, "
                   "dhr_or_ordrenr, dhr_status) values (35, 2, '2027-01-01', 'R1', 100, 1001, 1)"));
        Driftsmodus().DekkInstalled = true;
        miljo.tekster.clear();
        int dialoger = 0;
        QString bekreft;
        prompt->onDialog(T("frmConfirmDialog"), [&](QDialog &d) {
            bekreft = d.findChild<QLabel *>(T("lblMessage"))->text();
            return int(QDialog::Accepted);
        });
        // Counts the print dialogs: one choice of printer must serve the whole batch.
        prompt->onDialog(T("frmPrintDialog"), [&](QDialog &) {
            ++dialoger;
            return int(QDialog::Accepted);
        });
        velg(2);
        // The shown day moves to Thursday, which has no appointments. The two receipts must still
        // come from Monday, the day of the selected appointment.
        book->ui->dtpDato->setDate(kMandag.addDays(3));
        book->miDHMottak->trigger();
        QVERIFY2(bekreft.endsWith(T("Vil du skrive ut 2 dekkhotellmottakskvitteringer?")), qPrintable(bekreft));
        QVERIFY2(miljo.tekster.size() == 2, qPrintable(prompt->texts().join(QLatin1Char(10))));
        // Order 1001 is printed first although its reservation has the higher id, 35 against 34.
        QVERIFY(miljo.tekster.at(0).contains(T("AB12345")));
        QVERIFY(miljo.tekster.at(1).contains(T("GH22222")));
        QCOMPARE(dialoger, 1);
        // No status moves, and the shown date is back.
        QCOMPARE(scalar(T("select string_agg(dhr_status::text, ',' order by dhr_id) from dekkhotellreservasjon "
                          "where dhr_id in (34, 35)")).toString(), T("1,1"));
        QCOMPARE(book->ShownDate(), kMandag.addDays(3));
    }

    void daysWorkOrdersPrint()
    {
        miljo.tekster.clear();
        int dialoger = 0;
        prompt->onDialog(T("frmPrintDialog"), [&](QDialog &) {
            ++dialoger;
            return int(QDialog::Accepted);
        });
        velg(1);
        book->miArbSeddelDag->trigger();
        // Two documents for three appointments: order 1004 has two that day but gets one work
        // order.
        QVERIFY2(miljo.tekster.size() == 2, qPrintable(prompt->texts().join(QLatin1Char(10))));
        QVERIFY(miljo.tekster.at(0).contains(T("AB12345")));
        QVERIFY(miljo.tekster.at(1).contains(T("GH22222")));
        QCOMPARE(dialoger, 1);
        QCOMPARE(book->ShownDate(), kMandag);
        // One appointment's work order.
        miljo.tekster.clear();
        // From a single appointment only its own order is printed, so order 1001 must not come
        // along.
        velg(3);
        book->miArbSeddelEn->trigger();
        QCOMPARE(miljo.tekster.size(), 1);
        QVERIFY(miljo.tekster.at(0).contains(T("1004")));
    }

    void exportHasTheColumnsAndLocations()
    {
        // Has to exist while the export runs, since it records the file that would otherwise be
        // opened.
        testsupport::RecordingLauncher launcher;
        show(kMandag);
        book->EksporterTilExcel();
        // The location search is on only for the export and must be off again afterwards.
        QVERIFY(!book->bDoLokasjonSok);
        QCOMPARE(launcher.documents.size(), 1);
        const QString fil = launcher.documents.first();
        QVERIFY(fil.endsWith(T(".xlsx")));
        // The name is the frozen clock as day, month, year, hour, minute and second: 29 01 2027 07
        // 30 00.
        QCOMPARE(QFileInfo(fil).fileName(), T("29012027073000.xlsx"));
        const QMap<QString, QString> cells = testsupport::xlsxCells(fil);
        QStringList heads;
        // Row 1 holds the headings, so the appointments start in row 2.
        for (const char *col : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"})
            heads << cells.value(T(col) + T("1"));
        QCOMPARE(heads, (QStringList{T("Fra"), T("Til"), T("Ansatt nr."), T("Ansatt navn"), T("Avtaletekst"),
                                     T("Ordrenummer"), T("Fakturanr fra ordre"), T("Kunde fra ordre"),
                                     T("Regnr fra ordre"), T("or_Fritekst"), T("BilInfo fra ordre"), T("Info")}));
        // Sorted by start: 00:00 first; the storage location of order 1004's car.
        QCOMPARE(cells.value(T("A2")), T("01.02.2027 00:00"));
        QVERIFY(cells.values().contains(T("R1")));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_AvtaleKommandoer)
#include "tst_avtalekommandoer.moc"
