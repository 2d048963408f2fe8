// The order's customer panel: layout, binding, modes and the picker's hand-over.

#include "frmOrdrekunde.h"
#include "OrdreHusket.h"
#include "OrdrekundeKatalog.h"

#include "OrdreDataModule.h"
#include "OrdreEpost.h"
#include "customers/KundeDataModule.h"
#include "customers/frmKunde.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "frmNyttPoststed.h"
#include "frmOrdrekundeListe.h"
#include "frmRedigerFritekstKunde.h"
#include "shared/BisnodeRating.h"
#include "platform/Conversions.h"
#include "shared/frmKundeSok.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/widgets/databinders.h"
#include "services/KundeSamtykke.h"
#include "ui_frmOrdrekunde.h"
#include "platform/utf8.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlQuery>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <exception>

using namespace platform;

// Lets the user pick, create and edit the invoice customer of an order, and shows the vehicle
// owner beside it. Its controls are bound to the header, customer and owner datasets of
// OrdreDataModule; the handlers change those datasets and the binders bring the result back to the
// screen. Typing in the customer field opens the picker, and its closed signal leads to
// dblcOrdreKundePropertiesCloseUp(), where the choice is written to the header. New and edit swap
// pnlKunde for pnlFakturamottaker, and save or cancel swap them back and read the rows again. In
// most handlers a missing data module means that nothing is done.
TfrmOrdrekunde *frmOrdrekunde = nullptr;
std::function<void(int kind, int id)> TfrmOrdrekunde::StandardSmsShow;

namespace {

// Turns text into capitals while it is typed. It listens to textEdited, which setText() does not
// emit, so the correction does not call itself and values loaded by code keep their case.
// setText() moves the cursor to the end, hence the restore: typing "b" between "A" and "C" gives
// "AbC" with the cursor at 2, and it is still at 2 after "ABC" is set.
void upperCase(QLineEdit *e)
{
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
        const QString u = t.toUpper();
        if (u != t) {
            const int pos = e->cursorPosition();
            e->setText(u);
            e->setCursorPosition(pos);
        }
    });
}

} // namespace

// Short cuts to the controls that the ui form creates, empty until build() has run. They own
// nothing.
struct TfrmOrdrekunde::Private
{
    QScrollArea *ScrollBox1 = nullptr;
    QWidget *Panel1 = nullptr;
    QLabel *lFakturaKunde = nullptr;
    QLineEdit *dblcOrdreKunde = nullptr;
    QLineEdit *dbedKundeNavn = nullptr;
    QWidget *pnlKunde = nullptr;
    QWidget *pnlFakturamottaker = nullptr;
    QWidget *pnlButtonsNy = nullptr;
    QLineEdit *dbtKunde = nullptr;
    QLabel *lPoststed = nullptr;
    QLabel *lPoststedEier = nullptr;
    TOppslagsliste *dblcOrdreBt = nullptr;
    TOppslagsliste *dblcKundeBt = nullptr;
    QComboBox *dblcOrdreLb = nullptr;
    QComboBox *dblcKundeLb = nullptr;
    TOppslagsliste *dblcRabattAvtaleDenneOrdre = nullptr;
    TOppslagsliste *dblcRabattAvtale = nullptr;
    QComboBox *dblcKundetype = nullptr;
    QLineEdit *dblcPoststed = nullptr;
    // Gathered in build(). Walked to show values again after a reload, and to commit text that is
    // still in a control before a row is stored or opened in another window.
    QList<FieldBinder *> binders;
    // Lists grouped by the choices they share, so that one read fills the order's list and the
    // customer's list alike.
    QList<QComboBox *> btCombos, lbCombos, kgCombos;
    bool inCloseUp = false;
};

TfrmOrdrekunde::TfrmOrdrekunde(QWidget *parent)
    : TfrmGenericEmpty(parent), ui(new Ui::frmOrdrekunde), d(new Private)
{
    setObjectName(QStringLiteral("frmOrdrekunde"));
    // The first panel made takes the global pointer; a later one leaves it alone. The destructor
    // clears it only for the panel it points to.
    if (!frmOrdrekunde)
        frmOrdrekunde = this;
    m_velg = std::make_unique<TfrmVelgOrdrekunde>();
    // The notice goes by the shop's own mail server, as the main window sends it.
    SendKredittsjekkEpost = [](const QString &text) {
        return OrdreEpost::SendKredittsjekkEpost(text);
    };
    BeOmKundeSamtykke = [](int kuId, const QString &mobil, const QString &navn) {
        return KundeSamtykke().BeOmKundeSamtykke(kuId, mobil, navn);
    };
    // The leading :: reaches the free function; without it the name would mean the member being
    // assigned here.
    GetBisnodeRating = [](const QString &orgnr, int &rating) {
        return ::GetBisnodeRating(orgnr, rating);
    };
    // The static hook is copied now, so it has to be set before the panel is made. A later change
    // to it does not reach this panel.
    SmsShow = StandardSmsShow;
    SettKatalogtjenester(*this);
    // build() comes first because the next two calls use the control pointers, the list groups and
    // the binders that it sets up.
    build();
    applySettings();
    fillLists();
    // The data module reaches the panel through this pointer; the destructor withdraws it.
    if (OrdreDataModule)
        OrdreDataModule->OrdrekundeView = this;
    // Show mode until a customer is edited.
    for (const char *n : {"bbtnSaveCustomer", "bbnEniro", "btnBisnodeKunde", "bbtnCancelCustomer",
                          "dbedKundeNavn", "pnlFakturamottaker", "dblcKundeBt", "dblcKundeLb"})
        SetControlVisible(QString::fromLatin1(n), false);
    // The search answers -1 when nothing was chosen. It is turned into an invalid QVariant, which
    // sbtnFindCustomerClick() takes as "leave the order as it is".
    FindCustomer = [this](const QString &idField) -> QVariant {
        TfrmKundeSok sok(this);
        const QVariant v = sok.Execute(idField);
        return v.toInt() == -1 ? QVariant() : v;
    };
    // Leaving the panel shows its top again, where the customer's name is.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *fra, QWidget *til) {
        // Moving between two controls inside the scroll box does not count as leaving. Focus going
        // to no widget at all, as when the application loses it, does, because til is null then.
        if (fra && d->ScrollBox1->isAncestorOf(fra) && !(til && d->ScrollBox1->isAncestorOf(til)))
            scrollTop();
    });
    connect(m_velg.get(), &TfrmVelgOrdrekunde::closed, this,
            [this] { guarded([this] { dblcOrdreKundePropertiesCloseUp(); }); });
}

