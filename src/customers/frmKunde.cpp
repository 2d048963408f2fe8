/*
 * Builds the customer window and runs it on top of the shared KundeDataModule. The constructor
 * binds controls to the module's data sources, which then carry edits to the current record and
 * redraw the controls when the record changes. Clicks, page changes and filtered events lead to
 * handler methods, run inside platform::guarded where they may raise. Owner boxes are the
 * exception: their customer numbers lie in Private::tag, are loaded by pcClientChange and reach
 * the record when a picker closes. Outside services are called through replaceable function
 * members.
 */
#include "frmKunde.h"
#include "orders/OrdreHusket.h"
#include "orders/frmStatistikk.h"
#include "ui_frmKunde.h"

#include "KundeDataModule.h"
#include "KundeEniro.h"
#include "articles/frmVareSok.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Sesjon.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "frmKundeliste.h"
#include "platform/Conversions.h"
#include "shared/frmKundeSok.h"
#include "orders/OrdreDataModule.h"
#include "orders/frmNyttPoststed.h"
#include "orders/frmOrdrekunde.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/widgets/databinders.h"
#include "services/KundeSamtykke.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

using platform::Dataset;
using platform::DataSource;
using platform::Field;

// Set by the first window constructed and cleared by its destructor; actiKundeExecute makes a new
// window when it is null.
TfrmKunde *frmKunde = nullptr;

namespace {

// Reads UTF-8, since captions with Norwegian letters such as "Åpne dokument" pass through here.
QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// Column captions of a grid over a dataset, and columns that show a lookup text but
// are edited by choosing the key from the lookup list.
class GridModel : public QIdentityProxyModel
{
public:
    // What one grid column shows. With keyField set, the shown text comes from field but an edit
    // goes to keyField.
    struct Column
    {
        QString field;
        QString caption;
        QString keyField; // set for a lookup column: the key it writes
    };
    // The dataset model is a child of this proxy and goes with it. Its fields are set in the order
    // of the columns, so a section number means the same column in both models.
    GridModel(DataSource *source, std::vector<Column> columns, QObject *parent)
        : QIdentityProxyModel(parent), m_model(new platform::DatasetModel(source, this)),
          m_columns(std::move(columns))
    {
        QStringList names;
        for (const Column &c : m_columns)
            names << c.field;
        m_model->setColumns(names);
        setSourceModel(m_model);
    }
    platform::DatasetModel *datasetModel() const { return m_model; }
    const Column &column(int i) const { return m_columns.at(size_t(i)); }
    int columnCountDeclared() const { return int(m_columns.size()); }

    // Replaces the horizontal captions alone; other roles and the vertical header come from the
    // model below.
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < int(m_columns.size()))
            return m_columns[size_t(section)].caption;
        return QIdentityProxyModel::headerData(section, o, role);
    }
    // A lookup column shows a joined text, so the right to edit is added here from whether the
    // dataset can be modified, not taken from the shown field.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QIdentityProxyModel::flags(index);
        Dataset *ds = m_model->dataset();
        if (index.isValid() && !column(index.column()).keyField.isEmpty() && ds && ds->canModify())
            f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // For a lookup column the value is the chosen key and not the shown text, so it must not
        // reach the shown field through the base class.
        const Column &c = column(index.column());
        if (c.keyField.isEmpty())
            return QIdentityProxyModel::setData(index, value, role);
        Dataset *ds = m_model->dataset();
        if (!ds || role != Qt::EditRole)
            return false;
        return platform::guarded([&] {
            // The key is written to the dataset's current record, so the edited row has to be made
            // current first.
            if (ds->recNo() != index.row())
                ds->setRecNo(index.row());
            // The move can fail to happen, for instance when the record being left cannot be
            // stored. Writing anyway would change another row, so the edit is given up without a
            // message.
            if (ds->recNo() != index.row())
                platform::abortSilently();
            ds->fieldByName(c.keyField).setValue(value);
        });
    }

private:
    platform::DatasetModel *m_model;
    std::vector<Column> m_columns;
};

// The list of a lookup column: the key and text of every row of the lookup dataset.
class LookupDelegate : public QStyledItemDelegate
{
public:
    // The lookup dataset is borrowed, not owned, and must outlive the delegate.
    LookupDelegate(Dataset *list, QString key, QString text, QObject *parent)
        : QStyledItemDelegate(parent), m_list(list), m_key(std::move(key)), m_text(std::move(text))
    {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        // Each entry shows the text and carries the key as its data. The list is opened at first
        // use; if that fails, the editor still appears, but empty.
        platform::guarded([&] {
            if (!m_list->isActive())
                m_list->open();
            Field &k = m_list->fieldByName(m_key);
            Field &t = m_list->fieldByName(m_text);
            for (int r = 0; r < m_list->rowCount(); ++r)
                combo->addItem(m_list->displayTextAt(r, t), m_list->valueAt(r, k));
        });
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        // Finds the entry by the text in the cell. A text not in the list selects nothing, and
        // setModelData then leaves the cell as it was.
        combo->setCurrentIndex(combo->findText(index.data(Qt::DisplayRole).toString()));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        // Hands over the key, which GridModel::setData writes to the column's keyField.
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentData(), Qt::EditRole);
    }

private:
    Dataset *m_list;
    QString m_key, m_text;
};

// An article-number cell with its search button.
class ArticleDelegate : public QStyledItemDelegate
{
public:
    ArticleDelegate(std::function<void()> search, QObject *parent)
        : QStyledItemDelegate(parent), m_search(std::move(search))
    {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        // The search button can only be added to a line edit; another kind of editor is returned
        // unchanged.
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            QAction *a = e->addAction(e->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                      QLineEdit::TrailingPosition);
            a->setObjectName(QStringLiteral("actSokVare"));
            a->setToolTip(QStringLiteral("Søk etter vare"));
            // The search may append a row or move the cell while this editor is open; a persistent
            // index follows the cell or turns invalid.
            const QPersistentModelIndex at(index);
            connect(a, &QAction::triggered, e, [this, e, at] {
                m_search();
                // The editor shows what the search put into the cell, so that closing
                // it does not write the old text back.
                if (at.isValid())
                    e->setText(at.data(Qt::EditRole).toString());
            });
        }
        return w;
    }

private:
    std::function<void()> m_search;
};

// The generic host decides when there is one; otherwise the operating mode settings do.
bool ulmaroStyrt()
{
    if (TGenericHost *h = genericHost())
        return h->IsUlmaroStyrt();
    return Driftsmodus().UlmaroStyrt;
}

bool standardInstalled()
{
    return Driftsmodus().StandardInstalled;
}

// The default web directory when the settings row names none.
const char *kNettkatalog = "https://www.gulesider.no/";

} // namespace

// The owner and invoice-recipient boxes are numbered 1 and 2, and tag is indexed by that number,
// which leaves slot 0 idle. In tag, 0 means that no customer is known and -1 that the user emptied
// the box.
struct TfrmKunde::Private
{
    // Must be set before box() is used, as that method reaches the controls through it.
    TfrmKunde *q;
    // Owner boxes 1 and 2: the customer number each shows.
    int tag[3] = {0, 0, 0};
    // The customer pickers of the owner box (1) and the invoice-recipient box (2).
    std::unique_ptr<TfrmVelgOrdrekunde> AVelgOrdrekunde1, AVelgOrdrekunde2;
    // A number other than 1 is taken as box 2, here and in box() and column().
    TfrmVelgOrdrekunde *velger(int i) const
    {
        return i == 1 ? AVelgOrdrekunde1.get() : AVelgOrdrekunde2.get();
    }
    // Made the first time the statistics page is shown, as a child of that page.
    TfrmStatistikk *Statistikk = nullptr;
    QMenu *pmKundeOrdre = nullptr;
    QMenu *pmKundeDokument = nullptr;
    QAction *actiOpenKundeOrdre = nullptr;
    QList<QAction *> dokumentActions;
    GridModel *ordreModel = nullptr;
    GridModel *dokumentModel = nullptr;
    GridModel *rabattModel = nullptr;
    GridModel *vareprisModel = nullptr;
    GridModel *vareprisKgModel = nullptr;
    GridModel *matriseModel = nullptr;
    GridModel *typerModel = nullptr;
    GridModel *linkedModel = nullptr;
    bool radioUpdating = false;
    // Connections from the module's data source, which outlives the window, to code using
    // its controls; broken first on destruction (the closing window's focus-out still commits).
    QList<QMetaObject::Connection> kilder;

    QLineEdit *box(int i) const { return i == 1 ? q->ui->edEierKunde : q->ui->edFaktEierKunde; }
    static const char *column(int i) { return i == 1 ? "KU_EIER_ID" : "KU_FAKT_EIER_ID"; }
};

