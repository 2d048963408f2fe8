/*
 * Runs the purchase order window: it binds the header fields, shows the order's lines in an
 * editable grid with totals, and carries out the commands on them. The data, the order's status
 * and the editing rules belong to BestillingDataModule, where the window registers itself with
 * SetVindu. The module's TRedigeringsValg is kept in a proxy model and decides which cells open
 * and how they look. Grid rows pass through a find filter, so a grid position must be mapped back
 * before it is used on the dataset. Commands that need a stored order post a new header first.
 */
#include "frmBestilling.h"
#include "ui_frmBestilling.h"

#include "LeverandorDataModule.h"
#include "articles/VareDatamodule.h"
#include "articles/frmManuellBeholdning.h"
#include "articles/frmVareSok.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "orders/OrdreDataModule.h"
#include "orders/frmOrdre.h"
#include "platform/Conversions.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/widgets/databinders.h"
#include "platform/widgets/uppercasevalidator.h"
#include "platform/xlsx.h"
#include "shared/Adresser.h"
#include "shared/Handterminal.h"
#include "shared/frmOrdreSok.h"
#include "shared/frmStatus.h"
#include "frmBestillingsforslag.h"
#include "ui_frmBestillingsforslag.h"
#include "purchasing/frmVareMottak.h"
#include "ui_frmManuellBeholdning.h"
#include "ui_frmOrdreSok.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFileInfo>
#include <QRegularExpression>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <cmath>

using namespace platform;

// Set late in the constructor and cleared by the destructor or by a failed opening;
// actiBestillingExecute takes null to mean that a window must be made.
TfrmBestilling *frmBestilling = nullptr;
// Asked by Find for the BE_ID of another order when the focus is in the header. An invalid value
// or -1 means that nothing was chosen, and without a function Find does nothing there.
std::function<QVariant()> TfrmBestilling::FindVendorOrder;
// Receives the supplier's id and the reference taken from the free text. While it is not set,
// OppdaterKnapper hides the commands that use it.
std::function<void(const QString &, const QString &)> TfrmBestilling::SjekkBestillingAD;

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Where the grid's layout is kept between sessions; with another key the layouts already saved
// would no longer be found.
const QString kGridKey = QStringLiteral("Windows\\frmBestilling\\dbgBestillingLinje");

// Column numbers of the grid, used both as indexes into kKolonner and as logical columns of the
// models, so the two lists must keep the same order. A saved header layout refers to these numbers
// too. kAntallKolonner must stay last, since it is the size of the table.
enum Kol {
    kVarenummer,
    kVarenavn,
    kVaregruppe,
    kPris,
    kBestilt,
    kLevert,
    kSum,
    kRef,
    kLokasjon,
    kLagerstyrt,
    kBeholdning,
    kEan,
    kAktiv,
    kMin,
    kMaks,
    kVeil,
    kLevVaId,
    kLevListepris,
    kAntallKolonner
};

// felt is the dataset field, tekst the heading in UTF-8, bredde the starting width in pixels and
// skjult whether the column starts hidden.
struct Kolonne
{
    const char *felt;
    const char *tekst;
    int bredde;
    bool skjult;
};

const Kolonne kKolonner[kAntallKolonner] = {
    {"BL_VA_ID", "Varenummer", 130, false},    {"BL_NAVN", "Varenavn", 260, false},
    {"vg_navn", "Varegruppe", 120, false},      {"BL_PRIS", "Pris inn", 80, false},
    {"BL_BESTILT", "Bestilt", 70, false},       {"BL_LEVERT", "Levert", 70, false},
    {"LINJESUM", "Sum bestilt", 90, false},     {"BL_OR_ID", "Ref. ordrenr", 110, false},
    {"Lokasjon", "Lokasjon", 80, false},        {"Lagerstyrt", "Lagerstyrt", 70, false},
    {"Beholdning", "Beholdning", 80, false},    {"BL_EAN", "Varenr2/Ean", 110, false},
    {"va_aktiv", "Aktiv", 50, false},           {"va_minlager", "Min. lager", 70, true},
    {"va_makslager", "Maks lager", 70, true},   {"Va_Std_Pris_ut", "Veil. eks.", 80, true},
    {"LevVaId", " ", 90, true},                  {"LevListepris", "Lev. Listepris", 90, true},
};

// Rounds an amount to two decimals with halves away from zero: 0.125 gives 0.13 and -0.125 gives
// -0.13.
double ore(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// "0.00" in the shop's own way of writing numbers, as the grid shows them.
QString tall(double v)
{
    // The default locale supplies the decimal sign, and groups are not separated: 1234.5 becomes
    // "1234,50" with a Norwegian locale.
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'f', 2);
}

// What the line grid lets the buyer change, the read-only look of what it does not, and
// the two check-box columns.
class Linjekolonner : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Replaced as a whole from outside. flags and data ask it anew for each cell, so nothing else
    // has to be kept in step with it.
    TRedigeringsValg valg;
    // With valg.grid off, only the delivered column can open, and only when valg.levert is set.
    // With it on, each named column follows its own flag, the reference is open regardless, and
    // the remaining columns are closed.
    bool redigerbar(int kol) const
    {
        if (!valg.grid)
            return kol == kLevert && valg.levert;
        switch (kol) {
        case kVarenummer:
            return valg.varenummer;
        case kVarenavn:
            return valg.varenavn;
        case kPris:
            return valg.pris;
        case kBestilt:
            return valg.bestilt;
        case kLevert:
            return valg.levert;
        case kRef:
            return true;
        default:
            return false;
        }
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // The edit flag is only taken away here, so a cell that the source model holds read-only
        // stays so even when redigerbar allows it.
        Qt::ItemFlags f = QIdentityProxyModel::flags(index);
        if (!redigerbar(index.column()))
            f &= ~Qt::ItemIsEditable;
        return f;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const int kol = index.column();
        if (kol == kLagerstyrt || kol == kAktiv) {
            if (role == Qt::CheckStateRole) {
                auto *m = static_cast<DatasetModel *>(sourceModel());
                Field *f = m ? m->fieldAt(kol) : nullptr;
                // An identity proxy keeps the row numbers of its source, so index.row() can be
                // used on the dataset directly.
                const QVariant v = f && m->dataset() ? m->dataset()->valueAt(index.row(), *f)
                                                     : QVariant();
                // The field may arrive as a boolean or as a number. Of the numbers only 1 counts
                // as checked, and a null value reads as unchecked.
                return (v.typeId() == QMetaType::Bool ? v.toBool() : v.toInt() == 1)
                           ? Qt::Checked
                           : Qt::Unchecked;
            }
            // Without this the raw value would be written beside the check box.
            if (role == Qt::DisplayRole || role == Qt::EditRole)
                return QVariant();
        }
        if (role == Qt::BackgroundRole &&
            (kol == kVarenummer || kol == kVarenavn || kol == kPris || kol == kBestilt ||
             kol == kLevert) &&
            !redigerbar(kol))
            return QColor(0xEE, 0xEE, 0xEE);
        // For the delivered column redigerbar gives the same answer as valg.levert, whether
        // valg.grid is on or off. The grey look here and the yellow one below therefore cannot
        // meet in one cell.
        if (role == Qt::ForegroundRole && kol == kLevert && !redigerbar(kol))
            return QColor(0x60, 0x60, 0x60);
        // Receiving: the delivered column stands out.
        if (kol == kLevert && valg.levert) {
            if (role == Qt::BackgroundRole)
                return QColor(0xFF, 0xF2, 0x9E);
            if (role == Qt::FontRole) {
                QFont f;
                f.setBold(true);
                return f;
            }
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Upper-case article numbers, and the "..." of the number and reference columns.
class Linjedelegat : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Called with the column's number when "..." is pressed in an article or reference editor.
    // Without a function the press only stores the text and closes the editor.
    std::function<void(int kolonne)> ellipse;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        // Qt picks the editor from the value's type, so a numeric cell can get a spin box; e is
        // then null and the editor is left as it was made.
        auto *e = qobject_cast<QLineEdit *>(w);
        const int kol = index.column();
        if (e && kol == kVarenummer) {
            e->setValidator(new UpperCaseValidator(e));
            e->setMaxLength(30);
        }
        if (e && (kol == kVarenummer || kol == kRef)) {
            QAction *a = e->addAction(QIcon(), QLineEdit::TrailingPosition);
            a->setText(QStringLiteral("..."));
            a->setObjectName(kol == kVarenummer ? QStringLiteral("actiVaresok")
                                                : QStringLiteral("actiRefOrdre"));
            QObject::connect(a, &QAction::triggered, e, [this, e, kol] {
                // createEditor is const, which makes the captured this const too, while the
                // signals below need a delegate that can be changed.
                auto *self = const_cast<Linjedelegat *>(this);
                Q_EMIT self->commitData(e);
                Q_EMIT self->closeEditor(e, QAbstractItemDelegate::NoHint);
                // The editor is stored and closed first, and the action waits for the next pass of
                // the event loop. A search window opened directly from the editor's own signal
                // could lead to the editor being deleted while its code still runs. With self as
                // context the call lapses if the delegate is gone by then.
                QTimer::singleShot(0, self, [self, kol] {
                    if (self->ellipse)
                        self->ellipse(kol);
                });
            });
        }
        return w;
    }
};

} // namespace

