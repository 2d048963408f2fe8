/*
 * Lets the user choose one of the open purchase orders, with the order lines in a second grid.
 * Both grids show queries of BestillingDataModule, and selecting an order row moves the order
 * query's current row. That row is the result: VelgBestilling returns only whether the dialog was
 * accepted, and the caller reads the order from the data module. BestillingDataModule must exist
 * before the dialog is created.
 */
#include "frmVelgBestilling.h"
#include "ui_frmVelgBestilling.h"

#include "BestillingDataModule.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/prompt.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>

using platform::Dataset;

namespace {

// Gives dataset fields their header texts. A field the dataset lacks is skipped without an error.
void kolonner(Dataset &ds, const QList<QPair<const char *, const char *>> &navn)
{
    for (const auto &[felt, tekst] : navn)
        if (platform::Field *f = ds.findField(QString::fromLatin1(felt)))
            f->setDisplayLabel(QString::fromUtf8(tekst));
}

} // namespace

TfrmVelgBestilling::TfrmVelgBestilling(QWidget *parent)
    : QDialog(parent), ui(new Ui::frmVelgBestilling)
{
    ui->setupUi(this);
    TBestillingDataModule &dm = *BestillingDataModule;
    Dataset &b = *dm.qryOpneBestillinger;
    // Only the line query is opened here; the order query is used in the state the caller left it.
    if (!dm.qryOpneBestillingslinjer->isActive())
        dm.qryOpneBestillingslinjer->open();
    kolonner(b, {{"BE_ID", "Best.nr."},
                 {"BE_DATO", "Dato"},
                 {"BE_FORVENTETINNDATO", "Forv.inn"},
                 {"BE_FRITEKST", "Fritekst"}});
    kolonner(*dm.qryOpneBestillingslinjer, {{"BL_VA_ID", "Varenr."},
                                            {"BL_NAVN", "Varenavn"},
                                            {"BL_BESTILT", "Bestilt"},
                                            {"BL_LEVERT", "Levert"},
                                            {"BL_PRIS", "Pris"}});
    m_bestillinger = new platform::DatasetModel(dm.dsOpneBestillinger, this);
    m_bestillinger->setColumns({QStringLiteral("BE_ID"), QStringLiteral("BE_DATO"),
                                QStringLiteral("BE_FORVENTETINNDATO"), QStringLiteral("BE_FRITEKST")});
    ui->dbgBestillinger->setModel(m_bestillinger);
    // The dialog makes its own data source for the lines, while the orders use the one the data
    // module already has.
    m_dsLinjer = std::make_unique<platform::DataSource>(dm.qryOpneBestillingslinjer);
    m_linjer = new platform::DatasetModel(m_dsLinjer.get(), this);
    m_linjer->setColumns({QStringLiteral("BL_VA_ID"), QStringLiteral("BL_NAVN"),
                          QStringLiteral("BL_BESTILT"), QStringLiteral("BL_LEVERT"),
                          QStringLiteral("BL_PRIS")});
    ui->dbgBestillingslinjer->setModel(m_linjer);
    for (QTableView *v : {ui->dbgBestillinger, ui->dbgBestillingslinjer}) {
        v->verticalHeader()->hide();
        v->horizontalHeader()->setStretchLastSection(true);
    }
    // Marks the order that is already current, so accepting at once returns that one. The
    // connection below is made afterwards, so this first selection does not write back to the
    // dataset.
    ui->dbgBestillinger->selectRow(m_bestillinger->currentRow());
    connect(ui->dbgBestillinger->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                platform::guarded([&] { m_bestillinger->setCurrentRow(i.row()); });
            });
    // A double click counts as Ok. The first click has by then made the row current.
    connect(ui->dbgBestillinger, &QTableView::doubleClicked, this, &QDialog::accept);
    connect(ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmVelgBestilling::~TfrmVelgBestilling()
{
    delete ui;
}

bool VelgBestilling()
{
    TfrmVelgBestilling dlg;
    // After a cancel the current order may still have moved with the selection, so callers must
    // test the result before using it.
    return platform::prompts().execDialog(dlg) == QDialog::Accepted;
}
