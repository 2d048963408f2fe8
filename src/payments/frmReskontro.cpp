/*
 * Shows the receivables: a searchable, grouped invoice overview on one page and payment batches
 * with their lines on the other. The search controls are gathered into a TReskontroValg, from
 * which ByggOversikt sets up the query m_oversikt; the grid, the reports and the Excel export all
 * read that query. Row actions take the invoice from the grid's focused key and mostly reload
 * through LastPaaNytt to keep the place in the list. On the batch page VisBunter rebuilds the
 * batch list, and the selection it makes refills the lines and fields. Slots that reach the
 * database run inside platform::guarded.
 */
#include "frmReskontro.h"

#include "documents/CustomPreview.h"
#include "foundation/Installasjon.h"
#include "foundation/Sesjon.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Maindatamodule.h"
#include "shared/Adresser.h"
#include "shared/SharedDialogs.h"
#include "orders/OrdreDataModule.h"
#include "payments/InnbetalingJournal.h"
#include "payments/OcrInnlesing.h"
#include "payments/ReskontroPartnere.h"
#include "payments/ReskontroQR.h"
#include "payments/frmBetaling.h"
#include "payments/frmPurringer.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/widgets/groupedgrid.h"
#include "platform/xlsx.h"
#include "ui_frmReskontro.h"
#include "platform/utf8.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QSqlQuery>
#include <QTimer>
#include <QToolBar>

using platform::GroupedGrid;

// Points to the window constructed last and goes back to null when that window is destroyed.
TfrmReskontro *frmReskontro = nullptr;
// A hook set from outside. While it is empty the SMS entry of the popup menu is disabled.
std::function<void(int, int)> TfrmReskontro::SmsShow;

namespace {

// Two decimals in the default locale. The batch sum field is filled with this text and read back
// through ReskontroBelop, so a change of format here must still be readable there.
QString kr(double v)
{
    return QLocale().toString(v, 'f', 2);
}

} // namespace

TfrmReskontro::TfrmReskontro(QWidget *parent)
    : TfrmGeneric(parent), ui(std::make_unique<Ui::frmReskontro>())
{
    setObjectName(S("frmReskontro"));
    setWindowTitle(S("Reskontro"));
    if (!Maindatamodule)
        throw platform::Error(S("Hoveddatamodulen er ikke opprettet."));
    ui->setupUi(clientArea());
    frmReskontro = this;
    m_oversikt = std::make_unique<platform::Query>(Maindatamodule->dbMain.get());
    m_oversikt->setObjectName(S("qryOversikt"));

    byggVerktoylinje();
    byggOversikt();
    byggInkassopartnere();
    byggBuntside();
    kobleBuntvalg();
    kobleBuntfelter();
    kobleSidebytte();

    FormCreate();
    // Put off until the event loop runs, after construction is complete. If someone has called Sok
    // in the meantime, m_lastet is set and that result is not replaced by a second search.
    QTimer::singleShot(0, this, [this] {
        ui->edNavn->setFocus();
        if (!m_lastet)
            platform::guarded([this] { Sok(); });
    });
    oppdaterKnapper();
}

void TfrmReskontro::byggVerktoylinje()
{
    // The tool bar of the reports.
    m_verktoy = new QToolBar(this);
    m_verktoy->setObjectName(S("tbReskontro"));
    ui->vlReskontro->insertWidget(0, m_verktoy);
    // Builds one entry: the object name is what the loop below uses to pick out the two reports,
    // and the handler is copied into the connection, so it outlives this method.
    const auto action = [this](const char *name, const char *text, auto f) {
        QAction *a = m_verktoy->addAction(S(text));
        a->setObjectName(S(name));
        connect(a, &QAction::triggered, this, [f] { platform::guarded(f); });
        return a;
    };
    action("actiUtskriftOversikt", "Utskrift av reskontro oversikt", [this] { PrintIt(); });
    action("actiUtskriftTotaler", "Utskrift av reskontro totaler", [this] { Skriv(true); });
    m_actPurringer = action("actiUtskriftPurringer", "Utskrift av purringer",
                            [this] { UtskriftPurringerClick(); });
    action("actiUtskriftJournal", "Utskrift av innbetalingsjournal", [this] {
        TfrmInnbetalingPrintUtvalg dlg(this);
        // ValgtBunt gives 0 when no batch is selected, and the dialog then opens with that.
        dlg.Execute(ValgtBunt());
    });

    // The main window's print button offers the two reports.
    for (QAction *a : m_verktoy->actions())
        if (a->objectName() == S("actiUtskriftOversikt") ||
            a->objectName() == S("actiUtskriftTotaler"))
            pmPrint->addAction(a);
    // With the main window's reminder print, which moves no invoice on.
    if (QAction *a = Hovedvindu ? Hovedvindu->action(S("actiPurringer")) : nullptr)
        pmPrint->addAction(a);
}