struct TfrmBestilling::Private
{
    // The module may go first when the program ends.
    QPointer<TBestillingDataModule> dm;
    // The chain the grid reads through: model shows the lines dataset, kolonner lays editing
    // rights and colours over it, and finn filters the result. The grid's own indexes are finn's,
    // so they have to be mapped through both proxies to reach a dataset row.
    DatasetModel *model = nullptr;
    Linjekolonner *kolonner = nullptr;
    QSortFilterProxyModel *finn = nullptr;
    FieldBinder *levBinder = nullptr;
    FieldBinder *avdBinder = nullptr;
    // Read once in the constructor, so a window that is already open keeps the mode it was made
    // in.
    bool sentral = false;
    // True while fyllLister runs, which keeps OppdaterKnapper from starting another fill in the
    // middle of it.
    bool fyller = false;
};

// Throws when the data module has not been created. Otherwise the header is bound and the grid and
// menus are built before the datasets are opened, so the models are in place when the rows arrive.
// TfrmGeneric::FormCreate comes last, after dsourceMain and the key field names have been set.
TfrmBestilling::TfrmBestilling(QWidget *parent)
    : TfrmGeneric(parent), ui(new Ui::frmBestilling), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("frmBestilling"));
    setWindowTitle(S("Varebestilling"));
    ui->setupUi(clientArea());
    d->dm = BestillingDataModule;
    if (!d->dm)
        throw Error(S("Bestillingsmodulen er ikke opprettet."));
    d->sentral = Driftsmodus().UlmaroStyrt;
    TBestillingDataModule &dm = *d->dm;
    dsourceMain = dm.dsBestilling;
    PKFieldName = QStringLiteral("BE_ID");
    DisplayFieldName = QStringLiteral("BE_ID");

    // The choosers are function members and can be replaced, for instance to run without a dialog;
    // the commands look only at the value returned. Find treats an empty text and "-1" alike as no
    // article chosen.
    FindItem = [this] {
        TfrmVareSok sok(this);
        return sok.Execute(QStringLiteral("VA_ID")).toString();
    };
    VelgExcelFil = [this] {
        return QFileDialog::getSaveFileName(this, S("Lagre betillingslinjer i Excel format"),
                                            S("Bestillingslinjer.xlsx"), S("Excel (*.xlsx)"));
    };
    FindOrder = [this](const QString &tekst) {
        TfrmOrdreSok sok(this);
        sok.crit->edTekst->setText(tekst);
        return sok.Execute(QStringLiteral("OR_ID"));
    };

    // 1. The header and its lists.
    DataSource *ds = dm.dsBestilling;
    fyllLister();
    d->levBinder = bindComboBox(ui->dblcLeverandor, ds, QStringLiteral("BE_LE_ID"));
    d->avdBinder = bindComboBox(ui->DBLookupComboBox2, ds, QStringLiteral("BE_AV_KU_ID"));
    bindLineEdit(ui->DBEdit1, ds, QStringLiteral("BE_ID"));
    bindLineEdit(ui->DBEdit2, ds, QStringLiteral("STATUSTEKST"));
    bindLineEdit(ui->dbeBestRefNr, ds, QStringLiteral("BE_PONO"));
    bindMemo(ui->dbmFritekst, ds, QStringLiteral("BE_FRITEKST"));
    bindDateEdit(ui->dbdtpBestDato, ds, QStringLiteral("BE_DATO"));
    bindDateEdit(ui->dbdtpMotattDato, ds, QStringLiteral("BE_MOTTATTDATO"));
    bindDateEdit(ui->dtpForventetInn, ds, QStringLiteral("BE_FORVENTETINNDATO"));
    // calendarWidget() is null for a date edit without a calendar popup, hence the test.
    for (QDateTimeEdit *e : std::initializer_list<QDateTimeEdit *>{ui->dbdtpBestDato, ui->dbdtpMotattDato, ui->dtpForventetInn})
        if (QCalendarWidget *k = e->calendarWidget())
            k->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    // Tab passes over the order number, while a click still reaches it.
    ui->DBEdit1->setFocusPolicy(Qt::ClickFocus);
    ui->stMottakMessage->hide();
    ui->edFinnPanel->hide();
    // The lines take the room the header does not need.
    ui->layMain->setStretchFactor(ui->dbgBestillingLinje, 1);
    ui->layHode->setRowStretch(ui->layHode->rowCount(), 1);
    for (QComboBox *c : {ui->dblcLeverandor, ui->DBLookupComboBox2}) {
        // The filter sees a key or click before the box does and can refuse it when the order has
        // lines. StrongFocus covers Tab and click but not the wheel, so scrolling over a box does
        // not give it the focus.
        c->installEventFilter(this);
        c->setFocusPolicy(Qt::StrongFocus);
    }

    setupGrid();
    setupMenus();

    // Binds a button to a member function and runs it inside guarded, so that an exception from a
    // command is not thrown straight into Qt's event loop, which does not support it.
    auto klikk = [this](QAbstractButton *b, void (TfrmBestilling::*fn)()) {
        connect(b, &QAbstractButton::clicked, this, [this, fn] { guarded([&] { (this->*fn)(); }); });
    };
    klikk(ui->btnNyLinje, &TfrmBestilling::actiNyLinjeExecute);
    klikk(ui->btnSlettLinje, &TfrmBestilling::actiSlettLinjeExecute);
    klikk(ui->btnAapneVare, &TfrmBestilling::actiAapneVareExecute);
    klikk(ui->btnFinnVarelinjer, &TfrmBestilling::btnFinnVarelinjerClick);
    klikk(ui->btnOpenOrder, &TfrmBestilling::btnOpenOrderClick);
    klikk(ui->btnLukkBestilling, &TfrmBestilling::btnLukkBestillingClick);
    klikk(ui->btnVisOrdrer, &TfrmBestilling::btnVisOrdrerClick);
    klikk(ui->sbSjekkOrdreAD, &TfrmBestilling::SjekkBestillingADClick);
    klikk(ui->btnForslag, &TfrmBestilling::btnForslagClick);
    klikk(ui->btnNorgesdekk, &TfrmBestilling::btnNorgesdekkClick);
    klikk(ui->sbtnMottak, &TfrmBestilling::sbtnMottakClick);
    klikk(ui->sbtnMottak2, &TfrmBestilling::sbtnMottak2Click);

    // 2. By working mode. The proposal, the receipt, the sending and the baskets have
    // their own routines, which are not in this program yet: their buttons stay off.
    const bool standard = !Hovedvindu || Hovedvindu->Modus() == 0;
    // Without a main window the mode counts as 0: standard is then true and tovrik false.
    const bool tovrik = Hovedvindu && Hovedvindu->Modus() == 1;
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->btnForslag, ui->cbTilbud, ui->btnSendBestilling,
             ui->btnSjekkTilgjengelighet, ui->btnSendTilLeverandor, ui->btnAD, ui->btnMECA})
        w->setEnabled(false);
    ui->btnMECA->setVisible(standard && !Innstill().IN_MECA_USER().value().toString().trimmed().isEmpty());
    ui->btnAD->setVisible(standard || tovrik);
    // These two are taken out of the switched-off set again, since btnForslagClick fills the order
    // and reads the check box.
    ui->btnForslag->setEnabled(true);
    ui->cbTilbud->setEnabled(true);
    // 3. The grid as the user left it (once it has its columns, see setupGrid).
    bDoRedigeringsValg = true;
    // 4.-6. Centrally managed mode.
    ui->dbeBestRefNr->hide();
    ui->lblBestRefNr->hide();
    ui->lBestNavn->setVisible(d->sentral);
    ui->btnVisOrdrer->setVisible(d->sentral);
    ui->btnSendBestilling->setVisible(d->sentral);
    ui->btnLukkBestilling->setVisible(d->sentral);
    if (d->sentral) {
        for (QWidget *w : std::initializer_list<QWidget *>{ui->btnNorgesdekk, ui->sbtnMottak2,
                                                           ui->btnForslag, ui->cbTilbud})
            w->hide();
    }

    // The global and the module's window pointer are set before the datasets open, so that
    // whatever the opening sets off can find the window. The catch block must take both back
    // itself, because the destructor does not run for a constructor that throws.
    frmBestilling = this;
    dm.SetVindu(this);
    try {
        // The datasets belong to the modules and may still be open from an earlier window, so only
        // closed ones are opened.
        if (LeverandorDataModule && !LeverandorDataModule->qryLeverandor->isActive())
            LeverandorDataModule->qryLeverandor->open();
        if (!dm.qryAvdeling->isActive())
            dm.qryAvdeling->open();
        // A second fill: the one before the binding leaves a box empty when its query was still
        // closed.
        fyllLister();
        if (!dm.tblBestilling->isActive())
            dm.tblBestilling->open();
        if (!dm.tblBestillinglinje->isActive())
            dm.tblBestillinglinje->open();
        OppdaterKnapper();
        OppdaterLinjeRedigering();
        LinjeHandlinger(!dm.tblBestillinglinje->isEmpty());
        TfrmGeneric::FormCreate();
    } catch (...) {
        dm.SetVindu(nullptr);
        frmBestilling = nullptr;
        throw;
    }
}

