/*
 * Builds the main window's actions from one table, connects each trigger to the code that carries
 * it out, and places the actions in menus, popups, the navigation bar, the status bar and the
 * user's own toolbar buttons. Control runs from a QAction's trigger through the main window's
 * guard to a member handler, a free function or a modal dialog. State runs the other way: enabled
 * and visible are set on the action, and its changed signal carries them to the items and buttons
 * that stand for it. Install has to run before InstallUserButtons, which looks the stored buttons
 * up by name. Later refreshes recompute the states from the window in front and the operating
 * mode.
 */
#include "MainActions.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"

#include "shared/Adresser.h"

#include "shared/KundeDokumenter.h"
#include "MainLagerRabatt.h"
#include "MainLevBeh.h"
#include "MainNyttDokument.h"
#include "MainSms.h"
#include "shared/SharedDialogs.h"
#include "articles/Tellelister.h"
#include "articles/frmBeholdninger.h"
#include "articles/frmHentVarerPriserInternett.h"
#include "articles/frmPrisEndring.h"
#include "articles/frmSalgsbudsjett.h"
#include "articles/frmRomnesImport.h"
#include "articles/frmVare.h"
#include "articles/frmVaretelling.h"
#include "tyres/frmDekkhotell.h"
#include "tyres/frmVelgDekk.h"
#include "articles/frmVareSide.h"
#include "customers/frmKunde.h"
#include "documents/Mekanikerrapport.h"
#include "documents/NokkelTallQR.h"
#include "documents/OmsetningIPeriodeQR.h"
#include "documents/frmOrdreIkkeFakturert.h"
#include "workshop/frmAvtale.h"
#include "workshop/frmStempling.h"
#include "workshop/frmStemplingNy.h"
#include "workshop/StemplingRapport.h"
#include "frmAvtaleSok.h"
#include "documents/VarekjopQR.h"
#include "documents/frmRapport.h"
#include "documents/frmRapportRedigering.h"
#include "foundation/Maindatamodule.h"
#include "foundation/SelfUpdate.h"
#include "foundation/frmInnstill.h"
#include "foundation/frmSqlScript.h"
#include "frmAbout.h"
#include "frmBilmodell.h"
#include "frmBestillingSok.h"
#include "frmLeverandorSok.h"
#include "frmMain.h"
#include "shared/frmOrdreSok.h"
#include "frmOversikt.h"
#include "frmVelgSkin.h"
#include "orders/Formular.h"
#include "orders/HistorikkAction.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreHusket.h"
#include "orders/frmFakturamottak.h"
#include "orders/frmOrdre.h"
#include "payments/Purringer.h"
#include "purchasing/frmVelgRomnes.h"
#include "payments/frmDagsoppgjorDialog.h"
#include "purchasing/frmBestilling.h"
#include "purchasing/frmLeverandor.h"
#include "purchasing/frmVareMottak.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "ui_frmMain.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QStyleOption>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <functional>
#include <map>

