/*
 * Edits car makes and models in one window, with a grid and a group of fields for each. Grid and
 * fields of a kind share one data source from VareDatamodule, so choosing a row moves the dataset
 * and the bound fields follow. The file-local helpers grid() and edit() do the binding. The window
 * exists at most once through the global frmBilmodell, which actiBilmodellExecute() fills and the
 * destructor clears.
 */
#include "frmBilmodell.h"

#include "articles/VareDatamodule.h"
#include "foundation/Hovedvindu.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/widgets/databinders.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

// Null while no window exists; the destructor resets it, so it can be tested before use.
TfrmBilmodell *frmBilmodell = nullptr;

namespace {

// Makes a single-selection grid over a data source. Columns and captions are paired by index, so
// captions needs at least as many entries as columns.
QTableView *grid(const char *name, platform::DataSource *source, const QStringList &columns,
                 const QStringList &captions, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    auto *model = new platform::DatasetModel(source, view);
    model->setColumns(columns);
    if (platform::Dataset *ds = model->dataset()) {
        for (int i = 0; i < columns.size(); ++i) {
            // A field the dataset does not know yet is declared here, so that its caption can be
            // set before the table is opened.
            if (platform::Field *f = ds->findField(columns[i]))
                f->setDisplayLabel(captions[i]);
            else
                ds->declareField(columns[i]).setDisplayLabel(captions[i]);
        }
    }
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    // The view's selection and the dataset's current row are separate, and this link carries a
    // selection over to the dataset. It must come after setModel(), which gives the view a new
    // selection model. An invalid index, meaning no current row, leaves the dataset where it is.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, model,
                     [model](const QModelIndex &cur) {
                         platform::guarded([&] {
                             if (cur.isValid())
                                 model->setCurrentRow(cur.row());
                         });
                     });
    return view;
}

// Adds a captioned field to the form and binds it to a column. The form layout takes over the
// unparented widget. The caption is read as UTF-8 because of letters such as ø, and the widget is
// returned so the caller can adjust it further.
QLineEdit *edit(QFormLayout *form, const char *name, const char *caption,
                platform::DataSource *source, const char *field)
{
    auto *e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    form->addRow(QString::fromUtf8(caption), e);
    platform::bindLineEdit(e, source, QString::fromLatin1(field));
    return e;
}

} // namespace

TfrmBilmodell::TfrmBilmodell(QWidget *parent) : TfrmGeneric(parent)
{
    setObjectName(QStringLiteral("frmBilmodell"));
    setWindowTitle(QStringLiteral("Bilmerker og modeller"));
    platform::DataSource *merker = VareDatamodule ? VareDatamodule->dsBilmerke : nullptr;
    platform::DataSource *modeller = VareDatamodule ? VareDatamodule->dsBilmodell : nullptr;
    // No main data source: New, Save, Delete and the navigation act on the table of the
    // focused grid or field, the makes or the models.

    auto *lay = new QVBoxLayout(clientArea());
    auto *split = new QSplitter(Qt::Horizontal, clientArea());
    split->setObjectName(QStringLiteral("spltBilmodell"));
    grdBilmerke = grid("grdBilmerke", merker, {QStringLiteral("BM_NAVN")},
                       {QStringLiteral("Bilmerke")}, split);
    grdBilmodell = grid("grdBilmodell", modeller,
                        {QStringLiteral("BD_NAVN"), QStringLiteral("BD_PERIODE")},
                        {QStringLiteral("Modell navn"), QStringLiteral("Periode")}, split);
    split->addWidget(grdBilmerke);
    split->addWidget(grdBilmodell);
    // Extra width is shared one to two in favour of the models, which have two columns.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    lay->addWidget(split, 1);

    auto *bunn = new QHBoxLayout;
    auto *gbMerke = new QGroupBox(QStringLiteral("Bilmerke"), clientArea());
    gbMerke->setObjectName(QStringLiteral("gbBilmerke"));
    auto *fMerke = new QFormLayout(gbMerke);
    // The id is shown but cannot be typed over, here and for the model below.
    edit(fMerke, "edBM_ID", "Id", merker, "BM_ID")->setReadOnly(true);
    edit(fMerke, "edBM_NAVN", "Navn på bilmerket", merker, "BM_NAVN");
    edit(fMerke, "edBM_TYPEGODMERKEID", "Id i typegodkj. registeret", merker, "BM_TYPEGODMERKEID");
    edit(fMerke, "edBM_BOKSTAVKODE", "Bokstavkode", merker, "BM_BOKSTAVKODE");
    auto *gbModell = new QGroupBox(QStringLiteral("Bilmodell"), clientArea());
    gbModell->setObjectName(QStringLiteral("gbBilmodell"));
    auto *fModell = new QFormLayout(gbModell);
    edit(fModell, "edBD_ID", "Id", modeller, "BD_ID")->setReadOnly(true);
    edit(fModell, "edBD_NAVN", "Bilmodell navn", modeller, "BD_NAVN");
    edit(fModell, "edBD_MOTORYTELSE", "Motor størrelse", modeller, "BD_MOTORYTELSE");
    edit(fModell, "edBD_PERIODE", "Periode", modeller, "BD_PERIODE");
    edit(fModell, "edBD_EFFEKT", "Effekt KW:", modeller, "BD_EFFEKT");
    auto *kat = new QCheckBox(QStringLiteral("Katalysator"));
    kat->setObjectName(QStringLiteral("cbBD_KATALYSATOR"));
    platform::bindCheckBox(kat, modeller, QStringLiteral("BD_KATALYSATOR"));
    auto *turbo = new QCheckBox(QStringLiteral("Turbo"));
    turbo->setObjectName(QStringLiteral("cbBD_TURBO"));
    platform::bindCheckBox(turbo, modeller, QStringLiteral("BD_TURBO"));
    fModell->addRow(QString(), kat);
    fModell->addRow(QString(), turbo);
    bunn->addWidget(gbMerke, 1);
    bunn->addWidget(gbModell, 1);
    lay->addLayout(bunn);

    // Opened only now, when grids and fields are bound. The table belongs to the shared data
    // module and may already be open, in which case it is left as it is.
    if (VareDatamodule && !VareDatamodule->tblBilmerke->isActive())
        VareDatamodule->tblBilmerke->open();
    setFindEnabled(false);
    FormCreate();
}

// Without the reset the next actiBilmodellExecute() would use a deleted window. The comparison
// leaves the global alone when it does not point to this window.
TfrmBilmodell::~TfrmBilmodell()
{
    if (frmBilmodell == this)
        frmBilmodell = nullptr;
}

void actiBilmodellExecute()
{
    // The global is set once the window is whole: one that failed while being made
    // is not kept.
    if (!frmBilmodell)
        frmBilmodell = new TfrmBilmodell(nullptr);
    // Runs for a new and an existing window alike, so choosing the action again brings back the
    // same one. Without a main window there is no dock panel to pass.
    frmBilmodell->Show(Hovedvindu ? Hovedvindu->DokkPanel() : nullptr);
    frmBilmodell->FormActivate();
}
