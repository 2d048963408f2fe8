/*
 * Runs the main window: builds its bars, sends their actions to the active window or its data set,
 * and carries the start and the shutdown of the program's shared state. User actions pass through
 * guard, which turns exceptions into messages. Windows announce themselves through
 * SetActiveGenericWindow, SetDatasetActionsSource, SetPrintMenu and BindNewAndDelete, and the
 * action handlers read what those calls left behind. FormCreate opens the registry that
 * FormDestroy writes to, so FormDestroy does nothing without it.
 */
#include "frmMain.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Formater.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"

#include "ActionIcons.h"
#include "shared/Generic.h"
#include "MainWindowParts.h"
#include "MainShortcuts.h"
#include "NavigationBar.h"
#include "articles/frmRabattmatrise.h"
#include "articles/frmVareSok.h"
#include "foundation/Credentials.h"
#include "foundation/Maindatamodule.h"
#include "shared/frmKundeSok.h"
#include "shared/frmOrdreSok.h"
#include "shared/ErrorLog.h"
#include "orders/Formular.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreHusket.h"
#include "orders/frmOrdre.h"
#include "platform/data/dataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "tyres/frmDekkhotell.h"
#include "platform/registry.h"
#include "platform/widgets/databinders.h"
#include "ui_frmMain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

using platform::Registry;

TfrmMain *frmMain = nullptr;
bool OppstartFullfort = false;

namespace {

// PurgeStaleGridLayouts puts this in front of its keys, so the keys listed there are relative to
// it.
const QString kWindows = QStringLiteral("Windows\\");
const QString kFrmMain = QStringLiteral("Windows\\frmMain");
const QString kBarLayout = QStringLiteral("Windows\\frmMain\\bmMain");

// A toolbar button of the "Buttons" bar, large, text under the icon.
QToolButton *largeButton(QWidget *parent, const QString &name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setMinimumWidth(65);
    b->setIconSize(QSize(24, 24));
    return b;
}

// The object name is what SettStatustekst looks the label up by, so a renamed panel would silently
// stop being updated. A width of 0 sets no minimum.
QLabel *statusText(QWidget *parent, const QString &name, const QString &text, int width = 0)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setContentsMargins(4, 0, 4, 0);
    if (width > 0)
        l->setMinimumWidth(width);
    return l;
}

} // namespace

struct TfrmMain::Private
{
    QSqlRecord innstill;
    bool innstillRead = false;
    // A QPointer, so a data source destroyed together with its window reads as null here and
    // ActionsDataset falls back to the focused control.
    QPointer<platform::DataSource> datasetSource;
    QToolButton *tBtnNew = nullptr;
    QToolButton *tbtnSave = nullptr;
    QToolButton *tbtnDelete = nullptr;
    QToolButton *tbtnPrint = nullptr;
    QToolButton *tbtnFind = nullptr;
    QComboBox *tvMruList = nullptr;
    QMenu *barpopMain = nullptr;
    // True while the large New and Delete buttons run their own click handlers instead of carrying
    // the actions; SetDeleteEnabled works only then.
    bool newDeleteVehicleMode = false;
    // With deleteTakenOver set, the Delete action calls the active window's DeleteRecord. The
    // second flag keeps the enabled state that window asked for; BindNewAndDelete resets only the
    // first.
    bool deleteTakenOver = false, takenOverDeleteEnabled = false;
    // Kept so that the next binding can cut them. Otherwise repeated bindings would make one click
    // act several times.
    QMetaObject::Connection newClick;
    QMetaObject::Connection deleteClick;
    // Belongs to the current data source and is cut when the source changes, so a window left
    // behind cannot clear the message of the next one.
    QMetaObject::Connection savedCleared;
    QByteArray designedLayout;
};