TfrmOrdrekunde::~TfrmOrdrekunde()
{
    // The controls go after this panel's own data: what they report while they go
    // (a list closing, a hide) must reach nothing of it.
    for (TOppslagsliste *c : {d->dblcOrdreBt, d->dblcKundeBt, d->dblcRabattAvtaleDenneOrdre,
                              d->dblcRabattAvtale}) {
        // The list hooks hold this panel's pointer and use its private data, so they are emptied
        // before anything is torn down.
        if (c) {
            c->beforePopup = nullptr;
            c->afterPopup = nullptr;
        }
    }
    for (QObject *child : findChildren<QObject *>()) {
        // Cuts the signals and the event filter from child to panel. Child widgets are deleted by
        // the QWidget base, after the members of this class are gone, and a late signal or event
        // would otherwise run a handler on them.
        disconnect(child, nullptr, this, nullptr);
        child->removeEventFilter(this);
    }
    // The drop-down goes first, so that its closing reaches no half-destroyed panel.
    if (m_velg)
        disconnect(m_velg.get(), nullptr, this, nullptr);
    m_velg.reset();
    // Withdrawn only if it still points here, since a newer panel may have registered itself in
    // the meantime.
    if (OrdreDataModule && OrdreDataModule->OrdrekundeView == this)
        OrdreDataModule->OrdrekundeView = nullptr;
    if (frmOrdrekunde == this)
        frmOrdrekunde = nullptr;
    // Frees the generated struct of pointers only; the widgets are children of the panel and go
    // with it.
    delete ui;
}

