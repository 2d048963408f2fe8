/*
 * Shows the rows of a data source handed in by the caller in a table dialog. The constructor puts
 * a DatasetModel over the source, names the five fields to show and sizes the columns. At each
 * show, showEvent moves the window to the middle of the screen.
 */
#include "frmVisBilmodeller.h"

#include "platform/data/datasetmodel.h"
#include "ui_frmVisBilmodeller.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

TfrmVisBilmodeller::TfrmVisBilmodeller(platform::DataSource *dsBilmodeller, QWidget *parent)
    : QDialog(parent), ui(new Ui::frmVisBilmodeller)
{
    ui->setupUi(this);
    cxGrid1 = ui->cxGrid1;
    m_model = new platform::DatasetModel(dsBilmodeller, this);
    m_model->setColumns({QStringLiteral("Bilmodell"), QStringLiteral("Produsert"),
                         QStringLiteral("Effekt"), QStringLiteral("Serie"),
                         QStringLiteral("Motorkode")});
    cxGrid1->setModel(m_model);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    // Widths take effect only on columns that exist, so they come after setModel. The fifth column
    // has none because it stretches.
    cxGrid1->setColumnWidth(0, 200);
    cxGrid1->setColumnWidth(1, 110);
    cxGrid1->setColumnWidth(2, 70);
    cxGrid1->setColumnWidth(3, 150);
    connect(ui->btnLukk, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmVisBilmodeller::~TfrmVisBilmodeller()
{
    delete ui;
}

void TfrmVisBilmodeller::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Centred on the screen, not on the window that asked.
    if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}