// The build steps depend on their order: fields are bound before the central rules lock some of
// them, and pages are connected before one is chosen. The window registers itself with the module
// after it has been built.
TfrmKunde::TfrmKunde(QWidget *parent)
    : TfrmGeneric(parent), ui(new Ui::frmKunde), d(std::make_unique<Private>())
{
    d->q = this;
    setObjectName(QStringLiteral("frmKunde"));
    setWindowTitle(QStringLiteral("Kunder"));
    // These members let the calls to outside services be replaced. The consent ones make a fresh
    // KundeSamtykke for every call, so nothing is kept between calls.
    EniroLookup = [](TfrmKunde &w) { KundeEniroOppslag(w); };
    BeOmKundeSamtykke = [](int kuId, const QString &mobil, const QString &navn) {
        return KundeSamtykke().BeOmKundeSamtykke(kuId, mobil, navn);
    };
    Oppdatersamtykker = [](const QString &kuId) {
        return KundeSamtykke().Oppdatersamtykker(kuId);
    };
    DeleteSamtykkeUser = [](int kuId) {
        return KundeSamtykke().DeleteSamtykkeUser(QString::number(kuId));
    };
    if (!KundeDataModule) {
        // The destructor does not run for a constructor that raises.
        delete ui;
        ui = nullptr;
        throw platform::Error(QStringLiteral("Kundemodulen er ikke opprettet."));
    }
    ui->setupUi(clientArea());
    TKundeDataModule &m = *KundeDataModule;

    // 1. The main data source, its key and display fields; nothing copied yet.
    dsourceMain = m.dsKunde;
    PKFieldName = QStringLiteral("KU_ID");
    DisplayFieldName = QStringLiteral("KU_NAVN");
    DokumentCopyId = 0;

    DataSource *src = m.dsKunde;
    byggKundefelter(src);
    byggEhfReferanse(src);
    byggKontaktendringer();
    byggTabeller(m);
    byggMenyer();
    byggBilder();
    byggKnapper();
    byggEierbokser();
    kobleSidebytte();
    byggUtskrift();
    byggSideoppsett(m);
    byggSamtykker();
    byggSentralstyring(src);
    byggVaresok();

    // The data module reaches the window through its view.
    m.KundeView = this;
    // A second window leaves this on the first one, while the module's view points to the newest.
    // The destructor therefore compares before clearing either.
    if (!frmKunde)
        frmKunde = this;
    FormCreate();
}

void TfrmKunde::byggKundefelter(DataSource *src)
{
    // Two fields appear twice, KU_EFAKTURA_ADR and KU_FAKTURA_EPOST, because they are shown in two
    // places; both controls follow the same field.
    const std::pair<QLineEdit *, const char *> edits[] = {
        {ui->dbedKu_Id, "KU_ID"},
        {ui->dbeNavn, "KU_NAVN"},
        {ui->dbeAdresse1, "KU_ADRESSE1"},
        {ui->dbeAdresse2, "KU_ADRESSE2"},
        {ui->dbePostnr, "KU_PO_ID"},
        {ui->dbeKontaktperson, "KU_KONTAKTPERSON"},
        {ui->dbeTelefon, "KU_TELEFON"},
        {ui->dbeTelefaks, "KU_TELEFAKS"},
        {ui->DBEdit1, "KU_MOBIL"},
        {ui->dbeEpost, "KU_EPOST"},
        {ui->dbeOrgnr, "KU_ORGNR"},
        {ui->dbeKredittgrense, "KU_KREDITTGRENSE"},
        {ui->dbeFakturaEpost, "KU_FAKTURA_EPOST"},
        {ui->dbeEhfAdresse, "KU_EFAKTURA_ADR"},
        {ui->dbeLevAdresse1, "KU_LEVADRESSE1"},
        {ui->dbeLevAdresse2, "KU_LEVADRESSE2"},
        {ui->dbeWeb, "KU_WEB"},
        {ui->dbeFakturaformular, "KU_FAKTURAFORMULAR"},
        {ui->dbeAdvarsel, "KU_FAKT_ADVARSEL"},
        {ui->dbeEhfAdresse2, "KU_EFAKTURA_ADR"},
        {ui->dbeFakturaEpost2, "KU_FAKTURA_EPOST"},
        {ui->dbeBrukerNavn, "KU_BRUKER_NAVN"},
        {ui->dbeBrukerAdr1, "KU_BRUKER_ADR1"},
        {ui->dbeBrukerAdr2, "KU_BRUKER_ADR2"},
        {ui->dbeBrukerPostnr, "KU_BRUKER_PO_ID"},
        {ui->dbeBrukerTelefon, "KU_BRUKER_TELEFON"},
        {ui->dbeBrukerTelefaks, "KU_BRUKER_TELEFAKS"},
        {ui->dbeBrukerMobil, "KU_BRUKER_MOBIL"},
        {ui->dbeBrukerWeb, "KU_BRUKER_WEB"},
        {ui->dbeBrukerEpost, "KU_BRUKER_EPOST"},
    };
    for (const auto &[e, f] : edits)
        platform::bindLineEdit(e, src, s(f));
    platform::bindMemo(ui->dbmFritekst, src, QStringLiteral("KU_FRITEKST"));
    // A tick box per field of the customer record; the seven consents are among them.
    const std::pair<QCheckBox *, const char *> checks[] = {
        {ui->dbcbStoppDM, "KU_STOP_DM"},
        {ui->dbcbStoppPKK, "KU_STOP_PKK"},
        {ui->dbcbIkkeBileier, "KU_IKKE_BILEIER"},
        {ui->dbcbStoppPurring, "KU_STOPP_PURRING"},
        {ui->dbcbStoppFakturagebyr, "KU_STOPP_FAKTURAGEBYR"},
        {ui->dbcbAktiv, "KU_STATUS"},
        {ui->dbcbInternkunde, "KU_INTERNKUNDE"},
        {ui->dbcbMvaFritak, "KU_MVAFRITAK"},
        {ui->dbcbSamlefaktura, "KU_SAMLEFAKTURA"},
        {ui->dbcbTilRegnskap, "KU_TILREGNSKAP"},
        {ui->dbcbSamtykkePkkSms, "KU_SAMTYKKE_PKK_SMS"},
        {ui->dbcbSamtykkePkkEpost, "KU_SAMTYKKE_PKK_EPOST"},
        {ui->dbcbSamtykkeServSms, "KU_SAMTYKKE_SERV_SMS"},
        {ui->dbcbSamtykkeServEpost, "KU_SAMTYKKE_SERV_EPOST"},
        {ui->dbcbSamtykkeNyhSms, "KU_SAMTYKKE_NYH_SMS"},
        {ui->dbcbSamtykkeNyhEpost, "KU_SAMTYKKE_NYH_EPOST"},
        {ui->dbcbSamtykkeSome, "KU_SAMTYKKE_SOME"},
    };
    for (const auto &[b, f] : checks)
        platform::bindCheckBox(b, src, s(f));
    // Keeps long names in the lists from widening the window, since the width no longer follows
    // the contents.
    for (QComboBox *c : {ui->dblcPoststed, ui->dblcKundegr, ui->dblcLevbet, ui->dblcBetbet2,
                         ui->dblcKundetype, ui->dblcProsjekt})
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Only the binding is made here; the lists are filled by FormShow. The postcode field has two
    // controls, this list and the postcode edit.
    platform::bindComboBox(ui->dblcPoststed, src, QStringLiteral("KU_PO_ID"));
    platform::bindComboBox(ui->dblcKundegr, src, QStringLiteral("KU_KG_ID"));
    platform::bindComboBox(ui->dblcLevbet, src, QStringLiteral("KU_LB_ID"));
    platform::bindComboBox(ui->dblcBetbet2, src, QStringLiteral("KU_BT_ID"));
    platform::bindComboBox(ui->dblcKundetype, src, QStringLiteral("KU_KT_ID"));
    platform::bindComboBox(ui->dblcProsjekt, src, QStringLiteral("KU_STD_PROSJEKT"));
}