void TfrmOrdrekunde::build()
{
    ui->setupUi(this);
    // Without a data module the sources stay null and the bindings below are skipped, so the form
    // is still laid out but shows no data.
    DataSource *dsOrdre = OrdreDataModule ? OrdreDataModule->dsOrdre : nullptr;
    DataSource *dsKunde = OrdreDataModule ? OrdreDataModule->dsOrdreKunde : nullptr;
    DataSource *dsEier = OrdreDataModule ? OrdreDataModule->dsOrdreBileier : nullptr;

    d->ScrollBox1 = ui->ScrollBox1;
    d->Panel1 = ui->Panel1;
    d->lFakturaKunde = ui->lFakturaKunde;
    d->dblcOrdreKunde = ui->dblcOrdreKunde;
    d->dbedKundeNavn = ui->dbedKundeNavn;
    d->pnlKunde = ui->pnlKunde;
    d->pnlFakturamottaker = ui->pnlFakturamottaker;
    d->pnlButtonsNy = ui->pnlButtonsNy;
    d->dbtKunde = ui->dbtKunde;
    d->lPoststed = ui->lPoststed;
    d->lPoststedEier = ui->lPoststedEier;
    d->dblcOrdreBt = ui->dblcOrdreBt;
    d->dblcKundeBt = ui->dblcKundeBt;
    d->dblcOrdreLb = ui->dblcOrdreLb;
    d->dblcKundeLb = ui->dblcKundeLb;
    d->dblcRabattAvtaleDenneOrdre = ui->dblcRabattAvtaleDenneOrdre;
    d->dblcRabattAvtale = ui->dblcRabattAvtale;
    d->dblcKundetype = ui->dblcKundetype;
    d->dblcPoststed = ui->dblcPoststed;
    // eventFilter() gets the clicks and the Alt+Down key of the customer field from here.
    d->dblcOrdreKunde->installEventFilter(this);
    // The mail buttons are small beside their addresses; the long caption may wrap.
    for (QToolButton *b : {ui->btnSendEpostEier, ui->btnSendEpost}) {
        b->setText(QStringLiteral("..."));
        b->setToolTip(QStringLiteral("Send e-post"));
    }
    ui->lblAlternativVarsling->setWordWrap(true);
    // The lists size to a few characters, not to their longest entry, so that the
    // panel keeps to its column of the order window without a sideways scroll.
    for (QComboBox *c : findChildren<QComboBox *>()) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(6);
    }

    using Handler = void (TfrmOrdrekunde::*)();
    // One table ties the plain push buttons to their handlers, so a new button of this kind needs
    // one more row and no connect call of its own.
    const std::pair<QPushButton *, Handler> knapper[] = {
        {ui->sbtnNewCustomer, &TfrmOrdrekunde::sbtnNewCustomerClick},
        {ui->sbtnFindCustomer, &TfrmOrdrekunde::sbtnFindCustomerClick},
        {ui->sbtnEditCustomer, &TfrmOrdrekunde::sbtnEditCustomerClick},
        {ui->bbtnSaveCustomer, &TfrmOrdrekunde::bbtnSaveCustomerClick},
        {ui->bbtnCancelCustomer, &TfrmOrdrekunde::bbtnCancelCustomerClick},
        {ui->bbnEniro, &TfrmOrdrekunde::bbnEniroClick},
        {ui->btnBisnodeKunde, &TfrmOrdrekunde::btnBisnodeKundeClick},
        {ui->sbSMS, &TfrmOrdrekunde::sbSMSClick},
        {ui->btnKredittsjekk, &TfrmOrdrekunde::btnKredittsjekkClick}};
    // The member pointer is copied with "h = h" because a structured binding cannot be captured by
    // its bare name before C++20. The copy also outlives the table, which is gone when build()
    // returns.
    for (const auto &[b, h] : knapper)
        connect(b, &QPushButton::clicked, this,
                [this, h = h] { guarded([this, h] { (this->*h)(); }); });
    connect(ui->iEniro, &QToolButton::clicked, this,
            [this] { guarded([this] { iEniroClick(); }); });
    connect(ui->btnSamtykke, &QPushButton::clicked, this,
            [this] { guarded([this] { btnSamtykkeClick(true); }); });
    connect(ui->btnSamtykke2, &QPushButton::clicked, this,
            [this] { guarded([this] { btnSamtykkeClick(false); }); });
    // Both mail buttons share one handler: true takes the owner's address, false the invoice
    // customer's.
    connect(ui->btnSendEpostEier, &QToolButton::clicked, this,
            [this] { guarded([this] { btnSendEpostClick(true); }); });
    connect(ui->btnSendEpost, &QToolButton::clicked, this,
            [this] { guarded([this] { btnSendEpostClick(false); }); });
    connect(d->dblcOrdreKunde, &QLineEdit::textEdited, this,
            [this](const QString &t) { guarded([this, t] { dblcOrdreKundeTextEdited(t); }); });
    // editingFinished comes on Enter or when focus leaves, so this lookup in the database does not
    // run for each key.
    connect(d->dblcPoststed, &QLineEdit::editingFinished, this,
            [this] { guarded([this] { dblcPoststedChange(); }); });

    // The controls and their fields.
    struct Binding
    {
        const char *control;
        DataSource *source;
        const char *field;
    };
    // Controls are found by object name, so a name here must match the form exactly; the compiler
    // does not catch a mismatch. dbtKunde is bound to the header's computed BilEierNavn and not to
    // the owner's row, which is why it needs its own refresh further down. The customer field
    // dblcOrdreKunde is absent: its text is set by hand through ShowCustomerName() and the picker.
    const Binding felt[] = {{"dbedKundeNavn", dsKunde, "KU_NAVN"},
                            {"dbtKunde", dsOrdre, "BilEierNavn"},
                            {"dbedEier_ku_adresse1", dsEier, "ku_adresse1"},
                            {"dbedEier_ku_adresse2", dsEier, "ku_adresse2"},
                            {"dbedEier_ku_po_id", dsEier, "ku_po_id"},
                            {"dbedEier_ku_telefon", dsEier, "ku_telefon"},
                            {"dbedEier_ku_mobil", dsEier, "ku_mobil"},
                            {"dbedEier_ku_epost", dsEier, "ku_epost"},
                            {"dbedEier_ku_id", dsEier, "ku_id"},
                            {"dbedEier_ku_orgnr", dsEier, "ku_orgnr"},
                            {"dbedOR_SMS", dsOrdre, "OR_SMS"},
                            {"dbedOR_EPOST", dsOrdre, "OR_EPOST"},
                            {"dbedKU_ADRESSE1", dsKunde, "KU_ADRESSE1"},
                            {"dbedKU_ADRESSE2", dsKunde, "KU_ADRESSE2"},
                            {"dblcPoststed", dsKunde, "KU_PO_ID"},
                            {"dbedKU_TELEFON", dsKunde, "KU_TELEFON"},
                            {"dbedKU_MOBIL", dsKunde, "KU_MOBIL"},
                            {"dbedKU_EPOST", dsKunde, "KU_EPOST"},
                            {"dbedKU_FAKTURA_EPOST", dsKunde, "KU_FAKTURA_EPOST"},
                            {"dbedKU_ID", dsKunde, "KU_ID"},
                            {"dbedKU_ORGNR", dsKunde, "KU_ORGNR"},
                            {"dbedKU_EFAKTURA_ADR", dsKunde, "KU_EFAKTURA_ADR"}};
    for (const Binding &b : felt)
        if (b.source)
            d->binders << bindLineEdit(findChild<QLineEdit *>(QString::fromLatin1(b.control)),
                                       b.source, QString::fromLatin1(b.field));
    // KU_SAMLEFAKTURA stands twice because two check boxes show the same field.
    const Binding bokser[] = {{"cbEier_ku_stop_pkk", dsEier, "ku_stop_pkk"},
                              {"cbEier_ku_stop_dm", dsEier, "ku_stop_dm"},
                              {"cbKU_SAMLEFAKTURA", dsKunde, "KU_SAMLEFAKTURA"},
                              {"cbKU_STOP_PKK", dsKunde, "KU_STOP_PKK"},
                              {"cbKU_STOP_DM", dsKunde, "KU_STOP_DM"},
                              {"cbKU_SAMLEFAKTURA2", dsKunde, "KU_SAMLEFAKTURA"}};
    for (const Binding &b : bokser)
        if (b.source)
            d->binders << bindCheckBox(findChild<QCheckBox *>(QString::fromLatin1(b.control)),
                                       b.source, QString::fromLatin1(b.field));
    if (dsEier)
        d->binders << bindMemo(ui->dbmEier_ku_fritekst, dsEier, QStringLiteral("ku_fritekst"));
    if (dsKunde)
        d->binders << bindMemo(ui->dbmKU_FRITEKST, dsKunde, QStringLiteral("KU_FRITEKST"));

    // Changes of what the vehicle's user sees are copied to the user fields on store.
    for (QLineEdit *e : {ui->dbedOR_SMS, ui->dbedOR_EPOST, ui->dbedKU_ADRESSE1, ui->dbedKU_ADRESSE2,
                         ui->dbedKU_TELEFON, ui->dbedKU_MOBIL, ui->dbedKU_EPOST, ui->dbedKU_ORGNR})
        connect(e, &QLineEdit::textEdited, this, [] {
            if (OrdreDataModule)
                OrdreDataModule->OppdaterBrukerIOrdre = true;
        });
    // The mobile number has two listeners: the loop above marks the user fields for copying, and
    // this one also records that the number itself was touched.
    connect(ui->dbedKU_MOBIL, &QLineEdit::textEdited, this, [] {
        if (OrdreDataModule)
            OrdreDataModule->bMobilChanged = true;
    });

    // The lists' bindings.
    d->btCombos = {d->dblcOrdreBt, d->dblcKundeBt};
    d->lbCombos = {d->dblcOrdreLb, d->dblcKundeLb};
    d->kgCombos = {d->dblcRabattAvtaleDenneOrdre, d->dblcRabattAvtale};
    // Adds nothing when the source is missing, so the binder list holds only real bindings.
    auto bindCombo = [this](QComboBox *c, DataSource *src, const char *field) {
        if (src)
            d->binders << bindComboBox(c, src, QString::fromLatin1(field));
    };
    bindCombo(d->dblcOrdreBt, dsOrdre, "OR_BT_ID");
    bindCombo(d->dblcOrdreLb, dsOrdre, "OR_LB_ID");
    bindCombo(d->dblcRabattAvtaleDenneOrdre, dsOrdre, "OR_KU_KG_ID");
    bindCombo(d->dblcKundeBt, dsKunde, "KU_BT_ID");
    bindCombo(d->dblcKundeLb, dsKunde, "KU_LB_ID");
    bindCombo(d->dblcRabattAvtale, dsKunde, "KU_KG_ID");
    bindCombo(d->dblcKundetype, dsKunde, "KU_KT_ID");

    // Payment terms are limited to the customer's credit days just before they open.
    for (TOppslagsliste *c : {d->dblcOrdreBt, d->dblcKundeBt}) {
        c->beforePopup = [this, c] {
            c->setStyleSheet(QString());
            // The limit has to be set before fillLists(), which copies the rows the table still
            // shows; the other way round the list would open with the old choices.
            if (Maindatamodule)
                Maindatamodule->SettGyldigeBetalingsbetingelser();
            fillLists();
        };
        c->afterPopup = [this] {
            // Lifts the limit that bbtnSaveCustomerClick() reads. That method forces terms 1 in
            // centrally managed mode when the value is below 10, and 100000 keeps it out of that
            // branch until some other code lowers it.
            OrdreHusket().iMaksDagerKreditt = 100000;
            markKunKontant();
        };
    }
    // Outside centrally managed mode an order's own agreement changes only through the
    // customer.
    d->dblcRabattAvtaleDenneOrdre->beforePopup = [this] {
        if (!OrdreDataModule || !OrdreDataModule->Context()->UlmaroStyrt())
            throw Error(S("Du må trykke \"Rediger\" knappen til venstre for å bytte "
                          "rabattavtale på en kunde!"));
        RabattavtalerInitPopup();
    };
    // The customer's own list carries no such refusal. Outside centrally managed mode
    // RabattavtalerInitPopup() returns at once and the list keeps what fillLists() put there.
    d->dblcRabattAvtale->beforePopup = [this] { RabattavtalerInitPopup(); };
    // currentIndexChanged also reports changes made by code, so the colour follows when another
    // order is shown and not just when the user picks new terms.
    connect(d->dblcOrdreBt, &QComboBox::currentIndexChanged, this,
            [this] { guarded([this] { markKunKontant(); }); });

    // The place names follow the postal codes shown.
    for (DataSource *src : {dsKunde, dsEier})
        if (src)
            connect(src, &DataSource::dataChanged, this, [this](Field *fld) {
                // A null field means that the whole row may have changed. Otherwise only the
                // postal code matters, compared without regard to case because the owner's fields
                // are named in small letters here: "ku_po_id" passes, "ku_mobil" does not.
                if (!fld ||
                    fld->name().compare(QLatin1String("KU_PO_ID"), Qt::CaseInsensitive) == 0)
                    guarded([this] { visPoststeder(); });
            });
    // The owner's name is computed from the header's owner: shown again with a new owner.
    if (dsEier)
        connect(dsEier, &DataSource::dataChanged, this, [this](Field *fld) {
            // A change in a single field does not bring another owner, so only whole-row changes
            // go on.
            if (fld)
                return;
            guarded([this] {
                // The computed name has to be thrown away before the binder reads it, or the
                // control would get the former owner's name again.
                if (OrdreDataModule->tblOrdre->isActive())
                    OrdreDataModule->tblOrdre->invalidateCalcFields();
                for (FieldBinder *b : d->binders)
                    if (b->widget() == d->dbtKunde)
                        b->refresh();
            });
        });
    d->dbtKunde->installEventFilter(this);
    for (QLabel *l : {ui->lblKU_FRITEKST, ui->lblEier_ku_fritekst}) {
        l->setCursor(Qt::PointingHandCursor);
        l->setToolTip(S("Rediger fritekst"));
        l->installEventFilter(this);
    }
}

