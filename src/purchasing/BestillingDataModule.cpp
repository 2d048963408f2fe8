/*
 * Keeps purchase orders: the order header and its lines as master and detail, the lookups beside
 * them, and the rules for saving, deleting and receiving. The constructor ties dataset events to
 * the methods below, and touching a line puts the header in edit, so the header's save is where
 * the status is settled. Bulk work (terminal file, proposal, orders made from a customer order)
 * writes SQL in its own transactions and refreshes afterwards. A receipt holds its line changes in
 * cached updates from StartMottakLinjer until the header is posted: beforePost books them in
 * m_mottakTx, afterPost commits, and a post error rolls back.
 */
#include "BestillingDataModule.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "foundation/Sesjon.h"
#include "frmVelgBestilling.h"
#include "frmVelgVare.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "shared/Handterminal.h"

#include <QScopeGuard>
#include <QSqlQuery>

using platform::Dataset;
using platform::DataSource;
using platform::Field;
using platform::FieldKind;
using platform::Query;
using platform::Table;

TBestillingDataModule *BestillingDataModule = nullptr;

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Many rules below branch on this mode. With it on, a deleted order is only marked, negative
// quantities are corrected, a receipt ends in status 3 and list prices come from dbUlmaro; with it
// off, rows are really deleted and a receipt updates the articles' cost.
bool sentralt()
{
    return Driftsmodus().UlmaroStyrt;
}

} // namespace

// Builds the datasets in dependency order: the header and its source come first, because the lines
// and the supplier query take dsBestilling as master. The event lambdas may name datasets that are
// assigned further down, since they run only once the datasets are in use.
TBestillingDataModule::TBestillingDataModule(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("BestillingDataModule"));
    // The datasets meet the shared connection when they open: the module is made on
    // the worker thread before dbMain is connected.
    auto table = [this](const char *name, const char *tableName) {
        auto *t = new Table(nullptr, this);
        t->setObjectName(QString::fromLatin1(name));
        t->setTableName(QString::fromLatin1(tableName));
        // The cast holds because this handler is installed only on objects made as Table two lines
        // up; the query helper below does the same for Query.
        t->beforeOpen = [this](Dataset &d) { static_cast<Table &>(d).setConnection(&db()); };
        return t;
    };
    auto query = [this](const char *name, const QString &sql) {
        auto *q = new Query(nullptr, this);
        q->setObjectName(QString::fromLatin1(name));
        q->setSql(sql);
        q->beforeOpen = [this](Dataset &d) { static_cast<Query &>(d).setConnection(&db()); };
        return q;
    };
    auto source = [this](const char *name, Dataset *d) {
        auto *s = new DataSource(d, this);
        s->setObjectName(QString::fromLatin1(name));
        return s;
    };

    tblBestilling = table("tblBestilling", "bestilling");
    tblBestilling->setIndexFieldNames(QStringLiteral("BE_ID"));
    // Both calculated fields of the header are filled in tblBestillingCalcFields.
    tblBestilling->declareField(QStringLiteral("STATUSTEKST"), FieldKind::Calculated,
                                QMetaType(QMetaType::QString));
    tblBestilling->declareField(QStringLiteral("BestNavn"), FieldKind::Calculated,
                                QMetaType(QMetaType::QString));
    tblBestilling->onNewRecord = [this](Dataset &d) { tblBestillingNewRecord(d); };
    tblBestilling->beforePost = [this](Dataset &d) { tblBestillingBeforePost(d); };
    tblBestilling->afterPost = [this](Dataset &d) { tblBestillingAfterPost(d); };
    // When the database refuses the header row, the transaction that beforePost may have opened
    // for a receipt has to go, otherwise the applied lines would stay in an open transaction.
    tblBestilling->onPostError = [this](Dataset &, const std::exception &,
                                        platform::ErrorAction &) { mottakFeilet(); };
    tblBestilling->beforeEdit = [this](Dataset &d) { tblBestillingBeforeEdit(d); };
    tblBestilling->beforeCancel = [this](Dataset &d) { tblBestillingBeforeCancel(d); };
    // The supplier is opened for editing when a new order begins, so a cancel has to close it
    // again just as a successful post does.
    tblBestilling->afterCancel = [this](Dataset &) {
        if (m_vindu && Driftsmodus().SentralstyrtDekkInstalled)
            m_vindu->LeverandorRedigerbar(false);
    };
    tblBestilling->beforeDelete = [this](Dataset &d) { tblBestillingBeforeDelete(d); };
    // Several methods change lines by SQL and then refresh the header; reading the lines along
    // with it keeps the two in step.
    tblBestilling->afterRefresh = [this](Dataset &) {
        if (tblBestillinglinje->isActive())
            tblBestillinglinje->refresh();
    };
    tblBestilling->onCalcFields = [this](Dataset &d) { tblBestillingCalcFields(d); };
    dsBestilling = source("dsBestilling", tblBestilling);
    dsBestilling->onDataChange = [this](DataSource &, Field *) { dsBestillingDataChange(); };

    tblBestillinglinje = table("tblBestillinglinje", "bestillinglinje");
    tblBestillinglinje->setMasterFields(dsBestilling, QStringLiteral("BE_ID"),
                                        QStringLiteral("BL_BE_ID"));
    // The index starts with the master column, so the lines of one order lie together and in the
    // order of their own numbers.
    tblBestillinglinje->setIndexFieldNames(QStringLiteral("BL_BE_ID;BL_ID"));
    // Of these calculated fields, LINJESUM comes from the row itself and the others from
    // m_vareInfo, which LesVareInfo fills. A new article field needs a place in its query, in
    // VareInfo, here and in tblBestillinglinjeCalcFields.
    for (const char *f : {"LINJESUM", "Beholdning", "va_minlager", "va_makslager", "Va_Std_Pris_ut",
                          "LevListepris"})
        tblBestillinglinje->declareField(QString::fromLatin1(f), FieldKind::Calculated,
                                         QMetaType(QMetaType::Double));
    for (const char *f : {"Lokasjon", "vg_navn", "BL_EAN", "LevVaId"})
        tblBestillinglinje->declareField(QString::fromLatin1(f), FieldKind::Calculated,
                                         QMetaType(QMetaType::QString));
    tblBestillinglinje->declareField(QStringLiteral("va_vg_id"), FieldKind::Calculated,
                                     QMetaType(QMetaType::Int));
    tblBestillinglinje->declareField(QStringLiteral("va_aktiv"), FieldKind::Calculated,
                                     QMetaType(QMetaType::Int));
    tblBestillinglinje->declareField(QStringLiteral("Lagerstyrt"), FieldKind::Calculated,
                                     QMetaType(QMetaType::Bool));
    tblBestillinglinje->onNewRecord = [this](Dataset &d) { tblBestillinglinjeNewRecord(d); };
    // The header enters edit before the line does, so that a changed line also calls for a save of
    // the order, where the status is computed. A deletion does the same afterwards.
    tblBestillinglinje->beforeInsert = [this](Dataset &) { EnsureBestillingEdit(); };
    tblBestillinglinje->beforeEdit = [this](Dataset &) {
        EnsureBestillingEdit();
        if (m_vindu)
            m_vindu->OppdaterLinjeRedigering();
    };
    tblBestillinglinje->afterDelete = [this](Dataset &) { EnsureBestillingEdit(); };
    tblBestillinglinje->beforePost = [this](Dataset &d) { tblBestillinglinjeBeforePost(d); };
    tblBestillinglinje->afterPost = [this](Dataset &d) {
        // A line of an article not shown before gets its article's fields.
        if (!m_vareInfo.contains(d.fieldByName(QStringLiteral("BL_VA_ID")).asString().toUpper())) {
            LesVareInfo();
            d.invalidateCalcFields();
        }
        if (m_vindu)
            m_vindu->OppdaterLinjeRedigering();
    };
    tblBestillinglinje->beforeDelete = [this](Dataset &d) { tblBestillinglinjeBeforeDelete(d); };
    tblBestillinglinje->afterOpen = [this](Dataset &d) { tblBestillinglinjeAfterOpen(d); };
    // A refresh can bring in lines of other articles, so it rebuilds the article map and the
    // locations exactly as an open does.
    tblBestillinglinje->afterRefresh = [this](Dataset &d) { tblBestillinglinjeAfterOpen(d); };
    tblBestillinglinje->afterScroll = [this](Dataset &) {
        LesLinjeInfo();
        if (m_vindu)
            m_vindu->OppdaterLinjeRedigering();
    };
    tblBestillinglinje->onCalcFields = [this](Dataset &d) { tblBestillinglinjeCalcFields(d); };
    // HentVareInfo writes the found article number back into this field; the flag keeps that write
    // from starting the lookup again.
    tblBestillinglinje->declareField(QStringLiteral("BL_VA_ID")).onChange = [this](Field &) {
        if (!m_iHentVareInfo)
            HentVareInfo();
    };
    tblBestillinglinje->declareField(QStringLiteral("BL_LEVERT")).onChange = [this](Field &f) {
        BL_LEVERTChange(f);
    };
    dsBestillinglinje = source("dsBestillinglinje", tblBestillinglinje);
    dsBestillinglinje->onStateChange = [this](DataSource &) {
        if (m_vindu)
            m_vindu->LinjeHandlinger(tblBestillinglinje->isActive() &&
                                     !tblBestillinglinje->isEmpty());
        // Forgets the supplier last checked, so that the next dsBestillingDataChange runs
        // SjekkInternOrdre again even if the supplier is the same.
        PrevLeId = -1;
    };

    qryLeverandor =
        query("qryLeverandor", QStringLiteral("select * from leverandor where le_id = :BE_LE_ID"));
    // The parameter BE_LE_ID carries the name of a header field, which is what lets the master
    // source fill it when the header moves. Renaming one without the other breaks the link.
    qryLeverandor->setMasterSource(dsBestilling);
    dsLeverandor = source("dsLeverandor", qryLeverandor);
    qryAvdeling =
        query("qryAvdeling", QStringLiteral("select avdeling.*, ku_navn from avdeling"
                                            " join kunde on av_ku_id = ku_id order by ku_navn"));
    dsAvdeling = source("dsAvdeling", qryAvdeling);
    // A standard price set on the article is the cost, through the group's factor.
    qryVareInfo =
        query("qryVareInfo",
              QStringLiteral("select va_id, left(va_navn, 40) as va_navn, va_stdpris,"
                             " case when coalesce(va_stdpris, 0) <> 0"
                             " then va_stdpris * coalesce(vg_innprisfaktor, 1) else va_prisinn end"
                             " as va_prisinn, va_prisut, va_lagerstyres"
                             " from vare left join varegruppe on vg_id = va_vg_id"
                             " where va_id = :va_id::citext"));
    // Filled by LesLinjeInfo with the article of the current line and the department of the order;
    // distinct, so a location held by several stock rows appears once.
    qryBestLinjeInfo =
        query("qryBestLinjeInfo",
              QStringLiteral("select distinct bh_lokasjon from beholdning"
                             " where bh_va_id = :va::citext and bh_av_ku_id = :avd::int"));
    // Candidates for VelgApenBestilling: registered orders to one supplier for one department. Its
    // lines query below follows the row through dsOpneBestillinger.
    qryOpneBestillinger = query(
        "qryOpneBestillinger",
        QStringLiteral("select * from bestilling where be_status = 0 and be_le_id = :le_id::int"
                       " and be_av_ku_id = :iLager::int order by be_id"));
    dsOpneBestillinger = source("dsOpneBestillinger", qryOpneBestillinger);
    qryOpneBestillingslinjer =
        query("qryOpneBestillingslinjer",
              QStringLiteral("select * from bestillinglinje where bl_be_id = :BE_ID"
                             " and coalesce(bl_status, 0) = 0 order by bl_id"));
    qryOpneBestillingslinjer->setMasterSource(dsOpneBestillinger);
    qryOppdaterPris = query("qryOppdaterPris",
                            QStringLiteral("update vare set va_prisinn = :NyPris::double precision"
                                           " where va_id = :VareNr::citext"));
    // Stock and what is on the way are summed once per article for the department, not
    // once per article row. What is on the way is the outstanding quantity of every
    // order not yet delivered or deleted: registered, partly delivered, sent and sent
    // to the head office, so that a sent order is not ordered again.
    qryBestillingsformslag = query(
        "qryBestillingsformslag",
        QStringLiteral(
            "with beh as (select bh_va_id as va, sum(bh_antall) as antall from beholdning\n"
            "  where bh_av_ku_id = :Lager::int group by bh_va_id),\n"
            " inn as (select bl_va_id as va, sum(bl_bestilt - coalesce(bl_levert, 0)) as antall\n"
            "  from bestillinglinje join bestilling on be_id = bl_be_id\n"
            "  where be_av_ku_id = :Lager::int and be_status {{bestillingstatus}}\n"
            "  and coalesce(bl_levert, 0) < bl_bestilt group by bl_va_id),\n"
            " dem as (select ol_va_id as va, sum(ol_levert) as antall\n"
            "  from ordrelinje join ordre on or_id = ol_or_id\n"
            "  where or_fra_av_ku_id = :Lager::int and or_status {{ordrestatus}}\n"
            "  group by ol_va_id)\n"
            "select v.va_id, coalesce(v.va_makslager, 0) as va_makslager,\n"
            " coalesce(v.va_minlager, 0) as va_minlager, dem.antall as IOrdre,\n"
            " coalesce(beh.antall, 0) + coalesce(inn.antall, 0) as BeholdningOgBestilt\n"
            "from vare v left join beh on beh.va = v.va_id left join inn on inn.va = v.va_id\n"
            " left join dem on dem.va = v.va_id\n"
            "where v.va_le_id = :be_le_id::int and v.va_lagerstyres = 1 {{gruppe}}\n"
            " and coalesce(beh.antall, 0) + coalesce(inn.antall, 0) - coalesce(dem.antall, 0)\n"
            "  < coalesce(v.va_minlager, 0)\n"
            "order by v.va_id"));
    // The proposal query holds three slots, for order status, customer order status and article
    // group. They are filled here with the widest group choice (-1) and without quotes, so that
    // the SQL is complete from the start; LagBestillingsforslag fills them anew before it opens
    // the query.
    SettBestillingsforslag(-1, false);
}