void TfrmKunde::byggEhfReferanse(DataSource *src)
{
    // The EHF reference: one radio button per stored value 0 to 4.
    const QList<QRadioButton *> refs = {ui->rbEhfRef0, ui->rbEhfRef1, ui->rbEhfRef2, ui->rbEhfRef3,
                                        ui->rbEhfRef4};
    // Reacts to clicked, which setChecked does not send, so showing a stored value below does not
    // write it back.
    for (int i = 0; i < refs.size(); ++i)
        connect(refs[i], &QRadioButton::clicked, this, [this, i] {
            platform::guarded([&] {
                Dataset *ds = KundeDataModule->tblKunde;
                if (!ds->isActive() || ds->isEmpty())
                    return;
                // A null field can read as 0, so without the second test a first choice of button
                // 0 would not be stored. An unchanged value is not written, which keeps the record
                // out of edit mode.
                if (ds->fieldByName(QStringLiteral("KU_EHF_KUNDEREFID")).asInteger() != i ||
                    ds->fieldByName(QStringLiteral("KU_EHF_KUNDEREFID")).isNull())
                    ds->fieldByName(QStringLiteral("KU_EHF_KUNDEREFID")).setValue(i);
            });
        });
    auto showRef = [this, refs] {
        Dataset *ds = KundeDataModule->tblKunde;
        // Stays -1 without a current customer or a stored value, so that no button is marked.
        int v = -1;
        if (ds->isActive() && !ds->isEmpty())
            if (Field *f = ds->findField(QStringLiteral("KU_EHF_KUNDEREFID")); f && !f->isNull())
                v = f->asInteger();
        for (int i = 0; i < refs.size(); ++i) {
            // An exclusive button cannot be unchecked while it is the one chosen. The rule is
            // lifted for the moment so that all five can be off.
            refs[i]->setAutoExclusive(false);
            refs[i]->setChecked(i == v);
            refs[i]->setAutoExclusive(true);
        }
    };
    // A null field stands for a change of the whole record; a named field matters just when it is
    // this one. The connection is kept in kilder because the data source outlives the window.
    d->kilder << connect(src, &DataSource::dataChanged, this, [showRef](Field *f) {
        if (!f || f->name().compare(QLatin1String("KU_EHF_KUNDEREFID"), Qt::CaseInsensitive) == 0)
            platform::guarded(showRef);
    });
    d->kilder << connect(src, &DataSource::stateChanged, this,
                         [showRef] { platform::guarded(showRef); });
}

void TfrmKunde::byggKontaktendringer()
{
    // Edits of the contact data ask the save to copy them to the vehicle user.
    for (QLineEdit *e :
         {ui->dbeKontaktperson, ui->dbeTelefon, ui->dbeTelefaks, ui->dbePostnr, ui->dbeAdresse1,
          ui->dbeAdresse2, ui->DBEdit1, ui->dbeKredittgrense, ui->dbeEhfAdresse, ui->dbeEhfAdresse2,
          ui->dbeFakturaEpost, ui->dbeFakturaEpost2, ui->dbeFakturaformular, ui->dbeAdvarsel})
        connect(e, &QLineEdit::textEdited, this, [] {
            // The signal textEdited comes from typing and not from setText, so moving to another
            // customer does not raise this flag.
            if (KundeDataModule)
                KundeDataModule->OppdaterBruker = true;
        });
    connect(ui->dbeNavn, &QLineEdit::textEdited, this, [this] { dbeNavnChange(); });
    // The mobile number is also in the list above; this second handler additionally notes that the
    // number itself was changed.
    connect(ui->DBEdit1, &QLineEdit::textEdited, this,
            [this] { DBEdit1PropertiesEditValueChanged(); });
}

void TfrmKunde::byggTabeller(TKundeDataModule &m)
{
    // Grids.
    auto grid = [this](QTableView *view, DataSource *source,
                       std::vector<GridModel::Column> columns) {
        // Makes one grid: the model belongs to the view, and the two current rows, the view's and
        // the dataset's, are kept together in both directions.
        auto *model = new GridModel(source, std::move(columns), view);
        view->setModel(model);
        view->verticalHeader()->hide();
        view->horizontalHeader()->setStretchLastSection(true);
        platform::DatasetModel *dm = model->datasetModel();
        // Has to follow setModel, which creates the selection model used here.
        connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                [dm](const QModelIndex &cur) {
                    if (cur.isValid())
                        dm->setCurrentRow(cur.row());
                });
        // The row comparison ends the circle: once the view stands on the row, the two handlers
        // have nothing more to tell each other. The current column is kept.
        connect(dm, &platform::DatasetModel::currentRowChanged, view, [view, model](int row) {
            if (row >= 0 && view->currentIndex().row() != row)
                view->setCurrentIndex(
                    model->index(row, std::max(0, view->currentIndex().column())));
        });
        return model;
    };
    d->ordreModel = grid(ui->dbgKundeOrdre, m.dsKundeOrdre,
                         {{s("OR_ORDRENUMMER"), s("Ordrenummer"), {}},
                          {s("OR_FAKTURANR"), s("Fakturanr"), {}},
                          {s("OR_SUM_INKL_MVA"), s("Ordretotal"), {}},
                          {s("OR_STATUSTEKST"), s("Status"), {}},
                          {s("OR_DATO"), s("Ordredato"), {}},
                          {s("OR_BILREGNR"), s("Reg.nr."), {}},
                          {s("OR_KUNDEREF"), s("Referanse"), {}},
                          {s("AB_FRA"), s("Avtale start"), {}}});
    ui->dbgKundeOrdre->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Amounts and dates as the shop reads them, one line per order.
    if (platform::Dataset *ds = m.dsKundeOrdre ? m.dsKundeOrdre->dataset() : nullptr) {
        // The formats are declared on the fields, so they do not require the query to be open yet.
        // In this notation "nn" is minutes, as "mm" is the month.
        ds->declareField(s("OR_SUM_INKL_MVA")).setDisplayFormat(s(",0.00"));
        ds->declareField(s("OR_DATO")).setDisplayFormat(s("dd.mm.yyyy"));
        ds->declareField(s("AB_FRA")).setDisplayFormat(s("dd.mm.yyyy hh:nn"));
    }
    ui->dbgKundeOrdre->setWordWrap(false);
    d->dokumentModel = grid(ui->dbgKundeDokument, m.dsDokument,
                            {{s("DK_BESKRIVELSE"), s("Dokumenttype"), {}},
                             {s("DO_BESKRIVELSE"), s("Beskrivelse"), {}},
                             {s("DatoTid"), s("Dato / kl."), {}},
                             {s("DO_FILNAVN"), s("Filnavn / Melding"), {}}});
    ui->dbgKundeDokument->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Shows the group's name but writes its id to KRVG_VG_ID. The delegate for column 0 below
    // supplies the matching list, so the two must stay on the same column.
    d->rabattModel = grid(ui->dxgKunderabatt, m.dsKundePrisGruppe,
                          {{s("VG_NAVN"), s("Varegruppe"), s("KRVG_VG_ID")},
                           {s("KRVG_RABATT"), s("Rabattprosent"), {}}});
    // The view does not take over a delegate, so it is given the view as parent to be deleted with
    // it.
    ui->dxgKunderabatt->setItemDelegateForColumn(
        0, new LookupDelegate(m.qryVaregrupper, s("vg_id"), s("vg_navn"), ui->dxgKunderabatt));
    d->vareprisModel =
        grid(ui->dbgVarepris, m.dsVareprisKunde,
             {{s("VPKU_VA_ID"), s("Varenummer"), {}}, {s("VPKU_PRIS"), s("Pris"), {}}});
    // The search button writes the article through the dataset, not through the editor; the
    // delegate then reads the cell again.
    ui->dbgVarepris->setItemDelegateForColumn(
        0, new ArticleDelegate(
               [this] { platform::guarded([this] { dxDBGrid1VarenummerButtonClick(); }); },
               ui->dbgVarepris));
    d->vareprisKgModel =
        grid(ui->dbgVareprisKundegruppe, m.dsVareprisKundegruppe,
             {{s("VPKG_VA_ID"), s("Varenummer"), {}}, {s("VPKG_PRIS"), s("Pris"), {}}});
    ui->dbgVareprisKundegruppe->setItemDelegateForColumn(
        0, new ArticleDelegate(
               [this] { platform::guarded([this] { dxDBGrid2Column3ButtonClick(); }); },
               ui->dbgVareprisKundegruppe));
    // Like the discount grid above, with the key going to RM_VG_ID.
    d->matriseModel = grid(ui->dbgKunderabattVaregruppe, m.dsRabattmatrise,
                           {{s("Varegruppe"), s("Varegruppe"), s("RM_VG_ID")},
                            {s("RM_RABATT"), s("Rabattprosent"), {}}});
    ui->dbgKunderabattVaregruppe->setItemDelegateForColumn(
        0, new LookupDelegate(m.qryVaregrupper, s("vg_id"), s("vg_navn"),
                              ui->dbgKunderabattVaregruppe));
    d->typerModel = grid(ui->dbgKundetyper, m.dsKundetyper, {{s("KT_NAVN"), s("Kundetype"), {}}});
    ui->dbgKundetyper->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d->linkedModel = grid(ui->cxGrid1, m.dsKundeKundetyper, {{s("KT_NAVN"), s("Kundetype"), {}}});
    ui->cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The two type lists work as a pair: a double click in the list of types links one to the
    // customer, and a double click in the customer's own list removes it.
    connect(ui->dbgKundetyper, &QTableView::doubleClicked, this,
            [this] { platform::guarded([this] { dbgKundetyperDBTableView1DblClick(); }); });
    connect(ui->cxGrid1, &QTableView::doubleClicked, this,
            [this] { platform::guarded([this] { cxGridDBTableView1DblClick(); }); });
    connect(ui->dbgKundeOrdre, &QTableView::doubleClicked, this,
            [this] { platform::guarded([this] { dbgKundeOrdreDblClick(); }); });
    connect(ui->dbgKundeDokument, &QTableView::doubleClicked, this,
            [this] { platform::guarded([this] { dbgKundeDokumentDBTableView1DblClick(); }); });
    // These grids are watched for focus, so that eventFilter can give an empty one a first row.
    for (QWidget *w :
         {static_cast<QWidget *>(ui->dxgKunderabatt), static_cast<QWidget *>(ui->dbgVarepris),
          static_cast<QWidget *>(ui->dbgVareprisKundegruppe),
          static_cast<QWidget *>(ui->dbgKunderabattVaregruppe)})
        w->installEventFilter(this);
}