// Fits the built form to the installation. It looks controls up by name and hides or enables them,
// so it has to run after build().
void TfrmOrdrekunde::applySettings()
{
    // The web directory is offered where the installation names one.
    ui->iEniro->setVisible(!Innstill().IN_NETTKATALOG_URL().text().trimmed().isEmpty());
    if (Innstill().IN_STORE_BOKSTAVER().value().toBool()) {
        for (const char *n : {"dblcOrdreKunde", "dbedKU_ADRESSE1", "dbedKU_ADRESSE2",
                              "dbedKU_TELEFON", "dbedKU_MOBIL", "dbedKundeNavn"})
            if (auto *e = findChild<QLineEdit *>(QString::fromLatin1(n)))
                upperCase(e);
    }
    auto *bisnode = findChild<QPushButton *>(QStringLiteral("btnBisnodeKunde"));
    // This decides only whether the button can be pressed: it needs both a user name and a stored
    // password. Whether it is seen is settled in the constructor and in showEvent().
    bisnode->setEnabled(!Innstill().IN_BISNODE_BRUKER().text().trimmed().isEmpty() &&
                        Maindatamodule &&
                        Innstill().IN_BISNODE_PASSORD_Satt());
    const bool ulmaro = OrdreDataModule && OrdreDataModule->Context()->UlmaroStyrt();
    // In centrally managed mode the block and collective-invoice boxes, the e-invoice address and
    // the consent buttons are taken away. The credit check button is shown or hidden by its
    // setting in this mode only; otherwise it stays as the form has it.
    if (ulmaro) {
        for (const char *n : {"cbEier_ku_stop_pkk", "cbEier_ku_stop_dm", "cbKU_SAMLEFAKTURA",
                              "cbKU_STOP_PKK", "cbKU_STOP_DM", "cbKU_SAMLEFAKTURA2",
                              "dbedKU_EFAKTURA_ADR", "lEfakturaAdr", "btnSamtykke", "btnSamtykke2"})
            if (auto *w = findChild<QWidget *>(QString::fromLatin1(n)))
                w->hide();
        findChild<QWidget *>(QStringLiteral("btnKredittsjekk"))
            ->setVisible(!Innstill().IN_BIZNODE_DM_URL().text().trimmed().isEmpty());
    }
}

// The choices of the lists, from their tables; the bound values are shown again.
void TfrmOrdrekunde::fillLists()
{
    // With no open database the lists keep what they hold. Callers need not check first.
    if (!Maindatamodule || !Maindatamodule->dbMain || !Maindatamodule->dbMain->isOpen())
        return;
    Connection &c = *Maindatamodule->dbMain;
    // Refills one list with the key as item data and the name as text. Signals are blocked because
    // clear() moves the current index to -1 and the first addItem() moves it to 0, and listeners
    // would take these moves for choices.
    auto fyll = [](QComboBox *cb, const QList<QPair<QVariant, QString>> &rader) {
        const QSignalBlocker blokk(cb);
        cb->clear();
        for (const auto &[id, navn] : rader)
            cb->addItem(navn, id);
    };
    // Expects a statement whose first column is the key and whose second is the text to show.
    auto les = [&c](const char *sql) {
        QList<QPair<QVariant, QString>> rader;
        QSqlQuery q = c.exec(QString::fromLatin1(sql));
        while (q.next())
            rader.append({q.value(0), q.value(1).toString()});
        return rader;
    };
    QList<QPair<QVariant, QString>> bt;
    Table *t = Maindatamodule->tblBetalingsbetingelse;
    // Reading the live table and not the database is what lets the limit set by beforePopup reach
    // the list. The query below is the fallback while the table is closed, and it offers all
    // terms.
    if (t && t->isActive()) {
        // The table's rows as its credit-day limit leaves them.
        const Field &id = t->fieldByName(QStringLiteral("BT_ID"));
        const Field &navn = t->fieldByName(QStringLiteral("BT_NAVN"));
        for (int r = 0; r < t->rowCount(); ++r)
            bt.append({t->valueAt(r, id), t->valueAt(r, navn).toString()});
    } else {
        bt = les("select bt_id, bt_navn from betalingsbetingelse order by bt_id");
    }
    for (QComboBox *cb : d->btCombos)
        fyll(cb, bt);
    const auto lb = les("select lb_id, lb_navn from leveringsbetingelse order by lb_id");
    for (QComboBox *cb : d->lbCombos)
        fyll(cb, lb);
    fillAvtaler();
    fyll(d->dblcKundetype, les("select kt_id, kt_navn from kundetype order by kt_navn"));
    // Refilling lost the selection, so the bound value of each list is shown again. Text fields
    // are left out, and what is being typed in them is not disturbed.
    for (FieldBinder *b : d->binders)
        if (qobject_cast<QComboBox *>(b->widget()))
            b->refresh();
    // The refill blocked currentIndexChanged, so the colour has to be set directly.
    markKunKontant();
}

