/*
 * Lists where an article is tied up, in open orders and in tyre-hotel reservations, and jumps from
 * a row to its order or agreement. Execute and the check box both load through Apne, which sets
 * the join and reopens the query. The grid's selection moves the dataset's current row, and
 * btnVisOrdreClick reads that row. Before it jumps, an edit pending on the shared order dataset
 * has to be saved or dropped, because showing another order moves that dataset.
 */
#include "frmVareIOrdreOversikt.h"

#include "OrdreDataModule.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Maindatamodule.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "ui_frmVareIOrdreOversikt.h"
#include "platform/utf8.h"
#include "tyres/frmDekkhotell.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableView>

using namespace platform;

namespace {

// Orders below invoicing with the article, with their appointments, and tyre-hotel
// reservations still to come. The slot chooses whether orders without an appointment
// are listed too.
const char *kVareIOrdreSql =
    "select * from (\n"
    "  select o.or_id, ab.ab_fra, o.or_dato, 'Ordre: ' || o.or_ordrenummer ordrenr,\n"
    "    ol.ol_levert antall, k.ku_navn\n"
    "  from ordre o join ordrelinje ol on ol.ol_or_id = o.or_id\n"
    "    {{avtale}} avtalebok ab on ab.ab_or_id = o.or_id\n"
    "    left join kunde k on k.ku_id = o.or_ku_id\n"
    "  where ol.ol_va_id = :va_id::citext and o.or_status < 4\n"
    "  union all\n"
    "  select a.dha_id, null::timestamp, r.dhr_dato_inn, 'Dekkhotell: ' || a.dha_id,\n"
    "    l.dho_antall, k.ku_navn\n"
    "  from dekkhotellordrelinje l join dekkhotellreservasjon r on r.dhr_id = l.dho_dhr_id\n"
    "    join dekkhotellavtale a on a.dha_id = r.dhr_dha_id\n"
    "    left join kunde k on k.ku_id = a.dha_ku_id\n"
    "  where l.dho_va_id = :va_id::citext and coalesce(r.dhr_status, 0) < 3 and a.dha_status < 3\n"
    ") x\n"
    "order by ab_fra, or_dato";

} // namespace

