/*
 * Builds a modal table of candidate articles and hands back the article number of the row the user
 * settles on. The constructor fills the table once and keeps its own copy of the candidates; Valgt
 * later maps the current row to that copy by index, so the two must stay in the same order.
 * Sorting the table on its own would return the wrong article.
 */
#include "frmVelgVare.h"
#include "ui_frmVelgVare.h"

#include "foundation/Driftsmodus.h"
#include "platform/prompt.h"

#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTableWidgetItem>

TfrmVelgVare::TfrmVelgVare(const QVector<TVareKandidat> &kandidater, QWidget *parent)
    : QDialog(parent), ui(new Ui::frmVelgVare), m_kandidater(kandidater)
{
    ui->setupUi(this);
    ui->bbVelgVare->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Avbryt"));
    QTableWidget *g = ui->dbgVelgVare;
    g->setColumnCount(6);
    g->setHorizontalHeaderLabels({QStringLiteral("Varenr"), QStringLiteral("Varenr2"),
                                  QStringLiteral("Varenavn"), QStringLiteral("Innpris"),
                                  QStringLiteral("Utpris"), QStringLiteral("Leverandor")});
    g->setRowCount(int(kandidater.size()));
    // The default locale writes the prices, always with two decimals: under a Norwegian one 12.5
    // shows as 12,50.
    const QLocale nb;
    for (int r = 0; r < kandidater.size(); ++r) {
        const TVareKandidat &k = kandidater[r];
        const QStringList celler{k.Varenr,
                                 k.Varenr2,
                                 k.Varenavn,
                                 nb.toString(k.Innpris, 'f', 2),
                                 nb.toString(k.Utpris, 'f', 2),
                                 k.Leverandor};
        for (int c = 0; c < celler.size(); ++c) {
            auto *item = new QTableWidgetItem(celler[c]);
            if (c == 3 || c == 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item, so nothing here deletes it.
            g->setItem(r, c, item);
        }
    }
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    g->resizeColumnsToContents();
    // With a row preselected, OK without a click returns the first candidate.
    if (!kandidater.isEmpty())
        g->selectRow(0);
    connect(g, &QTableWidget::cellDoubleClicked, this, [this](int, int) { accept(); });
    connect(ui->bbVelgVare, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->bbVelgVare, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TfrmVelgVare::~TfrmVelgVare()
{
    delete ui;
}

void TfrmVelgVare::showEvent(QShowEvent *event)
{
    // A chain's shops do not see the purchase price the head office keeps.
    ui->dbgVelgVare->setColumnHidden(3, Driftsmodus().UlmaroStyrt &&
                                            !Driftsmodus().sSentralDatabase.isEmpty());
    QDialog::showEvent(event);
}

QString TfrmVelgVare::Valgt() const
{
    const int r = ui->dbgVelgVare->currentRow();
    // An empty table has current row -1, which must not reach the index below.
    if (r < 0 || r >= m_kandidater.size())
        return QString();
    return m_kandidater[r].Varenr;
}

QString VelgVare(const QVector<TVareKandidat> &kandidater)
{
    TfrmVelgVare dlg(kandidater);
    // Cancelling gives the same empty text as accepting an empty list, so the caller has one case
    // to test.
    if (platform::prompts().execDialog(dlg) != QDialog::Accepted)
        return QString();
    return dlg.Valgt();
}
