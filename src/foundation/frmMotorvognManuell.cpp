/*
 * Lets the user enter a vehicle by hand and posts it to the dataset behind the first data source.
 * Makes and models are copied from two other datasets into the combo boxes' lists, while binders
 * tie each input to its field. The order in the constructor matters: makes are listed, the other
 * inputs bound, models listed for the make shown, and the model box bound last. Choosing a make
 * lists its models again; saving commits the binders, checks the required fields and posts.
 */
#include "frmMotorvognManuell.h"

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/widgets/databinders.h"
#include "ui_frmMotorvognManuell.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

using platform::Dataset;
using platform::DataSource;

namespace {

QString L(const char *s)
{
    // Only for Latin-1 text; the message in accept holds a letter outside ASCII as UTF-8 and
    // therefore uses fromUtf8.
    return QString::fromLatin1(s);
}

// A lookup list: the columns in a table under the box, the first in the box itself,
// the key as the item data of that first column.
QStandardItemModel *lookupListe(QComboBox *combo, const QStringList &overskrifter,
                                int minBredde)
{
    // The model and the view have the box as parent and are deleted with it.
    auto *m = new QStandardItemModel(0, int(overskrifter.size()), combo);
    m->setHorizontalHeaderLabels(overskrifter);
    auto *liste = new QTableView(combo);
    liste->setObjectName(combo->objectName() + L("Liste"));
    liste->setSelectionBehavior(QAbstractItemView::SelectRows);
    liste->verticalHeader()->hide();
    liste->horizontalHeader()->setStretchLastSection(true);
    liste->setMinimumWidth(minBredde);
    combo->setModel(m);
    combo->setView(liste);
    combo->setModelColumn(0);
    return m;
}

void fyll(QStandardItemModel *m, Dataset &ds, const QStringList &felt, const QString &nokkel)
{
    // Rows are removed rather than the model cleared, which would drop the headings as well. An
    // inactive dataset leaves the list empty.
    m->removeRows(0, m->rowCount());
    if (!ds.isActive())
        return;
    for (int r = 0; r < ds.rowCount(); ++r) {
        QList<QStandardItem *> rad;
        for (const QString &f : felt) {
            auto *item = new QStandardItem(ds.displayTextAt(r, ds.fieldByName(f)));
            item->setEditable(false);
            rad << item;
        }
        // The key is the field's value, not its display text, and sits on the first column because
        // currentData reads that one; felt must therefore name at least one field.
        rad.first()->setData(ds.valueAt(r, ds.fieldByName(nokkel)), Qt::UserRole);
        m->appendRow(rad);
    }
}

} // namespace

TfrmMotorvognManuell::TfrmMotorvognManuell(DataSource *dsMotorvognManuell, DataSource *dsBilmerke,
                                           DataSource *dsBilmodell, QWidget *parent)
    : QDialog(parent), ui(new Ui::frmMotorvognManuell), m_ds(dsMotorvognManuell),
      m_merker(dsBilmerke), m_modeller(dsBilmodell)
{
    ui->setupUi(this);
    dbeRegnr = ui->dbeRegnr;
    dblcMerke = ui->dblcMerke;
    dblcModell = ui->dblcModell;
    dbeTillegg = ui->dbeTillegg;
    dbeSlagvolum = ui->dbeSlagvolum;
    dbdReg1Gang = ui->dbdReg1Gang;
    dbeRegAar = ui->dbeRegAar;
    dbeChassinr = ui->dbeChassinr;
    dbeDiverse = ui->dbeDiverse;
    dbeRegAar->setMaxLength(4);
    dbeRegnr->setMaxLength(7);

    m_merkeModell = lookupListe(dblcMerke, {L("Merke"), L("Merkenr.")}, 300);
    m_modellModell =
        lookupListe(dblcModell,
                    {L("Modell"), L("Type"), L("Effekt"), L("Produsert"), L("Motorkode"),
                     L("Serie")},
                    620);
    fyllMerker();

    using namespace platform;
    m_binders << bindLineEdit(dbeRegnr, m_ds, L("MOM_REGNR"))
              << bindComboBox(dblcMerke, m_ds, L("MOM_MERKE"))
              << bindLineEdit(dbeTillegg, m_ds, L("MOM_TILLEGG"))
              << bindLineEdit(dbeSlagvolum, m_ds, L("MOM_SLAGVOLUM"))
              << bindDateEdit(dbdReg1Gang, m_ds, L("MOM_REG1GANG"))
              << bindLineEdit(dbeRegAar, m_ds, L("MOM_REGAAR"))
              << bindLineEdit(dbeChassinr, m_ds, L("MOM_CHASSINR"))
              << bindLineEdit(dbeDiverse, m_ds, L("MOM_DIVERSE"));
    // The models follow the make shown, so they are listed before the model is bound.
    merkeValgt();
    m_modellBinder = bindComboBox(dblcModell, m_ds, L("MOM_MODELL"));
    m_binders << m_modellBinder;

    // The activated signal comes from a choice by the user, not from code setting the box, so code
    // that changes the make must call merkeValgt itself.
    connect(dblcMerke, qOverload<int>(&QComboBox::activated), this,
            [this](int) { platform::guarded([this] { merkeValgt(); }); });
    connect(ui->btnAvbryt, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnLagre, &QPushButton::clicked, this, &TfrmMotorvognManuell::accept);
}

