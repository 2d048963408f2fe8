// Every window and dialog of the program, opened over a small shop in the running main
// window, checked for what a clerk would stumble over (see windowcheck.h) and grabbed
// to a picture in the output folder (MOLVEX_WINDOWCHECK_OUT, else "windowcheck-WxH" in
// the working folder). The screen is the size MOLVEX_WINDOWCHECK_SIZE names
// ("1366x768" unless set); ctest runs the program once per size.
//
// A new window is one line in windows() below.

#include "mainwindowhost.h"
#include "ordretestcontext.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "windowcheck.h"
#include "platform/report/report.h"

#include "articles/VareDatamodule.h"
#include "articles/frmBeholdninger.h"
#include "articles/frmHuthcard.h"
#include "articles/frmManuellBeholdning.h"
#include "articles/frmVare.h"
#include "articles/frmVareSok.h"
#include "articles/frmRabattmatrise.h"
#include "articles/frmSentraleRabatter.h"
#include "articles/frmVaretelling.h"
#include "tyres/frmDekkhotell.h"
#include "tyres/frmDekkhotellSok.h"
#include "tyres/frmVelgDekk.h"
#include "tyres/frmDekkhotellInnkalling.h"
#include "platform/data/memorytable.h"
#include "ui_frmDekkhotell.h"
#include "ui_frmDekkhotellUtvalg.h"
#include "platform/data/table.h"
#include "articles/frmVarealiasListe.h"
#include "customers/KundeDataModule.h"
#include "customers/frmKunde.h"
#include "workshop/frmAvtale.h"
#include "customers/frmKundeliste.h"
#include "customers/frmVelgEniroKunde.h"
#include "documents/CustomPreview.h"
#include "documents/Mekanikerrapport.h"
#include "documents/PrintDialog.h"
#include "documents/RapportDesigner.h"
#include "documents/SelectPrinter.h"
#include "documents/VelgEpostAdresse.h"
#include "documents/frmEkskluderRegnrPkk.h"
#include "documents/frmOrdreIkkeFakturert.h"
#include "documents/frmRapport.h"
#include "documents/frmRapportRedigering.h"
#include "documents/frmNySMS.h"
#include "documents/frmSMSkonto.h"
#include "foundation/Maindatamodule.h"
#include "foundation/SelfUpdate.h"
#include "foundation/frmMotorvognManuell.h"
#include "foundation/frmMotorvognTillegg.h"
#include "foundation/frmVisBilmodeller.h"
#include "foundation/frmInnstill.h"
#include "foundation/frmLogin.h"
#include "foundation/frmSetupWizard.h"
#include "foundation/frmSqlScript.h"
#include "shared/SharedDialogs.h"
#include "mainwindow/fraTastaturFull.h"
#include "mainwindow/frmAbout.h"
#include "mainwindow/frmAnsattkode.h"
#include "mainwindow/frmBilmodell.h"
#include "purchasing/LeverandorDataModule.h"
#include "purchasing/BestillingDataModule.h"
#include "purchasing/frmBestilling.h"
#include "purchasing/frmVareMottak.h"
#include "purchasing/frmLeverandor.h"
#include "purchasing/frmVelgVare.h"
#include "purchasing/frmBestillingsforslag.h"
#include "purchasing/frmLeggIBestilling.h"
#include "purchasing/frmVelgBestilling.h"
#include "shared/frmStatus.h"
#include "articles/RomnesImport.h"
#include "articles/frmRomnesImport.h"
#include "articles/frmRomnesImport2.h"
#include "articles/frmPrisEndring.h"
#include "articles/frmSalgsbudsjett.h"
#include "mainwindow/frmOversikt.h"
#include "shared/frmVisBilde.h"
#include "mainwindow/frmAvtaleSok.h"
#include "mainwindow/frmBestillingSok.h"
#include "shared/frmConfirmDialog.h"
#include "shared/frmKundeSok.h"
#include "mainwindow/frmLeverandorSok.h"
#include "mainwindow/frmMain.h"
#include "shared/frmOppgiGrunn.h"
#include "shared/frmBrukerPassDlg.h"
#include "shared/frmOrdreSok.h"
#include "platform/frmProgressBar.h"
#include "mainwindow/frmVelgSkin.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreUtskrift.h"
#include "orders/frmEndreOrdre.h"
#include "orders/frmFakturamottak.h"
#include "orders/frmFalck.h"
#include "orders/frmServiceSvendsen.h"
#include "foundation/Driftsmodus.h"
#include "orders/frmFastPris.h"
#include "orders/frmHistorikk.h"
#include "purchasing/frmVelgRomnes.h"
#include "orders/frmMotorvogn.h"
#include "orders/frmNyKunde.h"
#include "orders/frmNyttPoststed.h"
#include "orders/frmOrdre.h"
#include "orders/frmOrdrekunde.h"
#include "orders/frmOrdrelinjeArbeid.h"
#include "orders/frmRedigerFritekstKunde.h"
#include "orders/frmStatistikk.h"
#include "orders/frmVareIOrdreOversikt.h"
#include "payments/InnbetalingJournal.h"
#include "payments/frmDagsoppgjorDialog.h"
#include "accounting/frmPelo9.h"
#include "payments/frmBetaling.h"
#include "payments/frmOrdrebetaling.h"
#include "payments/frmPurringer.h"
#include "payments/gateway/frmApiWaitDialog.h"
#include "payments/frmVippsV2Dlg.h"
#include "payments/frmReskontro.h"
#include "payments/terminal/frmBankterminalTransaction.h"
#include "payments/terminal/frmManualCardData.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/report/pages.h"
#include "workshop/frmMeldinger.h"
#include "workshop/frmAngiDatoKlokke.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryFile>
#include <QTest>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// The rows are chosen for the cases below, which name them directly: order 1001 and car EK12345
// are typed into windows, customers 500 and 501 are looked up, agreement 1 and order id 2 are
// opened by id. Change such a value here and the case that uses it must follow. The innstill row
// is inserted first if there is none, so the update after it has a row to work on. The appointment
// at 10:00 and the delivery at 09:00 are set from current_date, so they fall on the day the test
// runs, unlike the fixed dates of the orders.
const char *kShop = R"(
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
update innstill set in_landkode = 'NO', in_sentral_database = null, in_sentral_server = null,
  in_sentral_ik_ku_id = null, in_bildesti = null, in_navn = 'Testverkstedet AS',
  in_mvasats = 25, in_oreavrunding = 0, in_av_ku_id = 100, in_kontant_ku_id = 900,
  in_velgkontaktkunde = 0, in_fast_va_id = null;
insert into poststed (po_id, po_navn) values ('3001', 'DRAMMEN'), ('0150', 'OSLO')
  on conflict do nothing;
insert into kundegruppe (kg_id, kg_navn) values (1, 'Standard') on conflict do nothing;
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager netto', 14);
insert into leveringsbetingelse (lb_id, lb_navn) values (2, 'Hentes') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_adresse1, ku_po_id, ku_kg_id, ku_bt_id, ku_lb_id,
  ku_status, ku_telefon, ku_mobil, ku_eier_id, ku_fakt_eier_id) values
  (500, 'Ola Nordmann', 'Storgata 12', '3001', 1, 3, 2, 1, '32 80 00 00', '900 11 222', 500, 500),
  (501, 'Kari Bilsen Transport og Utleie AS', 'Industriveien 144 B', '0150', 1, 3, 2, 1,
   '22 33 44 55', '412 34 567', 501, 501),
  (900, 'Kontantkunde', null, null, 1, 3, 2, 1, null, null, 900, 900);
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler'), (6, 'Arbeid');
insert into leverandor (le_id, le_navn, le_adresse1, le_telefon) values
  (10, 'Bildeler Engros AS', 'Postboks 40', '22000000');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_enhet, va_prisut, va_prisinn) values
  ('OLJE5W30', 'MOTOROLJE 5W-30 1L', 5, 1, 'STK', 129, 62),
  ('BREMSEKLOSS', 'BREMSEKLOSSER FORAN', 5, 1, 'SETT', 1895, 402),
  ('ARB', 'ARBEID SERVICE', 6, 0, 'TIM', 1090, 0);
update vare set va_aktiv = 1;
insert into beholdning (bh_va_id, bh_av_ku_id, bh_antall) values
  ('OLJE5W30', 100, 48), ('BREMSEKLOSS', 100, 3) on conflict do nothing;
insert into ledigid (li_navn, li_nesteid) values ('OR_ID', 100)
  on conflict (li_navn) do update set li_nesteid = 100;
delete from ansatt;
insert into ansatt (an_id, an_navn) values (7, 'Kari');
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_arbeid, or_bilregnr,
  or_fritekst, or_kunderef, or_sum_inkl_mva, or_fakturanr, or_fakturadato) values
  (1, 1001, 500, 500, 3, 2, 100, '2026-12-14 09:00', 2, 25, 1, 0, 'EK12345',
   'Service 60 000 km', 'Ola', 1505, null, null),
  (2, 1002, 501, 501, 3, 2, 100, '2026-12-15 10:00', 4, 25, 1, 0, 'AB98765', null,
   'Innkjøp verksted', 128455.5, 20261, '2026-12-15'),
  (3, null, 500, 500, 3, 2, 100, '2026-12-16 11:00', 1, 25, 1, 0, null, null, null, -250, null, null);
