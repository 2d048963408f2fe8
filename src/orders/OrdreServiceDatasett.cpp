/*
 * Creates the queries and data sources for an order's service checklists and for the parts basket,
 * and holds the handlers that run on their events. initServiceDatasett chains them: the current
 * order feeds the template checklist and the fixed checklist, the template checklist feeds its
 * points, and the current gateway supplier feeds the basket. The new-record handlers fill in the
 * keys that tie a row to its master, so the master should stand on the right row before a row is
 * added. The basket handlers also stamp the employee, read the rows back after a change and raise
 * bAdBestillingChanged after a post.
 */
#include "OrdreDataModule.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Maindatamodule.h"
#include "foundation/Sesjon.h"
#include "platform/clock.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/utf8.h"

#include <QColor>

using namespace platform;

// The service checklists of the current order and the parts gateway's basket: the rules
// the module applies to them, whichever window binds to them.

namespace {

// The check columns of the fixed checklist, all 0 (OK) on a new checklist.
const char *const kSvendsenKontroller[] = {
    "SSE_OLJE",    "SSE_BATTERI", "SSE_REIM",    "SSE_LUFT",    "SSE_FROST",   "SSE_EKSOS",
    "SSE_KLIMA",   "SSE_KUPE",    "SSE_VISK",    "SSE_LYS",     "SSE_FRONT",   "SSE_DEKK_HF",
    "SSE_DEKK_VF", "SSE_DEKK_HB", "SSE_DEKK_VB", "SSE_ECU",     "SSE_AUTO"};

// The employee whose basket a row is: the one signed in, or 0 while nobody is.
int kurvAnsatt()
{
    // Any id below 1 counts as nobody, so a login id of -1 and one of 0 both lead to the same
    // basket, number 0.
    return Sesjon().LoginAnId < 1 ? 0 : Sesjon().LoginAnId;
}

// Gives an invalid QVariant, not 0, when no order is open, so a new checklist row is left without
// an order rather than pointing at one numbered 0.
QVariant ordreId(TOrdreDataModule &om)
{
    Query &h = *om.tblOrdre;
    return h.isActive() && !h.isEmpty() ? h.fieldByName(QStringLiteral("OR_ID")).value()
                                        : QVariant();
}

} // namespace