// The overview page: its grid, the search fields, the grouping and the buttons.
void TfrmReskontro::byggOversikt()
{
    GroupedGrid &g = *ui->grdOversikt;
    // This key is what FokusertOrId, LastPaaNytt and btnNullstillClick read back, so it has to
    // stay the order id.
    g.setKeyField(S("or_id"));
    g.setColumns(oversiktKolonner());
    g.setGroupField(S("alder"));

    // Read once, so that the date fields agree even if midnight passes while they are being set.
    const QDate idag = platform::ShopClock::today();
    // From the first day of the current year: opened on 17 May 2024, the search starts at 1
    // January 2024.
    ui->deFraDato->setDate(QDate(idag.year(), 1, 1));
    ui->deDato->setDate(idag);
    ui->deBuntDato->setDate(idag);
    ui->deLinjeDato->setDate(idag);

    const auto sok = [this] { platform::guarded([this] { Sok(); }); };
    connect(ui->btnSok, &QPushButton::clicked, this, sok);
    for (QLineEdit *e : {ui->edNavn, ui->edKundenr, ui->edFakturanr, ui->edBelop})
        connect(e, &QLineEdit::returnPressed, this, sok);
    // Typing an invoice number or an amount searches for it alone.
    for (QLineEdit *e : {ui->edFakturanr, ui->edBelop})
        connect(e, &QLineEdit::textEdited, this, [this] { ui->edNavn->clear(); });
    // This just enables or greys the field; Valg passes its date on either way. The signal comes
    // on a change, so the state at opening is the one from the form.
    connect(ui->cbBareApne, &QCheckBox::toggled, this,
            [this](bool on) { ui->deFraDato->setEnabled(!on); });
    // Pairs each grouping button with the result field the grid groups by. The names must exist in
    // the query that ByggOversikt sets up.
    const std::pair<QRadioButton *, const char *> radios[] = {
        {ui->rbAlder, "alder"},
        {ui->rbKunde, "ku_navn"},
        {ui->rbKommendePurring, "purrestatus"},
        {ui->rbNaavaerendePurring, "purring"}};
    for (const auto &[rb, felt] : radios)
        connect(rb, &QRadioButton::toggled, this, [this, rb = rb, felt = felt](bool on) {
            // A switch sends toggled twice, off for the old button and on for the new. Reacting to
            // the second alone gives one search per switch.
            if (!on)
                return;
            ui->grdOversikt->setGroupField(S(felt));
            // The flag tells Sok to keep the chosen grouping. It matters for rbKommendePurring:
            // with false, Sok would move straight back to rbAlder.
            platform::guarded([&] { Sok(rb != ui->rbNaavaerendePurring); });
        });

    connect(&g, &GroupedGrid::currentRowChanged, this, [this] { oppdaterKnapper(); });
    connect(&g, &GroupedGrid::rowActivated, this,
            [this] { platform::guarded([this] { grdOversiktDblClick(); }); });
    connect(&g, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { visPopup(p); });
    // Buttons and their methods in one table, so that the guarded call is written once for them
    // all. A new button with a plain method needs just a row here.
    const std::pair<QPushButton *, void (TfrmReskontro::*)()> knapper[] = {
        {ui->btnAapneFaktura, &TfrmReskontro::btnAapneFakturaClick},
        {ui->btnInnbetalinger, &TfrmReskontro::btnInnbetalingerClick},
        {ui->btnOcr, &TfrmReskontro::btnOcrClick},
        {ui->btnNullstill, &TfrmReskontro::btnNullstillClick},
        {ui->btnNyBunt, &TfrmReskontro::btnNyBuntClick},
        {ui->btnLeggTilLinje, &TfrmReskontro::btnLeggTilLinjeClick},
        {ui->btnSlettLinje, &TfrmReskontro::btnSlettLinjeClick},
        {ui->btnJournalfor, &TfrmReskontro::btnJournalforClick}};
    for (const auto &[b, f] : knapper)
        connect(b, &QPushButton::clicked, this,
                [this, f = f] { platform::guarded([&] { (this->*f)(); }); });
}

void TfrmReskontro::byggInkassopartnere()
{
    // The debt-collection partners; the settings row is read again each time.
    connect(ui->btnHokas, &QPushButton::clicked, this, [this] {
        platform::guarded([this] {
            HokasClick(LesPartnerFirma(db(), Sesjon().LoginAnNavn),
                       Adresse("Hokas"));
        });
    });
    connect(ui->btnFinexa, &QPushButton::clicked, this, [this] {
        platform::guarded([this] {
            FinexaClick(LesPartnerFirma(db(), Sesjon().LoginAnNavn),
                        Adresse("Finexa"), Adresse("FinexaEpost"),
                        platform::installationFolder());
        });
    });
}

void TfrmReskontro::byggBuntside()
{
    // The batch page.
    ui->grdBunter->setColumnCount(5);
    ui->grdBunter->setHorizontalHeaderLabels(
        {S("Bunt nummer"), S("Innbetalingsdato"), S("Buntsum"), S("Status"), S("Betalingsform")});
    ui->grdLinjer->setColumnCount(4);
    ui->grdLinjer->setHorizontalHeaderLabels(
        {S("Fakturanr"), S("Kunde navn"), S("Betalt dato"), S("Betalt beløp")});
    for (QTableWidget *t : {ui->grdBunter, ui->grdLinjer}) {
        t->verticalHeader()->hide();
        t->horizontalHeader()->setStretchLastSection(true);
        t->resizeColumnsToContents();
    }
}