insert into ordrelinje (ol_id, ol_or_id, ol_linjenr, ol_va_id, ol_navn, ol_levert, ol_pris,
  ol_rabattprosent, ol_mvakode, ol_enhet) values
  (1, 1, 1, 'OLJE5W30', 'MOTOROLJE 5W-30 1L', 5, 129, 0, 1, 'STK'),
  (2, 1, 2, 'BREMSEKLOSS', 'BREMSEKLOSSER FORAN', 1, 1895, 15, 1, 'SETT'),
  (3, 2, 1, 'ARB', 'ARBEID SERVICE', 2.5, 1090, 0, 1, 'TIM');
insert into bestilling (be_id, be_av_ku_id, be_le_id, be_dato, be_status, be_fritekst) values
  (1, 100, 10, '2026-12-10', 0, 'Bremsedeler til EK12345');
insert into bestillinglinje (bl_id, bl_be_id, bl_va_id, bl_navn, bl_bestilt, bl_levert, bl_pris)
  values (1, 1, 'BREMSEKLOSS', 'BREMSEKLOSSER FORAN', 4, 0, 402);
insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til, ab_tekst) values
  (1, 7, 1, localtimestamp + interval '1 day', localtimestamp + interval '1 day 2 hours',
   'Service og bremser'),
  (2, 7, 2, current_date + time '10:00', current_date + time '11:30', 'Dekkskift');
insert into dekkhotellokasjon (dhl_id, dhl_navn) values ('A-01', 'Reol A'), ('A-02', null);
insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status, dha_innkallingtype)
  values (1, 500, 'AB12345', '2026-04-01', 1, 2);
insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_status, dhr_dhl_id, dhr_av_ku_id)
  values (1, 1, '2026-04-02', 2, 'A-01', 100);
insert into dekkhotelldekk (dhd_id, dhd_dhr_id, dhd_bredde, dhd_hoyde, dhd_profil, dhd_merke, dhd_monster,
  dhd_sommer, dhd_pigg, dhd_type, dhd_plassering) values (1, 1, 205, 16, 55, 'Nokian', 7, 0, 1, 'Hakkapeliitta', 'HF');
insert into bestilling (be_id, be_av_ku_id, be_le_id, be_dato, be_status, be_forventetinndato)
  values (2, 100, 10, '2026-12-11', 2, current_date + time '09:00');
insert into bestillinglinje (bl_id, bl_be_id, bl_va_id, bl_navn, bl_bestilt, bl_levert, bl_pris)
  values (2, 2, 'OLJE5W30', 'MOTOROLJE 5W-30 1L', 24, 0, 62);
insert into bilmerke (bm_id, bm_navn, bm_typegodmerkeid, bm_bokstavkode) values
  (1, 'VOLKSWAGEN', 3010, 'VW'), (2, 'VOLVO', 3020, 'VO');
insert into bilmodell (bd_id, bd_bm_id, bd_navn, bd_motorytelse, bd_periode, bd_katalysator,
  bd_turbo) values (11, 1, 'GOLF 1.6 TDI', '1598', '2009-2012', 1, 1),
  (12, 1, 'PASSAT 2.0 TDI', '1968', '2010-2014', 1, 1), (21, 2, 'V70', '2435', '2000-2007', 1, 0);
insert into motorvogndb.typegodkjenning (tg_id, tg_merkekode, tg_modellnavn, tg_typenavn,
  tg_motoreffekt, tg_slagvolum, tg_drivstoffkode, tg_tillatttotalvekt) values
  ('TGEK1', 3020, 'V70', 'SW', 12500, '2435', 1, 2100);
insert into motorvogndb.motorvogn (mv_regnr, mv_understellsnr, mv_reg1gang, mv_regaar, mv_tg_id)
  values ('EK12345', 'YV1SW58D00W123456', 20050312, 2005, 'TGEK1');
)";

// What the cases share: the main window, the modules behind it and the objects some dialogs take
// in their constructor. The base struct supplies dm and the open and close calls. initTestCase
// fills the members once and cleanupTestCase takes them down in a set order, so a case must not
// replace or reset them.
struct Host : testsupport::OrdreTestModuler
{
    // Not owned: the test class holds the object and sets this pointer in initTestCase. Cases use
    // it to script the answer to a question before they trigger the action that asks it.
    testsupport::ScriptedPrompt *prompt = nullptr;
    std::unique_ptr<TKundeDataModule> km;
    std::unique_ptr<TVareDatamodule> vm;
    std::unique_ptr<TfrmMain> main;
    // A query on dm's connection, handed by reference to TfrmFalck. It has to outlive that dialog
    // and is released before closeMain.
    std::unique_ptr<platform::Query> falck;
    std::unique_ptr<TLookAndFeelController> look;
    // Callers trigger the result at once, so the name must be that of an action the main window
    // has.
    QAction *act(const char *name) { return main->action(QString::fromLatin1(name)); }
};

// How a window is opened: it returns the window to check (shown), and what closes it.
struct Opened
{
    // Declared because the constructor below suppresses the implicit one. viaPrompt needs an empty
    // object, which its dialog handler then fills in.
    Opened() = default;
    Opened(QWidget *w, std::function<void()> c) : window(w), close(std::move(c)) {}
    // The widget to examine, not always the one to delete: for a docked window this is the main
    // window, while close deletes only the docked part.
    QWidget *window = nullptr;
    // May be empty. The main window is left standing after its own case, and a dialog that was
    // checked while it ran is gone already, so window() tests this before calling it.
    std::function<void()> close;
    // A modal dialog the program ran itself was checked while it was up (see viaPrompt).
    bool checked = false;
    // Filled, together with picture, only when checked is true. By the time window() gets the
    // result the dialog can no longer be examined, so the findings travel instead of the widget.
    QStringList faults;
    QImage picture;
};

// One row of the test. The open function runs when its row is reached and not when the list is
// built, so it may rely on everything initTestCase has set up.
struct WindowCase
{
    // Both the name of the test row and the stem of the picture file, so it must be unique: two
    // cases named frmStdUtvalg would overwrite each other's picture. Variants of one dialog
    // therefore get a suffix, as in frmStdUtvalg_varekjop.
    const char *name;
    std::function<Opened(Host &)> open;
};

// A dialog made by its default constructor, shown over the main window.
template <typename T> std::function<Opened(Host &)> dialog()
{
    // Usable only where T can be made from a parent alone. A dialog that needs a connection, a
    // table or data gets its own lambda in windows().
    return [](Host &h) {
        auto *d = new T(h.main.get());
        // Makes T a window of its own even if it is a plain widget, which with a parent would
        // otherwise be drawn inside the main window. It must come before show(), as changing
        // window flags hides a widget that is already visible.
        d->setWindowFlag(Qt::Dialog);
        // Uses show() and not exec(), which would block here until someone closed the dialog.
        // window() does the checking after this function has returned.
        d->show();
        return Opened{d, [d] { delete d; }};
    };
}

// An entity window that no action docks yet, shown at the size of the dock panel.
template <typename T> std::function<Opened(Host &)> entity()
{
    // No parent is given, so the widget is a top-level window and nothing else will delete it; the
    // close function has to.
    return [](Host &h) {
        auto *w = new T();
        // Takes the size the window would have when docked, so that text which is cut there is cut
        // here as well.
        w->resize(h.main->pnlMainDock->size());
        w->show();
        return Opened{w, [w] { delete w; }};
    };
}

// A modal dialog as the program runs it (trigger): checked and grabbed while it is up,
// then cancelled.
std::function<Opened(Host &)> viaPrompt(const char *dialog, std::function<void()> trigger)
{
    // The captures are copies because the returned function runs long after this call. Only the
    // pointer of dialog is copied, though, so pass a string literal and not the data of a
    // temporary string.
    return [dialog, trigger](Host &h) {
        // Shared between the handler and this function: the handler stays registered with the
        // prompt and may live longer than this call, so it must not hold a reference to a local
        // variable.
        auto seen = std::make_shared<Opened>();
        // Registered before the trigger runs, because the dialog comes up inside the trigger and
        // this handler is called from there.
        h.prompt->onDialog(QString::fromLatin1(dialog), [seen](QDialog &d) {
            d.show();
            // One round of events can post more, for instance a layout pass after the show event,
            // so several rounds run before the dialog is measured.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            // Set here and nowhere else, so it also tells the code after the trigger that the
            // handler was reached.
            seen->checked = true;
            seen->faults = windowcheck::Faults(&d);
            // The picture is taken as an image while the dialog is still visible, since the dialog
            // belongs to the program and may be destroyed as soon as the trigger returns.
            seen->picture = d.grab().toImage();
            d.hide();
            // Reports a cancelled dialog to the code that opened it, so that code takes its cancel
            // path and does not act on fields nobody filled in.
            return int(QDialog::Rejected);
        });
        // Returns only after the dialog has been handled, so seen is complete on the next line.
        trigger();
        // Stops the whole run. Without this the result would have neither a window nor findings,
        // and the case would fail later without naming the dialog it waited for.
        if (!seen->checked)
            qFatal("%s was not shown", dialog);
        // The copy carries checked, faults and picture but no window and no close function.
        // Whatever else the trigger opened must be deleted by the caller.
        return *seen;
    };
}

