/*
 * Runs the settings window: the constructor builds the fields, tabs and lists, FormShow loads
 * values at each show, and pcMainChange opens the data a page needs when it is selected. The page
 * being left is handled first, through pageLeft, with d->lastPage remembering which one it was.
 * Most data lives in datasets of the shared Maindatamodule, so filters and edits made here are
 * seen by its other users. In a centrally managed installation bUlmaroStyrtVisning decides whether
 * the reduced or the full view is shown, and SettUlmaroStyrtVisning applies it.
 */
#include "foundation/frmInnstill.h"
#include "ui_frmInnstill.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Credentials.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Innstill.h"
#include "foundation/InnstillKommandoer.h"
#include "foundation/Maindatamodule.h"
#include "foundation/frmInnstillFields.h"
#include "foundation/frmInnstillGrid.h"
#include "foundation/frmInnstillPrivate.h"
#include "platform/connection.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/widgets/databinders.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

TfrmInnstill *frmInnstill = nullptr;

namespace {

// Minutes after midnight of the first entry of each main-hours list, half an hour apart.
constexpr int kPrimeStartFirst = 300; // 5:00
constexpr int kPrimeEndFirst = 900;   // 15:00

using platform::guarded;

// The chord typed in the company-name field that shows every setting to a head-office
// administrator of a centrally managed installation.
bool isRevealChord(const QKeyEvent *e)
{
    // The mask ignores modifiers such as the keypad flag, but Alt must be up: Ctrl+Shift+F12
    // matches, Ctrl+Shift+Alt+F12 does not.
    return e->key() == Qt::Key_F12 &&
           (e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) ==
               (Qt::ControlModifier | Qt::ShiftModifier);
}

bool centrallyManaged()
{
    // Without a generic host the installation counts as not centrally managed.
    return genericHost() && genericHost()->IsUlmaroStyrt();
}

// The tabs shown only in the full view of a centrally managed installation.
const char *const kCentralTabs[] = {
    "tsBetalingsbetingelse", "tsLeveringsbetingelse", "tsPoststed",       "tsBetalingsform",
    "tsVaregruppe",          "tsNummerSerier",        "tsAnsatt",         "tsKundetyper",
    "tsKundegruppe",         "tsProsjektObjekt",      "tsProxy",          "tsEksternKasse",
    "tsBilvision",           "tsBestilling",          "tsServicePunkter", "tsSentralstyring",
    "tsVerkstedmeny",        "tsAvdelinger",          "tsLager",          "tsAutodata",
    "tsSalgskontoer",        "tsKidOppsett",          "tsFactoring",
};

} // namespace