// Fills the two agreement lists, for fillLists() and for a list about to open. It expects
// Maindatamodule to exist, which both callers have checked.
void TfrmOrdrekunde::fillAvtaler()
{
    QList<QPair<QVariant, QString>> rader;
    const bool sentral = OrdreDataModule && OrdreDataModule->Context()->UlmaroStyrt();
    Dataset *t = Maindatamodule ? Maindatamodule->tblRabattavtaler : nullptr;
    // The central table is used only in centrally managed mode and while it is open; otherwise the
    // installation's own customer groups are the choices. Both give the same pair of key and name.
    if (sentral && t && t->isActive()) {
        const Field &id = t->fieldByName(QStringLiteral("KG_ID"));
        const Field &navn = t->fieldByName(QStringLiteral("KG_NAVN"));
        for (int r = 0; r < t->rowCount(); ++r)
            rader.append({t->valueAt(r, id), t->valueAt(r, navn).toString()});
    } else {
        QSqlQuery q = Maindatamodule->dbMain->exec(
            QStringLiteral("select kg_id, kg_navn from kundegruppe order by kg_navn"));
        while (q.next())
            rader.append({q.value(0), q.value(1).toString()});
    }
    for (QComboBox *cb : d->kgCombos) {
        const QSignalBlocker blokk(cb);
        cb->clear();
        for (const auto &[id, navn] : rader)
            cb->addItem(navn, id);
    }
    // The cast gives null for a control that is not a combo box, and kgCombos holds no null, so
    // just the agreement lists are refreshed.
    for (FieldBinder *b : d->binders)
        if (d->kgCombos.contains(qobject_cast<QComboBox *>(b->widget())))
            b->refresh();
}

void TfrmOrdrekunde::RabattavtalerInitPopup()
{
    if (!OrdreDataModule || !OrdreDataModule->Context()->UlmaroStyrt() || !Maindatamodule)
        return;
    Dataset &h = *OrdreDataModule->tblOrdre;
    // With no header row the lookup is still made, with empty strings for the two customer
    // numbers, because fields cannot be read from a row that is not there.
    const bool har = h.isActive() && !h.isEmpty();
    // The agreements the head office offers the invoice customer at this department.
    Maindatamodule->FinnKundeAvtaler(
        har ? h.fieldByName(QStringLiteral("OR_FRA_AV_KU_ID")).asString() : QString(),
        OrdreDataModule->Context()->LoginAnNavn(),
        har ? h.fieldByName(QStringLiteral("OR_KU_ID")).asString() : QString());
    // The customer module's source is pointed to the same table, so that its screens and this
    // panel offer the same agreements.
    if (KundeDataModule && KundeDataModule->dsKundegruppe)
        KundeDataModule->dsKundegruppe->setDataset(Maindatamodule->tblRabattavtaler);
    // Last, because it copies the rows of tblRabattavtaler as the lookup left them.
    fillAvtaler();
}

// Cash-only terms stand out, so that nobody hands over goods on credit by mistake.
void TfrmOrdrekunde::markKunKontant()
{
    // The test goes by the name shown, not by the key. Case does not matter, so "Kun kontant" is
    // marked, but a name with anything before or after it is not. Renaming the terms in
    // betalingsbetingelse therefore ends the marking.
    const bool kun = d->dblcOrdreBt->currentText().toUpper() == QLatin1String("KUN KONTANT");
    d->dblcOrdreBt->setStyleSheet(
        kun ? QStringLiteral("QComboBox { color: red; font-weight: bold; }") : QString());
}

// Moves the panel into a host widget and shows it. A host without a layout gets one with no
// margins, and the index test keeps a second call for the same host from adding the panel again.
// With no host it is shown where it already is.
void TfrmOrdrekunde::Show(QWidget *ParentControl)
{
    if (ParentControl) {
        setParent(ParentControl, Qt::Widget);
        QLayout *l = ParentControl->layout();
        if (!l) {
            l = new QVBoxLayout(ParentControl);
            l->setContentsMargins(0, 0, 0, 0);
        }
        if (l->indexOf(this) < 0)
            l->addWidget(this);
    }
    // Needed after a move even if the panel was visible before, since setParent() hides the
    // widget.
    show();
}

void TfrmOrdrekunde::showEvent(QShowEvent *event)
{
    TfrmGenericEmpty::showEvent(event);
    guarded([this] {
        // The constructor hid this button. It comes back only while a customer is being edited and
        // bBisnodeKunde is not set.
        findChild<QPushButton *>(QStringLiteral("btnBisnodeKunde"))
            ->setVisible(!bBisnodeKunde && OrdreDataModule &&
                         OrdreDataModule->qryOrdreKunde->isEditing());
        // While a customer is being edited the name field is left alone; otherwise it is set from
        // the row, as no binder does it.
        if (OrdreDataModule && OrdreDataModule->qryOrdreKunde->isActive() &&
            !OrdreDataModule->qryOrdreKunde->isEmpty() &&
            !OrdreDataModule->qryOrdreKunde->isEditing())
            ShowCustomerName(
                OrdreDataModule->qryOrdreKunde->fieldByName(QStringLiteral("KU_NAVN")).asString());
        for (FieldBinder *b : d->binders)
            b->refresh();
        visPoststeder();
    });
}

bool TfrmOrdrekunde::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->dblcOrdreKunde && event->type() == QEvent::MouseButtonRelease) {
        // A plain click selects the whole name, so that the next key replaces it. A part marked by
        // dragging is kept. The event is not consumed, so the line edit still handles the click
        // itself.
        if (!d->dblcOrdreKunde->hasSelectedText())
            d->dblcOrdreKunde->selectAll();
    } else if (watched == d->dbtKunde && event->type() == QEvent::MouseButtonRelease) {
        guarded([this] { dbtKundeClick(); });
    } else if ((watched == ui->lblKU_FRITEKST || watched == ui->lblEier_ku_fritekst) &&
               event->type() == QEvent::MouseButtonRelease) {
        // One handler serves both labels, and the label clicked tells whose text is opened.
        const bool owner = watched == ui->lblEier_ku_fritekst;
        guarded([this, owner] { lblFritekstClick(owner); });
        return true;
    } else if (watched == d->dblcOrdreKunde && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Alt+Down opens the picker as it would open a combo box. Returning true keeps the key
        // from the line edit as well.
        if (k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier)) {
            guarded([this] { dblcOrdreKundePropertiesInitPopup(); });
            return true;
        }
    }
    return TfrmGenericEmpty::eventFilter(watched, event);
}

// Shows the place names for the postal codes in the customer's and the owner's rows. It reads the
// datasets and not the controls, so a code still being typed does not count until it has reached
// the row.
void TfrmOrdrekunde::visPoststeder()
{
    if (!OrdreDataModule || !Maindatamodule || !Maindatamodule->dbMain->isOpen())
        return;
    auto sted = [](Query *q, const char *felt) {
        if (!q || !q->isActive() || q->isEmpty())
            return QString();
        // The cast to citext makes PostgreSQL compare without regard to case, and the value is
        // trimmed so that stray blanks do not spoil the match.
        return Maindatamodule->dbMain
            ->scalar(QStringLiteral("select po_navn from poststed where po_id = :po::citext"),
                     {{QStringLiteral("po"),
                       q->fieldByName(QString::fromLatin1(felt)).asString().trimmed()}})
            .toString();
    };
    d->lPoststed->setText(sted(OrdreDataModule->qryOrdreKunde, "KU_PO_ID"));
    d->lPoststedEier->setText(sted(OrdreDataModule->qryOrdreBileier, "ku_po_id"));
}