namespace MainActions {

namespace {

// Short aliases that keep the kind column of kTable narrow. The columns are name, caption, key,
// hint and kind. Pending actions are disabled at install and left out of the user's button choice;
// NoEffect actions are left out of that choice but not disabled here. Ready and Follows get no
// treatment of their own in this code, so they tell the reader something rather than steer the
// program.
constexpr Kind R = Kind::Ready;
constexpr Kind N = Kind::NoEffect;
constexpr Kind P = Kind::Pending;
constexpr Kind F = Kind::Follows;

// clang-format off
const std::vector<Entry> kTable = {
    {"actiNewOrder", "Ny prisforespørsel/ordre", "Ctrl+F2", "", R},
    {"actiNyOrdreSammeKunde", "Ny ordre", "Ctrl+Alt+N", "", R},
    {"actiOrdre", "Ordrer", "F3", "", R},
    {"actiKunde", "Kunder", "F4", "", R},
    {"actiVare", "Varer", "F5", "", R},
    {"actiLeverandor", "Leverandører", "F6", "", R},
    {"actiAvtale", "Avtale", "F7", "", R},
    {"actiBestilling", "Varebestilling", "Ctrl+B", "", R},
    // The menu item of the archive menu carries Ctrl+E.
    {"actiVaremottak", "Varemottak", "Ctrl+E", "", R},
    {"actiReskontro", "Reskontro", "", "", R},
    {"actiRabattmatrise", "Rabattmatrise", "", "", R},
    {"actiOversikt", "Oversikt over dagen i dag", "", "", R},
    {"actiSalgsbudsjett", "Salgsrapport", "", "", R},
    {"actiBilmodell", "Bilmerker og modeller", "", "", R},
    {"actiHuthcard", "Huthcard", "", "", R},
    {"actiVaretelling", "Varetelling (telleliste)", "", "", R},
    {"actiInnstill", "Innstillinger", "F12", "", R},
    {"actiVisKonto", "Vis kontoinformasjon", "", "", R},
    {"actiHistorikk", "Historikk", "Ctrl+H", "", R},
    {"actiBilHistorikk", "Bil historikk", "Ctrl+H", "", R},
    {"actiKundeHistorikk", "Kunde historikk", "", "", N},
    {"actiFind", "Finn", "Ctrl+F", "", R},
    {"actiFindOrder", "Finn ordre", "Ctrl+F3", "", R},
    {"actiFindOrderNo", "Finn ordrenummer", "Ctrl+F7", "", R},
    {"actiFindCustomer", "Finn kunde", "Ctrl+F4", "", R},
    {"actiFindItem", "Finn vare", "Ctrl+F5", "", R},
    {"actiFindAppointment", "Finn avtale", "Ctrl+F6", "", R},
    {"actiFindLastWorkOrder", "Gå til forrige ordre du jobbet med", "", "", R},
    {"actiAddToMru", "Husk denne", "Ctrl+M", "", N},
    {"actiGotoMru", "Gå til", "", "", N},
    {"actiFirst", "Fø&rste", "", "", F},
    {"actiPrior", "&Forrige", "PgUp", "", F},
    {"actiNext", "&Neste", "PgDown", "", F},
    {"actiLast", "&Siste", "", "", F},
    {"actiInsert", "&Ny", "Ctrl+N", "", F},
    {"actiEdit", "&Rediger", "", "", F},
    {"actiPost", "&Lagre", "Ctrl+S", "", F},
    {"actiCancel", "&Avbryt", "Esc", "", F},
    {"actiDelete", "Slett", "Ctrl+D", "", F},
    {"actiRefresh", "Les igjen", "", "", F},
    {"actiCut", "&Klipp ut", "Ctrl+X", "", R},
    {"actiCopy", "K&opier", "Ctrl+C", "", R},
    {"actiPaste", "&Lim inn", "Ctrl+V", "", R},
    {"actiPrint", "S&kriv ut", "Ctrl+P", "", R},
    {"actiPriorWindow", "Forrige", "Alt+Left", "", N},
    {"actiNextWindow", "Neste", "Alt+Right", "", N},
    {"actiArbSeddel", "Arbeidsseddel", "Ctrl+Q", "", R},
    {"actiTilbud", "Tilbud", "Ctrl+K", "", R},
    {"actiordrebekreftelse", "Ordrebekreftelse", "Ctrl+O", "", R},
    {"actiPakkseddel", "Pakkseddel", "Ctrl+T", "", R},
    {"actiFaktura", "Faktura", "Ctrl+Y", "Utskrift av faktura", R},
    {"actiEffektuer", "Effektuer ordre - klargjør for fakturering", "Ctrl+Alt+E", "", R},
    {"actiTilbutTilOrdre", "Gjør om fra tilbud til ordre", "Ctrl+Alt+O", "", R},
    {"actiPurringer", "", "", "Utskrift purringer", R},
    {"actiVelgRomes", "Velg bil", "", "", R},
    {"actiVelgTovrik", "Velg bil", "", "", R},
    {"actiVelgDekk", "Velg bil", "", "", R},
    // The menu item of the reports menu carries Ctrl+U.
    {"actiOrdreIkkeFakturert", "Ordrer som ikke er fakturert", "Ctrl+U", "", R},
    {"actiMankoListe", "Mankoliste", "", "", R},
    {"actiOmsetningIPeriode", "Periodevis omsetning", "", "", R},
    {"actiNokkeltall", "Nøkkeltallsrapport", "", "", R},
    {"actiVarekjop", "Varekjøp", "", "", R},
    {"actiPrisEndring", "Prisendringer...", "", "", R},
    {"actiEksportTilPelo9", "Faktura- og posteringsjournal", "", "", R},
    {"actiRapport", "Egne rapporter...", "", "", R},
    {"actiRapportRedigering", "Rediger rapportformular", "", "", R},
    {"actiMekanikerRapp", "Mekaniker rapport", "", "", R},
    {"actiStemplingRapp", "Rapporter fra stempling", "", "", R},
    {"actiStempling", "Stempling ansatt/ordre", "", "", R},
    {"actiStemplingTouch", "Stempling via Touchscreen", "", "", R},
    {"actiStemplingOrdre", "Stempling via Touch på ordre", "", "", R},
    {"actiIntranett", "Intranett", "", "", P},
    {"actiDataImport", "Import av data...", "", "", R},
    {"actiOppdaterVarer", "Oppdater vare/priser fra Internett...", "", "", R},
    {"actiHentMolvexFraNett", "Hent siste versjon av Molvex fra Internett...", "", "", R},
    {"actiRunSql", "Kjør sql spørring", "", "", R},
    {"actiBackupRestore", "Sikkerhetskopiering", "", "", R},
    {"actiVelgLayout", "Velg layout", "", "", R},
    {"actiNyttDokument", "Nytt dokument", "", "", R},
    {"actiAapneDokument", "Åpne dokument", "", "", R},
    {"actiSlettDokument", "Slett dokument", "", "", R},
    {"actiKopierDokument", "Kopier dokument", "", "", R},
    {"actiLimInnDokument", "Lim inn dokument", "", "", R},
    {"actiKundebrev", "DM/Kundebrev", "", "", R},
    {"actiSamtykke", "Be om samtykker", "", "", R},
    {"actiVisSaldo", "Vis saldo", "", "", R},
    {"actiVisUtboks", "Vis utboks", "", "", R},
    {"actiVisSendte", "Vis sendte", "", "", R},
    {"actiSensSms", "Send SMS", "", "", R},
    {"actiADBestilling", "Auto Data bestilling", "", "", P},
    {"actiSjekkBestillingAD", "Sjekk bestilling via AutoData", "", "", P},
    {"actiEkskluderPkkRegnr", "", "", "Ekskluder regnr. ved PKK innkalling", R},
    {"actFiksReskontroFull", "Oppdater hele reskontroen", "", "", R},
    {"actiGenArtKrit", "actiGenArtKrit", "", "", N},
    {"actiHelpContents", "&Innhold", "", "", R},
    {"actiWhatIsThis", "Hva er dette ?", "Shift+F1", "", R},
    {"actiMailToTrevask", "Send e-post til Trevask", "", "", R},
    {"actiTrevaskInternet", "Trevask på internett", "", "", R},
    {"actiSupport", "Online Support fra Trevask", "", "", R},
    {"actiRomnesHjemmeside", "Romnes Hjemmeside", "", "", R},
    {"actiUparts", "Romnes - Uparts ", "", "", R},
    {"actiNorgesdekk", "Norgesdekk nettbutikk", "", "", R},
    {"actiTerminateApplication", "&Avslutt", "Alt+F4", "", R},
    // Menu and status-bar items with handlers of their own.
    {"mmiAbout", "&Om programmet...", "", "", R},
    {"Dagsoppgjr1", "Dagsoppgjør", "", "Utskrift av omsetning pr. betalingsmiddel", F},
    {"btnOmsPrDag", "Omsetning på dato", "", "", R},
    {"barBtnBestilling", "Bestilling", "", "", F},
    {"barBtnTelleliste", "Telleliste", "", "", F},
    {"dxbbBeholdning", "Beholdning-/lagerverdi liste", "", "", F},
    {"barBtnAvtalebok", "Avtaler", "", "", F},
    {"dxbbKundeliste", "Kundeliste", "", "", F},
    {"dxbbDekkhotell", "Dekkhotell", "F11", "", R},
    {"dxbbFakturamottak", "Fakturamottak andre Molvex databaser", "", "", R},
    {"dxBarButton3", "Rediger sentrale rabattavtaler", "", "", R},
    {"dxbbFjernsupport", "Fjernsupport", "", "", R},
    {"dxbbSpraak", "Språk...", "", "", N},
};
// clang-format on

// The installation's addresses and their defaults.

void openAddress(const char *key)
{
    // The key names an entry in the address list, not an address, so the handlers that open a page
    // differ in nothing but the key they pass.
    platform::launcher().openUrl(QUrl(Adresse(key)));
}

// The focused text control, for the standard edit actions.
template <typename F> void onFocusedEditor(F &&op)
{
    // Without a focused widget the pointer is null, each qobject_cast then yields null and nothing
    // happens. An editable combo box holds the focus on behalf of its inner line edit, so that
    // line edit has to be fetched from it; a combo box that isn't editable has none and is
    // skipped. Inside this template F is the type of the callable and hides the constant F above.
    QWidget *w = QApplication::focusWidget();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        op(e);
    else if (auto *t = qobject_cast<QTextEdit *>(w))
        op(t);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        op(p);
    else if (auto *c = qobject_cast<QComboBox *>(w); c && c->lineEdit())
        op(c->lineEdit());
}

// A menu or bar item captioned otherwise than its action: it runs the action and follows
// its enabled and visible state.
QAction *captioned(QObject *owner, QAction *target, const QString &caption, const QString &itemName)
{
    // A separate QAction is needed because one action has one text for all the places it appears
    // in. The owner, mostly the menu it is added to, deletes it.
    auto *a = new QAction(caption, owner);
    a->setObjectName(itemName);
    // Records which action this item stands for, by object name, so that the link can be read back
    // from the item itself.
    a->setProperty("carriesAction", target->objectName());
    // The key stays with the target. Two enabled actions with the same key in one window are
    // ambiguous to Qt, which then runs neither of them, so the copy is kept without one at each
    // refresh.
    auto follow = [a, target] {
        a->setEnabled(target->isEnabled());
        a->setVisible(target->isVisible());
        a->setShortcut(QKeySequence());
    };
    // Run once by hand, because the changed signal reports later changes and not the state the
    // target already has.
    follow();
    // The item is the context object here, so the connection ends when the item is deleted and the
    // lambda can't reach a dead pointer.
    QObject::connect(target, &QAction::changed, a, follow);
    // Triggering the target instead of calling its handler keeps a single route: a disabled target
    // does nothing, and the guard set up in Install applies here too.
    QObject::connect(a, &QAction::triggered, target, [target] { target->trigger(); });
    return a;
}

// Clicks on the status-bar texts that run an action.
class StatusClicks : public QObject
{
public:
    // The main window is the QObject parent and thereby the owner, so the caller in Install needs
    // to keep no pointer for deletion, and the reference held here belongs to the parent itself.
    StatusClicks(TfrmMain &w) : QObject(&w), m_w(w) {}
    // The text looks clickable only while the action it runs can run.
    void watch(QLabel *label, QAction *target, std::function<void()> f)
    {
        // The labels come from findChild, which gives null for a name the form doesn't have; such
        // a text simply stays without a click.
        if (!label)
            return;
        // A QLabel has no clicked signal, so its mouse events are caught on the way to it by this
        // filter.
        label->installEventFilter(this);
        auto follow = [label, target] {
            if (target && target->isEnabled())
                label->setCursor(Qt::PointingHandCursor);
            else
                label->unsetCursor();
        };
        // Sets the cursor for the present state; the connection below takes care of later changes.
        // A null target leaves the ordinary cursor and needs no connection.
        follow();
        if (target)
            QObject::connect(target, &QAction::changed, label, follow);
        // Watching the same label again replaces its handler, since the map holds one per label.
        m_handlers[label] = std::move(f);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Acts on the release of the left button, as buttons do. Other events, other buttons and
        // objects without a handler go on to the base class untouched.
        if (e->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
            auto it = m_handlers.find(o);
            if (it != m_handlers.end()) {
                // The handler runs inside the window's guard, like the triggers of the actions.
                // Returning true afterwards ends the event here, so the label doesn't get the
                // release as well.
                m_w.guard(it->second);
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    TfrmMain &m_w;
    // Keyed by the watched object's address, which is used for comparison and isn't dereferenced.
    // Each value is the complete reaction to a click, including its own test of whether the action
    // may run.
    std::map<QObject *, std::function<void()>> m_handlers;
};

// The side bar of the file menu: a strip at its left edge shaded from black at the top
// to red at the bottom; the items start to the right of it.
class SideBarStyle : public QProxyStyle
{
public:
    // Install gives the file menu a left content margin of the same width. The two have to stay
    // equal, or the items would overlap the strip or leave a gap beside it.
    static constexpr int Width = 18;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // The ordinary drawing comes first and for every element; the strip is laid over the
        // finished menu panel. In the reverse order the panel background would cover it.
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element != PE_PanelMenu || !option)
            return;
        const QRect r = option->rect;
        // The gradient is anchored to the panel's own top and bottom, so it spans the full height
        // whatever the number of items. In a menu 200 pixels high the first row is black, the
        // middle is about half red (128, 0, 0) and the last row is full red.
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(0, 0, 0));
        g.setColorAt(1, QColor(255, 0, 0));
        painter->fillRect(QRect(r.left(), r.top(), Width, r.height()), g);
    }
};

// The order actions of the main window work on the current order; with none, the clerk is
// told so rather than left with a button that does nothing.
bool currentOrderOrSayNone()
{
    // An order counts as current when the data set is open and either has a row or is being
    // edited. The second half lets through the very first order while it is still being typed,
    // when the set may have no stored row yet. On false the message has already been shown, so
    // callers just stop.
    TOrdreDataModule *o = OrdreDataModule;
    if (o && o->tblOrdre && o->tblOrdre->isActive() &&
        (!o->tblOrdre->isEmpty() || o->tblOrdre->isEditing()))
        return true;
    platform::showMessage(QStringLiteral(
        "Det er ingen ordre å arbeide med. Åpne eller finn en ordre i ordrebildet først."));
    return false;
}

// A missing or disabled action is passed over without a word. Otherwise trigger calls the
// connected handlers directly, so a handler in the same thread has finished when this returns; the
// order search relies on that when it sets a flag before the call and clears it after.
void runIfEnabled(TfrmMain &w, const char *name)
{
    if (QAction *a = w.action(QString::fromLatin1(name)); a && a->isEnabled())
        a->trigger();
}

// Holds the actions whose handler is a TfrmMain method without arguments or preconditions.
// Handlers that take an argument, need a current order or live elsewhere are connected one by one
// in Install. A name must not be in both places, or its work would run twice per trigger. Install
// looks names up from kTable, so an entry here without a row there would stay unconnected.
std::map<QString, void (TfrmMain::*)()> handlers()
{
    return {
        {QStringLiteral("actiNewOrder"), &TfrmMain::actiNewOrderExecute},
        {QStringLiteral("actiFindLastWorkOrder"), &TfrmMain::actiFindLastWorkOrderExecute},
        {QStringLiteral("actiNyOrdreSammeKunde"), &TfrmMain::actiNyOrdreSammeKundeExecute},
        {QStringLiteral("actiInnstill"), &TfrmMain::actiInnstillExecute},
        {QStringLiteral("actiFindOrder"), &TfrmMain::actiFindOrderExecute},
        {QStringLiteral("actiFindOrderNo"), &TfrmMain::actiFindOrderNoExecute},
        {QStringLiteral("actiFindCustomer"), &TfrmMain::actiFindCustomerExecute},
        {QStringLiteral("actiFindItem"), &TfrmMain::actiFindItemExecute},
        {QStringLiteral("actiHuthcard"), &TfrmMain::actiHuthcardExecute},
        {QStringLiteral("actiRabattmatrise"), &TfrmMain::actiRabattmatriseExecute},
        {QStringLiteral("actiReskontro"), &TfrmMain::actiReskontroExecute},
        {QStringLiteral("actiEksportTilPelo9"), &TfrmMain::actiEksportTilPelo9Execute},
        {QStringLiteral("dxBarButton3"), &TfrmMain::dxBarButton3Click},
        {QStringLiteral("actFiksReskontroFull"), &TfrmMain::actFiksReskontroFullExecute},
        {QStringLiteral("dxbbKundeliste"), &TfrmMain::dxbbKundelisteClick},
        {QStringLiteral("barBtnAvtalebok"), &TfrmMain::barBtnAvtalebokClick},
        {QStringLiteral("dxbbFakturamottak"), &TfrmMain::dxbbFakturamottakClick},
        {QStringLiteral("actiVisKonto"), &TfrmMain::actiVisKontoExecute},
        {QStringLiteral("actiCut"), &TfrmMain::actiCutExecute},
        {QStringLiteral("actiCopy"), &TfrmMain::actiCopyExecute},
        {QStringLiteral("actiPaste"), &TfrmMain::actiPasteExecute},
        {QStringLiteral("actiHentMolvexFraNett"), &TfrmMain::actiHentMolvexFraNettExecute},
        {QStringLiteral("actiRunSql"), &TfrmMain::actiRunSqlExecute},
        {QStringLiteral("actiBackupRestore"), &TfrmMain::actiBackupRestoreExecute},
        {QStringLiteral("actiVelgLayout"), &TfrmMain::actiVelgLayoutExecute},
        {QStringLiteral("actiHelpContents"), &TfrmMain::actiHelpContentsExecute},
        {QStringLiteral("actiWhatIsThis"), &TfrmMain::actiWhatIsThisExecute},
        {QStringLiteral("actiMailToTrevask"), &TfrmMain::actiMailToTrevaskExecute},
        {QStringLiteral("actiTrevaskInternet"), &TfrmMain::actiTrevaskInternetExecute},
        {QStringLiteral("actiSupport"), &TfrmMain::actiSupportExecute},
        {QStringLiteral("actiRomnesHjemmeside"), &TfrmMain::actiRomnesHjemmesideExecute},
        {QStringLiteral("actiUparts"), &TfrmMain::actiUpartsExecute},
        {QStringLiteral("actiNorgesdekk"), &TfrmMain::actiNorgesdekkExecute},
        {QStringLiteral("actiTerminateApplication"), &TfrmMain::actiTerminateApplicationExecute},
        {QStringLiteral("Dagsoppgjr1"), &TfrmMain::Dagsoppgjr1Click},
        {QStringLiteral("btnOmsPrDag"), &TfrmMain::btnOmsPrDagClick},
        {QStringLiteral("dxbbDekkhotell"), &TfrmMain::dxbbDekkhotellClick},
        {QStringLiteral("dxbbFjernsupport"), &TfrmMain::dxbbFjernsupportClick},
    };
}

} // namespace

const std::vector<Entry> &Table()
{
    return kTable;
}

// Searches the table from the top, with exact case. The pointer refers into the table and stays
// valid while the program runs. Null means the name has no row, which is normal for items that
// come from the form alone, such as dxbbStemplingTouchOrdre.
const Entry *Find(const QString &name)
{
    for (const Entry &e : kTable)
        if (name == QLatin1String(e.name))
            return &e;
    return nullptr;
}

// Derived from the table on each call, so changing a row's kind is enough to enable or disable its
// action. At present it gives actiIntranett, actiADBestilling and actiSjekkBestillingAD.
QStringList PendingNames()
{
    QStringList names;
    for (const Entry &e : kTable)
        if (e.kind == Kind::Pending)
            names << QString::fromLatin1(e.name);
    return names;
}


// Meant to run once per main window, after the form's own items exist: a second run would connect
// the triggers again and each click would do its work twice. The order inside matters as well. The
// actions are made first, because the connections, the shortcut context and the menus below fetch
// them by name and use several of the pointers without a test.
void Install(TfrmMain &w)
{
    Ui::frmMain &ui = *w.ui;
    const auto handlerOf = handlers();

    // The actions: the form's own where it has one, the rest made here.
    for (const Entry &e : kTable) {
        const QString name = QString::fromLatin1(e.name);
        // An action the form already has is reused, so its icon and its places on the form's bars
        // survive. Otherwise a new one is made, owned by the main window and given the name under
        // which the rest of the code finds it.
        QAction *a = w.findChild<QAction *>(name);
        if (!a) {
            a = new QAction(&w);
            a->setObjectName(name);
        }
        // Captions and hints contain Norwegian letters and are read as UTF-8; names and keys are
        // plain ASCII, for which Latin-1 is enough.
        const QString hint = QString::fromUtf8(e.hint);
        const QString caption = QString::fromUtf8(e.caption);
        // A row with an empty caption shows its hint instead: actiPurringer gets the text
        // "Utskrift purringer".
        a->setText(caption.isEmpty() ? hint : caption);
        if (!hint.isEmpty()) {
            a->setToolTip(hint);
            a->setStatusTip(hint);
        }
        // The table decides the key. An empty string gives an empty key sequence, which also takes
        // away a key the form may have set on a reused action.
        a->setShortcut(QKeySequence(QString::fromLatin1(e.keys)));
        // Every action's key works wherever the action is placed, as in the action list.
        w.addAction(a);
        if (e.kind == Kind::Pending)
            a->setEnabled(false);
        // Rows without an entry here are not an error; their trigger is connected further down or
        // by one of the Install calls made from here.
        const auto h = handlerOf.find(name);
        if (h != handlerOf.end()) {
            // The method pointer is copied out because the map is local to Install and gone by the
            // time the action is triggered.
            const auto fn = h->second;
            QObject::connect(a, &QAction::triggered, &w, [&w, fn] { w.guard([&] { (w.*fn)(); }); });
        }
    }
    // The article window lives with the articles.
    QObject::connect(w.action(QStringLiteral("actiVare")), &QAction::triggered, &w,
                     [&w] { w.guard([] { actiVareExecute(); }); });
    // The stock count and its lists live with the articles.
    QObject::connect(w.action(QStringLiteral("actiVaretelling")), &QAction::triggered, &w,
                     [&w] { w.guard([] { actiVaretellingExecute(); }); });
    QObject::connect(w.action(QStringLiteral("actiMankoListe")), &QAction::triggered, &w,
                     [&w] { w.guard([] { actiMankoListeExecute(); }); });
    // The turnover report lives with the documents.
    QObject::connect(w.action(QStringLiteral("actiOmsetningIPeriode")), &QAction::triggered, &w,
                     [&w] { w.guard([] { actiOmsetningIPeriodeExecute(); }); });
    // So do the key figures, the item purchases and the mechanic report.
    QObject::connect(w.action(QStringLiteral("actiNokkeltall")), &QAction::triggered, &w,
                     [&w] { w.guard([] { actiNokkeltallExecute(); }); });
    QObject::connect(w.action(QStringLiteral("actiVarekjop")), &QAction::triggered, &w,
                     [&w] { w.guard([] { actiVarekjopExecute(); }); });
    QObject::connect(w.action(QStringLiteral("actiMekanikerRapp")), &QAction::triggered, &w,
                     [&w] { w.guard([] { actiMekanikerRappExecute(); }); });
    // The time clock's reports live with the time clock.
    QObject::connect(w.action(QStringLiteral("actiStemplingRapp")), &QAction::triggered, &w,
                     [&w] { w.guard([] { actiStemplingRappExecute(); }); });
    // The price change and the sales budget live with the articles.
    QObject::connect(w.action(QStringLiteral("actiSalgsbudsjett")), &QAction::triggered, &w,
                     [&w] { w.guard([] { actiSalgsbudsjettExecute(); }); });
    QObject::connect(w.action(QStringLiteral("actiOrdreIkkeFakturert")), &QAction::triggered, &w,
                     [&w] { w.guard([] { actiOrdreIkkeFakturertExecute(); }); });
    QObject::connect(w.action(QStringLiteral("actiPrisEndring")), &QAction::triggered, &w,
                     [&w] { w.guard([] { actiPrisEndringExecute(); }); });
    // Both count lists are print methods of the stock count window, so one loop serves them. The
    // lambda takes fn = fn because C++17 can't capture a structured binding by name, and because
    // the list the pair lives in is gone after the loop.
    for (const auto &[name, fn] :
         {std::pair{"barBtnTelleliste", &TfrmVaretelling::Utskriftavtelleliste1Click},
          std::pair{"dxbbBeholdning", &TfrmVaretelling::Utskriftavbeholdningsliste1Click}})
        QObject::connect(w.action(QString::fromLatin1(name)), &QAction::triggered, &w,
                         [&w, fn = fn] {
                             w.guard([&] {
                                 // The window pointer is read when the action is triggered, not
                                 // when it is connected, since the count window comes and goes
                                 // after Install. Without that window in front the click has no
                                 // effect.
                                 if (frmVaretelling && w.ActiveGenericWindow() == frmVaretelling)
                                     (frmVaretelling->*fn)();
                             });
                         });
    // The order window lives with the orders.
    QObject::connect(w.action(QStringLiteral("actiOrdre")), &QAction::triggered, &w,
                     [&w] { w.guard([] { actiOrdreExecute(); }); });
    // The customer window lives with the customers.
    QObject::connect(w.action(QStringLiteral("actiKunde")), &QAction::triggered, &w,
                     [&w] { w.guard([] { actiKundeExecute(); }); });
    // The appointment book lives with the workshop; its search is the main window's.
    QObject::connect(w.action(QStringLiteral("actiAvtale")), &QAction::triggered, &w,
                     [&w] { w.guard([] { actiAvtaleExecute(); }); });
    QObject::connect(w.action(QStringLiteral("actiFindAppointment")), &QAction::triggered, &w,
                     [&w] { w.guard([] { actiFindAppointmentExecute(); }); });
    // The appointment window calls this hook for its search, so it doesn't have to know the search
    // dialog. The field name goes in and whatever the dialog's Execute gives comes back. The hook
    // refers to the main window and can be used only while that window exists.
    TfrmAvtale::FindAppointment = [&w](const QString &field) {
        TfrmAvtaleSok sok(&w);
        return sok.Execute(field);
    };
    // The order-bound time clock, once the order being edited is left.
    QObject::connect(w.action(QStringLiteral("actiStempling")), &QAction::triggered, &w, [&w] {
        // The order is left first, while questions are still allowed; after that they are switched
        // off for as long as the dialog is open. The scope guard switches them on again however
        // the block is left, also by an exception. It sets true rather than an earlier value, and
        // it runs after the dialog is destroyed, as the dialog is declared later.
        w.guard([&w] {
            w.ForlatOrdre();
            OrdreHusket().AskQuestion = false;
            const auto paaIgjen = qScopeGuard([] { OrdreHusket().AskQuestion = true; });
            TfrmStempling dlg(&w);
            platform::prompts().execDialog(dlg);
        });
    });
    // The touch and scanner time clock: job buttons, or the lines of the order typed.
    QObject::connect(w.action(QStringLiteral("actiStemplingTouch")), &QAction::triggered, &w,
                     [&w] { w.guard([&w] { w.VisStemplingNy(true, false); }); });
    QObject::connect(w.action(QStringLiteral("actiStemplingOrdre")), &QAction::triggered, &w,
                     [&w] { w.guard([&w] { w.VisStemplingNy(false, false); }); });
    // The customer window's document list.
    for (const auto &[name, fn] :
         {std::pair{"actiAapneDokument", &KundeDokumenter::actiAapneDokumentExecute},
          std::pair{"actiSlettDokument", &KundeDokumenter::actiSlettDokumentExecute},
          std::pair{"actiKopierDokument", &KundeDokumenter::actiKopierDokumentExecute},
          std::pair{"actiLimInnDokument", &KundeDokumenter::actiLimInnDokumentExecute}})
        QObject::connect(w.action(QString::fromLatin1(name)), &QAction::triggered, &w,
                         [&w, fn = fn] { w.guard([&] { fn(); }); });
    // The supplier card lives with purchasing; its search is the main window's.
    TfrmLeverandor::FindVendor = [](const QString &idField) {
        TfrmLeverandorSok sok(frmLeverandor);
        return sok.Execute(idField);
    };
    QObject::connect(w.action(QStringLiteral("actiLeverandor")), &QAction::triggered, &w,
                     [&w] { w.guard([] { actiLeverandorExecute(); }); });
    // The purchase orders live with purchasing; their search and print are the main
    // window's.
    TfrmBestilling::FindVendorOrder = [] {
        // The search is asked for the order's BE_ID, and its result goes straight back to the
        // purchase window, which remains the owner of the dialog.
        TfrmBestillingSok sok(frmBestilling);
        return sok.Execute(QStringLiteral("BE_ID"));
    };
    // A trigger carries no arguments, so the two ids are left in the main window before the action
    // is run. As long as the table lists that action as Pending it is disabled, and the call then
    // does no more than store the ids.
    TfrmBestilling::SjekkBestillingAD = [&w](const QString &leId, const QString &beId) {
        w.sADLeId = leId;
        w.sADBeId = beId;
        MainActions::runIfEnabled(w, "actiSjekkBestillingAD");
    };
    TfrmBeholdninger::VisBestilling = [](int beId) { VisBestilling(beId); };
    QObject::connect(w.action(QStringLiteral("actiBestilling")), &QAction::triggered, &w,
                     [&w] { w.guard([] { actiBestillingExecute(); }); });
    QObject::connect(w.action(QStringLiteral("actiVaremottak")), &QAction::triggered, &w,
                     [&w] { w.guard([] { actiVaremottakExecute(nullptr); }); });
    QObject::connect(w.action(QStringLiteral("barBtnBestilling")), &QAction::triggered, &w,
                     [&w] {
                         w.guard([&] {
                             if (frmBestilling && w.ActiveGenericWindow() == frmBestilling)
                                 frmBestilling->SkrivUtBestilling();
                         });
                     });
    // The day overview, the car makes and models, the about box.
    QObject::connect(w.action(QStringLiteral("actiOversikt")), &QAction::triggered, &w,
                     [&w] { w.guard([] { actiOversiktExecute(); }); });
    QObject::connect(w.action(QStringLiteral("actiBilmodell")), &QAction::triggered, &w,
                     [&w] { w.guard([] { actiBilmodellExecute(); }); });
    // The supplier file import lives with the articles.
    QObject::connect(w.action(QStringLiteral("actiDataImport")), &QAction::triggered, &w,
                     [&w] { w.guard([] { actiDataImportExecute(); }); });
    // The catalogue download: the transfer shows in the dialog's bar while it is open.
    QObject::connect(w.action(QStringLiteral("actiOppdaterVarer")), &QAction::triggered, &w, [&w] {
        // While the dialog is open the transfer takes a round trip: the dialog reports start,
        // progress and end to the main window's transfer methods, and the main window's progress
        // callback is pointed at the dialog's bar.
        w.guard([&w] {
            TfrmHentVarerPriserInternett d(&w);
            d.onWorkBegin = [&w](qint64 max) { w.ftpServerWorkBegin(max); };
            d.onWork = [&w](qint64 n) { w.ftpServerWork(n); };
            d.onWorkEnd = [&w] { w.ftpServerWorkEnd(); };
            // The earlier callback is moved aside rather than lost, because others may be showing
            // progress through it once this dialog has closed.
            auto before = std::exchange(w.onTransferProgress, [&d](qint64 p, qint64 m) {
                d.VisOverforing(p, m);
            });
            // Declared after the dialog, so it runs before the dialog is destroyed. The callback
            // holds a reference to the dialog and would otherwise point at a dead object for a
            // moment, also when the dialog ends with an exception.
            const auto restore = qScopeGuard([&] { w.onTransferProgress = std::move(before); });
            platform::prompts().execDialog(d);
        });
    });
    QObject::connect(w.action(QStringLiteral("mmiAbout")), &QAction::triggered, &w,
                     [&w] { w.guard([] { VisOmProgrammet(); }); });
    // The shop's own reports and the print-form editor, modal.
    QObject::connect(w.action(QStringLiteral("actiRapport")), &QAction::triggered, &w, [&w] {
        w.guard([&] {
            TfrmRapport dlg(&w);
            platform::prompts().execDialog(dlg);
        });
    });
    QObject::connect(w.action(QStringLiteral("actiRapportRedigering")), &QAction::triggered, &w,
                     [&w] {
                         w.guard([&] {
                             TfrmRapportRedigering dlg(&w);
                             platform::prompts().execDialog(dlg);
                         });
                     });
    // The reminder letters through their print job.
    QObject::connect(w.action(QStringLiteral("actiPurringer")), &QAction::triggered, &w, [&w] {
        w.guard([] {
            // The letters need both the list of print forms and the order data; when either is
            // absent the action ends quietly.
            if (FormularListe() && OrdreDataModule)
                SkrivPaaminnelser(*OrdreDataModule);
        });
    });
    // The SMS menu and the mail-outs' exclusion list.
    InstallSmsHandlinger(w);
    // The mail-out window of " Dokumenter ".
    InstallDokumentHandlinger(w);
    // The settings window's "Flere innstillinger...": the tyre hotel's setup tab.
    TfrmInnstill::VisDekkhotellOppsett = [] {
        // Opening the tyre hotel needs its data set and the connection, the same three conditions
        // that the ordinary menu click tests. Without them the button in the settings window has
        // no effect.
        if (Maindatamodule && Maindatamodule->tblDHAvtale && Maindatamodule->dbMain)
            VisDekkhotellVindu().VisOppsett();
    };
    // The hook is static and would outlive the main window, so it is emptied when the window is
    // destroyed. A caller can then see from the empty hook that there is nothing to call.
    QObject::connect(&w, &QObject::destroyed, [] { TfrmInnstill::VisDekkhotellOppsett = nullptr; });
    // Stock elsewhere in the chain, for the windows that offer it.
    InstallLagerRabatt(w);
    // The supplier's own stock of an article, from the article search.
    InstallLevBeh(w);
    // The current order's invoice, and its documents through their print jobs.
    QAction *faktura = w.action(QStringLiteral("actiFaktura"));
    // The invoice handler takes the triggering action as its argument, so it doesn't fit the map
    // of handlers without arguments and is connected here.
    QObject::connect(faktura, &QAction::triggered, &w, [&w, faktura] {
        w.guard([&] {
            if (currentOrderOrSayNone())
                w.actiFakturaExecute(faktura);
        });
    });
    // The second half of each pair is the name of the print job. It is turned into a QString held
    // by the lambda, so each action brings its own job name to one shared method.
    for (const auto &[name, jobb] :
         {std::pair{"actiTilbud", "Tilbud"}, std::pair{"actiArbSeddel", "Arbeidsseddel"},
          std::pair{"actiPakkseddel", "Pakkseddel"},
          std::pair{"actiordrebekreftelse", "Ordrebekreftelse"}}) {
        QObject::connect(w.action(QString::fromLatin1(name)), &QAction::triggered, &w,
                         [&w, jobb = QString::fromLatin1(jobb)] {
                             w.guard([&] {
                                 // The form list is tested first on purpose: the second test shows
                                 // a message when it fails, and that message would mislead a user
                                 // whose real problem is that no forms are loaded.
                                 if (FormularListe() && currentOrderOrSayNone())
                                     w.SkrivOrdredokumentFraHandling(jobb);
                             });
                         });
    }
    for (const auto &[name, fn] :
         {std::pair{"actiTilbutTilOrdre", &TfrmMain::actiTilbutTilOrdreExecute},
          std::pair{"actiEffektuer", &TfrmMain::actiEffektuerExecute}})
        QObject::connect(w.action(QString::fromLatin1(name)), &QAction::triggered, &w,
                         [&w, fn = fn] {
                             // These two methods take no arguments, yet they are kept out of the
                             // handler map so that this test comes before them. An entry there
                             // would bypass it.
                             w.guard([&] {
                                 if (currentOrderOrSayNone())
                                     (w.*fn)();
                             });
                         });
    // The vehicle selection of the parts catalogue; from the order window it takes the
    // order's registration number over.
    for (const auto &[name, fn] : {std::pair{"actiVelgRomes", &actiVelgRomesExecute},
                                   std::pair{"actiVelgTovrik", &actiVelgTovrikExecute},
                                   std::pair{"actiVelgDekk", &actiVelgDekkExecute}})
        QObject::connect(w.action(QString::fromLatin1(name)), &QAction::triggered, &w,
                         [&w, fn = fn] {
                             // The argument is worked out at the time of the click. It is true
                             // just when the order window exists and is in front, so a selection
                             // started from elsewhere doesn't touch an order that is open behind
                             // it.
                             w.guard([&] {
                                 fn(frmOrdre && w.ActiveGenericWindow() == frmOrdre);
                             });
                         });
    // The order history lives with the orders.
    QObject::connect(w.action(QStringLiteral("actiHistorikk")), &QAction::triggered, &w,
                     [&w] { w.guard([] { actiHistorikkExecute(); }); });
    QObject::connect(w.action(QStringLiteral("actiBilHistorikk")), &QAction::triggered, &w,
                     [&w] { w.guard([] { actiBilHistorikkExecute(); }); });
    // Ctrl+H belongs to the history; the vehicle history shows the key but leaves it to
    // that action, as the first action of the list with a key takes it.
    w.action(QStringLiteral("actiBilHistorikk"))->setShortcutContext(Qt::WidgetShortcut);
    // The archive menu below still includes this action, between two separators. While it is
    // hidden the separators meet, and QMenu by default shows neighbouring separators as one.
    w.action(QStringLiteral("actiOversikt"))->setVisible(false);
    // The handler reads the checked state to choose between setting and restoring the cursor.
    // Without this the state would stay false and the help cursor could not be switched on.
    w.action(QStringLiteral("actiWhatIsThis"))->setCheckable(true);
    // Never visible in the help menu.
    ui.dxbbFjernsupport->setVisible(false);
    // Sets the first enabled states before the menus and buttons below are made, so that they
    // start out with the right ones.
    KeepPendingDisabled(w);

    auto act = [&w](const char *name) { return w.action(QString::fromLatin1(name)); };
    // Fills a menu: names of actions, "-" for a separator line, "@name" for a sub-menu.
    auto fill = [&](QMenu *menu, std::initializer_list<const char *> items) {
        // Takes away what the form had put in the menu. Actions owned by the main window survive
        // this, since QMenu deletes just the ones it owns itself.
        menu->clear();
        for (const char *item : items) {
            // A name that no action answers to is passed over without a message, so a misspelt
            // entry shows up as a missing menu item and not as an error.
            if (item[0] == '-' && item[1] == 0)
                menu->addSeparator();
            else if (QAction *a = act(item))
                menu->addAction(a);
        }
    };

    // Bar "Main Menu".
    auto *utskrift = new QMenu(QStringLiteral("Utskrift"), ui.mmiAdministrator);
    utskrift->setObjectName(QStringLiteral("mmiUtskrift"));
    utskrift->addAction(act("actiEksportTilPelo9"));
    // Built by hand because the print sub-menu goes in the middle and the list form of fill takes
    // action names. The same holds for the file menu further down, which has this whole menu as
    // one of its entries.
    ui.mmiAdministrator->clear();
    ui.mmiAdministrator->addAction(act("actiInnstill"));
    ui.mmiAdministrator->addSeparator();
    ui.mmiAdministrator->addAction(act("actiDataImport"));
    ui.mmiAdministrator->addSeparator();
    ui.mmiAdministrator->addMenu(utskrift);
    ui.mmiAdministrator->addAction(act("actiRunSql"));
    ui.mmiAdministrator->addAction(act("actiVelgLayout"));

    auto *sideBar = new SideBarStyle;
    // setStyle doesn't take ownership of the style, so the menu is made its parent and deletes it
    // along with itself.
    sideBar->setParent(ui.mmiFile);
    ui.mmiFile->setStyle(sideBar);
    // Moves the items to the right by the width of the shaded strip, which the style paints over
    // the panel's left edge.
    ui.mmiFile->setContentsMargins(SideBarStyle::Width, 0, 0, 0);
    fill(ui.mmiFile, {"actiInsert", "actiPost", "-"});
    ui.mmiFile->addMenu(ui.mmiAdministrator);
    for (const char *n : {"actiPrint", "actiRapportRedigering", "actiBilmodell"})
        ui.mmiFile->addAction(act(n));
    ui.mmiFile->addSeparator();
    ui.mmiFile->addAction(act("actiTerminateApplication"));

    fill(ui.mmiRediger, {"actiCut", "actiCopy", "actiPaste", "-", "actiFind", "-", "actiDelete"});
    fill(ui.mmiArkiv, {"actiOrdre", "actiKunde", "actiVare", "actiLeverandor", "actiBestilling",
                       "actiVaremottak", "actiReskontro", "dxbbDekkhotell", "-", "actiOversikt",
                       "-", "actiRabattmatrise"});
    // These two names have no row in kTable; they appear in the menu when the form supplies
    // actions for them.
    fill(ui.pmiModus, {"pmiRomnes", "-", "pmiDekk"});
    fill(ui.mmiRutiner, {"actiBestilling", "actiVaretelling", "actiPrisEndring"});
    // The action's own text is its hint, "Ekskluder regnr. ved PKK innkalling"; the menu wants the
    // short caption, hence an item of its own that runs the same action.
    ui.mmiRutiner->addAction(captioned(ui.mmiRutiner, act("actiEkskluderPkkRegnr"),
                                       QStringLiteral("Ekskluder Regnr"),
                                       QStringLiteral("mmiRutinerEkskluderPkkRegnr")));
    // The received dealer invoices are reached from the menu too: a centrally managed shop
    // may not add the user button.
    for (const char *n : {"actiADBestilling", "dxbbStemplingTouchOrdre", "dxbbFakturamottak"})
        ui.mmiRutiner->addAction(act(n));
    ui.mmiRutiner->addSeparator();
    ui.mmiRutiner->addAction(act("actiNyttDokument"));
    fill(ui.mmiRapporter, {"Dagsoppgjr1", "actiSalgsbudsjett", "actiOrdreIkkeFakturert",
                           "actiMankoListe", "actiOmsetningIPeriode", "actiNokkeltall",
                           "actiVarekjop", "actiStemplingRapp", "-", "actiRapport"});
    // A setting changed in the settings window shows when the menu opens.
    QObject::connect(ui.mmiRapporter, &QMenu::aboutToShow, &w, [&w] { UpdateConditional(w); });
    fill(ui.mmiSms,
         {"actiVisKonto", "actiVisSaldo", "actiVisUtboks", "actiVisSendte", "actiSensSms"});
    ui.mmiDokumenter->clear();
    // The same action is listed in the routines menu as "Nytt dokument". Here it appears as "PKK",
    // so the two entries differ in text and not in what they do.
    ui.mmiDokumenter->addAction(captioned(ui.mmiDokumenter, act("actiNyttDokument"),
                                          QStringLiteral("PKK"),
                                          QStringLiteral("mmiDokumenterPkk")));
    ui.mmiDokumenter->addAction(act("actiKundebrev"));
    ui.mmiDokumenter->addAction(act("actiSamtykke"));
    fill(ui.mmiHjelp, {"actiHelpContents", "actiMailToTrevask", "actiTrevaskInternet",
                       "actiHentMolvexFraNett", "dxbbFjernsupport"});
    ui.mmiHjelp->addAction(captioned(ui.mmiHjelp, act("actiOppdaterVarer"),
                                     QStringLiteral("Oppdater varer/priser fra Internett..."),
                                     QStringLiteral("mmiHjelpOppdaterVarer")));
    ui.mmiHjelp->addSeparator();
    ui.mmiHjelp->addAction(act("mmiAbout"));

    // Popups.
    auto *barpopMain = w.findChild<QMenu *>(QStringLiteral("barpopMain"));
    // The form must have this popup, since fill uses the pointer straight away.
    fill(barpopMain, {"actiFindOrder", "actiFindCustomer", "actiFindItem", "actiFindAppointment",
                      "actiFindOrderNo"});
    // Offers the same five searches as the popup above, but with a longer caption for the order
    // search, which is why it is a menu of its own and not the same one used twice.
    auto *pmFind = new QMenu(&w);
    pmFind->setObjectName(QStringLiteral("pmFind"));
    pmFind->addAction(captioned(pmFind, act("actiFindOrder"),
                                QStringLiteral("Finn tilbud/ordre/faktura"),
                                QStringLiteral("pmFindOrder")));
    for (const char *n :
         {"actiFindCustomer", "actiFindItem", "actiFindAppointment", "actiFindOrderNo"})
        pmFind->addAction(act(n));
    auto *pmNew = new QMenu(&w);
    pmNew->setObjectName(QStringLiteral("pmNew"));
    pmNew->addAction(act("actiNewOrder"));
    auto *pmTray = new QMenu(&w);
    pmTray->setObjectName(QStringLiteral("pmTray"));
    pmTray->addAction(captioned(pmTray, act("actiInnstill"), QStringLiteral("Innstillinger"),
                                QStringLiteral("pmTrayInnstillinger")));
    pmTray->addAction(captioned(pmTray, act("actiTerminateApplication"), QStringLiteral("Avslutt"),
                                QStringLiteral("pmTrayAvslutt")));
    auto *barpopMru = new QMenu(&w);
    barpopMru->setObjectName(QStringLiteral("barpopMru"));

    // Navigation bar.
    auto navButton = [](QWidget *page, QAction *target, const QString &caption,
                        const QString &name) {
        // An ordinary button instead of one with a default action, because a default action would
        // impose its own text and several buttons have a caption that differs from it.
        auto *b = new QToolButton(page);
        b->setObjectName(name);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setIconSize(QSize(32, 32));
        b->setMinimumSize(80, 56);
        // The text is settled here and isn't part of the refresh below. A later change of the
        // action's text doesn't reach the button, while icon, enabled and visible do.
        b->setText(caption.isEmpty() ? target->text() : caption);
        auto follow = [b, target] {
            b->setIcon(target->icon());
            b->setEnabled(target->isEnabled());
            b->setVisible(target->isVisible());
        };
        follow();
        QObject::connect(target, &QAction::changed, b, follow);
        QObject::connect(b, &QToolButton::clicked, target, [target] { target->trigger(); });
        // The page's layout must be a QVBoxLayout, as the cast isn't checked. Each button goes in
        // just before the last item, which thereby stays at the bottom. With one item present the
        // first button gets index 0; the count is then 2 and the next button gets index 1, so the
        // buttons keep the order of the calls.
        auto *lay = static_cast<QVBoxLayout *>(page->layout());
        lay->insertWidget(lay->count() - 1, b);
        return b;
    };
    QWidget *meny = ui.dxNavBar1Meny;
    // One row per button: the action it runs, its caption and its object name. An empty caption
    // means the action's own text. The object name has to be separate because an action may have a
    // button on both pages, as actiBestilling does.
    struct NavItem
    {
        const char *action;
        const char *caption;
        const char *name;
    };
    for (const NavItem &n :
         std::initializer_list<NavItem>{{"actiOrdre", "", "dxnbOrdre"},
                                        {"actiAvtale", "Avtalebok", "dxnbAvtalebok"},
                                        {"actiArbSeddel", "Arb. seddel", "dxnbArbSeddel"},
                                        {"actiFaktura", "", "dxnbFaktura"},
                                        {"dxbbDekkhotell", "Dekkhotell", "dxDekkhotell"},
                                        {"actiKunde", "", "dxnbKunde"},
                                        {"actiBestilling", "", "dxnbBestilling"},
                                        {"actiVare", "", "dxnbVare"}})
        navButton(meny, act(n.action), QString::fromUtf8(n.caption), QString::fromLatin1(n.name));
    QWidget *rutiner = ui.dxNavBar1Rutiner;
    for (const NavItem &n :
         std::initializer_list<NavItem>{{"actiBestilling", "", "dxnbRutinerBestilling"},
                                        {"actiVaretelling", "Varetelling", "dxnbVaretelling"},
                                        {"actiPrisEndring", "Prisendring", "dxnbPrisendring"},
                                        {"actiSupport", "", "dxnbSupport"}})
        navButton(rutiner, act(n.action), QString::fromUtf8(n.caption),
                  QString::fromLatin1(n.name));
    ui.dxNavBar1->setCurrentWidget(meny);

    // Status-bar texts that run an action.
    auto *clicks = new StatusClicks(w);
    clicks->watch(w.findChild<QLabel *>(QStringLiteral("bsAvtalerIDag")), act("actiAvtale"),
                  [&w] { runIfEnabled(w, "actiAvtale"); });
    // Makes a click handler that asks the order search for a particular selection. The flag is set
    // only after the action is known to be enabled. Set earlier, it would remain standing after a
    // click that did nothing and would steer the next ordinary opening. It has to be set before
    // the trigger, because the trigger does its work at once.
    auto preset = [&w](bool *flag) {
        return [&w, flag] {
            QAction *a = w.action(QStringLiteral("actiOrdreIkkeFakturert"));
            if (!a || !a->isEnabled())
                return;
            *flag = true;
            a->trigger();
        };
    };
    // The addresses of three flags in this shared object are kept in the click handlers, so the
    // object must stay in place as long as the status bar does.
    TfrmOrdreSok::THusket &ordreSok = TfrmOrdreSok::Husket();
    // The three texts run the same action and differ just in the flag: quotations, web orders or
    // internal orders.
    clicks->watch(w.findChild<QLabel *>(QStringLiteral("bsTilbud")), act("actiOrdreIkkeFakturert"),
                  preset(&ordreSok.bDoTilbudSok));
    clicks->watch(w.findChild<QLabel *>(QStringLiteral("bsNettordre")),
                  act("actiOrdreIkkeFakturert"), preset(&ordreSok.bDoNettordreSok));
    clicks->watch(w.findChild<QLabel *>(QStringLiteral("lblMarquee")),
                  act("actiOrdreIkkeFakturert"), preset(&ordreSok.bDoInternordreSok));
}

// Can be called again whenever states may have been changed from elsewhere. The steps build on
// each other: pending actions are disabled first, then come the states that depend on the window
// in front, and last the time-clock item, which copies a state that must be settled by then. The
// conditional step touches none of the pending actions, so it can't enable one.
void KeepPendingDisabled(TfrmMain &w)
{
    for (const QString &name : PendingNames())
        if (QAction *a = w.action(name))
            a->setEnabled(false);
    UpdateConditional(w);
    // The time-clock item of the routines menu can do what the action it carries can.
    QAction *carrier = w.ui->dxbbStemplingTouchOrdre;
    // The form stores the name of the carried action in a property of the item. If that name leads
    // to no action, the item is disabled rather than left without effect.
    QAction *carried = w.action(carrier->property("carries").toString());
    carrier->setEnabled(carried && carried->isEnabled());
}

namespace {

// Where the user's extra buttons are remembered. The value is one string of action names with
// commas between them, such as "actiFaktura,actiTilbud", in the order the buttons have on the bar.
const char *const kUserButtonsKey = "Windows\\frmMain\\bmMain";
const char *const kUserButtonsValue = "Tilleggsknapper";

// The items a user may add: those that do something in this installation.
QList<QAction *> userButtonCandidates(TfrmMain &w)
{
    // Goes through the permitted names in their fixed order, which becomes the order of the popup.
    // Hidden, pending and no-effect actions drop out: actiIntranett and dxbbSpraak are permitted
    // names but are not offered while the table has them as they are. An action that is merely
    // disabled is still offered, since it may be enabled when another window comes forward. A name
    // without a row in the table passes if its action is visible.
    QList<QAction *> out;
    for (const QString &name : UserButtonNames()) {
        QAction *a = w.action(name);
        const Entry *e = Find(name);
        if (a && a->isVisible() && (!e || e->kind != Kind::Pending) &&
            (!e || e->kind != Kind::NoEffect))
            out << a;
    }
    return out;
}

// Rewrites the whole list from what is on the bar now. Separators and the buttons the form came
// with are left out; if a designed button were stored, it would be treated as the user's own at
// the next start.
void storeUserButtons(QToolBar *bar, const QStringList &designed)
{
    QStringList names;
    for (QAction *a : bar->actions())
        if (!a->isSeparator() && !designed.contains(a->objectName()) &&
            UserButtonNames().contains(a->objectName()))
            names << a->objectName();
    // The names contain no comma, so the reader can split the string at the commas. Without extra
    // buttons an empty string is written, which reads back as no buttons.
    platform::Registry().writeString(QString::fromLatin1(kUserButtonsKey),
                                     QString::fromLatin1(kUserButtonsValue),
                                     names.join(QLatin1Char(',')));
}

// Qt holds an action once per bar, so adding one that is already there moves it to the end instead
// of doubling it. The width is set on the widget the bar made for the action, hence after the
// action is added.
void addUserButton(QToolBar *bar, QAction *a)
{
    bar->addAction(a);
    if (QWidget *b = bar->widgetForAction(a))
        b->setMinimumWidth(65);
}

} // namespace

// The single list of what a user may put on the bar. It limits the popup, the names accepted from
// the registry and the names written back, so removing a name here also drops it from bars that
// were stored earlier. The order is the order shown in the popup.
QStringList UserButtonNames()
{
    return {QStringLiteral("actiArbSeddel"),        QStringLiteral("actiFaktura"),
            QStringLiteral("actiTilbud"),           QStringLiteral("actiPakkseddel"),
            QStringLiteral("actiordrebekreftelse"), QStringLiteral("barBtnBestilling"),
            QStringLiteral("barBtnTelleliste"),     QStringLiteral("dxbbBeholdning"),
            QStringLiteral("barBtnAvtalebok"),      QStringLiteral("dxbbKundeliste"),
            QStringLiteral("btnOmsPrDag"),          QStringLiteral("dxbbFakturamottak"),
            QStringLiteral("dxBarButton3"),         QStringLiteral("dxbbSpraak"),
            QStringLiteral("actiHuthcard"),         QStringLiteral("actiBilHistorikk"),
            QStringLiteral("actiIntranett"),        QStringLiteral("actiFindLastWorkOrder"),
            QStringLiteral("actiMekanikerRapp"),    QStringLiteral("actiBackupRestore"),
            QStringLiteral("actFiksReskontroFull"), QStringLiteral("actiStempling"),
            QStringLiteral("actiStemplingTouch"),   QStringLiteral("actiStemplingOrdre"),
            QStringLiteral("actiGenArtKrit"),       QStringLiteral("actiUparts"),
            QStringLiteral("actiRomnesHjemmeside"), QStringLiteral("actiNorgesdekk"),
            QStringLiteral("actiWhatIsThis"),       QStringLiteral("actiSupport"),
            QStringLiteral("actiAddToMru"),         QStringLiteral("actiNyOrdreSammeKunde")};
}

// Needs the actions that Install makes: a stored name without an action is skipped and its button
// would be missing from the bar.
void InstallUserButtons(TfrmMain &w)
{
    QToolBar *bar = w.ui->bmMainButtons;
    // Taken before the stored buttons are added. Afterwards the user's buttons couldn't be told
    // from the designed ones, and the next save would leave them out.
    QStringList designed;
    for (QAction *a : bar->actions())
        designed << a->objectName();
    const QStringList stored = platform::Registry()
                                   .stringOr(QString::fromLatin1(kUserButtonsKey),
                                             QString::fromLatin1(kUserButtonsValue), QString())
                                   .split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Stored names that are unknown or no longer permitted are skipped. They stay in the registry
    // until the user next ticks or unticks something, when the list is written anew from the bar.
    for (const QString &name : stored)
        if (QAction *a = w.action(name); a && UserButtonNames().contains(name))
            addUserButton(bar, a);

    // Right-click on the bar: every item the user may add, ticked when it is on the bar.
    auto *menu = new QMenu(bar);
    menu->setObjectName(QStringLiteral("pmTilleggsknapper"));
    // Makes the bar send a signal with the position of the click instead of showing a menu of its
    // own.
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(bar, &QWidget::customContextMenuRequested, bar,
                     [&w, bar, menu, designed](const QPoint &pos) {
                         // The head office decides the bars of a centrally managed shop.
                         if (Driftsmodus().UlmaroStyrt)
                             return;
                         // Rebuilt at each opening, because visibility, texts and the contents of
                         // the bar may have changed since the last time. Clearing also deletes the
                         // old items and with them their connections.
                         menu->clear();
                         menu->addSection(QStringLiteral("Knapper på verktøylinjen"));
                         for (QAction *a : userButtonCandidates(w)) {
                             // The ampersand marks the keyboard letter in menu texts and is
                             // removed so that the popup shows plain names.
                             QString caption = a->text();
                             caption.remove(QLatin1Char('&'));
                             QAction *item = menu->addAction(caption);
                             item->setObjectName(QStringLiteral("pmi") + a->objectName());
                             item->setCheckable(true);
                             // The tick is set before the signal is connected. The other way
                             // round, merely opening the popup would fire the handler for the
                             // buttons already on the bar, moving and storing them.
                             item->setChecked(bar->actions().contains(a));
                             // The lambda has its own copy of the designed names, since it may run
                             // long after InstallUserButtons has returned.
                             QObject::connect(item, &QAction::toggled, bar,
                                              [bar, a, designed](bool on) {
                                                  // A newly ticked button goes to the end of the bar,
                                                  // and the result is stored at once, so there is no
                                                  // separate saving step when the program closes.
                                                  if (on)
                                                      addUserButton(bar, a);
                                                  else
                                                      bar->removeAction(a);
                                                  storeUserButtons(bar, designed);
                                              });
                         }
                         menu->popup(bar->mapToGlobal(pos));
                     });
}

// Works each state out afresh from the operating mode and the window in front, so it can be
// repeated without side effects; an action that doesn't exist is skipped. Changes spread to
// captioned items and navigation buttons through the changed signal. For the day's settlement the
// permitted till types are 0, 1 and 2: -1 and 3 both disable it. The states are as fresh as the
// latest call, which is why the print handlers test the window in front once more.
void UpdateConditional(TfrmMain &w)
{
    // Without an outside till, with the Duell till (which says where the settlement is
    // made) and with the till that leaves reprints here; other tills settle elsewhere.
    if (QAction *a = w.action(QStringLiteral("Dagsoppgjr1")))
        a->setEnabled(Driftsmodus().EksternKasseType >= 0 && Driftsmodus().EksternKasseType <= 2);
    // The central discount agreements are kept in the chain's master database only.
    if (QAction *a = w.action(QStringLiteral("dxBarButton3")))
        a->setVisible(Driftsmodus().IsMasterDatabase);
    // The appointment book prints its planner.
    if (QAction *a = w.action(QStringLiteral("barBtnAvtalebok")))
        a->setEnabled(frmAvtale && w.ActiveGenericWindow() == frmAvtale);
    // The customer list prints from the customer window.
    if (QAction *a = w.action(QStringLiteral("dxbbKundeliste")))
        a->setEnabled(frmKunde && w.ActiveGenericWindow() == frmKunde);
    // The count lists print from the stock count window; the stock list is not offered
    // in a centrally managed shop.
    const bool telling = frmVaretelling && w.ActiveGenericWindow() == frmVaretelling;
    if (QAction *a = w.action(QStringLiteral("barBtnTelleliste")))
        a->setEnabled(telling);
    // The purchase order prints from its window.
    if (QAction *a = w.action(QStringLiteral("barBtnBestilling")))
        a->setEnabled(frmBestilling && w.ActiveGenericWindow() == frmBestilling);
    if (QAction *a = w.action(QStringLiteral("dxbbBeholdning"))) {
        // The stock list has two conditions: it needs the count window in front and a shop that
        // isn't centrally managed. Hiding it in a managed shop also takes it out of the choice of
        // user buttons, which offers visible actions.
        a->setEnabled(telling && !Driftsmodus().UlmaroStyrt);
        a->setVisible(!Driftsmodus().UlmaroStyrt);
    }
    // The data-set actions act on the data of the window in front (its main data source,
    // or the focused control's), the record navigation on the window itself: with nothing
    // in front they have nothing to do.
    const bool window = w.ActiveGenericWindow() != nullptr;
    // All ten get the same coarse answer here, whether or not the data would allow the action. The
    // test for windows that do their own deleting has to come after this loop, as it replaces the
    // answer given for Delete.
    for (const char *n : {"actiInsert", "actiEdit", "actiPost", "actiCancel", "actiDelete",
                          "actiRefresh", "actiFirst", "actiPrior", "actiNext", "actiLast"})
        if (QAction *a = w.action(QString::fromLatin1(n)))
            a->setEnabled(window);
    // A window that deletes by itself says when Delete may run.
    if (w.DeleteTakenOver())
        if (QAction *a = w.action(QStringLiteral("actiDelete")))
            a->setEnabled(window && w.TakenOverDeleteEnabled());
}

} // namespace MainActions