// Builds the two pop-up menus. The order menu has its own action, while the document items pass
// the work on to main-window actions of the same name.
void TfrmKunde::byggMenyer()
{
    // The order list's pop-up menu.
    d->pmKundeOrdre = new QMenu(this);
    d->pmKundeOrdre->setObjectName(QStringLiteral("pmKundeOrdre"));
    d->actiOpenKundeOrdre = d->pmKundeOrdre->addAction(QStringLiteral("Se på ordre"));
    d->actiOpenKundeOrdre->setObjectName(QStringLiteral("actiOpenKundeOrdre"));
    connect(d->actiOpenKundeOrdre, &QAction::triggered, this,
            [this] { platform::guarded([this] { actiOpenKundeOrdreExecute(); }); });
    ui->dbgKundeOrdre->setContextMenuPolicy(Qt::CustomContextMenu);
    // A table view gives this point in the coordinates of its viewport, so the viewport has to do
    // the mapping or the menu would open shifted by the headers.
    connect(ui->dbgKundeOrdre, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        d->pmKundeOrdre->popup(ui->dbgKundeOrdre->viewport()->mapToGlobal(p));
    });
    // The documents' pop-up menu: the main window's document actions.
    d->pmKundeDokument = new QMenu(this);
    d->pmKundeDokument->setObjectName(QStringLiteral("pmKundeDokument"));
    // The order counts: pmKundeDokumentPopup enables the items by their position from 0 to 4. The
    // first text is also the name looked up in the main window.
    const std::pair<const char *, const char *> docs[] = {
        {"actiNyttDokument", "Nytt dokument"},
        {"actiAapneDokument", "Åpne dokument"},
        {"actiSlettDokument", "Slett dokument"},
        {"actiKopierDokument", "Kopier dokument"},
        {"actiLimInnDokument", "Lim inn dokument"}};
    for (const auto &[name, caption] : docs) {
        QAction *a = d->pmKundeDokument->addAction(s(caption));
        a->setObjectName(QStringLiteral("pm") + s(name));
        const QString target = s(name);
        // The main-window action is looked up when the item is chosen, so nothing here holds a
        // pointer to it. A disabled or unknown action does nothing.
        connect(a, &QAction::triggered, this, [target] {
            if (QAction *main = Hovedvindu ? Hovedvindu->action(target) : nullptr;
                main && main->isEnabled())
                main->trigger();
        });
        d->dokumentActions << a;
    }
    connect(d->pmKundeDokument, &QMenu::aboutToShow, this,
            [this] { platform::guarded([this] { pmKundeDokumentPopup(); }); });
    ui->dbgKundeDokument->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->dbgKundeDokument, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) {
                d->pmKundeDokument->popup(ui->dbgKundeDokument->viewport()->mapToGlobal(p));
            });
}

void TfrmKunde::byggBilder()
{
    // Pictures: the directory lookup and the web directory.
    ui->iEniro->setPixmap(style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(24, 24));
    ui->iEniro->setCursor(Qt::PointingHandCursor);
    // The pictures have no click signal of their own, so the mouse release is caught in
    // eventFilter.
    ui->iEniro->installEventFilter(this);
    // Hidden until SetEniroVisible shows it.
    ui->iEniro->setVisible(false);
    ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_DirLinkIcon).pixmap(24, 24));
    ui->Image1->setCursor(Qt::PointingHandCursor);
    ui->Image1->installEventFilter(this);
}

// The two consent request buttons share one handler, as they sit on different parts of the window.
void TfrmKunde::byggKnapper()
{
    // Buttons.
    connect(ui->btnSamtykke2, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnSamtykkeClick(); }); });
    connect(ui->btnSamtykke, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnSamtykkeClick(); }); });
    connect(ui->cxButton2, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { cxButton2Click(); }); });
    connect(ui->btnSlettmeg, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnSlettmegClick(); }); });
}

// Box 1 holds the owner and box 2 the invoice recipient, with a picker of its own for each. The
// lambdas carry the box number to the shared handlers.
void TfrmKunde::byggEierbokser()
{
    // 3. The owner boxes and their pickers, which open as the boxes' drop-downs; a new
    // customer is not made from here.
    d->AVelgOrdrekunde1 = std::make_unique<TfrmVelgOrdrekunde>();
    d->AVelgOrdrekunde2 = std::make_unique<TfrmVelgOrdrekunde>();
    for (int box : {1, 2}) {
        TfrmVelgOrdrekunde *v = d->velger(box);
        v->sbtnNy->hide();
        // The action is switched off as well as the button hidden, as it could otherwise still be
        // triggered by other means.
        v->actiNewCustomer->setEnabled(false);
        // Fires however the picker closes; the handler looks at its result to tell a choice from a
        // cancel.
        connect(v, &TfrmVelgOrdrekunde::closed, this, [this, box] {
            platform::guarded([this, box] { edEierKundePropertiesCloseUp(box); });
        });
        QLineEdit *e = d->box(box);
        connect(e, &QLineEdit::textEdited, this,
                [this, box] { platform::guarded([this, box] { edEierKundeKeyPress(box); }); });
        QPushButton *b = box == 1 ? ui->btnEierKunde : ui->btnFaktEierKunde;
        // The width is taken from the height, which gives a nearly square drop-down button.
        b->setFixedWidth(b->sizeHint().height() + 4);
        connect(b, &QPushButton::clicked, this, [this, box] {
            platform::guarded([this, box] {
                // A click while the picker is open must not prepare it again, which would wipe its
                // result.
                if (!d->velger(box)->isOpen())
                    edEierKundePropertiesPopup(box);
            });
        });
    }
}

// Moving between pages on either tab control.
void TfrmKunde::kobleSidebytte()
{
    // A change of page by code runs these handlers too, not just one made by the user.
    connect(ui->pcTop, &QTabWidget::currentChanged, this,
            [this] { platform::guarded([this] { pcTopChange(); }); });
    connect(ui->pcClient, &QTabWidget::currentChanged, this,
            [this] { platform::guarded([this] { pcClientChange(); }); });
}

void TfrmKunde::byggUtskrift()
{
    // The Print button of the main window: the customer list.
    QAction *liste = pmPrint->addAction(QStringLiteral("Kundeliste"));
    liste->setObjectName(QStringLiteral("pmiKundeliste"));
    connect(liste, &QAction::triggered, this, [this] { platform::guarded([this] { PrintIt(); }); });
}

void TfrmKunde::byggSideoppsett(TKundeDataModule &m)
{
    // 2. The orders are read from the start; the lower pages open on "Ordrer", and the
    // vehicle-user page and the vehicles are never shown.
    platform::guarded([&] {
        // The query belongs to the module and may be open already.
        if (!m.qryKundeOrdre->isActive())
            m.qryKundeOrdre->open();
    });
    if (Maindatamodule) {
        // With this window as context, both connections end by themselves when it is destroyed.
        connect(Maindatamodule, &TMaindatamodule::settingsChanged, this,
                [this] { platform::guarded([this] { LesOrdrelistePaaNytt(); }); });
        connect(Maindatamodule, &TMaindatamodule::referenceTableChanged, this,
                [this](const QString &table) {
                    // The signal names the table that changed; other tables do not touch the order
                    // list.
                    if (table == QLatin1String("ORDRE"))
                        platform::guarded([this] { LesOrdrelistePaaNytt(); });
                });
    }
    // The page signals are connected by now, so if this changes the page, pcClientChange runs
    // already during construction.
    ui->pcClient->setCurrentWidget(ui->tsOrdre);
    // The customer's details keep their height; what hangs on it takes the rest.
    ui->splKunde->setStretchFactor(0, 0);
    ui->splKunde->setStretchFactor(1, 1);
    ui->splKunde->setChildrenCollapsible(false);
    // Hidden by the page's own index, looked up on the spot, so the order of the tabs can change
    // freely.
    ui->pcTop->setTabVisible(ui->pcTop->indexOf(ui->tsBruker), false);
    ui->pcClient->setTabVisible(ui->pcClient->indexOf(ui->tsBiler), false);
}

// Captions and visibility alone change here; the boxes stay bound to the same consent fields.
void TfrmKunde::byggSamtykker()
{
    // 4. Outside the workshop installation the inspection consents are offers.
    if (!standardInstalled()) {
        ui->dbcbSamtykkePkkSms->setText(QStringLiteral("Tilbud/kampanjer via SMS"));
        ui->dbcbSamtykkePkkEpost->setText(QStringLiteral("Tilbud/kampanjer via e-post"));
        ui->dbcbSamtykkeServSms->hide();
        ui->dbcbSamtykkeServEpost->hide();
        ui->lblServiceForklaring->hide();
    }
}