void TfrmOrdrekunde::scrollTop()
{
    d->ScrollBox1->verticalScrollBar()->setValue(0);
}

// ---- TOrdrekundeView

void TfrmOrdrekunde::SetControlVisible(const QString &objectName, bool visible)
{
    // An unknown name is passed over without a sign, so a misspelt one simply has no effect.
    if (auto *w = findChild<QWidget *>(objectName))
        w->setVisible(visible);
}

void TfrmOrdrekunde::FocusControl(const QString &objectName)
{
    auto *w = findChild<QWidget *>(objectName);
    // isHidden() is true only for a control hidden in its own right. Unlike a test of isVisible(),
    // it lets focus be asked for while the window is not on screen yet.
    if (w && !w->isHidden() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus)
        w->setFocus();
}

// setText() does not emit textEdited, so showing a name neither opens the picker nor clears
// OR_KU_ID.
void TfrmOrdrekunde::ShowCustomerName(const QString &name)
{
    if (!d->inCloseUp)
        d->dblcOrdreKunde->setText(name);
}

// Offers a form for a new postal code, filled in with the one given, and returns true only when
// the user accepts it.
bool TfrmOrdrekunde::NyttPoststed(const QString &poId)
{
    TfrmNyttPoststed dlg(this);
    dlg.edPo_Id->setText(poId.trimmed());
    return prompts().execDialog(dlg) == QDialog::Accepted;
}

// ---- picking the invoice customer

void TfrmOrdrekunde::dblcOrdreKundeTextEdited(const QString &text)
{
    if (!OrdreDataModule)
        return;
    // Emptying the field takes the invoice customer off the order: OR_KU_ID becomes -1, the value
    // the picker is also given when there is none. The owner in OR_BILEIER_ID stays.
    if (text.isEmpty()) {
        OrdreDataModule->EnsureOrdreEdit(*OrdreDataModule->tblOrdre);
        OrdreDataModule->tblOrdre->fieldByName(QStringLiteral("OR_KU_ID")).setValue(-1);
        return;
    }
    // Blanks at the ends do not count: "a " is one character and opens nothing, while "an" does.
    // Once the picker is open, further typing here does not start it again.
    if (text.trimmed().size() >= 2 && !m_velg->isOpen())
        dblcOrdreKundePropertiesInitPopup();
}

// Resets the picker from the order and opens it under the customer field. Nothing is read back
// here; the outcome is handled in dblcOrdreKundePropertiesCloseUp() when the picker reports that
// it has closed.
void TfrmOrdrekunde::dblcOrdreKundePropertiesInitPopup()
{
    if (!OrdreDataModule)
        return;
    OrdreDataModule->IsOrdreEditable(false);
    OrdreHusket().bFraVelgBil = false;
    TfrmVelgOrdrekunde &v = *m_velg;
    v.OverrideTimer = true;
    v.edRegNr->clear();
    // What the user typed: the text after a selection that is still shown.
    const QLineEdit *e = d->dblcOrdreKunde;
    // With no selection the whole text is the search. With "ABC" selected in "ABCDE" it is "DE",
    // and with everything selected it is empty, so a name that was merely clicked does not become
    // a search.
    QString typed = e->text();
    if (e->hasSelectedText())
        typed = typed.mid(e->selectionStart() + e->selectedText().size());
    // Preset to cancel, so that closing the picker without a choice ends in the branch that puts
    // the order's own name back.
    v.DisplayResult = drCancel;
    Field &h = OrdreDataModule->tblOrdre->fieldByName(QStringLiteral("OR_BILEIER_ID"));
    // The picker keeps its ids as plain numbers, so an empty field is handed over as -1.
    v.SelectedCustomerID = h.isNull() ? -1 : h.asInteger();
    const Field &ku = OrdreDataModule->tblOrdre->fieldByName(QStringLiteral("OR_KU_ID"));
    v.SelectedCustomerInvoiceID = ku.isNull() ? -1 : ku.asInteger();
    v.SelectedCustomerName.clear();
    v.edNavn->setText(typed);
    // The cursor goes to the end so that the user can type on where the customer field left off.
    v.edNavn->setCursorPosition(int(typed.size()));
    v.OverrideTimer = false;
    v.Popup(d->dblcOrdreKunde);
}

void TfrmOrdrekunde::dblcOrdreKundePropertiesCloseUp()
{
    if (!OrdreDataModule)
        return;
    TfrmVelgOrdrekunde &v = *m_velg;
    Query &hode = *OrdreDataModule->tblOrdre;
    // The picker ends in one of three ways: a customer was chosen, a new one is wanted, or the
    // order is to stay as it was.
    switch (v.DisplayResult) {
    case drSelected: {
        OrdreDataModule->EnsureOrdreEdit(hode);
        // Copied before the ids are written, so that nothing those writes set off can change the
        // name shown afterwards.
        const QString navn = v.SelectedCustomerName;
        // Two ids come back: the one to be invoiced goes to OR_KU_ID and the owner to
        // OR_BILEIER_ID. They may differ.
        hode.fieldByName(QStringLiteral("OR_KU_ID")).setValue(v.SelectedCustomerInvoiceID);
        hode.fieldByName(QStringLiteral("OR_BILEIER_ID")).setValue(v.SelectedCustomerID);
        d->dblcOrdreKunde->setText(navn);
        v.edNavn->clear();
        break;
    }
    case drNew: {
        auto *ny = findChild<QPushButton *>(QStringLiteral("sbtnNewCustomer"));
        // Follows the state of the button itself, so the picker cannot start a new customer where
        // the button is disabled or hidden.
        if (ny->isEnabled() && !ny->isHidden()) {
            sbtnNewCustomerClick();
            // The name from the picker is filled in only when IN_AUTO_ENIRO is off and the click
            // above really left a row being edited; without the second test the value could be
            // written to a row that is not open for change.
            if (!Innstill().IN_AUTO_ENIRO().value().toBool() &&
                OrdreDataModule->qryOrdreKunde->isEditing())
                OrdreDataModule->qryOrdreKunde->fieldByName(QStringLiteral("KU_NAVN"))
                    .setValue(v.SelectedCustomerName);
        }
        v.edNavn->clear();
        break;
    }
    case drCancel: {
        // Only rows that hold nothing unsaved can be read again.
        if (hode.state() == DatasetState::Browse && !hode.isEmpty())
            hode.refreshRecord();
        Query &kunde = *OrdreDataModule->qryOrdreKunde;
        if (kunde.state() == DatasetState::Browse && !kunde.isEmpty() && !kunde.updatesPending())
            kunde.refreshRecord();
        // The field may still hold what the user typed as a search. It gets the stored name back,
        // or is emptied when the order has no customer.
        ShowCustomerName(kunde.isActive() && !kunde.isEmpty()
                             ? kunde.fieldByName(QStringLiteral("KU_NAVN")).asString()
                             : QString());
        break;
    }
    }
}