TfrmMain::TfrmMain(QWidget *parent)
    : TfrmMainBase(parent), ui(new Ui::frmMain), d(std::make_unique<Private>())
{
    // Set first in the body, so that code called further down can already reach the window through
    // Hovedvindu.
    Hovedvindu = this;
    ui->setupUi(this);
    pnlMainDock = ui->pnlMainDock;
    FeltList = ui->FeltList;
    VerdiList = ui->VerdiList;
    AntList = ui->AntList;
    edCopyTekst = ui->edCopyTekst;
    mGenerell = ui->mGenerell;
    for (QWidget *w : {static_cast<QWidget *>(FeltList), static_cast<QWidget *>(VerdiList),
                       static_cast<QWidget *>(AntList), static_cast<QWidget *>(edCopyTekst),
                       static_cast<QWidget *>(mGenerell)})
        w->hide();
    // The dock panel is the workspace behind the docked windows.
    {
        QPalette pal = pnlMainDock->palette();
        pal.setColor(QPalette::Window, QColor(0xd8, 0xdd, 0xe4));
        pnlMainDock->setPalette(pal);
        // Without this a child widget shows its parent's background, and the colour set above
        // would not be seen.
        pnlMainDock->setAutoFillBackground(true);
    }
    pmiRomnes = ui->pmiRomnes;
    pmiTovrik = ui->pmiTovrik;
    pmiDekk = ui->pmiDekk;

    // Makes a timer owned by the window and not yet running. Intervals are in milliseconds: 300000
    // is five minutes, 60000 one minute.
    auto timer = [this](const QString &name, int interval) {
        auto *t = new QTimer(this);
        t->setObjectName(name);
        t->setInterval(interval);
        return t;
    };
    tSms = timer(QStringLiteral("tSms"), 300000);
    tClock = timer(QStringLiteral("tClock"), 60000);
    tSjekkOmProgAktivt = timer(QStringLiteral("tSjekkOmProgAktivt"), 30000);
    tAppOnIdle = timer(QStringLiteral("tAppOnIdle"), 10000);
    // Their intervals and work; the start-up starts them.
    InstallMainTimers(*this);
    InstallMainSms(*this);

    // Bar "Buttons": the large buttons wired to the active window.
    QToolBar *bar = ui->bmMainButtons;

    d->tBtnNew = largeButton(bar, QStringLiteral("tBtnNew"));
    d->tbtnSave = largeButton(bar, QStringLiteral("tbtnSave"));
    d->tbtnDelete = largeButton(bar, QStringLiteral("tbtnDelete"));
    d->tbtnPrint = largeButton(bar, QStringLiteral("tbtnPrint"));
    d->tbtnFind = largeButton(bar, QStringLiteral("tbtnFind"));
    // A button takes its text, icon and enabled state from its default action, so disabling
    // actiInsert also disables the button.
    d->tBtnNew->setDefaultAction(ui->actiInsert);
    d->tbtnSave->setDefaultAction(ui->actiPost);
    d->tbtnDelete->setDefaultAction(ui->actiDelete);
    d->tbtnPrint->setDefaultAction(ui->actiPrint);
    d->tbtnFind->setDefaultAction(ui->actiFind);
    // In this mode the arrow opens the menu while the rest of the button still triggers the
    // default action.
    d->tbtnPrint->setPopupMode(QToolButton::MenuButtonPopup);
    d->tbtnFind->setPopupMode(QToolButton::MenuButtonPopup);
    d->barpopMain = new QMenu(this);
    d->barpopMain->setObjectName(QStringLiteral("barpopMain"));
    d->tbtnFind->setMenu(d->barpopMain);
    bar->addWidget(d->tBtnNew);
    bar->addWidget(d->tbtnSave);
    bar->addAction(ui->actiCancel);
    bar->addAction(ui->actiRefresh);
    bar->addSeparator();
    bar->addWidget(d->tbtnDelete);
    bar->addWidget(d->tbtnPrint);
    bar->addWidget(d->tbtnFind);
    for (QAction *a : {ui->actiFirst, ui->actiPrior, ui->actiNext, ui->actiLast})
        bar->addAction(a);

    // Bar "Tools": the tree selector that stays empty.
    d->tvMruList = new QComboBox(ui->bmMainTools);
    d->tvMruList->setObjectName(QStringLiteral("tvMruList"));
    d->tvMruList->setMinimumWidth(180);
    ui->bmMainTools->addWidget(d->tvMruList);

    // Bar "Statusbar".
    QStatusBar *sb = ui->bmMainStatusbar;
    sb->addWidget(
        statusText(sb, QStringLiteral("statusbarOrdrenr"), QStringLiteral("Ordrenr.:"), 110));
    sb->addWidget(statusText(sb, QStringLiteral("barbtnStatusbarCarInfo"),
                             QStringLiteral("<Ingen bil>"), 140));
    sb->addWidget(statusText(sb, QStringLiteral("barbtnStatusbarCustomer"),
                             QStringLiteral("<Ingen kunde>"), 180));
    QLabel *help = statusText(sb, QStringLiteral("barbtnStatusbarHelp"), QStringLiteral("Molvex"));
    help->hide();
    sb->addWidget(help);
    sb->addWidget(statusText(sb, QStringLiteral("barbtnStatusbarAppointment"),
                             QStringLiteral("<Ingen avtale>"), 140));
    sb->addWidget(statusText(sb, QStringLiteral("dxbbClock"), QString(), 50));
    // What the last save did, until the next data-set action.
    sb->addWidget(statusText(sb, QStringLiteral("bsLagret"), QString(), 60));
    sb->addWidget(statusText(sb, QStringLiteral("bsAvtalerIDag"), QString(), 190));
    sb->addWidget(statusText(sb, QStringLiteral("bsNettordre"), QString(), 210));
    QLabel *marquee = statusText(sb, QStringLiteral("lblMarquee"), QString());
    // Stretch 1 gives this label the width the other panels leave over.
    sb->addWidget(marquee, 1);
    // Has no place on the designed bar; a user may add it.
    QLabel *tilbud = statusText(this, QStringLiteral("bsTilbud"), QString(), 210);
    // Hidden, but still a child of the window, so SettStatustekst finds it and can fill it.
    tilbud->hide();

    // Each connection passes its own action on, which lets one handler tell the three mode choices
    // apart.
    for (QAction *a : {ui->pmiRomnes, ui->pmiTovrik, ui->pmiDekk})
        connect(a, &QAction::triggered, this, [this, a] { guard([&] { pmiRomnesClick(a); }); });
    connect(ui->actiFind, &QAction::triggered, this, [this] { guard([&] { actiFindExecute(); }); });
    connect(ui->actiPrint, &QAction::triggered, this,
            [this] { guard([&] { actiPrintExecute(); }); });
    connect(ui->actiFirst, &QAction::triggered, this,
            [this] { guard([&] { actiFirstExecute(); }); });
    connect(ui->actiPrior, &QAction::triggered, this,
            [this] { guard([&] { actiPriorExecute(); }); });
    connect(ui->actiNext, &QAction::triggered, this, [this] { guard([&] { actiNextExecute(); }); });
    connect(ui->actiLast, &QAction::triggered, this, [this] { guard([&] { actiLastExecute(); }); });
    // Turns a Dataset method into an action handler. The data set is looked up when the action
    // fires, not when it is connected, so it follows the active window; with no data set only the
    // saved message is cleared.
    auto onDataset = [this](QAction *a, void (platform::Dataset::*op)()) {
        connect(a, &QAction::triggered, this, [this, op] {
            guard([&] {
                SettStatustekst(QStringLiteral("bsLagret"), QString());
                if (platform::Dataset *ds = ActionsDataset())
                    (ds->*op)();
            });
        });
    };
    // A window that binds New to itself (the appointment book) takes Ctrl+N and the menu
    // entry as its New button.
    connect(ui->actiInsert, &QAction::triggered, this, [this] {
        guard([&] {
            SettStatustekst(QStringLiteral("bsLagret"), QString());
            // The action can also fire from the menu or its shortcut, where the button's own click
            // handler plays no part, so the window is asked here as well.
            if (m_activeGenericWindow && m_activeGenericWindow->BindsNewAndDelete()) {
                tbtnNewClick();
                return;
            }
            if (platform::Dataset *ds = ActionsDataset())
                ds->append();
        });
    });
    onDataset(ui->actiEdit, &platform::Dataset::edit);
    // Delete has two routes: the active window's DeleteRecord if the window took the action over
    // or binds New and Delete itself, otherwise the current record of the data set.
    connect(ui->actiDelete, &QAction::triggered, this, [this] {
        guard([&] {
            SettStatustekst(QStringLiteral("bsLagret"), QString());
            // The appointment book deletes its selected appointment, as its Delete button.
            if (d->deleteTakenOver ||
                (m_activeGenericWindow && m_activeGenericWindow->BindsNewAndDelete())) {
                tbtnDeleteClick();
                return;
            }
            if (platform::Dataset *ds = ActionsDataset())
                ds->deleteRecord();
        });
    });
    onDataset(ui->actiRefresh, &platform::Dataset::refresh);
    connect(ui->actiPost, &QAction::triggered, this, [this] { guard([&] { actiPostExecute(); }); });
    connect(ui->actiCancel, &QAction::triggered, this,
            [this] { guard([&] { actiCancelExecute(); }); });

    // The menu button of the time clock runs whichever action it carries.
    connect(ui->dxbbStemplingTouchOrdre, &QAction::triggered, this, [this] {
        guard([&] {
            // The name is read at each click, so changing the property redirects the button
            // without a new connection.
            if (QAction *a = action(ui->dxbbStemplingTouchOrdre->property("carries").toString()))
                a->trigger();
        });
    });
    // Every action of the list, the menus, the rest of the bars and the navigation bar.
    MainActions::Install(*this);
    MainShortcuts::Install(*this);
    // The program's own pictures, one per action; the bars follow their actions.
    ActionIcons::Apply(*this);
    FitNavigationBar(*ui->dxNavBar1);
    bar->addAction(action(QStringLiteral("actiHistorikk")));
    bar->addAction(ui->actiReskontro);
    // Comes after the last designed button, so that the buttons the bar made itself through
    // addAction get the same minimum width as those from largeButton.
    for (QAction *a : bar->actions())
        if (QWidget *w = bar->widgetForAction(a))
            w->setMinimumWidth(65);
    // Taken between the designed buttons and the user's own, and before FormCreate restores a
    // stored layout, so that it holds the designed state alone.
    d->designedLayout = saveState();
    // The buttons the user put on the bar come after the designed ones.
    MainActions::InstallUserButtons(*this);

    // The call is queued because QCoreApplication::exit has no effect before the event loop runs.
    // It also lets the failing handler return first. Exit code 1 tells the caller of the program
    // that it failed.
    onTerminate = [] {
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    };
    // The help id travels as the fragment of the local file's URL. If the help file does not
    // exist, the call does nothing.
    onHelp = [](const QString &helpId) {
        const QString file = qApp->property("helpFile").toString();
        if (QFile::exists(file)) {
            QUrl url = QUrl::fromLocalFile(file);
            url.setFragment(helpId);
            platform::launcher().openUrl(url);
        }
    };
    // Registered last, when the bars and actions that the host's methods work on are in place.
    setGenericHost(this);
}