TfrmBestilling::~TfrmBestilling()
{
    // 7. The grid's layout for the next time.
    // (The head office decides the columns of a centrally managed shop.)
    if (!d->sentral)
        guarded([this] { skrivGridLayout(); });
    // dm is a QPointer and reads as null if the module went first. The registration is taken back
    // only when it is still this window's.
    if (d->dm && d->dm->Vindu() == this)
        d->dm->SetVindu(nullptr);
    if (frmBestilling == this)
        frmBestilling = nullptr;
    // The function tied to kolonner's modelReset uses ui and d, while kolonner, a child of this
    // window, lives until the base class deletes its children. Cutting the link first keeps a late
    // reset from reaching members that are already gone.
    if (d->kolonner)
        d->kolonner->disconnect(this);
    delete ui;
}

// Restores the order, widths and visibility that QHeaderView packed into its own state, stored as
// base64 text. When nothing is stored the widths from kKolonner stay. The header must have its
// columns before this is called.
void TfrmBestilling::lesGridLayout()
{
    const std::optional<QString> state = Registry().readString(kGridKey, QStringLiteral("Layout"));
    if (state && !state->isEmpty())
        ui->dbgBestillingLinje->horizontalHeader()->restoreState(
            QByteArray::fromBase64(state->toLatin1()));
}

void TfrmBestilling::skrivGridLayout()
{
    Registry().writeString(
        kGridKey, QStringLiteral("Layout"),
        QString::fromLatin1(ui->dbgBestillingLinje->horizontalHeader()->saveState().toBase64()));
}

// Fills the supplier and department boxes from their queries, with the name as text and the id as
// item data. A query that is closed leaves its box empty.
void TfrmBestilling::fyllLister()
{
    d->fyller = true;
    // Lowers the flag on every way out, an exception included; if it stayed up, OppdaterKnapper
    // would stop looking for new suppliers.
    const auto ferdig = qScopeGuard([this] { d->fyller = false; });
    auto fyll = [](QComboBox *c, Dataset *q, const char *id, const char *navn) {
        // With signals blocked, clearing and refilling the box is not taken for a choice by the
        // user.
        const QSignalBlocker blokk(c);
        const QVariant valgt = c->currentData();
        c->clear();
        if (!q || !q->isActive())
            return;
        Field *fi = q->findField(QString::fromLatin1(id));
        Field *fn = q->findField(QString::fromLatin1(navn));
        for (int r = 0; fi && fn && r < q->rowCount(); ++r)
            c->addItem(q->valueAt(r, *fn).toString().trimmed(), q->valueAt(r, *fi));
        // findData gives -1 when the earlier choice is no longer listed, which leaves the box
        // without a selection.
        c->setCurrentIndex(valgt.isValid() ? c->findData(valgt) : -1);
    };
    fyll(ui->dblcLeverandor, LeverandorDataModule ? LeverandorDataModule->qryLeverandor : nullptr,
         "LE_ID", "LE_NAVN");
    fyll(ui->DBLookupComboBox2, d->dm->qryAvdeling, "AV_KU_ID", "KU_NAVN");
    // The boxes show the current order's choices again.
    Dataset *h = d->dm->tblBestilling;
    // The choice carried over by the box may be that of another order, so the ids in the header
    // have the last word. An id that is not in the list leaves the box blank.
    if (h->isActive() && !h->isEmpty()) {
        const QSignalBlocker b1(ui->dblcLeverandor), b2(ui->DBLookupComboBox2);
        ui->dblcLeverandor->setCurrentIndex(
            ui->dblcLeverandor->findData(h->fieldByName(QStringLiteral("BE_LE_ID")).value()));
        ui->DBLookupComboBox2->setCurrentIndex(ui->DBLookupComboBox2->findData(
            h->fieldByName(QStringLiteral("BE_AV_KU_ID")).value()));
    }
}

// Builds the chain of models, the delegate, the columns and the signals of the line grid. setModel
// gives the view a new selection model, so the connection to selectionModel() has to come after
// it.
void TfrmBestilling::setupGrid()
{
    QTableView *g = ui->dbgBestillingLinje;
    Table *l = d->dm->tblBestillinglinje;
    d->model = new DatasetModel(d->dm->dsBestillinglinje, this);
    QStringList felt;
    for (const Kolonne &k : kKolonner)
        felt << QString::fromLatin1(k.felt);
    d->model->setColumns(felt);
    for (const Kolonne &k : kKolonner)
        l->declareField(QString::fromLatin1(k.felt)).setDisplayLabel(QString::fromUtf8(k.tekst));
    l->declareField(QStringLiteral("Beholdning")).setDisplayFormat(QStringLiteral("0.00"));
    l->declareField(QStringLiteral("LINJESUM")).setDisplayFormat(QStringLiteral("0.00"));
    for (const char *f : {"BL_PRIS", "Va_Std_Pris_ut", "LevListepris"})
        l->declareField(QString::fromLatin1(f)).setDisplayFormat(QStringLiteral("0.00"));
    d->kolonner = new Linjekolonner(this);
    d->kolonner->setSourceModel(d->model);
    // The find panel filters the lines shown on any column's text, ignoring case.
    d->finn = new QSortFilterProxyModel(this);
    d->finn->setSourceModel(d->kolonner);
    d->finn->setFilterKeyColumn(-1);
    d->finn->setFilterCaseSensitivity(Qt::CaseInsensitive);
    g->setModel(d->finn);
    auto *delegat = new Linjedelegat(g);
    delegat->ellipse = [this](int kol) {
        guarded([&] {
            if (kol == kVarenummer)
                Find();
            else
                RefOrdrenrClick();
        });
    };
    g->setItemDelegate(delegat);
    // After the article number the buyer goes on to the quantity.
    connect(delegat, &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                // Tab closes the editor with EditNextItem and Enter with SubmitModelCache. Escape
                // or a click elsewhere gives another hint and leaves the user where he went.
                QTableView *g = ui->dbgBestillingLinje;
                const QModelIndex i = g->currentIndex();
                if (i.column() != kVarenummer ||
                    (hint != QAbstractItemDelegate::EditNextItem &&
                     hint != QAbstractItemDelegate::SubmitModelCache))
                    return;
                // The view answers the same signal and may move the current cell itself, so the
                // jump waits for the next pass of the event loop and uses the row noted now. The
                // quantity is opened only if the editing rights allow it.
                QTimer::singleShot(0, this, [this, row = i.row()] {
                    QTableView *g = ui->dbgBestillingLinje;
                    const QModelIndex b = d->finn->index(row, kBestilt);
                    if (b.isValid() && (b.flags() & Qt::ItemIsEditable)) {
                        g->setCurrentIndex(b);
                        g->edit(b);
                    }
                });
            });
    g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    g->setSelectionBehavior(QAbstractItemView::SelectItems);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->verticalHeader()->hide();
    // Gives the columns their widths and visibility once, as soon as the header has all of them.
    // It is tried at once and again after each model reset, and the "bredder" property marks it as
    // done, so that a later reset does not undo what the user has changed.
    auto kolonner = [this] {
        QTableView *g = ui->dbgBestillingLinje;
        if (g->horizontalHeader()->count() < kAntallKolonner)
            return;
        if (g->property("bredder").toBool())
            return;
        g->setProperty("bredder", true);
        for (int i = 0; i < kAntallKolonner; ++i) {
            g->setColumnWidth(i, kKolonner[i].bredde);
            g->setColumnHidden(i, kKolonner[i].skjult);
        }
        // The head office's columns in place of the shop's own.
        if (d->sentral) {
            for (int k : {kRef, kLagerstyrt, kEan, kAktiv})
                g->setColumnHidden(k, true);
            for (int k : {kVaregruppe, kVeil, kLevVaId, kLevListepris})
                g->setColumnHidden(k, false);
            // A layout saved by the shop is not read in this mode, so the columns keep the order
            // of kKolonner.
            g->horizontalHeader()->setSectionsMovable(false);
        } else {
            lesGridLayout();
        }
    };
    kolonner();
    connect(d->kolonner, &QAbstractItemModel::modelReset, this, kolonner);
    g->installEventFilter(this);
    // The text is matched literally, so a point or star in an article number is no pattern, and an
    // empty text shows all lines again.
    connect(ui->edFinnPanel, &QLineEdit::textChanged, this,
            [this](const QString &t) { d->finn->setFilterFixedString(t); });
    connect(g->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &cur, const QModelIndex &) {
                guarded([&] {
                    if (!cur.isValid())
                        return;
                    // The grid's row is a row of the filter: with a find text, row 0 may be the
                    // dataset's row 7. Without the mapping, the commands would work on another
                    // line than the one marked.
                    const QModelIndex s = d->kolonner->mapToSource(d->finn->mapToSource(cur));
                    if (s.isValid())
                        d->model->setCurrentRow(s.row());
                });
            });
    connect(g, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        guarded([&] {
            // Both proxies leave the columns in place, so the number can be compared with Kol as
            // it is.
            const int kol = i.column();
            if (kol == kLokasjon)
                LokasjonDblClick();
            else if (kol == kMin || kol == kMaks)
                MinMaksDblClick(kol == kMaks);
        });
    });
    connect(g, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        guarded([&] { pmLinjer->popup(ui->dbgBestillingLinje->viewport()->mapToGlobal(p)); });
    });
    // The footer follows every change of the lines.
    connect(d->model, &QAbstractItemModel::modelReset, this, [this] { visSummer(); });
    connect(d->model, &QAbstractItemModel::rowsInserted, this, [this] { visSummer(); });
    connect(d->model, &QAbstractItemModel::rowsRemoved, this, [this] { visSummer(); });
    connect(d->model, &QAbstractItemModel::dataChanged, this, [this] { visSummer(); });
}

