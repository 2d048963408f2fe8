// The order's customer panel: layout, binding, modes and the picker's hand-over.

#include "frmOrdrekunde.h"

#include "OrdreDataModule.h"
#include "customers/KundeDataModule.h"
#include "customers/frmKunde.h"
#include "foundation/Maindatamodule.h"
#include "frmNyttPoststed.h"
#include "mainwindow/frmKundeSok.h"
#include "mainwindow/frmMain.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/widgets/databinders.h"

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

using namespace platform;

TfrmOrdrekunde *frmOrdrekunde = nullptr;

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// A list whose entries are limited just before it opens (the payment terms).
class LookupCombo : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    std::function<void()> afterPopup;
    void showPopup() override
    {
        if (beforePopup && !guarded(beforePopup))
            return;
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (afterPopup)
            guarded(afterPopup);
    }
};

QVariant setting(const char *column)
{
    if (Maindatamodule && Maindatamodule->tblInnstill && Maindatamodule->tblInnstill->isActive() &&
        !Maindatamodule->tblInnstill->isEmpty())
        if (Field *f = Maindatamodule->tblInnstill->findField(QString::fromLatin1(column)))
            return f->value();
    if (!Maindatamodule || !Maindatamodule->dbMain || !Maindatamodule->dbMain->isOpen())
        return QVariant();
    // The column name is one of ours, never text from outside.
    return Maindatamodule->dbMain->scalar(
        QStringLiteral("select %1 from innstill limit 1").arg(QString::fromLatin1(column)));
}

bool filled(const char *column)
{
    return !setting(column).toString().trimmed().isEmpty();
}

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
    LookupCombo *dblcOrdreBt = nullptr;
    LookupCombo *dblcKundeBt = nullptr;
    QComboBox *dblcOrdreLb = nullptr;
    QComboBox *dblcKundeLb = nullptr;
    LookupCombo *dblcRabattAvtaleDenneOrdre = nullptr;
    QComboBox *dblcRabattAvtale = nullptr;
    QComboBox *dblcKundetype = nullptr;
    QLineEdit *dblcPoststed = nullptr;
    QList<FieldBinder *> binders;
    QList<QComboBox *> btCombos, lbCombos, kgCombos;
    bool inCloseUp = false;
};

TfrmOrdrekunde::TfrmOrdrekunde(QWidget *parent) : TfrmGenericEmpty(parent), d(new Private)
{
    setObjectName(QStringLiteral("frmOrdrekunde"));
    if (!frmOrdrekunde)
        frmOrdrekunde = this;
    m_velg = std::make_unique<TfrmVelgOrdrekunde>();
    build();
    applySettings();
    fillLists();
    if (OrdreDataModule)
        OrdreDataModule->OrdrekundeView = this;
    // Show mode until a customer is edited.
    for (const char *n : {"bbtnSaveCustomer", "bbnEniro", "btnBisnodeKunde", "bbtnCancelCustomer",
                          "dbedKundeNavn", "pnlFakturamottaker", "dblcKundeBt", "dblcKundeLb"})
        SetControlVisible(QString::fromLatin1(n), false);
    FindCustomer = [this](const QString &idField) -> QVariant {
        TfrmKundeSok sok(this);
        const QVariant v = sok.Execute(idField);
        return v.toInt() == -1 ? QVariant() : v;
    };
    // Leaving the panel shows its top again, where the customer's name is.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *fra, QWidget *til) {
        if (fra && d->ScrollBox1->isAncestorOf(fra) && !(til && d->ScrollBox1->isAncestorOf(til)))
            scrollTop();
    });
    connect(m_velg.get(), &TfrmVelgOrdrekunde::closed, this,
            [this] { guarded([this] { dblcOrdreKundePropertiesCloseUp(); }); });
}

TfrmOrdrekunde::~TfrmOrdrekunde()
{
    // The drop-down goes first, so that its closing reaches no half-destroyed panel.
    if (m_velg)
        disconnect(m_velg.get(), nullptr, this, nullptr);
    m_velg.reset();
    if (OrdreDataModule && OrdreDataModule->OrdrekundeView == this)
        OrdreDataModule->OrdrekundeView = nullptr;
    if (frmOrdrekunde == this)
        frmOrdrekunde = nullptr;
}