// ---- new, edit, save and cancel

void TfrmOrdrekunde::sbtnNewCustomerClick()
{
    if (!OrdreDataModule)
        return;
    d->pnlKunde->hide();
    d->pnlFakturamottaker->show();
    // Starts a row that is not stored yet: bbtnSaveCustomerClick() posts it and
    // bbtnCancelCustomerClick() drops it.
    OrdreDataModule->qryOrdreKunde->append();
}

void TfrmOrdrekunde::sbtnEditCustomerClick()
{
    if (!OrdreDataModule)
        return;
    TOrdreContext &ctx = *OrdreDataModule->Context();
    Query &hode = *OrdreDataModule->tblOrdre;
    // The cash customer is the one whose number stands in the settings. With 12 set there, an
    // order whose OR_KU_ID is 12 meets the checks below; an empty setting skips them.
    const QVariant kontant = Innstill().IN_KONTANT_KU_ID().value();
    if (!kontant.isNull() && !kontant.toString().trimmed().isEmpty() &&
        hode.fieldByName(QStringLiteral("OR_KU_ID")).asInteger() == kontant.toInt()) {
        // Here the change is refused outright; in other installations the user may go on after a
        // warning.
        if (ctx.TovrikInstalled())
            throw Error(S("Du kan ikke endre kontantkunden din!"));
        if (!SharedDialogs::MolvexMessageDlg(
                S("Advarsel!"),
                S("Du er i ferd med å endre kontantkunden din!!! Er du helt sikker på at det er "
                  "det du ønsker å gjøre?"),
                TMsgDlgType::mtWarning))
            return;
    }
    // A separate question, asked for any existing customer. When the cash customer is opened in
    // such an installation, both have to be confirmed.
    if (ctx.StandardInstalled() &&
        !SharedDialogs::MolvexMessageDlg(
            S("Advarsel!"),
            S("Du er i ferd med å endre en eksisterende kunde! Er du helt sikker på at det er det "
              "du ønsker å gjøre, og ikke opprette en ny!"),
            TMsgDlgType::mtWarning))
        return;
    d->pnlKunde->hide();
    d->pnlFakturamottaker->show();
    // The header is opened together with the customer only while the status is below 3. From 3 on
    // the header is left alone, but the customer's row can still be edited.
    // bbtnSaveCustomerClick() uses the same limit.
    if (hode.fieldByName(QStringLiteral("OR_STATUS")).asInteger() < 3)
        OrdreDataModule->EnsureOrdreEdit(hode);
    OrdreDataModule->qryOrdreKunde->edit();
}

void TfrmOrdrekunde::bbtnSaveCustomerClick()
{
    if (!OrdreDataModule)
        return;
    Query &kunde = *OrdreDataModule->qryOrdreKunde;
    Query &hode = *OrdreDataModule->tblOrdre;
    // What is typed in the focused control belongs to the customer being stored.
    for (FieldBinder *b : d->binders)
        if (b->widget() && b->widget()->hasFocus())
            b->commit();
    // Stored before the terms are copied, so the order gets the values the customer was saved
    // with.
    if (kunde.isEditing())
        kunde.post();
    const bool nyFraOrdre = OrdreHusket().bNyKundeFraOrdre;
    // Terms and agreement go to the order only for a customer created from it, and only below
    // status 3. Saving changes to an existing customer leaves the order's terms as they are.
    if (hode.fieldByName(QStringLiteral("OR_STATUS")).asInteger() < 3 && nyFraOrdre &&
        kunde.isActive() && !kunde.isEmpty()) {
        OrdreDataModule->EnsureOrdreEdit(hode);
        const int maks = OrdreHusket().iMaksDagerKreditt;
        // In centrally managed mode a limit of 5 days gives terms 1, whatever the customer has; a
        // limit of 30 gives the customer's own KU_BT_ID. The agreement below is copied in both
        // cases.
        if (OrdreDataModule->Context()->UlmaroStyrt() && maks < 10)
            hode.fieldByName(QStringLiteral("OR_BT_ID")).setValue(1);
        else
            hode.fieldByName(QStringLiteral("OR_BT_ID"))
                .setValue(kunde.fieldByName(QStringLiteral("KU_BT_ID")).value());
        hode.fieldByName(QStringLiteral("OR_KU_KG_ID"))
            .setValue(kunde.fieldByName(QStringLiteral("KU_KG_ID")).value());
    }
    d->pnlKunde->show();
    d->pnlFakturamottaker->hide();
    scrollTop();
    // Owner and invoice customer can be the same row in kunde, so both are closed and opened to
    // show what was just stored.
    OrdreDataModule->qryOrdreBileier->close();
    OrdreDataModule->qryOrdreBileier->open();
    kunde.close();
    kunde.open();
    if (!kunde.isEmpty())
        ShowCustomerName(kunde.fieldByName(QStringLiteral("KU_NAVN")).asString());
}

void TfrmOrdrekunde::bbtnCancelCustomerClick()
{
    if (!OrdreDataModule)
        return;
    d->pnlKunde->show();
    d->pnlFakturamottaker->hide();
    scrollTop();
    Query &kunde = *OrdreDataModule->qryOrdreKunde;
    // Undoes a new or an edited row. The test matters because cancel may be pressed when nothing
    // is being edited.
    if (kunde.isEditing())
        kunde.cancel();
    OrdreDataModule->qryOrdreBileier->close();
    OrdreDataModule->qryOrdreBileier->open();
    // The customer field has no binder, so its name is put back by hand.
    if (kunde.isActive() && !kunde.isEmpty())
        ShowCustomerName(kunde.fieldByName(QStringLiteral("KU_NAVN")).asString());
}

void TfrmOrdrekunde::sbtnFindCustomerClick()
{
    if (!OrdreDataModule || !FindCustomer)
        return;
    // An invalid or null answer means that the search was given up, and the header has not been
    // touched by then.
    const QVariant valgt = FindCustomer(QStringLiteral("OR_BILEIER_ID"));
    if (!valgt.isValid() || valgt.isNull())
        return;
    Query &hode = *OrdreDataModule->tblOrdre;
    OrdreDataModule->EnsureOrdreEdit(hode);
    const int id = valgt.toInt();
    hode.fieldByName(QStringLiteral("OR_BILEIER_ID")).setValue(id);
    // The chosen customer is invoiced unless its ku_fakt_eier_id names another. Picking 40 with 7
    // there gives owner 40 and invoice customer 7; with nothing there both are 40. Numbers of zero
    // or below are not looked up.
    QVariant faktura = id;
    if (id > 0) {
        const QVariant eier = Maindatamodule->dbMain->scalar(
            QStringLiteral("select ku_fakt_eier_id from kunde where ku_id = :id"),
            {{QStringLiteral("id"), id}});
        if (eier.isValid() && !eier.isNull())
            faktura = eier;
    }
    hode.fieldByName(QStringLiteral("OR_KU_ID")).setValue(faktura);
}