// The chosen batch: its lines, its fields and what may be changed in it.
void TfrmReskontro::kobleBuntvalg()
{
    // Fires on a user's choice and also from VisBunter, which relies on it to fill the lower half
    // of the page after a reload.
    connect(ui->grdBunter, &QTableWidget::itemSelectionChanged, this, [this] {
        platform::guarded([this] {
            // Is 0 when nothing is selected. Both queries below then look for batch 0, and without
            // such a row the lines stay empty, the fields are cleared and editing is turned off.
            const int ib = ValgtBunt();
            ui->grdLinjer->setRowCount(0);
            // The left joins keep a line whose order or customer cannot be found; it shows with an
            // empty name instead of vanishing from the batch.
            QSqlQuery q = db().exec(
                S("select il_fakturanr, k.ku_navn, il_dato, il_belop, il_id from innbetalinglinje"
                  " left join ordre o on o.or_id = il_or_id left join kunde k on k.ku_id = "
                  "o.or_ku_id where il_ib_id = :ib order by il_id"),
                {{S("ib"), ib}});
            while (q.next()) {
                const int r = ui->grdLinjer->rowCount();
                ui->grdLinjer->insertRow(r);
                auto *nr = new QTableWidgetItem(q.value(0).toString());
                // The line's il_id travels hidden in the first cell, where btnSlettLinjeClick
                // picks it up.
                nr->setData(Qt::UserRole, q.value(4));
                ui->grdLinjer->setItem(r, 0, nr);
                ui->grdLinjer->setItem(r, 1, new QTableWidgetItem(q.value(1).toString()));
                ui->grdLinjer->setItem(
                    r, 2, new QTableWidgetItem(q.value(2).toDate().toString(S("dd.MM.yyyy"))));
                auto *b = new QTableWidgetItem(kr(q.value(3).toDouble()));
                b->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                ui->grdLinjer->setItem(r, 3, b);
            }
            ui->grdLinjer->resizeColumnsToContents();
            QSqlQuery s = db().exec(S("select ib_status, ib_dato, ib_manuell_sum, ib_bf_id from "
                                      "innbetaling where ib_id = :ib"),
                                    {{S("ib"), ib}});
            const bool har = s.next();
            ui->edBuntnr->setText(har ? QString::number(ib) : QString());
            ui->edStatus->setText(har ? BuntStatusTekst(s.value(0).toInt()) : QString());
            // Without a batch the date field keeps its value, since btnNyBuntClick takes the date
            // of a new batch from it.
            if (har)
                ui->deBuntDato->setDate(s.value(1).toDate());
            // A null sum shows as an empty field, apart from a real 0. Setting the text also
            // resets the field's modified flag, so just passing through the field later writes
            // nothing.
            ui->edBuntsum->setText(har && !s.value(2).isNull() ? kr(s.value(2).toDouble())
                                                               : QString());
            // Finds the item by its bf_id, so the combo box must have been filled by VisBunter
            // first. An unknown id gives index -1, no choice. The database is not written, as this
            // does not send activated.
            if (har)
                ui->cbBetalingsform->setCurrentIndex(
                    ui->cbBetalingsform->findData(s.value(3).toInt()));
            // A batch can be edited while its status is below 2: with 0 or 1 the controls are on,
            // from 2 upwards they are off.
            const bool aapen = har && s.value(0).toInt() < 2;
            for (QWidget *w : std::initializer_list<QWidget *>{
                     ui->btnJournalfor, ui->btnLeggTilLinje, ui->btnSlettLinje,
                     ui->edLinjeFakturanr, ui->edLinjeBelop, ui->deLinjeDato,
                     ui->cbBetalingsform})
                w->setEnabled(aapen);
            // Lines to be added start out with the batch's own date.
            if (har)
                ui->deLinjeDato->setDate(s.value(1).toDate());
        });
    });
}

// The batch's payment form and sum, and the line being added.
void TfrmReskontro::kobleBuntfelter()
{
    // Uses activated, which comes from the user's choice alone; a signal for index changes would
    // also fire when the batch selection sets the box, and write the value back.
    connect(ui->cbBetalingsform, &QComboBox::activated, this, [this] {
        platform::guarded([this] {
            const int ib = ValgtBunt();
            if (!ib)
                return;
            // Called ahead of the update, so that a throw from it stops the write.
            SjekkBuntKanEndres(db(), ib);
            db().exec(S("update innbetaling set ib_bf_id = :bf where ib_id = :ib"),
                      {{S("bf"), ui->cbBetalingsform->currentData()}, {S("ib"), ib}});
        });
    });
    connect(ui->edBuntsum, &QLineEdit::editingFinished, this, [this] {
        platform::guarded([this] {
            const int ib = ValgtBunt();
            double v = 0;
            // editingFinished also comes when the field merely loses focus. Without the modified
            // test, the shown text would be stored each time the user passed through.
            if (!ib || !ui->edBuntsum->isModified())
                return;
            // Reset before the check and the write: Return followed by a loss of focus, or a
            // message box taking the focus, sends editingFinished again, and that second call must
            // find nothing to do.
            ui->edBuntsum->setModified(false);
            SjekkBuntKanEndres(db(), ib);
            // The condition runs first and fills v, then v is stored. Text that ReskontroBelop
            // rejects is stored as a null of type Double, which the batch selection shows as an
            // empty field.
            db().exec(S("update innbetaling set ib_manuell_sum = :s where ib_id = :ib"),
                      {{S("s"), ReskontroBelop(ui->edBuntsum->text(), &v)
                                    ? QVariant(v)
                                    : QVariant(QMetaType(QMetaType::Double))},
                       {S("ib"), ib}});
        });
    });
    // Both fields look the invoice up again at every change of text, so what VisLinjeInfo does has
    // to stay quick.
    connect(ui->edLinjeFakturanr, &QLineEdit::textChanged, this,
            [this] { platform::guarded([this] { VisLinjeInfo(); }); });
    connect(ui->edLinjeBelop, &QLineEdit::textChanged, this,
            [this] { platform::guarded([this] { VisLinjeInfo(); }); });
    connect(ui->edLinjeBelop, &QLineEdit::returnPressed, this,
            [this] { platform::guarded([this] { btnLeggTilLinjeClick(); }); });
}