TfrmMotorvognManuell::~TfrmMotorvognManuell()
{
    delete ui;
}

void TfrmMotorvognManuell::fyllMerker()
{
    fyll(m_merkeModell, *m_merker->dataset(), {L("BM_NAVN"), L("BM_TYPEGODMERKEID")},
         L("BM_TYPEGODMERKEID"));
}

void TfrmMotorvognManuell::fyllModeller()
{
    fyll(m_modellModell, *m_modeller->dataset(),
         {L("BD_NAVN"), L("BD_MOTORYTELSE"), L("BD_EFFEKT"), L("BD_PRODUSERT"), L("BD_MOTORKODE"),
          L("BD_SERIE")},
         L("BD_ID"));
}

void TfrmMotorvognManuell::merkeValgt()
{
    // The make's row becomes current, so that its models are read.
    Dataset &merker = *m_merker->dataset();
    // With nothing chosen this is an invalid QVariant. The tests below run left to right, so
    // locate is reached only with an active dataset and a usable key.
    const QVariant id = dblcMerke->currentData(Qt::UserRole);
    // Without a make no models are offered.
    if (merker.isActive() && id.isValid() && !id.isNull() &&
        merker.locate(L("BM_TYPEGODMERKEID"), id))
        fyllModeller();
    else
        m_modellModell->removeRows(0, m_modellModell->rowCount());
    // The constructor calls this method before the model box is bound, hence the test. Later calls
    // have just rebuilt the list, so the binder must set the box from the field again.
    if (m_modellBinder)
        m_modellBinder->refresh();
}

void TfrmMotorvognManuell::accept()
{
    platform::guarded([this] {
        // Committed first, because the checks below read the fields and not the inputs.
        for (platform::FieldBinder *b : m_binders)
            b->commit();
        Dataset &ds = *m_ds->dataset();
        // The hand-entered vehicle is only of use with these.
        bool mangler = false;
        for (const char *f : {"MOM_REGNR", "MOM_MERKE", "MOM_MODELL", "MOM_SLAGVOLUM",
                              "MOM_REG1GANG", "MOM_REGAAR"}) {
            const QVariant v = ds.fieldByName(L(f)).value();
            // Blanks alone count as missing, but a number 0 does not, since its text is not empty.
            if (v.isNull() || v.toString().trimmed().isEmpty())
                mangler = true;
        }
        const QString melding = QString::fromUtf8(
            "Alle felt må fylles ut bortsett fra Modell tillegg, Chassisnr og Diverse!");
        if (mangler) {
            platform::showMessage(melding);
            return;
        }
        try {
            if (ds.isEditing())
                ds.post();
        } catch (const std::exception &) {
            // The server's refusal (a number taken, a value too long) keeps the dialog.
            platform::showMessage(melding);
            return;
        }
        // Reached only when the checks and any post went through. The class name is needed: a
        // plain accept would call this method again.
        QDialog::accept();
    });
}