// A search dialog after a search that finds rows.
template <typename T>
std::function<Opened(Host &)> search(const char *edit = nullptr, const char *text = nullptr)
{
    // With no edit name the search runs unfiltered. The pair goes together: text is read only when
    // edit is given, so an edit name without a text is not a valid call. T must offer bbtnOK().
    return [edit, text](Host &h) {
        auto *d = new T(h.main.get());
        d->show();
        // The keyword template is needed because the type of d depends on T; without it the
        // compiler would read the angle bracket as a comparison. A field that is not found is
        // passed over and the search runs without it.
        if (edit)
            if (auto *e = d->template findChild<QLineEdit *>(QString::fromLatin1(edit)))
                e->setText(QString::fromUtf8(text));
        // The button is clicked only while its caption says that it searches. With another caption
        // the dialog is left as it opened, since a click could then accept and close it before it
        // is checked.
        if (d->bbtnOK()->text() == QStringLiteral("&Søk"))
            d->bbtnOK()->click();
        return Opened{d, [d] { delete d; }};
    };
}

// Types text into a line edit of w and presses Enter, as a clerk searches.
void typeAndEnter(QWidget *w, const char *edit, const char *text)
{
    // Takes the first line edit of that object name anywhere below w. The names come from the
    // form, so renaming a field there ends the run at the check below.
    auto *e = w->findChild<QLineEdit *>(QString::fromLatin1(edit));
    if (!e)
        qFatal("no %s", edit);
    e->setFocus();
    // Key clicks add to what is in the field, so an old value is removed first.
    e->clear();
    // Sends real key events instead of calling setText, so key handlers and the textEdited signal
    // run as they do for a person typing. The text is read as UTF-8.
    QTest::keyClicks(e, QString::fromUtf8(text));
    QTest::keyClick(e, Qt::Key_Return);
}

// An entity window docked in the main window by its action, then brought to a record
// (fill); the main window is checked.
std::function<Opened(Host &)> docked(const char *action, std::function<QWidget *()> window,
                                     std::function<void(Host &, QWidget *)> fill = {})
{
    // The window is passed as a function because the list is built before any window exists: the
    // global is set only when the action runs, and a pointer copied earlier would be stale. fill
    // is optional and runs before the check. The main window is returned for checking so that its
    // bars and dock frame are judged around the docked window, but close deletes only the docked
    // one.
    return [action, window, fill](Host &h) {
        h.act(action)->trigger();
        QWidget *w = window();
        if (!w)
            qFatal("%s opened no window", action);
        if (fill)
            fill(h, w);
        return Opened{h.main.get(), [w] { delete w; }};
    };
}

// The order window's "Service skjema" on order 1001, in the standard or the Tovrik mode.
std::function<Opened(Host &)> serviceSkjema(bool tovrik)
{
    return [tovrik](Host &h) {
        // The two flags belong to the whole program, so their values are kept and put back below.
        // Otherwise each case after this one would run in the mode chosen here.
        const bool st = Driftsmodus().StandardInstalled, tv = Driftsmodus().TovrikInstalled;
        // Exactly one of the two flags is on while the dialog is opened. The same parameter picks
        // the matching button further down, so flag and button cannot disagree.
        Driftsmodus().StandardInstalled = !tovrik;
        Driftsmodus().TovrikInstalled = tovrik;
        // The function viaPrompt returns is called at once, with (h) after the closing brace, so
        // the lambda may hold h by reference. The order is looked up first because the form is
        // opened from the order window.
        Opened o = viaPrompt("frmServiceSvendsen", [&h, tovrik] {
            h.act("actiOrdre")->trigger();
            if (!frmOrdre)
                qFatal("no order window");
            typeAndEnter(frmOrdre, "edordrenr", "1001");
            // Both buttons lead to the same dialog name, which is why one helper serves both cases
            // and only the picture names differ.
            const QString knapp = tovrik ? QStringLiteral("btnServiceSvendsen")
                                         : QStringLiteral("btnServiceMolvex");
            frmOrdre->findChild<QToolButton *>(knapp)->click();
        })(h);
        Driftsmodus().StandardInstalled = st;
        Driftsmodus().TovrikInstalled = tv;
        // A dialog checked by viaPrompt comes back without a close function, so the order window
        // opened for it is deleted here. The next case then starts without it.
        delete frmOrdre;
        return o;
    };
}