TfrmMain::~TfrmMain()
{
    // Runs while the widgets still exist, since the geometry, the mode buttons and the bar state
    // are read from them. The guard is there because an exception leaving a destructor would end
    // the program at once.
    guard([&] { FormDestroy(); });
    if (genericHost() == this)
        setGenericHost(nullptr);
    qApp->removeEventFilter(this);
    // The global pointers are cleared only if they still name this window, so another main window
    // that has taken them over keeps them.
    if (frmMain == this)
        frmMain = nullptr;
    if (Hovedvindu == this)
        Hovedvindu = nullptr;
    delete ui;
}

// A source that is set decides alone, even when its data set is null; the focused control counts
// only when there is no source.
platform::Dataset *TfrmMain::ActionsDataset() const
{
    if (platform::DataSource *s = d->datasetSource)
        return s->dataset();
    // A window without a main data source (the settings window): the actions work on
    // the dataset of the focused grid or bound control.
    return FocusedDataset();
}

void TfrmMain::actiPostExecute()
{
    SettStatustekst(QStringLiteral("bsLagret"), QString());
    platform::Dataset *ds = ActionsDataset();
    // With nothing being edited there is nothing to store, so the panel stays blank and does not
    // claim "Lagret".
    if (!ds || !ds->isEditing())
        return;
    ds->post();
    // A post that a rule refused leaves the record being edited (or its rows unwritten):
    // only a record really stored says so.
    if (!ds->isEditing() && !ds->updatesPending())
        SettStatustekst(QStringLiteral("bsLagret"), QStringLiteral("Lagret"));
}

void TfrmMain::actiCancelExecute()
{
    SettStatustekst(QStringLiteral("bsLagret"), QString());
    // The window decides whether cancelling throws away what the clerk typed, and asks.
    if (TfrmGeneric *w = ActiveGenericWindow(); w && w->isVisible()) {
        // A visible window handles the whole cancel. The data set is cancelled directly only when
        // there is no such window.
        w->CancelChanges();
        return;
    }
    if (platform::Dataset *ds = ActionsDataset())
        ds->cancel();
}

platform::Dataset *TfrmMain::FocusedDataset() const
{
    return DatasetOfFocusedControl(this, false);
}

// Searches all descendants by object name and returns the first match or null, so action names
// need to be unique inside the window.
QAction *TfrmMain::action(const QString &name) const
{
    return findChild<QAction *>(name);
}

// Runs one piece of work and keeps its exceptions out of Qt's event handling. A SilentAbort is a
// deliberate stop and shows nothing, which is why it is caught before the general handlers; the
// rest go to AppException. The result is true only if f ran to its end, and closeEvent relies on
// that.
bool TfrmMain::guard(const std::function<void()> &f)
{
    try {
        f();
        return true;
    } catch (const platform::SilentAbort &) {
        return false;
    } catch (const std::exception &e) {
        AppException(platform::errorText(e));
    } catch (...) {
        AppException(QStringLiteral("Ukjent feil"));
    }
    return false;
}

// Shows the error and, while m_appExceptionInstalled is set, also asks the program to end. Before
// FormCreate sets that flag the message is all that happens. m_terminateRequested records the
// request even when no onTerminate handler is installed.
void TfrmMain::AppException(const QString &message)
{
    platform::showError(message);
    if (m_appExceptionInstalled) {
        // Created or started only in part: the program cannot go on safely.
        m_terminateRequested = true;
        if (onTerminate)
            onTerminate();
    }
}

// ---------------------------------------------------------------- life of the window