void TfrmOrdrekunde::build()
{
    DataSource *dsOrdre = OrdreDataModule ? OrdreDataModule->dsOrdre : nullptr;
    DataSource *dsKunde = OrdreDataModule ? OrdreDataModule->dsOrdreKunde : nullptr;
    DataSource *dsEier = OrdreDataModule ? OrdreDataModule->dsOrdreBileier : nullptr;

    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(2);

    // The button column.
    d->pnlButtonsNy = new QWidget(this);
    d->pnlButtonsNy->setObjectName(QStringLiteral("pnlButtonsNy"));
    auto *bv = new QVBoxLayout(d->pnlButtonsNy);
    bv->setContentsMargins(2, 2, 2, 2);
    bv->setSpacing(2);
    auto knapp = [this, bv](const char *name, const QString &caption, auto handler) {
        auto *b = new QPushButton(caption, d->pnlButtonsNy);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setMinimumWidth(64);
        bv->addWidget(b);
        connect(b, &QPushButton::clicked, this,
                [this, handler] { guarded([=, this] { (this->*handler)(); }); });
        return b;
    };
    knapp("sbtnNewCustomer", S("&Ny"), &TfrmOrdrekunde::sbtnNewCustomerClick);
    knapp("sbtnFindCustomer", S("&Søk"), &TfrmOrdrekunde::sbtnFindCustomerClick);
    knapp("sbtnEditCustomer", S("&Rediger"), &TfrmOrdrekunde::sbtnEditCustomerClick);
    knapp("bbtnSaveCustomer", S("Lagre"), &TfrmOrdrekunde::bbtnSaveCustomerClick);
    knapp("bbtnCancelCustomer", S("Forkast"), &TfrmOrdrekunde::bbtnCancelCustomerClick);
    knapp("bbnEniro", S("Eniro"), &TfrmOrdrekunde::bbnEniroClick);
    knapp("btnBisnodeKunde", S("Opprett kunde via regnummer"),
          &TfrmOrdrekunde::btnBisnodeKundeClick)
        ->setToolTip(S("Opprett kunde via regnummer"));
    findChild<QPushButton *>(QStringLiteral("btnBisnodeKunde"))->setText(S("Regnr"));
    bv->addStretch(1);
    root->addWidget(d->pnlButtonsNy);

    d->ScrollBox1 = new QScrollArea(this);
    d->ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    d->ScrollBox1->setWidgetResizable(true);
    d->ScrollBox1->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(d->ScrollBox1);
    auto *iv = new QVBoxLayout(inner);
    iv->setContentsMargins(2, 2, 2, 2);
    iv->setSpacing(2);
    d->ScrollBox1->setWidget(inner);
    d->ScrollBox1->installEventFilter(this);
    root->addWidget(d->ScrollBox1, 1);

    // Top line: who pays.
    d->Panel1 = new QWidget(inner);
    d->Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *tl = new QHBoxLayout(d->Panel1);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(4);
    d->lFakturaKunde = new QLabel(S("Faktura til:"), d->Panel1);
    d->lFakturaKunde->setObjectName(QStringLiteral("lFakturaKunde"));
    d->dblcOrdreKunde = new QLineEdit(d->Panel1);
    d->dblcOrdreKunde->setObjectName(QStringLiteral("dblcOrdreKunde"));
    d->dblcOrdreKunde->setToolTip(S("Søk på kundens navn"));
    d->dblcOrdreKunde->setPlaceholderText(S("Søk på kundens navn"));
    d->dblcOrdreKunde->installEventFilter(this);
    QFont fet = d->dblcOrdreKunde->font();
    fet.setBold(true);
    d->dblcOrdreKunde->setFont(fet);
    d->dbedKundeNavn = new QLineEdit(d->Panel1);
    d->dbedKundeNavn->setObjectName(QStringLiteral("dbedKundeNavn"));
    d->dbedKundeNavn->setFont(fet);
    tl->addWidget(d->lFakturaKunde);
    tl->addWidget(d->dblcOrdreKunde, 1);
    tl->addWidget(d->dbedKundeNavn, 1);
    iv->addWidget(d->Panel1);
    connect(d->dblcOrdreKunde, &QLineEdit::textEdited, this,
            [this](const QString &t) { guarded([this, t] { dblcOrdreKundeTextEdited(t); }); });
    if (dsKunde)
        d->binders << bindLineEdit(d->dbedKundeNavn, dsKunde, QStringLiteral("KU_NAVN"));

    auto edit = [](QWidget *parent, const QString &name, bool readOnly) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(name);
        e->setReadOnly(readOnly);
        if (readOnly)
            e->setFocusPolicy(Qt::ClickFocus);
        return e;
    };
    auto label = [](QWidget *parent, const QString &text) {
        auto *l = new QLabel(text, parent);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    auto bind = [this](QLineEdit *e, DataSource *src, const char *field) {
        if (src)
            d->binders << bindLineEdit(e, src, QString::fromLatin1(field));
    };
    auto box = [this](QWidget *parent, const char *name, const QString &caption, DataSource *src,
                      const char *field) {
        auto *c = new QCheckBox(caption, parent);
        c->setObjectName(QString::fromLatin1(name));
        if (src)
            d->binders << bindCheckBox(c, src, QString::fromLatin1(field));
        return c;
    };
    auto sendKnapp = [this](QWidget *parent, const char *name, bool owner) {
        auto *b = new QToolButton(parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(S("Send..."));
        connect(b, &QToolButton::clicked, this,
                [this, owner] { guarded([this, owner] { btnSendEpostClick(owner); }); });
        return b;
    };
    // Changes of what the vehicle's user sees are copied to the user fields on store.
    auto oppdaterBruker = [this](QLineEdit *e) {
        connect(e, &QLineEdit::textEdited, this, [] {
            if (OrdreDataModule)
                OrdreDataModule->OppdaterBrukerIOrdre = true;
        });
    };

    // ---- the vehicle owner and the order's own terms
    d->pnlKunde = new QWidget(inner);
    d->pnlKunde->setObjectName(QStringLiteral("pnlKunde"));
    auto *g = new QGridLayout(d->pnlKunde);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(2);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    QWidget *k = d->pnlKunde;
    d->dbtKunde = edit(k, QStringLiteral("dbtKunde"), true);
    d->dbtKunde->setFont(fet);
    d->dbtKunde->setCursor(Qt::PointingHandCursor);
    bind(d->dbtKunde, dsOrdre, "BilEierNavn");
    g->addWidget(label(k, S("Kunde:")), 0, 0);
    g->addWidget(d->dbtKunde, 0, 1, 1, 3);
    struct Rad
    {
        const char *caption, *field;
        int row, col;
    };
    const Rad eier[] = {{"Besøksadr.", "ku_adresse1", 1, 0}, {"Telefon", "ku_telefon", 1, 2},
                        {"Postadr.", "ku_adresse2", 2, 0},   {"Mobil", "ku_mobil", 2, 2},
                        {"Kundenr.", "ku_id", 4, 0},         {"Orgnr.", "ku_orgnr", 4, 2}};
    for (const Rad &r : eier) {
        auto *e = edit(k, QStringLiteral("dbedEier_") + QString::fromLatin1(r.field), true);
        bind(e, dsEier, r.field);
        g->addWidget(label(k, S(r.caption)), r.row, r.col);
        g->addWidget(e, r.row, r.col + 1);
    }
    {
        auto *w = new QWidget(k);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        auto *po = edit(w, QStringLiteral("dbedEier_ku_po_id"), true);
        po->setMaximumWidth(60);
        bind(po, dsEier, "ku_po_id");
        d->lPoststedEier = new QLabel(w);
        d->lPoststedEier->setObjectName(QStringLiteral("lPoststedEier"));
        h->addWidget(po);
        h->addWidget(d->lPoststedEier, 1);
        g->addWidget(label(k, S("Nr.og sted")), 3, 0);
        g->addWidget(w, 3, 1);
        auto *w2 = new QWidget(k);
        auto *h2 = new QHBoxLayout(w2);
        h2->setContentsMargins(0, 0, 0, 0);
        h2->setSpacing(2);
        auto *ep = edit(w2, QStringLiteral("dbedEier_ku_epost"), true);
        bind(ep, dsEier, "ku_epost");
        h2->addWidget(ep, 1);
        h2->addWidget(sendKnapp(w2, "btnSendEpostEier", true));
        g->addWidget(label(k, S("E-post")), 3, 2);
        g->addWidget(w2, 3, 3);
    }
    d->dblcRabattAvtaleDenneOrdre = new LookupCombo(k);
    d->dblcRabattAvtaleDenneOrdre->setObjectName(QStringLiteral("dblcRabattAvtaleDenneOrdre"));
    d->dblcOrdreBt = new LookupCombo(k);
    d->dblcOrdreBt->setObjectName(QStringLiteral("dblcOrdreBt"));
    d->dblcOrdreBt->setToolTip(S("Betalingsbetingelse kun denne ordre"));
    d->dblcOrdreLb = new QComboBox(k);
    d->dblcOrdreLb->setObjectName(QStringLiteral("dblcOrdreLb"));
    g->addWidget(label(k, S("Rabatt avt.")), 5, 0);
    g->addWidget(d->dblcRabattAvtaleDenneOrdre, 5, 1);
    g->addWidget(label(k, S("Betaling")), 5, 2);
    g->addWidget(d->dblcOrdreBt, 5, 3);
    g->addWidget(label(k, S("Levering")), 6, 0);
    g->addWidget(d->dblcOrdreLb, 6, 1);
    {
        auto *w = new QWidget(k);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(box(w, "cbEier_ku_stop_pkk", S("Stopp PKK"), dsEier, "ku_stop_pkk"));
        h->addWidget(box(w, "cbEier_ku_stop_dm", S("Stopp DM"), dsEier, "ku_stop_dm"));
        h->addWidget(box(w, "cbKU_SAMLEFAKTURA", S("Samlefaktura"), dsKunde, "KU_SAMLEFAKTURA"));
        h->addStretch(1);
        for (QCheckBox *c : w->findChildren<QCheckBox *>())
            if (c->objectName().startsWith(QLatin1String("cbEier_")))
                c->setEnabled(false);
        g->addWidget(w, 6, 2, 1, 2);
    }
    auto *fritekst = new QPlainTextEdit(k);
    fritekst->setObjectName(QStringLiteral("dbmEier_ku_fritekst"));
    fritekst->setReadOnly(true);
    fritekst->setMaximumHeight(fontMetrics().height() * 3);
    if (dsEier)
        d->binders << bindMemo(fritekst, dsEier, QStringLiteral("ku_fritekst"));
    g->addWidget(label(k, S("Fritekst")), 7, 0, Qt::AlignTop | Qt::AlignRight);
    g->addWidget(fritekst, 7, 1, 1, 3);
    auto *lAlt = new QLabel(S("Alternativ varsling SMS og/eller e-post denne ordren:"), k);
    g->addWidget(lAlt, 8, 0, 1, 4);
    auto *orSms = edit(k, QStringLiteral("dbedOR_SMS"), false);
    auto *orEpost = edit(k, QStringLiteral("dbedOR_EPOST"), false);
    bind(orSms, dsOrdre, "OR_SMS");
    bind(orEpost, dsOrdre, "OR_EPOST");
    oppdaterBruker(orSms);
    oppdaterBruker(orEpost);
    g->addWidget(label(k, S("SMS")), 9, 0);
    g->addWidget(orSms, 9, 1);
    g->addWidget(label(k, S("E-post")), 9, 2);
    g->addWidget(orEpost, 9, 3);
    {
        auto *w = new QWidget(k);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        auto *sms = new QPushButton(S("Send en SMS"), w);
        sms->setObjectName(QStringLiteral("sbSMS"));
        auto *samtykke = new QPushButton(S("Be om samtykke"), w);
        samtykke->setObjectName(QStringLiteral("btnSamtykke"));
        auto *kreditt = new QPushButton(S("Kreditt"), w);
        kreditt->setObjectName(QStringLiteral("btnKredittsjekk"));
        kreditt->hide();
        for (QPushButton *b : {sms, samtykke, kreditt}) {
            b->setAutoDefault(false);
            h->addWidget(b);
        }
        h->addStretch(1);
        connect(sms, &QPushButton::clicked, this, [this] { guarded([this] { sbSMSClick(); }); });
        connect(samtykke, &QPushButton::clicked, this,
                [this] { guarded([this] { btnSamtykkeClick(true); }); });
        connect(kreditt, &QPushButton::clicked, this,
                [this] { guarded([this] { btnKredittsjekkClick(); }); });
        g->addWidget(w, 10, 0, 1, 4);
    }
    iv->addWidget(d->pnlKunde);

    // ---- the invoice customer, edited in place
    d->pnlFakturamottaker = new QWidget(inner);
    d->pnlFakturamottaker->setObjectName(QStringLiteral("pnlFakturamottaker"));
    auto *f = new QGridLayout(d->pnlFakturamottaker);
    f->setContentsMargins(0, 0, 0, 0);
    f->setHorizontalSpacing(4);
    f->setVerticalSpacing(2);
    f->setColumnStretch(1, 1);
    f->setColumnStretch(3, 1);
    QWidget *fm = d->pnlFakturamottaker;
    const Rad faktura[] = {{"Besøksadr.", "KU_ADRESSE1", 0, 0},
                           {"Telefon", "KU_TELEFON", 0, 2},
                           {"Postadr.", "KU_ADRESSE2", 1, 0},
                           {"Mobil", "KU_MOBIL", 1, 2},
                           {"Fak. e-post", "KU_FAKTURA_EPOST", 3, 2},
                           {"Kundenr.", "KU_ID", 4, 2},
                           {"Orgnr.", "KU_ORGNR", 5, 2}};
    for (const Rad &r : faktura) {
        const bool kunLes = QByteArray(r.field) == "KU_ID";
        auto *e = edit(fm, QStringLiteral("dbed") + QString::fromLatin1(r.field), kunLes);
        bind(e, dsKunde, r.field);
        f->addWidget(label(fm, S(r.caption)), r.row, r.col);
        f->addWidget(e, r.row, r.col + 1);
        if (QByteArray(r.field) != "KU_FAKTURA_EPOST" && !kunLes)
            oppdaterBruker(e);
    }
    if (auto *mob = fm->findChild<QLineEdit *>(QStringLiteral("dbedKU_MOBIL")))
        connect(mob, &QLineEdit::textEdited, this, [] {
            if (OrdreDataModule)
                OrdreDataModule->bMobilChanged = true;
        });
    {
        auto *w = new QWidget(fm);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        d->dblcPoststed = edit(w, QStringLiteral("dblcPoststed"), false);
        d->dblcPoststed->setMaximumWidth(60);
        bind(d->dblcPoststed, dsKunde, "KU_PO_ID");
        d->lPoststed = new QLabel(w);
        d->lPoststed->setObjectName(QStringLiteral("lPoststed"));
        h->addWidget(d->dblcPoststed);
        h->addWidget(d->lPoststed, 1);
        f->addWidget(label(fm, S("Poststed")), 2, 0);
        f->addWidget(w, 2, 1);
        auto *w2 = new QWidget(fm);
        auto *h2 = new QHBoxLayout(w2);
        h2->setContentsMargins(0, 0, 0, 0);
        h2->setSpacing(2);
        auto *ep = edit(w2, QStringLiteral("dbedKU_EPOST"), false);
        bind(ep, dsKunde, "KU_EPOST");
        oppdaterBruker(ep);
        h2->addWidget(ep, 1);
        h2->addWidget(sendKnapp(w2, "btnSendEpost", false));
        f->addWidget(label(fm, S("E-post")), 2, 2);
        f->addWidget(w2, 2, 3);
        connect(d->dblcPoststed, &QLineEdit::editingFinished, this,
                [this] { guarded([this] { dblcPoststedChange(); }); });
    }
    d->dblcRabattAvtale = new LookupCombo(fm);
    d->dblcRabattAvtale->setObjectName(QStringLiteral("dblcRabattAvtale"));
    d->dblcKundeBt = new LookupCombo(fm);
    d->dblcKundeBt->setObjectName(QStringLiteral("dblcKundeBt"));
    d->dblcKundeLb = new QComboBox(fm);
    d->dblcKundeLb->setObjectName(QStringLiteral("dblcKundeLb"));
    d->dblcKundetype = new QComboBox(fm);
    d->dblcKundetype->setObjectName(QStringLiteral("dblcKundetype"));
    f->addWidget(label(fm, S("Rabatt avt.")), 3, 0);
    f->addWidget(d->dblcRabattAvtale, 3, 1);
    f->addWidget(label(fm, S("Betaling")), 4, 0);
    f->addWidget(d->dblcKundeBt, 4, 1);
    f->addWidget(label(fm, S("Levering")), 5, 0);
    f->addWidget(d->dblcKundeLb, 5, 1);
    f->addWidget(label(fm, S("Kundetype")), 6, 0);
    f->addWidget(d->dblcKundetype, 6, 1);
    auto *lEfakt = label(fm, S("E-fakt. adr."));
    lEfakt->setObjectName(QStringLiteral("lEfakturaAdr"));
    auto *efakt = edit(fm, QStringLiteral("dbedKU_EFAKTURA_ADR"), false);
    bind(efakt, dsKunde, "KU_EFAKTURA_ADR");
    f->addWidget(lEfakt, 6, 2);
    f->addWidget(efakt, 6, 3);
    auto *ffritekst = new QPlainTextEdit(fm);
    ffritekst->setObjectName(QStringLiteral("dbmKU_FRITEKST"));
    ffritekst->setMaximumHeight(fontMetrics().height() * 3);
    if (dsKunde)
        d->binders << bindMemo(ffritekst, dsKunde, QStringLiteral("KU_FRITEKST"));
    f->addWidget(label(fm, S("Fritekst")), 7, 0, Qt::AlignTop | Qt::AlignRight);
    f->addWidget(ffritekst, 7, 1, 1, 3);
    {
        auto *w = new QWidget(fm);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(box(w, "cbKU_STOP_PKK", S("Stopp PKK"), dsKunde, "KU_STOP_PKK"));
        h->addWidget(box(w, "cbKU_STOP_DM", S("Stopp DM"), dsKunde, "KU_STOP_DM"));
        h->addWidget(box(w, "cbKU_SAMLEFAKTURA2", S("Samlefaktura"), dsKunde, "KU_SAMLEFAKTURA"));
        h->addStretch(1);
        auto *samtykke2 = new QPushButton(S("Be om samtykke"), w);
        samtykke2->setObjectName(QStringLiteral("btnSamtykke2"));
        samtykke2->setAutoDefault(false);
        connect(samtykke2, &QPushButton::clicked, this,
                [this] { guarded([this] { btnSamtykkeClick(false); }); });
        h->addWidget(samtykke2);
        f->addWidget(w, 8, 0, 1, 4);
    }
    iv->addWidget(d->pnlFakturamottaker);
    iv->addStretch(1);

    // The lists' bindings.
    d->btCombos = {d->dblcOrdreBt, d->dblcKundeBt};
    d->lbCombos = {d->dblcOrdreLb, d->dblcKundeLb};
    d->kgCombos = {d->dblcRabattAvtaleDenneOrdre, d->dblcRabattAvtale};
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
    for (LookupCombo *c : {d->dblcOrdreBt, d->dblcKundeBt}) {
        c->beforePopup = [this, c] {
            c->setStyleSheet(QString());
            if (Maindatamodule)
                Maindatamodule->SettGyldigeBetalingsbetingelser();
            fillLists();
        };
        c->afterPopup = [this] {
            if (frmMain)
                frmMain->iMaksDagerKreditt = 100000;
            markKunKontant();
        };
    }
    // Outside centrally managed mode an order's own agreement changes only through the
    // customer.
    d->dblcRabattAvtaleDenneOrdre->beforePopup = [] {
        if (!OrdreDataModule || !OrdreDataModule->Context()->UlmaroStyrt())
            throw Error(S("Du må trykke \"Rediger\" knappen til venstre for å bytte "
                          "rabattavtale på en kunde!"));
    };
    connect(d->dblcOrdreBt, &QComboBox::currentIndexChanged, this,
            [this] { guarded([this] { markKunKontant(); }); });

    // The place names follow the postal codes shown.
    for (DataSource *src : {dsKunde, dsEier})
        if (src)
            connect(src, &DataSource::dataChanged, this, [this](Field *fld) {
                if (!fld ||
                    fld->name().compare(QLatin1String("KU_PO_ID"), Qt::CaseInsensitive) == 0)
                    guarded([this] { visPoststeder(); });
            });
    // The owner's name is computed from the header's owner: shown again with a new owner.
    if (dsEier)
        connect(dsEier, &DataSource::dataChanged, this, [this](Field *fld) {
            if (fld)
                return;
            guarded([this] {
                if (OrdreDataModule->tblOrdre->isActive())
                    OrdreDataModule->tblOrdre->invalidateCalcFields();
                for (FieldBinder *b : d->binders)
                    if (b->widget() == d->dbtKunde)
                        b->refresh();
            });
        });
    d->dbtKunde->installEventFilter(this);
}

void TfrmOrdrekunde::applySettings()
{
    if (setting("IN_STORE_BOKSTAVER").toBool()) {
        for (const char *n : {"dblcOrdreKunde", "dbedKU_ADRESSE1", "dbedKU_ADRESSE2",
                              "dbedKU_TELEFON", "dbedKU_MOBIL", "dbedKundeNavn"})
            if (auto *e = findChild<QLineEdit *>(QString::fromLatin1(n)))
                upperCase(e);
    }
    auto *bisnode = findChild<QPushButton *>(QStringLiteral("btnBisnodeKunde"));
    bisnode->setEnabled(filled("IN_BISNODE_BRUKER") && filled("IN_BISNODE_PASSORD"));
    const bool ulmaro = OrdreDataModule && OrdreDataModule->Context()->UlmaroStyrt();
    if (ulmaro) {
        for (const char *n : {"cbEier_ku_stop_pkk", "cbEier_ku_stop_dm", "cbKU_SAMLEFAKTURA",
                              "cbKU_STOP_PKK", "cbKU_STOP_DM", "cbKU_SAMLEFAKTURA2",
                              "dbedKU_EFAKTURA_ADR", "lEfakturaAdr", "btnSamtykke", "btnSamtykke2"})
            if (auto *w = findChild<QWidget *>(QString::fromLatin1(n)))
                w->hide();
        findChild<QWidget *>(QStringLiteral("btnKredittsjekk"))
            ->setVisible(filled("IN_BIZNODE_DM_URL"));
    }
}

// The choices of the lists, from their tables; the bound values are shown again.
void TfrmOrdrekunde::fillLists()
{
    if (!Maindatamodule || !Maindatamodule->dbMain || !Maindatamodule->dbMain->isOpen())
        return;
    Connection &c = *Maindatamodule->dbMain;
    auto fyll = [](QComboBox *cb, const QList<QPair<QVariant, QString>> &rader) {
        const QSignalBlocker blokk(cb);
        cb->clear();
        for (const auto &[id, navn] : rader)
            cb->addItem(navn, id);
    };
    auto les = [&c](const char *sql) {
        QList<QPair<QVariant, QString>> rader;
        QSqlQuery q = c.exec(QString::fromLatin1(sql));
        while (q.next())
            rader.append({q.value(0), q.value(1).toString()});
        return rader;
    };
    QList<QPair<QVariant, QString>> bt;
    Table *t = Maindatamodule->tblBetalingsbetingelse;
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
    const auto kg = les("select kg_id, kg_navn from kundegruppe order by kg_navn");
    for (QComboBox *cb : d->kgCombos)
        fyll(cb, kg);
    fyll(d->dblcKundetype, les("select kt_id, kt_navn from kundetype order by kt_navn"));
    for (FieldBinder *b : d->binders)
        if (qobject_cast<QComboBox *>(b->widget()))
            b->refresh();
    markKunKontant();
}

// Cash-only terms stand out, so that nobody hands over goods on credit by mistake.
void TfrmOrdrekunde::markKunKontant()
{
    const bool kun = d->dblcOrdreBt->currentText().toUpper() == QLatin1String("KUN KONTANT");
    d->dblcOrdreBt->setStyleSheet(
        kun ? QStringLiteral("QComboBox { color: red; font-weight: bold; }") : QString());
}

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
    show();
}