void TfrmBestilling::setupMenus()
{
    pmLinjer = new QMenu(this);
    pmLinjer->setObjectName(QStringLiteral("pmLinjer"));
    // Makes a menu entry with an object name and stores it in the member given as a, which is
    // therefore set before the entry can be used.
    auto add = [this](QMenu *m, QAction *&a, const char *name, const char *tekst,
                      std::function<void()> f) {
        a = m->addAction(QString::fromUtf8(tekst));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [f] { guarded(f); });
    };
    add(pmLinjer, actiBilmodeller, "actiBilmodeller", "Vis hvilke bilmodeller delen passer til",
        [this] { VisBilmodeller(); });
    actiBilmodeller->setVisible(!Hovedvindu || Hovedvindu->Modus() == 0);
    pmLinjer->addSeparator();
    add(pmLinjer, actiExcel, "actiExcel", "Eksporter til Excel", [this] { EksporterTilExcel(); });
    add(pmLinjer, actiLesTerminal, "actiLesTerminal", "Les inn fra Casio DTX5 handterminal",
        [this] { LesInnFraHandterminal(); });

    pmStatus = new QMenu(this);
    pmStatus->setObjectName(QStringLiteral("pmStatus"));
    add(pmStatus, actiSettSomLevert, "actiSettSomLevert", "Sett som levert",
        [this] { SettSomLevertClick(); });
    ui->DBEdit2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->DBEdit2, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        guarded([&] {
            // The status may have changed since the last update, so the entry's state is worked
            // out again before the menu appears.
            OppdaterKnapper();
            pmStatus->popup(ui->DBEdit2->mapToGlobal(p));
        });
    });

    pmFritekst = new QMenu(this);
    pmFritekst->setObjectName(QStringLiteral("pmFritekst"));
    add(pmFritekst, actiSjekkAD, "actiSjekkAD", "Sjekk bestilling via AutoData",
        [this] { SjekkBestillingADClick(); });
    ui->dbmFritekst->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->dbmFritekst, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        guarded([&] {
            // The field keeps its usual copy and paste menu, with the order check added while it
            // is visible. The caller owns the menu and must have it deleted on closing; the added
            // action belongs to pmFritekst and outlives it.
            QMenu *m = ui->dbmFritekst->createStandardContextMenu();
            m->setAttribute(Qt::WA_DeleteOnClose);
            if (actiSjekkAD->isVisible()) {
                m->addSeparator();
                m->addAction(actiSjekkAD);
            }
            m->popup(ui->dbmFritekst->mapToGlobal(p));
        });
    });

    // The main window's print button offers the order while this window is in front.
    barBtnBestilling = pmPrint->addAction(S("Bestilling"));
    barBtnBestilling->setObjectName(QStringLiteral("pmiBestilling"));
    connect(barBtnBestilling, &QAction::triggered, this,
            [this] { guarded([this] { SkrivUtBestilling(); }); });
}

// ---------------------------------------------------------------- the view interface

void TfrmBestilling::EndMottak()
{
    bMottak = false;
    bDoRedigeringsValg = true;
    ui->stMottakMessage->hide();
    OppdaterLinjeRedigering();
}

// ---------------------------------------------------------------- receipt

void TfrmBestilling::sbtnMottakClick()
{
    TBestillingDataModule &dm = *d->dm;
    Dataset *h = dm.tblBestilling;
    if (d->sentral && h->isActive() && !h->isEmpty()) {
        if (!dm.KlarForVaremottak(h->fieldByName(QStringLiteral("BE_ID")).asInteger())) {
            showMessage(S("Bestillingen er ikke klar for varemottak ennå. Tyder på at avsender "
                          "ikke har ferdigmeldt forsendelsen ennå! Sjekk med avsender."));
            return;
        }
        Dataset *l = dm.tblBestillinglinje;
        // A null price also reads as 0 here, so a line without a price stops the receipt just as
        // one priced at 0 does.
        for (int r = 0; l->isActive() && r < l->rowCount(); ++r)
            if (l->valueAt(r, l->fieldByName(QStringLiteral("BL_PRIS"))).toDouble() == 0) {
                showMessage(S("Du kan ikke starte varemottak uten at alle bestillingslinger har "
                              "en kostpris!"));
                return;
            }
    }
    // While this is false OppdaterLinjeRedigering does nothing, so the grid keeps its rights
    // through the questions and posts of StartMottak. The guard puts both right again also when
    // the user says no or an error is thrown.
    bDoRedigeringsValg = false;
    const auto tilbake = qScopeGuard([this] {
        bDoRedigeringsValg = true;
        OppdaterLinjeRedigering();
    });
    StartMottak();
}

namespace {

// Throws unless a stored order is on the screen. An order being changed passes; only one that has
// never been saved is refused.
void sjekkForMottak(TBestillingDataModule &dm)
{
    Dataset *h = dm.tblBestilling;
    if (!h->isActive() || h->isEmpty())
        throw Error(S("Du har ingen bestilling på skjermen."));
    if (h->state() == DatasetState::Insert)
        throw Error(S("Du kan ikke motta varer på en bestilling som ikke er lagret"));
}

// Throws when no supplier is chosen, which may show as null or as 0.
void sjekkLeverandor(TBestillingDataModule &dm)
{
    const Field &le = dm.tblBestilling->fieldByName(QStringLiteral("BE_LE_ID"));
    if (le.isNull() || le.asInteger() == 0)
        throw Error(S("Du må først velge en leverandør"));
}

} // namespace

// Asks the user and then takes one of two paths. An order of status 1 or 3 has been received on
// before and goes on to a receipt document through sbtnMottak2Click. With any other status the
// delivered quantities are entered in this window's own grid.
void TfrmBestilling::StartMottak()
{
    TBestillingDataModule &dm = *d->dm;
    sjekkForMottak(dm);
    Dataset *h = dm.tblBestilling;
    if (!askYesNo(S("Har du fått varer fra ") + ui->dblcLeverandor->currentText()))
        return;
    const int status = dm.CurrentStatus();
    const bool videre = status == 1 || status == 3;
    if (videre) {
        if (d->sentral && dm.IsInternalOrder) {
            showMessage(S("Det er allerede gjort varemottak mot denne bestillingen. Eventuelle "
                          "videre mottak må meldes inn fra hovedkontor eller annen åpen "
                          "bestilling."));
            return;
        }
        if (!askYesNo(S("Det er allerede gjort varemottak mot denne bestillingen. Videre "
                        "varemottak gjøres via eget varemottakskjema, vil du motta varer nå?")))
            return;
    }
    sjekkLeverandor(dm);
    // A line still being typed is stored first, so that the receipt starts from the figures on the
    // screen.
    if (dm.tblBestillinglinje->isEditing())
        dm.tblBestillinglinje->post();
    if (videre) {
        sbtnMottak2Click();
        return;
    }
    bMottak = true;
    ui->stMottakMessage->show();
    try {
        // Only a header at rest is put in edit; one already being changed goes on with its
        // changes.
        if (h->state() == DatasetState::Browse)
            h->edit();
        dm.StartMottakLinjer();
    } catch (...) {
        // What was preset stays in the cache while the receipt lasts; a refusal to
        // start at all leaves nothing.
        if (!dm.MottakPaagaar())
            EndMottak();
        throw;
    }
    // sbtnMottakClick switched this off. Without it the call below would return at once and the
    // delivered column would not open.
    bDoRedigeringsValg = true;
    OppdaterLinjeRedigering();
    QTableView *g = ui->dbgBestillingLinje;
    if (g->isVisible()) {
        g->setFocus();
        // This is the first line shown; with a find text it need not be the order's first.
        if (d->finn->rowCount() > 0)
            g->setCurrentIndex(d->finn->index(0, kLevert));
    }
}

