/*
 * Takes payment for the current order by cash, card, Vipps, key locker or another payment form,
 * and books it as rows on the order. FormShow computes the amount due into dTotAmount; the amount
 * edits feed OppdaterSummer, which derives dRestAmount and decides which buttons are open. The
 * payment buttons call the terminal or service first and book in a transaction afterwards, so an
 * approved card is held in Private until it is stored. Settings, terminal and clients come through
 * TOrdrebetalingMiljo, which can be replaced with SetMiljo. FormShow must have run before the
 * amounts mean anything.
 */
#include "frmOrdrebetaling.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "platform/Conversions.h"
#include "orders/OrdreDataModule.h"
#include "payments/Belopstekst.h"
#include "payments/VippsV2.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/pause.h"
#include "platform/prompt.h"
#include "services/Sharebox.h"
#include "terminal/BankterminalZOppgjor.h"
#include "terminal/BaxiBankTerminal.h"
#include "terminal/FlexBibliotek.h"
#include "terminal/OrdrebetalingTerminal.h"
#include "terminal/frmBankterminalTransaction.h"
#include "terminal/SteriaPAYBankTerminal.h"
#include "terminal/TerminalKomponenter.h"
#include "ui_frmOrdrebetaling.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardItemModel>
#include <QTextStream>
#include <QTimer>
#include <QTreeView>
#include <cmath>

using namespace platform;

// ---- the default environment: the main window's flags and settings

int TOrdrebetalingMiljo::Bankterminaltype() const
{
    // A missing setting gives 0, which is outside the types 1 to 4 that GetBankPayment handles, so
    // no card payment is attempted.
    return Innstill().IN_BANKTERMINAL().intOr(0);
}
TBankterminal *TOrdrebetalingMiljo::Bankterminal()
{
    // Null until a dialog has attached itself in its constructor or in SetMiljo; the payment
    // methods treat null as no terminal.
    return Dialog ? &Dialog->Terminal() : nullptr;
}
TPointTilkobling TOrdrebetalingMiljo::PointTilkobling() const
{
    TPointTilkobling t;
    t.flexIP = Driftsmodus().bFlexIP;
    const TOrdrebetalingInnstillinger v = Innstillinger();
    t.ip = v.flexIp.trimmed();
    // An empty or non-numeric port becomes 0.
    t.port = v.flexPort.trimmed().toInt();
    t.bibliotek = TFlexBibliotek::Bibliotekssti(t.flexIP, platform::installationFolder());
    t.dokPath = Installasjon().DokPath;
    return t;
}
TSharebox *TOrdrebetalingMiljo::Sharebox()
{
    return &ShareboxKlient();
}

TOrdrebetalingInnstillinger TOrdrebetalingMiljo::Innstillinger() const
{
    TOrdrebetalingInnstillinger v;
    // Without the data module all settings stay empty, and FormShow then hides the key locker
    // button, which needs four of them filled.
    if (!Maindatamodule)
        return v;
    const TInnstill i = Innstill();
    v.navn = i.IN_NAVN().text();
    v.flexIp = i.IN_FLEXIP_IP().text();
    v.flexPort = i.IN_FLEXIP_PORT().text();
    v.shareboxBruker = i.IN_SHAREBOX_USER().text();
    v.shareboxPassord = i.IN_SHAREBOX_PASSWORD();
    v.shareboxSesjon = i.IN_SHAREBOX_SESSION_ID();
    v.shareboxBetalingstype = i.IN_SHAREBOX_PAYMENTTYPE().text();
    v.vippsUrl = i.IN_VIPPS_URL().text();
    v.vippsBruker = i.IN_VIPPS_USER().text();
    v.vippsPassord = i.IN_VIPPS_PASSWORD();
    return v;
}