// The list is built on the first call and kept. window_data passes the position of a case and
// window() uses it to find the case again, so both must see the same order. All cases run in one
// program on one database: a case should close what it opens and restore global settings, while
// rows it inserts stay for later cases unless it deletes them.
const std::vector<WindowCase> &windows()
{
    static const std::vector<WindowCase> list = {
        {"frmMain",
         [](Host &h) {
             // Nothing to close, as the later cases need the main window.
             return Opened{h.main.get(), {}};
         }},
        {"frmMain_Rutiner",
         [](Host &h) {
             auto *bar = h.main->findChild<QToolBox *>(QStringLiteral("dxNavBar1"));
             if (!bar)
                 qFatal("no navigation bar");
             // Opens the last page of the navigation bar, which would otherwise stay folded away
             // in the picture. The close function goes back to page 0, the page later cases are to
             // see.
             bar->setCurrentIndex(bar->count() - 1);
             return Opened{h.main.get(), [bar] { bar->setCurrentIndex(0); }};
         }},
        {"frmOrdre", docked(
                         "actiOrdre", [] { return static_cast<QWidget *>(frmOrdre); },
                         [](Host &, QWidget *w) { typeAndEnter(w, "edordrenr", "1001"); })},
        {"frmKunde", docked(
                         "actiKunde", [] { return static_cast<QWidget *>(frmKunde); },
                         [](Host &h, QWidget *) { h.km->LocateKunde(QStringLiteral("501")); })},
        {"frmAvtale", docked(
                          "actiAvtale", [] { return static_cast<QWidget *>(frmAvtale); },
                          [](Host &, QWidget *) {})},
        {"frmVare",
         docked(
             "actiVare", [] { return static_cast<QWidget *>(frmVare); },
             [](Host &, QWidget *w) { typeAndEnter(w, "edVa_Id_Find", "BREMSEKLOSS"); })},
        {"frmVaretelling",
         docked(
             "actiVaretelling", [] { return static_cast<QWidget *>(frmVaretelling); },
             [](Host &, QWidget *) {
                 // Makes a stock count by SQL: one header, whose new id comes back from the
                 // insert, and one line for each stock row of department 100 that has an article.
                 // Theoretical and counted amount are both taken from bh_antall, so the lines
                 // start without a difference.
                 platform::Connection &c = *Maindatamodule->dbMain;
                 const int vh = c.scalar(QStringLiteral(
                                             "insert into varetellinghode (vh_dato, vh_av_ku_id) "
                                             "values (localtimestamp, 100) returning vh_id"))
                                    .toInt();
                 c.exec(QStringLiteral("insert into varetellinglinje (vl_va_id, vl_va_navn, "
                                       "vl_vh_id, vl_teoretisk_antall, vl_faktisk_antall, "
                                       "vl_lokasjon) select bh_va_id, va_navn, :vh, bh_antall, "
                                       "bh_antall, 'A-01' from beholdning join vare on va_id = "
                                       "bh_va_id where bh_av_ku_id = 100"),
                        {{QStringLiteral("vh"), vh}});
                 // The rows were added behind the window, directly in the database. Both tables
                 // are closed before the count is located, so that they do not go on showing what
                 // was read before the insert.
                 frmVaretelling->tblVaretellinghode->close();
                 frmVaretelling->tblVaretellingLinje->close();
                 frmVaretelling->dm()->LocateTelling(vh);
             })},
        {"frmVareMottak",
         [](Host &h) {
             // Ctrl+E asks for a new receipt; a free receipt of two articles.
             h.prompt->answer(platform::Button::Yes);
             // This case does not use docked() because the answer to the question has to be
             // scripted before the action is triggered.
             h.act("actiVaremottak")->trigger();
             QWidget *w = frmVareMottak;
             if (!w)
                 qFatal("actiVaremottak opened no window");
             // Withdraws the standing Yes, so that a question from the next lines or from a later
             // case is not answered by it.
             h.prompt->clear();
             frmVareMottak->dm()->LeggTilLinje(QStringLiteral("BREMSEKLOSS"), 4);
             frmVareMottak->dm()->LeggTilLinje(QStringLiteral("OLJE5W30"), 12);
             return Opened{h.main.get(), [w] { delete w; }};
         }},
        {"frmHistorikk", docked(
                             "actiHistorikk", [] { return static_cast<QWidget *>(frmHistorikk); },
                             [](Host &, QWidget *w) { typeAndEnter(w, "edKundenr", "500"); })},
        {"frmDekkhotell",
         docked(
             "dxbbDekkhotell", [] { return static_cast<QWidget *>(frmDekkhotell); },
             [](Host &, QWidget *w) { static_cast<TfrmDekkhotell *>(w)->ApneAvtale(1); })},
        {"frmDekkhotellSok", search<TfrmDekkhotellSok>("edRegnr", "AB")},
        // The recall as the selection tab opens it, over the tab's result.
        {"frmDekkhotellInnkalling",
         [](Host &h) {
             // The recall starts from a button on one page of the tyre hotel window, so that
             // window and page are opened first. Only the click goes through viaPrompt.
             h.act("dxbbDekkhotell")->trigger();
             frmDekkhotell->ui->pcDekkhotell->setCurrentWidget(frmDekkhotell->ui->tsRapporter);
             Opened o = viaPrompt("frmDekkhotellInnkalling", [] {
                 frmDekkhotell->uiUtvalg->btnLagInnkalling->click();
             })(h);
             // viaPrompt returns no close function, so the window that was opened as a starting
             // point is removed here.
             delete frmDekkhotell;
             return o;
         }},
        {"frmDekkhotellinnkallingListe",
         [](Host &h) {
             // This window is never shown. It supplies the table the list reads by reference and
             // is also the parent of the list, so deleting it in the close function takes the list
             // along and the table lives as long as the list does.
             auto *w = new TfrmDekkhotellInnkalling(h.main.get());
             auto *l = new TfrmDekkhotellinnkallingListe(*w->memInnkalling, {}, w);
             // Without the flag the list would be a child inside a hidden parent and could not
             // become visible.
             l->setWindowFlag(Qt::Dialog);
             l->show();
             return Opened{l, [w] { delete w; }};
         }},
        {"frmVelgRomnes",
         docked(
             "actiVelgRomes", [] { return static_cast<QWidget *>(frmVelgRomnes); },
             [](Host &, QWidget *w) {
                 auto *c = w->findChild<QComboBox *>(QStringLiteral("cbRegnr"));
                 c->setFocus();
                 // The keys go to the line edit inside the combo box. The number is typed in lower
                 // case, while the shop stores it as EK12345, and no Enter is sent.
                 QTest::keyClicks(c->lineEdit(), QStringLiteral("ek12345"));
             })},
        {"frmVelgDekk",
         docked(
             "actiVelgDekk", [] { return static_cast<QWidget *>(frmVelgDekk); },
             [](Host &, QWidget *w) {
                 // A small tyre stock and the car's size in the register.
                 Maindatamodule->dbMain->execScript(QStringLiteral(R"(
update motorvogndb.typegodkjenning set tg_stddekkforan = '205/55R16', tg_stddekkbak = '205/55R16',
  tg_minhastforan = 'V', tg_minliforan = '91', tg_minlibak = '91' where tg_id = 'TGEK1';
insert into varegruppe (vg_id, vg_navn) values (20, 'Dekk') on conflict do nothing;
insert into vare (va_id, va_navn, va_vg_id, va_le_id, va_lagerstyres, va_enhet, va_prisut,
  va_prisinn, va_stdpris_ut, va_aktiv) values
  ('DEKK1', 'MICHELIN PRIMACY 4 205/55R16 91V', 20, 10, 1, 'STK', 1190, 720, 1390, 1),
  ('DEKK2', 'NOKIAN WETPROOF 205/55R16 94V XL', 20, 10, 1, 'STK', 1090, 640, 1290, 1)
  on conflict do nothing;
insert into dekk (de_va_id, de_sommer, de_vinter, de_bredde, de_profil, de_hoyde, de_dimensjon,
  de_loadindex, de_hastighet, de_pris, de_plyrating, de_monster) values
  ('DEKK1', 1, 0, 205, 55, 16, '205/55-16', '91', 'V', 0, 0, 'PRIMACY 4'),
  ('DEKK2', 1, 0, 205, 55, 16, '205/55-16', '94', 'V', 0, 0, 'WETPROOF')
  on conflict do nothing;
insert into beholdning (bh_va_id, bh_av_ku_id, bh_antall) values ('DEKK1', 100, 8),
  ('DEKK2', 100, 4) on conflict (bh_va_id, bh_av_ku_id) do update set bh_antall = excluded.bh_antall;
)"));
                 auto *v = static_cast<TfrmVelgDekk *>(w);
                 // The window was opened before the tyres were inserted, so its lists are filled
                 // again. The car is given 205/55R16 with at least load index 91 and speed V, and
                 // both articles meet that: DEKK1 has 91 V and DEKK2 has 94 V.
                 v->FillDimensionLists();
                 auto *c = w->findChild<QComboBox *>(QStringLiteral("cbRegnr"));
                 c->setFocus();
                 QTest::keyClicks(c->lineEdit(), QStringLiteral("ek12345"));
             })},
        {"frmKundeSok", search<TfrmKundeSok>("edKundenr", "%")},
        {"frmOrdreSok", search<TfrmOrdreSok>()},
        {"frmAvtaleSok", search<TfrmAvtaleSok>("edNavn", "Ola")},
        // The appointment dialog from the book's New: free text, then for the current
        // order with the order window's customer panel inside.
        {"frmRedigerAvtale",
         [](Host &h) {
             // The answer must be in place before the trigger, because the question comes ahead of
             // the dialog. No selects the free-text appointment; the next case answers Yes for the
             // one that belongs to an order.
             h.prompt->answer(platform::Button::No);
             Opened o = viaPrompt("frmRedigerAvtale", [] {
                 actiAvtaleExecute();
                 frmAvtale->CleanWindow();
             })(h);
             // Removes the scripted answer before anything else can ask a question.
             h.prompt->clear();
             delete frmAvtale;
             return o;
         }},
        {"frmRedigerAvtale_ordre",
         [](Host &h) {
             // The order window has to be open on an order first, since the Yes below asks for an
             // appointment on the current order.
             h.act("actiOrdre")->trigger();
             typeAndEnter(frmOrdre, "edordrenr", "1001");
             h.prompt->answer(platform::Button::Yes);
             Opened o = viaPrompt("frmRedigerAvtale", [] {
                 actiAvtaleExecute();
                 frmAvtale->CleanWindow();
             })(h);
             h.prompt->clear();
             delete frmAvtale;
             delete frmOrdre;
             return o;
         }},
        {"frmAngiDatoKlokke", dialog<TfrmAngiDatoKlokke>()},
        {"frmBestillingSok", search<TfrmBestillingSok>()},
        {"frmLeverandorSok", search<TfrmLeverandorSok>("edNavn", "Bil")},
        {"frmVareSok", search<TfrmVareSok>("edVarenummer", "%")},
        {"frmAnsattkode", dialog<TfrmAnsattkode>()},
        {"frmConfirmDialog", dialog<TfrmConfirmDialog>()},
        {"frmConfirmDialog_melding",
         viaPrompt("frmConfirmDialog",
                   [] {
                       // The same dialog class as in the case above, but with a heading and a long
                       // text of two lines. An empty dialog would not show whether a real message
                       // fits.
                       SharedDialogs::MolvexMessageDlg(
                           QStringLiteral("Kredittgrense"),
                           QStringLiteral("Kunden har overskredet kredittgrensen med kr 12 345,00."
                                          "\nVil du likevel lagre ordren?"),
                           TMsgDlgType::mtConfirmation);
                   })},
        {"PasswordInputBox", viaPrompt("PasswordInputBox",
                                       [] {
                                           SharedDialogs::PasswordInputBox(
                                               QStringLiteral("Passord"),
                                               QStringLiteral("Oppgi systempassordet:"), QString());
                                       })},
        {"frmOppgiGrunn", dialog<TfrmOppgiGrunn>()},
        {"frmBrukerPassDlg", dialog<TfrmBrukerPassDlg>()},
        {"frmVelgSkin",
         [](Host &h) {
             // Needs the controller in its constructor, so dialog() cannot make it. The controller
             // belongs to Host and outlives the dialog.
             auto *d = new TfrmVelgSkin(h.look.get(), h.main.get());
             d->show();
             return Opened{d, [d] { delete d; }};
         }},
        {"frmEndreOrdre", dialog<TfrmEndreOrdre>()},
        {"frmFalck",
         [](Host &h) {
             auto *d = new TfrmFalck(*h.falck, h.main.get());
             d->show();
             return Opened{d, [d] { delete d; }};
         }},
        {"frmFakturamottak",
         [](Host &h) {
             // One received invoice, shown on the details page as a clerk completes it.
             h.dm->dbMain->execScript(QStringLiteral(
                 "insert into ordreimport (ori_ordrenummer, ori_fakturanr, ori_fakturadato, "
                 "ori_ku_navn, ori_forhandler, ori_dato, ori_bilregnr) values (97001, 4711, "
                 "'2026-12-14', 'Ola Nordmann', 'Dekkhuset Vest AS 00004711', '2026-12-14', "
                 "'EK12345');"
                 "insert into ordrelinjeimport (oli_ordrenummer, oli_va_id, oli_navn, "
                 "oli_levert, oli_pris, oli_rabattprosent, oli_pris_master, "
                 "oli_rabattprosent_master, oli_mvakode) values (97001, 'BREMSEKLOSS', "
                 "'Bremseklosser foran', 1, 1234.5, 5, 1450, 2.5, 1);"));
             // Made after the rows were inserted, so the invoice is there when the window first
             // reads its data.
             auto *w = new TfrmFakturamottak(h.main.get());
             w->show();
             w->findChild<QAction *>(QStringLiteral("miVisdetaljer"))->trigger();
             // Removes the invoice again, lines before header, once the window is gone, so later
             // cases do not find a waiting invoice. Holding h by reference is possible because the
             // host lives as long as the whole test.
             return Opened{w, [&h, w] {
                               delete w;
                               h.dm->dbMain->execScript(QStringLiteral(
                                   "delete from ordrelinjeimport where oli_ordrenummer = 97001;"
                                   "delete from ordreimport where ori_ordrenummer = 97001;"));
                           }};
         }},
        {"frmFastPris", dialog<TfrmFastPris>()},
        {"frmServiceSvendsen", serviceSkjema(false)},
        {"frmServiceSvendsen_Tovrik", serviceSkjema(true)},
        {"frmVelgService", dialog<TfrmVelgService>()},
        {"frmMotorvognDetaljer",
         [](Host &h) {
             auto *d =
                 new TfrmMotorvognDetaljer(*h.dm->dbMain, QStringLiteral("EK12345"), h.main.get());
             d->show();
             return Opened{d, [d] { delete d; }};
         }},
        {"frmMotorvogn_Komplett", dialog<TfrmMotorvogn_Komplett>()},
        {"frmMotorvognTillegg",
         viaPrompt("frmMotorvognTillegg",
                   [] { Maindatamodule->Motorvogn_Tillegg(QStringLiteral("EK12345"), true); })},
        {"frmMotorvognManuell",
         viaPrompt("frmMotorvognManuell",
                   [] { Maindatamodule->Motorvogn_Manuell(QStringLiteral("EK12345")); })},
        {"frmVisBilmodeller",
         [](Host &h) {
             platform::MemoryTable &m = *h.dm->memDataBilmodeller;
             // The table belongs to the shared data module and may be open or closed at this
             // point, so it is opened only if needed and then emptied. The dialog shows exactly
             // the two rows added here.
             if (!m.isActive())
                 m.open();
             m.emptyTable();
             // Each row is matched by position to the field names in felt: r[2], "74", goes to
             // Effekt and r[3], "1J", to Serie. The 5 in the type, the number of names and the
             // loop limit must change together.
             const char *rader[][5] = {{"Golf IV 1.6", "1998-2003", "74", "1J", "AKL"},
                                       {"Bora 1.6", "1999-2005", "74", "1J", "AKL, APF"}};
             for (const auto &r : rader) {
                 m.append();
                 const char *felt[] = {"Bilmodell", "Produsert", "Effekt", "Serie", "Motorkode"};
                 for (int i = 0; i < 5; ++i)
                     m.fieldByName(QString::fromLatin1(felt[i])).setValue(QString::fromUtf8(r[i]));
                 // Ends the append begun at the top of the loop and stores the row; until then the
                 // values are only in the edit buffer.
                 m.post();
             }
             auto *d = new TfrmVisBilmodeller(h.dm->dsBilmodeller, h.main.get());
             d->show();
             return Opened{d, [d] { delete d; }};
         }},
        {"frmProgressBar",
         [](Host &h) {
             auto *d = new TfrmProgressBar(h.main.get());
             // A real message and a bar at 4 of 10, that is 40 percent, so that the text is
             // measured at a realistic length and the bar is seen partly filled.
             d->lProgress->setText(QStringLiteral("Oppdaterer EU kontrolldata - vennligst vent!"));
             d->ProgressBar1->setMaximum(10);
             d->ProgressBar1->setValue(4);
             d->show();
             return Opened{d, [d] { delete d; }};
         }},
        {"frmNyKunde", dialog<TfrmNyKunde>()},
        {"frmNyttPoststed", dialog<TfrmNyttPoststed>()},
        {"frmOrdrekunde", dialog<TfrmOrdrekunde>()},
        {"frmVelgOrdrekunde", dialog<TfrmVelgOrdrekunde>()},
        {"frmOrdrelinjeArbeid", dialog<TfrmOrdrelinjeArbeid>()},
        {"frmRedigerFritekstKunde", dialog<TfrmRedigerFritekstKunde>()},
        {"frmVelgEniroKunde",
         [](Host &h) {
             auto *d = new TfrmVelgEniroKunde(h.main.get());
             // Two cards with different parts filled in. The first has only a street and a home
             // telephone; the second also has a post box, the first part of ADR, and a mobile
             // number. Together they show both forms of address in the list.
             for (const char *kort :
                  {"BEGIN:VCARD\nVERSION:3.0\nN:Nordmann;Kari\nFN:Kari Nordmann\n"
                   "ADR:;;Storgata 5;Oslo;;0150;\nTEL;TYPE=HOME,PREF:22001122\nEND:VCARD\n",
                   "BEGIN:VCARD\nVERSION:3.0\nN:Hansen;Ola\nFN:Ola Hansen\n"
                   "ADR:Postboks 7;;Kirkeveien 2;Bergen;;5003;\nTEL;TYPE=CELL:41122334\n"
                   "END:VCARD\n"})
                 d->LeggTil(platform::VCard::parse(QString::fromUtf8(kort)));
             d->show();
             return Opened{d, [d] { delete d; }};
         }},
        {"frmStatistikk", dialog<TfrmStatistikk>()},
        {"frmVareIOrdreOversikt", dialog<TfrmVareIOrdreOversikt>()},
        {"frmOrdrebetaling", dialog<TfrmOrdrebetaling>()},
        {"frmApiWaitDialog", dialog<TfrmApiWaitDialog>()},
        {"frmVippsV2Dlg", dialog<TfrmVippsV2Dlg>()},
        {"frmBankterminalTransaction",
         [](Host &h) {
             auto *d = new TfrmBankterminalTransaction(1, h.main.get());
             d->Vis();
             d->SettInfo(QStringLiteral("TAST PIN"), QStringLiteral("BELØP 451,25"));
             return Opened{d, [d] { delete d; }};
         }},
        {"frmManualCardData", dialog<TfrmManualCardData>()},
        {"frmBetaling", viaPrompt("frmBetaling",
                                  [] {
                                      // Invoice 20261 with one journalled and one open payment.
                                      Maindatamodule->dbMain->execScript(QStringLiteral(
                                          "insert into betaling (be_or_id, be_bf_id, be_belop, "
                                          "be_dato, be_statuskode) values "
                                          "(2, 2, 50000, '2026-12-15', 1), "
                                          "(2, 7, 20000, '2026-12-16', 0)"));
                                      // Made on the stack, as Execute blocks until the handler in
                                      // viaPrompt has rejected the dialog. The argument is the
                                      // order id 2 and not the invoice number 20261. The payments
                                      // add up to 70000 against an order sum of 128455.5, so the
                                      // invoice is only partly paid.
                                      TfrmBetaling d;
                                      d.Execute(2);
                                  })},
        {"frmInnbetalingPrintUtvalg", viaPrompt("frmInnbetalingPrintUtvalg",
                                                [] {
                                                    TfrmInnbetalingPrintUtvalg d;
                                                    d.Execute(5);
                                                })},
        {"frmDagsoppgjorDialog", viaPrompt("frmDagsoppgjorDialog",
                                           [] {
                                               TfrmDagsoppgjorDialog d(*Maindatamodule->dbMain);
                                               d.Execute();
                                           })},
        {"frmPelo9", viaPrompt("frmPelo9", [] { TfrmPelo9::Vis(); })},
        {"frmPurringer", viaPrompt("frmPurringer",
                                   [] {
                                       TfrmPurringer d;
                                       d.Execute(nullptr);
                                   })},
        {"frmHuthcard", entity<TfrmHuthcard>()},
        {"frmOversikt",
         [](Host &h) {
             // Its action is hidden: the routine docks it.
             actiOversiktExecute();
             // Read after the routine has run, as the global has no window before that.
             QWidget *w = frmOversikt;
             return Opened{h.main.get(), [w] { delete w; }};
         }},
        {"frmBilmodell",
         docked("actiBilmodell", [] { return static_cast<QWidget *>(frmBilmodell); })},
        {"frmLeverandor",
         [](Host &h) {
             // The supplier module is made at login; here for the card alone.
             auto lm = std::make_shared<TLeverandorDataModule>();
             // The global is only a plain pointer to the module, which lm owns. It is set before
             // the action so that the window finds the module when it is created.
             LeverandorDataModule = lm.get();
             h.act("actiLeverandor")->trigger();
             QWidget *w = frmLeverandor;
             if (!w)
                 qFatal("actiLeverandor opened no window");
             // The close function holds a copy of lm, which keeps the module alive while the
             // window is open. A shared pointer is used because std::function must be copyable, so
             // a unique_ptr could not be captured. The window is deleted first, then the global is
             // cleared, and the module goes when this function object is destroyed.
             return Opened{h.main.get(), [w, lm] {
                               delete w;
                               LeverandorDataModule = nullptr;
                           }};
         }},
        {"frmBestilling",
         [](Host &h) {
             // The purchase-order modules are made at login; here for the window alone.
             auto lm = std::make_shared<TLeverandorDataModule>();
             LeverandorDataModule = lm.get();
             auto bm = std::make_shared<TBestillingDataModule>();
             // Both globals must be set before the action is triggered, as for the supplier card
             // above, here with one module more.
             BestillingDataModule = bm.get();
             h.act("actiBestilling")->trigger();
             QWidget *w = frmBestilling;
             if (!w)
                 qFatal("actiBestilling opened no window");
             // Deletes the window while both modules still exist, then clears the globals in the
             // reverse order of their making. The captured pointers free the modules afterwards.
             return Opened{h.main.get(), [w, lm, bm] {
                               delete w;
                               BestillingDataModule = nullptr;
                               LeverandorDataModule = nullptr;
                           }};
         }},
        {"frmVelgVare",
         [](Host &h) {
             // Two hits that share the number 7020 but differ in article, text and price, so the
             // choice the dialog offers is a real one.
             auto *d = new TfrmVelgVare(
                 {{QStringLiteral("VISK-1"), QStringLiteral("7020"), QStringLiteral("VISKERBLAD 50"),
                   48, 99, QStringLiteral("Bildeler Engros AS")},
                  {QStringLiteral("VISK-2"), QStringLiteral("7020"), QStringLiteral("VISKERBLAD 55"),
                   52, 109, QStringLiteral("Bildeler Engros AS")}},
                 h.main.get());
             d->setWindowFlag(Qt::Dialog);
             d->show();
             return Opened{d, [d] { delete d; }};
         }},
        {"frmBestillingsforslag", dialog<TfrmBestillingsforslag>()},
        {"frmStatus",
         [](Host &h) {
             auto *d = new TfrmStatus(h.main.get());
             d->show();
             d->SetMaximum(10);
             d->SetCanCancel(true);
             d->SetInfoText(QStringLiteral("Legger til bestillingslinjer..."));
             d->Progress(4);
             return Opened{d, [d] { delete d; }};
         }},
        {"frmLeggIBestilling", dialog<TfrmLeggIBestilling>()},
        {"frmVelgBestilling",
         [](Host &h) {
             auto bm = std::make_shared<TBestillingDataModule>();
             BestillingDataModule = bm.get();
             // The parameters have to be set before open() runs the statement, and the query is
             // opened before the dialog is made.
             bm->qryOpneBestillinger->setParam(QStringLiteral("le_id"), 0);
             bm->qryOpneBestillinger->setParam(QStringLiteral("iLager"), 0);
             bm->qryOpneBestillinger->open();
             auto *d = new TfrmVelgBestilling(h.main.get());
             d->setWindowFlag(Qt::Dialog);
             d->show();
             // bm is captured to keep the module and its open query alive until the dialog is
             // deleted.
             return Opened{d, [d, bm] {
                               delete d;
                               BestillingDataModule = nullptr;
                           }};
         }},
        {"frmVisBilde",
         [](Host &h) {
             auto *d = new TfrmVisBilde(h.main.get());
             // The picture comes from the resources built into the program, so the case does not
             // depend on a file on disk.
             d->Load(QStringLiteral(":/images/splash.jpg"));
             d->show();
             return Opened{d, [d] { delete d; }};
         }},
        {"frmAbout", dialog<TfrmAbout>()},
        {"fraTastaturFull",
         [](Host &) {
             // The keyboard is a frame and not a window. It gets a plain host widget together with
             // a line edit that receives its keys.
             auto *host = new QWidget;
             // Fault messages start with the object name of the widget that is checked, as
             // checkerFindsFaults shows with "probe/", so the host needs a name of its own.
             host->setObjectName(QStringLiteral("fraTastaturFullHost"));
             auto *lay = new QVBoxLayout(host);
             auto *edit = new QLineEdit(host);
             edit->setObjectName(QStringLiteral("edRegnr"));
             auto *k = new TfraTastaturFull(host);
             k->Initialize();
             k->SetEditControl(edit);
             lay->addWidget(edit);
             lay->addWidget(k);
             host->show();
             return Opened{host, [host] { delete host; }};
         }},
        {"frmManuellBeholdning", dialog<TfrmManuellBeholdning>()},
        {"frmRomnesImport", viaPrompt("frmRomnesImport", [] { actiDataImportExecute(); })},
        {"frmPrisEndring", viaPrompt("frmPrisEndring", [] { actiPrisEndringExecute(); })},
        {"frmRomnesImport2",
         [](Host &h) {
             // The dialog takes the run by reference, so the run is shared with the close function
             // and lives on after this lambda returns.
             auto run = std::make_shared<TRomnesImportKjoring>(*h.dm->dbMain);
             run->Start();
             // The row is inserted through the connection of the run itself and after Start(), not
             // through dbMain, so it is placed where the run works.
             run->Forbindelse().execScript(QStringLiteral(
                 "INSERT INTO vareimport (vi_va_id, vi_varegruppe, vi_leverandor)"
                 " VALUES ('OLJE5W30', 'Deler', 'Bildeler Engros AS')"));
             auto *d = new TfrmRomnesImport2(*run, true, h.main.get());
             d->show();
             // The dialog goes first because it refers to the run; only then is the run ended.
             return Opened{d, [d, run] {
                               delete d;
                               run->Avslutt();
                           }};
         }},
        {"frmVisVaregruppedato", dialog<TfrmVisVaregruppedato>()},
        {"frmHentVarerPriserInternett",
         viaPrompt("frmHentVarerPriserInternett",
                   [] { frmMain->action(QStringLiteral("actiOppdaterVarer"))->trigger(); })},
        {"frmVarealiasListe", dialog<TfrmVarealiasListe>()},
        {"frmBeholdninger", viaPrompt("frmBeholdninger",
                                      [] { frmMain->VisBeholdninger(QStringLiteral("BREMSEKLOSS"), 0); })},
        {"frmReskontro",
         docked("actiReskontro", [] { return static_cast<QWidget *>(frmReskontro); })},
        {"frmRabattmatrise",
         docked("actiRabattmatrise", [] { return static_cast<QWidget *>(frmRabattmatrise); })},
        {"frmSalgsbudsjett",
         docked("actiSalgsbudsjett", [] { return static_cast<QWidget *>(frmSalgsbudsjett); })},
        {"frmOrdreIkkeFakturert",
         docked("actiOrdreIkkeFakturert",
                [] { return static_cast<QWidget *>(frmOrdreIkkeFakturert); })},
        {"frmSentraleRabatter", dialog<TfrmSentraleRabatter>()},
        {"frmVelgKundegruppeRabatt",
         [](Host &h) {
             auto *d = new TfrmVelgKundegruppeRabatt(*Maindatamodule->dbMain, h.main.get());
             d->show();
             return Opened{d, [d] { delete d; }};
         }},
        {"frmKundeliste", dialog<TfrmKundeliste>()},
        {"frmStdUtvalg", viaPrompt("frmStdUtvalg",
                                   [] {
                                       frmMain->action(QStringLiteral("actiOmsetningIPeriode"))
                                           ->trigger();
                                   })},
        {"frmStdUtvalg_nokkeltall",
         viaPrompt("frmStdUtvalg",
                   [] { frmMain->action(QStringLiteral("actiNokkeltall"))->trigger(); })},
        {"frmStdUtvalg_varekjop",
         viaPrompt("frmStdUtvalg",
                   [] { frmMain->action(QStringLiteral("actiVarekjop"))->trigger(); })},
        {"frmMekanikerrapport",
         [](Host &h) {
             h.act("actiMekanikerRapp")->trigger();
             // The program made this dialog and may delete it by itself. The QPointer turns null
             // if that happens, and deleting a null pointer does nothing, so the close function
             // cannot delete it twice.
             QPointer<TfrmMekanikerrapport> d = frmMekanikerrapport.data();
             return Opened{d, [d] { delete d.data(); }};
         }},
        {"frmCustomPreview",
         [](Host &h) {
             platform::report::PageModel pages;
             // One empty page, so that the preview has a page to show without a report being
             // built.
             pages.pages.append(platform::report::Page());
             auto *d = new TfrmCustomPreview(pages, h.main.get());
             d->show();
             return Opened{d, [d] { delete d; }};
         }},
        {"frmRapportDesigner",
         [](Host &h) {
             auto *d = new TfrmRapportDesigner(
                 platform::report::Report::loadFile(QStringLiteral(":/formular/Faktura.FAK")),
                 QStringLiteral("Faktura.FAK"), TOrdreUtskrift::Formulardatasett(), nullptr,
                 h.main.get());
             d->show();
             return Opened{d, [d] { delete d; }};
         }},
        {"frmPrintDialog", dialog<TfrmPrintDialog>()},
        {"frmSelectPrinter", dialog<TfrmSelectPrinter>()},
        {"frmVelgEpostAdresse", dialog<TfrmVelgEpostAdresse>()},
        {"frmSMSkonto", dialog<TfrmSMSkonto>()},
        {"frmNySMS", dialog<TfrmNySMS>()},
        {"frmEkskluderRegnrPkk", dialog<TfrmEkskluderRegnrPkk>()},
        {"frmNyttDokument", viaPrompt("frmNyttDokument",
                                      [] { frmMain->action(QStringLiteral("actiNyttDokument"))->trigger(); })},
        {"frmRapportRedigering", dialog<TfrmRapportRedigering>()},
        {"frmRapport", dialog<TfrmRapport>()},
        {"frmInnstill", entity<TfrmInnstill>()},
        {"frmEndringsListe", dialog<TfrmEndringsListe>()},
        {"frmHentMolvexFraNett", dialog<TfrmHentMolvexFraNett>()},
        {"frmLogin", dialog<TfrmLogin>()},
        {"frmSetupWizard", dialog<TfrmSetupWizard>()},
        {"frmSqlScript", dialog<TfrmSqlScript>()},
        {"frmMeldinger", dialog<TfrmMeldinger>()},
        {"frmStempling",
         [](Host &h) {
             // Wrapped in a lambda because the trigger needs h, which is known only when the case
             // runs. The cases that go through the global frmMain can call viaPrompt directly
             // while the list is built.
             return viaPrompt("frmStempling", [&h] { h.act("actiStempling")->trigger(); })(h);
         }},
        {"frmStemplingNy",
         [](Host &h) {
             return viaPrompt("frmStemplingNy", [&h] { h.act("actiStemplingTouch")->trigger(); })(h);
         }},
        {"frmStemplingRappUtv",
         viaPrompt("frmStemplingRappUtv",
                   [] { frmMain->action(QStringLiteral("actiStemplingRapp"))->trigger(); })},
    };
    return list;
}

// Called by main() to make the screen and by initTestCase to check it, so both read the same
// setting. For example "1920x1080" splits into two parts and gives 1920 by 1080, while "1920" has
// one part and falls back to 1366 by 768.
QSize screenSize()
{
    const QString s = qEnvironmentVariable("MOLVEX_WINDOWCHECK_SIZE", QStringLiteral("1366x768"));
    const QStringList p = s.split(QLatin1Char('x'));
    return p.size() == 2 ? QSize(p[0].toInt(), p[1].toInt()) : QSize(1366, 768);
}

} // namespace