// ---------------------------------------------------------------- handlers

void TfrmMain::actiNewOrderExecute()
{
    // The new order is typed in the order window: with another window in front, the
    // order window comes forward, so that "Lagre" and "Avbryt" act on the order.
    if (OrdreDataModule && (frmOrdre || ActiveGenericWindow()) && ActiveGenericWindow() != frmOrdre)
        actiOrdreExecute();
    // With another window in front the order window has been brought forward by now. When it is
    // already in front, or when there is neither an order window nor a window in front, that step
    // is skipped and the order is started in the data module directly.
    TOrdreDataModule *o = OrdreDataModule;
    // An order already being entered is kept: choosing the action again doesn't start a second one
    // over it.
    if (o && o->tblOrdre && o->tblOrdre->state() != platform::DatasetState::Insert)
        o->NyOrdre();
    // The two installation tests are separate, so an installation with both a parts catalogue and
    // tyres gets both selections, one after the other. The parts branch runs actiVelgRomes for
    // either of its two installation types.
    if (Driftsmodus().StandardInstalled || Driftsmodus().TovrikInstalled)
        MainActions::runIfEnabled(*this, "actiVelgRomes");
    if (Driftsmodus().DekkInstalled)
        MainActions::runIfEnabled(*this, "actiVelgDekk");
}