// Receives through a receipt document of its own: the order is stored, the receipt window opened,
// its document tied to the order by VM_BE_ID and given the order's department, and then the
// order's lines are added to it.
void TfrmBestilling::sbtnMottak2Click()
{
    TBestillingDataModule &dm = *d->dm;
    sjekkForMottak(dm);
    sjekkLeverandor(dm);
    if (dm.tblBestillinglinje->isEditing())
        dm.tblBestillinglinje->post();
    Dataset *h = dm.tblBestilling;
    if (h->isEditing())
        h->post();
    // Both ids are copied before the other window opens, so nothing below depends on where the
    // order dataset stands.
    const int beId = h->fieldByName(QStringLiteral("BE_ID")).asInteger();
    const int avd = h->fieldByName(QStringLiteral("BE_AV_KU_ID")).asInteger();
    actiVaremottakExecute(this);
    // Relies on actiVaremottakExecute having set frmVareMottak and left a current document in it.
    TVareMottak &m = *frmVareMottak->dm();
    Dataset *vm = m.tblVaretemottakhode;
    if (!vm->isEditing())
        vm->edit();
    vm->fieldByName(QStringLiteral("VM_BE_ID")).setValue(beId);
    vm->fieldByName(QStringLiteral("VM_AV_KU_ID")).setValue(avd);
    // The document is stored and its lines read again before any are added, so the new lines meet
    // a header that already names its order.
    vm->post();
    m.tblVareMottakLinje->refresh();
    m.LeggTilBestillingslinjer(beId);
    m.tblVareMottakLinje->first();
    frmVareMottak->VisTekster(true);
    frmVareMottak->FormActivate();
}

// Fetches the editing rights from the module and hands them to the proxy. It does nothing while
// bDoRedigeringsValg is false or before setupGrid has made the proxy.
void TfrmBestilling::OppdaterLinjeRedigering()
{
    if (!bDoRedigeringsValg || !d->kolonner)
        return;
    const TRedigeringsValg v = d->dm->OppdaterRedigeringsValg();
    d->kolonner->valg = v;
    ui->btnNyLinje->setEnabled(v.linjer);
    // Changing valg sends no model signal, so the cells have to be repainted for the new colours
    // to show.
    ui->dbgBestillingLinje->viewport()->update();
}

// Sets what can be seen and used from the current order, its status and the working mode, then
// updates the reference button and the line rights. Outside centrally managed mode it asks the
// database about the supplier, and visReferanse may ask about an order number, so each call has a
// cost.
void TfrmBestilling::OppdaterKnapper()
{
    if (!ui || !d->dm)
        return;
    TBestillingDataModule &dm = *d->dm;
    Dataset *h = dm.tblBestilling;
    const bool har = h->isActive() && !h->isEmpty();
    const int status = dm.CurrentStatus();
    const bool leser = h->state() == DatasetState::Browse;
    // Requires a header at rest: with unsaved changes the entry is off, whatever the status.
    actiSettSomLevert->setEnabled(har && leser && status == 1);
    if (d->sentral) {
        ui->gbLevIntegrasjoner->hide();
        // btnLukkBestillingClick accepts the same two statuses, so a change to one belongs in the
        // other as well.
        ui->btnLukkBestilling->setEnabled(har && (status == 1 || status == 2));
        for (QDateTimeEdit *e : std::initializer_list<QDateTimeEdit *>{ui->dbdtpBestDato, ui->dbdtpMotattDato, ui->dtpForventetInn})
            e->setReadOnly(status != 0);
        ui->lBestNavn->setText(har ? h->fieldByName(QStringLiteral("BestNavn")).asString()
                                   : QString());
    } else {
        // The supplier's EDI-Wheel account decides the integration group.
        QString navn;
        bool edi = false;
        const int le = har ? h->fieldByName(QStringLiteral("BE_LE_ID")).asInteger() : 0;
        if (le > 0 && Maindatamodule && Maindatamodule->dbMain) {
            // All three account fields must be filled in. coalesce turns a null into an empty
            // text, so each comparison gives true or false and not null.
            QSqlQuery q = Maindatamodule->dbMain->exec(
                QStringLiteral("select le_navn::text, coalesce(le_ediwheel_url, '') <> ''"
                               " and coalesce(le_ediwheel_user, '') <> ''"
                               " and coalesce(le_ediwheel_password, '') <> ''"
                               " from leverandor where le_id = :le"),
                {{QStringLiteral("le"), le}});
            if (q.next()) {
                navn = q.value(0).toString();
                // Even with a complete account the group is shown only for an order of status 0.
                edi = q.value(1).toBool() && status == 0;
            }
        }
        ui->gbLevIntegrasjoner->setVisible(edi);
        ui->btnNorgesdekk->setVisible(har && navn.toUpper().contains(QStringLiteral("NORGESDEKK")));
    }
    // The AutoData order check is offered where it exists.
    QAction *ad = Hovedvindu ? Hovedvindu->action(QStringLiteral("actiSjekkBestillingAD")) : nullptr;
    // Needs the main window's action to exist and be enabled, mode 0, and the hook to be set.
    // Without a main window ad is null, so both commands are hidden then.
    const bool visAD = (!Hovedvindu || Hovedvindu->Modus() == 0) && ad && ad->isEnabled() &&
                       SjekkBestillingAD;
    ui->sbSjekkOrdreAD->setVisible(visAD);
    actiSjekkAD->setVisible(visAD);
    if (!d->fyller) {
        // The lists may have been read before the order's supplier existed.
        if (har && ui->dblcLeverandor->findData(h->fieldByName(QStringLiteral("BE_LE_ID")).value()) <
                       0 &&
            !h->fieldByName(QStringLiteral("BE_LE_ID")).isNull() && LeverandorDataModule) {
            // The order names a supplier that the box does not list. The query is read once more
            // and the boxes are refilled; an id that is still unknown is tried again only at the
            // next call, so this cannot loop.
            LeverandorDataModule->qryLeverandor->refresh();
            fyllLister();
        }
    }
    visReferanse();
    OppdaterLinjeRedigering();
}

void TfrmBestilling::LeverandorRedigerbar(bool on)
{
    ui->dblcLeverandor->setEnabled(on);
}

void TfrmBestilling::LinjeHandlinger(bool enabled)
{
    ui->btnSlettLinje->setEnabled(enabled);
    ui->btnAapneVare->setEnabled(enabled);
}

// ---------------------------------------------------------------- header

void TfrmBestilling::visReferanse()
{
    Dataset *h = d->dm->tblBestilling;
    // Cleared before the search, so that an order without a reference does not keep the one from
    // the order shown before it.
    m_refOrdrenr.clear();
    if (h->isActive() && !h->isEmpty()) {
        const QString nr =
            TBestillingDataModule::OrdrenrIFritekst(h->fieldByName(QStringLiteral("BE_FRITEKST")).asString());
        // Order numbers are whole numbers; a longer run of digits names none.
        if (!nr.isEmpty() && nr.size() <= 9 && Maindatamodule && Maindatamodule->dbMain &&
            Maindatamodule->dbMain
                ->scalar(QStringLiteral("select 1 from ordre where or_ordrenummer = :nr"
                                        " limit 1"),
                         {{QStringLiteral("nr"), nr.toInt()}})
                .isValid())
            m_refOrdrenr = nr;
    }
    ui->btnOpenOrder->setVisible(!m_refOrdrenr.isEmpty());
}

void TfrmBestilling::btnOpenOrderClick()
{
    if (m_refOrdrenr.isEmpty() || !OrdreDataModule)
        return;
    // The number always fits an int, since visReferanse keeps at most nine digits and 999999999 is
    // below 2147483647. The order window opens only when the order was found.
    if (OrdreDataModule->LocateOrder(QStringLiteral("OR_ORDRENUMMER"), m_refOrdrenr.toInt()))
        actiOrdreExecute();
}

// True as long as the order has no lines, a closed lines dataset included. Otherwise it shows the
// message for the box that was touched and returns false, on which eventFilter drops the input.
bool TfrmBestilling::sjekkLinjerForHodeendring(QObject *kilde)
{
    Dataset *l = d->dm->tblBestillinglinje;
    if (!l->isActive() || l->isEmpty())
        return true;
    // What the buyer typed in the header stays; only the box keeps its value.
    showMessage(kilde == ui->dblcLeverandor
                    ? S("Du kan ikke endre leverandør etter at du har lagt inn varer i "
                        "bestillingen.")
                    : S("Du kan ikke endre lager etter at du har lagt inn varer i bestillingen."));
    return false;
}