TfrmInnstill::TfrmInnstill(QWidget *parent)
    : TfrmGeneric(parent), ui(new Ui::frmInnstill), d(std::make_unique<Private>())
{
    ui->setupUi(clientArea());
    setObjectName(QStringLiteral("frmInnstill"));
    setWindowTitle(QStringLiteral("Innstillinger"));

    // Without the data module the window is still built, but with a null source and no
    // number-series table.
    platform::DataSource *src = Maindatamodule ? Maindatamodule->dsInnstill : nullptr;
    if (Maindatamodule) {
        // Left closed here; pcMainChange opens it the first time the number-series page is shown.
        d->ledigId = new platform::Table(Maindatamodule->dbMain.get(), this);
        d->ledigId->setObjectName(QStringLiteral("tblLedigID"));
        d->ledigId->setTableName(QStringLiteral("LEDIGID"));
        d->ledigId->setIndexFieldNames(QStringLiteral("LI_NAVN"));
    }
    buildFields(src);
    buildTabs();

    // Ten entries, 5:00 to 9:30. The minutes are padded to two digits, so 300 gives "5:00" and 570
    // gives "9:30".
    for (int m = kPrimeStartFirst; m < kPrimeStartFirst + 10 * 30; m += 30)
        ui->cbPrimeTimeStart->addItem(
            QStringLiteral("%1:%2").arg(m / 60).arg(m % 60, 2, 10, QChar('0')));
    // Eighteen entries, from 900 minutes ("15:00") to 1410 ("23:30").
    for (int m = kPrimeEndFirst; m < kPrimeEndFirst + 18 * 30; m += 30)
        ui->cbPrimeTimeEnd->addItem(
            QStringLiteral("%1:%2").arg(m / 60).arg(m % 60, 2, 10, QChar('0')));
    // Terminal choice: the stored value is the entry's number.
    {
        auto *group = ui->pcMain->findChild<QGroupBox *>(QStringLiteral("gbBankterminal"));
        auto *form = InnstillUi::formOf(group);
        auto *rg = new QComboBox(group);
        rg->setObjectName(QStringLiteral("rgIntegrertBankterminal"));
        rg->setMaximumWidth(250);
        const char *const terminals[] = {"Ingen", "PointWare (Flex)", "PayPoint (SteriaPay)",
                                         "Nets (Baxi)", "Nets (Baxi.net)"};
        // The order of the names fixes what the stored numbers mean, so a new terminal belongs at
        // the end; one inserted earlier would change the meaning of values already saved.
        for (int i = 0; i < 5; ++i)
            rg->addItem(QString::fromUtf8(terminals[i]), i);
        if (src)
            platform::bindComboBox(rg, src, QStringLiteral("IN_BANKTERMINAL"));
        form->insertRow(0, QStringLiteral("Integrert bankterminal"), rg);
        auto *btn = new QPushButton(QStringLiteral("Avstem bankterminal"), group);
        btn->setObjectName(QStringLiteral("btnAvstemBankterminal"));
        btn->setMaximumWidth(250);
        btn->setEnabled(Driftsmodus().bBankterminalActive);
        form->addRow(btn);
        connect(rg, &QComboBox::activated, this,
                [this](int i) { guarded([&] { rgIntegrertBankterminalClick(i); }); });
    }
    // Qt selects the first item added to an empty combo box, so the selection is cleared to avoid
    // showing a time that was not stored.
    ui->cbPrimeTimeStart->setCurrentIndex(-1);
    ui->cbPrimeTimeEnd->setCurrentIndex(-1);
    // `activated` fires only on a choice by the user. With currentIndexChanged, the
    // setCurrentIndex calls in pcMainChange would write the loaded times back to the database.
    connect(ui->cbPrimeTimeStart, &QComboBox::activated, this,
            [this](int i) { guarded([&] { cbPrimeTimeStartChange(i); }); });
    connect(ui->cbPrimeTimeEnd, &QComboBox::activated, this,
            [this](int i) { guarded([&] { cbPrimeTimeEndChange(i); }); });
    connect(ui->pcMain, &QTabWidget::currentChanged, this,
            [this] { guarded([&] { pcMainChange(); }); });

    ui->pcMain->setCurrentWidget(ui->tsGenerelt);
    // Recorded explicitly, since setCurrentWidget sends no signal when the page is already
    // current; the next page change needs to know what is being left.
    d->lastPage = ui->tsGenerelt;
    FormCreate();
    guarded([&] { SettModus(ModusFraHovedvindu()); });
    // The filter on the company name catches the reveal chord and blocks typing in the reduced
    // view; see eventFilter.
    if (QWidget *name = findChild<QWidget *>(QStringLiteral("edIN_NAVN")))
        name->installEventFilter(this);
    if (centrallyManaged()) {
        bUlmaroStyrtVisning = false;
        SettUlmaroStyrtVisning();
    }
    installInnstillKommandoer(*this);
}

TfrmInnstill::~TfrmInnstill()
{
    // Cleared only when it points at this window, so that destroying another instance leaves the
    // global pointer intact.
    if (frmInnstill == this)
        frmInnstill = nullptr;
    delete ui;
}

QTabWidget *TfrmInnstill::pcMain() const
{
    return ui->pcMain;
}