void TfrmMain::actiFindLastWorkOrderExecute()
{
    TOrdreDataModule *o = OrdreDataModule;
    // -1 stands for no order having been worked on yet, and the action then does nothing.
    // Otherwise the remembered value is looked up as an OR_ID.
    if (o && o->LastWorkOrder != -1)
        o->LocateOrder(QStringLiteral("OR_ID"), o->LastWorkOrder);
}

void TfrmMain::actiNyOrdreSammeKundeExecute()
{
    actiOrdreExecute();
    // Read after the order window has been opened, and tested before the flag is raised, so an
    // early return leaves no flag behind.
    TOrdreDataModule *o = OrdreDataModule;
    if (!o)
        return;
    OrdreHusket().bMakeSameOrder = true;
    // Cleared whatever the new order took, so that a later new order is an ordinary one.
    const auto clear = qScopeGuard([this] { OrdreHusket().bMakeSameOrder = false; });
    // The flag has to be up before this call, as NyOrdre takes no argument that could tell it
    // which kind of order is wanted. Unlike the plain new-order action, this calls it even when an
    // order is already being entered.
    o->NyOrdre();
}

void TfrmMain::actiInnstillExecute()
{
    // A wrong password is told by the prompt itself; the rest of a caller stops too.
    if (!SharedDialogs::SystemPasswordOk(QString()))
        platform::abortSilently();
    // One settings window is made at the first use and shown again afterwards, but the password is
    // asked for each time, since that test comes before this one.
    if (!frmInnstill)
        // Docking reparents it into the dock, which then owns it.
        frmInnstill = new TfrmInnstill(nullptr);
    frmInnstill->Show(pnlMainDock);
}