// Watches the two header boxes, where input that could change the choice is dropped once the order
// has lines, and the line grid, for its keys and for the focus arriving. Returning true ends the
// event here; the rest goes on to TfrmGeneric.
bool TfrmBestilling::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->dblcLeverandor || watched == ui->DBLookupComboBox2) {
        bool endrer = false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            endrer = true;
            break;
        case QEvent::KeyPress: {
            auto *k = static_cast<QKeyEvent *>(event);
            // Keys that only move on or leave do not count as a change, nor does a key pressed
            // with Ctrl alone. All others do, arrows and letters included, because they can select
            // another entry.
            endrer = k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab &&
                     k->key() != Qt::Key_Escape && k->modifiers() != Qt::ControlModifier &&
                     k->key() != Qt::Key_Shift && k->key() != Qt::Key_Return &&
                     k->key() != Qt::Key_Enter;
            break;
        }
        default:
            break;
        }
        if (endrer) {
            bool lov = true;
            guarded([&] { lov = sjekkLinjerForHodeendring(watched); });
            if (!lov)
                return true;
        }
    }
    if (watched == ui->dbgBestillingLinje) {
        // gaaTilLinjer may post, show an error or move the focus, so it is left until the focus
        // event has been dealt with.
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, this, [this] { gaaTilLinjer(); });
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (k->key() == Qt::Key_F && k->modifiers() == Qt::ControlModifier) {
                guarded([this] { Find(); });
                return true;
            }
            if (k->key() == Qt::Key_Insert) {
                guarded([this] { actiNyLinjeExecute(); });
                return true;
            }
            Table *l = d->dm->tblBestillinglinje;
            // Without a find text the last row of the grid is also the last line, which is why an
            // active filter switches this off. In an empty grid the current row is -1 and
            // rowCount() - 1 is -1 too, so Down starts the first line as well.
            if (k->key() == Qt::Key_Down && l->isActive() && ui->edFinnPanel->text().isEmpty() &&
                ui->dbgBestillingLinje->currentIndex().row() == l->rowCount() - 1 &&
                d->kolonner->valg.linjer) {
                // Below the last line a new one starts.
                guarded([this] { actiNyLinjeExecute(); });
                return true;
            }
        }
    }
    return TfrmGeneric::eventFilter(watched, event);
}

// Entering the lines: a new order is stored first, and an empty one gets its first line.
void TfrmBestilling::gaaTilLinjer()
{
    TBestillingDataModule &dm = *d->dm;
    // The call comes one pass of the event loop late, and the focus may have moved on in the
    // meantime.
    if (!ui->dbgBestillingLinje->hasFocus())
        return;
    try {
        if (dm.tblBestilling->state() == DatasetState::Insert)
            dm.tblBestilling->post();
        if (dm.tblBestilling->isActive() && !dm.tblBestilling->isEmpty() &&
            dm.tblBestillinglinje->isActive() && dm.tblBestillinglinje->isEmpty() &&
            dm.OppdaterRedigeringsValg().linjer) {
            dm.tblBestillinglinje->append();
            ui->dbgBestillingLinje->setCurrentIndex(d->finn->index(0, kVarenummer));
        }
    } catch (const SilentAbort &) {
        // A silent abort has no text to show, so only the focus goes back to the supplier; other
        // errors are shown first.
        ui->dblcLeverandor->setFocus();
    } catch (const std::exception &e) {
        showException(e);
        ui->dblcLeverandor->setFocus();
    }
}

// Adds up the lines of the dataset, not those of the grid, so the footer covers the whole order
// even while the find panel hides some of it.
void TfrmBestilling::visSummer()
{
    Dataset *l = d->dm->tblBestillinglinje;
    double best = 0, total = 0, lev = 0;
    if (l->isActive()) {
        Field &b = l->fieldByName(QStringLiteral("BL_BESTILT"));
        Field &p = l->fieldByName(QStringLiteral("BL_PRIS"));
        Field &v = l->fieldByName(QStringLiteral("BL_LEVERT"));
        for (int r = 0; r < l->rowCount(); ++r) {
            const double antall = l->valueAt(r, b).toDouble();
            best += antall;
            // Each line is rounded before it is added, so the total agrees with the line sums: two
            // lines of 1 at 0.125 give 0.13 + 0.13 = 0.26 and not 0.25.
            total += ore(antall * l->valueAt(r, p).toDouble());
            lev += l->valueAt(r, v).toDouble();
        }
    }
    ui->lblSumBestilt->setText(QStringLiteral("BEST ") + tall(best));
    // Rounded once more, because adding binary fractions can leave a tiny remainder.
    ui->lblSumTotal->setText(QStringLiteral("TOTAL ") + tall(ore(total)));
    ui->lblSumLevert->setText(QStringLiteral("LEV ") + tall(lev));
}

// The footer's texts by number: 0 is ordered, 1 the total amount, and any other number gives
// delivered.
QString TfrmBestilling::Bunntekst(int i) const
{
    return i == 0 ? ui->lblSumBestilt->text()
                  : i == 1 ? ui->lblSumTotal->text() : ui->lblSumLevert->text();
}

void TfrmBestilling::FormActivate()
{
    TfrmGeneric::FormActivate();
    // Suppliers made since the window opened are in the list.
    if (LeverandorDataModule && LeverandorDataModule->qryLeverandor->isActive())
        guarded([] { LeverandorDataModule->qryLeverandor->refresh(); });
    fyllLister();
    // In this mode the supplier can be changed only until the new order has been stored.
    if (Driftsmodus().SentralstyrtDekkInstalled)
        ui->dblcLeverandor->setEnabled(d->dm->tblBestilling->state() == DatasetState::Insert);
    OppdaterKnapper();
    ui->dblcLeverandor->setFocus();
}

// ---------------------------------------------------------------- find

void TfrmBestilling::Find()
{
    TBestillingDataModule &dm = *d->dm;
    QWidget *fokus = QApplication::focusWidget();
    const QList<QWidget *> hode = {ui->dblcLeverandor,  ui->DBLookupComboBox2, ui->dbdtpBestDato,
                                   ui->dbdtpMotattDato, ui->dtpForventetInn,   ui->DBEdit1,
                                   ui->DBEdit2,         ui->dbmFritekst};
    bool iHode = false;
    // A box or date field can pass the focus to an editor inside it, so the parents of the focused
    // widget count too.
    for (QWidget *w : hode)
        if (fokus && (fokus == w || w->isAncestorOf(fokus)))
            iHode = true;
    if (iHode) {
        if (!FindVendorOrder)
            return;
        const QVariant id = FindVendorOrder();
        if (!id.isValid() || id.toInt() == -1)
            return;
        // Changes in the header are saved before the dataset moves to another order.
        if (dm.tblBestilling->isEditing())
            dm.tblBestilling->post();
        // An order stored after the table was read is not found at the first try; the table is
        // then read again and searched once more.
        if (!dm.tblBestilling->locate(QStringLiteral("BE_ID"), id)) {
            dm.tblBestilling->refresh();
            dm.tblBestilling->locate(QStringLiteral("BE_ID"), id);
        }
        return;
    }
    if (dm.CurrentStatus() != 0) {
        showMessage(S("Du kan ikke endre på varenummer på en bestilling som er sendt eller "
                      "begynt varemottak på!"));
        abortSilently();
    }
    if (!FindItem)
        return;
    // Husket() holds settings that live outside this window. The guard resets the flag on each way
    // out, so that a cancelled search does not leave it on for later ones.
    TfrmVareSok::Husket().bVaresokBestilling = true;
    const auto tilbake = qScopeGuard([] { TfrmVareSok::Husket().bVaresokBestilling = false; });
    const QString nr = FindItem();
    if (nr.isEmpty() || nr == QLatin1String("-1"))
        return;
    Table *l = dm.tblBestillinglinje;
    if (dm.tblBestilling->state() == DatasetState::Insert)
        dm.tblBestilling->post();
    // A new line is made when there is none or when the current one is at rest and already has an
    // article. An empty line at rest is put in edit, and a line being edited simply gets the new
    // number.
    if (l->isEmpty() || (!l->isEditing() &&
                         !l->fieldByName(QStringLiteral("BL_VA_ID")).asString().isEmpty()))
        l->append();
    else if (!l->isEditing())
        l->edit();
    l->fieldByName(QStringLiteral("BL_VA_ID")).setValue(nr);
    ui->dbgBestillingLinje->setFocus();
    // The cursor goes to the ordered quantity, which is typed next; a negative record number is
    // raised to the first row.
    const int r = l->recNo();
    ui->dbgBestillingLinje->setCurrentIndex(d->finn->index(std::max(r, 0), kBestilt));
}

// ---------------------------------------------------------------- line actions