// Must come after byggKundefelter: Qt calls slots in the order they were connected, and the locks
// set here have to follow the binders' redraw, not precede it.
void TfrmKunde::byggSentralstyring(DataSource *src)
{
    // 5.-8. Centrally managed: the head office decides owners, credit and terms.
    const bool central = ulmaroStyrt();
    if (central) {
        for (QWidget *w :
             {static_cast<QWidget *>(ui->pnlOstrivekKunde),
              static_cast<QWidget *>(ui->dbeKredittgrense), static_cast<QWidget *>(ui->dblcBetbet2),
              static_cast<QWidget *>(ui->edEierKunde), static_cast<QWidget *>(ui->edFaktEierKunde)})
            w->setEnabled(false);
        ui->dbedKu_Id->setReadOnly(true);
        ui->dbeEhfAdresse->setReadOnly(true);
        // The binders set read-only by the field on every redraw; these stay read-only.
        auto keepReadOnly = [this] {
            ui->dbedKu_Id->setReadOnly(true);
            ui->dbeEhfAdresse->setReadOnly(true);
        };
        // Both signals can make a binder redraw its control, so the lock is renewed on both.
        d->kilder << connect(src, &DataSource::dataChanged, this, keepReadOnly);
        d->kilder << connect(src, &DataSource::stateChanged, this, keepReadOnly);
        for (QWidget *w :
             {static_cast<QWidget *>(ui->btnSamtykke2), static_cast<QWidget *>(ui->dbcbInternkunde),
              static_cast<QWidget *>(ui->dbcbMvaFritak),
              static_cast<QWidget *>(ui->dbcbSamlefaktura),
              static_cast<QWidget *>(ui->dbcbTilRegnskap), static_cast<QWidget *>(ui->dbcbStoppDM),
              static_cast<QWidget *>(ui->dbcbStoppPKK),
              static_cast<QWidget *>(ui->dbcbStoppPurring),
              static_cast<QWidget *>(ui->dbcbStoppFakturagebyr),
              static_cast<QWidget *>(ui->dbcbIkkeBileier), static_cast<QWidget *>(ui->dbcbAktiv)})
            w->hide();
        // Discounts and prices are not shown in a centrally managed shop.
        for (QWidget *page : {ui->tsKunderabatter, ui->tsVarepriserPrVare,
                              ui->tsVareprisPrKundegruppe, ui->tsRabattmatrise})
            ui->pcClient->setTabVisible(ui->pcClient->indexOf(page), false);
        ui->pcTop->setTabVisible(ui->pcTop->indexOf(ui->tsSamtykke), false);
    }
    // The project and invoice form controls are the opposite case: shown just where the shop
    // manages itself, while the customer types page below needs the central mode.
    for (QWidget *w :
         {static_cast<QWidget *>(ui->lblProsjekt), static_cast<QWidget *>(ui->dblcProsjekt),
          static_cast<QWidget *>(ui->lblFakturaformular),
          static_cast<QWidget *>(ui->dbeFakturaformular)})
        w->setVisible(!central);
    ui->pcTop->setTabVisible(ui->pcTop->indexOf(ui->tsKundetyper), central);
    // The agreement list is fetched from the head office when it opens.
    ui->dblcKundegr->installEventFilter(this);
    ui->dblcKundetype->installEventFilter(this);
}

// The article search of the price grids.
void TfrmKunde::byggVaresok()
{
    // Passes on "-1" from a cancelled search; putArticle treats that and an empty text as nothing
    // chosen.
    FindItem = [this]() -> QString {
        TfrmVareSok sok(this);
        const QVariant v = sok.Execute(QStringLiteral("va_id"));
        return v.toString() == QLatin1String("-1") ? QStringLiteral("-1") : v.toString();
    };
}

TfrmKunde::~TfrmKunde()
{
    // Broken before the controls go, as a late signal would otherwise run a lambda on controls
    // already deleted.
    for (const QMetaObject::Connection &c : std::as_const(d->kilder))
        disconnect(c);
    // Cleared just when it still points here, since another window may have registered after this
    // one.
    if (KundeDataModule && KundeDataModule->KundeView == this)
        KundeDataModule->KundeView = nullptr;
    if (frmKunde == this)
        frmKunde = nullptr;
    // Frees the structure of pointers; the controls themselves are deleted by their parents
    // afterwards.
    delete ui;
}

QTabWidget *TfrmKunde::pcTop() const
{
    return ui->pcTop;
}

QTabWidget *TfrmKunde::pcClient() const
{
    return ui->pcClient;
}

// The customer number behind box 1, or behind box 2 for another argument.
int TfrmKunde::OwnerTag(int box) const
{
    return d->tag[box == 1 ? 1 : 2];
}

void TfrmKunde::showEvent(QShowEvent *event)
{
    TfrmGeneric::showEvent(event);
    // The split is set at the first show, when the height is known, and not again, so the user's
    // own setting survives hiding. With a height of 700 and a hint of 300 the parts are 300 and
    // 400; the lower part is asked for at least 200.
    if (!m_sized) {
        m_sized = true;
        const int top = ui->pcTop->sizeHint().height();
        ui->splKunde->setSizes({top, std::max(200, ui->splKunde->height() - top)});
    }
    // Runs at every show, not just the first, so the lists are filled afresh.
    platform::guarded([this] { FormShow(); });
}

namespace {

// Fills a bound lookup combo from a lookup dataset and shows the field's value again.
void fillLookup(QComboBox *combo, Dataset *list, const QString &key, const QString &text)
{
    if (!list)
        return;
    if (!list->isActive())
        list->open();
    // Clearing and adding entries moves the current index. Without the block a bound list could
    // take that for a choice and write it to the customer.
    const QSignalBlocker block(combo);
    combo->clear();
    Field &k = list->fieldByName(key);
    Field &t = list->fieldByName(text);
    for (int r = 0; r < list->rowCount(); ++r) {
        // Text keys are trimmed so that a key padded with blanks still equals the field's value.
        // Keys of other types are kept as they are.
        QVariant v = list->valueAt(r, k);
        if (v.typeId() == QMetaType::QString)
            v = v.toString().trimmed();
        combo->addItem(list->displayTextAt(r, t).trimmed(), v);
    }
    // The refill lost the selection, so the binder, a direct child of the list, is asked to show
    // the field's value again.
    if (auto *b = combo->findChild<platform::FieldBinder *>(QString(), Qt::FindDirectChildrenOnly))
        b->refresh();
}

} // namespace

// Opens what the pages need and fills the lists, then runs both page handlers once, because the
// pages showing at the start send no change signal.
void TfrmKunde::FormShow()
{
    TKundeDataModule &m = *KundeDataModule;
    // With no customer made current yet the window opens on none, so that the main
    // window's New has an open dataset to append to.
    if (!m.tblKunde->isActive())
        m.LocateKunde(QString());
    // The pages below follow the current customer from the start.
    for (Dataset *detail :
         {static_cast<Dataset *>(m.qryDokument), static_cast<Dataset *>(m.qryVaregrupper),
          static_cast<Dataset *>(m.tblKundePrisGruppe), static_cast<Dataset *>(m.tblVareprisKunde),
          static_cast<Dataset *>(m.tblVareprisKundegruppe),
          static_cast<Dataset *>(m.tblRabattmatrise)})
        if (!detail->isActive())
            detail->open();
    if (Maindatamodule) {
        fillLookup(ui->dblcPoststed, Maindatamodule->tblPoststed, s("PO_ID"), s("PO_NAVN"));
        fillLookup(ui->dblcLevbet, Maindatamodule->tblLeveringsbetingelse, s("LB_ID"),
                   s("LB_NAVN"));
        fillLookup(ui->dblcBetbet2, Maindatamodule->tblBetalingsbetingelse, s("BT_ID"),
                   s("BT_NAVN"));
        fillLookup(ui->dblcProsjekt, Maindatamodule->tblProsjekt, s("PR_ID"), s("PR_BESKRIVELSE"));
    }
    // Taken from the data source and not from a fixed table, since dblcKundegrPropertiesInitPopup
    // may have pointed it at the head office's agreements.
    fillLookup(ui->dblcKundegr, m.dsKundegruppe->dataset(), s("KG_ID"), s("KG_NAVN"));
    fillLookup(ui->dblcKundetype, m.qryKundeTyper, s("KT_ID"), s("KT_NAVN"));
    pcClientChange();
    pcTopChange();
}

// Runs when the settings or the order table change. The module is tested because those signals
// come from elsewhere and may arrive without it.
void TfrmKunde::LesOrdrelistePaaNytt()
{
    if (!KundeDataModule)
        return;
    Dataset &o = *KundeDataModule->qryKundeOrdre;
    o.isActive() ? o.refresh() : o.open();
}

