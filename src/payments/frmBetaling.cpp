/*
 * Runs the dialog where payments on one invoice are entered, deleted and posted, beside a grid of
 * those already journalled. TBetalingModel holds the queries and does the work; the window binds
 * its fields and grids to them and refreshes the sums and the delete button when the model calls
 * onBeregnet. Execute opens the invoice, fills the window, starts a new payment and shows the
 * dialog. Model operations that can fail run inside platform::guarded, whose result decides
 * whether Execute continues and whether posting closes the window.
 */
#include "frmBetaling.h"

#include "foundation/Maindatamodule.h"
#include "payments/Belopstekst.h"
#include "payments/BetalingModel.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/prompt.h"
#include "platform/widgets/databinders.h"
#include "ui_frmBetaling.h"

#include <QHeaderView>

struct TfrmBetaling::Private
{
    // The sources and models are created with the dialog as parent, so these pointers do not own
    // them.
    platform::DataSource *dsBetaling = nullptr, *dsJournalfort = nullptr;
    platform::DatasetModel *mdlBetaling = nullptr, *mdlJournalfort = nullptr;
    QList<platform::FieldBinder *> binders;
};

namespace {

QString kroner(qint64 ore)
{
    // The model counts in whole øre, and the division is for display only: 45125 is shown as the
    // text for 451.25.
    return Belopstekst(double(ore) / 100.0);
}

void merk(platform::Dataset &ds)
{
    auto label = [&](const char *f, const char *t) {
        ds.fieldByName(QString::fromLatin1(f)).setDisplayLabel(QString::fromUtf8(t));
    };
    label("BE_BELOP", "Beløp");
    label("BE_DATO", "Dato");
    label("BF_NAVN", "Betalingsform");
    ds.fieldByName(QStringLiteral("BE_BELOP")).setDisplayFormat(QStringLiteral("#,##0.00"));
    ds.fieldByName(QStringLiteral("BE_DATO")).setDisplayFormat(QStringLiteral("dd.mm.yyyy"));
}

} // namespace

TfrmBetaling::TfrmBetaling(QWidget *parent)
    : QDialog(parent), d(std::make_unique<Private>()), ui(std::make_unique<Ui::frmBetaling>())
{
    ui->setupUi(this);
    // The main data module and its connection must exist before this dialog is constructed.
    m_model = new TBetalingModel(*Maindatamodule->dbMain, this);
    d->dsBetaling = new platform::DataSource(m_model->qryBetaling, this);
    d->dsJournalfort = new platform::DataSource(m_model->qryJournalfort, this);
    d->mdlBetaling = new platform::DatasetModel(d->dsBetaling, this);
    d->mdlJournalfort = new platform::DatasetModel(d->dsJournalfort, this);
    ui->grdBetalinger->setModel(d->mdlBetaling);
    ui->grdJournalfort->setModel(d->mdlJournalfort);
    ui->grdJournalfort->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->grdBetalinger->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (QTableView *g : {ui->grdBetalinger, ui->grdJournalfort}) {
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        g->horizontalHeader()->setStretchLastSection(true);
        g->verticalHeader()->hide();
    }
    connect(ui->btnSlettLinje, &QPushButton::clicked, this, [this] { btnSlettLinjeClick(); });
    connect(ui->btnPosterOgLukk, &QPushButton::clicked, this, [this] { btnPosterOgLukkClick(); });
    connect(ui->btnAvbryt, &QPushButton::clicked, this, [this] { btnAvbrytClick(); });
    // Connected after setModel, because setting a model gives the view a new selection model. The
    // handler moves the dataset to the row selected in the grid; an invalid index, as when the
    // grid empties, is ignored.
    connect(ui->grdBetalinger->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                if (i.isValid())
                    platform::guarded([&] { d->mdlBetaling->setCurrentRow(i.row()); });
            });
    m_model->onBeregnet = [this] {
        visSummer();
        oppdaterKnapper();
    };
}

TfrmBetaling::~TfrmBetaling()
{
    // The widgets in ui are destroyed before the model, which is a child of the dialog. Without
    // this, a late recalculation would write to deleted fields.
    m_model->onBeregnet = nullptr;
}