// Each page reads its contents again when it is shown.
void TfrmReskontro::kobleSidebytte()
{
    connect(ui->pcReskontro, &QTabWidget::currentChanged, this, [this](int i) {
        platform::guarded([this, i] {
            // Index 1 is the batch page. Coming back to the overview calls Sok without its flag,
            // so a chosen rbKommendePurring gives way to rbAlder there.
            if (i == 1)
                VisBunter();
            else
                Sok();
        });
    });
}

TfrmReskontro::~TfrmReskontro()
{
    // A window constructed later may have taken over the pointer, and it must not be cleared for
    // that one.
    if (frmReskontro == this)
        frmReskontro = nullptr;
}

// The constructor tests Maindatamodule once and this does not repeat it, so the module has to
// outlive the window.
platform::Connection &TfrmReskontro::db() const
{
    return *Maindatamodule->dbMain;
}

// The field names must match the overview query. LagreSomExcel uses the same list for its captions
// and cells, so a column added or moved here changes the workbook too.
QVector<GroupedGrid::Column> TfrmReskontro::oversiktKolonner()
{
    using K = GroupedGrid::Kind;
    return {{S("or_fakturanr"), S("Fakturanr"), K::Integer},
            {S("or_fakturadato"), S("Dato"), K::Date},
            {S("or_forfallsdato"), S("Forfall"), K::Date},
            {S("bt_dagerkreditt"), S("Ant. dager kreditt"), K::Integer},
            {S("or_fakt_ref"), S("Fakt. ref."), K::Text},
            {S("or_purredato"), S("Purredato"), K::Date},
            {S("purring"), S("Purring"), K::Text},
            {S("ku_id"), S("Kundenr"), K::Integer},
            {S("ku_navn"), S("Navn"), K::Text},
            {S("ordresuminklmva"), S("Fakturabeløp"), K::Money, true},
            {S("or_betalt"), S("Betalt"), K::Money, true},
            {S("sistebetdato"), S("Bet. dato"), K::Text},
            {S("saldo"), S("Saldo"), K::Money, true}};
}

GroupedGrid *TfrmReskontro::grid() const
{
    return ui->grdOversikt;
}

void TfrmReskontro::BeforeActivate(TfrmGeneric *)
{
    // Runs from the event loop once the activation is through, which could otherwise move the
    // focus again. The page is tested at that point, not when the call was queued.
    QTimer::singleShot(0, this, [this] {
        if (ui->pcReskontro->currentIndex() == 0)
            ui->edNavn->setFocus();
    });
}

TReskontroValg TfrmReskontro::Valg() const
{
    TReskontroValg v;
    // The texts go on as typed; reading them as numbers is left to the receiver.
    v.navn = ui->edNavn->text();
    v.kundenr = ui->edKundenr->text();
    v.fakturanr = ui->edFakturanr->text();
    v.belop = ui->edBelop->text();
    v.fraDato = ui->deFraDato->date();
    v.dato = ui->deDato->date();
    v.bareApne = ui->cbBareApne->isChecked();
    v.visInternfaktura = ui->cbVisInternfaktura->isChecked();
    // The first checked button decides. rbAlder is not asked: it is the result when none of the
    // other three is checked.
    v.gruppering = ui->rbKunde->isChecked()               ? TReskontroGruppering::Kunde
                   : ui->rbKommendePurring->isChecked()   ? TReskontroGruppering::KommendePurring
                   : ui->rbNaavaerendePurring->isChecked() ? TReskontroGruppering::NaavaerendePurring
                                                           : TReskontroGruppering::Alder;
    return v;
}