namespace {

// The wait cursor while a terminal loads or opens.
struct Timeglass
{
    // Override cursors form a stack, so this can be nested inside Opptatt's wait cursor: each
    // destructor takes off one level.
    Timeglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Timeglass() { QApplication::restoreOverrideCursor(); }
};

double round2(double v)
{
    // Removes binary remainders, so that the tests of dRestAmount against 0 hold. 0.3 - (0.1 +
    // 0.2) is about -0.00000000000000006 and comes out as 0.
    return std::round(v * 100) / 100;
}

// Every amount the dialog shows is the shop's money format.
QString fmt(double v)
{
    return Belopstekst(v);
}

// An amount edit: empty, a lone sign or separator counts as 0.
double belop(const QLineEdit *e)
{
    QString t = e->text().trimmed();
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    // The narrow no-break space, which some locales use between groups. With the other
    // replacements "−1 234,5" is read as -1234.5.
    t.remove(QChar(0x202F));
    // The shop's own minus sign, as the amounts shown carry it.
    t.replace(QChar(0x2212), QLatin1Char('-'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Text that is no number counts as 0 instead of raising an error, because this runs while the
    // clerk is still typing.
    return ok ? v : 0;
}

// The change given from the cash tendered: the cash taken (tendered plus change) is whole
// kroner, the rest of the amount due to whole kroner becoming the order's rounding.
double vekslepenger(double kontant, double rest)
{
    // The rest is negative when too much was tendered. Cash 500 and rest -120.40 leave 379.60,
    // rounded to 380, so the result is 380 - 500 = -120: 120 kroner go back and 0.40 is left as
    // rounding.
    return TOrdreDataModule::Kontantbelop(kontant + rest) - TOrdreDataModule::Kontantbelop(kontant);
}

QString utenBlanke(const QString &s)
{
    QString t = s;
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    // Keeps the last eight digits, which drops a country code: "+47 12 34 56 78" becomes
    // "12345678".
    return t.right(8).trimmed();
}

} // namespace

struct TfrmOrdrebetaling::Private
{
    TOrdrebetalingMiljo defaultMiljo;
    // Never null: SetMiljo falls back to defaultMiljo.
    TOrdrebetalingMiljo *miljo = &defaultMiljo;
    int annenBfId = 0;      // the payment form chosen under "Annet:", 0 when none
    bool forberedt = false; // FormShow has run for this showing
    // Set while code writes to the edits or the payment form list, so that their change signals do
    // not run the handlers meant for the clerk's input.
    bool oppdaterer = false;
    QStandardItemModel *betalingsformer = nullptr; // "Annet:": name and id
    std::unique_ptr<TOrdrebetalingTerminal> terminal;
    // A card payment the terminal approved in this showing, not yet booked.
    bool kortGodkjent = false;
    // These two have meaning while kortGodkjent is true. They outlive the payment step, which
    // resets iIssuerId when it ends.
    double godkjentBelop = 0;
    int godkjentIssuer = -1;
};

TfrmOrdrebetaling &TfrmOrdrebetaling::Felles(QWidget *eier)
{
    // One dialog is shared and reused while the owner stays the same. The QPointer turns null when
    // the dialog is deleted, here or by its parent, and a new one is then made.
    static QPointer<TfrmOrdrebetaling> felles;
    if (felles && felles->parentWidget() != eier)
        delete felles.data();
    if (!felles)
        felles = new TfrmOrdrebetaling(eier);
    return *felles;
}


TfrmOrdrebetaling::TfrmOrdrebetaling(QWidget *parent)
    : QDialog(parent), ui(new Ui::frmOrdrebetaling), d(std::make_unique<Private>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmOrdrebetaling"));
    // The default environment finds the card terminal through this pointer, so it must be set
    // before a payment is tried.
    d->defaultMiljo.Dialog = this;
    d->terminal = std::make_unique<TOrdrebetalingTerminal>(*this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedWidth(600);

    // Digits with an optional sign and two decimals; both decimal separators are taken,
    // and the group separators and the minus sign of an amount the dialog put there.
    auto *validator = new QRegularExpressionValidator(
        QRegularExpression(
            QStringLiteral("[-\\x{2212}]?[\\d \\x{00A0}\\x{202F}]{0,13}([.,]\\d{0,2})?")),
        this);
    for (QLineEdit *e : {ui->Bet1Belop, ui->Bet2Belop, ui->Bet3Belop, ui->BetVippsBelop}) {
        e->setValidator(validator);
        // Set before textChanged is connected, so the starting zero does not run BelopChange.
        e->setText(QStringLiteral("0"));
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!d->oppdaterer)
                guarded([this] { BelopChange(); });
        });
        // An emptied amount shows "0" again.
        connect(e, &QLineEdit::editingFinished, this, [e] {
            if (e->text().trimmed().isEmpty())
                e->setText(QStringLiteral("0"));
        });
    }
    // The payment forms drop down with their names and ids.
    d->betalingsformer = new QStandardItemModel(0, 2, this);
    d->betalingsformer->setHorizontalHeaderLabels(
        {QStringLiteral("Betalingsform"), QStringLiteral("Id")});
    auto *liste = new QTreeView(ui->cxAnnenBetLookup);
    liste->setRootIsDecorated(false);
    liste->setAllColumnsShowFocus(true);
    ui->cxAnnenBetLookup->setModel(d->betalingsformer);
    ui->cxAnnenBetLookup->setView(liste);
    // The header has its two columns only after the view has been given the model, so the resize
    // modes have to be set after setView.
    liste->header()->setStretchLastSection(false);
    liste->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    liste->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    connect(ui->cxAnnenBetLookup, &QComboBox::currentIndexChanged, this, [this] {
        if (!d->oppdaterer)
            guarded([this] { cxAnnenBetLookupChange(); });
    });
    auto click = [this](QPushButton *b, void (TfrmOrdrebetaling::*handler)()) {
        // Each button's handler runs inside guarded, so an exception from the database or the
        // terminal does not leave the slot.
        connect(b, &QPushButton::clicked, this,
                [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    click(ui->btnBetalAltKontant, &TfrmOrdrebetaling::btnBetalAltKontantClick);
    click(ui->btnBetalAltKort, &TfrmOrdrebetaling::btnBetalAltKortClick);
    click(ui->btnBetalAltSharbox, &TfrmOrdrebetaling::btnBetalAltSharboxClick);
    click(ui->btnTerminal, &TfrmOrdrebetaling::btnTerminalClick);
    click(ui->btnOk, &TfrmOrdrebetaling::btnOkClick);
    click(ui->btnVipps, &TfrmOrdrebetaling::btnVippsClick);
    click(ui->btnLesBonuskort, &TfrmOrdrebetaling::btnLesBonuskortClick);
    // Cancel goes through the overridden reject, the same way as Escape, so both meet the question
    // about a card already charged.
    connect(ui->btnCancel, &QPushButton::clicked, this, &TfrmOrdrebetaling::reject);
    if (Maindatamodule) {
        // Settings and payment forms can change while the dialog is open. LesValgPaaNytt ignores
        // the signal unless the dialog is prepared and visible.
        connect(Maindatamodule, &TMaindatamodule::settingsChanged, this,
                [this] { guarded([this] { LesValgPaaNytt(); }); });
        connect(Maindatamodule, &TMaindatamodule::referenceTableChanged, this,
                [this](const QString &table) {
                    if (table == QLatin1String("BETALINGSFORM"))
                        guarded([this] { LesValgPaaNytt(); });
                });
    }
}

TfrmOrdrebetaling::~TfrmOrdrebetaling()
{
    // The drivers were given this dialog as their owner, so they are released while it and its
    // controls still exist.
    PointBankTerminal.reset();
    PayPointBankterminal.reset();
    BaxiBankTerminal.reset();
    BaxiDotNetBankTerminal.reset();
    // The corner is static and outlives the dialog, so the position FormShow stored is withdrawn
    // here.
    TfrmBankterminalTransaction::iOrdrebetalingTop = -1;
    TfrmBankterminalTransaction::iOrdrebetalingLeft = -1;
    delete ui;
}

void TfrmOrdrebetaling::SetMiljo(TOrdrebetalingMiljo *miljo)
{
    // The environment is not owned here: the caller keeps it alive for as long as it is set. Null
    // brings back the default one.
    d->miljo = miljo ? miljo : &d->defaultMiljo;
    d->miljo->Dialog = this;
}

TBankterminal &TfrmOrdrebetaling::Terminal()
{
    return *d->terminal;
}

void TfrmOrdrebetaling::CreatePointBankTerminal()
{
    // Unlike the other drivers this one is built anew on each call, with the connection settings
    // read again. The old driver is released before the new one opens.
    PointBankTerminal.reset();
    // Loading and opening take the terminal some seconds.
    Timeglass venter;
    const TPointTilkobling t = d->miljo->PointTilkobling();
    auto drv = std::make_unique<TPointBankTerminal>(
        this, Installasjon().ProgramPath + QStringLiteral("config.ini"),
        QStringLiteral("BankTerminal"), t);
    // A failed opening is shown but the driver is still kept, so the caller cannot take its mere
    // presence as a sign of an open terminal.
    const int status = drv->Open();
    if (drv->OpenFeilet(status))
        showMessage(QStringLiteral("xx %1  %2")
                        .arg(status)
                        .arg(TPointBankTerminal::GetErrorMessage(status)));
    PointBankTerminal = std::move(drv);
}

void TfrmOrdrebetaling::PointZOppgjor()
{
    // With no driver loaded the settlement is run by the general function without one. The other
    // three terminal types follow the same pattern below.
    if (PointBankTerminal)
        PointBankTerminal->PointZOppgjor();
    else
        BankterminalZOppgjor(nullptr, Installasjon().DokPath);
}

void TfrmOrdrebetaling::CreatePayPointBankTerminal()
{
    // A driver once opened is kept and reused.
    if (PayPointBankterminal)
        return;
    Timeglass venter;
    // Without its file the terminal runs on the control's own settings.
    const QString ini = Installasjon().PrivPath + QStringLiteral("SteriaPAY.ini");
    auto drv = std::make_unique<TSteriaPAYBankTerminal>(
        this, QFileInfo(ini).isFile() ? ini : QString(), QStringLiteral("CONFIG"));
    drv->Open();
    Pause::wait(700);
    // Stored last, after the opening and the pause; if Open throws, the member stays null and the
    // next call tries again.
    PayPointBankterminal = std::move(drv);
}

namespace {

// "Baxi.ini" of the workstation's folder, else of the program folder.
QString baxiIni()
{
    const QString priv = Installasjon().PrivPath + QStringLiteral("Baxi.ini");
    return QFileInfo(priv).isFile() ? priv
                                    : Installasjon().ProgramPath + QStringLiteral("Baxi.ini");
}

} // namespace

bool TfrmOrdrebetaling::CreateBaxiBankTerminal()
{
    Timeglass venter;
    if (!BaxiBankTerminal)
        BaxiBankTerminal = std::make_unique<TBaxiBankTerminal>(
            this, baxiIni(), QStringLiteral("TERMINAL"), Installasjon().PrivPath);
    // The driver object is made once and kept, while the connection is opened again whenever it is
    // found inactive.
    if (!BaxiBankTerminal->Aktiv())
        BaxiBankTerminal->OpenTerminal();
    return true;
}

bool TfrmOrdrebetaling::CreateBaxiDotNetBankTerminal()
{
    Timeglass venter;
    if (!BaxiDotNetBankTerminal)
        BaxiDotNetBankTerminal = std::make_unique<TBaxiDotNetBankTerminal>(
            this, baxiIni(), QStringLiteral("TERMINAL"), Installasjon().PrivPath);
    if (BaxiDotNetBankTerminal->BaxiCtrl->IsOpen())
        return true;
    // Here the return value tells whether the terminal is open: already open, or opened now with
    // result 1.
    return BaxiDotNetBankTerminal->OpenTerminal() == 1;
}

void TfrmOrdrebetaling::PayPointZOppgjor()
{
    if (PayPointBankterminal)
        PayPointBankterminal->PayPointZOppgjor(Installasjon().DokPath);
    else
        BankterminalZOppgjor(nullptr, Installasjon().DokPath);
}

void TfrmOrdrebetaling::BaxiZOppgjor()
{
    if (BaxiBankTerminal)
        BaxiBankTerminal->BaxiZOppgjor(Installasjon().DokPath);
    else
        BankterminalZOppgjor(nullptr, Installasjon().DokPath);
}

void TfrmOrdrebetaling::BaxiDotNetZOppgjor()
{
    if (BaxiDotNetBankTerminal)
        BaxiDotNetBankTerminal->BaxiDotNetZOppgjor(Installasjon().DokPath);
    else
        BankterminalZOppgjor(nullptr, Installasjon().DokPath);
}

bool TfrmOrdrebetaling::KortGodkjent() const
{
    return d->kortGodkjent;
}

void TfrmOrdrebetaling::HoldGodkjentKort(double belop)
{
    // Keeps what the terminal approved so that it can still be booked if the storing fails. The
    // issuer is copied because Opptatt resets iIssuerId to -1 when the step ends; Ok() later books
    // the card with this copy instead of charging it again.
    d->kortGodkjent = true;
    d->godkjentBelop = belop;
    d->godkjentIssuer = iIssuerId;
    {
        const bool var = d->oppdaterer;
        // Keeps the setText below from running BelopChange; OppdaterSummer is called once at the
        // end instead. The old value is put back because the flag may already be set by a caller.
        d->oppdaterer = true;
        ui->Bet1Belop->setText(fmt(belop));
        d->oppdaterer = var;
    }
    // The amount is charged, so it may no longer be edited; FormShow unlocks it for the next
    // showing.
    ui->Bet1Belop->setReadOnly(true);
    bOkToEnd = true;
    OppdaterSummer();
}

namespace {

TOrdreDataModule &modul(TOrdreDataModule *om)
{
    TOrdreDataModule *m = om ? om : OrdreDataModule;
    // The payment methods start here, so without an open order row they stop with an error before
    // any money moves or any row is written.
    if (!m || !m->tblOrdre || !m->tblOrdre->isActive() || m->tblOrdre->isEmpty())
        throw Error(QStringLiteral("Det er ingen ordre å ta betalt for."));
    return *m;
}

Connection &dbMain()
{
    if (!Maindatamodule || !Maindatamodule->dbMain)
        throw Error(QStringLiteral("Databasen er ikke tilkoblet."));
    return *Maindatamodule->dbMain;
}

// The order's status and text columns written behind the current row, which is then
// read again.
struct Ordre
{
    TOrdreDataModule &om;
    Field &h(const char *name) { return om.tblOrdre->fieldByName(QString::fromLatin1(name)); }
    int id() { return h("OR_ID").asInteger(); }
    int status() { return h("OR_STATUS").asInteger(); }
    void refresh()
    {
        // A row that is being edited is left alone, as reading it again would lose the edit.
        if (om.tblOrdre->state() == DatasetState::Browse)
            om.tblOrdre->refreshRecord();
    }
    void settStatus(int status)
    {
        // Written directly to the database, as part of the caller's transaction when there is one.
        // A rollback undoes it there but not in the row already read, so a retry has to refresh
        // before it trusts status().
        dbMain().exec(QStringLiteral("update ordre set or_status = :s where or_id = :id"),
                      {{QStringLiteral("s"), status}, {QStringLiteral("id"), id()}});
        refresh();
    }
    QString kunde(const char *name)
    {
        Query *k = om.qryOrdreKunde;
        // No customer, no open query and an unknown column all give an empty text, so callers test
        // for empty and nothing else.
        if (!k || !k->isActive() || k->isEmpty())
            return QString();
        Field *f = k->findField(QString::fromLatin1(name));
        return f ? f->asString() : QString();
    }
};

// The controls of a payment step are disabled while it runs and come back on every way
// out, with the card issuer forgotten.
struct Opptatt
{
    TfrmOrdrebetaling &dlg;
    explicit Opptatt(TfrmOrdrebetaling &d) : dlg(d)
    {
        // The disabled state also blocks the keyboard: reject() returns while btnCancel is
        // disabled, and btnOkClick while gbFordelt is. Escape and Enter therefore cannot interrupt
        // a running card payment.
        for (QWidget *w :
             {static_cast<QWidget *>(dlg.ui->btnCancel), static_cast<QWidget *>(dlg.ui->gbAlt),
              static_cast<QWidget *>(dlg.ui->gbFordelt),
              static_cast<QWidget *>(dlg.ui->gbLesBonuskort)})
            w->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Opptatt()
    {
        // Reset on success, refusal and exception alike, so the issuer of one card cannot be
        // booked on a later payment. HoldGodkjentKort has taken its copy by then.
        dlg.iIssuerId = -1;
        for (QWidget *w :
             {static_cast<QWidget *>(dlg.ui->btnCancel), static_cast<QWidget *>(dlg.ui->gbAlt),
              static_cast<QWidget *>(dlg.ui->gbFordelt),
              static_cast<QWidget *>(dlg.ui->gbLesBonuskort)})
            w->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
};

} // namespace

int TfrmOrdrebetaling::Execute()
{
    // Prepares before the dialog appears, so an error such as a missing order returns Rejected
    // without showing a window. showEvent then sees forberedt and does not prepare again.
    d->forberedt = false;
    if (!guarded([this] { FormShow(); }))
        return QDialog::Rejected;
    return prompts().execDialog(*this);
}

void TfrmOrdrebetaling::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (d->forberedt)
        return;
    // Shown without Execute: prepare now, and close at once when that fails.
    if (!guarded([this] { FormShow(); }))
        QTimer::singleShot(0, this, [this] { QDialog::reject(); });
}

void TfrmOrdrebetaling::done(int r)
{
    // Both accept and reject end here. Clearing the flag makes the next showing compute its
    // amounts afresh.
    d->forberedt = false;
    // Whatever was posted, the order shows its balance after it.
    guarded([this] { etterPostering(); });
    QDialog::done(r);
}

void TfrmOrdrebetaling::etterPostering()
{
    TOrdreDataModule *om = m_om ? m_om : OrdreDataModule;
    // Returns quietly where modul() would throw, since the dialog must be able to close without an
    // order.
    if (!om || !om->tblOrdre || !om->tblOrdre->isActive() || om->tblOrdre->isEmpty())
        return;
    Ordre{*om}.refresh();
    om->CalcTotals();
}

void TfrmOrdrebetaling::FormShow()
{
    TOrdreDataModule &om = modul(m_om);
    Ordre o{om};
    TOrdrebetalingMiljo &m = *d->miljo;

    const bool vipps = Driftsmodus().bVippsActive && m.KanVipps();
    const TOrdrebetalingInnstillinger inn = m.Innstillinger();
    // The key locker needs its client and all four settings; one empty setting hides the button.
    const bool sharebox = m.Sharebox() && !inn.shareboxBruker.isEmpty() &&
                          !inn.shareboxPassord.isEmpty() && !inn.shareboxSesjon.isEmpty() &&
                          !inn.shareboxBetalingstype.isEmpty();
    const bool terminal = Driftsmodus().bBankterminalActive;
    ui->gbVipps->setVisible(vipps);
    ui->btnBetalAltSharbox->setVisible(sharebox);
    ui->BetVippsBelop->setEnabled(true);
    ui->btnVipps->setEnabled(true);
    // Terminal type 2 is the one GetBonusRegistration accepts.
    ui->gbLesBonuskort->setVisible(Driftsmodus().UlmaroStyrt && m.Bankterminaltype() == 2);

    // The choices of "Annet:" (till payment forms only).
    struct Oppdaterer
    {
        // Held until FormShow returns or throws, so the setText calls below do not reach
        // BelopChange and the state is set in one go by OppdaterSummer.
        bool &b;
        explicit Oppdaterer(bool &x) : b(x) { b = true; }
        ~Oppdaterer() { b = false; }
    } vakt(d->oppdaterer);
    // Cleared before the list is filled, as FyllBetalingsformer would otherwise select the form of
    // the previous showing again.
    d->annenBfId = 0;
    FyllBetalingsformer();

    // Provisional payments of an earlier showing go; captured Vipps payments stay.
    SlettForeloepige(om, o.id());

    // Read after the provisional rows are deleted, so it counts what is really paid. An order
    // without payments gives 0.
    const double betalt =
        dbMain()
            .scalar(QStringLiteral(
                        "select coalesce(sum(be_belop), 0) from betaling where be_or_id = :id"),
                    {{QStringLiteral("id"), o.id()}})
            .toDouble();
    if (!om.memOrdreTotal->isActive() || om.memOrdreTotal->isEmpty())
        om.CalcTotals();
    double total = 0;
    if (om.memOrdreTotal->isActive() && !om.memOrdreTotal->isEmpty())
        total = om.memOrdreTotal->fieldByName(QStringLiteral("SUM_INKL_MVA")).asFloat();
    // What is still due, not the order total: 1000 with 400 already paid by Vipps gives 600. It is
    // negative when the customer is to have money back.
    dTotAmount = round2(total - betalt);

    VisTilBetaling();

    // An approved card belongs to one showing. These are cleared before the amounts are set and
    // the buttons decided.
    d->kortGodkjent = false;
    d->godkjentBelop = 0;
    d->godkjentIssuer = -1;
    ui->Bet1Belop->setReadOnly(false);
    ui->Bet1Belop->setText(QStringLiteral("0"));
    ui->Bet2Belop->setText(QStringLiteral("0"));
    ui->Bet3Belop->setText(QStringLiteral("0"));
    // The Vipps field proposes the full amount due but is not part of the sum in OppdaterSummer;
    // it takes effect when the payment has gone through and lowers dTotAmount.
    ui->BetVippsBelop->setText(vipps ? fmt(dTotAmount) : QStringLiteral("0"));
    iIssuerId = -1;
    ui->btnTerminal->setVisible(terminal);
    // With an active terminal OK starts closed, and BelopChange opens it when no card amount is
    // entered or the card is already approved.
    bOkToEnd = !terminal;
    bOkToEndVipps = false;
    OppdaterSummer();

    adjustSize();
    if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    // The terminal's status window opens below and to the right of the dialog's corner.
    TfrmBankterminalTransaction::iOrdrebetalingTop = y() + 250;
    TfrmBankterminalTransaction::iOrdrebetalingLeft = x() + 350;
    // The clerk types the cash the customer hands over, and Enter confirms.
    ui->Bet2Belop->setFocus();
    // Selected, so the first digit typed replaces the 0.
    ui->Bet2Belop->selectAll();
    // Set last: if anything above throws, the dialog still counts as unprepared.
    d->forberedt = true;
}

void TfrmOrdrebetaling::FyllBetalingsformer()
{
    const bool var = d->oppdaterer;
    d->oppdaterer = true;
    // Puts the flag back to what it was and not simply to false, because FormShow calls this with
    // the flag already set and needs it to stay so.
    const auto igjen = qScopeGuard([this, var] { d->oppdaterer = var; });
    const int valgt = d->annenBfId;
    d->betalingsformer->removeRows(0, d->betalingsformer->rowCount());
    // The blank first row means no other payment form, so index 0 and annenBfId 0 belong together.
    d->betalingsformer->appendRow({new QStandardItem(), new QStandardItem()});
    // Ids from 7 to 99 are left out. The forms this dialog uses itself, 1, 2, 100 and 200, pass
    // the filter when they are in the table.
    QSqlQuery q = dbMain().exec(QStringLiteral(
        "select bf_id, bf_navn from betalingsform where (bf_id < 7 or bf_id > 99) order by bf_id"));
    int at = 0;
    while (q.next()) {
        auto *navn = new QStandardItem(q.value(1).toString());
        // The combo box reads its data from the first column, so the id is stored on the name item
        // as well as shown in the second column.
        navn->setData(q.value(0).toInt(), Qt::UserRole);
        d->betalingsformer->appendRow({navn, new QStandardItem(q.value(0).toString())});
        if (valgt != 0 && q.value(0).toInt() == valgt)
            at = d->betalingsformer->rowCount() - 1;
    }
    ui->cxAnnenBetLookup->setCurrentIndex(at);
    // If the chosen form has disappeared from the table the choice falls back to blank, and the
    // amount beside it no longer counts. It is set here because the change handler is held off by
    // oppdaterer.
    d->annenBfId = at > 0 ? valgt : 0;
}

void TfrmOrdrebetaling::LesValgPaaNytt()
{
    if (!d->forberedt || !isVisible())
        return;
    TOrdrebetalingMiljo &m = *d->miljo;
    const bool vipps = Driftsmodus().bVippsActive && m.KanVipps();
    if (!vipps && ui->gbVipps->isVisible()) {
        const bool var = d->oppdaterer;
        d->oppdaterer = true;
        // An amount in a hidden group could not be seen or corrected by the clerk, so it is
        // cleared when Vipps is switched off.
        ui->BetVippsBelop->setText(QStringLiteral("0"));
        d->oppdaterer = var;
    }
    ui->gbVipps->setVisible(vipps);
    ui->btnTerminal->setVisible(Driftsmodus().bBankterminalActive);
    FyllBetalingsformer();
    OppdaterSummer();
}

void TfrmOrdrebetaling::VisTilBetaling()
{
    const QString a = fmt(dTotAmount);
    ui->btnBetalAltKontant->setText(QStringLiteral("          Betal kr. ") + a +
                                    QStringLiteral(" kontant."));
    ui->btnBetalAltKort->setText(QStringLiteral("       Betal kr. ") + a +
                                 QStringLiteral(" med kort."));
    ui->btnBetalAltSharbox->setText(QStringLiteral("      Betal kr. ") + a);
    ui->btnLesBonuskort->setText(QStringLiteral("     Les bonuskort med kr. ") + a);
}

void TfrmOrdrebetaling::OppdaterSummer()
{
    double sum = belop(ui->Bet1Belop) + belop(ui->Bet2Belop);
    // The third amount counts when a payment form is chosen for it, which is also the condition
    // for booking it.
    if (d->annenBfId != 0)
        sum += belop(ui->Bet3Belop);
    ui->Totalt->setText(fmt(sum));
    // Positive is still missing, negative is change. With 750 due, 500 on card and 300 in cash the
    // sum is 800 and the rest -50.
    dRestAmount = round2(dTotAmount - sum);
    ui->RestSum->setText(fmt(dRestAmount));
    // The whole amount must be covered before the card is sent to the terminal, and an approved
    // card cannot be sent again.
    ui->btnTerminal->setEnabled(dRestAmount <= 0 && !d->kortGodkjent);
    ui->btnBetalAltKort->setEnabled(!d->kortGodkjent);
    // Two conditions: the amounts cover what is due, and no card amount is waiting for the
    // terminal.
    ui->btnOk->setEnabled(dRestAmount <= 0 && bOkToEnd);
}

void TfrmOrdrebetaling::BelopChange()
{
    // With an active terminal a card amount must be approved there before OK opens; without one
    // the clerk's own figure is enough.
    bOkToEnd = d->kortGodkjent || !Driftsmodus().bBankterminalActive || belop(ui->Bet1Belop) == 0;
    OppdaterSummer();
}

void TfrmOrdrebetaling::cxAnnenBetLookupChange()
{
    // The blank row has no id of its own, so it is recognised by its empty text.
    d->annenBfId = ui->cxAnnenBetLookup->currentText().isEmpty()
                       ? 0
                       : ui->cxAnnenBetLookup->currentData(Qt::UserRole).toInt();
    BelopChange();
}

void TfrmOrdrebetaling::btnBetalAltKontantClick()
{
    TOrdreDataModule &om = modul(m_om);
    Ordre o{om};
    // Payment and rounding are stored together. accept() comes after the commit, so a failure
    // leaves the dialog open with neither of them stored.
    Transaction tx(dbMain());
    om.PostPaymentFromOrdreBetaling(dTotAmount, o.id(), 1, -1);
    om.LagreKontantavrunding(o.id());
    tx.commit();
    accept();
}

void TfrmOrdrebetaling::btnBetalAltKortClick()
{
    TOrdreDataModule &om = modul(m_om);
    Ordre o{om};
    Opptatt opptatt(*this);
    int issuer = -1;
    if (Driftsmodus().bBankterminalActive) {
        // The terminal is asked before anything is booked, and no transaction is open while the
        // customer uses it.
        if (!GetBankPayment(dTotAmount, 0, pbCash)) {
            showMessage(QStringLiteral("Kortbetaling feilet!"));
            // The base method is called directly, since the override returns at once while Opptatt
            // has btnCancel disabled. done() still runs and refreshes the order.
            QDialog::reject();
            return;
        }
        issuer = iIssuerId;
        const bool var = d->oppdaterer;
        d->oppdaterer = true;
        // The card has paid the full amount. If the booking below fails, Ok() books from these
        // edits, and leftover cash or other amounts would then be added to it.
        ui->Bet2Belop->setText(QStringLiteral("0"));
        ui->Bet3Belop->setText(QStringLiteral("0"));
        d->oppdaterer = var;
        HoldGodkjentKort(dTotAmount);
    }
    Transaction tx(dbMain());
    o.settStatus(3);
    SlettForeloepige(om, o.id());
    om.PostPaymentFromOrdreBetaling(dTotAmount, o.id(), 2, issuer);
    tx.commit();
    o.refresh();
    accept();
}

void TfrmOrdrebetaling::btnTerminalClick()
{
    TOrdreDataModule &om = modul(m_om);
    Ordre o{om};
    Opptatt opptatt(*this);
    const double kort = belop(ui->Bet1Belop);
    // A card amount above what is due is a cash withdrawal: with 500 due and 700 on the card, 200
    // is handed out.
    const double kontantUt = kort > dTotAmount ? kort - dTotAmount : 0;
    bOkToEnd = GetBankPayment(kort, kontantUt, pbCash);
    OppdaterSummer();
    if (!bOkToEnd) {
        showMessage(QStringLiteral("Kortbetaling ble avvist!"));
        QDialog::reject();
        return;
    }
    // Before the transaction, so an approved card survives a failed booking and can be stored
    // later with OK.
    HoldGodkjentKort(kort);
    const int id = o.id();
    Transaction tx(dbMain());
    if (o.status() < 3)
        o.settStatus(3);
    // Deleted inside the transaction, so a failed booking also brings the old provisional rows
    // back.
    SlettForeloepige(om, id);
    if (kort != 0)
        om.PostPaymentFromOrdreBetaling(kort, id, 2, iIssuerId);
    if (const double v = belop(ui->Bet2Belop); v != 0)
        om.PostPaymentFromOrdreBetaling(v, id, 1, -1);
    if (const double v = belop(ui->Bet3Belop); v != 0 && d->annenBfId != 0)
        om.PostPaymentFromOrdreBetaling(v, id, d->annenBfId, -1);
    // The overpaid part is booked as negative cash, which makes the rows add up. With 500 due, 700
    // on card and no cash the rest is -200, the cash row -200 and the total 500.
    if (dRestAmount != 0)
        om.PostPaymentFromOrdreBetaling(vekslepenger(belop(ui->Bet2Belop), dRestAmount), id, 1, -1);
    om.LagreKontantavrunding(id);
    tx.commit();
    o.refresh();
    accept();
}

void TfrmOrdrebetaling::SlettForeloepige(TOrdreDataModule &om, int orId)
{
    (void)orId;
    om.DeletePayment();
}

bool TfrmOrdrebetaling::Ok()
{
    TOrdreDataModule &om = modul(m_om);
    Ordre o{om};
    // The change handed back is what is stored and printed: the cash taken is whole
    // kroner, so the question names that amount, not the rest before rounding, and there
    // is no question where no cash goes back.
    const double tilbake = vekslepenger(belop(ui->Bet2Belop), dRestAmount);
    // Small differences are rounding and not change: 499.80 due and 500 in cash leave -0.20, but
    // 499.80 rounds to 500, so tilbake is 0 and no question is asked. A no returns before anything
    // is written.
    if (std::abs(dRestAmount) > 0.04 && tilbake != 0) {
        const Button b = prompts().message(
            MessageKind::Confirmation,
            QStringLiteral("Vil du utbetale kr. ") + fmt(std::abs(tilbake)) +
                QStringLiteral(" i kontanter til kunde?"),
            Button::Yes | Button::No, Button::Yes, QStringLiteral("Utbetale vekslepenger"));
        if (b != Button::Yes)
            return false;
    }
    const int id = o.id();
    // All rows or none: a payment that cannot be stored leaves the dialog open.
    Transaction tx(dbMain());
    // A card the terminal approved earlier in this showing is booked with its issuer.
    if (d->kortGodkjent) {
        o.refresh(); // a refused booking rolled the status back behind the row
        if (o.status() < 3)
            o.settStatus(3);
    }
    SlettForeloepige(om, id);
    // Without an approved card the issuer is unknown and -1 is stored.
    if (const double v = belop(ui->Bet1Belop); v != 0)
        om.PostPaymentFromOrdreBetaling(v, id, 2, d->kortGodkjent ? d->godkjentIssuer : -1);
    if (const double v = belop(ui->Bet2Belop); v != 0)
        om.PostPaymentFromOrdreBetaling(v, id, 1, -1);
    if (const double v = belop(ui->Bet3Belop); v != 0 && d->annenBfId != 0)
        om.PostPaymentFromOrdreBetaling(v, id, d->annenBfId, -1);
    if (std::abs(dRestAmount) > 0.01)
        om.PostPaymentFromOrdreBetaling(tilbake, id, 1, -1);
    // Runs after the payment rows and in the same transaction, so rows and rounding are stored or
    // undone together.
    om.LagreKontantavrunding(id);
    tx.commit();
    accept();
    return true;
}

void TfrmOrdrebetaling::btnOkClick()
{
    // Enter reaches the default button even while a step is running.
    if (ui->btnOk->isEnabled() && ui->gbFordelt->isEnabled())
        Ok();
}

void TfrmOrdrebetaling::btnCancelClick()
{
    TOrdreDataModule &om = modul(m_om);
    // Takes an order that a payment step had moved above status 2 back to 2; a lower status is
    // left as it is.
    Ordre o{om};
    if (o.status() > 2)
        o.settStatus(2);
}

void TfrmOrdrebetaling::reject()
{
    if (!ui->btnCancel->isEnabled())
        return;
    // The card is charged but no row is stored, so leaving has to be confirmed, with No as the
    // default answer. After a No the amount is still held and OK can book it.
    if (d->kortGodkjent &&
        !askYesNo(QStringLiteral("Kortet er belastet med kr. %1, men betalingen er ikke "
                                 "lagret. Vil du likevel avbryte?")
                      .arg(fmt(d->godkjentBelop)),
                  Button::No))
        return;
    // Guarded, so the dialog also closes when the status cannot be written, for instance when
    // there is no order.
    guarded([this] { btnCancelClick(); });
    QDialog::reject();
}

// ---- the card terminal

namespace {

void lagreKvittering(TOrdreDataModule &om, int type, const QString &kvittering)
{
    Ordre o{om};
    // The drivers other than SteriaPAY write the receipt into an order that can still
    // change.
    if (type != 2 && o.status() > 2)
        o.settStatus(2);
    try {
        // The savepoint confines a failed update to itself, so the connection can still be used to
        // book the payment.
        withSavepoint(dbMain(), [&] {
            const QString gammel =
                dbMain()
                    .scalar(QStringLiteral("select or_faktfritekst from ordre where or_id = :id"),
                            {{QStringLiteral("id"), o.id()}})
                    .toString();
            // The line break is added when the order already has text. That text is read from the
            // database and not from the row, which may be older.
            const QString tekst =
                gammel.isEmpty() ? kvittering : QStringLiteral("\r\n") + kvittering;
            dbMain().exec(QStringLiteral("update ordre set or_faktfritekst = "
                                         "coalesce(or_faktfritekst, '') || :tekst::text "
                                         "where or_id = :id"),
                          {{QStringLiteral("tekst"), tekst}, {QStringLiteral("id"), o.id()}});
        });
        o.refresh();
    } catch (const DatabaseError &) {
        // The receipt is kept in the document folder instead, and the payment goes on.
        const QString name = QStringLiteral("Bankterminal_kl_") +
                             platform::ShopClock::time().toString(QStringLiteral("hhmmss")) +
                             QStringLiteral("_Ordrenr_") + o.h("OR_ORDRENUMMER").asString() +
                             QStringLiteral(".txt");
        // Named by time and order number; order 1234 at 14:25:30 gives
        // Bankterminal_kl_142530_Ordrenr_1234.txt.
        QFile f(QDir(Installasjon().DokPath).filePath(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Text))
            QTextStream(&f) << kvittering;
    }
}

} // namespace

bool TfrmOrdrebetaling::GetBankPayment(double CollectedAmount, double RemainingCollect,
                                       TPaybackOption SelectedPayBackOption)
{
    TOrdreDataModule &om = modul(m_om);
    Ordre o{om};
    TOrdrebetalingMiljo &m = *d->miljo;
    const int type = m.Bankterminaltype();
    TBankterminal *drv = m.Bankterminal();
    const bool kjentType = type >= 1 && type <= 4;
    bool klar = true;
    // The driver is asked whether it is ready when the terminal is active and the type is one it
    // knows. If it is not ready the payment ends here, with the order back at status 2 or below.
    if (Driftsmodus().bBankterminalActive && kjentType)
        klar = drv && drv->Klar(type);
    if (!klar) {
        if (o.status() > 2)
            o.settStatus(2);
        return false;
    }
    if (!drv || !kjentType)
        return false;

    // Rounded and not cut off: 19.99 * 100 is 1998.9999999999998 in floating point, which a plain
    // cast would turn into 1998 øre.
    const qint64 innsamlet = std::llround(CollectedAmount * 100);
    const qint64 kontant = std::llround(RemainingCollect * 100);
    TTerminalTransaksjon kind = TTerminalTransaksjon::Kjop;
    // The sign chooses the transaction: a negative amount is a return, and a cash part above 0.01
    // makes it a purchase with cash back.
    if (SelectedPayBackOption == pbCash && CollectedAmount < 0)
        kind = TTerminalTransaksjon::Retur;
    else if (SelectedPayBackOption == pbCash && std::abs(RemainingCollect) > 0.01)
        kind = TTerminalTransaksjon::KjopMedKontant;
    // The terminal gets a positive amount in øre, and kind carries the direction: -250.00 is sent
    // as a return of 25000. For a purchase with cash back the amount includes the cash, so 700
    // with 200 out is 70000 and 20000.
    const qint64 belopOre = kind == TTerminalTransaksjon::Retur ? -innsamlet : innsamlet;
    const qint64 kontantOre = kind == TTerminalTransaksjon::KjopMedKontant ? kontant : 0;

    if (type == 2) {
        Pause::wait(1000);
        // Empties the receipt left from an earlier payment, so that the text read after Betal
        // belongs to this one.
        drv->TomKvittering();
    } else if (type >= 3) {
        Pause::wait(2000);
        drv->TomKvittering();
    }
    // A driver made for this payment goes on every way out.
    struct Ferdig
    {
        TBankterminal &t;
        int type;
        // Declared before Betal, so it runs also when Betal or the authorisation question below
        // throws, and otherwise after the receipt has been read.
        ~Ferdig() { t.Ferdig(type); }
    } ferdig{*drv, type};
    const bool godkjent = drv->Betal(type, kind, belopOre, kontantOre, o.h("OR_AN_ID").asString());
    if (type == 1 && drv->UseBackupSolution() && CollectedAmount > drv->AuthorizeThreshold()) {
        const Button b = prompts().message(
            MessageKind::Confirmation,
            QStringLiteral("Beløp over %1- krever autorisasjon (tlf. %2). Er autorisasjon OK ?")
                .arg(drv->AuthorizeThreshold())
                .arg(drv->AuthorizePhoneNumber()),
            Button::Yes | Button::No, Button::Yes, QString());
        // Thrown instead of returning false: neither the receipt nor the payment is stored, and
        // the caller stops before its booking.
        if (b != Button::Yes)
            throw Error(QStringLiteral("Reserveløsning avbrutt pga. manglende autorisasjon"));
    }
    const QString kvittering = drv->Kvittering();
    if (!kvittering.isEmpty()) {
        // The issuer is read when there is a receipt; otherwise iIssuerId keeps its value, which
        // is -1 at the start of a step. The receipt is stored whether or not the payment was
        // approved.
        iIssuerId = drv->IssuerID();
        lagreKvittering(om, type, kvittering);
    }
    return godkjent;
}

bool TfrmOrdrebetaling::GetBonusRegistration(double CollectedAmount, double RemainingCollect,
                                             TPaybackOption SelectedPayBackOption)
{
    (void)RemainingCollect;
    (void)SelectedPayBackOption;
    TOrdreDataModule &om = modul(m_om);
    Ordre o{om};
    TOrdrebetalingMiljo &m = *d->miljo;
    if (m.Bankterminaltype() != 2)
        return false;
    TBankterminal *drv = m.Bankterminal();
    if (!drv || !drv->Klar(2)) {
        if (o.status() > 2)
            o.settStatus(2);
        return false;
    }
    Pause::wait(2000);
    drv->TomKvittering();
    // The amount is sent without its sign, so an order with money due back registers the same
    // figure as a sale.
    const bool resultat = drv->Bonusregistrering(std::llabs(std::llround(CollectedAmount * 100)),
                                                 o.h("OR_AN_ID").asString());
    const QString kvittering = drv->Kvittering();
    if (!kvittering.isEmpty()) {
        iIssuerId = drv->IssuerID();
        lagreKvittering(om, 2, kvittering);
    }
    return resultat;
}

void TfrmOrdrebetaling::btnLesBonuskortClick()
{
    const Button b = prompts().message(
        MessageKind::Confirmation,
        QStringLiteral("Trykk Ja for å lese av kundens bonuskort. Pass på at kunde trekker "
                       "bonuskortet, og ikke bankkortet!"),
        Button::Yes | Button::No, Button::Yes, QStringLiteral("Lese bonuskort"));
    if (b != Button::Yes)
        return;
    // Made after the question, so a No leaves the controls untouched.
    Opptatt opptatt(*this);
    // True means that a bank card was drawn and charged. No payment row is written here; the
    // message asks the clerk to enter it under "Annet".
    if (Driftsmodus().bBankterminalActive && GetBonusRegistration(dTotAmount, 0, pbCash))
        showMessage(QStringLiteral("Kunde har trekt bankkort i stedet for bonuskort! ") +
                    QStringLiteral("\r\r") +
                    QStringLiteral("Betalingen er gått gjennom! For å fullføre salget, må du "
                                   "bruker betaling ") +
                    QStringLiteral("\"Annet\"") +
                    QStringLiteral(" nederst, og der velge bankkort og skrive inn korrekt "
                                   "totalbeløp!"));
}

// ---- Vipps

bool TfrmOrdrebetaling::BetalMedVipps()
{
    TOrdreDataModule &om = modul(m_om);
    Ordre o{om};
    TOrdrebetalingMiljo &m = *d->miljo;
    const double vipps = belop(ui->BetVippsBelop);
    const TOrdrebetalingInnstillinger inn = m.Innstillinger();
    std::unique_ptr<TVippsKlient> klient = m.LagVippsKlient(
        inn.vippsUrl.trimmed(), inn.vippsBruker.trimmed(), inn.vippsPassord.trimmed());
    // The environment could not supply a client; nothing has been charged or changed yet.
    if (!klient)
        return false;

    const bool refusjon = vipps < 0;
    // A refund takes the reference that an earlier capture stored in or_rekvnr. A capture makes a
    // new one from order number and time: order 1234 at 14:25:30 gives 1234T142530.
    const QString referanse =
        refusjon ? o.h("OR_REKVNR").asString()
                 : o.h("OR_ORDRENUMMER").asString() + QStringLiteral("T") +
                       platform::ShopClock::time().toString(QStringLiteral("hhmmss"));
    QString telefon;
    // The number on the order goes before the one on the customer. With neither, telefon stays
    // empty.
    if (const QString sms = o.h("OR_SMS").asString(); !sms.isEmpty())
        telefon = utenBlanke(sms);
    else if (const QString mob = o.kunde("KU_MOBIL"); !mob.isEmpty())
        telefon = utenBlanke(mob);
    const QString butikk = m.Innstillinger().navn.trimmed();

    bool ok = false;
    QString feil;
    // The whole dialog is closed to input while the service is called, so no second payment can be
    // started. Exceptions are caught below so that it is opened again.
    setEnabled(false);
    try {
        ok = refusjon
                 ? klient->Refund(telefon, QString(), QStringLiteral("Refundering ved ") + butikk,
                                  -vipps)
                 : klient->Capture(telefon, referanse, QStringLiteral("Kjøp ved ") + butikk, vipps);
        if (ok) {
            VippsData.Telefonnummer = klient->PhoneNumber();
            VippsData.Referanse = klient->ReceiptText();
            VippsData.Ordrenummer = referanse;
        }
    } catch (const SilentAbort &) {
        // A silent abort ends the attempt without a message; other exceptions are shown once the
        // dialog is enabled again.
        ok = false;
    } catch (const std::exception &e) {
        ok = false;
        feil = errorText(e);
    }
    klient.reset();
    setEnabled(true);
    bOkToEndVipps = ok;
    // No card amount is waiting for the terminal, so it does not hold OK back. OppdaterSummer
    // still demands that the rest is covered.
    if (belop(ui->Bet1Belop) == 0)
        bOkToEnd = true;
    OppdaterSummer();
    if (!feil.isEmpty()) {
        showError(feil);
        return false;
    }
    if (!ok)
        return false;

    // Closed once the money has moved, whether or not the storing below succeeds, so the same
    // payment is not taken twice. FormShow opens them for the next showing.
    ui->BetVippsBelop->setEnabled(false);
    ui->btnVipps->setEnabled(false);
    const QString tillegg =
        (o.h("OR_FAKTFRITEKST").asString().isEmpty() ? QString() : QStringLiteral("\r\n\r\n")) +
        QStringLiteral("Vippset til telefonnummer: ") + VippsData.Telefonnummer +
        QStringLiteral("\r\n") + QStringLiteral("Vipps betalingsreferanse: ") +
        VippsData.Referanse + QStringLiteral("\r\n") + QStringLiteral("Intern referanse: ") +
        referanse;
    // The money has moved: the payment is stored once, with a text, so that deleting the
    // provisional payments keeps it, and it counts as paid from here on.
    const double betalt = TVippsV2::AmountInOre(vipps) / 100.0;
    const QString tekst =
        (QStringLiteral("Vipps ") + (refusjon ? VippsData.Referanse : referanse)).left(255);
    try {
        // The reference, the text on the order and the payment row are stored together or not at
        // all.
        Transaction tx(dbMain());
        dbMain().exec(QStringLiteral("update ordre set or_rekvnr = :rekvnr, or_faktfritekst = "
                                     "coalesce(or_faktfritekst, '') || :fritekst::text "
                                     "where or_id = :ordreid"),
                      {{QStringLiteral("rekvnr"), referanse},
                       {QStringLiteral("fritekst"), tillegg},
                       {QStringLiteral("ordreid"), o.id()}});
        if (betalt != 0)
            dbMain().exec(
                QStringLiteral("insert into betaling (be_or_id, be_bf_id, be_belop, be_dato, "
                               "be_statuskode, be_ko_id, be_tekst) values (:ordreid, 100, "
                               ":belop, statement_timestamp()::timestamp, 0, -1, :tekst)"),
                {{QStringLiteral("ordreid"), o.id()},
                 {QStringLiteral("belop"), betalt},
                 {QStringLiteral("tekst"), tekst}});
        tx.commit();
    } catch (const std::exception &e) {
        // The transfer cannot be undone by a rollback, so the message gives the amount and
        // reference the clerk needs to register it by hand.
        showError(QStringLiteral("Vipps-betalingen på kr. %1 er gjennomført (referanse %2), men "
                                 "ble ikke lagret: %3")
                      .arg(fmt(betalt), referanse, errorText(e)));
        return false;
    }
    o.refresh();
    om.CalcTotals();
    // The stored part no longer counts as due: 1000 less 400 leaves 600, the figure FormShow would
    // compute from the rows on a new showing.
    dTotAmount = round2(dTotAmount - betalt);
    VisTilBetaling();
    OppdaterSummer();
    // Exactly covered, so the order is finished without another click. If change is due the clerk
    // still confirms with OK.
    if (dRestAmount == 0)
        Ok();
    return true;
}

void TfrmOrdrebetaling::btnVippsClick()
{
    BetalMedVipps();
}

// ---- the key locker

bool TfrmOrdrebetaling::ReserverNokkelskap()
{
    TOrdreDataModule &om = modul(m_om);
    Ordre o{om};
    TOrdrebetalingMiljo &m = *d->miljo;
    TSharebox *sb = m.Sharebox();
    if (!sb)
        return false;
    const QString sms = o.h("OR_SMS").asString();
    const QString mobil = o.kunde("KU_MOBIL");
    const QString regnr = o.h("OR_BILREGNR").asString();
    // One phone number is enough, from the order or the customer, but the registration number is
    // required, as the reservation is named by it.
    if ((sms.isEmpty() && mobil.isEmpty()) || regnr.isEmpty()) {
        prompts().message(MessageKind::Error,
                          QStringLiteral("Det må være fylt ut et mobilnummer på enten kunden "
                                         "eller ordren, samt regnummer på ordren før du kan "
                                         "reservere plass i skapet"),
                          Button::Ok, Button::Ok, QStringLiteral("Sharebox feilmelding!"));
        return false;
    }
    const QString sesjon = m.Innstillinger().shareboxSesjon;
    const QStringList linjer = sb->GetShareboxAvailableReservation(sesjon);
    // The first line is the reservation id or an error text; the next three are subscription,
    // place and drawer. value() gives an empty text for a missing line, so a short answer does not
    // read outside the list.
    const QString reservasjon = linjer.value(0);
    if (reservasjon.contains(QLatin1String("Sharebox errorcode"))) {
        prompts().message(MessageKind::Error, reservasjon, Button::Ok, Button::Ok,
                          QStringLiteral("Sharebox feilmelding!"));
        return false;
    }
    // A service that did not answer is not a full cabinet: the clerk would send the
    // customer away for nothing.
    if (reservasjon.isEmpty() && !sb->Besvart()) {
        prompts().message(MessageKind::Error,
                          QStringLiteral("Fikk ikke svar fra Sharebox. Sjekk "
                                         "internettforbindelsen og prøv igjen."),
                          Button::Ok, Button::Ok, QStringLiteral("Sharebox feilmelding!"));
        return false;
    }
    if (reservasjon.isEmpty()) {
        prompts().message(MessageKind::Warning, QStringLiteral("Skapet er fullt!"), Button::Ok,
                          Button::Ok, QStringLiteral("Sharebox"));
        return false;
    }
    const QString abonnement = linjer.value(1), sted = linjer.value(2), skuff = linjer.value(3);
    // The order's number is used before the customer's, and the country code is added here because
    // the message is sent to this number.
    const QString nummer =
        Conversions::MakeValidPhoneNoWithCountryCode(sms.isEmpty() ? mobil : sms);
    const QString merke =
        dbMain()
            .scalar(QStringLiteral("select bm.bm_navn from bilmodell bd join bilmerke bm on "
                                   "bm.bm_id = bd.bd_bm_id where bd.bd_id = :id"),
                    {{QStringLiteral("id"), o.h("OR_BD_ID").asInteger()}})
            .toString();
    const QString navn =
        regnr + QStringLiteral(" - ") + merke + QStringLiteral(" - ") + o.kunde("KU_NAVN");
    // The payment request is for whole kroner: 499.50 is sent as 500.
    const double beloep = std::round(dTotAmount);
    const QString q = QStringLiteral("\"");
    const Button svar = prompts().message(
        MessageKind::Confirmation,
        QStringLiteral("Vil du reservere plass for UTLEVERING av nøkkel til kunde i skapet ") + q +
            sted + q + QStringLiteral(" i skuff nr. ") + skuff +
            QStringLiteral(", og sende betalingsoppfordring via ") +
            QStringLiteral("Sharebox og reservasjonen til: ") + nummer + QStringLiteral("?") +
            QStringLiteral("\n\n") + QStringLiteral("NB! husk at mobilnummeret må ha landskode!"),
        Button::Yes | Button::No, Button::Yes, QStringLiteral("Sharebox"));
    // Up to this point the service has only been asked for a vacant place; the reservation and the
    // payment request are sent after a yes.
    if (svar != Button::Yes)
        return false;
    bool betalingstype = false;
    const int leverandor =
        m.Innstillinger().shareboxBetalingstype.toInt(&betalingstype);
    // A payment type setting that is no number is sent as 0.
    if (!sb->ReserveShareboxAvailableReservationWithPayment(sesjon, abonnement, reservasjon, navn,
                                                            QStringLiteral("out"), nummer,
                                                            betalingstype ? leverandor : 0, beloep))
        return false;

    const QString linje =
        platform::ShopClock::now().toString(QStringLiteral("dd.MM.yyyy hh:mm")) +
        QStringLiteral(" - reservasjon utlevering: ") + reservasjon + QStringLiteral(" i skap ") +
        q + sted + q + QStringLiteral(" og skuff nr. ") + skuff +
        QStringLiteral(", og sendt betalingsoppfordring via Sharebox og reservasjonen til: ") +
        nummer + QStringLiteral(".");
    // The new line is put in front of the internal text, so the latest reservation is read first.
    dbMain().exec(QStringLiteral("update ordre set or_internfritekst = :linje::text || "
                                 "E'\\r\\n' || coalesce(or_internfritekst, '') where or_id = :id"),
                  {{QStringLiteral("linje"), linje}, {QStringLiteral("id"), o.id()}});
    o.refresh();
    // btnBetalAltSharboxClick books with form 200, so that row must be in place first. A repeated
    // insert does nothing.
    dbMain().exec(QStringLiteral("insert into betalingsform (bf_id, bf_navn) values (200, "
                                 "'Betales via Sharebox') on conflict (bf_id) do nothing"));
    return true;
}

void TfrmOrdrebetaling::btnBetalAltSharboxClick()
{
    // The booking starts after the reservation has gone through; every refusal or error there
    // leaves the payments and the dialog as they were.
    if (!ReserverNokkelskap())
        return;
    TOrdreDataModule &om = modul(m_om);
    Ordre o{om};
    Transaction tx(dbMain());
    // The provisional rows are replaced by one row for the full amount due, in the same
    // transaction.
    SlettForeloepige(om, o.id());
    om.PostPaymentFromOrdreBetaling(dTotAmount, o.id(), 200, -1);
    tx.commit();
    o.refresh();
    accept();
}