void TfrmInnstill::showEvent(QShowEvent *event)
{
    TfrmGeneric::showEvent(event);
    // Show events can come many times in the window's life, so FormShow must bear being repeated.
    guarded([&] { FormShow(); });
}

void TfrmInnstill::FormShow()
{
    if (!Maindatamodule)
        return;
    platform::Table *t = Maindatamodule->tblInnstill;
    if (!t->isActive())
        t->open();
    // An empty settings table gets its one row here, since the fields need a row to show and edit.
    // Closing and opening the table again reads the row back from the database.
    if (t->isEmpty()) {
        t->append();
        t->fieldByName(QStringLiteral("IN_ID")).setValue(1);
        t->fieldByName(QStringLiteral("IN_NAVN")).setValue(QStringLiteral("Ditt firmanavn"));
        t->post();
        t->close();
        t->open();
    }
    fillPaymentTermLists();
    {
        // The cash drawer of this workstation.
        platform::Registry reg;
        const QString key = QStringLiteral("Windows\\frmInnstill");
        // The default covers a missing value; the check below covers one that was saved as an
        // empty text. Both end as "ingen".
        QString port = reg.stringOr(key, QStringLiteral("edComPort"), QStringLiteral("ingen"));
        if (port.isEmpty())
            port = QStringLiteral("ingen");
        const QString folder = reg.stringOr(key, QStringLiteral("edKasseSkuff"), QString());
        if (auto *e = findChild<QLineEdit *>(QStringLiteral("edComPort")))
            e->setText(port);
        if (auto *e = findChild<QLineEdit *>(QStringLiteral("edKasseSkuff")))
            e->setText(folder);
        // The shared installation values are set even if the edit fields were not found.
        Installasjon().sComPort = port;
        Installasjon().sKasseSkuff = folder;
    }
    if (!Maindatamodule->qryAvdeling->isActive())
        Maindatamodule->qryAvdeling->open();
    SettMamutFelter();
    SettFlexIPSynlig();
    // Secrets are not bound to the dataset, so they are fetched anew at each show, replacing
    // whatever was in the fields. Clearing the modified flag leaves it to mark what the user types
    // afterwards.
    for (auto &[edit, column] : d->secrets) {
        edit->setText(Maindatamodule->GetCredential(column));
        edit->setModified(false);
    }
    if (centrallyManaged())
        SettUlmaroStyrtVisning(); // the binders set read-only from the field on refresh
    // Showing the window does not change the current tab and so sends no signal; the call loads
    // the data of the page already in front.
    pcMainChange();
}