void TfrmReskontro::Sok(bool fraRadio)
{
    // A plain search leaves the grouping by coming reminder and goes back to alder. Callers that
    // must keep it, such as LastPaaNytt after an action on a row, pass true.
    if (!fraRadio && ui->rbKommendePurring->isChecked()) {
        // Checking rbAlder would otherwise run its toggled handler, which calls Sok from within
        // Sok. As the handler is silenced, its other task, setting the group field, is done by
        // hand below.
        const QSignalBlocker b(ui->rbAlder);
        ui->rbAlder->setChecked(true);
        ui->grdOversikt->setGroupField(S("alder"));
    }
    // This grouping forces the limit to open invoices on; through the box's toggled signal that
    // also greys the from date.
    if (ui->rbKommendePurring->isChecked())
        ui->cbBareApne->setChecked(true);
    // A text that is no number is no amount.
    if (!ui->edBelop->text().trimmed().isEmpty() && !ReskontroBelop(ui->edBelop->text(), nullptr))
        ui->edBelop->clear();
    // Set before the query runs, so that the constructor's delayed search does not repeat a search
    // that has already been tried, even one that failed.
    m_lastet = true;
    ByggOversikt(*m_oversikt, Valg());
    m_oversikt->open();
    ui->grdOversikt->load(*m_oversikt);
    oppdaterKnapper();
}

void TfrmReskontro::LastPaaNytt(int orId)
{
    // Must be read before Sok replaces the rows. selectKey gets this old order along with orId,
    // since the invoice may no longer be in the new result.
    const QVector<QVariant> foer = ui->grdOversikt->keys();
    // True keeps the grouping the user is working in.
    Sok(true);
    // Opened before the selection, as the row may lie in a closed group.
    ui->grdOversikt->expandGroups();
    ui->grdOversikt->selectKey(orId, foer);
}

int TfrmReskontro::FokusertOrId() const
{
    // With no focused key the conversion gives 0, and callers take 0 as "no invoice".
    return ui->grdOversikt->currentKey().toInt();
}

void TfrmReskontro::oppdaterKnapper()
{
    const bool rad = FokusertOrId() > 0;
    ui->btnAapneFaktura->setEnabled(rad);
    ui->btnInnbetalinger->setEnabled(rad);
}

void TfrmReskontro::btnAapneFakturaClick()
{
    const int orId = FokusertOrId();
    if (!orId || !OrdreDataModule)
        return;
    // Asks about an order being edited; Yes keeps it and stops here.
    if (OrdreDataModule->SjekkOmOrdreSkalKanselleres())
        return;
    // The order is located first, so that the order window opens on it. If the action is missing
    // or disabled, the order is still located but no window is brought up.
    OrdreDataModule->LocateOrder(S("OR_ID"), orId);
    if (Hovedvindu)
        if (QAction *a = Hovedvindu->action(S("actiOrdre")); a && a->isEnabled())
            a->trigger();
}

void TfrmReskontro::btnInnbetalingerClick()
{
    const int orId = FokusertOrId();
    if (!orId)
        return;
    TfrmBetaling dlg(this);
    // A dialog that reports no change leaves the list alone and spares a search.
    if (dlg.Execute(orId))
        LastPaaNytt(orId);
}

void TfrmReskontro::btnOcrClick()
{
    // A function in VelgOcrFil takes the place of the file dialog. An empty name from either ends
    // the import.
    const QString fil = VelgOcrFil ? VelgOcrFil()
                                   : QFileDialog::getOpenFileName(
                                         this, S("OCR innbetalingsfil"), QString(),
                                         S("OCR-filer (*.txt *.dat *.ocr);;Alle filer (*)"));
    if (fil.isEmpty())
        return;
    TOcrInnlesing run;
    // Kjor's result decides whether the list is read again; true keeps the grouping. No row is
    // reselected, as a file is not tied to one invoice.
    if (run.Kjor(fil))
        Sok(true);
}

void TfrmReskontro::btnNullstillClick()
{
    // Takes the invoices as they were last loaded, not the focused one alone. Search fields edited
    // since then do not change which invoices are settled, so the user gets what the list shows.
    const QVector<QVariant> keys = ui->grdOversikt->keys();
    if (keys.isEmpty())
        return;
    if (!platform::askYesNo(S("Denne rutinen vil sette alle aktive bilag i utvalget du har laget "
                              "til innbetalt! Vil du fortsette?")))
        return;
    // Both the question and the password come before the first write, so leaving either one
    // changes nothing.
    if (!SharedDialogs::SystemPasswordOk(S(" for å nullstille saldo")))
        return;
    QVector<int> ids;
    for (const QVariant &k : keys)
        ids << k.toInt();
    // Progress callback: n = 3 of antall = 40 shows "Oppdatert 3 av 40". The repaint draws it at
    // once; the label's ordinary update waits for the event loop, which does not run while
    // NullstillSaldo is working.
    const auto vis = [this](int n, int antall) {
        ui->lblOppdatert->setText(S("Oppdatert %1 av %2").arg(n).arg(antall));
        ui->lblOppdatert->repaint();
    };
    // Uses the search's own to-date, the one Valg passes as dato.
    NullstillSaldo(db(), ids, ui->deDato->date(), vis);
    Sok(true);
}

void TfrmReskontro::grdOversiktDblClick()
{
    const int orId = FokusertOrId();
    if (orId && OrdreDataModule) {
        OrdreDataModule->FiksReskontroGeneral(orId);
        LastPaaNytt(orId);
    }
}