void TfrmMain::FormCreate()
{
    OppstartFullfort = false;
    // Comes before the rest because the window state, the port settings, the bar layout and the
    // grid clean-up below read from it. FormDestroy takes its absence as a sign that the start
    // never got here.
    Installasjon().TheRegistry = std::make_unique<Registry>();
    // Uses the numbers FormDestroy writes: 0 normal, 1 minimized, 2 maximized. A missing value
    // counts as normal.
    const int windowState =
        Installasjon().TheRegistry->integerOr(kFrmMain, QStringLiteral("WindowState"), 0);
    const QString innstill = QStringLiteral("Windows\\frmInnstill");
    Installasjon().sComPort = Installasjon().TheRegistry->stringOr(innstill, QStringLiteral("edComPort"),
                                                             QStringLiteral("INGEN"));
    Installasjon().sKasseSkuff =
        Installasjon().TheRegistry->stringOr(innstill, QStringLiteral("edKasseSkuff"), QString());
    // The default above covers only a missing value; one stored as empty text is brought to INGEN
    // here.
    if (Installasjon().sComPort.isEmpty())
        Installasjon().sComPort = QStringLiteral("INGEN");

    // A window last closed maximized is left alone. Others, including one closed while minimized,
    // are fitted to the primary screen and centred.
    if (windowState != 2) {
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect avail = screen->availableGeometry();
            // The designed size is wider than a 1366 pixel screen: the window never starts
            // larger than the screen, so that no edge of it lies outside.
            resize(std::min(width(), avail.width()), std::min(height(), avail.height()));
            // On a 1920 by 1040 area starting at (0, 0) the centre is (959, 519), so a 1200 by 800
            // window goes to (359, 119). The resize must come first, since the new size is used
            // here.
            move(avail.center() - QPoint(width() / 2, height() / 2));
        }
    }

    // Drops any earlier list; LagFormularListe builds the new one further down.
    SettFormularListe(nullptr);
    LastUsedPrinterName.clear();
    TfrmOrdre::bResetColumns = false;
    OrdreHusket().AskQuestion = true;

    qApp->setProperty("helpFile",
                      QCoreApplication::applicationDirPath() + QStringLiteral("/Molvex.hlp"));

    // The bars' layout; a damaged one is removed and the designed bars stay.
    if (Installasjon().TheRegistry->valueExists(kBarLayout, QStringLiteral("State"))) {
        // The layout is binary and is kept as Base64 so that it fits a text value. A value that
        // decodes to nothing is treated like one that restoreState refuses.
        const QByteArray state = QByteArray::fromBase64(
            Installasjon().TheRegistry->stringOr(kBarLayout, QStringLiteral("State"), QString())
                .toLatin1());
        if (state.isEmpty() || !restoreState(state))
            Installasjon().TheRegistry->deleteKey(kBarLayout);
    }

    TfrmRabattmatrise::RabattMatriseCount = 0;
    // Installed on the application and not on this window, because eventFilter has to see key
    // events sent to the widgets inside other windows too.
    qApp->installEventFilter(this);
    // Puts the actions into their state for no active window, with Find disabled.
    SetActiveGenericWindow(nullptr);
    m_appExceptionInstalled = true;

    // These remembered search values live outside the search windows, so opening a new window
    // would not reset them; the start has to.
    TfrmVareSok::THusket &vare = TfrmVareSok::Husket();
    vare.sLastVaId.clear();
    vare.sLastVaNr.clear();
    vare.sLastVaNavn.clear();
    vare.sLastVaLev.clear();
    vare.sLastLokasjon.clear();
    vare.sLastLager.clear();
    vare.sLastVaGruppe = -1;
    vare.sLastTiryType = -1;
    vare.sLastRubberType = false;
    TfrmKundeSok::sNavnInneholder = false;
    vare.bVarerBeholdning = false;
    TfrmOrdreSok::THusket &ordreSok = TfrmOrdreSok::Husket();
    for (QString *s : {&ordreSok.sOrdreSokNavn, &ordreSok.sOrdreSokRef, &ordreSok.sOrdreSokRegnr,
                       &ordreSok.sOrdreSokTekst, &ordreSok.sOrdreSokFaktNr,
                       &ordreSok.sOrdreSokOrdreNr, &ordreSok.sOrdreSokTilbudNr,
                       &ordreSok.sOrdreSokOrdreDato, &ordreSok.sOrdreSokFakturaDato})
        s->clear();
    for (bool *b : {&ordreSok.bOrdreSokOrdreDato, &ordreSok.bOrdreSokFakturaDato,
                    &ordreSok.bOrdreSokFakturert, &ordreSok.bOrdreSokAvtaleIDag,
                    &ordreSok.bOrdreSokSlettede, &ordreSok.bOrdreSokSkjulTilbud,
                    &ordreSok.bDoInternordreSok})
        *b = false;
    OrdreHusket().iLastOrKuId = -1;
    OrdreHusket().iLastOrBileierId = -1;
    vare.iLastAvKuId = -1;

    LagFormularListe();

    // Changing a window flag hides a window that is already visible, so this belongs before the
    // first show.
    if (Driftsmodus().IsAsp)
        setWindowFlag(Qt::FramelessWindowHint, true);

    // Seven is the length unless the settings say otherwise, and it stands when the database is
    // not open or the country code has no value. The code is trimmed and upper-cased first, so "
    // se" gives 6, while "NO" gives 7.
    Formater().RegnrLengde = 7;
    if (Maindatamodule && Maindatamodule->dbMain && Maindatamodule->dbMain->isOpen()) {
        const QVariant code = InnstillLagret().IN_LANDKODE().value();
        if (code.isValid()) {
            const QString c = code.toString().trimmed().toUpper();
            Formater().RegnrLengde =
                (c == QLatin1String("SE") || c == QLatin1String("SF")) ? 6 : 7;
        }
    }

    PurgeStaleGridLayouts(*Installasjon().TheRegistry);

    if (Maindatamodule)
        Maindatamodule->LesInnstill();

    // The catalogue programs' readers come with purchasing; until then no program is
    // found, which leaves only the cart paths of the settings.
    const QString cartPath = Innstill().IN_MEKONOMEN_CART_PATH().text();
    Installasjon().sMekonomenExeFile.clear();
    Installasjon().sBilxtraExeFile.clear();
    Installasjon().sMekonomenCartFile = QStringLiteral("\\sys-best.txt");
    Installasjon().sBilxtraCartFile = QStringLiteral("\\sys-best.txt");
    Installasjon().sMekonomenActivateFile = QStringLiteral("\\sysdata.txt");
    Installasjon().sBilxtraActivateFile = QStringLiteral("\\sysdata.txt");
    // Compares before replacing, so only a cart file that still has the default name takes the
    // path from the settings.
    for (QString *cart : {&Installasjon().sMekonomenCartFile, &Installasjon().sBilxtraCartFile})
        if (*cart == QLatin1String("\\sys-best.txt"))
            *cart = cartPath;
    // Keeps everything up to and including the last slash of either kind: C:\cart\best.txt gives
    // C:\cart\, which makes the activate files C:\cart\sysdata.txt. A path without a slash gives
    // an empty folder, and the bare file name remains.
    const QString cartFolder = [&] {
        const int slash = std::max(cartPath.lastIndexOf(QLatin1Char('\\')),
                                   cartPath.lastIndexOf(QLatin1Char('/')));
        return slash < 0 ? QString() : cartPath.left(slash + 1);
    }();
    for (QString *act : {&Installasjon().sMekonomenActivateFile, &Installasjon().sBilxtraActivateFile})
        if (*act == QLatin1String("\\sysdata.txt"))
            *act = cartFolder + QStringLiteral("sysdata.txt");

    Installasjon().sMecaUrl = QStringLiteral("https://www.meca.no");
    Installasjon().sMecaShopUrl = Innstill().IN_MECA_CART_URL().text();
    OrdreHusket().RegNrSokFraOrdreTilBestilling.clear();
}