void TfrmInnstill::pcMainChange()
{
    QWidget *page = ui->pcMain->currentWidget();
    // FormShow also calls this for an unchanged page, which must not count as being left. The old
    // page is handled before any data for the new one is opened, so its changes are stored first.
    if (d->lastPage && d->lastPage != page)
        pageLeft(d->lastPage);
    d->lastPage = page;
    if (page == ui->tsKidOppsett)
        KidOppsettVis();
    TMaindatamodule *m = Maindatamodule;
    if (!m)
        return;
    auto openIfClosed = [](platform::Dataset *ds) {
        if (ds && !ds->isActive())
            ds->open();
    };
    // The payment forms and the mounting buttons are open only while their page is.
    for (auto [p, ds] :
         {std::pair<QWidget *, platform::Dataset *>{ui->tsMonteringsvare, m->qryMonteringsvare},
          {ui->tsBetalingsform, m->tblBetalingsform}}) {
        if (page == p) {
            openIfClosed(ds);
        } else if (ds->isActive()) {
            // What was typed on the page is kept: posted before the dataset closes.
            if (ds->isEditing())
                ds->post();
            ds->close();
        }
    }
    if (page == ui->tsBetalingsform)
        openIfClosed(m->qryKortutstder);
    if (page == ui->tsAutodata)
        openIfClosed(m->tblLeverandor);
    if (page == ui->tsAnsatt) {
        // The filter belongs to the shared employee table; pageLeft turns it on again when this
        // page is left.
        openIfClosed(m->tblAnsatt);
        // Former employees too are listed here.
        m->tblAnsatt->setFiltered(false);
        openIfClosed(m->qryAnsattStemplinger);
        fillAnsattLookups();
        FyllStatistikkLister();
        TegnStatistikk();
        if (auto *pc = findChild<QTabWidget *>(QStringLiteral("pcAnsatt"));
            pc && pc->currentWidget() &&
            pc->currentWidget()->objectName() == QLatin1String("tsAnsattMeldinger")) {
            // Closing first forces a new query, so messages added since the last visit are shown.
            m->qryAnsattMeldinger->close();
            m->qryAnsattMeldinger->open();
        }
    } else if (page == ui->tsBeskjeder) {
        ByggBeskjedTre();
        // The tree takes half the width of the page control.
        if (auto *split = findChild<QSplitter *>(QStringLiteral("splBeskjeder"))) {
            // The second size takes the remainder, at least 1: a width of 901 gives 450 and 451.
            const int half = ui->pcMain->width() / 2;
            split->setSizes({half, std::max(ui->pcMain->width() - half, 1)});
        }
    } else if (page == ui->tsKundegruppe) {
        openIfClosed(m->tblKundegruppe);
        // The names its lookup columns show.
        openIfClosed(m->qryBetalingsbetingelse);
        openIfClosed(m->tblLeveringsbetingelse);
    } else if (page == ui->tsVaregruppe) {
        ByggVaregruppeTre();
        if (QWidget *w = findChild<QWidget *>(QStringLiteral("edVG_NAVN")); w && w->isEnabled())
            w->setFocus();
    } else if (page == ui->tsNummerSerier) {
        openIfClosed(d->ledigId);
    } else if (page == ui->tsDiverse) {
        if (auto *e = findChild<QLineEdit *>(QStringLiteral("edAutoSmsStart"))) {
            const platform::Field &f =
                m->tblInnstill->fieldByName(QStringLiteral("IN_AUTO_SMS_START"));
            e->setText(f.isNull() ? QStringLiteral("00:00")
                                  : f.asDateTime().time().toString(QStringLiteral("hh:mm")));
        }
    } else if (page == ui->tsAvtalefarger) {
        platform::Table *t = m->tblInnstill;
        t->refresh();
        const int start = Innstill().IN_PRIMETIME_START().intOr(0);
        const int end = Innstill().IN_PRIMETIME_END().intOr(0);
        // The reverse of cbPrimeTimeStartChange and cbPrimeTimeEndChange: a start of 450 (7:30)
        // gives 15 - 10 = entry 5, and an end of 960 (16:00) gives 32 - 30 = entry 2. Null or 0
        // means no time and selects nothing. The offsets 10 and 30 are kPrimeStartFirst and
        // kPrimeEndFirst divided by 30 and must change with them.
        ui->cbPrimeTimeStart->setCurrentIndex(start == 0 ? -1 : start / 30 - 10);
        ui->cbPrimeTimeEnd->setCurrentIndex(end == 0 ? -1 : end / 30 - 30);
        visBakgrunnsfarge();
        m->qryAvtalefargerEdit->close();
        m->qryAvtalefargerEdit->open();
    } else if (page == ui->tsGenerelt) {
        if (QWidget *w = findChild<QWidget *>(QStringLiteral("edIN_NAVN")); w && w->isEnabled())
            w->setFocus();
    } else if (page == ui->tsEksternKasse) {
        SettDuellSynlig(Innstill().IN_KASSASYSTEM().intOr(0) == 1);
    }
    // The grids of the other pages open when first shown and stay open.
    for (auto *view : page->findChildren<QTableView *>())
        if (auto *model = InnstillUi::gridModel(view))
            if (platform::Dataset *ds = model->dataset();
                ds && ds != m->qryMonteringsvare && ds != m->tblBetalingsform)
                openIfClosed(ds);
}