void TfrmReskontro::SendSmsPaaminnelse()
{
    const QVariantMap r = ui->grdOversikt->currentValues();
    if (r.isEmpty())
        return;
    // Left in a member rather than passed to SmsShow: SmsRegel hands it over if it is called while
    // SmsShow runs.
    sDefaultTekst = ReskontroSmsTekst(r.value(S("or_fakturanr")).toInt(),
                                      r.value(S("ordresuminklmva")).toDouble(),
                                      r.value(S("saldo")).toDouble());
    if (SmsShow)
        SmsShow(3, -1);
    // Drops a text that nobody fetched, so that a later SMS window does not open with this
    // invoice's reminder.
    sDefaultTekst.clear();
}

TSmsVindusregel TfrmReskontro::SmsRegel()
{
    TSmsVindusregel r;
    // The text is handed out once. A second call gives an empty text, but still the customer of
    // the focused row.
    r.standardtekst = sDefaultTekst;
    sDefaultTekst.clear();
    const QVariantMap row = ui->grdOversikt->currentValues();
    if (!row.isEmpty())
        r.kunde = row.value(S("ku_id")).toInt();
    return r;
}

void TfrmReskontro::FlyttPurredatoClick()
{
    const int orId = FokusertOrId();
    if (!orId)
        return;
    QString tekst;
    // False means the question was cancelled; nothing is moved and no message is shown.
    if (!platform::prompts().inputText(S("Flytt purredato X antall dager frem i tid"),
                                       S("Oppgi antall dager"), tekst, false))
        return;
    bool ok = false;
    // Whole numbers pass, with blanks around them and with a minus: " 14 " gives 14 and "-7" gives
    // -7. An empty answer, "abc" or "2.5" sets ok to false and leads to the message.
    const int dager = tekst.trimmed().toInt(&ok);
    if (!ok) {
        platform::showMessage(S("Oppgi et helt antall dager."));
        return;
    }
    FlyttPurredato(db(), orId, dager);
    LastPaaNytt(orId);
}

void TfrmReskontro::TilbakestillPurringClick()
{
    // The row's values are copied before the questions, so both answers apply to the row that was
    // focused when the user chose the command.
    const QVariantMap r = ui->grdOversikt->currentValues();
    const int orId = r.value(S("or_id")).toInt();
    if (!orId)
        return;
    // Yes resets this invoice and ends here. No leads on to the wider question, and No to that as
    // well changes nothing.
    if (platform::askYesNo(S("Vil du tilbakestille purrestatus kun på dette bilaget?"))) {
        TilbakestillPurring(db(), orId);
        LastPaaNytt(orId);
        return;
    }
    if (platform::askYesNo(S("Vil du tilbakestille purrestatus på alle bilag med samme "
                             "purrestatus og purredato?"))) {
        // Gets just the reminder code and date of the focused row, nothing of the search, so the
        // search fields do not narrow which invoices are reset.
        TilbakestillPurringAlle(db(), r.value(S("or_purrekode")).toInt(),
                                r.value(S("or_purredato")).toDateTime());
        LastPaaNytt(orId);
    }
}

void TfrmReskontro::LagreSomExcel()
{
    QString folder = Installasjon().PrivPath;
    // Without a private folder the workbook goes to the home directory. The file name is fixed, so
    // a new export uses the same path as the last.
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString path = QDir(folder).filePath(S("Reskontro.xlsx"));
    const auto &cols = ui->grdOversikt->gridColumns();
    QStringList captions;
    for (const auto &c : cols)
        captions << c.caption;
    platform::XlsxSheet sheet(path);
    sheet.header(captions);
    int r = 0;
    // Walks the query itself, so the rows come in its order, without the grid's group headings,
    // and the query's cursor ends behind the last row. r is raised before use: the captions fill
    // row 0 and the first invoice lands in row 1.
    for (m_oversikt->first(); !m_oversikt->eof(); m_oversikt->next()) {
        ++r;
        for (int c = 0; c < cols.size(); ++c)
            sheet.cell(r, c, m_oversikt->fieldByName(cols.at(c).field).value());
    }
    // The file has to be finished before another program is asked to open it.
    sheet.close();
    platform::launcher().openDocument(path);
}

void TfrmReskontro::visPopup(const QPoint &pos)
{
    // The row under the mouse is the one the menu acts on.
    ui->grdOversikt->selectRowAt(pos);
    // Read after the row has been selected, so that the values belong to the row that was clicked.
    const QVariantMap r = ui->grdOversikt->currentValues();
    const bool rad = !r.isEmpty();
    // The two entries that move or reset a reminder need a reminder date to work on; without one
    // they are shown but disabled.
    const bool purredato = rad && !r.value(S("or_purredato")).isNull();
    QMenu m(this);
    m.setObjectName(S("pmOversikt"));
    // Takes methods without parameters. The method pointer is copied into the connection, while
    // text and state are used up when the entry is made.
    const auto add = [&](const char *text, bool on, void (TfrmReskontro::*f)()) {
        QAction *a = m.addAction(S(text));
        a->setEnabled(on);
        connect(a, &QAction::triggered, this, [this, f] { platform::guarded([&] { (this->*f)(); }); });
    };
    add("Åpne faktura", rad, &TfrmReskontro::btnAapneFakturaClick);
    add("Innbetalinger...", rad, &TfrmReskontro::btnInnbetalingerClick);
    // Added by hand because its method takes an argument, which the helper above cannot pass.
    QAction *pam = m.addAction(S("Skriv påminnelse for denne kunden"));
    pam->setEnabled(rad);
    connect(pam, &QAction::triggered, this,
            [this] { platform::guarded([this] { UtskriftPurringerClick(true); }); });
    add("Sendt påminnelse på denne faktura via SMS", rad && SmsShow,
        &TfrmReskontro::SendSmsPaaminnelse);
    add("Flytt påminnelse dato X ant. dager frem/tilbake", purredato,
        &TfrmReskontro::FlyttPurredatoClick);
    add("Tilbakestill påminnelse status", purredato, &TfrmReskontro::TilbakestillPurringClick);
    m.addSeparator();
    add("Lagre som Microsoft Excel ark...", true, &TfrmReskontro::LagreSomExcel);
    m.exec(ui->grdOversikt->viewport()->mapToGlobal(pos));
}