// Does the work of the upper page just brought forward: puts the cursor in its first field, or
// reads its data.
void TfrmKunde::pcTopChange()
{
    QWidget *page = ui->pcTop->currentWidget();
    if (page == ui->tsAnnet) {
        // The visibility test matters because this can also run before the window is on screen,
        // where taking focus makes no sense.
        if (ui->dbeLevAdresse1->isEnabled() && ui->dbeLevAdresse1->isVisible())
            ui->dbeLevAdresse1->setFocus();
    } else if (page == ui->tsNavn) {
        if (ui->dbeNavn->isEnabled() && ui->dbeNavn->isVisible())
            ui->dbeNavn->setFocus();
    } else if (page == ui->tsKundetyper) {
        TKundeDataModule &m = *KundeDataModule;
        // Read again each time the page is opened, so links and types changed elsewhere show up.
        m.qryKundeTyper->isActive() ? m.qryKundeTyper->refresh() : m.qryKundeTyper->open();
        m.qryKundeKundetyper->isActive() ? m.qryKundeKundetyper->refresh()
                                         : m.qryKundeKundetyper->open();
    } else if (page == ui->tsSamtykke) {
        // The date comes from the settings row; without one the field is left empty.
        const QVariant dato = Innstill().IN_SAMTYKKE_DATO().value();
        ui->dbtSamtykkeDato->setText(
            dato.isNull() || !dato.isValid()
                ? QString()
                : dato.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")));
    }
}

// Runs on a page change, at every show and when the window is activated, so it must be able to
// repeat its work without harm.
void TfrmKunde::pcClientChange()
{
    TKundeDataModule &m = *KundeDataModule;
    // 1. The statistics are read only while their page is shown.
    if (ui->pcClient->currentWidget() == ui->tsStatistikk) {
        if (!d->Statistikk) {
            d->Statistikk = new TfrmStatistikk(ui->tsStatistikk);
            d->Statistikk->setObjectName(QStringLiteral("Statistikk"));
            ui->tsStatistikk->layout()->addWidget(d->Statistikk);
        }
        // Closed and opened again to read the figures of the present customer.
        m.qryStatistikk->close();
        m.qryStatistikk->open();
        // One node per year, months below it and weeks below them, each with its sums.
        d->Statistikk->Execute(*m.qryStatistikk);
    } else if (m.qryStatistikk->isActive()) {
        // Leaving the page closes the query, so a change of customer does not keep reading
        // statistics nobody sees.
        m.qryStatistikk->close();
    }

    // 2.-3. The owner and the invoice recipient by name.
    for (int box : {1, 2}) {
        // Each box is emptied before the tests, so a customer without an owner, or no customer at
        // all, does not leave the previous name standing.
        QLineEdit *e = d->box(box);
        e->clear();
        d->tag[box] = 0;
        Dataset &k = *m.tblKunde;
        if (!k.isActive() || k.isEmpty())
            continue;
        const Field &f = k.fieldByName(s(Private::column(box)));
        if (f.isNull())
            continue;
        const QVariant navn = m.KundeNavn(f.asInteger());
        // The name and the number are taken over together, and just when the customer is found.
        if (navn.isValid()) {
            e->setText(navn.toString().trimmed());
            d->tag[box] = f.asInteger();
        }
    }
}

// Opens the list's current order. With VisOrdre set that function takes over entirely; otherwise
// the main window's action brings up the order window first, and the order module is then moved to
// the order.
void TfrmKunde::actiOpenKundeOrdreExecute()
{
    Dataset &o = *KundeDataModule->qryKundeOrdre;
    if (!o.isActive() || o.isEmpty())
        throw platform::Error(QStringLiteral("Det finnes ingen ordre"));
    // The id is read before the order window opens, so the choice does not depend on what happens
    // to the list afterwards.
    const int orId = o.fieldByName(s("OR_ID")).asInteger();
    if (VisOrdre) {
        VisOrdre(orId);
        return;
    }
    if (Hovedvindu)
        if (QAction *a = Hovedvindu->action(QStringLiteral("actiOrdre")); a && a->isEnabled())
            a->trigger();
    if (OrdreDataModule)
        OrdreDataModule->LocateOrder(QStringLiteral("OR_ID"), orId);
}

// Makes sure that opening an order does not silently discard one being written, and then goes the
// same way as the menu item.
void TfrmKunde::dbgKundeOrdreDblClick()
{
    // A true answer stops here and the order is not opened.
    if (OrdreDataModule && OrdreDataModule->SjekkOmOrdreSkalKanselleres())
        return;
    OrdreHusket().AskQuestion = false;
    // The question concerns a new order that already has at least one line. One without lines, or
    // an existing order being edited, passes without it.
    if (OrdreDataModule && OrdreDataModule->tblOrdre->isActive() &&
        OrdreDataModule->tblOrdre->state() == platform::DatasetState::Insert &&
        OrdreDataModule->qryOrdrelinje->isActive() &&
        OrdreDataModule->qryOrdrelinje->rowCount() > 0) {
        Dataset &h = *OrdreDataModule->tblOrdre;
        const QString regnr = h.fieldByName(s("OR_BILREGNR")).asString().trimmed();
        const QString eier =
            KundeDataModule->KundeNavn(h.fieldByName(s("OR_BILEIER_ID")).asInteger()).toString();
        // Yes returns with the unsaved order untouched, so that the user can save it; the double
        // click then opens nothing. No discards it and goes on.
        if (platform::askYesNo(
                QStringLiteral(
                    "Du holder på med å redigere et tilbud/ordre! Vil du lagre det først?") +
                QStringLiteral(" (") + regnr + QStringLiteral(", ") + eier.trimmed() +
                QStringLiteral(")")))
            return;
        // Both halves must be dropped: the lines wait as pending updates, and the header is still
        // being inserted.
        OrdreDataModule->qryOrdrelinje->cancelUpdates();
        h.cancel();
    }
    actiOpenKundeOrdreExecute();
}

// Sets the items anew every time the menu opens, as both the rows and the main window's actions
// may have changed.
void TfrmKunde::pmKundeDokumentPopup()
{
    Dataset &doc = *KundeDataModule->qryDokument;
    const bool rows = doc.isActive() && !doc.isEmpty();
    // New, open, delete, copy, paste; an item whose main-window action cannot run yet
    // stays disabled.
    auto kan = [](const char *name) {
        // Without a main window there is no action to ask, so just the rows decide. With one, an
        // unknown action counts as not available.
        if (!Hovedvindu)
            return true;
        QAction *a = Hovedvindu->action(QString::fromLatin1(name));
        return a && a->isEnabled();
    };
    d->dokumentActions[0]->setEnabled(kan("actiNyttDokument"));
    d->dokumentActions[1]->setEnabled(rows && kan("actiAapneDokument"));
    d->dokumentActions[2]->setEnabled(rows && kan("actiSlettDokument"));
    d->dokumentActions[3]->setEnabled(rows && kan("actiKopierDokument"));
    // Pasting needs a copied document and not a row, so it works in an empty list too.
    d->dokumentActions[4]->setEnabled(DokumentCopyId > 0 && kan("actiLimInnDokument"));
}

void TfrmKunde::dbgKundeDokumentDBTableView1DblClick()
{
    if (Hovedvindu)
        if (QAction *a = Hovedvindu->action(QStringLiteral("actiAapneDokument"));
            a && a->isEnabled())
            a->trigger();
}

void TfrmKunde::dbeNavnChange()
{
    KundeDataModule->OppdaterBruker = true;
}

void TfrmKunde::DBEdit1PropertiesEditValueChanged()
{
    // The mobile number raises two flags: the general one for the vehicle user's copy and one of
    // its own.
    KundeDataModule->OppdaterBruker = true;
    KundeDataModule->bMobilChanged = true;
}

// Builds the search address from the name and the place shown in the window, not from the stored
// record, so unsaved text is used.
QString TfrmKunde::NettkatalogUrl() const
{
    QString site = Innstill().IN_NETTKATALOG_URL().value().toString().trimmed();
    if (site.isEmpty())
        site = s(kNettkatalog);
    // The path is appended directly, so the settings may name the site with or without its closing
    // slash.
    if (!site.endsWith(QLatin1Char('/')))
        site += QLatin1Char('/');
    // Each word is encoded on its own and the words joined by "+", the query's blank;
    // an encoded "+" would be searched for as a plus sign.
    const QString text = ui->dbeNavn->text() + QLatin1Char(' ') + ui->dblcPoststed->currentText();
    // Empty parts are skipped, so double blanks or a missing place leave no stray plus sign: the
    // name "Dekk og Bil" and the place "Moss" give "q=Dekk+og+Bil+Moss".
    QStringList words;
    for (const QString &w : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        words << Conversions::MakeUrl(w);
    return site + QStringLiteral("gs/categoryList.c?q=") + words.join(QLatin1Char('+'));
}

void TfrmKunde::Image1Click()
{
    platform::launcher().openUrl(QUrl(NettkatalogUrl()));
}

void TfrmKunde::iEniroClick()
{
    // The lookup gets the whole window and fills it in itself; without a lookup the click does
    // nothing.
    if (EniroLookup)
        EniroLookup(*this);
}

void TfrmKunde::btnSamtykkeClick()
{
    // Asked first, because the request goes out as an SMS and nothing below helps without an
    // account.
    if (!(Driftsmodus().bSMSAccount)) {
        platform::showInformation(
            QStringLiteral("Du må ha integrert SMS konto i Molvex for å gjøre dette!"));
        return;
    }
    Dataset &k = *KundeDataModule->tblKunde;
    // Guards the three readings below; without a record they become 0 and empty texts, which the
    // next test turns away.
    const bool filled = k.isActive() && !k.isEmpty();
    const int kuId = filled ? k.fieldByName(s("KU_ID")).asInteger() : 0;
    const QString mobil = filled ? k.fieldByName(s("KU_MOBIL")).asString().trimmed() : QString();
    const QString navn = filled ? k.fieldByName(s("KU_NAVN")).asString().trimmed() : QString();
    // A customer not yet saved has no number above 0, so this also stops a request for one being
    // entered.
    if (kuId < 1 || mobil.isEmpty() || navn.isEmpty()) {
        platform::showInformation(
            QStringLiteral("Kunden må lagres og få tildelt kundenummer, kundenavn og mobilnummer "
                           "før du kan be om samtykke!"));
        return;
    }
    if (!platform::askYesNo(QStringLiteral("Vil du sende forespørsel via SMS om revidering av "
                                           "samtykker til ") +
                            navn + QStringLiteral(" på mobil ") + mobil))
        return;
    // Stays false when no request function is set, which is then reported as a failed sending.
    bool ok = false;
    if (BeOmKundeSamtykke)
        ok = BeOmKundeSamtykke(kuId, mobil, navn);
    if (ok)
        platform::showInformation(QStringLiteral("Forespørsel ble sendt!"));
    else
        platform::showInformation(
            QStringLiteral("Sending av forespørsel feilet! Sjekk at telefonnummer er korrekt og at "
                           "du har internettforbindelse!"));
}

// Fetches consent answers from the service and brings the module and the window up to date. A
// saved customer is demanded although the fetch covers them all.
void TfrmKunde::cxButton2Click()
{
    Dataset &k = *KundeDataModule->tblKunde;
    const int kuId = k.isActive() && !k.isEmpty() ? k.fieldByName(s("KU_ID")).asInteger() : 0;
    if (kuId < 1) {
        platform::showInformation(QStringLiteral(
            "Kunden må lagres og få tildelt kundenummer før du kan be om samtykke."));
        return;
    }
    // Every customer's changes since the last update, not only this one's.
    const bool ok = Oppdatersamtykker && Oppdatersamtykker(QString());
    if (!ok) {
        platform::showInformation(
            QStringLiteral("Oppdatering av kundesamtykker feilet! Sjekk at internettforbindelsen "
                           "din er oppe!"));
        return;
    }
    platform::showInformation(QStringLiteral("Oppdatering av kundesamtykker er fullført!"));
    KundeDataModule->SamtykkerOppdatert();
    // The consent page takes its date from the settings, so these are read again before
    // pcTopChange shows it.
    if (Maindatamodule)
        Maindatamodule->LesInnstill();
    pcTopChange();
}

// Deletes in two steps, first at the consent service and then in the shop's own data, after the
// user has confirmed.
void TfrmKunde::btnSlettmegClick()
{
    Dataset &k = *KundeDataModule->tblKunde;
    const bool filled = k.isActive() && !k.isEmpty();
    const int kuId = filled ? k.fieldByName(s("KU_ID")).asInteger() : 0;
    const QString mobil = filled ? k.fieldByName(s("KU_MOBIL")).asString().trimmed() : QString();
    const QString navn = filled ? k.fieldByName(s("KU_NAVN")).asString().trimmed() : QString();
    // The same demands as for a consent request: number, mobile and name must all be present.
    if (kuId < 1 || mobil.isEmpty() || navn.isEmpty()) {
        platform::showInformation(
            QStringLiteral("Ingen kunde å slette! Du må søke frem kunden som skal slettes først!"));
        return;
    }
    if (!platform::askYesNo(QStringLiteral("Vil du slette alle kundedata på ") + navn +
                            QStringLiteral("?")))
        return;
    // The local data is left alone until the service has succeeded. After a failure the customer
    // is therefore still there to try again with; a missing delete function counts as a failure.
    if (!(DeleteSamtykkeUser && DeleteSamtykkeUser(kuId))) {
        platform::showInformation(QStringLiteral(
            "Sletting av kunde feilet! Sjekk at telefonnummer er korrekt og at du har "
            "internettforbindelse, og prøv igjen!"));
        return;
    }
    KundeDataModule->SlettKundedata();
    platform::showInformation(QStringLiteral(
        "Kundedata er nå slettet i Molvex! Data som er påkrevd fra regnskapslov ligger igjen."));
}

// Follows the typing in an owner box. It changes at most the tag, not the record: the field is
// written when the picker closes.
void TfrmKunde::edEierKundeKeyPress(int box)
{
    const QString text = d->box(box)->text().trimmed();
    if (text.isEmpty()) {
        // Marks that the user emptied the box, which differs from the 0 of a box with no known
        // customer.
        d->tag[box] = -1;
        return;
    }
    // One letter is too little to search for, so the picker opens from the second; while it is
    // open, typing does not open it again.
    if (text.size() > 1 && !d->velger(box)->isOpen())
        edEierKundePropertiesPopup(box);
}

// Prepares a picker and opens it under its box. The result and the starting customer are reset
// each time, as the picker is reused.
void TfrmKunde::edEierKundePropertiesPopup(int box)
{
    TfrmVelgOrdrekunde &v = *d->velger(box);
    // Prepared without the search timer; the result starts as cancelled, positioned on
    // the customer the box holds.
    v.OverrideTimer = true;
    // Only the invoice-recipient box passes its text on as the search text.
    if (box == 2)
        v.edNavn->setText(d->box(box)->text());
    // Selects the text up to 1000 signs, so the next key replaces it instead of adding to it.
    v.edNavn->setSelection(0, 1000);
    v.DisplayResult = drCancel;
    v.SelectedCustomerID = d->tag[box];
    v.SelectedCustomerName.clear();
    // Given free again before the picker opens, so that the user's own typing starts the search.
    v.OverrideTimer = false;
    v.Popup(d->box(box));
}

// Takes over a choice, if there was one, and then compares the tag with the record. The comparison
// runs after a cancel too, so a box the user emptied beforehand is also written, as -1.
void TfrmKunde::edEierKundePropertiesCloseUp(int box)
{
    TfrmVelgOrdrekunde &v = *d->velger(box);
    if (v.DisplayResult == drSelected) {
        d->tag[box] = v.SelectedCustomerID;
        // The box names the customer whose number it holds.
        const QVariant navn = KundeDataModule->KundeNavn(v.SelectedCustomerID);
        // The database name is preferred; the picker's own text serves when the customer is not
        // found.
        d->box(box)->setText(navn.isValid() ? navn.toString().trimmed() : v.SelectedCustomerName);
    }
    Dataset &k = *KundeDataModule->tblKunde;
    if (!k.isActive() || k.isEmpty())
        return;
    Field &f = k.fieldByName(s(Private::column(box)));
    // Without the comparison, opening and closing the picker would put the record in edit mode
    // with nothing changed.
    if (f.asInteger() != d->tag[box]) {
        if (!k.isEditing())
            k.edit();
        f.setValue(d->tag[box]);
    }
}

TfrmVelgOrdrekunde *TfrmKunde::Velger(int box) const
{
    return d->velger(box);
}

// Swaps the local customer groups for the head office's agreements with this customer, just as the
// list is about to open. In a shop that manages itself the list filled by FormShow stays.
void TfrmKunde::dblcKundegrPropertiesInitPopup()
{
    if (!ulmaroStyrt())
        return;
    TKundeDataModule &m = *KundeDataModule;
    Dataset &k = *m.tblKunde;
    // A customer being entered has no number to ask with, so the text "null" is sent in its place.
    const bool ny = !k.isActive() || k.isEmpty() || k.state() == platform::DatasetState::Insert;
    const QString kunde = ny ? QStringLiteral("null") : k.fieldByName(s("KU_ID")).asString();
    Dataset *avtaler = nullptr;
    // The function member, when set, replaces the lookup through the main data module.
    if (FinnKundeAvtaler) {
        avtaler = FinnKundeAvtaler(kunde);
    } else if (Maindatamodule) {
        // The head office's agreements at the shop's own department.
        Maindatamodule->FinnKundeAvtaler(Innstill().IN_AV_KU_ID().text(),
                                         Sesjon().LoginAnNavn, kunde);
        avtaler = Maindatamodule->tblRabattavtaler;
    }
    if (!avtaler)
        return;
    // The source is moved along with the list, so the next FormShow fills from the same
    // agreements.
    m.dsKundegruppe->setDataset(avtaler);
    fillLookup(ui->dblcKundegr, avtaler, s("KG_ID"), s("KG_NAVN"));
}

void TfrmKunde::dbgKundetyperDBTableView1DblClick()
{
    TKundeDataModule &m = *KundeDataModule;
    Dataset &t = *m.qryKundeTyper;
    if (!t.isActive() || t.isEmpty())
        return;
    // The double click has already made its row current, through the coupling between view and
    // dataset in byggTabeller, so the current record is the one clicked.
    m.LinkKundetype(t.fieldByName(s("KT_ID")).asInteger());
}

void TfrmKunde::cxGridDBTableView1DblClick()
{
    TKundeDataModule &m = *KundeDataModule;
    Dataset &t = *m.qryKundeKundetyper;
    if (!t.isActive() || t.isEmpty())
        return;
    // The id comes from the link's own column, not from the type list.
    m.UnlinkKundetype(t.fieldByName(s("KKT_KT_ID")).asInteger());
}

namespace {
void putArticle(Dataset &ds, const char *field, const std::function<QString()> &find)
{
    if (!find || !ds.isActive())
        return;
    // The search runs before the dataset is touched, so cancelling it leaves no empty row and no
    // record in edit mode.
    const QString va = find();
    if (va == QLatin1String("-1") || va.isEmpty())
        return;
    // An empty grid gets a new row; otherwise the article replaces the one in the current row. A
    // record already being edited is used as it stands.
    if (ds.isEmpty()) {
        ds.append();
    } else if (!ds.isEditing()) {
        ds.edit();
    }
    ds.fieldByName(s(field)).setValue(va);
}
} // namespace

void TfrmKunde::dxDBGrid1VarenummerButtonClick()
{
    putArticle(*KundeDataModule->tblVareprisKunde, "VPKU_VA_ID", FindItem);
}

void TfrmKunde::dxDBGrid2Column3ButtonClick()
{
    putArticle(*KundeDataModule->tblVareprisKundegruppe, "VPKG_VA_ID", FindItem);
}

namespace {
void appendWhenEmpty(Dataset &ds)
{
    // Gives an empty grid a row to type in. The last test prevents a second row while a new one is
    // pending, since the dataset can count as empty until it is stored.
    if (ds.isActive() && ds.isEmpty() && !ds.isEditing())
        ds.append();
}
} // namespace

void TfrmKunde::dxgKunderabattExit()
{
    // The discount grid gets its first row when it is left, unlike the three price and matrix
    // grids, which get theirs on entry.
    appendWhenEmpty(*KundeDataModule->tblKundePrisGruppe);
}

void TfrmKunde::dbgVareprisEnter()
{
    appendWhenEmpty(*KundeDataModule->tblVareprisKunde);
}

void TfrmKunde::dbgVareprisKundegruppeEnter()
{
    appendWhenEmpty(*KundeDataModule->tblVareprisKundegruppe);
}

void TfrmKunde::dbgKunderabattVaregruppeEnter()
{
    appendWhenEmpty(*KundeDataModule->tblRabattmatrise);
}

// Sees events of the watched controls before they do. The picture clicks are consumed by returning
// true; the others are acted on and then passed along, so the control still behaves as usual.
bool TfrmKunde::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::MouseButtonRelease) {
        if (watched == ui->iEniro) {
            platform::guarded([this] { iEniroClick(); });
            return true;
        }
        if (watched == ui->Image1) {
            platform::guarded([this] { Image1Click(); });
            return true;
        }
    }
    // The mouse press and F4 are the moments before the drop-down opens, so the agreements are in
    // the list when it appears. Both lists lead to the same refill of the agreements.
    if ((watched == ui->dblcKundegr || watched == ui->dblcKundetype) &&
        (t == QEvent::MouseButtonPress ||
         (t == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F4)))
        platform::guarded([this] { dblcKundegrPropertiesInitPopup(); });
    if (t == QEvent::FocusIn) {
        if (watched == ui->dbgVarepris)
            platform::guarded([this] { dbgVareprisEnter(); });
        else if (watched == ui->dbgVareprisKundegruppe)
            platform::guarded([this] { dbgVareprisKundegruppeEnter(); });
        else if (watched == ui->dbgKunderabattVaregruppe)
            platform::guarded([this] { dbgKunderabattVaregruppeEnter(); });
    } else if (t == QEvent::FocusOut && watched == ui->dxgKunderabatt) {
        // Leaving for the grid's own cell editor is not leaving the grid.
        QWidget *to = QApplication::focusWidget();
        // No focused control at all, as when the user switches to another program, counts as
        // leaving the grid.
        if (!to || !ui->dxgKunderabatt->isAncestorOf(to))
            platform::guarded([this] { dxgKunderabattExit(); });
    }
    return TfrmGeneric::eventFilter(watched, event);
}