TBestillingDataModule::~TBestillingDataModule()
{
    // Cleared only when the global pointer names this object, so destroying another instance
    // leaves it alone.
    if (BestillingDataModule == this)
        BestillingDataModule = nullptr;
}

// The one way to the shared connection. It raises an Error while the main data module or its
// connection is absent, which is why datasets ask for it in beforeOpen and not when they are
// built.
platform::Connection &TBestillingDataModule::db() const
{
    if (!Maindatamodule || !Maindatamodule->dbMain)
        throw platform::Error(QStringLiteral("Hoveddatamodulen er ikke opprettet."));
    return *Maindatamodule->dbMain;
}

// These codes are compared as bare numbers throughout the module. 0 is the one status that takes
// new lines from the terminal file and customer orders and that allows deletion; 1 and 2 can be
// closed by LukkBestilling; 4 is set by a delete in the head office mode.
QString TBestillingDataModule::StatusTekst(int status)
{
    switch (status) {
    case 0:
        return S("Registrert");
    case 1:
        return S("Delvis levert");
    case 2:
        return S("Skrevet ut/sendt");
    case 3:
        return S("Levert");
    case 4:
        return S("Slettet");
    case 42:
        return S("Bestilling sendt til HK.");
    default:
        return S("Ukjent");
    }
}

void TBestillingDataModule::tblBestillingNewRecord(Dataset &ds)
{
    Field &id = ds.fieldByName(QStringLiteral("BE_ID"));
    // A number reserved beforehand in Mvx_BestNr is used once and then reset to -1, so the next
    // order draws an ordinary number. nyBestilling follows the same rule for orders made by SQL.
    if (Mvx_BestNr > 0) {
        id.setValue(Mvx_BestNr);
        Mvx_BestNr = -1;
    } else {
        id.setValue(Maindatamodule->GetID(QStringLiteral("BE_ID"), QStringLiteral("Bestilling")));
    }
    ds.fieldByName(QStringLiteral("BE_DATO")).setValue(platform::ShopClock::now());
    // The login's department comes first; when it is 0 or less the department in the settings is
    // used, and 0 if that is not set either.
    int avdeling = Sesjon().LoginAvKuId;
    if (avdeling <= 0)
        avdeling = Innstill().IN_AV_KU_ID().intOr(0);
    ds.fieldByName(QStringLiteral("BE_AV_KU_ID")).setValue(avdeling);
    ds.fieldByName(QStringLiteral("BE_STATUS")).setValue(0);
    if (m_vindu && Driftsmodus().SentralstyrtDekkInstalled)
        m_vindu->LeverandorRedigerbar(true);
}

void TBestillingDataModule::tblBestillingBeforeEdit(Dataset &ds)
{
    SaveBe_Le_Id = ds.fieldByName(QStringLiteral("BE_LE_ID")).asInteger();
}

// Order matters here: the open line is posted first, the supplier is checked before anything is
// booked, and only then does the save split into a held receipt, which sets its own status, or an
// ordinary save, which computes it below. An exception from this method stops the post.
void TBestillingDataModule::tblBestillingBeforePost(Dataset &ds)
{
    // A line still being typed must be stored, or be in the receipt's cache, before the quantities
    // are counted; otherwise the status would be computed without it.
    if (tblBestillinglinje->isEditing())
        tblBestillinglinje->post();
    Field &le = ds.fieldByName(QStringLiteral("BE_LE_ID"));
    if (le.isNull() || le.asInteger() == 0)
        throw platform::Error(S("Du må velge en leverandør"));
    if (sentralt() && le.asInteger() == Innstill().IN_AV_KU_ID().intOr(0))
        throw platform::Error(S("Du kan ikke registrere bestillinger mot deg selv!"));
    if (MottakPaagaar()) {
        // On return the transaction is still open. The header row is then written inside it, and
        // tblBestillingAfterPost or the post error handler ends it.
        mottakForLagring(ds);
        return;
    }
    if (m_vindu && m_vindu->IMottak()) {
        // Lines received one by one, without a held receipt: the save only ends it.
        ds.fieldByName(QStringLiteral("BE_MOTTATTDATO")).setValue(platform::ShopClock::now());
        m_vindu->EndMottak();
    }
    // Registered, sent and sent-to-head-office orders keep their status, and so does a
    // deleted one: saving it again must not bring it back.
    Field &status = ds.fieldByName(QStringLiteral("BE_STATUS"));
    const int s = status.asInteger();
    // This leaves 1 and 3 to be worked out again from the stored lines. An ordinary order in
    // status 3 with 5 ordered and 5 delivered goes back to 1 when the ordered quantity is raised
    // to 8, since 3 are then outstanding.
    if (s != 0 && s != 2 && s != 42 && s != 4)
        status.setValue(OppdaterStatus(ds.fieldByName(QStringLiteral("BE_ID")).asInteger()));
}

void TBestillingDataModule::tblBestillingAfterPost(Dataset &)
{
    // The transaction exists at this point only when mottakForLagring opened it for this very
    // post; other saves of the header pass by.
    if (m_mottakTx)
        mottakLagret();
    if (m_vindu && Driftsmodus().SentralstyrtDekkInstalled)
        m_vindu->LeverandorRedigerbar(false);
}