void TfrmBestilling::actiNyLinjeExecute()
{
    TBestillingDataModule &dm = *d->dm;
    if (!dm.tblBestilling->isActive() || dm.tblBestilling->isEmpty())
        return;
    if (dm.CurrentStatus() != 0) {
        showMessage(S("Du kan ikke legge til nye linjer på en bestilling som er sendt eller "
                      "begynt varemottak på!"));
        abortSilently();
    }
    if (dm.tblBestilling->state() == DatasetState::Insert)
        dm.tblBestilling->post();
    Table *l = dm.tblBestillinglinje;
    // The line being typed is stored before another is started; if it is refused, the exception
    // ends the command and no new line appears.
    if (l->isEditing())
        l->post();
    // A find text would filter the empty line away, and the record number below would no longer
    // match the grid's row.
    ui->edFinnPanel->clear();
    l->append();
    ui->dbgBestillingLinje->setFocus();
    ui->dbgBestillingLinje->setCurrentIndex(d->finn->index(std::max(l->recNo(), 0), kVarenummer));
}

void TfrmBestilling::actiSlettLinjeExecute()
{
    Table *l = d->dm->tblBestillinglinje;
    if (!l->isActive() || l->isEmpty())
        return;
    // A line that was never stored is only dropped from the edit buffer; there is nothing in the
    // table to delete.
    if (l->state() == DatasetState::Insert) {
        l->cancel();
        return;
    }
    l->deleteRecord();
}

void TfrmBestilling::actiAapneVareExecute()
{
    Table *l = d->dm->tblBestillinglinje;
    if (!l->isActive() || l->isEmpty() || !VareDatamodule)
        return;
    // The article is located before the action is triggered. Without a main window, or with the
    // action disabled, no window opens.
    VareDatamodule->LocateVare(l->fieldByName(QStringLiteral("BL_VA_ID")).asString());
    if (Hovedvindu)
        if (QAction *a = Hovedvindu->action(QStringLiteral("actiVare")); a && a->isEnabled())
            a->trigger();
}

void TfrmBestilling::btnFinnVarelinjerClick()
{
    const bool vis = !ui->edFinnPanel->isVisible();
    ui->edFinnPanel->setVisible(vis);
    ui->btnFinnVarelinjer->setChecked(vis);
    // Closing the panel also empties it, and the text change lifts the filter. Otherwise lines
    // would stay hidden with nothing on the screen to explain it.
    if (vis)
        ui->edFinnPanel->setFocus();
    else
        ui->edFinnPanel->clear();
}

void TfrmBestilling::RefOrdrenrClick()
{
    Table *l = d->dm->tblBestillinglinje;
    if (!l->isActive() || l->isEmpty())
        return;
    const QString ref = l->fieldByName(QStringLiteral("BL_OR_ID")).asString().trimmed();
    if (ref.isEmpty()) {
        showMessage(S("Du kan ikke søke etter ordre uten at ordrenummer er angitt her!"));
        return;
    }
    const QString nr = Conversions::MakeValidIntString(ref);
    // The same limit of nine digits as in visReferanse keeps toInt within range; a longer number
    // goes straight to the message.
    if (OrdreDataModule && !nr.isEmpty() && nr.size() <= 9 &&
        OrdreDataModule->LocateOrder(QStringLiteral("OR_ORDRENUMMER"), nr.toInt())) {
        actiOrdreExecute();
        return;
    }
    showMessage(S("Finner ikke noe ordre med ordrenummer ") + ref + S("!"));
}

// Changes the article's location in the order's department. This is written to the stock table at
// once and does not wait for the order to be saved.
void TfrmBestilling::LokasjonDblClick()
{
    TBestillingDataModule &dm = *d->dm;
    Table *l = dm.tblBestillinglinje;
    if (!l->isActive() || l->isEmpty() || !Maindatamodule)
        return;
    const QString va = l->fieldByName(QStringLiteral("BL_VA_ID")).asString();
    if (va.isEmpty())
        return;
    TfrmManuellBeholdning dlg(this);
    dlg.setConnection(Maindatamodule->dbMain.get());
    if (dlg.ExecuteFrabest(l->fieldByName(QStringLiteral("Lokasjon")).asString())) {
        // The citext cast compares article numbers without regard to case. If the article has no
        // stock row in the department, the update matches nothing and no row is made.
        Maindatamodule->dbMain->exec(
            QStringLiteral("update beholdning set bh_lokasjon = :lok where bh_va_id = :va::citext"
                           " and bh_av_ku_id = :av"),
            {{QStringLiteral("lok"), dlg.ui->edLokasjon->text().trimmed()},
             {QStringLiteral("va"), va},
             {QStringLiteral("av"),
              dm.tblBestilling->fieldByName(QStringLiteral("BE_AV_KU_ID")).asInteger()}});
    }
    // Runs after a cancelled dialog too. The line in work is posted first, so that reading the
    // lines again does not meet one that is half typed.
    if (l->isEditing())
        l->post();
    l->refresh();
}

// Changes the article's lower or upper stock limit. The limit stands in the article's own row
// without a department, so unlike the location it holds for all of them.
void TfrmBestilling::MinMaksDblClick(bool maks)
{
    Table *l = d->dm->tblBestillinglinje;
    if (!l->isActive() || l->isEmpty() || !Maindatamodule)
        return;
    const QString va = l->fieldByName(QStringLiteral("BL_VA_ID")).asString();
    if (va.isEmpty())
        return;
    QString verdi = l->fieldByName(maks ? QStringLiteral("va_makslager")
                                        : QStringLiteral("va_minlager"))
                        .asString();
    if (prompts().inputText(maks ? S("Angi antall for maks lager")
                                 : S("Angi antall for minimums lager"),
                            S("Antall"), verdi, false)) {
        bool ok = false;
        const double antall = Conversions::MakeFloat(verdi).toDouble(&ok);
        if (!ok) {
            showMessage(S("Ugyldig antall: ") + verdi);
        } else {
            Maindatamodule->dbMain->exec(
                maks ? QStringLiteral("update vare set va_makslager = :n where va_id = :va::citext")
                     : QStringLiteral("update vare set va_minlager = :n where va_id = :va::citext"),
                {{QStringLiteral("n"), antall}, {QStringLiteral("va"), va}});
        }
    }
    if (l->isEditing())
        l->post();
    l->refresh();
}

void TfrmBestilling::VisBilmodeller()
{
    Table *l = d->dm->tblBestillinglinje;
    if (!l->isActive() || l->isEmpty() || !Maindatamodule)
        return;
    Maindatamodule->GetAndShowCarModelsByItem(
        l->fieldByName(QStringLiteral("BL_VA_ID")).asString());
}