void TfrmMain::actiVisKontoExecute()
{
    // Brings the password prompt with it. If the password is refused, the silent abort leaves this
    // method too, so the page below isn't reached.
    actiInnstillExecute();
    QTabWidget *pc = frmInnstill ? frmInnstill->pcMain() : nullptr;
    if (!pc)
        return;
    if (auto *page = pc->findChild<QWidget *>(QStringLiteral("tsDiverse")))
        pc->setCurrentWidget(page);
    // Called by hand because a QTabWidget sends no change signal when the wanted page is already
    // the current one, and the page's contents should be brought up to date in that case as well.
    frmInnstill->pcMainChange();
}

void TfrmMain::actiFindOrderExecute()
{
    actiOrdreExecute();
    // Tells the order window that the coming search is for an order. It must be set before the
    // search action is run, and the window must have been opened first, as the flag lives in it.
    if (frmOrdre)
        frmOrdre->bIsOrderSearch = true;
    MainActions::runIfEnabled(*this, "actiFind");
    // The order window clears it after its search; a search that never ran leaves none.
    if (frmOrdre)
        frmOrdre->bIsOrderSearch = false;
}

void TfrmMain::actiFindOrderNoExecute()
{
    // Sits on top of the ordinary order search: this flag narrows it to order numbers, and the
    // scope guard takes the flag down even if the search ends in an exception, so that the next
    // plain search isn't narrowed.
    TfrmOrdreSok::Husket().bOrderNoSearch = true;
    const auto clear = qScopeGuard([this] { TfrmOrdreSok::Husket().bOrderNoSearch = false; });
    actiFindOrderExecute();
}