void TBestillingDataModule::tblBestillingBeforeCancel(Dataset &ds)
{
    (void)ds;
    // Cancelling a receipt books nothing: the preset quantities are dropped.
    if (MottakPaagaar())
        AvbrytMottak();
    // The header's cancel takes the open line with it, so that no half-typed line is left behind
    // to be posted later.
    if (tblBestillinglinje->isEditing())
        tblBestillinglinje->cancel();
}

// Works out the status from the stored lines: 3 when no article has anything outstanding, else 1,
// except that an internal order in the head office mode becomes 3 regardless. It reads the
// database and not the dataset, so lines must be posted before the call.
int TBestillingDataModule::OppdaterStatus(int Be_Id)
{
    try {
        // Outstanding quantity is summed per article, so lines of the same article balance each
        // other: 5 and 5 ordered with 10 and 0 delivered gives 10 - 10 = 0 and counts as closed.
        // Too much of one article does not make up for too little of another.
        const QVariant apne = db().scalar(
            QStringLiteral("select count(*) from (select bl_va_id from bestillinglinje"
                           " where bl_be_id = :be group by bl_va_id"
                           " having sum(coalesce(bl_bestilt, 0)) - sum(coalesce(bl_levert, 0))"
                           " > 0) x"),
            {{QStringLiteral("be"), Be_Id}});
        if (apne.toInt() == 0)
            return 3;
        return sentralt() && IsInternalOrder ? 3 : 1;
    } catch (const platform::Error &e) {
        platform::showMessage(e.message());
        return 3;
    }
}

// For callers outside a transaction of their own: a database error is shown and swallowed. The
// overload below lets it through, which the receipt needs in order to roll everything back.
void TBestillingDataModule::OppdaterKostpris(const QString &VaId, double NyKostPris,
                                             double MottattAnt)
{
    try {
        OppdaterKostpris(db(), VaId, NyKostPris, MottattAnt);
    } catch (const platform::Error &e) {
        platform::showMessage(e.message());
    }
}

// Sets the cost to the average of old and new, weighted by quantity. With cost 100, 30 in stock
// after the receipt and 10 received at 130, the rest is 20 and the cost becomes (100 * 20 + 130 *
// 10) / 30 = 110. With no rest the new price is taken as it is, and a difference of 0.5 or less
// changes nothing.
void TBestillingDataModule::OppdaterKostpris(platform::Connection &c, const QString &VaId,
                                             double NyKostPris, double MottattAnt)
{
    // Besides skipping lines without a receipt, this keeps the divisor above zero, since the rest
    // stock can be 0.
    if (MottattAnt <= 0)
        return;
    // One statement reads the old cost and writes the new under the article's row
    // lock, so two receipts at once each build on the other's price. The rest stock is
    // what lies in positive stock besides this receipt (already booked in).
    c.exec(QStringLiteral(
               "update vare v set va_prisinn = round(((coalesce(v.va_prisinn, 0) * r.rest"
               " + :ant::double precision * :ny::double precision)"
               " / (:ant::double precision + r.rest))::numeric, 2)"
               " from (select greatest(coalesce(sum(bh_antall), 0) - :ant::double precision, 0)"
               " as rest from beholdning where bh_va_id = :va::citext and bh_antall > 0) r"
               " where v.va_id = :va::citext"
               " and abs(coalesce(v.va_prisinn, 0) - :ny::double precision) > 0.5"),
           {{QStringLiteral("va"), VaId},
            {QStringLiteral("ny"), NyKostPris},
            {QStringLiteral("ant"), MottattAnt}});
}

// Called before a line is inserted or edited and after one is deleted. It acts only when the
// header is in Browse: a header already being edited or inserted is left as it is, and without an
// order there is nothing to put in edit.
void TBestillingDataModule::EnsureBestillingEdit()
{
    if (tblBestilling->isActive() && !tblBestilling->isEmpty() &&
        tblBestilling->state() == platform::DatasetState::Browse)
        tblBestilling->edit();
}

// Does the whole deletion itself by SQL and then stops the dataset's own delete. Refusals leave
// through abortSilently inside the inner block, where the transaction goes out of scope without a
// commit and releases its locks.
void TBestillingDataModule::tblBestillingBeforeDelete(Dataset &ds)
{
    if (!platform::askYesNo(S("Vil du slette bestillingen ?"), platform::Button::No))
        platform::abortSilently();
    const int beId = ds.fieldByName(QStringLiteral("BE_ID")).asInteger();
    const bool sentral = sentralt();
    {
        // The order is locked and checked as it is stored, and goes in the same
        // transaction: a receipt made meanwhile on another workstation either comes
        // before (and the delete is refused) or waits.
        platform::Transaction tx(db());
        // The row lock lasts until commit or rollback, so the status read here still holds when
        // the rows are removed below.
        const QVariant status = db().scalar(
            QStringLiteral("select be_status from bestilling where be_id = :be for update"),
            {{QStringLiteral("be"), beId}});
        // An order that another workstation has already removed gives no valid status and passes;
        // the statements below then match no rows and the list is simply read again.
        if (status.isValid() && status.toInt() != 0) {
            platform::showMessage(
                sentral ? S("Du kan ikke slette en bestilling som er sendt eller det er gjort "
                            "varemottak på!")
                        : S("Du kan ikke slette en bestilling som er sendt eller det er gjort "
                            "varemottak på! Du kan sette bestillt lik levert og lagre "
                            "bestillingen dersom meningen er å få bestilling over i status "
                            "Levert/fullført."));
            platform::abortSilently();
        }
        // PostgreSQL does not allow FOR UPDATE together with an aggregate, so the inner select
        // locks the lines and the outer one adds them up.
        const QVariant levert = db().scalar(
            QStringLiteral("select coalesce(sum(bl_levert), 0) from (select bl_levert from"
                           " bestillinglinje where bl_be_id = :be for update) l"),
            {{QStringLiteral("be"), beId}});
        if (levert.toDouble() != 0) {
            platform::showMessage(
                sentral ? S("Du kan ikke slette en bestilling der det er gjort varemottak!")
                        : S("Du kan ikke slette en bestilling der det er gjort varemottak! Du "
                            "kan endre antall i kolonnen Bestillt lik antall i kolonne Levert "
                            "dersom meningen er å få bestilling over i status Levert."));
            platform::abortSilently();
        }
        // An open line edit is dropped first, so that it cannot be posted to an order that is
        // about to disappear.
        if (tblBestillinglinje->isEditing())
            tblBestillinglinje->cancel();
        if (sentral) {
            // The head office keeps the rows: the order is only marked deleted.
            db().exec(QStringLiteral("update bestilling set be_status = 4 where be_id = :be"),
                      {{QStringLiteral("be"), beId}});
        } else {
            // Lines go before the header, so that no line refers to an order that has been
            // removed.
            db().exec(QStringLiteral("delete from bestillinglinje where bl_be_id = :be"),
                      {{QStringLiteral("be"), beId}});
            db().exec(QStringLiteral("delete from bestilling where be_id = :be"),
                      {{QStringLiteral("be"), beId}});
        }
        tx.commit();
    }
    // Finds where to stand afterwards: of the orders 5, 7 and 9, deleting 7 moves to 9, while
    // deleting 9 finds no higher number and falls back to the last row.
    const QVariant neste =
        db().scalar(QStringLiteral("select min(be_id) from bestilling where be_id > :be"),
                    {{QStringLiteral("be"), beId}});
    // The header may be in edit because a line was touched; the edit is dropped before the list is
    // read again.
    if (ds.state() == platform::DatasetState::Edit)
        ds.cancel();
    ds.refresh();
    if (neste.isNull() || !ds.locate(QStringLiteral("BE_ID"), neste))
        ds.last();
    // This is the successful end, not a refusal. The rows are already handled above, so the
    // dataset must not go on to delete the row it now stands on, which is another order.
    platform::abortSilently();
}

void TBestillingDataModule::tblBestillingCalcFields(Dataset &ds)
{
    ds.fieldByName(QStringLiteral("STATUSTEKST"))
        .setValue(StatusTekst(ds.fieldByName(QStringLiteral("BE_STATUS")).asInteger()));
    QString navn;
    // findField is used instead of fieldByName so that a row set without this column still works.
    // Values from 2 up are looked up as an employee number; below that the name stays empty. The
    // lookup is a query of its own each time the fields are calculated for such an order.
    if (Field *pono = ds.findField(QStringLiteral("BE_PONO")); pono && pono->asInteger() >= 2) {
        const QVariant an =
            db().scalar(QStringLiteral("select an_navn from ansatt where an_id = :an"),
                        {{QStringLiteral("an"), pono->asInteger()}});
        navn = S("Bestilling godkjent av: ") + QLatin1Char('\r') + an.toString();
    }
    ds.fieldByName(QStringLiteral("BestNavn")).setValue(navn);
}

// Sets IsInternalOrder, which steers the receipt quantities, the cap in BL_LEVERTChange and the
// status. It is the result of the last check and not tied to an order, so it has to be run again
// when the supplier changes.
void TBestillingDataModule::SjekkInternOrdre(int leId)
{
    if (leId <= 0) {
        IsInternalOrder = true;
        return;
    }
    // False is set before the lookup, so a closed central connection or a failed query leaves the
    // order as an ordinary one.
    IsInternalOrder = false;
    if (!Maindatamodule || !Maindatamodule->dbUlmaro || !Maindatamodule->dbUlmaro->isOpen())
        return;
    try {
        IsInternalOrder = Maindatamodule->dbUlmaro
                              ->scalar(QStringLiteral("select 1 from internkundekasse"
                                                      " where ikk_aktiv = 1 and ikk_ik_ku_id = :le"
                                                      " limit 1"),
                                       {{QStringLiteral("le"), leId}})
                              .isValid();
    } catch (const platform::Error &e) {
        platform::showMessage(e.message());
    }
}