// Needs dsOrdre to be created already, since the checklists take it as their master. Within the
// method each master's data source must likewise be made before the query that depends on it,
// because setMasterSource is handed the pointer as it is at that moment.
void TOrdreDataModule::initServiceDatasett()
{
    auto str = QMetaType::fromType<QString>();
    auto num = QMetaType::fromType<int>();
    auto dbl = QMetaType::fromType<double>();
    auto query = [this](const char *name, const QString &sql) {
        auto *q = new Query(nullptr, this);
        q->setObjectName(QString::fromLatin1(name));
        q->setSql(sql);
        return q;
    };
    auto kilde = [this](const char *name, Query *q) {
        auto *ds = new DataSource(q, this);
        ds->setObjectName(QString::fromLatin1(name));
        return ds;
    };

    // The template checklist of the order and its points, in the template's order.
    qryServicehode =
        query("qryServicehode", QStringLiteral("select * from service_hode where sh_or_id = :or_id"));
    qryServicehode->setMasterSource(dsOrdre);
    qryServicehode->setUpdateTable(QStringLiteral("service_hode"));
    qryServicehode->setKeyFields(QStringLiteral("SH_ID"));
    // Not a column of service_hode: qryServicehodeCalcFields works it out from the order's
    // registration number.
    qryServicehode->declareField(QStringLiteral("SH_NESTE_PKK"), FieldKind::Calculated, str)
        .setSize(20);
    qryServicehode->onNewRecord = [this](Dataset &ds) { qryServicehodeNewRecord(ds); };
    qryServicehode->afterOpen = [this](Dataset &ds) { qryServicehodeAfterOpen(ds); };
    qryServicehode->onCalcFields = [this](Dataset &ds) { qryServicehodeCalcFields(ds); };
    dsServicehode = kilde("dsServicehode", qryServicehode);

    qryServiceLinjer = query("qryServiceLinjer",
                             QStringLiteral("select * from service_linjer where sl_sh_id = :sh_id\n"
                                            "order by sl_sortering, sl_id"));
    qryServiceLinjer->setMasterSource(dsServicehode);
    // Declared as an integer without a value, so the parameter has a type even before a checklist
    // row supplies one.
    qryServiceLinjer->setParam(QStringLiteral("sh_id"), QVariant(), num);
    qryServiceLinjer->setUpdateTable(QStringLiteral("service_linjer"));
    qryServiceLinjer->setKeyFields(QStringLiteral("SL_ID"));
    dsServiceLinjer = kilde("dsServiceLinjer", qryServiceLinjer);

    // The fixed checklist of the order.
    qryServiceSvendsen = query(
        "qryServiceSvendsen", QStringLiteral("select * from service_svendsen where sse_or_id = :or_id"));
    qryServiceSvendsen->setMasterSource(dsOrdre);
    qryServiceSvendsen->setUpdateTable(QStringLiteral("service_svendsen"));
    qryServiceSvendsen->setKeyFields(QStringLiteral("SSE_ID"));
    qryServiceSvendsen->onNewRecord = [this](Dataset &ds) { qryServiceSvendsenNewRecord(ds); };
    dsServiceSvendsen = kilde("dsServiceSvendsen", qryServiceSvendsen);

    // The gateway's suppliers that stand for a local one; KeyField names a supplier by its
    // number and our customer number there together.
    qryADLev = query("qryADLev",
                     QStringLiteral("select *, adl_le_id::text || adl_autodata_ku_id keyfield\n"
                                    "from autodata_leverandor where adl_molvex_le_id > 0\n"
                                    "order by adl_navn"));
    qryADLev->setUpdateTable(QStringLiteral("autodata_leverandor"));
    // The supplier number alone does not identify a row here; the same pair of columns goes into
    // keyfield and into the join of the basket query.
    qryADLev->setKeyFields(QStringLiteral("ADL_LE_ID;ADL_AUTODATA_KU_ID"));
    dsADLev = kilde("dsADLev", qryADLev);

    // The open basket rows of one employee at the current supplier.
    qryADBestilling = query("qryADBestilling", QStringLiteral(R"(select * from autodata_bestilling, autodata_leverandor
where ad_status = 0 and ad_le_id = adl_le_id and
ad_ku_id = adl_autodata_ku_id and ad_an_id = :AnId
and adl_le_id = :adl_le_id and adl_autodata_ku_id = :adl_autodata_ku_id
order by ad_id)"));
    qryADBestilling->setMasterSource(dsADLev);
    // Starts at 0, the number kurvAnsatt gives while nobody is signed in.
    qryADBestilling->setParam(QStringLiteral("AnId"), 0, num);
    qryADBestilling->setParam(QStringLiteral("adl_le_id"), QVariant(), num);
    qryADBestilling->setParam(QStringLiteral("adl_autodata_ku_id"), QVariant(), str);
    qryADBestilling->setUpdateTable(QStringLiteral("autodata_bestilling"));
    qryADBestilling->setKeyFields(QStringLiteral("AD_ID"));
    // The select joins the supplier's columns onto each basket row. Only the columns of
    // autodata_bestilling are listed, so the adl_ columns are left out when a row is written; a
    // new basket column that is to be saved must be added here.
    qryADBestilling->setUpdateColumns(
        {QStringLiteral("ad_id"), QStringLiteral("ad_va_alfa"), QStringLiteral("ad_va_id"),
         QStringLiteral("ad_ku_id"), QStringLiteral("ad_le_id"), QStringLiteral("ad_merknad"),
         QStringLiteral("ad_status"), QStringLiteral("ad_pris"), QStringLiteral("ad_beholdning"),
         QStringLiteral("ad_antall"), QStringLiteral("ad_dato"), QStringLiteral("ad_referanse"),
         QStringLiteral("ad_antallromnes"), QStringLiteral("ad_an_id")});
    qryADBestilling->declareField(QStringLiteral("AD_ENH_PRIS"), FieldKind::Calculated, dbl);
    qryADBestilling->onNewRecord = [this](Dataset &ds) { qryADBestillingNewRecord(ds); };
    qryADBestilling->beforePost = [this](Dataset &ds) { qryADBestillingBeforePost(ds); };
    qryADBestilling->afterPost = [this](Dataset &ds) { qryADBestillingAfterPost(ds); };
    qryADBestilling->afterDelete = [this](Dataset &ds) { qryADBestillingAfterDelete(ds); };
    qryADBestilling->beforeOpen = [this](Dataset &ds) { qryADBestillingBeforeOpen(ds); };
    qryADBestilling->onCalcFields = [this](Dataset &ds) { qryADBestillingCalcFields(ds); };
    dsADBestilling = kilde("dsADBestilling", qryADBestilling);
}

void TOrdreDataModule::qryServicehodeNewRecord(Dataset &ds)
{
    ds.fieldByName(QStringLiteral("SH_OR_ID")).setValue(ordreId(*this));
    ds.fieldByName(QStringLiteral("SH_DATO")).setValue(ShopClock::now());
    ds.fieldByName(QStringLiteral("SH_AUTO")).setValue(0);
    ds.fieldByName(QStringLiteral("SH_ECU")).setValue(1);
}

// The points are brought up to date whichever state they are in: read again if already open,
// opened if not. Opening the checklist is therefore enough to get its points.
void TOrdreDataModule::qryServicehodeAfterOpen(Dataset &)
{
    if (qryServiceLinjer->isActive())
        qryServiceLinjer->refresh();
    else
        qryServiceLinjer->open();
}

// The registration number comes from the order, not from the checklist row. Without an open order,
// a registration number or the main data module, the field is set to an empty text.
void TOrdreDataModule::qryServicehodeCalcFields(Dataset &ds)
{
    QString pkk;
    const QString regnr =
        tblOrdre->isActive() && !tblOrdre->isEmpty()
            ? tblOrdre->fieldByName(QStringLiteral("OR_BILREGNR")).asString().trimmed()
            : QString();
    if (!regnr.isEmpty() && Maindatamodule) {
        // FinnPkk takes a colour as well, but only the text it returns is used here.
        QColor farge;
        pkk = Maindatamodule->FinnPkk(regnr, farge);
    }
    ds.fieldByName(QStringLiteral("SH_NESTE_PKK")).setValue(pkk);
}

void TOrdreDataModule::qryServiceSvendsenNewRecord(Dataset &ds)
{
    ds.fieldByName(QStringLiteral("SSE_OR_ID")).setValue(ordreId(*this));
    // Each check column gets an explicit 0; one that is missing from kSvendsenKontroller gets no
    // value here.
    for (const char *f : kSvendsenKontroller)
        ds.fieldByName(QString::fromLatin1(f)).setValue(0);
}

// The id is fetched before the row is stored, which lets qryADBestillingAfterPost find the same
// row again after the query has been reopened.
void TOrdreDataModule::qryADBestillingNewRecord(Dataset &ds)
{
    Query &lev = *qryADLev;
    const bool harLev = lev.isActive() && !lev.isEmpty();
    ds.fieldByName(QStringLiteral("AD_ID"))
        .setValue(Maindatamodule->GetID(QStringLiteral("AD_ID"),
                                        S("Autodata bestillingslinje Id")));
    // AD_KU_ID and AD_LE_ID together join the row to its supplier. If either stayed null, the
    // basket query would not return the row, as null matches nothing in the join.
    if (harLev)
        ds.fieldByName(QStringLiteral("AD_KU_ID"))
            .setValue(lev.fieldByName(QStringLiteral("ADL_AUTODATA_KU_ID")).value());
    ds.fieldByName(QStringLiteral("AD_STATUS")).setValue(0);
    ds.fieldByName(QStringLiteral("AD_ANTALL")).setValue(1);
    ds.fieldByName(QStringLiteral("AD_DATO")).setValue(ShopClock::now());
    Field &le = ds.fieldByName(QStringLiteral("AD_LE_ID"));
    // A supplier number already on the row is kept; the current supplier only fills a gap.
    if (le.isNull() && harLev)
        le.setValue(lev.fieldByName(QStringLiteral("ADL_LE_ID")).value());
    ds.fieldByName(QStringLiteral("AD_AN_ID")).setValue(kurvAnsatt());
}

// Upper-cases the article code, "ab12" becoming "AB12", and leaves a null code null instead of
// turning it into an empty text. The employee is set again here because the sign-in may have
// changed since the row was started; a changed row thus goes to whoever is signed in when it is
// posted.
void TOrdreDataModule::qryADBestillingBeforePost(Dataset &ds)
{
    Field &alfa = ds.fieldByName(QStringLiteral("AD_VA_ALFA"));
    if (!alfa.isNull())
        alfa.setValue(alfa.asString().toUpper());
    ds.fieldByName(QStringLiteral("AD_AN_ID")).setValue(kurvAnsatt());
}

void TOrdreDataModule::qryADBestillingAfterPost(Dataset &ds)
{
    // Read before the close, as the row is no longer there to ask afterwards.
    const QVariant id = ds.fieldByName(QStringLiteral("AD_ID")).value();
    // The joined supplier columns come back only with the whole query; the basket counts
    // as changed even when that read fails.
    struct Endret
    {
        // The flag is set by the destructor, which runs on a normal return and also while an
        // exception from the reopening passes through.
        bool &flagg;
        ~Endret() { flagg = true; }
    } endret{bAdBestillingChanged};
    ds.close();
    ds.open();
    // Reopening loses the position, so the row just posted is looked up by its id.
    ds.locate(QStringLiteral("AD_ID"), id);
}

// There is no posted row to return to here, so a refresh does instead of the close, open and
// locate used after a post.
void TOrdreDataModule::qryADBestillingAfterDelete(Dataset &ds)
{
    ds.refresh();
}

// The captions are chosen at each open, the reopening after a post included, and so follow the
// TovrikInstalled setting as it stands then.
void TOrdreDataModule::qryADBestillingBeforeOpen(Dataset &ds)
{
    const bool tovrik = Driftsmodus().TovrikInstalled;
    ds.declareField(QStringLiteral("AD_ENH_PRIS"))
        .setDisplayLabel(tovrik ? QStringLiteral("Vnetto pris") : QStringLiteral("Netto pris"));
    ds.declareField(QStringLiteral("AD_PRIS"))
        .setDisplayLabel(tovrik ? QStringLiteral("Vnetto enh. pris")
                                : QStringLiteral("Netto enh. pris"));
}

// Despite the names, AD_PRIS is the price per unit and AD_ENH_PRIS the amount for the whole row:
// 125.50 with a quantity of 4 gives 502.00. The captions set in qryADBestillingBeforeOpen follow
// the same reading. A missing price or quantity gives 0, not null.
void TOrdreDataModule::qryADBestillingCalcFields(Dataset &ds)
{
    const Field &pris = ds.fieldByName(QStringLiteral("AD_PRIS"));
    const Field &antall = ds.fieldByName(QStringLiteral("AD_ANTALL"));
    double sum = 0;
    if (!pris.isNull() && !antall.isNull() && antall.asFloat() != 0)
        sum = pris.asFloat() * antall.asFloat();
    ds.fieldByName(QStringLiteral("AD_ENH_PRIS")).setValue(sum);
}