TfrmVareIOrdreOversikt::TfrmVareIOrdreOversikt(QWidget *parent)
    : QDialog(parent), ui(new Ui::frmVareIOrdreOversikt)
{
    ui->setupUi(this);
    qryVareIOrdre = new Query(Maindatamodule ? Maindatamodule->dbMain.get() : nullptr, this);
    qryVareIOrdre->setObjectName(QStringLiteral("qryVareIOrdre"));
    qryVareIOrdre->setSql(S(kVareIOrdreSql));
    qryVareIOrdre->setReadOnly(true);
    // The order here is also the order of the grid's columns. or_id is kept out of the grid but
    // stays in the query, where btnVisOrdreClick reads it.
    const std::pair<const char *, const char *> kolonner[] = {{"ab_fra", "Monteringsdato"},
                                                              {"or_dato", "Ordredato"},
                                                              {"ordrenr", "Ordrenr"},
                                                              {"antall", "Antall"},
                                                              {"ku_navn", "Kunde"}};
    QStringList felt;
    for (const auto &[navn, tekst] : kolonner) {
        qryVareIOrdre->declareField(QString::fromLatin1(navn)).setDisplayLabel(S(tekst));
        felt << QString::fromLatin1(navn);
    }
    qryVareIOrdre->declareField(QStringLiteral("ab_fra"))
        .setDisplayFormat(QStringLiteral("dd.mm.yyyy hh:nn"));
    qryVareIOrdre->declareField(QStringLiteral("or_dato"))
        .setDisplayFormat(QStringLiteral("dd.mm.yyyy"));
    m_ds = new DataSource(qryVareIOrdre, this);
    m_model = new DatasetModel(m_ds, this);
    m_model->setColumns(felt);
    dbgVareIOrdre = ui->dbgVareIOrdre;
    dbgVareIOrdre->setModel(m_model);
    // The view gets its selection model from setModel, so this connection must come after it.
    // Without the connection the dataset would not follow the marked row, and the button could
    // open another order than the one the user sees marked.
    connect(dbgVareIOrdre->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) {
                // The index is invalid when the selection loses its current row, for instance when
                // the model is emptied.
                if (cur.isValid())
                    guarded([this, cur] { m_model->setCurrentRow(cur.row()); });
            });
    connect(dbgVareIOrdre, &QTableView::doubleClicked, this,
            [this] { guarded([this] { btnVisOrdreClick(); }); });

    cbKunMedAvtale = ui->cbKunMedAvtale;
    btnVisOrdre = ui->btnVisOrdre;
    QPushButton *lukk = ui->btnLukk;
    connect(cbKunMedAvtale, &QCheckBox::clicked, this,
            [this] { guarded([this] { cbKunMedAvtaleClick(); }); });
    connect(btnVisOrdre, &QPushButton::clicked, this,
            [this] { guarded([this] { btnVisOrdreClick(); }); });
    connect(lukk, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmVareIOrdreOversikt::~TfrmVareIOrdreOversikt()
{
    delete ui;
}

void TfrmVareIOrdreOversikt::Apne(const QString &va_id)
{
    m_vaId = va_id;
    qryVareIOrdre->close();
    // An inner join drops orders with no appointment. The slot stands in the order half of the
    // union alone, so hotel reservations are listed either way; their ab_fra is null, which
    // PostgreSQL sorts last, after the dated mountings. An order with two appointments gives two
    // rows per matching line.
    qryVareIOrdre->setSlot(QStringLiteral("avtale"), cbKunMedAvtale->isChecked()
                                                         ? QStringLiteral("join")
                                                         : QStringLiteral("left join"));
    qryVareIOrdre->setParam(QStringLiteral("va_id"), va_id, QMetaType::fromType<QString>());
    qryVareIOrdre->open();
    btnVisOrdre->setEnabled(!qryVareIOrdre->isEmpty());
    // Marks the first row so that the button has something to show; an empty result has no such
    // row.
    if (!qryVareIOrdre->isEmpty())
        dbgVareIOrdre->setCurrentIndex(m_model->index(0, 0));
}

void TfrmVareIOrdreOversikt::Execute(const QString &va_id)
{
    Apne(va_id);
    prompts().execDialog(*this);
}

// Loads the same article again with the other join, so the mark returns to the first row.
void TfrmVareIOrdreOversikt::cbKunMedAvtaleClick()
{
    Apne(m_vaId);
}

void TfrmVareIOrdreOversikt::btnVisOrdreClick()
{
    // Also covers a call made before Apne has opened the query.
    if (!qryVareIOrdre->isActive() || qryVareIOrdre->isEmpty())
        throw Error(S("Det er ingen ordre å vise"));
    Query &hode = *OrdreDataModule->tblOrdre;
    // This is asked for hotel rows as well, since the kind of row is not looked at until later. If
    // post raises, nothing below runs and the window stays open; Abort likewise leaves both the
    // edit and the window as they are.
    if (hode.isEditing()) {
        const Button svar =
            messageDlg(S("Ordren på skjermen er under redigering, vil du lagre denne først ?"),
                       MessageKind::Confirmation, Button::Yes | Button::No | Button::Abort);
        if (svar == Button::Yes)
            hode.post();
        else if (svar == Button::No)
            hode.cancel();
        else
            return;
    }
    const QString tekst = qryVareIOrdre->fieldByName(QStringLiteral("ordrenr")).asString();
    const int id = qryVareIOrdre->fieldByName(QStringLiteral("or_id")).asInteger();
    // Both halves of the union deliver their key as or_id, so the number 57 may be an order or an
    // agreement, and the text decides: one that starts with "Ordre: " goes to LocateOrder, while
    // "Dekkhotell: 57" opens agreement 57. The prefix in the SQL and this test must be changed
    // together.
    if (!tekst.startsWith(QLatin1String("Dekkh"))) {
        if (!OrdreDataModule->LocateOrder(QStringLiteral("OR_ID"), id))
            throw Error(S("Klarte ikke å finne ordren!"));
        if (VisOrdrevindu)
            VisOrdrevindu();
        else
            OrdreDataModule->Context()->ShowOrderWindow();
    } else if (VisDekkhotell) {
        VisDekkhotell(id);
    } else {
        VisDekkhotellVindu().ApneAvtale(id);
    }
    // Reached when the order was found or the agreement handed on; an error above leaves the list
    // open for another choice.
    accept();
}