void TfrmMain::actiFindCustomerExecute()
{
    // The customer window has to be in front first, because the shared search action is one and
    // the same for all windows. The article search below works the same way.
    actiKundeExecute();
    MainActions::runIfEnabled(*this, "actiFind");
}

void TfrmMain::actiFindItemExecute()
{
    actiVareExecute();
    MainActions::runIfEnabled(*this, "actiFind");
}

void TfrmMain::actiHuthcardExecute()
{
    // Hands over a borrowed pointer to the connection; the data module keeps ownership. Without a
    // data module a null pointer is passed on.
    VareSide::VisHuthcard(pnlMainDock, Maindatamodule ? Maindatamodule->dbMain.get() : nullptr);
}

void TfrmMain::actFiksReskontroFullExecute()
{
    // The order window is opened first and the data module is tested after that, so a module that
    // comes with the window is found.
    actiOrdreExecute();
    if (OrdreDataModule)
        OrdreDataModule->FiksReskontroFull();
}

void TfrmMain::dxbbKundelisteClick()
{
    // The action is enabled under the same condition, but that state is as old as the latest
    // refresh. The window in front may have changed since, so the test is made again here; the
    // appointment book below does likewise.
    if (frmKunde && ActiveGenericWindow() == frmKunde)
        frmKunde->PrintIt();
}