void TBestillingDataModule::dsBestillingDataChange()
{
    if (!tblBestilling->isActive())
        return;
    if (sentralt()) {
        const int le = tblBestilling->fieldByName(QStringLiteral("BE_LE_ID")).asInteger();
        // The event comes on many changes that leave the supplier alone; remembering the last one
        // saves a query to the central database each time. The line source resets PrevLeId to -1
        // to force a new check.
        if (le != PrevLeId) {
            PrevLeId = le;
            SjekkInternOrdre(le);
        }
    }
    if (m_vindu)
        m_vindu->OppdaterKnapper();
}

void TBestillingDataModule::tblBestillinglinjeNewRecord(Dataset &ds)
{
    ds.fieldByName(QStringLiteral("BL_ID"))
        .setValue(
            Maindatamodule->GetID(QStringLiteral("BL_ID"), QStringLiteral("Bestillingslinje")));
    // Ties the line to the header row shown; without an open order the field is left unset.
    if (tblBestilling->isActive() && !tblBestilling->isEmpty())
        ds.fieldByName(QStringLiteral("BL_BE_ID"))
            .setValue(tblBestilling->fieldByName(QStringLiteral("BE_ID")).value());
    ds.fieldByName(QStringLiteral("BL_BESTILT")).setValue(0);
    ds.fieldByName(QStringLiteral("BL_LEVERT")).setValue(0);
    ds.fieldByName(QStringLiteral("BL_STATUS")).setValue(0);
}

// Corrects and checks a line before it is stored: negative quantities first, then the line status,
// then the article number. Raising from here, as abortSilently does for an unknown article, keeps
// the line in edit and unsaved.
void TBestillingDataModule::tblBestillinglinjeBeforePost(Dataset &ds)
{
    Field &bestilt = ds.fieldByName(QStringLiteral("BL_BESTILT"));
    Field &levert = ds.fieldByName(QStringLiteral("BL_LEVERT"));
    // Ordered is corrected before delivered, because delivered falls back to it: -3 ordered with
    // -1 delivered ends as 0 and 0, not as a delivered quantity of -3.
    if (sentralt()) {
        if (bestilt.asFloat() < 0) {
            platform::showMessage(S("Det er ikke lov å bestille et negativt antall varer! "
                                    "Bestilt settes til 0."));
            bestilt.setValue(0);
        }
        if (levert.asFloat() < 0) {
            platform::showMessage(S("Det er ikke lov å motta et negativt antall varer! Levert "
                                    "settes tilbake til antall bestilt."));
            levert.setValue(bestilt.asFloat());
        }
    }
    // Status 1 takes the line out of qryOpneBestillingslinjer, which lists lines with status 0 or
    // none.
    if (levert.asFloat() != 0)
        ds.fieldByName(QStringLiteral("BL_STATUS")).setValue(1);
    const QString vaId = ds.fieldByName(QStringLiteral("BL_VA_ID")).asString();
    // A number the register does not know is not stored (HentVareInfo has said so).
    if (!vaId.isEmpty() &&
        !db().scalar(QStringLiteral("select 1 from vare where va_id = :va::citext"),
                     {{QStringLiteral("va"), vaId}})
             .isValid())
        platform::abortSilently();
    // A received article is in use again (a receipt in progress does so when it is booked).
    if (!sentralt() && !MottakPaagaar() && levert.asFloat() > 0 && !vaId.isEmpty())
        db().exec(QStringLiteral("update vare set va_aktiv = 1 where va_id = :va::citext"
                                 " and coalesce(va_aktiv, 1) = 0"),
                  {{QStringLiteral("va"), vaId}});
}

// Guards the deletion of single lines. When the whole order is deleted the lines go by SQL and do
// not pass through here.
void TBestillingDataModule::tblBestillinglinjeBeforeDelete(Dataset &)
{
    if (tblBestilling->isActive() && !tblBestilling->isEmpty() &&
        tblBestilling->fieldByName(QStringLiteral("BE_STATUS")).asInteger() != 0) {
        platform::showMessage(
            S("Man kan ikke slette bestillinglinjer på bestillinger som er sendt eller startet "
              "varemottak på! Sett kolonnen Bestillt lik kolonnen Levert dersom du ønsker at "
              "linjen ikke skal stå som åpen bestilling."));
        platform::abortSilently();
    }
}

// Keeps the received quantity within what the head office has delivered. It applies only in the
// head office mode, while the window is receiving, and for an internal order; elsewhere the typed
// number stands.
void TBestillingDataModule::BL_LEVERTChange(Field &f)
{
    if (!sentralt() || !m_vindu || !m_vindu->IMottak())
        return;
    const int le = tblBestilling->fieldByName(QStringLiteral("BE_LE_ID")).asInteger();
    // The supplier is checked again here, since IsInternalOrder may still hold the answer for a
    // supplier shown earlier.
    if (le > 0)
        SjekkInternOrdre(le);
    if (!IsInternalOrder)
        return;
    const double levertHk = Maindatamodule->GetDeliveredUlmaro(
        tblBestillinglinje->fieldByName(QStringLiteral("BL_ID")).asInteger());
    if (f.asFloat() > levertHk) {
        platform::showMessage(
            S("Du kan ikke ta imot et høyere antall enn det som er levert! Sjekk om det ligger "
              "andre bestillinger der varen kan være levert på!"));
        // With 10 delivered, a typed 12 becomes 10. Setting the field can bring the change event
        // back here, but the value is then no longer above the limit and the second pass ends.
        f.setValue(levertHk);
    }
}

void TBestillingDataModule::tblBestillinglinjeAfterOpen(Dataset &)
{
    LesVareInfo();
    // Must follow a change of rows as well as a scroll: the current line may be another article
    // although the cursor was not moved by the user.
    LesLinjeInfo();
}

// The locations of the current line's article in the order's department.
void TBestillingDataModule::LesLinjeInfo()
{
    // Closed before the test, so that an order without lines shows no locations instead of those
    // of the line seen before.
    if (qryBestLinjeInfo->isActive())
        qryBestLinjeInfo->close();
    if (!tblBestillinglinje->isEmpty() && tblBestilling->isActive() && !tblBestilling->isEmpty()) {
        qryBestLinjeInfo->setParam(
            QStringLiteral("va"),
            tblBestillinglinje->fieldByName(QStringLiteral("BL_VA_ID")).asString(),
            QMetaType(QMetaType::QString));
        qryBestLinjeInfo->setParam(
            QStringLiteral("avd"),
            tblBestilling->fieldByName(QStringLiteral("BE_AV_KU_ID")).asInteger(),
            QMetaType(QMetaType::Int));
        qryBestLinjeInfo->open();
    }
}

// The article fields of the lines, read once for the lines of the order, not once per
// row painted.
void TBestillingDataModule::LesVareInfo()
{
    // Emptied first, so that without an order, or after a failed read, the calculated fields show
    // default values and not the articles of the previous order.
    m_vareInfo.clear();
    if (!tblBestilling->isActive() || tblBestilling->isEmpty())
        return;
    const int beId = tblBestilling->fieldByName(QStringLiteral("BE_ID")).asInteger();
    // The order row is joined in to give the department, so stock and location are those of the
    // department that ordered. Left joins keep articles that have no group or no stock row there;
    // their stock reads as 0.
    QSqlQuery q = db().exec(
        QStringLiteral("select va_id::text, bh_lokasjon::text, coalesce(bh_antall, 0),"
                       " vg_navn::text, va_vg_id, va_lagerstyres, va_id2::text, va_aktiv,"
                       " va_minlager, va_makslager, va_stdpris_ut,"
                       " (select vr_alias::text from varealias where vr_va_id = va_id"
                       " and vr_navn = 'LEVNR' limit 1)"
                       " from vare join (select distinct bl_va_id from bestillinglinje"
                       " where bl_be_id = :be) l on l.bl_va_id = va_id"
                       " join bestilling on be_id = :be"
                       " left join varegruppe on vg_id = va_vg_id"
                       " left join beholdning on bh_va_id = va_id and bh_av_ku_id = be_av_ku_id"),
        {{QStringLiteral("be"), beId}});
    const bool sentral = sentralt();
    while (q.next()) {
        VareInfo v;
        v.lokasjon = q.value(1).toString();
        v.beholdning = q.value(2).toDouble();
        v.vgNavn = q.value(3).toString();
        v.vgId = q.value(4);
        v.lagerstyrt = q.value(5).toInt() == 1;
        v.ean = q.value(6).toString();
        // An article with no value counts as active, the same reading as coalesce(va_aktiv, 1) in
        // the updates of this module.
        v.aktiv = q.value(7).isNull() ? 1 : q.value(7).toInt();
        v.minlager = q.value(8).toDouble();
        v.makslager = q.value(9).toDouble();
        v.stdPrisUt = q.value(10).toDouble();
        // In the head office mode the supplier's number is kept and the list price waits for the
        // second query below; otherwise the article's standard selling price serves as list price
        // at once.
        if (sentral)
            v.levVaId = q.value(11).toString();
        else
            v.levListepris = v.stdPrisUt;
        // The database compares article numbers without regard to case (citext) but the map does
        // not, so keys are stored in upper case. Lookups have to use toUpper() as well, or "ab1"
        // on a line would miss the article "AB1".
        m_vareInfo.insert(q.value(0).toString().toUpper(), v);
    }
    if (!sentral || m_vareInfo.isEmpty() || !Maindatamodule->dbUlmaro ||
        !Maindatamodule->dbUlmaro->isOpen())
        return;
    // The list prices of the head office's price table, in one read.
    try {
        // The article numbers travel as one string joined by character 1, which the SQL splits
        // with chr(1); the two separators must stay the same.
        QSqlQuery p = Maindatamodule->dbUlmaro->exec(
            QStringLiteral("select ps_va_id::text, ps_prisen from pris where ps_pi_id = 6"
                           " and ps_va_id::text = any(string_to_array(:ids, chr(1)))"),
            {{QStringLiteral("ids"), QStringList(m_vareInfo.keys()).join(QChar(1))}});
        while (p.next()) {
            auto it = m_vareInfo.find(p.value(0).toString().toUpper());
            if (it != m_vareInfo.end())
                it->levListepris = p.value(1).toDouble();
        }
    } catch (const platform::Error &) {
        // No list prices without the head office; the lines show 0.
    }
}