// Does what must happen before another page takes over: the KID setup is saved, and the employee
// table gets back the filter that pcMainChange removed. A closed employee table is left alone.
void TfrmInnstill::pageLeft(QWidget *page)
{
    if (page == ui->tsKidOppsett)
        KidOppsettLagre();
    if (page == ui->tsAnsatt && Maindatamodule && Maindatamodule->tblAnsatt->isActive())
        Maindatamodule->tblAnsatt->setFiltered(true);
}

void TfrmInnstill::cbPrimeTimeStartChange(int index)
{
    // Entry 5 gives 5 * 30 + 300 = 450, which is 7:30; no selection is stored as 0. The update has
    // no where clause because the settings table holds a single row.
    const int minutes = index < 0 ? 0 : index * 30 + kPrimeStartFirst;
    Maindatamodule->dbMain->exec(QStringLiteral("update innstill set IN_PRIMETIME_START = :m"),
                                 {{QStringLiteral("m"), minutes}});
    // The update goes past the open table, which must be refreshed to show the new value.
    Maindatamodule->tblInnstill->refresh();
}

void TfrmInnstill::cbPrimeTimeEndChange(int index)
{
    // Counts from 15:00: entry 2 gives 2 * 30 + 900 = 960, which is 16:00, and no selection gives
    // 0.
    const int minutes = index < 0 ? 0 : index * 30 + kPrimeEndFirst;
    Maindatamodule->dbMain->exec(QStringLiteral("update innstill set IN_PRIMETIME_END = :m"),
                                 {{QStringLiteral("m"), minutes}});
    Maindatamodule->tblInnstill->refresh();
}