void TfrmMain::barBtnAvtalebokClick()
{
    if (frmAvtale && ActiveGenericWindow() == frmAvtale)
        frmAvtale->PrintIt();
}

void TfrmMain::dxbbFakturamottakClick()
{
    // The result of new isn't stored here: the lines below rely on the constructor putting the
    // window in frmFakturamottak. The window is a free-standing one, so one that is open but
    // covered has to be raised and given the focus as well as shown.
    if (!frmFakturamottak)
        new TfrmFakturamottak(this);
    frmFakturamottak->show();
    frmFakturamottak->raise();
    frmFakturamottak->activateWindow();
}

void TfrmMain::actiCutExecute()
{
    // A generic lambda, since the line edit and the two text editors have cut, copy and paste
    // under the same names but not from a common base class. The compiler makes one version for
    // each type.
    MainActions::onFocusedEditor([](auto *e) { e->cut(); });
}

void TfrmMain::actiCopyExecute()
{
    MainActions::onFocusedEditor([](auto *e) { e->copy(); });
}

void TfrmMain::actiPasteExecute()
{
    MainActions::onFocusedEditor([](auto *e) { e->paste(); });
}

void TfrmMain::actiHentMolvexFraNettExecute()
{
    TfrmHentMolvexFraNett dlg(this);
    platform::prompts().execDialog(dlg);
}