// Qt Test runs initTestCase first, then the test functions, window() once for each row, and
// cleanupTestCase last. Everything uses the one host, so the functions are not independent of what
// ran before them. Members are destroyed in reverse order: env is declared first and therefore
// goes last.
class tst_WindowCheck : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Declared before host, so on destruction it outlives the plain pointer the host keeps to it.
    std::unique_ptr<testsupport::ScriptedPrompt> prompt;
    // No test reads it. It is held as a member so that it exists for as long as windows are
    // opened.
    std::unique_ptr<testsupport::RecordingLauncher> launcher;
    Host host;
    // The folder for the pictures, set in initTestCase and used by window() for each file.
    QDir out;

private Q_SLOTS:
    // The order matters: the environment and the locale come first, then the database with the
    // shop, then the modules that work on it, and the main window last, because its actions expect
    // the modules to be there. If a check in here fails, Qt Test skips the test functions.
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::useNorwegianLocale();
        prompt = std::make_unique<testsupport::ScriptedPrompt>();
        host.prompt = prompt.get();
        launcher = std::make_unique<testsupport::RecordingLauncher>();
        const QSize size = screenSize();
        // Confirms that the platform took the screen described in main(). On a screen of another
        // size the pictures and the fitting of the windows would say nothing about the size asked
        // for.
        QCOMPARE(QGuiApplication::primaryScreen()->size(), size);
        const QString folder = qEnvironmentVariable(
            "MOLVEX_WINDOWCHECK_OUT",
            QStringLiteral("windowcheck-%1x%2").arg(size.width()).arg(size.height()));
        // Succeeds as well when the folder exists already, so pictures from an earlier run are
        // overwritten file by file.
        QVERIFY(QDir().mkpath(folder));
        out = QDir(folder);

        host.openMain(QString::fromUtf8(kShop));
        host.openOrdre();
        host.km = std::make_unique<TKundeDataModule>();
        // The program reaches the module through this global, while the host owns it. The same
        // goes for VareDatamodule below, and cleanupTestCase clears both again.
        KundeDataModule = host.km.get();
        host.vm = std::make_unique<TVareDatamodule>();
        VareDatamodule = host.vm.get();
        host.falck = std::make_unique<platform::Query>(host.dm->dbMain.get());
        host.look = std::make_unique<TLookAndFeelController>();
        host.main = testsupport::startMainWindow(size.width(), size.height());
        host.main->setWindowState(Qt::WindowMaximized);
        // Lets the work posted during start-up run now, so that a window it opens exists before
        // the delete below and does not turn up in the middle of the first case.
        QCoreApplication::processEvents();
        // The start-up's new order docked the vehicle selection: each window is checked
        // on its own, that one too (its own case opens it again).
        delete frmVelgRomnes;
    }

    // Takes everything down in the reverse direction: windows, main window, modules, database. A
    // case that stops at a failed check returns before its close function has run, so windows may
    // still be open here. For those already closed the delete meets a null pointer and does
    // nothing.
    void cleanupTestCase()
    {
        delete frmOrdre;
        delete frmKunde;
        delete frmAvtale;
        delete frmVare;
        delete frmHistorikk;
        delete frmDekkhotell;
        delete frmVelgRomnes;
        delete frmVelgDekk;
        // Runs after the docked windows are gone and while the modules still exist, since the main
        // window may use them until it has been destroyed.
        testsupport::stopMainWindow(host.main);
        // The global is cleared before its owner frees the module, so it never points to freed
        // memory. The customer module below is handled alike.
        VareDatamodule = nullptr;
        host.vm.reset();
        KundeDataModule = nullptr;
        host.km.reset();
        host.closeOrdre();
        host.falck.reset();
        host.closeMain();
    }

    // Gives each case a row under its own name, so a single window can be run from the command
    // line as window:frmOrdre. Only the index is stored, as a number needs no registration as a
    // test data type.
    void window_data()
    {
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < windows().size(); ++i)
            QTest::newRow(windows()[i].name) << int(i);
    }

    void window()
    {
        QFETCH(int, index);
        const WindowCase &c = windows()[size_t(index)];
        Opened o = c.open(host);
        const QString name = QString::fromLatin1(c.name);
        // The program ran this dialog itself and viaPrompt has already examined it. All that
        // remains is to save the picture and report; there is no window to look at and nothing to
        // close.
        if (o.checked) {
            QVERIFY(o.picture.save(out.filePath(name + QStringLiteral(".png"))));
            // Each fault is written out before the check, because QVERIFY2 leaves the function at
            // once and its own message gives only the number.
            for (const QString &f : std::as_const(o.faults))
                qWarning().noquote() << f;
            QVERIFY2(o.faults.isEmpty(),
                     qPrintable(QStringLiteral("%1 faults (listed above)").arg(o.faults.size())));
            return;
        }
        QVERIFY(o.window);
        // A hidden window would be laid out differently or not at all, so findings about it would
        // mean nothing.
        QVERIFY(o.window->isVisible());
        // Let layouts, delayed maximising and fitted columns settle.
        auto settle = [] {
            // The rounds handle what is already queued. The wait after them also gives short
            // timers time to fire, which processEvents alone does not wait for.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            QTest::qWait(20);
        };
        settle();
        // Collects the faults without judging them yet, so that the remaining pages and their
        // pictures are still handled when the first page has some.
        QStringList faults = windowcheck::Faults(o.window);
        QVERIFY(o.window->grab().toImage().save(out.filePath(name + QStringLiteral(".png"))));
        // Every page of every tab: each one is a window of its own to the clerk.
        for (QTabWidget *tabs : o.window->findChildren<QTabWidget *>()) {
            // Skips tab widgets that cannot be seen at this moment, such as one lying on a page of
            // another tab widget that is not in front.
            if (!tabs->isVisible())
                continue;
            // Remembered so that the tab widget can be put back afterwards, and used to leave out
            // the page that was checked above.
            const int shown = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                // Leaves out pages a clerk cannot open. With pages 0, 1 and 2, page 0 in front and
                // page 2 disabled, only page 1 is checked here.
                if (i == shown || !tabs->isTabEnabled(i) || !tabs->isTabVisible(i))
                    continue;
                tabs->setCurrentIndex(i);
                settle();
                const QString page = tabs->widget(i)->objectName();
                // The whole window is examined again and not just the page, so a fault outside the
                // tab widget comes back with each page. Only texts not yet in the list are added,
                // which reports each fault once.
                for (const QString &f : windowcheck::Faults(o.window))
                    if (!faults.contains(f))
                        faults << f;
                // The object name of the page is added to the file name: a page tsRapporter in the
                // case frmDekkhotell is saved as frmDekkhotell_tsRapporter.png.
                QVERIFY(o.window->grab().toImage().save(
                    out.filePath(name + QLatin1Char('_') + page + QStringLiteral(".png"))));
            }
            // Puts the first page back, so the next tab widget is checked with the window as it
            // was opened and a window that stays open is left unchanged.
            tabs->setCurrentIndex(shown);
        }
        // Closed before the faults are judged, because a failing QVERIFY2 returns and the window
        // would otherwise stay open during the next case.
        if (o.close)
            o.close();
        // Handles events that the closing has posted, so they do not run in the next case.
        QCoreApplication::processEvents();
        for (const QString &f : std::as_const(faults))
            qWarning().noquote() << f;
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QStringLiteral("%1 faults (listed above)").arg(faults.size())));
    }

    // Every button of the navigation bar and the toolbars shows a picture of its own
    // (one per action), of one size per bar.
    void barsHaveOwnIcons()
    {
        auto *nav = host.main->findChild<QToolBox *>(QStringLiteral("dxNavBar1"));
        QVERIFY(nav);
        // Holds one picture for each caption. Buttons with the same caption may share a picture,
        // as an action can stand on several pages; different captions must not.
        QMap<QString, QImage> byText;
        for (QToolButton *b : nav->findChildren<QToolButton *>()) {
            if (b->toolButtonStyle() != Qt::ToolButtonTextUnderIcon)
                continue; // the tool box's own page buttons
            // Turns line breaks and repeated spaces into single spaces, so a caption broken over
            // two lines still counts as the same text.
            const QString text = b->text().simplified();
            QVERIFY2(!b->icon().isNull(), qPrintable(text));
            QCOMPARE(b->iconSize(), QSize(32, 32));
            const QImage image = b->icon().pixmap(32).toImage();
            // Compares the button with all captions seen before it, so each pair of different
            // captions is compared once the later of them is reached.
            for (auto it = byText.cbegin(); it != byText.cend(); ++it)
                if (it.key() != text)
                    QVERIFY2(it.value() != image,
                             qPrintable(it.key() + QLatin1String(" = ") + text));
            byText.insert(text, image);
        }
        // Guards against a test that passes because it looked at nothing: if the style filter
        // above let no button through, all the checks in the loop would be skipped.
        QVERIFY(byText.size() >= 10);
        auto *bar = host.main->findChild<QToolBar *>(QStringLiteral("bmMainButtons"));
        QVERIFY(bar);
        for (QAction *a : bar->actions()) {
            if (a->isSeparator())
                continue;
            // An action in a toolbar can be shown by another kind of widget, for which the cast
            // gives null, and those are passed over. The buttons of this bar are tested for having
            // an icon, not for its size or its likeness to others.
            auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a));
            if (!b)
                continue;
            QVERIFY2(!b->icon().isNull(), qPrintable(b->text()));
        }
    }

    // The check finds what it is there for: a cut label, a cut check box, two widgets
    // on top of each other and a grid that shows its statement's column names.
    void checkerFindsFaults()
    {
        // Each fault is placed on purpose at fixed coordinates and without a layout, which would
        // resize the widgets and remove it. The widgets are kept apart from each other except for
        // the one pair meant to overlap.
        QWidget w;
        w.setObjectName(QStringLiteral("probe"));
        w.resize(400, 300);
        auto *label = new QLabel(QStringLiteral("Betalingsbetingelse ved nye kunder"), &w);
        label->setObjectName(QStringLiteral("lblCut"));
        // 60 pixels are far too few for this text, so it must be reported as cut. The check box
        // below gets 50 for the same reason.
        label->setGeometry(10, 10, 60, 20);
        auto *box = new QCheckBox(QStringLiteral("Fastpris på arbeid"), &w);
        box->setObjectName(QStringLiteral("cbCut"));
        box->setGeometry(10, 40, 50, 20);
        auto *a = new QLineEdit(&w);
        a->setObjectName(QStringLiteral("edA"));
        a->setGeometry(100, 40, 120, 24);
        auto *b = new QLineEdit(&w);
        b->setObjectName(QStringLiteral("edB"));
        // Lies partly on edA: that one covers x 100 to 219 and y 40 to 63, this one x 150 to 269
        // and y 50 to 73, so they share an area of 70 by 14 pixels.
        b->setGeometry(150, 50, 120, 24);
        auto *db = new QLineEdit(QStringLiteral("49.685534591194966"), &w);
        db->setObjectName(QStringLiteral("edDb"));
        db->setGeometry(280, 10, 110, 24);
        auto *grid = new QTableView(&w);
        grid->setObjectName(QStringLiteral("grdRaw"));
        grid->setGeometry(10, 100, 380, 190);
        QStandardItemModel model(1, 2);
        // One raw column name and one proper caption side by side, so the test can show that the
        // first is reported and the second is not.
        model.setHorizontalHeaderLabels({QStringLiteral("ku_navn"), QStringLiteral("Navn")});
        model.setItem(0, 1, new QStandardItem);
        // Stored as a number and not as text, so the long decimals come from the view's own
        // display of a double. The line edit above covers the other way, where the text itself is
        // unformatted.
        model.item(0, 1)->setData(49.685534591194966, Qt::EditRole);
        grid->setModel(&model);
        w.show();
        // Lets the window be shown and painted before it is examined, as in the cases above.
        QCoreApplication::processEvents();
        // Joined into one text so that the checks below can look for a part of a message without
        // depending on the order of the faults.
        const QString faults = windowcheck::Faults(&w).join(QLatin1Char('\n'));
        QVERIFY2(faults.contains(QStringLiteral("probe/lblCut")), qPrintable(faults));
        QVERIFY2(faults.contains(QStringLiteral("probe/cbCut")), qPrintable(faults));
        QVERIFY2(faults.contains(QStringLiteral("probe/edA and probe/edB overlap")),
                 qPrintable(faults));
        QVERIFY2(faults.contains(QStringLiteral("raw name \"ku_navn\"")), qPrintable(faults));
        QVERIFY2(
            faults.contains(QStringLiteral("probe/edDb: \"49.685534591194966\" is not formatted")),
            qPrintable(faults));
        QVERIFY2(faults.contains(QStringLiteral("\"49.685534591194966\" in column \"Navn\" is not "
                                                "formatted")),
                 qPrintable(faults));
        // The counterpart to the check for ku_navn: a capitalised caption in the same header must
        // not be taken for a column name.
        QVERIFY2(!faults.contains(QStringLiteral("raw name \"Navn\"")), qPrintable(faults));

        // Laid out with room, the same widgets pass.
        QWidget ok;
        // The layout gives each widget the room it asks for and becomes responsible for placing
        // them; they turn into children of ok and are deleted with it.
        auto *lay = new QVBoxLayout(&ok);
        lay->addWidget(new QLabel(QStringLiteral("Betalingsbetingelse ved nye kunder")));
        lay->addWidget(new QCheckBox(QStringLiteral("Fastpris på arbeid")));
        lay->addWidget(new QLineEdit);
        lay->addWidget(new QLineEdit);
        ok.show();
        QCoreApplication::processEvents();
        // Expects no fault at all, which shows that the check does not simply report each label,
        // check box or line edit it meets.
        QCOMPARE(windowcheck::Faults(&ok), QStringList());
    }

    // The rule that tells a raw column name from a caption.
    void rawColumnName_data()
    {
        // The rows mark the border between the two kinds. An underscore makes a name raw wherever
        // it stands and in either case, and so does a single word in small letters, as in
        // postnrogsted. A capitalised word, a text with spaces or an empty text is a caption.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("raw");
        QTest::newRow("or_id") << "or_id" << true;
        QTest::newRow("fakt_") << "fakt_" << true;
        QTest::newRow("_stat") << "_stat" << true;
        QTest::newRow("postnrogsted") << "postnrogsted" << true;
        QTest::newRow("OL_VA_ID") << "OL_VA_ID" << true;
        QTest::newRow("caption") << "Sum inkl. mva" << false;
        QTest::newRow("capitalised word") << "Disponibelt" << false;
        QTest::newRow("percent") << "Rab. %" << false;
        QTest::newRow("empty") << "" << false;
    }
    void rawColumnName()
    {
        QFETCH(QString, text);
        QFETCH(bool, raw);
        QCOMPARE(windowcheck::IsRawColumnName(text), raw);
    }
};