// Deletes stored layouts that lack a key expected in them. The presence of certain column or item
// keys serves as the mark of a usable layout, so a column added to one of these grids may need its
// key added here.
void TfrmMain::PurgeStaleGridLayouts(Registry &r)
{
    auto k = [](const char *rel) { return kWindows + QString::fromUtf8(rel); };
    // True only when the layout is stored and at least one of its subkeys is absent. A layout that
    // was never stored gives false.
    auto existsWithout = [&](const char *key, std::initializer_list<const char *> subs) {
        if (!r.keyExists(k(key)))
            return false;
        for (const char *s : subs)
            if (!r.keyExists(k(key) + QLatin1Char('\\') + QString::fromUtf8(s)))
                return true;
        return false;
    };
    // Unlike existsWithout, this is also true when nothing is stored at all. That does no harm,
    // because remove checks for the key before deleting it.
    auto anyMissing = [&](std::initializer_list<const char *> keys) {
        for (const char *key : keys)
            if (!r.keyExists(k(key)))
                return true;
        return false;
    };
    auto remove = [&](const char *key) {
        if (r.keyExists(k(key)))
            r.deleteKey(k(key));
    };

    // The test looks inside Columns, but the grid's key above it is what gets removed, so the rest
    // of the grid's settings go as well.
    if (existsWithout("frmDekkhotell\\dbgAvtaler\\Columns",
                      {"dbgAvtalerMerke", "dbgAntDekk", "dbgAvtalerDekktype"}))
        remove("frmDekkhotell\\dbgAvtaler");
    // Here the mark is a value instead of a subkey: a stored key without sVersion is dropped.
    if (r.keyExists(k("frmStdUtvalg")) &&
        !r.valueExists(k("frmStdUtvalg"), QStringLiteral("sVersion")))
        remove("frmStdUtvalg");
    if (existsWithout("frmHistorikk\\dbgOrdre\\Columns", {"dbgOrdreKunderef", "dbgOrdreAvdeling"}))
        remove("frmHistorikk\\dbgOrdre");
    if (existsWithout("frmDekkhotell\\dbgDekk\\Columns", {"dbgDekkVinter"}))
        remove("frmDekkhotell\\dbgDekk");
    if (existsWithout("frmOrdreIkkeFakturert\\dbgOrders\\Columns", {"dbgKunderef"}))
        remove("frmOrdreIkkeFakturert\\dbgOrders");
    if (existsWithout("frmDagsoppgjorDialog", {"pnlDatointervall_Bredde"}))
        remove("frmDagsoppgjorDialog");
    if (anyMissing({"frmVelgDekk\\dbgFelgNy\\frmVelgDekk."
                    "dbgFelgNyDBTableView1\\dbgFelgNyDBTableView1TotAnt1",
                    "frmVelgDekk\\dbgFelgNy\\frmVelgDekk."
                    "dbgFelgNyDBTableView1\\dbgFelgNyDBTableView1Beh_GC1"}))
        remove("frmVelgDekk\\dbgFelgNy\\frmVelgDekk.dbgFelgNyDBTableView1");
    if (anyMissing({"frmDekkhotell\\dbgOrdrelinjeDBTableView1\\frmDekkhotell."
                    "dbgOrdrelinjeDBTableView1\\dbgOrdrelinjeDBTableView1Rabattsats1"}))
        remove("frmDekkhotell\\dbgOrdrelinjeDBTableView1\\frmDekkhotell.dbgOrdrelinjeDBTableView1");
    const QString footerKey =
        k("frmDekkhotell\\dbgResultatDBTableView1\\frmDekkhotell.dbgResultatDBTableView1");
    // Switches the footer on in a stored layout that already has the setting. The quotation marks
    // are part of the stored text, and a layout without the value is left as it is.
    if (r.keyExists(footerKey) && r.valueExists(footerKey, QStringLiteral("Footer")))
        r.writeString(footerKey, QStringLiteral("Footer"), QStringLiteral("\"True\""));
    if (anyMissing(
            {"frmOrdre\\dbgOrdrelinjeNy\\frmOrdre."
             "dbgOrdrelinjeNyDBBandedTableView1\\dbgOrdrelinjeNyDBBandedTableView1VeilEks",
             "frmOrdre\\dbgOrdrelinjeNy\\frmOrdre."
             "dbgOrdrelinjeNyDBBandedTableView1\\dbgOrdrelinjeNyDBBandedTableView1LevVaId1"}))
        remove("frmOrdre\\dbgOrdrelinjeNy\\frmOrdre.dbgOrdrelinjeNyDBBandedTableView1");
    if (anyMissing({"frmDekkhotell\\dbgDekkDBTableView1\\frmDekkhotell."
                    "dbgDekkDBTableView1\\dbgDekkDBTableView1DHD_SKADE1",
                    "frmDekkhotell\\dbgDekkDBTableView1\\frmDekkhotell."
                    "dbgDekkDBTableView1\\dbgDekkDBTableView1DHD_LOADINDEKS1"}))
        remove("frmDekkhotell\\dbgDekkDBTableView1\\frmDekkhotell.dbgDekkDBTableView1");
    if (anyMissing({"frmMain\\bmMain\\SubItem_mmiDokumenter\\ItemLink2"}))
        remove("frmMain\\bmMain\\SubItem_mmiDokumenter");
}

void TfrmMain::LagFormularListe()
{
    // The new list has to be installed before FormularListe() can hand it out for filling.
    // Ownership passes to SettFormularListe.
    SettFormularListe(std::make_unique<TFormularListe>());
    TFormularListe &liste = *FormularListe();
    static const std::pair<const char *, const char *> kinds[] = {
        {"Tilbud", "TIL"},
        {"Arbeidsseddel", "ARB"},
        {"Pakkseddel", "PAK"},
        {"Ordrebekreftelse", "ORD"},
        {"Faktura", "FAK"},
        {"Bestilling", "BES"},
        {"Kassekvittering", "KAS"},
        {"Påminnelse", "PAA"},
        {"Inkassovarsel", "INK"},
        {"Service", "SRV"},
        {"Nokkeltag", "NT2"},
        {"DekkhotellAvtale", "DHA"},
        {"DekkhotellMottak", "DHM"},
        {"DekkhotellUtlevering", "DHU"},
        {"DekkhotellMerkelapper", "DHE"},
        {"Vareetikett", "VET"},
        {"Annet", "QR2"},
    };
    for (const auto &[name, ext] : kinds) {
        TFormular *f = liste.Add();
        // Read as UTF-8 because "Påminnelse" has a letter outside ASCII; the extensions are plain
        // ASCII.
        f->JobName = QString::fromUtf8(name);
        f->Extention = QString::fromLatin1(ext);
    }
    // A callback and not a copied path, so a FormularPath that changes later is still picked up.
    // It is set before LoadFromRegistry, which may then use it.
    liste.formularPath = [this] { return Installasjon().FormularPath; };
    liste.LoadFromRegistry();
}

void TfrmMain::FormCloseQuery(bool &CanClose)
{
    // Stays false until the very end. If ForlatOrdre stops with a silent abort, the last line is
    // never reached and the window stays open.
    CanClose = false;
    if (!platform::askYesNo(QStringLiteral("Vil du avslutte Molvex?")))
        return;
    ForlatOrdre();
    CanClose = true;
}

void TfrmMain::ForlatOrdre()
{
    // Settles an unfinished order before closing. It either returns, with the order posted,
    // cancelled or untouched, or leaves through abortSilently, which also stops the caller.
    TOrdreDataModule *o = OrdreDataModule;
    if (o && o->SjekkOmOrdreSkalKanselleres())
        platform::abortSilently();
    OrdreHusket().AskQuestion = false;
    if (o && o->tblOrdre && o->tblOrdre->isActive()) {
        platform::Dataset &ordre = *o->tblOrdre;
        // Only a new order with lines leads to the question below. An existing order being edited
        // goes straight to the post at the end.
        const bool hasLines =
            o->qryOrdrelinje && o->qryOrdrelinje->isActive() && !o->qryOrdrelinje->isEmpty();
        if (ordre.state() == platform::DatasetState::Insert && hasLines) {
            // A missing data set or field gives empty text, so the question can be put even when
            // no customer is loaded.
            auto text = [](platform::Dataset *ds, const char *field) {
                platform::Field *f = ds ? ds->findField(QString::fromLatin1(field)) : nullptr;
                return f ? f->asString() : QString();
            };
            auto *eier = o->findChild<platform::Dataset *>(QStringLiteral("qryBileierKunde"));
            const QString question =
                QStringLiteral(
                    "Du holder på med å redigere et tilbud/ordre! Vil du lagre det først?") +
                QStringLiteral(" (") + text(&ordre, "OR_BILREGNR") + QStringLiteral(", ") +
                text(eier, "KU_NAVN") + QStringLiteral(")");
            if (platform::askYesNo(question))
                platform::abortSilently(); // the user saves the order first
            // After a No the new order is dropped, which leaves nothing for the post below to
            // store.
            ordre.cancel();
        }
        // Changes still open in the order are stored here without a question.
        if (ordre.isEditing())
            ordre.post();
    }
}