// Writes the columns the grid shows, in the order the user has dragged them to, but all lines of
// the order: the rows come from the dataset, so the find panel has no effect on the file.
void TfrmBestilling::EksporterTilExcel()
{
    QString fil = VelgExcelFil ? VelgExcelFil() : QString();
    if (fil.isEmpty())
        return;
    // "linjer" becomes "linjer.xlsx", while a name ending in ".XLSX" is kept as it is.
    if (!fil.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        fil += QStringLiteral(".xlsx");
    Table *l = d->dm->tblBestillinglinje;
    if (l->isEditing())
        l->post();
    QTableView *g = ui->dbgBestillingLinje;
    XlsxSheet sheet(fil);
    QStringList overskrift;
    QList<Field *> felt;
    QList<int> kol;
    // The columns in the order the grid shows them.
    for (int v = 0; v < kAntallKolonner; ++v) {
        // v is the place on the screen and i the column's number in Kol. With the delivered column
        // dragged to the front, v = 0 gives i = 5. Hidden columns are left out.
        const int i = g->horizontalHeader()->logicalIndex(v);
        if (i < 0 || g->isColumnHidden(i))
            continue;
        overskrift << QString::fromUtf8(kKolonner[i].tekst);
        felt << &l->fieldByName(QString::fromLatin1(kKolonner[i].felt));
        kol << i;
    }
    sheet.header(overskrift);
    for (int r = 0; r < l->rowCount(); ++r)
        for (int c = 0; c < felt.size(); ++c) {
            // The check-box columns are written as true or false by the same reading as in the
            // grid. The others hand over both the raw value and its display text. Lines start at r
            // + 1, below the headings.
            const QVariant v = l->valueAt(r, *felt[c]);
            if (kol[c] == kLagerstyrt || kol[c] == kAktiv)
                sheet.cell(r + 1, c, v.typeId() == QMetaType::Bool ? v.toBool() : v.toInt() == 1);
            else
                sheet.cell(r + 1, c, v, l->displayTextAt(r, *felt[c]));
        }
    // The file must be finished before it is offered for opening.
    sheet.close();
    if (askYesNo(S("Vil du åpne filen i Excel nå ?")))
        launcher().openDocument(fil);
}

// Takes the data file of the hand terminal into the current order. It needs an order of status 0,
// and the order is not touched before the terminal has been started.
void TfrmBestilling::LesInnFraHandterminal()
{
    TBestillingDataModule &dm = *d->dm;
    if (!dm.CurrentBeId())
        return;
    if (dm.CurrentStatus() != 0) {
        showMessage(S("Du kan ikke legge til nye linjer på en bestilling som er sendt eller "
                      "begynt varemottak på!"));
        return;
    }
    if (!Handterminal::StartTerminal())
        return;
    // The line being written: kept when it names an article, else dropped.
    Table *l = dm.tblBestillinglinje;
    if (l->isEditing()) {
        if (l->fieldByName(QStringLiteral("BL_VA_ID")).asString().trimmed().isEmpty()) {
            l->cancel();
        } else {
            try {
                l->post();
            } catch (...) {
                // A line that cannot be stored is given up here, so that it does not stop the
                // reading.
                l->cancel();
            }
        }
    }
    if (dm.tblBestilling->state() == DatasetState::Insert)
        dm.tblBestilling->post();
    const QString fil = Installasjon().DataFraTerminalPath;
    // Without a configured path or a file there is nothing to read, and the command ends without a
    // message.
    if (fil.isEmpty() || !QFileInfo::exists(fil))
        return;
    QStringList ukjente;
    {
        // The inner block limits the wait cursor to the reading itself; the guard restores it also
        // when the reading throws.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto ferdig = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        if (!dm.LesTerminalfil(fil, ukjente))
            return;
    }
    // Only a reading that was stored consumes the file; a failed one can be read again.
    Handterminal::CleanUpFile();
    // Unknown numbers do not undo the reading; they are listed one per line in an error file.
    if (!ukjente.isEmpty())
        Handterminal::MakeVaIdErrorFile(S("Følgende varenummer fines ikke i varearkivet:") +
                                        QStringLiteral("\r\n") + ukjente.join(QStringLiteral("\r\n")));
}

// ---------------------------------------------------------------- header commands

void TfrmBestilling::SettSomLevertClick()
{
    // The menu entry has the same condition in OppdaterKnapper; it is tested again when the
    // command runs.
    if (d->dm->CurrentStatus() != 1)
        return;
    d->dm->SettSomLevert();
    OppdaterKnapper();
}

void TfrmBestilling::btnLukkBestillingClick()
{
    TBestillingDataModule &dm = *d->dm;
    const int status = dm.CurrentStatus();
    if (status != 1 && status != 2)
        return;
    if (messageDlg(S("Dette vil lukke bestillingen for videre mottak! Du er altså sikker på at "
                     "det ikke kommer flere varer på denne bestillingen!"),
                   MessageKind::Confirmation, Button::Ok | Button::Cancel,
                   Button::Cancel) != Button::Ok)
        return;
    // The confirmation is shown only when the module reports that it closed the order; the buttons
    // are updated in both cases.
    if (dm.LukkBestilling())
        showMessage(S("Bestilling er nå lukket!"));
    OppdaterKnapper();
}

void TfrmBestilling::btnVisOrdrerClick()
{
    TBestillingDataModule &dm = *d->dm;
    if (!dm.CurrentBeId() || !FindOrder)
        return;
    // For order 123 the search starts with the text "Bestillingsnr.: 123". An invalid value or -1
    // means that no order was picked.
    const QVariant id = FindOrder(S("Bestillingsnr.: ") + QString::number(dm.CurrentBeId()));
    if (!id.isValid() || id.toInt() == -1 || !OrdreDataModule)
        return;
    // Here the order window opens first and the order is located afterwards, whereas
    // btnOpenOrderClick locates first and opens nothing on a miss.
    actiOrdreExecute();
    OrdreDataModule->LocateOrder(QStringLiteral("or_id"), id);
}

void TfrmBestilling::SjekkBestillingADClick()
{
    TBestillingDataModule &dm = *d->dm;
    if (!dm.CurrentBeId() || !SjekkBestillingAD)
        return;
    const QString fri = dm.tblBestilling->fieldByName(QStringLiteral("BE_FRITEKST")).asString();
    // The reference stands in the first line, after a colon and one blank: in "Ref: 4711" the
    // colon is at 3, so the text from position 5 is taken, at most 99 characters. Without a colon
    // the reference is empty.
    const QString forste = fri.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0);
    const qsizetype kolon = forste.indexOf(QLatin1Char(':'));
    const QString ref = kolon < 0 ? QString() : forste.mid(kolon + 2, 99);
    SjekkBestillingAD(dm.tblBestilling->fieldByName(QStringLiteral("BE_LE_ID")).asString(), ref);
}

void TfrmBestilling::btnNorgesdekkClick()
{
    const QString adresse = Adresse("NorgesdekkNettbutikk");
    if (!adresse.isEmpty())
        launcher().openUrl(QUrl(adresse));
}

// "Lag Bestillingsforslag": the current order filled from the stock levels of its
// supplier's articles (the rules are the data module's).
void TfrmBestilling::btnForslagClick()
{
    TBestillingDataModule &dm = *d->dm;
    Table *h = dm.tblBestilling;
    // A new order is stored before anything else is asked, as the lines need an order to belong
    // to.
    if (h->state() == DatasetState::Insert)
        h->post();
    if (!h->isActive() || h->isEmpty())
        throw Error(S("Du må først lage en bestilling. (Klikk på Ny knappen)"));
    if (!askYesNo(S("Vil du lage et bestillingsforslag til ") + ui->dblcLeverandor->currentText()))
        return;
    if (dm.CurrentStatus() != 0)
        throw Error(S("Denne bestillingen er utskrevet og eller sendt og kan ikke brukes til "
                      "bestilllingsforslag."));
    Field &le = h->fieldByName(QStringLiteral("BE_LE_ID"));
    if (le.isNull() || le.asInteger() == 0)
        throw Error(S("Du må først velge en leverandør"));
    if (dm.tblBestillinglinje->isEditing())
        dm.tblBestillinglinje->post();
    // A header changed meanwhile is saved first: the lines go to the order as stored.
    if (h->isEditing())
        h->post();
    // -1 stands for all article groups and is replaced only when the user picks a single one.
    int gruppe = -1;
    {
        TfrmBestillingsforslag valg(this);
        if (prompts().execDialog(valg) != QDialog::Accepted)
            return;
        if (!valg.ui->rbAlle->isChecked())
            gruppe = valg.Gruppe().toInt();
    }
    int lagtTil = 0;
    // Held by a pointer and not as a plain local, so that the guard below can close it before the
    // message appears.
    auto status = std::make_unique<TfrmStatus>(this);
    frmStatus = status.get();
    {
        // Whatever happens, the lines show what was written and the count is told.
        const auto slutt = qScopeGuard([&] {
            // lagtTil holds the number of lines added so far, also after a cancel or an error.
            // stille is declared later and so is destroyed first, which means the controls are
            // live again when the lines are read anew.
            status.reset();
            if (dm.tblBestillinglinje->isActive())
                dm.tblBestillinglinje->refresh();
            LinjeHandlinger(dm.tblBestillinglinje->isActive() && !dm.tblBestillinglinje->isEmpty());
            showMessage(S("Det er lagt til %1 bestillingslinjer").arg(lagtTil));
        });
        status->show();
        status->SetCanCancel(false);
        status->SetInfoText(S("Henter data..."));
        const ControlsDisabled stille(*dm.tblBestillinglinje);
        // The function given here is called with a negative first number when the fetching is over
        // and the insertion begins, and afterwards with the number of lines done. Cancelling is
        // possible only from that point on, and returning false asks the module to stop.
        dm.LagBestillingsforslag(gruppe, ui->cbTilbud->isChecked(), lagtTil,
                                 [&status](int ferdig, int totalt) {
                                     if (ferdig < 0) {
                                         status->SetCanCancel(true);
                                         status->SetInfoText(S("Legger til bestillingslinjer..."));
                                         status->SetMaximum(totalt);
                                         return true;
                                     }
                                     // Progress takes a step and not a position: at position 10, a
                                     // report of 15 moves the bar by 5.
                                     status->Progress(ferdig - status->Posisjon());
                                     if (status->CancelPressed &&
                                         status->AskForCancel(S("Vil du avbryte innleggingen av "
                                                                "bestillingslinjer ?")))
                                         return false;
                                     return true;
                                 });
    }
}

void TfrmBestilling::SkrivUtBestilling()
{
    d->dm->SkrivUtBestilling();
    // The status is read again after printing, so the buttons fit whatever it is then.
    OppdaterKnapper();
}

// ---------------------------------------------------------------- main window

void actiBestillingExecute()
{
    const bool ny = !frmBestilling;
    if (ny) {
        new TfrmBestilling(nullptr);
        // Only a newly made window starts at the last order; one that was already open stays at
        // the order it showed.
        BestillingDataModule->tblBestilling->last();
    }
    frmBestilling->Show(Hovedvindu ? Hovedvindu->DokkPanel() : nullptr);
    frmBestilling->FormActivate();
}

void VisBestilling(int beId)
{
    actiBestillingExecute();
    Table *h = BestillingDataModule->tblBestilling;
    // Changes in the header are saved before the dataset leaves the order.
    if (h->isEditing())
        h->post();
    // An order made since the table was read is found only after a refresh, so a miss leads to one
    // more try. If that fails too, no message is given.
    if (!h->locate(QStringLiteral("BE_ID"), beId)) {
        h->refresh();
        h->locate(QStringLiteral("BE_ID"), beId);
    }
}