void TfrmKunde::Find()
{
    TfrmKundeSok sok(this);
    const QVariant id = sok.Execute(QStringLiteral("Ku_Id"));
    // An invalid value or -1 means the search was cancelled; the current customer then stays.
    if (id.isValid() && id.toInt() != -1)
        KundeDataModule->LocateKunde(id.toString());
}

void TfrmKunde::BeforeActivate(TfrmGeneric *WindowLosingFocus)
{
    TfrmGeneric::BeforeActivate(WindowLosingFocus);
    // Reads the statistics and owner names again, as they may have changed while another window
    // was in front.
    platform::guarded([this] { pcClientChange(); });
}

void TfrmKunde::PrintIt()
{
    TfrmKundeliste liste(this);
    platform::prompts().execDialog(liste);
}

// Used to bring the user to a named control. Returns false, without changing pages, when the
// control is unknown or cannot take focus.
bool TfrmKunde::FocusControl(const QString &objectName)
{
    QWidget *w = findChild<QWidget *>(objectName);
    if (!w || !CanFocusControl(objectName))
        return false;
    // A control on another page is brought forward first.
    for (QTabWidget *tabs : {ui->pcTop, ui->pcClient})
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(w))
                tabs->setCurrentIndex(i);
    w->setFocus(Qt::OtherFocusReason);
    return true;
}