// The screen is made before the application: an offscreen screen of the size asked for.
int main(int argc, char **argv)
{
    // Read before there is an application object, which works because only an environment variable
    // is looked up.
    const QSize size = screenSize();
    // The X characters are replaced to give a name of its own to each run, so runs for different
    // sizes can go on at the same time. The file is removed when config is destroyed at the end of
    // main(), after the application has gone.
    QTemporaryFile config(QDir::tempPath() + QStringLiteral("/windowcheck-XXXXXX.json"));
    if (!config.open())
        return 2;
    // Describes a single screen at the origin with a device pixel ratio of 1, so one pixel in the
    // layout is one pixel in the saved picture.
    config.write(QStringLiteral("{\"screens\":[{\"name\":\"screen\",\"x\":0,\"y\":0,\"width\":%1,"
                                "\"height\":%2,\"logicalDpi\":96,\"logicalBaseDpi\":96,"
                                "\"dpr\":1}]}")
                     .arg(size.width())
                     .arg(size.height())
                     .toUtf8());
    // The platform plugin opens the file by its name. Without the flush the text could still be in
    // this object's buffer and the plugin would find an empty file.
    config.flush();
    // Must be set before QApplication is constructed, since that is when the platform plugin is
    // chosen. It replaces a value set outside, so the test does not open windows on a real screen.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    QApplication app(argc, argv);
    // Made after the application and so destroyed before it, which the widgets held by its host
    // require.
    tst_WindowCheck test;
    // The return value becomes the exit code: 0 when everything passed, which is how ctest tells
    // success from failure.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowcheck.moc"