void TfrmMain::FormDestroy()
{
    // Guards against a second run, and against a window whose FormCreate never opened the
    // registry.
    if (m_destroyed || !Installasjon().TheRegistry)
        return;
    m_destroyed = true;
    // The timers stop before anything is taken down, so that a tick cannot start work that needs
    // the form list freed below.
    for (QTimer *t : {tSms, tClock, tSjekkOmProgAktivt, tAppOnIdle})
        if (t)
            t->stop();
    SmsVentPaaSendinger(*this);
    SettFormularListe(nullptr);

    Registry &r = *Installasjon().TheRegistry;
    // A start that failed before a mode was chosen keeps the stored one: with no button
    // checked the index would read as Dekk and change the workstation's mode.
    if (pmiRomnes->isChecked() || pmiTovrik->isChecked() || pmiDekk->isChecked())
        r.writeInteger(kFrmMain, QStringLiteral("ModeIndex"), CurrentModeIndex());
    // Minimized is tested first, so a window minimized from full screen is stored as 1. FormCreate
    // reads the same numbers.
    const int state = isMinimized() ? 1 : (isMaximized() ? 2 : 0);
    r.writeInteger(kFrmMain, QStringLiteral("WindowState"), state);
    // For a minimized or maximized window normalGeometry gives the size it would have when
    // restored, which is the one worth keeping.
    const QRect g = state == 0 ? geometry() : normalGeometry();
    r.writeInteger(kFrmMain, QStringLiteral("Left"), g.x());
    r.writeInteger(kFrmMain, QStringLiteral("Width"), g.width());
    r.writeInteger(kFrmMain, QStringLiteral("Height"), g.height());
    // ApplySkin reads "ingenting" as no skin, so an empty name survives being stored and read
    // back.
    r.writeString(kFrmMain, QStringLiteral("LayOutToUseNy"),
                  m_skinName.isEmpty() ? QStringLiteral("ingenting") : m_skinName);
    r.writeInteger(kFrmMain, QStringLiteral("LayOutToUseUtseende"), m_look);
    r.writeString(kBarLayout, QStringLiteral("State"), QString::fromLatin1(saveState().toBase64()));
    // A requested column reset is carried out here by dropping the stored layout of the order
    // lines before the registry is synced.
    if (TfrmOrdre::bResetColumns)
        r.deleteKey(QStringLiteral("Windows\\frmOrdre\\dbgOrdrelinjeNy"));
    r.sync();

    if (!Installasjon().PrivPath.isEmpty()) {
        // The folder and the name are joined as they are, so PrivPath must end with a separator. A
        // file that cannot be opened is skipped without a message.
        QFile f(Installasjon().PrivPath + QStringLiteral("RecentOrders.txt"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            QTextStream out(&f);
            for (const QString &line : std::as_const(OrdreHusket().sRecentOrderList))
                out << line << '\n';
        }
    }
}

void TfrmMain::showEvent(QShowEvent *e)
{
    TfrmMainBase::showEvent(e);
    // Qt sends a show event whenever the window is shown again, so the start-up work is limited to
    // the first one.
    if (m_shown)
        return;
    // Set before FormShow, so that another show event during the start-up cannot run it twice.
    m_shown = true;
    guard([&] { FormShow(); });
    // The start-up enables the actions; those whose windows come later stay disabled,
    // and Print stays with the active window's print menu.
    MainActions::KeepPendingDisabled(*this);
    // Sets the menu that is already there, because SetPrintMenu then works out again whether Print
    // should be enabled.
    SetPrintMenu(d->tbtnPrint->menu());
}

void TfrmMain::closeEvent(QCloseEvent *e)
{
    bool canClose = false;
    // An exception or a silent abort counts as a refusal, whatever the query had answered by then.
    if (!guard([&] { FormCloseQuery(canClose); }))
        canClose = false;
    if (canClose)
        e->accept();
    else
        e->ignore();
}

namespace {

// Tests the platform's standard keys and not fixed letters, so alternative bindings for the same
// command are recognised too.
bool erRedigeringstast(const QKeyEvent &k)
{
    for (QKeySequence::StandardKey t :
         {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo,
          QKeySequence::Redo, QKeySequence::SelectAll})
        if (k.matches(t))
            return true;
    return false;
}

} // namespace

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // A text box claims some Ctrl keys for itself on this platform (Ctrl+E to the end of
    // the line, Ctrl+U and Ctrl+K to delete): the main window's menu keys win, as the
    // clerk expects them to wherever the cursor stands. The editing keys proper (copy,
    // paste, undo, select all...) stay the box's.
    if (event->type() == QEvent::ShortcutOverride && watched == QApplication::focusWidget() &&
        isActiveWindow()) {
        // Reached only for the focused widget while the main window is active, so keys pressed in
        // a separate dialog are left alone.
        auto *k = static_cast<QKeyEvent *>(event);
        const QKeySequence tast(k->keyCombination());
        // Ordinary typing stops at this test and never pays for the search through the actions.
        if ((k->modifiers() & Qt::ControlModifier) && !erRedigeringstast(*k)) {
            const QList<QAction *> handlinger = findChildren<QAction *>();
            for (QAction *a : handlinger)
                if (a->isEnabled() && a->shortcuts().contains(tast)) {
                    // An accepted override would hand the key to the text box as input. Ignoring
                    // it and returning true keeps the box from seeing it, and Qt goes on to match
                    // the shortcut. A disabled action does not get this far, so its key stays with
                    // the box.
                    event->ignore();
                    return true;
                }
        }
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1 &&
        watched->isWidgetType()) {
        // One jump per key press: the event reaches the filter once for each widget on
        // its way, so only the focused widget's delivery counts. Not marked handled.
        if (watched == QApplication::focusWidget()) {
            const QString id = FinnHjelpeId(static_cast<QWidget *>(watched));
            guard([&] {
                if (onHelp)
                    onHelp(id);
            });
        }
    }
    return TfrmMainBase::eventFilter(watched, event);
}

// Builds the help id "window.control" from object names. The climb stops at the nearest
// TfrmGeneric or top-level window, so a docked window is named and not the main window around it:
// a control edNavn in frmLeverandorSok gives frmLeverandorSok.edNavn. A null control gives an
// empty id.
QString TfrmMain::FinnHjelpeId(const QWidget *Control)
{
    if (!Control)
        return QString();
    const QWidget *form = nullptr;
    const QWidget *top = Control;
    for (const QWidget *w = Control->parentWidget(); w; w = w->parentWidget()) {
        top = w;
        if (w->isWindow() || qobject_cast<const TfrmGeneric *>(w)) {
            form = w;
            break;
        }
    }
    // Without such an ancestor the outermost parent is used. A control with no parent counts as
    // its own owner, so its name appears twice.
    const QWidget *owner = form ? form : top;
    return owner->objectName() + QLatin1Char('.') + Control->objectName();
}

// ---------------------------------------------------------------- active window

void TfrmMain::SetActiveGenericWindow(TfrmGeneric *Value)
{
    // The new window is told before the switch and receives the window active until now, which may
    // be null.
    if (Value)
        Value->BeforeActivate(m_activeGenericWindow);
    m_activeGenericWindow = Value;
    ui->actiFind->setEnabled(Value != nullptr);
    // Runs after the switch, so that the conditions are judged against the new window.
    MainActions::UpdateConditional(*this);
}