void TfrmOrdrekunde::showEvent(QShowEvent *event)
{
    TfrmGenericEmpty::showEvent(event);
    guarded([this] {
        findChild<QPushButton *>(QStringLiteral("btnBisnodeKunde"))
            ->setVisible(!bBisnodeKunde && OrdreDataModule &&
                         OrdreDataModule->qryOrdreKunde->isEditing());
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
        if (!d->dblcOrdreKunde->hasSelectedText())
            d->dblcOrdreKunde->selectAll();
    } else if (watched == d->dbtKunde && event->type() == QEvent::MouseButtonRelease) {
        guarded([this] { dbtKundeClick(); });
    } else if (watched == d->dblcOrdreKunde && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier)) {
            guarded([this] { dblcOrdreKundePropertiesInitPopup(); });
            return true;
        }
    }
    return TfrmGenericEmpty::eventFilter(watched, event);
}

void TfrmOrdrekunde::visPoststeder()
{
    if (!OrdreDataModule || !Maindatamodule || !Maindatamodule->dbMain->isOpen())
        return;
    auto sted = [](Query *q, const char *felt) {
        if (!q || !q->isActive() || q->isEmpty())
            return QString();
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
    if (auto *w = findChild<QWidget *>(objectName))
        w->setVisible(visible);
}

void TfrmOrdrekunde::FocusControl(const QString &objectName)
{
    auto *w = findChild<QWidget *>(objectName);
    if (w && !w->isHidden() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus)
        w->setFocus();
}

void TfrmOrdrekunde::ShowCustomerName(const QString &name)
{
    if (!d->inCloseUp)
        d->dblcOrdreKunde->setText(name);
}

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
    if (text.isEmpty()) {
        OrdreDataModule->EnsureOrdreEdit(*OrdreDataModule->tblOrdre);
        OrdreDataModule->tblOrdre->fieldByName(QStringLiteral("OR_KU_ID")).setValue(-1);
        return;
    }
    if (text.trimmed().size() >= 2 && !m_velg->isOpen())
        dblcOrdreKundePropertiesInitPopup();
}