void TfrmReskontro::UtskriftPurringerClick(bool kunDenneKunde)
{
    // Set just for true: the toolbar's call with false leaves the member alone.
    // TfrmPurringer::Execute reads the wish and clears it.
    if (kunDenneKunde)
        bKunDenneKunde = true;
    TfrmPurringer dlg(this);
    dlg.Execute(this);
}

void TfrmReskontro::PrintIt()
{
    platform::guarded([this] { Skriv(false); });
}

TfrmReskontroQR *TfrmReskontro::Skriv(bool kunTotaler)
{
    // Printing may be asked for before the delayed first search has run; the report needs an open
    // query.
    if (!m_oversikt->isActive())
        Sok();
    // The report is given the window's own query, so it prints the result last loaded, even when
    // the search fields have been edited since.
    auto *r = new TfrmReskontroQR(*m_oversikt, ui->rbAlder->isChecked());
    r->KunTotaler = kunTotaler;
    TfrmCustomPreview *p = nullptr;
    try {
        p = r->Vis(TfrmReskontroQR::Undertittel(ui->cbBareApne->isChecked(), ui->edNavn->text(),
                                                ui->edFakturanr->text(),
                                                ui->deDato->date().toString(S("dd.MM.yyyy"))));
    } catch (...) {
        // Until Vis has returned there is no preview to tie the report to, so it must be freed
        // here before the error goes on.
        delete r;
        throw;
    }
    // The report goes with its preview.
    connect(p, &QObject::destroyed, r, &QObject::deleteLater);
    // Destroying the window closes its preview too.
    connect(this, &QObject::destroyed, p, &QWidget::close);
    // The caller does not own the report; the pointer holds until the preview is destroyed.
    return r;
}

// ---- batches

void TfrmReskontro::VisBunter(int velg)
{
    // Filled once, the first time batches are shown, with bf_id as item data. It must be done
    // before the selection at the end, whose handler searches the box by that id.
    if (ui->cbBetalingsform->count() == 0) {
        QSqlQuery f = db().exec(S("select bf_id, bf_navn from betalingsform order by bf_id"));
        while (f.next())
            ui->cbBetalingsform->addItem(f.value(1).toString(), f.value(0));
    }
    // Emptying and refilling the grid would otherwise run the selection handler, with its two
    // queries, on a half-built list.
    QSignalBlocker b(ui->grdBunter);
    ui->grdBunter->setRowCount(0);
    // Lines are rounded before they are added: two lines of 10.004 give 20.00, while rounding
    // their total of 20.008 would give 20.01. The cast is there because PostgreSQL rounds to a
    // number of places for numeric only. A batch without lines has a null sum, shown as zero.
    QSqlQuery q = db().exec(
        S("select ib_id, ib_dato, ib_manuell_sum, ib_status, bf_navn,"
          " (select sum(round(il_belop::numeric, 2)) from innbetalinglinje where il_ib_id = ib_id)"
          "::double precision from innbetaling left join betalingsform on bf_id = ib_bf_id"
          " order by ib_id"));
    int rad = -1;
    while (q.next()) {
        const int r = ui->grdBunter->rowCount();
        ui->grdBunter->insertRow(r);
        auto *id = new QTableWidgetItem(q.value(0).toString());
        id->setData(Qt::UserRole, q.value(0));
        ui->grdBunter->setItem(r, 0, id);
        ui->grdBunter->setItem(
            r, 1, new QTableWidgetItem(q.value(1).toDate().toString(S("dd.MM.yyyy"))));
        ui->grdBunter->setItem(r, 2, new QTableWidgetItem(kr(q.value(5).toDouble())));
        ui->grdBunter->setItem(r, 3, new QTableWidgetItem(BuntStatusTekst(q.value(3).toInt())));
        ui->grdBunter->setItem(r, 4, new QTableWidgetItem(q.value(4).toString()));
        if (q.value(0).toInt() == velg)
            rad = r;
    }
    ui->grdBunter->resizeColumnsToContents();
    // If velg matches no batch, the last one is taken, which has the highest ib_id because of the
    // sort. With an empty table rad stays -1.
    if (rad < 0)
        rad = ui->grdBunter->rowCount() - 1;
    // Cleared while signals are still blocked, so that selectRow counts as a change and runs the
    // handler. With no batches there is nothing to select, and the signal is sent by hand so that
    // lines and fields are emptied.
    ui->grdBunter->clearSelection();
    b.unblock();
    if (rad >= 0)
        ui->grdBunter->selectRow(rad);
    else
        Q_EMIT ui->grdBunter->itemSelectionChanged();
}