// Affects the large button only; actiFind keeps its own state, and so do its menu entry and
// shortcut.
void TfrmMain::SetFindButtonEnabled(bool enabled)
{
    d->tbtnFind->setEnabled(enabled);
}

// Decides whether the large New and Delete buttons carry their actions or work as free buttons
// with their own handlers. Each call first cuts the handlers of the last one and ends a takeover
// of Delete, so a window that wants TakeOverDelete must call it afterwards.
void TfrmMain::BindNewAndDelete(bool vehicleSelection)
{
    QObject::disconnect(d->newClick);
    QObject::disconnect(d->deleteClick);
    d->newDeleteVehicleMode = vehicleSelection;
    d->deleteTakenOver = false;
    if (vehicleSelection) {
        // A vehicle selection has no records to insert or delete: New cleans the window.
        d->tBtnNew->removeAction(ui->actiInsert);
        // Without a default action the button no longer follows actiInsert, so its text, icon and
        // enabled state have to be set by hand.
        d->tBtnNew->setDefaultAction(nullptr);
        d->tBtnNew->setText(ui->actiInsert->text().remove(QLatin1Char('&')));
        d->tBtnNew->setIcon(ui->actiInsert->icon());
        d->tBtnNew->setEnabled(true);
        d->newClick = connect(d->tBtnNew, &QToolButton::clicked, this,
                              [this] { guard([&] { tbtnNewClick(); }); });
        d->tbtnDelete->removeAction(ui->actiDelete);
        d->tbtnDelete->setDefaultAction(nullptr);
        d->tbtnDelete->setText(ui->actiDelete->text());
        d->tbtnDelete->setIcon(ui->actiDelete->icon());
        d->tbtnDelete->setEnabled(false);
        // Enabled only by a window that deletes through its own DeleteRecord.
        d->deleteClick = connect(d->tbtnDelete, &QToolButton::clicked, this,
                                 [this] { guard([&] { tbtnDeleteClick(); }); });
    } else {
        // From here the buttons follow the text, icon and enabled state of their actions again.
        d->tBtnNew->setDefaultAction(ui->actiInsert);
        d->tbtnDelete->setDefaultAction(ui->actiDelete);
    }
}

// Lets the active window handle Delete while the button keeps carrying actiDelete. The action's
// handler sees the flag and calls DeleteRecord, so button, menu and shortcut do the same. It lasts
// until the next BindNewAndDelete.
void TfrmMain::TakeOverDelete(bool enabled)
{
    d->deleteTakenOver = true;
    d->takenOverDeleteEnabled = enabled;
    d->tbtnDelete->setDefaultAction(ui->actiDelete);
    ui->actiDelete->setEnabled(enabled);
}

bool TfrmMain::DeleteTakenOver() const
{
    return d->deleteTakenOver;
}

bool TfrmMain::TakenOverDeleteEnabled() const
{
    return d->takenOverDeleteEnabled;
}

// Works only while the button is a free one. At other times the button follows actiDelete, and the
// call is ignored.
void TfrmMain::SetDeleteEnabled(bool enabled)
{
    if (d->newDeleteVehicleMode)
        d->tbtnDelete->setEnabled(enabled);
}

// A null menu or one without entries disables Print. QToolButton does not take ownership of the
// menu, so whoever made it must keep it alive while it is set.
void TfrmMain::SetPrintMenu(QMenu *menu)
{
    d->tbtnPrint->setMenu(menu);
    ui->actiPrint->setEnabled(menu && !menu->actions().isEmpty());
}

void TfrmMain::SetDatasetActionsSource(platform::DataSource *source)
{
    // Setting the same source again keeps the message and the connection; only a real change
    // clears them. The conditional actions are updated in both cases.
    if (source != d->datasetSource) {
        QObject::disconnect(d->savedCleared);
        SettStatustekst(QStringLiteral("bsLagret"), QString());
        // "Lagret" stays only until the record is changed again.
        if (source)
            d->savedCleared =
                connect(source, &platform::DataSource::stateChanged, this, [this, source] {
                    // The captured source is also the sender. Qt ends the connection when the
                    // sender is destroyed, so this cannot run with a dead pointer.
                    if (source->dataset() && source->dataset()->isEditing())
                        SettStatustekst(QStringLiteral("bsLagret"), QString());
                });
    }
    d->datasetSource = source;
    MainActions::UpdateConditional(*this);
}

platform::DataSource *TfrmMain::DatasetActionsSource() const
{
    return d->datasetSource;
}

void TfrmMain::SetMainCaption(const QString &caption)
{
    setWindowTitle(caption);
}

QString TfrmMain::ShopName() const
{
    return Innstill().IN_NAVN().text();
}

QString TfrmMain::DatabaseName() const
{
    // The name is empty as long as there is no data module.
    return Maindatamodule ? Maindatamodule->sDatabase : QString();
}

// The leading :: picks the free function of the same name; without it the name would mean this
// method.
void TfrmMain::LoggInnMedAnsattkode(const QString &prompt)
{
    ::LoggInnMedAnsattkode(*this, prompt);
}

void TfrmMain::tbtnNewClick()
{
    if (m_activeGenericWindow)
        m_activeGenericWindow->CleanWindow();
}

void TfrmMain::tbtnDeleteClick()
{
    if (m_activeGenericWindow)
        m_activeGenericWindow->DeleteRecord();
}

void TfrmMain::actiFindExecute()
{
    if (m_activeGenericWindow)
        m_activeGenericWindow->Find();
}

void TfrmMain::actiPrintExecute()
{
    // Opens at the mouse pointer, also when Print came from the keyboard. popup returns at once,
    // without waiting for a choice.
    if (QMenu *m = d->tbtnPrint->menu())
        m->popup(QCursor::pos());
}

