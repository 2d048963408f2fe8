/*
 * Shows the stored wheels of one tyre-hotel agreement as a grid in a dialog. The constructor does
 * the work in a chain: it binds the agreement id to the query, feeds the query through a data
 * source into a table model, opens it and then names the columns. Nothing is edited here, and the
 * close button just accepts the dialog. The destructor unhooks the model before the parts are
 * destroyed.
 */
#include "tyres/frmDekkhotellhistorikk.h"
#include "ui_frmDekkhotellhistorikk.h"

#include "foundation/Maindatamodule.h"
#include "shared/GenericSok.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"

#include <QHeaderView>
#include <QPushButton>

namespace {
// The tyre and rim kinds spelled as the tyre-hotel lists spell them.
const char *const kHistorikkSql =
    R"(select r.dhr_id, r.dhr_dato_inn Dato, r.dhr_dhl_id Lokasjon,
  concat(case when d.dhd_bredde = trunc(d.dhd_bredde) then trunc(d.dhd_bredde)::text else round(d.dhd_bredde::numeric, 1)::text end, '/',
         case when d.dhd_profil = trunc(d.dhd_profil) then trunc(d.dhd_profil)::text else round(d.dhd_profil::numeric, 1)::text end, '-',
         case when d.dhd_hoyde = trunc(d.dhd_hoyde) then trunc(d.dhd_hoyde)::text else round(d.dhd_hoyde::numeric, 1)::text end) Dimensjon,
  d.dhd_merke Merke, d.dhd_type Monster, d.dhd_monster Mm, d.dhd_lettmetall Lettmetall, d.dhd_staal Staal,
  case when d.dhd_sommer = 1 then 'Sommerdekk' when d.dhd_pigg = 1 then 'M+S Pigg' else 'M+S' end Dekk,
  case when d.dhd_lettmetall = 1 then 'Lettmetallfelg' when d.dhd_staal = 1 then 'Stålfelg' else '' end Felg
from dekkhotelldekk d join dekkhotellreservasjon r on r.dhr_id = d.dhd_dhr_id
where r.dhr_dha_id = :DhaId
order by r.dhr_id, r.dhr_dato_inn desc, d.dhd_id)";
} // namespace

TfrmDekkhotellhistorikk::TfrmDekkhotellhistorikk(int DhaId, QWidget *parent)
    : QDialog(parent), ui(new Ui::frmDekkhotellhistorikk)
{
    ui->setupUi(this);
    // The query, the data source and the model below get the dialog as parent, so they are deleted
    // with it; ui has no parent and is deleted by hand.
    qryHistorikk = new platform::Query(Maindatamodule->dbMain.get(), this);
    qryHistorikk->setObjectName(QStringLiteral("qryHistorikk"));
    qryHistorikk->setSql(QString::fromUtf8(kHistorikkSql));
    // Bound before open(), because the statement filters on :DhaId. An agreement without storage
    // periods gives an empty grid.
    qryHistorikk->setParam(QStringLiteral("DhaId"), DhaId, QMetaType(QMetaType::Int));
    ds = new platform::DataSource(qryHistorikk, this);
    model = new platform::DatasetModel(ds, this);
    ui->dbgHistorikk->setModel(model);
    ui->dbgHistorikk->verticalHeader()->hide();
    qryHistorikk->open();
    // The first text of each entry is an alias from kHistorikkSql, so an alias renamed there must
    // be renamed here too. The aliases do not follow the column names: Monster shows dhd_type and
    // Mm shows dhd_monster.
    SettSokKolonner(ui->dbgHistorikk, model, qryHistorikk,
                    {{"Dato", "Dato", 80, "dd.mm.yyyy"},
                     {"Lokasjon", "Lokasjon", 80},
                     {"Dimensjon", "Dimensjon", 90},
                     {"Merke", "Merke", 110},
                     {"Monster", "Mønster", 110},
                     {"Mm", "mm.", 45},
                     {"Lettmetall", "Lettm.", 50},
                     {"Staal", "Stål", 45},
                     {"Dekk", "Dekk", 90},
                     {"Felg", "Felg", 100}});
    connect(ui->btnLukk, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmDekkhotellhistorikk::~TfrmDekkhotellhistorikk()
{
    // The source and the query are destroyed later, among the dialog's children, so the model lets
    // go of them while they still exist.
    model->setDataSource(nullptr);
    delete ui;
}