// Runs for each row calculated, so it reads from the row and the map and makes no query of its
// own. The line sum uses the ordered quantity, not the delivered: 4 at 25 gives 100 even if 3 have
// come.
void TBestillingDataModule::tblBestillinglinjeCalcFields(Dataset &ds)
{
    ds.fieldByName(QStringLiteral("LINJESUM"))
        .setValue(ds.fieldByName(QStringLiteral("BL_BESTILT")).asFloat() *
                  ds.fieldByName(QStringLiteral("BL_PRIS")).asFloat());
    const auto it =
        m_vareInfo.constFind(ds.fieldByName(QStringLiteral("BL_VA_ID")).asString().toUpper());
    // An article missing from the map, such as one just typed, gives a default VareInfo. The
    // afterPost handler of the lines then reads the map again and has the fields recalculated.
    const VareInfo v = it == m_vareInfo.constEnd() ? VareInfo{} : *it;
    ds.fieldByName(QStringLiteral("Lokasjon")).setValue(v.lokasjon);
    ds.fieldByName(QStringLiteral("Beholdning")).setValue(v.beholdning);
    ds.fieldByName(QStringLiteral("vg_navn")).setValue(v.vgNavn);
    ds.fieldByName(QStringLiteral("va_vg_id")).setValue(v.vgId);
    ds.fieldByName(QStringLiteral("Lagerstyrt")).setValue(v.lagerstyrt);
    ds.fieldByName(QStringLiteral("BL_EAN")).setValue(v.ean);
    ds.fieldByName(QStringLiteral("va_aktiv")).setValue(v.aktiv);
    ds.fieldByName(QStringLiteral("va_minlager")).setValue(v.minlager);
    ds.fieldByName(QStringLiteral("va_makslager")).setValue(v.makslager);
    ds.fieldByName(QStringLiteral("Va_Std_Pris_ut")).setValue(v.stdPrisUt);
    ds.fieldByName(QStringLiteral("LevVaId")).setValue(v.levVaId);
    ds.fieldByName(QStringLiteral("LevListepris")).setValue(v.levListepris);
}

// Setting a line's article: by number, else as a second number or alias (one match
// becomes the number, several are offered in "Velg Vare"); a number found nowhere is
// refused.
void TBestillingDataModule::HentVareInfo()
{
    Dataset &ds = *tblBestillinglinje;
    // The change event also comes when the line is not being edited, and the fields below could
    // not be written then.
    if (!ds.isActive() || !ds.isEditing())
        return;
    Field &va = ds.fieldByName(QStringLiteral("BL_VA_ID"));
    QString vaId = va.asString().trimmed();
    if (vaId.isEmpty())
        return;
    // At most two rounds. The first tries the number as typed; if it is not an article number, the
    // lines below translate it to one, and the second round fetches name and cost for that.
    for (int forsok = 0; forsok < 2; ++forsok) {
        qryVareInfo->close();
        qryVareInfo->setParam(QStringLiteral("va_id"), vaId, QMetaType(QMetaType::QString));
        qryVareInfo->open();
        if (!qryVareInfo->isEmpty()) {
            ds.fieldByName(QStringLiteral("BL_NAVN"))
                .setValue(qryVareInfo->fieldByName(QStringLiteral("va_navn")).value());
            // This cost is the standard price times the group's factor when a standard price is
            // set: 100 with factor 0.85 gives 85, and 100 in a group without a factor stays 100.
            // The SQL that inserts lines for the terminal file and the proposal repeats the
            // expression, so a change here belongs there too.
            ds.fieldByName(QStringLiteral("BL_PRIS"))
                .setValue(qryVareInfo->fieldByName(QStringLiteral("va_prisinn")).value());
            return;
        }
        // Nothing found for a translated number either; leaving here keeps the loop from offering
        // a choice a second time.
        if (forsok == 1)
            return;
        const int treff =
            db().scalar(QStringLiteral("select count(*) from vare where va_id2 = :va::citext"),
                        {{QStringLiteral("va"), vaId}})
                .toInt();
        // Aliases are counted only when no second number matches. Distinct, since one article can
        // have several alias rows with the same text and is still one match.
        const int alias =
            treff > 0 ? 0
                      : db().scalar(QStringLiteral("select count(distinct vr_va_id) from varealias"
                                                   " where vr_alias = :va::citext"),
                                    {{QStringLiteral("va"), vaId}})
                            .toInt();
        const int antall = treff > 0 ? treff : alias;
        QString valgt;
        if (antall == 0) {
            platform::showMessage(S("Varenummer %1 finnes ikke i databasen.").arg(vaId) +
                                  QStringLiteral("\r\n") +
                                  S("Du må registrere varen i varearkivet før du bruker den på "
                                    "en ordre"));
            platform::abortSilently();
        }
        // The query object is shared with other code, so its connection, parameter mode, SQL and
        // parameters are all set anew here; whatever was left from an earlier use must not shine
        // through.
        Query &g = *Maindatamodule->qryGeneral3;
        g.close();
        g.setConnection(&db());
        g.setParamCheck(true);
        g.setSql(QStringLiteral(
            "select va_id Varenr, va_id2 Varenr2, va_navn Varenavn, va_prisinn Innpris,"
            " va_prisut Utpris, le_navn Leverandor"
            " from vare left join leverandor on le_id = va_le_id"
            " where va_id2 = :nr::citext or va_id in (select vr_va_id from varealias"
            " where vr_alias like :nr::citext) order by va_id"));
        g.clearParams();
        g.setParam(QStringLiteral("nr"), vaId, QMetaType(QMetaType::QString));
        g.open();
        // The list is wider than the counts above: it takes second numbers and aliases together
        // and compares aliases with like. One second-number match plus another article's alias
        // gives antall 1 but two rows, and then the user chooses.
        if (antall == 1 && g.recordCount() == 1) {
            valgt = g.field(0).asString();
        } else {
            // The candidates are filled by position, so the column order of the select above and
            // the field order of TVareKandidat must stay matched.
            QVector<TVareKandidat> kandidater;
            for (g.first(); !g.eof(); g.next())
                kandidater.push_back({g.field(0).asString(), g.field(1).asString(),
                                      g.field(2).asString(), g.field(3).asFloat(),
                                      g.field(4).asFloat(), g.field(5).asString()});
            valgt = VelgVare(kandidater);
            if (valgt.isEmpty()) {
                // Leaving the choice without an article cancels the edit of the whole line, not
                // just the number.
                ds.cancel();
                platform::abortSilently();
            }
        }
        {
            // The write to the number field would otherwise start this method again from onChange.
            // The scope guard lowers the flag even if setValue raises, or later lookups would stay
            // switched off.
            m_iHentVareInfo = true;
            const auto tilbake = qScopeGuard([this] { m_iHentVareInfo = false; });
            va.setValue(valgt);
        }
        vaId = valgt;
    }
}

// ---------------------------------------------------------------- the window's rules

TRedigeringsValg TBestillingDataModule::RedigeringsValg(int status, bool sentral, bool mottak)
{
    TRedigeringsValg v;
    v.levert = mottak;
    // Once an order has left status 0 its articles and the set of lines are fixed. For status 2
    // outside the head office mode, ordered quantity and price can still be changed; from 3 up,
    // and so for 42 too, the price is locked.
    if (status != 0) {
        v.varenummer = false;
        v.varenavn = false;
        v.bestilt = !sentral;
        v.pris = status < 3;
        v.linjer = false;
    }
    // Receiving, only the delivered column changes.
    if (mottak) {
        // Placed after the status rules so that it overrides them: during a receipt the ordered
        // quantity is locked even where the status would have left it open.
        v.varenummer = false;
        v.varenavn = false;
        v.bestilt = false;
        v.linjer = false;
    }
    // The head office takes over what is sent to it; a receipt edits the delivered column.
    if (sentral)
        v.grid = (status == 0 || status == 2) && !mottak;
    return v;
}

TRedigeringsValg TBestillingDataModule::OppdaterRedigeringsValg() const
{
    return RedigeringsValg(CurrentStatus(), sentralt(), m_vindu && m_vindu->IMottak());
}

// Without an order this gives 0, the same as a registered order. Callers that must tell the two
// apart check CurrentBeId, which gives 0 only for no order or a number of 0.
int TBestillingDataModule::CurrentStatus() const
{
    if (!tblBestilling->isActive() || tblBestilling->isEmpty())
        return 0;
    return tblBestilling->fieldByName(QStringLiteral("BE_STATUS")).asInteger();
}

int TBestillingDataModule::CurrentBeId() const
{
    if (!tblBestilling->isActive() || tblBestilling->isEmpty())
        return 0;
    return tblBestilling->fieldByName(QStringLiteral("BE_ID")).asInteger();
}