int TfrmReskontro::ValgtBunt() const
{
    const auto rows = ui->grdBunter->selectionModel()
                          ? ui->grdBunter->selectionModel()->selectedRows()
                          : QModelIndexList();
    // 0 stands for "no batch"; callers test for it before they write.
    if (rows.isEmpty())
        return 0;
    return ui->grdBunter->item(rows.first().row(), 0)->data(Qt::UserRole).toInt();
}

void TfrmReskontro::btnNyBuntClick()
{
    const int ib = NyBunt(db(), ui->deBuntDato->date());
    // Selecting the new batch runs the selection handler, which enables the line fields. This has
    // to come before the setFocus below, as a disabled field cannot take the focus.
    VisBunter(ib);
    ui->deLinjeDato->setDate(ui->deBuntDato->date());
    ui->edLinjeFakturanr->setFocus();
}

void TfrmReskontro::VisLinjeInfo()
{
    bool ok = false;
    const int nr = ui->edLinjeFakturanr->text().trimmed().toInt(&ok);
    double belop = 0;
    // The return value is not used: while the amount is missing or half typed, the invoice's
    // figures are still looked up.
    ReskontroBelop(ui->edLinjeBelop->text(), &belop);
    // Text that is not a whole number skips the lookup and uses a default TBuntLinjeInfo.
    const TBuntLinjeInfo i = ok ? BuntLinjeInfo(db(), nr, belop) : TBuntLinjeInfo();
    ui->lblFakturabelop->setText(i.funnet ? kr(i.fakturabelop) : QString());
    ui->lblPostert->setText(i.funnet ? kr(i.postert) : QString());
    ui->lblIkkePostert->setText(i.funnet ? kr(i.ikkePostert) : QString());
    ui->lblSaldo->setText(i.funnet ? kr(i.saldo) : QString());
}

void TfrmReskontro::btnLeggTilLinjeClick()
{
    int ib = ValgtBunt();
    if (!ib) {
        // Entering lines without a batch starts one.
        btnNyBuntClick();
        // Asked again because btnNyBuntClick has selected the batch it made.
        ib = ValgtBunt();
    }
    bool ok = false;
    const int nr = ui->edLinjeFakturanr->text().trimmed().toInt(&ok);
    double belop = 0;
    if (!ok)
        throw platform::Error(S("Du må skrive inn et gyldig fakturanummer"));
    if (!ReskontroBelop(ui->edLinjeBelop->text(), &belop))
        throw platform::Error(S("Oppgi et gyldig beløp."));
    // The date field has no time of day, so the line is stored at midnight.
    NyBuntLinje(db(), ib, nr, belop, QDateTime(ui->deLinjeDato->date(), QTime(0, 0)));
    // Rebuilds the list to show the new sum and selects the same batch again, which also sets the
    // line date back to the batch's date.
    VisBunter(ib);
    // Cleared after the line is stored; when a check or the insert throws, the typed values stay
    // for the user to correct.
    ui->edLinjeFakturanr->clear();
    ui->edLinjeBelop->clear();
    ui->edLinjeFakturanr->setFocus();
}

void TfrmReskontro::btnSlettLinjeClick()
{
    const auto rows = ui->grdLinjer->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    const int il = ui->grdLinjer->item(rows.first().row(), 0)->data(Qt::UserRole).toInt();
    if (!platform::askYesNo(S("Slette linjen?")))
        return;
    SlettBuntLinje(db(), il);
    // The selected batch is read before VisBunter empties the grid, so the same batch is selected
    // afterwards.
    VisBunter(ValgtBunt());
}

void TfrmReskontro::btnJournalforClick()
{
    const int ib = ValgtBunt();
    if (!ib)
        return;
    if (!platform::askYesNo(S("Vil du journalføre innbetalingene? Du kan ikke endre "
                              "innbetalingene etterpå!"))) {
        platform::showMessage(
            S("Journalføring av innbetalingene ble avbrutt, innbetalingene er ikke postert!"));
        return;
    }
    bool gjort = false;
    try {
        gjort = JournalforBunt(db(), ib);
    } catch (const std::exception &) {
        // Caught here and not left to platform::guarded, so that the user gets this advice. The
        // batches are then read again to show what the database holds.
        platform::showError(S("Feil ved postering av innbetalinger! Logg ut av Molvex, logg inn "
                              "igjen, og prøv på nytt!"));
        VisBunter(ib);
        return;
    }
    // Reloaded before the outcome is dealt with, so that the fields follow the batch's present
    // status in both cases.
    VisBunter(ib);
    if (!gjort) {
        platform::showMessage(S("Bunten er allerede journalført."));
        return;
    }
    // Reached when JournalforBunt returned true, so a batch that was already entered does not
    // print its journal again from here.
    SkrivJournal(0, 0, ib, {}, {});
}