// ---- small actions

QString TfrmOrdrekunde::NettkatalogUrl() const
{
    QString site = Innstill().IN_NETTKATALOG_URL().value().toString().trimmed();
    // An empty result tells iEniroClick() that there is nothing to open.
    if (site.isEmpty() || !OrdreDataModule)
        return QString();
    Query *eier = OrdreDataModule->qryOrdreBileier;
    QString navn;
    if (eier->isActive() && !eier->isEmpty())
        navn = eier->fieldByName(QStringLiteral("ku_navn")).asString();
    // Each word is encoded on its own and the words joined by "+", the query's blank; an
    // encoded "+" would be searched for as a plus sign.
    QStringList ord;
    // Owner name and place name form one search. "Nord Bil" in "Oslo" becomes three words and ends
    // as query=Nord+Bil+Oslo. Skipping empty parts keeps double blanks, or a missing place, from
    // leaving loose plus signs.
    for (const QString &w : (navn + QLatin1Char(' ') + d->lPoststedEier->text())
                                .split(QLatin1Char(' '), Qt::SkipEmptyParts))
        ord << Conversions::MakeUrl(w);
    // An address that already has a "?" carries parameters, so the search is added with "&";
    // otherwise "?" starts them.
    return site + (site.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
           QStringLiteral("query=") + ord.join(QLatin1Char('+'));
}

void TfrmOrdrekunde::iEniroClick()
{
    const QString url = NettkatalogUrl();
    if (!url.isEmpty())
        launcher().openUrl(QUrl(url));
}

void TfrmOrdrekunde::dbtKundeClick()
{
    if (!OrdreDataModule || !KundeDataModule)
        return;
    const QString eier =
        OrdreDataModule->tblOrdre->fieldByName(QStringLiteral("OR_BILEIER_ID")).asString();
    // The customer must be found before the window opens, since that window shows the row the
    // customer module stands on. A result of zero or below ends the click quietly.
    if (eier.isEmpty() || KundeDataModule->LocateKunde(eier) <= 0)
        return;
    // A hook set from outside takes the place of the usual way through the main window.
    if (VisKunde) {
        VisKunde();
    } else if (Hovedvindu) {
        actiKundeExecute();
        if (frmKunde)
            frmKunde->pcClientChange();
    }
    // The customer may have been changed in that window, so the row here is read again, but only
    // when it holds nothing unsaved.
    Query &kunde = *OrdreDataModule->qryOrdreKunde;
    if (kunde.state() == DatasetState::Browse && !kunde.isEmpty() && !kunde.updatesPending())
        kunde.refreshRecord();
}

void TfrmOrdrekunde::btnSendEpostClick(bool owner)
{
    if (!OrdreDataModule)
        return;
    QString adresse;
    if (owner) {
        // The address given on this order goes before the owner's own, which is used only when the
        // first is blank.
        adresse = OrdreDataModule->tblOrdre->fieldByName(QStringLiteral("OR_EPOST")).asString();
        if (adresse.trimmed().isEmpty() && OrdreDataModule->qryOrdreBileier->isActive())
            adresse = OrdreDataModule->qryOrdreBileier->fieldByName(QStringLiteral("ku_epost"))
                          .asString();
    } else if (OrdreDataModule->qryOrdreKunde->isActive()) {
        adresse =
            OrdreDataModule->qryOrdreKunde->fieldByName(QStringLiteral("KU_EPOST")).asString();
    }
    // The address is the customer's own text: it goes into the link encoded.
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(adresse.trimmed());
    // setQuery() takes a finished query string, so the subject is percent-encoded by hand; a bare
    // "&" in a translation would otherwise end it early. With no address found the mail window
    // still opens, without a receiver.
    url.setQuery(QStringLiteral("subject=") +
                 QString::fromLatin1(QUrl::toPercentEncoding(S("Skriv emne her"))));
    launcher().openUrl(url);
}

void TfrmOrdrekunde::lblFritekstClick(bool owner)
{
    if (!OrdreDataModule)
        return;
    Query &kunde = *OrdreDataModule->qryOrdreKunde;
    Query &eier = *OrdreDataModule->qryOrdreBileier;
    // ds is the row whose text is edited and annen the other one. Both can stand for the same
    // customer, so annen is read again at the end.
    Query &ds = owner ? eier : kunde;
    Query &annen = owner ? kunde : eier;
    if (!ds.isActive() || ds.isEmpty())
        return;
    // What is typed in the panel's own memo comes along.
    for (FieldBinder *b : d->binders)
        if (b->widget() == ui->dbmKU_FRITEKST)
            b->commit();
    Field &fritekst = ds.fieldByName(QStringLiteral("KU_FRITEKST"));
    if (owner)
        OrdreDataModule->EnsureOrdreEdit(ds);
    // The text is stored and the other row read again however the window ends.
    std::exception_ptr feil;
    try {
        TfrmRedigerFritekstKunde dlg(this);
        // No value means that the window was cancelled. An unchanged text is not written either,
        // so the field is not marked as changed for nothing.
        if (const std::optional<QString> tekst = dlg.Execute(fritekst.asString());
            tekst && *tekst != fritekst.asString()) {
            OrdreDataModule->EnsureOrdreEdit(ds);
            fritekst.setValue(*tekst);
        }
    } catch (...) {
        // Held back so that the store and the second read below are done first; it is thrown on at
        // the end.
        feil = std::current_exception();
    }
    // This stores any edit open on the row, so changes made in the panel before the window was
    // opened go in together with the text.
    if (ds.state() == DatasetState::Edit)
        ds.post();
    if (annen.isActive() && !annen.isEmpty() && annen.state() == DatasetState::Browse &&
        !annen.updatesPending())
        annen.refreshRecord();
    if (feil)
        std::rethrow_exception(feil);
}

void TfrmOrdrekunde::sbSMSClick()
{
    if (!OrdreDataModule || !SmsShow)
        return;
    Query &hode = *OrdreDataModule->tblOrdre;
    const int orId = hode.fieldByName(QStringLiteral("OR_ID")).asInteger();
    const int kuId = hode.fieldByName(QStringLiteral("OR_KU_ID")).asInteger();
    // The order's number is passed on only when both the order and its customer have a number
    // above zero; otherwise -1 is sent. Order 15 with customer 0 gives -1.
    SmsShow(4, orId > 0 && kuId > 0 ? orId : -1);
}

void TfrmOrdrekunde::dblcPoststedChange()
{
    visPoststeder();
}