// The order window walks the orders by id through the database, so that every order is
// reached whatever the window holds; the tyre hotel walks its open agreements by the
// location of their periods; every other window walks its own dataset.
namespace {
// dekkhotellStep uses these values as an index into its steg table, so the order here and there
// must match.
enum class Step { First, Prior, Next, Last };

// True means the step is dealt with, even if it failed with a message, so the caller does not move
// the data set as well. False means the tyre hotel is not the active window.
bool dekkhotellStep(TfrmGeneric *w, Step step)
{
    if (!w || !frmDekkhotell || w != frmDekkhotell)
        return false;
    static const Dekkhotell::Steg steg[] = {Dekkhotell::Steg::Forste, Dekkhotell::Steg::Forrige,
                                            Dekkhotell::Steg::Neste, Dekkhotell::Steg::Siste};
    try {
        Dekkhotell::Naviger(steg[int(step)]);
    } catch (const platform::DatabaseError &e) {
        platform::showError(e.message());
    }
    return true;
}

// Keeps the same contract as dekkhotellStep. The order window is recognised by its main data
// source being dsOrdre, not by the window itself.
bool orderStep(TfrmGeneric *w, Step step)
{
    TOrdreDataModule *o = OrdreDataModule;
    if (!o || !o->dsOrdre || !w || w->dsourceMain != o->dsOrdre || !o->tblOrdre)
        return false;
    platform::Connection &c = *Maindatamodule->dbMain;
    platform::Field *idField = o->tblOrdre->findField(QStringLiteral("OR_ID"));
    // Invalid when no order is loaded. First and Last then skip their comparison, and Prior and
    // Next both go to the highest id.
    const QVariant current = idField && !idField->isNull() ? idField->value() : QVariant();
    QVariant found;
    try {
        if (step == Step::First || step == Step::Last) {
            found = c.scalar(step == Step::First ? QStringLiteral("select min(or_id) from ordre")
                                                 : QStringLiteral("select max(or_id) from ordre"));
            // Already at the end, so the order is not loaded again: with order 12 open and 12 as
            // the lowest id, First stops here.
            if (current.isValid() && !found.isNull() &&
                (step == Step::First ? found.toInt() >= current.toInt()
                                     : found.toInt() <= current.toInt()))
                return true;
        } else if (!current.isValid()) {
            found = c.scalar(QStringLiteral("select max(or_id) from ordre"));
        } else {
            // Asks for the nearest id on the wanted side, so gaps do not matter. With orders 3, 7
            // and 12 and 7 open, Next finds 12 and Prior finds 3.
            found = c.scalar(step == Step::Next
                                 ? QStringLiteral("select min(or_id) from ordre where or_id > :id")
                                 : QStringLiteral("select max(or_id) from ordre where or_id < :id"),
                             {{QStringLiteral("id"), current.toInt()}});
        }
    } catch (const platform::DatabaseError &e) {
        // A failing navigation query shows the server's text; the window stays put.
        platform::showError(e.message());
        return true;
    }
    // min and max give null when no row matches, as in a step past either end or in an empty
    // table; the window then stays where it is. An id of 0 is treated the same way.
    if (found.isValid() && !found.isNull() && found.toInt() != 0)
        o->LocateOrder(QStringLiteral("or_id"), found.toInt());
    return true;
}

// Does not fall back to the focused control as ActionsDataset does, so in a window without a main
// data source the four steps do nothing.
platform::Dataset *activeDataset(TfrmGeneric *w)
{
    if (!w || !w->dsourceMain)
        return nullptr;
    return w->dsourceMain->dataset();
}
} // namespace

void TfrmMain::actiFirstExecute()
{
    // The order walk and the tyre hotel walk are tried first, and the data set moves only if both
    // decline. Prior, Next and Last follow the same pattern.
    if (orderStep(m_activeGenericWindow, Step::First) ||
        dekkhotellStep(m_activeGenericWindow, Step::First))
        return;
    if (platform::Dataset *ds = activeDataset(m_activeGenericWindow))
        ds->first();
}

void TfrmMain::actiPriorExecute()
{
    if (orderStep(m_activeGenericWindow, Step::Prior) ||
        dekkhotellStep(m_activeGenericWindow, Step::Prior))
        return;
    if (platform::Dataset *ds = activeDataset(m_activeGenericWindow))
        ds->prior();
}

void TfrmMain::actiNextExecute()
{
    if (orderStep(m_activeGenericWindow, Step::Next) ||
        dekkhotellStep(m_activeGenericWindow, Step::Next))
        return;
    if (platform::Dataset *ds = activeDataset(m_activeGenericWindow))
        ds->next();
}

void TfrmMain::actiLastExecute()
{
    if (orderStep(m_activeGenericWindow, Step::Last) ||
        dekkhotellStep(m_activeGenericWindow, Step::Last))
        return;
    if (platform::Dataset *ds = activeDataset(m_activeGenericWindow))
        ds->last();
}

// ---------------------------------------------------------------- skin and picture folder

QByteArray TfrmMain::designedBarLayout() const
{
    return d->designedLayout;
}

// Stores the name even when no Qt style matches it, and the running style then stays. An empty
// name or "ingenting" clears the stored name but does not bring back an earlier style. FormDestroy
// writes the name to the registry.
void TfrmMain::ApplySkin(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String("ingenting")) {
        m_skinName.clear();
        return;
    }
    m_skinName = name;
    if (QStyleFactory::keys().contains(name, Qt::CaseInsensitive))
        QApplication::setStyle(name);
}

void TfrmMain::ApplyLook(int look)
{
    // Only 0 to 3 are accepted; a stored 7 or -1 becomes 2. Of the accepted values only 0 gives
    // raised buttons.
    m_look = (look >= 0 && look <= 3) ? look : 2;
    // The flat looks draw the bar buttons without a raised frame.
    const bool flat = m_look != 0;
    for (QToolButton *b : findChildren<QToolButton *>())
        if (qobject_cast<QToolBar *>(b->parentWidget()))
            b->setAutoRaise(flat);
}

// ---------------------------------------------------------------- what the subsystems ask

QWidget *TfrmMain::AktivtDokkvindu() const
{
    return m_activeGenericWindow;
}

// An unknown panel name is ignored, so callers need not check whether the panel exists.
void TfrmMain::SettStatustekst(const QString &panel, const QString &text)
{
    if (auto *l = findChild<QLabel *>(panel))
        l->setText(text);
}

// Adds or removes a drop-down menu on the New button. A removal counts only if the given menu is
// the one in place, so a window that lets go late cannot remove the menu its successor has set.
void TfrmMain::SettNyMeny(QMenu *menu, bool nedtrekk)
{
    auto *knapp = findChild<QToolButton *>(QStringLiteral("tBtnNew"));
    if (!knapp)
        return;
    if (nedtrekk) {
        knapp->setMenu(menu);
        knapp->setPopupMode(QToolButton::MenuButtonPopup);
    } else if (knapp->menu() == menu) {
        knapp->setMenu(nullptr);
        // DelayedPopup is the mode a QToolButton starts with, so the button is back to a plain
        // one.
        knapp->setPopupMode(QToolButton::DelayedPopup);
    }
}

void TfrmMain::StansForUtskrift()
{
    // A second call must not go on: it would find the timers stopped, note them as inactive, and
    // they would not be started again afterwards.
    if (m_printSuspended)
        return;
    m_printSuspended = true;
    // The disabled window takes its actions' shortcuts with it.
    setEnabled(false);
    // Notes whether the timer was running before stopping it, so that only those that ran are
    // resumed. A missing timer counts as not running.
    auto hold = [](QTimer *t, bool &wasActive) {
        wasActive = t && t->isActive();
        if (wasActive)
            t->stop();
    };
    // tSms is not among the held timers and goes on running during the print.
    hold(tClock, m_clockWasActive);
    hold(tAppOnIdle, m_idleWasActive);
    hold(tSjekkOmProgAktivt, m_aliveWasActive);
}

void TfrmMain::GjenopptaEtterUtskrift()
{
    // Without a preceding StansForUtskrift nothing happens, so a window disabled for another
    // reason is not enabled by mistake.
    if (!m_printSuspended)
        return;
    m_printSuspended = false;
    setEnabled(true);
    raise();
    activateWindow();
    if (m_clockWasActive)
        StartClock(*this);
    // start() begins a full new interval; the time that had passed before the print is not
    // counted.
    if (m_idleWasActive && tAppOnIdle)
        tAppOnIdle->start();
    if (m_aliveWasActive && tSjekkOmProgAktivt)
        tSjekkOmProgAktivt->start();
}

void TfrmMain::SjekkInternOrdrerOgAvtaler()
{
    ::SjekkInternOrdrerOgAvtaler(*this);
}