// Closes a partly delivered order by cutting the ordered quantity down to what came: 10 ordered
// with 6 delivered becomes 6 and 6. Nothing is then outstanding, so the header's post, through
// tblBestillingBeforePost, works out status 3. Orders in another status are left alone.
void TBestillingDataModule::SettSomLevert()
{
    const int beId = CurrentBeId();
    if (!beId || CurrentStatus() != 1)
        return;
    // A line being typed is stored before the update, so that its delivered quantity is the one
    // copied.
    if (tblBestillinglinje->isEditing())
        tblBestillinglinje->post();
    {
        // The lines, the status and the save stand or fall together: a save the database
        // refuses leaves the lines as they were.
        platform::Transaction tx(db());
        db().exec(QStringLiteral("update bestillinglinje set bl_bestilt = bl_levert"
                                 " where bl_be_id = :be"),
                  {{QStringLiteral("be"), beId}});
        // Remembers whether the edit is started here or was already going on, since that decides
        // whether a failure may throw the edit away.
        const bool lest = tblBestilling->state() == platform::DatasetState::Browse;
        try {
            if (lest)
                tblBestilling->edit();
            tblBestilling->post();
        } catch (...) {
            // Back out first: the header is read again outside the failed work.
            tx.rollback();
            // The header shows what is stored again; what was typed before stays typed.
            if (tblBestilling->isEditing()) {
                if (lest)
                    tblBestilling->cancel();
                else
                    tblBestilling->fieldByName(QStringLiteral("BE_STATUS")).setValue(1);
            }
            // The error goes on to the caller after the header is put right; the refresh at the
            // end is then skipped, as the stored lines are unchanged.
            throw;
        }
        tx.commit();
    }
    // The quantities were changed by SQL behind the dataset, so the lines shown are old until they
    // are read again.
    tblBestillinglinje->refresh();
}

// Sets status 3 without touching quantities, unlike SettSomLevert. The condition on the stored
// status is part of the update, so an order deleted or completed elsewhere in the meantime is not
// changed and the answer is false.
bool TBestillingDataModule::LukkBestilling()
{
    const int beId = CurrentBeId();
    if (!beId)
        return false;
    const int n = db().exec(QStringLiteral("update bestilling set be_status = 3"
                                           " where be_id = :be and be_status in (1, 2)"),
                            {{QStringLiteral("be"), beId}})
                      .numRowsAffected();
    // An edit in progress is discarded, not saved, so that the row can be read again with its new
    // status.
    if (tblBestilling->isEditing())
        tblBestilling->cancel();
    tblBestilling->refreshRecord();
    return n > 0;
}

// Takes the digits between the label and the next " - ": "Ordrenr.: 12 345 - bil" gives "12345".
// The separator needs its spaces, so "12-3 - bil" gives "123". Without the label or the separator
// the result is empty.
QString TBestillingDataModule::OrdrenrIFritekst(const QString &fritekst)
{
    const QString merke = S("Ordrenr.: ");
    const qsizetype fra = fritekst.indexOf(merke);
    if (fra < 0)
        return QString();
    const qsizetype start = fra + merke.size();
    const qsizetype til = fritekst.indexOf(QStringLiteral(" - "), start);
    if (til < 0)
        return QString();
    QString nr;
    for (const QChar c : fritekst.mid(start, til - start))
        if (c.isDigit())
            nr += c;
    return nr;
}

// Adds one line per scanned row to the current order; the same article scanned twice gives two
// lines. Numbers that match nothing are returned in ukjente while the others are still added, so
// true means the file was handled, not that every number was known.
bool TBestillingDataModule::LesTerminalfil(const QString &fil, QStringList &ukjente)
{
    ukjente.clear();
    const int beId = CurrentBeId();
    if (!beId)
        return false;
    struct Skann
    {
        QString nr;
        double antall = 0;
    };
    // The file is read to its end and closed before the transaction begins, so the order row is
    // not kept locked while a file is being read.
    QList<Skann> skann;
    {
        Handterminal::TTerminalFil F(fil);
        if (!F.isOpen())
            return false;
        QString nr, ekstra;
        double antall = 0;
        // Rows without a number are skipped, and spaces around a number are trimmed so that it can
        // match the register.
        while (Handterminal::LesIR_ReadFil(F, nr, ekstra, antall))
            if (!nr.trimmed().isEmpty())
                skann << Skann{nr.trimmed(), antall};
    }
    platform::Connection &c = db();
    // A number as the register knows it: the article number, else the second number or
    // an alias.
    auto finn = [&c](const QString &nr) -> QString {
        // Tried in this order and the first hit wins, so an article number goes ahead of the same
        // text used as a second number or alias. Ties are settled by the lowest article number,
        // without asking the user as HentVareInfo does.
        for (const char *sql :
             {"select va_id::text from vare where va_id = :n::citext",
              "select va_id::text from vare where va_id2 = :n::citext order by va_id limit 1",
              "select v.va_id::text from vare v join varealias a on a.vr_va_id = v.va_id"
              " where a.vr_alias = :n::citext order by v.va_id limit 1"}) {
            const QVariant v = c.scalar(QString::fromLatin1(sql), {{QStringLiteral("n"), nr}});
            if (v.isValid() && !v.isNull())
                return v.toString();
        }
        return QString();
    };
    {
        platform::Transaction tx(c);
        // The order is taken as it is stored: lines only while it is still registered.
        const QVariant status = c.scalar(
            QStringLiteral("select be_status from bestilling where be_id = :be for update"),
            {{QStringLiteral("be"), beId}});
        if (!status.isValid() || status.toInt() != 0) {
            platform::showMessage(S("Du kan ikke legge til nye linjer på en bestilling som er "
                                    "sendt eller begynt varemottak på!"));
            // Returning here ends the transaction without a commit and lets go of the order row.
            return false;
        }
        for (const Skann &s : skann) {
            const QString va = finn(s.nr);
            // An unknown number does not stop the reading; it is noted for the caller and no line
            // number is drawn for it.
            if (va.isEmpty()) {
                ukjente << s.nr;
                continue;
            }
            const int blId = Maindatamodule->GetID(QStringLiteral("BL_ID"),
                                                   QStringLiteral("Bestillingslinje"));
            // Name and cost as a line typed with the article gets them.
            c.exec(QStringLiteral(
                       "insert into bestillinglinje (bl_id, bl_be_id, bl_va_id, bl_navn,"
                       " bl_bestilt, bl_levert, bl_pris, bl_status)"
                       " select :id, :be, va_id, left(va_navn, 40), :antall, 0,"
                       " case when coalesce(va_stdpris, 0) <> 0"
                       " then va_stdpris * coalesce(vg_innprisfaktor, 1) else va_prisinn end, 0"
                       " from vare left join varegruppe on vg_id = va_vg_id"
                       " where va_id = :va::citext"),
                   {{QStringLiteral("id"), blId},
                    {QStringLiteral("be"), beId},
                    {QStringLiteral("antall"), s.antall},
                    {QStringLiteral("va"), va}});
        }
        // All lines are committed together: an error on a late row leaves none of the earlier ones
        // in the order.
        tx.commit();
    }
    if (tblBestillinglinje->isActive())
        tblBestillinglinje->refresh();
    return true;
}

// Prepares the proposal query without opening it. The slots change the SQL text and the parameters
// are set afterwards to match it; LagBestillingsforslag must still add Lager and be_le_id before
// the query can run.
void TBestillingDataModule::SettBestillingsforslag(int gruppe, bool tilbud)
{
    Query &q = *qryBestillingsformslag;
    q.close();
    // Every status that still has goods on the way; 3 and 4 are left out, since those orders bring
    // nothing more.
    q.setSlot(QStringLiteral("bestillingstatus"),
              QStringLiteral("in (0, 1, 2, 42)"));
    q.setSlot(QStringLiteral("ordrestatus"), QStringLiteral("between :ordreFra::int and 3"));
    q.setSlot(QStringLiteral("gruppe"),
              gruppe == -1 ? QString()
                           : QStringLiteral("and v.va_vg_id in (select item from fnexpand(:vg::int))"));
    // Dropped because the set of parameters differs from call to call: vg exists in the SQL only
    // when a group is chosen, and a value left from an earlier call would have no place.
    q.clearParams();
    // Quotes (status 1) count as demand on request; orders (2) and invoiced (3) always.
    q.setParam(QStringLiteral("ordreFra"), tilbud ? 1 : 2);
    if (gruppe != -1)
        q.setParam(QStringLiteral("vg"), gruppe);
}