// Applies the current value of bUlmaroStyrtVisning and can be called again at any time, as
// FormShow does after a refresh. Widgets are looked up by object name and skipped when not found,
// so a renamed widget silently drops out of the rule.
void TfrmInnstill::SettUlmaroStyrtVisning()
{
    const bool v = bUlmaroStyrtVisning;
    for (const char *name :
         {"gbtilleggsinfo1", "gbtilleggsinfo2", "gbRegnskap", "gbUniMicro", "gbVisma", "gbMamut",
          "gbKasseskuff", "btnVisStandardBeskjedstruktur", "BitBtn1"})
        if (QWidget *g = findChild<QWidget *>(QString::fromLatin1(name)))
            g->setVisible(v);
    // This action belongs to the main window, so the view chosen here also affects the menu
    // outside this form.
    if (Hovedvindu)
        if (QAction *a = Hovedvindu->action(QStringLiteral("actiRapportRedigering")))
            a->setVisible(v);
    for (const char *name : kCentralTabs)
        if (QWidget *page = ui->pcMain->findChild<QWidget *>(QString::fromLatin1(name)))
            ui->pcMain->setTabVisible(ui->pcMain->indexOf(page), v);
    // Hidden in both views, whatever the flag says.
    ui->pcMain->setTabVisible(ui->pcMain->indexOf(ui->tsLinker), false);
    // The name stays enabled, read-only, so that the chord can be typed in it.
    if (QWidget *g = findChild<QWidget *>(QStringLiteral("gbFirma")))
        for (QWidget *ed : g->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (ed->objectName() != QLatin1String("edIN_NAVN"))
                ed->setEnabled(v);
    if (auto *name = findChild<QLineEdit *>(QStringLiteral("edIN_NAVN")))
        name->setReadOnly(!v);
}

// Runs before the window becomes active again and brings its shared state up to date. In a
// centrally managed installation it also returns to the reduced view, so a full view opened with
// the chord lasts only until the next activation.
void TfrmInnstill::BeforeActivate(TfrmGeneric *WindowLosingFocus)
{
    TfrmGeneric::BeforeActivate(WindowLosingFocus);
    guarded([&] {
        if (TMaindatamodule *m = Maindatamodule) {
            if (!m->tblVerkstedmeny->isActive())
                m->tblVerkstedmeny->open();
            if (auto *e = findChild<QLineEdit *>(QStringLiteral("edIN_BILDESTI")))
                    e->setText(Installasjon().ImagePath());
            // All employees, former ones too, are listed here.
            if (m->tblAnsatt->isActive())
                m->tblAnsatt->setFiltered(false);
        }
        // The click handler is rerun to bring the button and the operating mode in line with the
        // selection; no selection (-1) is treated as entry 0, no terminal.
        if (auto *rg = findChild<QComboBox *>(QStringLiteral("rgIntegrertBankterminal")))
            rgIntegrertBankterminalClick(std::max(rg->currentIndex(), 0));
        if (centrallyManaged()) {
            bUlmaroStyrtVisning = false;
            SettUlmaroStyrtVisning();
        }
    });
}

bool TfrmInnstill::eventFilter(QObject *watched, QEvent *event)
{
    // The release is used rather than the press because the grid has by then moved to the new row.
    if (event->type() == QEvent::KeyRelease && watched->objectName() == QLatin1String("dbgAnsatt"))
        guarded([&] { TegnStatistikkForAnsatt(); });
    if (event->type() == QEvent::FocusIn &&
        watched->objectName() == QLatin1String("dbgServicePunkter")) {
        // Entering the service-point grid while it has no row starts one.
        guarded([&] {
            auto *model = InnstillUi::gridModel(static_cast<QTableView *>(watched));
            platform::Dataset *ds = model ? model->dataset() : nullptr;
            // The editing test keeps a second focus event from appending another row while the
            // first is still being filled in.
            if (ds && ds->isActive() && ds->isEmpty() && !ds->isEditing())
                ds->append();
        });
    }
    // Must come before the typing block below, which applies in the reduced view where the chord
    // is used. Returning true keeps the key from the field.
    if (event->type() == QEvent::KeyPress && watched->objectName() == QLatin1String("edIN_NAVN") &&
        isRevealChord(static_cast<QKeyEvent *>(event)) && centrallyManaged()) {
        // Secrets stay masked in the full view: it shows settings, not credentials.
        guarded([&] {
            bUlmaroStyrtVisning = true;
            SettUlmaroStyrtVisning();
        });
        return true;
    }
    // The binder may make the name writable again on a refresh: no typing while the
    // installation is centrally managed and the full view is off.
    if (event->type() == QEvent::KeyPress && watched->objectName() == QLatin1String("edIN_NAVN") &&
        centrallyManaged() && !bUlmaroStyrtVisning) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Keys without text, such as the arrows and Home, pass on so the cursor can still move.
        // Backspace, Delete, paste and cut are named because they change the name whether or not
        // the event carries text.
        if (!k->text().isEmpty() || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete ||
            k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Cut))
            return true;
    }
    return TfrmGeneric::eventFilter(watched, event);
}

// Entry 0 means no terminal and each higher entry an active one. BeforeActivate calls this too, so
// it runs without a click by the user.
void TfrmInnstill::rgIntegrertBankterminalClick(int index)
{
    Driftsmodus().bBankterminalActive = index > 0;
    if (auto *btn = findChild<QPushButton *>(QStringLiteral("btnAvstemBankterminal")))
        btn->setEnabled(index > 0);
    SettFlexIPSynlig();
    if (index > 0 && Maindatamodule) {
        // A site with an integrated terminal always shows the payment window for cash sales.
        platform::Table *t = Maindatamodule->tblInnstill;
        // The row is put in edit state only when the value differs, so repeated activations do not
        // open an edit for nothing. The change is not posted here.
        if (t->fieldByName(QStringLiteral("IN_VIS_ORDREBETALING")).asInteger() != 1) {
            if (!t->isEditing())
                t->edit();
            t->fieldByName(QStringLiteral("IN_VIS_ORDREBETALING")).setValue(1);
        }
    }
}