bool TfrmKunde::CanFocusControl(const QString &objectName) const
{
    QWidget *w = findChild<QWidget *>(objectName);
    // The visibility asked for is the window's and not the control's, so a control on a page
    // behind another one still qualifies; FocusControl brings its page forward.
    return w && w->isEnabled() && w->focusPolicy() != Qt::NoFocus && isVisible();
}

void TfrmKunde::ClearOwnerBoxes()
{
    // Clears what is shown and the numbers behind it, not the record. Clearing by code does not
    // send textEdited, so the tag ends at 0 and not at -1.
    for (int box : {1, 2}) {
        d->box(box)->clear();
        d->tag[box] = 0;
    }
}

void TfrmKunde::SetEniroVisible(bool visible)
{
    ui->iEniro->setVisible(visible);
}

// Lets the user enter a place for an unknown postcode. True means the dialog was accepted, and the
// place list has then been read again.
bool TfrmKunde::NyttPoststed(const QString &poId)
{
    TfrmNyttPoststed dlg(this);
    dlg.edPo_Id->setText(poId.trimmed());
    if (platform::prompts().execDialog(dlg) != QDialog::Accepted)
        return false;
    // The place list beside the postcode knows the new code at once.
    if (Maindatamodule && Maindatamodule->tblPoststed) {
        if (Maindatamodule->tblPoststed->isActive())
            Maindatamodule->tblPoststed->refresh();
        else
            Maindatamodule->tblPoststed->open();
        fillLookup(ui->dblcPoststed, Maindatamodule->tblPoststed, s("PO_ID"), s("PO_NAVN"));
    }
    return true;
}

bool TfrmKunde::IsActiveGenericWindow() const
{
    // Docked, the main window knows which window is active; standing alone, being visible is
    // enough.
    if (Hovedvindu)
        return Hovedvindu->AktivtDokkvindu() == this;
    return isVisible();
}

void actiKundeExecute()
{
    // Created without a parent: docking it reparents it into the dock, which it then fills.
    if (!frmKunde)
        new TfrmKunde(nullptr);
    // The new window is not stored above: its constructor puts itself in frmKunde. If it raises,
    // the error leaves this function before this line is reached.
    frmKunde->Show(Hovedvindu ? Hovedvindu->DokkPanel() : nullptr);
    frmKunde->FormActivate();
}

TSmsVindusregel TfrmKunde::SmsRegel()
{
    TSmsVindusregel r;
    platform::Query *kunde = KundeDataModule ? KundeDataModule->tblKunde : nullptr;
    // A new customer being entered counts too, even when the dataset has no stored rows yet.
    if (kunde && kunde->isActive() && (!kunde->isEmpty() || kunde->isEditing())) {
        const QVariant id = kunde->fieldByName(QStringLiteral("KU_ID")).value();
        // An unsaved customer has no number, so the rule keeps its default.
        if (!id.isNull())
            r.kunde = id.toInt();
    }
    return r;
}