// Fills the current order with what its supplier should deliver to bring stock up to the maximum.
// lagtTil counts lines committed so far, also when fremdrift stops the work halfway. fremdrift may
// be empty; returning false from it stops, and it is first called with -1 before anything is
// written.
void TBestillingDataModule::LagBestillingsforslag(
    int gruppe, bool tilbud, int &lagtTil,
    const std::function<bool(int ferdig, int totalt)> &fremdrift)
{
    lagtTil = 0;
    const int beId = CurrentBeId();
    if (!beId)
        return;
    const int lager = tblBestilling->fieldByName(QStringLiteral("BE_AV_KU_ID")).asInteger();
    const int leId = tblBestilling->fieldByName(QStringLiteral("BE_LE_ID")).asInteger();
    Query &q = *qryBestillingsformslag;
    // This clears the parameters, so department and supplier are set after it and not before.
    SettBestillingsforslag(gruppe, tilbud);
    q.setParam(QStringLiteral("Lager"), lager);
    q.setParam(QStringLiteral("be_le_id"), leId);
    // The proposed articles and their quantities, read at once: the lines are then
    // written while nothing else reads on the connection.
    QStringList artikler;
    QStringList antall;
    int totalt = 0;
    {
        const auto lukk = qScopeGuard([&q] { q.close(); });
        q.open();
        totalt = q.recordCount();
        for (q.first(); !q.eof(); q.next()) {
            // Maximum less stock and goods on the way, plus what customers have ordered: maximum
            // 10, 3 in stock or on the way and 2 in orders gives 10 - 3 + 2 = 9. The query picks
            // the article because 3 - 2 = 1 lies below its minimum, say 4.
            const double mengde = q.fieldByName(QStringLiteral("va_makslager")).asFloat() -
                                  q.fieldByName(QStringLiteral("BeholdningOgBestilt")).asFloat() +
                                  q.fieldByName(QStringLiteral("IOrdre")).asFloat();
            // An article whose maximum lies below what it has is selected but not ordered.
            if (mengde > 0) {
                artikler << q.fieldByName(QStringLiteral("va_id")).asString();
                // Seventeen significant digits carry a double through text and back unchanged.
                antall << QString::number(mengde, 'g', 17);
            }
        }
    }
    if (fremdrift && !fremdrift(-1, totalt))
        return;
    // At least 1, since a block of 0 would never move the loop forward.
    const int blokk = std::max(ForslagBlokk, 1);
    const int selekterte = totalt;
    for (qsizetype fra = 0; fra < artikler.size(); fra += blokk) {
        const int n = int(std::min<qsizetype>(blokk, artikler.size() - fra));
        {
            // Each block is a transaction of its own. A stop or an error later on keeps the blocks
            // already committed, and the locks are short even for a long proposal.
            platform::Transaction tx(db());
            // Draws n numbers in one call; the insert gives them out by position, so with 500 as
            // the first and n = 3 the lines become 500, 501 and 502.
            const int forste =
                Maindatamodule->GetIDs(QStringLiteral("BL_ID"), QStringLiteral("Bestillingslinje"), n);
            // Name and cost as a line typed with the article gets them (qryVareInfo).
            db().exec(QStringLiteral(
                          "insert into bestillinglinje (bl_id, bl_be_id, bl_va_id, bl_navn,"
                          " bl_bestilt, bl_levert, bl_pris, bl_status)"
                          " select :forste::int + u.nr::int - 1, :be::int, v.va_id,"
                          " left(v.va_navn, 40), u.antall::double precision, 0,"
                          " case when coalesce(v.va_stdpris, 0) <> 0"
                          " then v.va_stdpris * coalesce(vg_innprisfaktor, 1) else v.va_prisinn end, 0"
                          " from unnest(string_to_array(:va::text, chr(1)),"
                          " string_to_array(:ant::text, chr(1))) with ordinality as u(va, antall, nr)"
                          " join vare v on v.va_id = u.va::citext"
                          " left join varegruppe on vg_id = v.va_vg_id order by u.nr"),
                      {{QStringLiteral("forste"), forste},
                       {QStringLiteral("be"), beId},
                       {QStringLiteral("va"), artikler.mid(fra, n).join(QChar(1))},
                       {QStringLiteral("ant"), antall.mid(fra, n).join(QChar(1))}});
            tx.commit();
        }
        lagtTil += n;
        // The selected articles without a line are counted as done with the last block.
        const int ferdig = fra + n >= artikler.size() ? selekterte
                                                      : int(fra + n) * selekterte / int(artikler.size());
        // Progress is scaled from lines to selected articles: with 120 selected, 100 to order and
        // blocks of 50, the first report is 50 * 120 / 100 = 60 and the last is 120.
        if (fremdrift && !fremdrift(ferdig, totalt))
            return;
    }
}

// ---------------------------------------------------------------- from a customer order

int TBestillingDataModule::Lager(int lager)
{
    // -1 stands for the department in the settings; other values are used as given.
    return lager != -1 ? lager : Innstill().IN_AV_KU_ID().intOr(0);
}

// Three answers: an order number to add to, 0 when the caller should make a new order because none
// is open or the user said no, and -1 when the user left the choice, so that nothing should be
// ordered.
int TBestillingDataModule::VelgApenBestilling(int leId, int lager)
{
    if (tblBestilling->isActive() && !tblBestilling->isEditing())
        tblBestilling->refresh();
    qryOpneBestillinger->close();
    qryOpneBestillinger->setParam(QStringLiteral("le_id"), leId);
    qryOpneBestillinger->setParam(QStringLiteral("iLager"), Lager(lager));
    qryOpneBestillinger->open();
    // Both queries are closed on each way out. In the last return the order number is read before
    // the guard runs.
    const auto lukk = qScopeGuard([this] {
        qryOpneBestillingslinjer->close();
        qryOpneBestillinger->close();
    });
    if (qryOpneBestillinger->isEmpty())
        return 0;
    if (!platform::askYesNo(S("Det er registrert bestilling(er) mot leverandøren av denne varen "
                              "allerede, vil du legge til denne bestillingslinjen der ?")))
        return 0;
    qryOpneBestillinger->first();
    // A single open order is used without a choice. With several, the number is read from the row
    // the query stands on when VelgBestilling returns.
    if (qryOpneBestillinger->recordCount() > 1 && !VelgBestilling())
        return -1;
    return qryOpneBestillinger->fieldByName(QStringLiteral("BE_ID")).asInteger();
}

// Inserts the header by SQL, without the events of tblBestilling, so the default values are given
// here. It opens no transaction; the callers run it in theirs, so that an order whose lines fail
// is not left behind empty.
int TBestillingDataModule::nyBestilling(int leId, int lager, const QString &fritekst)
{
    int beId = Mvx_BestNr;
    Mvx_BestNr = -1;
    if (beId <= 0)
        beId = Maindatamodule->GetID(QStringLiteral("BE_ID"), QStringLiteral("Bestilling"));
    db().exec(QStringLiteral("insert into bestilling (be_id, be_av_ku_id, be_le_id, be_dato,"
                             " be_status, be_fritekst)"
                             " values (:be, :avd, :le, :dato, 0, :fri)"),
              {{QStringLiteral("be"), beId},
               {QStringLiteral("avd"), Lager(lager)},
               {QStringLiteral("le"), leId},
               {QStringLiteral("dato"), platform::ShopClock::now()},
               {QStringLiteral("fri"), fritekst}});
    return beId;
}

// The chosen order as it is stored: lines only while it is still registered.
void TBestillingDataModule::sjekkApen(int beId)
{
    // The lock is held by the caller's transaction, so the order cannot be sent or received
    // between this check and the new lines. Called outside a transaction it would protect nothing.
    const QVariant status = db().scalar(
        QStringLiteral("select be_status from bestilling where be_id = :be for update"),
        {{QStringLiteral("be"), beId}});
    if (!status.isValid() || status.toInt() != 0)
        throw platform::Error(S("Du kan ikke legge til nye linjer på en bestilling som er "
                                "sendt eller begynt varemottak på!"));
}

// The purchase-order window, when it is open, shows what was stored.
void TBestillingDataModule::visLagret(int beId)
{
    // A refresh during an edit would disturb what the user is typing, so the window then keeps
    // showing the old rows.
    if (!tblBestilling->isActive() || tblBestilling->isEditing())
        return;
    // Read before the refresh, to know whether the order on screen is the one that was written to.
    const int naa = CurrentBeId();
    tblBestilling->refresh();
    if (naa == beId && tblBestillinglinje->isActive()) {
        tblBestillinglinje->refresh();
        if (m_vindu)
            m_vindu->LinjeHandlinger(!tblBestillinglinje->isEmpty());
    }
}

// Adds one article to an order and returns the order's number, which is new when beId is 0 or
// less. An article already in the order gets its quantity raised instead of a second line. In the
// head office mode the result is held at 0 or above: 3 ordered and -5 added gives 0.
int TBestillingDataModule::LeggVareIBestilling(int beId, int leId, int lager,
                                               const QString &fritekst, const QString &vaId,
                                               const QString &navn, double antall,
                                               double olKostpris, const QString &orNr)
{
    {
        platform::Transaction tx(db());
        if (beId > 0)
            sjekkApen(beId);
        else
            beId = nyBestilling(leId, lager, fritekst);
        // Raised where it is stored, so that two clerks ordering at once both count.
        const QString antallSql = sentralt()
                                      ? QStringLiteral("greatest(coalesce(bl_bestilt, 0) + :antall, 0)")
                                      : QStringLiteral("coalesce(bl_bestilt, 0) + :antall");
        const int n = db().exec(QStringLiteral("update bestillinglinje set bl_bestilt = ") +
                                    antallSql +
                                    QStringLiteral(" where bl_be_id = :be and bl_va_id = :va::citext"),
                                {{QStringLiteral("be"), beId},
                                 {QStringLiteral("va"), vaId},
                                 {QStringLiteral("antall"), antall}})
                          .numRowsAffected();
        // No row was raised, so the article has no line yet. The price is the first that is not 0:
        // standard price times factor, then the customer order's cost, then the article's cost. A
        // factor of 0 counts as 1. With no standard price and a cost of 45 the line gets 45.
        if (n == 0) {
            const int blId =
                Maindatamodule->GetID(QStringLiteral("BL_ID"), QStringLiteral("Bestillingslinje"));
            db().exec(QStringLiteral(
                          "insert into bestillinglinje (bl_id, bl_be_id, bl_va_id, bl_navn,"
                          " bl_bestilt, bl_levert, bl_pris, bl_status, bl_or_id)"
                          " select :id, :be, v.va_id, :navn, :antall, 0,"
                          " coalesce(nullif(coalesce(v.va_stdpris, 0)"
                          " * coalesce(nullif(vg_innprisfaktor, 0), 1), 0),"
                          " nullif(:kost::double precision, 0), v.va_prisinn), 0, :ornr"
                          " from vare v left join varegruppe on vg_id = v.va_vg_id"
                          " where v.va_id = :va::citext"),
                      {{QStringLiteral("id"), blId},
                       {QStringLiteral("be"), beId},
                       {QStringLiteral("va"), vaId},
                       {QStringLiteral("navn"), navn},
                       {QStringLiteral("antall"), sentralt() ? std::max(antall, 0.0) : antall},
                       {QStringLiteral("kost"), olKostpris},
                       {QStringLiteral("ornr"), orNr}});
        }
        tx.commit();
    }
    // Called after the commit, so the window reads what is finally stored.
    visLagret(beId);
    return beId;
}