void TfrmOrdrekunde::dblcOrdreKundePropertiesInitPopup()
{
    if (!OrdreDataModule)
        return;
    OrdreDataModule->IsOrdreEditable(false);
    if (frmMain)
        frmMain->bFraVelgBil = false;
    TfrmVelgOrdrekunde &v = *m_velg;
    v.OverrideTimer = true;
    v.edRegNr->clear();
    // What the user typed: the text after a selection that is still shown.
    const QLineEdit *e = d->dblcOrdreKunde;
    QString typed = e->text();
    if (e->hasSelectedText())
        typed = typed.mid(e->selectionStart() + e->selectedText().size());
    v.DisplayResult = drCancel;
    Field &h = OrdreDataModule->tblOrdre->fieldByName(QStringLiteral("OR_BILEIER_ID"));
    v.SelectedCustomerID = h.isNull() ? -1 : h.asInteger();
    const Field &ku = OrdreDataModule->tblOrdre->fieldByName(QStringLiteral("OR_KU_ID"));
    v.SelectedCustomerInvoiceID = ku.isNull() ? -1 : ku.asInteger();
    v.SelectedCustomerName.clear();
    v.edNavn->setText(typed);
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
    switch (v.DisplayResult) {
    case drSelected: {
        OrdreDataModule->EnsureOrdreEdit(hode);
        const QString navn = v.SelectedCustomerName;
        hode.fieldByName(QStringLiteral("OR_KU_ID")).setValue(v.SelectedCustomerInvoiceID);
        hode.fieldByName(QStringLiteral("OR_BILEIER_ID")).setValue(v.SelectedCustomerID);
        d->dblcOrdreKunde->setText(navn);
        v.edNavn->clear();
        break;
    }
    case drNew: {
        auto *ny = findChild<QPushButton *>(QStringLiteral("sbtnNewCustomer"));
        if (ny->isEnabled() && !ny->isHidden()) {
            sbtnNewCustomerClick();
            if (!setting("IN_AUTO_ENIRO").toBool() && OrdreDataModule->qryOrdreKunde->isEditing())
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
    OrdreDataModule->qryOrdreKunde->append();
}

void TfrmOrdrekunde::sbtnEditCustomerClick()
{
    if (!OrdreDataModule)
        return;
    TOrdreContext &ctx = *OrdreDataModule->Context();
    Query &hode = *OrdreDataModule->tblOrdre;
    const QVariant kontant = setting("IN_KONTANT_KU_ID");
    if (!kontant.isNull() && !kontant.toString().trimmed().isEmpty() &&
        hode.fieldByName(QStringLiteral("OR_KU_ID")).asInteger() == kontant.toInt()) {
        if (ctx.TovrikInstalled())
            throw Error(S("Du kan ikke endre kontantkunden din!"));
        if (!SharedDialogs::MolvexMessageDlg(
                S("Advarsel!"),
                S("Du er i ferd med å endre kontantkunden din!!! Er du helt sikker på at det er "
                  "det du ønsker å gjøre?"),
                TMsgDlgType::mtWarning))
            return;
    }
    if (ctx.StandardInstalled() &&
        !SharedDialogs::MolvexMessageDlg(
            S("Advarsel!"),
            S("Du er i ferd med å endre en eksisterende kunde! Er du helt sikker på at det er det "
              "du ønsker å gjøre, og ikke opprette en ny!"),
            TMsgDlgType::mtWarning))
        return;
    d->pnlKunde->hide();
    d->pnlFakturamottaker->show();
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
    if (kunde.isEditing())
        kunde.post();
    const bool nyFraOrdre = frmMain ? frmMain->bNyKundeFraOrdre : true;
    if (hode.fieldByName(QStringLiteral("OR_STATUS")).asInteger() < 3 && nyFraOrdre &&
        kunde.isActive() && !kunde.isEmpty()) {
        OrdreDataModule->EnsureOrdreEdit(hode);
        const int maks = frmMain ? frmMain->iMaksDagerKreditt : 100000;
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
    if (kunde.isEditing())
        kunde.cancel();
    OrdreDataModule->qryOrdreBileier->close();
    OrdreDataModule->qryOrdreBileier->open();
    if (kunde.isActive() && !kunde.isEmpty())
        ShowCustomerName(kunde.fieldByName(QStringLiteral("KU_NAVN")).asString());
}

void TfrmOrdrekunde::sbtnFindCustomerClick()
{
    if (!OrdreDataModule || !FindCustomer)
        return;
    const QVariant valgt = FindCustomer(QStringLiteral("OR_BILEIER_ID"));
    if (!valgt.isValid() || valgt.isNull())
        return;
    Query &hode = *OrdreDataModule->tblOrdre;
    OrdreDataModule->EnsureOrdreEdit(hode);
    const int id = valgt.toInt();
    hode.fieldByName(QStringLiteral("OR_BILEIER_ID")).setValue(id);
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

void TfrmOrdrekunde::dbtKundeClick()
{
    if (!OrdreDataModule || !KundeDataModule)
        return;
    const QString eier =
        OrdreDataModule->tblOrdre->fieldByName(QStringLiteral("OR_BILEIER_ID")).asString();
    if (eier.isEmpty() || KundeDataModule->LocateKunde(eier) <= 0)
        return;
    if (VisKunde) {
        VisKunde();
    } else if (frmMain) {
        actiKundeExecute();
        if (frmKunde)
            frmKunde->pcClientChange();
    }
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
    url.setQuery(QStringLiteral("subject=") +
                 QString::fromLatin1(QUrl::toPercentEncoding(S("Skriv emne her"))));
    launcher().openUrl(url);
}

void TfrmOrdrekunde::sbSMSClick()
{
    if (!OrdreDataModule || !SmsShow)
        return;
    Query &hode = *OrdreDataModule->tblOrdre;
    const int orId = hode.fieldByName(QStringLiteral("OR_ID")).asInteger();
    const int kuId = hode.fieldByName(QStringLiteral("OR_KU_ID")).asInteger();
    SmsShow(4, orId > 0 && kuId > 0 ? orId : -1);
}

void TfrmOrdrekunde::dblcPoststedChange()
{
    visPoststeder();
}