// True only when the payments were posted and the dialog accepted; an invoice that cannot be
// opened gives false without showing the window.
bool TfrmBetaling::Execute(int orId)
{
    bool ok = platform::guarded([&] { m_model->Open(orId); });
    if (!ok)
        return false;
    setWindowTitle(QStringLiteral("Innbetalinger for faktura nummer %1").arg(m_model->Fakturanr));
    merk(*m_model->qryBetaling);
    merk(*m_model->qryJournalfort);
    d->mdlBetaling->setColumns(
        {QStringLiteral("BE_BELOP"), QStringLiteral("BE_DATO"), QStringLiteral("BF_NAVN")});
    d->mdlJournalfort->setColumns(
        {QStringLiteral("BE_BELOP"), QStringLiteral("BE_DATO"), QStringLiteral("BF_NAVN")});
    // Cleared because the same dialog can be executed again. The list is filled before the binders
    // refresh, so the form of the new payment can be found among the entries.
    ui->cbBetalingsform->clear();
    platform::Dataset &bf = *m_model->qryBetalingsform;
    const platform::Field &bfId = bf.fieldByName(QStringLiteral("BF_ID"));
    const platform::Field &bfNavn = bf.fieldByName(QStringLiteral("BF_NAVN"));
    for (int row = 0; row < bf.rowCount(); ++row)
        ui->cbBetalingsform->addItem(bf.valueAt(row, bfNavn).toString(),
                                     bf.valueAt(row, bfId).toInt());
    // The binders are created on the first run and reused later; otherwise each field would be
    // bound once more per Execute.
    if (d->binders.isEmpty())
        d->binders << platform::bindLineEdit(ui->edBelop, d->dsBetaling, QStringLiteral("BE_BELOP"))
                   << platform::bindComboBox(ui->cbBetalingsform, d->dsBetaling,
                                             QStringLiteral("BE_BF_ID"))
                   << platform::bindDateEdit(ui->deDato, d->dsBetaling, QStringLiteral("BE_DATO"));
    visSummer();
    // Full payment only brings a notice; registration continues as usual.
    if (m_model->FulltBetalt)
        platform::showInformation(
            QStringLiteral("Denne faktura er allerede fullt betalt, men du kan likevel "
                           "registrere flere\r\nbetalinger mot den (f.eks. hvis kunden har "
                           "dobbeltbetalt)."));
    platform::guarded([&] { m_model->NyBetaling(); });
    // Brings the values of the new payment into the fields before the amount is selected for
    // overtyping.
    for (auto *b : d->binders)
        b->refresh();
    oppdaterKnapper();
    ui->edBelop->setFocus();
    ui->edBelop->selectAll();
    return platform::prompts().execDialog(*this) == QDialog::Accepted;
}

void TfrmBetaling::visSummer()
{
    ui->edFakturabelop->setText(kroner(m_model->TotalOre));
    ui->edSumInnbetalt->setText(kroner(m_model->BetaltOre));
    ui->edSaldo->setText(kroner(m_model->SaldoOre()));
}

void TfrmBetaling::oppdaterKnapper()
{
    // The active check comes first, so a closed query is not asked whether it is empty.
    ui->btnSlettLinje->setEnabled(m_model->qryBetaling->isActive() &&
                                  !m_model->qryBetaling->isEmpty());
}

void TfrmBetaling::btnSlettLinjeClick()
{
    platform::guarded([&] {
        // Unlike when posting, a field that refuses its text does not stop the deletion.
        for (auto *b : d->binders)
            b->commit();
        m_model->SlettLinje();
    });
    oppdaterKnapper();
}

void TfrmBetaling::btnPosterOgLukkClick()
{
    // A refusal keeps the dialog open with what was typed.
    const bool ok = platform::guarded([&] {
        // The first field that cannot be committed ends the guarded block before Poster runs, so
        // nothing is posted with a half-entered value.
        for (auto *b : d->binders)
            if (!b->commit())
                platform::abortSilently();
        m_model->Poster();
    });
    if (ok)
        accept();
}

void TfrmBetaling::btnAvbrytClick()
{
    reject();
}

void TfrmBetaling::reject()
{
    // The Cancel button, Escape and closing the window all lead here, so the model's Avbryt runs
    // in each case. Its outcome is not checked: the dialog closes even when it fails.
    platform::guarded([&] { m_model->Avbryt(); });
    QDialog::reject();
}