// Copies a whole customer order into a purchase order, one line for each order line whose article
// is in the register; the order line's ol_levert becomes the ordered quantity. Unlike
// LeggVareIBestilling it adds new lines even when the article is already in the order.
int TBestillingDataModule::LagBestillingAvOrdre(int beId, int leId, int lager,
                                                const QString &fritekst, int orId,
                                                const QString &orNr)
{
    {
        platform::Transaction tx(db());
        if (beId > 0)
            sjekkApen(beId);
        else
            beId = nyBestilling(leId, lager, fritekst);
        // The lines of articles in the register, in the order's own order.
        const int antall =
            db().scalar(QStringLiteral("select count(*) from ordrelinje join vare on va_id = ol_va_id"
                                       " where ol_or_id = :or"),
                        {{QStringLiteral("or"), orId}})
                .toInt();
        if (antall > 0) {
            // The count above uses the same join as the insert, so the numbers drawn match the
            // rows. row_number then gives them out by line number: first 200 with three lines
            // gives 200, 201 and 202.
            const int forste = Maindatamodule->GetIDs(QStringLiteral("BL_ID"),
                                                      QStringLiteral("Bestillingslinje"), antall);
            // In the Tovrik working mode the article's cost stays; else the order line's.
            const QString pris =
                Driftsmodus().TovrikInstalled
                    ? QStringLiteral("case when coalesce(v.va_stdpris, 0) <> 0 then v.va_stdpris"
                                     " * coalesce(vg_innprisfaktor, 1) else v.va_prisinn end")
                    : QStringLiteral("l.ol_kostpris");
            db().exec(QStringLiteral(
                          "insert into bestillinglinje (bl_id, bl_be_id, bl_va_id, bl_navn,"
                          " bl_bestilt, bl_levert, bl_pris, bl_status, bl_or_id)"
                          " select :forste::int - 1 + row_number() over (order by l.ol_linjenr,"
                          " l.ol_id)::int, :be, v.va_id, left(v.va_navn, 40), l.ol_levert, 0, ") +
                          pris +
                          QStringLiteral(", 0, :ornr"
                                         " from ordrelinje l join vare v on v.va_id = l.ol_va_id"
                                         " left join varegruppe on vg_id = v.va_vg_id"
                                         " where l.ol_or_id = :or"),
                      {{QStringLiteral("forste"), forste},
                       {QStringLiteral("be"), beId},
                       {QStringLiteral("or"), orId},
                       {QStringLiteral("ornr"), orNr}});
        }
        tx.commit();
    }
    visLagret(beId);
    return beId;
}

// ---------------------------------------------------------------- receipt of the order

bool TBestillingDataModule::KlarForVaremottak(int beId)
{
    // Without the central connection the question cannot be answered, so it raises instead of
    // letting the receipt start.
    if (!Maindatamodule || !Maindatamodule->dbUlmaro || !Maindatamodule->dbUlmaro->isOpen())
        throw platform::Error(S("Ingen forbindelse til sentral database."));
    Query &q = *Maindatamodule->qryGeneralUlmaro;
    const int rader = Maindatamodule->KallUlmaro(
        q, QStringLiteral("mvx_OrderStatus"),
        {TMaindatamodule::UlmaroHeltall(QString::number(Innstill().IN_AV_KU_ID().intOr(0))),
         TMaindatamodule::UlmaroTekst(Sesjon().LoginAnNavn),
         TMaindatamodule::UlmaroHeltall(QString::number(beId))});
    // No rows, or a result without the field below, counts as ready; only a row that carries the
    // field with another value than 1 holds the receipt back.
    if (rader <= 0)
        return true;
    q.first();
    Field *klar = q.findField(QStringLiteral("ReadyForReceiptOfGoods"));
    return !klar || klar->asInteger() == 1;
}

// Begins a receipt by presetting the delivered quantity of every line, either to the head office's
// figure for an internal order or to the quantity ordered. The changes stay in the cache until the
// header is saved, so the user can correct them or cancel without anything being stored.
void TBestillingDataModule::StartMottakLinjer()
{
    Dataset &l = *tblBestillinglinje;
    // Posted before the cache is switched on, so that a change typed earlier is stored for itself
    // and is not lost if the receipt is cancelled.
    if (l.isEditing())
        l.post();
    // Kept to be compared with the stored status when the receipt is saved; a difference then
    // means that someone else has handled the order in between.
    m_mottakFraStatus = CurrentStatus();
    l.setCachedUpdates(true);
    const bool hk = sentralt() && IsInternalOrder;
    platform::ControlsDisabled stille(l);
    for (l.first(); !l.eof(); l.next()) {
        // Editing a line also puts the header in edit through EnsureBestillingEdit, which is what
        // makes the later save of the order carry the receipt.
        l.edit();
        Field &levert = l.fieldByName(QStringLiteral("BL_LEVERT"));
        levert.setValue(hk ? Maindatamodule->GetDeliveredUlmaro(
                                 l.fieldByName(QStringLiteral("BL_ID")).asInteger())
                           : l.fieldByName(QStringLiteral("BL_BESTILT")).asFloat());
        l.post();
    }
    l.first();
}

void TBestillingDataModule::avsluttMottak()
{
    // -1 marks that no receipt is going on, since no status has that value.
    m_mottakFraStatus = -1;
    if (m_vindu)
        m_vindu->EndMottak();
}

// Drops a receipt: first an open transaction, then the changes held in the cache, and only then
// the cached mode itself. It may be called when nothing is being received and then does nothing.
void TBestillingDataModule::AvbrytMottak()
{
    if (!MottakPaagaar())
        return;
    m_mottakTx.reset();
    Dataset &l = *tblBestillinglinje;
    l.cancelUpdates();
    l.setCachedUpdates(false);
    avsluttMottak();
    // Brings back the delivered quantities as stored, in place of the preset ones.
    if (l.isActive())
        l.refresh();
}

// Books the receipt from within the header's beforePost, in one transaction with the header row
// that is written after it returns. The status check comes first, then the lines, since the
// status, the activation and the cost all read what the lines have put in the database.
void TBestillingDataModule::mottakForLagring(Dataset &ds)
{
    const int beId = ds.fieldByName(QStringLiteral("BE_ID")).asInteger();
    const QVariantMap be{{QStringLiteral("be"), beId}};
    const bool sentral = sentralt();
    m_mottakTx = std::make_unique<platform::Transaction>(db());
    try {
        // Another workstation may have received the order meanwhile: its row is locked
        // and must still have the status the receipt began with.
        const QVariant status = db().scalar(
            QStringLiteral("select be_status from bestilling where be_id = :be for update"), be);
        // The transaction is released and the receipt ended before the header is cancelled and
        // read again, so that beforeCancel has no receipt left to drop. abortSilently then leaves
        // through the catch below, where resetting the empty pointer is harmless.
        if (!status.isValid() || status.toInt() != m_mottakFraStatus) {
            m_mottakTx.reset();
            AvbrytMottak();
            ds.cancel();
            platform::showMessage(S("Det er allerede gjort varemottak mot denne bestillingen."));
            tblBestilling->refresh();
            platform::abortSilently();
        }
        // Writes the held lines inside the open transaction. They stay in the cache as well until
        // commitUpdates, so that a failed save can be tried again.
        tblBestillinglinje->applyUpdates();
        ds.fieldByName(QStringLiteral("BE_MOTTATTDATO")).setValue(platform::ShopClock::now());
        int ny = 3;
        if (!sentral) {
            // The same count per article as in OppdaterStatus, but without its error handling: a
            // failure here must reach the catch and undo the receipt.
            const QVariant apne = db().scalar(
                QStringLiteral("select count(*) from (select bl_va_id from bestillinglinje"
                               " where bl_be_id = :be group by bl_va_id"
                               " having sum(coalesce(bl_bestilt, 0)) - sum(coalesce(bl_levert, 0))"
                               " > 0) x"),
                be);
            ny = apne.toInt() == 0 ? 3 : 1;
        }
        ds.fieldByName(QStringLiteral("BE_STATUS")).setValue(ny);
        if (!sentral) {
            db().exec(QStringLiteral("update vare set va_aktiv = 1 where coalesce(va_aktiv, 1) = 0"
                                     " and va_id in (select bl_va_id from bestillinglinje"
                                     " where bl_be_id = :be and coalesce(bl_levert, 0) > 0)"),
                      be);
            Dataset &l = *tblBestillinglinje;
            Field &va = l.fieldByName(QStringLiteral("BL_VA_ID"));
            Field &pris = l.fieldByName(QStringLiteral("BL_PRIS"));
            Field &levert = l.fieldByName(QStringLiteral("BL_LEVERT"));
            // Reads the rows by index without moving the cursor, so no scroll events run in the
            // middle of the save. Lines with nothing delivered are skipped inside
            // OppdaterKostpris.
            for (int r = 0; r < l.rowCount(); ++r)
                OppdaterKostpris(db(), l.valueAt(r, va).toString(), l.valueAt(r, pris).toDouble(),
                                 l.valueAt(r, levert).toDouble());
        }
    } catch (...) {
        // Rolls back the lines, the activation and the cost together; the cache and the receipt
        // remain, so the user can correct and save again.
        m_mottakTx.reset();
        throw;
    }
}

// Ends a receipt whose header row has been written. The cache is given up only after the commit
// has succeeded, because until then it is the one copy of the user's quantities that could be
// saved again.
void TBestillingDataModule::mottakLagret()
{
    try {
        m_mottakTx->commit();
    } catch (...) {
        m_mottakTx.reset();
        // Nothing was booked; the receipt goes on and may be saved again.
        tblBestilling->edit();
        throw;
    }
    m_mottakTx.reset();
    Dataset &l = *tblBestillinglinje;
    l.commitUpdates();
    l.setCachedUpdates(false);
    avsluttMottak();
    // Reads back the stored lines, and through afterRefresh also stock and location, which the
    // receipt may have changed.
    l.refresh();
}

// Runs on a failed post of the header whether or not a receipt is going on; without one the
// pointer is empty and nothing happens.
void TBestillingDataModule::mottakFeilet()
{
    // The header was not written: everything of the receipt goes back, the cache and
    // the mode stay for another try.
    m_mottakTx.reset();
}