void TfrmMain::actiRunSqlExecute()
{
    TfrmSqlScript dlg(this);
    // Has to be set before the dialog is run, because execDialog returns only after the dialog has
    // closed.
    dlg.PrivPath = Installasjon().PrivPath;
    platform::prompts().execDialog(dlg);
}

void TfrmMain::actiBackupRestoreExecute()
{
    platform::showMessage(QStringLiteral(
        "Sikkerhetskopiering og tilbakeføring av sikkerhetskopier gjøres via tredjeparts "
        "programvarer som er laget for Microsoft Sql Server."));
}

void TfrmMain::actiVelgLayoutExecute()
{
    // A temporary controller between the dialog and the main window. It is filled with the present
    // skin and look before its signal is connected, so the filling doesn't apply anything. It is
    // declared before the dialog and so outlives it, which makes the reference held by the lambda
    // valid for the whole time the dialog is open.
    TLookAndFeelController look;
    look.SkinName = SkinName();
    // The main window's number is turned into the controller's enumeration without a check, so the
    // two must use the same values.
    look.LookKind = static_cast<TLookAndFeelController::Kind>(Look());
    // The chooser applies its choice at once.
    connect(&look, &TLookAndFeelController::changed, this, [this, &look] {
        guard([&] {
            ApplySkin(look.SkinName);
            ApplyLook(look.LookKind);
        });
    });
    TfrmVelgSkin dlg(&look, this);
    platform::prompts().execDialog(dlg);
}

void TfrmMain::actiHelpContentsExecute()
{
    MainActions::openAddress("Dokumentasjon");
}

void TfrmMain::actiWhatIsThisExecute()
{
    QAction *a = action(QStringLiteral("actiWhatIsThis"));
    // Qt switches a checkable action before it sends triggered, so this is the new state. Override
    // cursors are stacked, and each one set needs one restore; the alternating check mark keeps
    // them in pairs.
    if (a && a->isChecked()) {
        QGuiApplication::setOverrideCursor(Qt::WhatsThisCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

void TfrmMain::actiMailToTrevaskExecute()
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(Adresse("Epost"));
    // The subject is percent-encoded before it is added, as QUrlQuery expects values in encoded
    // form. For a shop called "A & B" the value handed over is "Molvex%20hos%20A%20%26%20B"; a
    // bare ampersand would end the subject and begin a new field.
    QUrlQuery q;
    // The shop's name is encoded, so that it cannot add fields to the mail.
    q.addQueryItem(QStringLiteral("subject"),
                   QString(QStringLiteral("Molvex hos ") + Innstill().IN_NAVN().text())
                       .toUtf8()
                       .toPercentEncoding());
    url.setQuery(q);
    platform::launcher().openUrl(url);
}

void TfrmMain::actiTrevaskInternetExecute()
{
    MainActions::openAddress("Hjemmeside");
}

void TfrmMain::actiSupportExecute()
{
    MainActions::openAddress("Fjernsupport");
}

void TfrmMain::actiRomnesHjemmesideExecute()
{
    MainActions::openAddress("Romnes");
}

void TfrmMain::actiUpartsExecute()
{
    MainActions::openAddress("Uparts");
}

void TfrmMain::actiNorgesdekkExecute()
{
    MainActions::openAddress("Norgesdekk");
}

// The order being edited is left first, and questions about it stay switched off until the dialog
// has been closed and destroyed. True for jobbknapper gives the job buttons, false the lines of an
// order. The window state has to be set before the dialog is shown.
void TfrmMain::VisStemplingNy(bool jobbknapper, bool maksimert)
{
    ForlatOrdre();
    OrdreHusket().AskQuestion = false;
    const auto paaIgjen = qScopeGuard([] { OrdreHusket().AskQuestion = true; });
    TfrmStemplingNy dlg(this);
    dlg.StempleKnappeJobber = jobbknapper;
    if (maksimert)
        dlg.setWindowState(Qt::WindowMaximized);
    platform::prompts().execDialog(dlg);
}

void TfrmMain::actiStemplingNyExecute()
{
    // The menu entries pass false for the window size; here the operating mode decides, so the
    // dialog fills the screen where the program runs as a time clock. The touch variant below uses
    // its own mode flag in the same way.
    VisStemplingNy(true, Driftsmodus().IsStempling);
}

void TfrmMain::actiStemplingNyTouchExecute()
{
    VisStemplingNy(false, Driftsmodus().IsStemplingTouch);
}

void TfrmMain::actiTerminateApplicationExecute()
{
    // Closing the window, as opposed to ending the program outright, sends it a close event, so
    // whatever it does or asks on closing also happens when this menu item is used.
    close();
}

void TfrmMain::Dagsoppgjr1Click()
{
    // The till type chooses the branch: 1 gives a message, 0 opens the ordinary dialog and 2 opens
    // it with the second argument true. For other values, such as -1 or 3, nothing happens; the
    // menu item is disabled for them too.
    const int type = Driftsmodus().EksternKasseType;
    if (type == 1) {
        platform::showMessage(
            QStringLiteral("Ved bruk av Duell kasse, så må dagsoppgjør gjøres på kassen!"));
        return;
    }
    // With the outside till of kind 2 that till settles the day; old settlements reprint.
    if ((type == 0 || type == 2) && Maindatamodule && Maindatamodule->dbMain)
        platform::guarded([&] {
            TfrmDagsoppgjorDialog dlg(*Maindatamodule->dbMain, type == 2, this);
            dlg.Execute();
        });
}

void TfrmMain::btnOmsPrDagClick()
{
    const QString today = platform::ShopClock::today().toString(QStringLiteral("yyyy-MM-dd"));
    // The prompt starts with today's date and writes into this variable. It is set back after a
    // cancel, since the prompt may have left a partly typed text in it.
    QString entered = today;
    // Cancelling goes on with the default date.
    if (!platform::prompts().inputText(QStringLiteral("Dato"),
                                       QStringLiteral("Angi dato yyyy-mm-dd"), entered, false))
        entered = today;
    // Spaces around the date are tolerated, but the text must match the pattern and be a real day:
    // 30 February gives an invalid date and ends in the message below.
    const QDate day = QDate::fromString(entered.trimmed(), QStringLiteral("yyyy-MM-dd"));
    const QString invalid = QStringLiteral("Ugyldig dato angitt! Angi dato i formatet yyyy-mm-dd!");
    if (!day.isValid() || !Maindatamodule || !Maindatamodule->dbMain) {
        platform::showMessage(invalid);
        return;
    }
    // Each order line counts with the delivered quantity times the price less the discount: 2
    // delivered at 500 with 10 percent off come to 2 * 500 * 0.9 = 900, for decimal columns. Only
    // orders with a status above 3 are included. The day is passed as a parameter and not pasted
    // into the statement; the upper limit is the start of the next day, itself excluded.
    QVariant sum;
    try {
        // The whole day, its last second included (invoice times may carry fractions).
        sum = Maindatamodule->dbMain->scalar(
            QStringLiteral("select sum((ol_levert*ol_pris) * ((100-ol_rabattprosent)/100)) "
                           "from ordre, ordrelinje where ol_or_id = or_id and or_status > 3 "
                           "and or_fakturadato >= :dag::date and or_fakturadato < :dag::date + 1"),
            {{QStringLiteral("dag"), day.toString(Qt::ISODate)}});
    } catch (const platform::DatabaseError &) {
        platform::showMessage(invalid);
        return;
    }
    // In SQL the sum over no rows is null and not zero, so a day without sales has to be turned
    // into 0 here and is shown as 0.00.
    const double total = sum.isNull() ? 0.0 : sum.toDouble();
    // Repeats the date as the user typed it. The amount has two decimals and a point whatever the
    // language of the machine: 1234.5 is shown as 1234.50.
    platform::showMessage(entered.trimmed() +
                          QStringLiteral(" er det registrert omsetning på totalt kr.: ") +
                          QString::number(total, 'f', 2));
}

void TfrmMain::dxbbDekkhotellClick()
{
    // The window works on the tyre-hotel datasets of the shop's data module.
    if (!Maindatamodule || !Maindatamodule->tblDHAvtale || !Maindatamodule->dbMain)
        return;
    VisDekkhotellVindu();
}

void TfrmMain::dxbbFjernsupportClick()
{
    // The path and the file name are joined as they stand, so the program path must end in a
    // separator. An empty path is ruled out before the file is looked for, because the bare name
    // would otherwise be searched for in the current folder. Without the local tool the support
    // page is opened instead.
    const QString tool = Installasjon().ProgramPath + QStringLiteral("support.exe");
    if (!Installasjon().ProgramPath.isEmpty() && QFile::exists(tool))
        platform::launcher().start(tool, {}, Installasjon().ProgramPath, false);
    else
        MainActions::openAddress("Supportside");
}
