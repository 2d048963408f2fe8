/*
 * Registers goods received, either against a purchase order or as a free receipt, and books them
 * once. The header table is master of the line query; lines are typed, copied from the order or
 * read from a terminal file, and each article is checked before it is stored. Oppdater saves what
 * is being edited and hands over to Bokfoer, which works on the database alone and sets status 1
 * in the same transaction as the quantities. From then on the status blocks changes to the lines
 * and deletion of the receipt. An order number of 0 means a free receipt throughout.
 */
#include "purchasing/VareMottak.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "foundation/Sesjon.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "purchasing/BestillingDataModule.h"
#include "shared/Handterminal.h"

#include <QLocale>
#include <QScopeGuard>
#include <QSqlQuery>
#include <cmath>

using namespace platform;

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// The lines with what the window shows of each article; the order's figures are 0 or
// empty for a free receipt.
const char *kLinjeSql = R"(select l.vml_id, l.vml_va_id, l.vml_vm_id, l.vml_mottak_antall,
  v.va_navn as vml_va_navn, v.va_aktiv, v.va_prisinn,
  (select b.bh_lokasjon from beholdning b where b.bh_va_id = l.vml_va_id
     and b.bh_av_ku_id = h.vm_av_ku_id limit 1) as lokasjon,
  coalesce((select sum(ol.ol_levert) from ordrelinje ol join ordre o on o.or_id = ol.ol_or_id
             where ol.ol_va_id = l.vml_va_id and o.or_fra_av_ku_id = h.vm_av_ku_id
               and {{iordrestatus}}), 0)
  + coalesce((select sum(dho.dho_antall) from dekkhotellordrelinje dho
               join dekkhotellreservasjon dhr on dhr.dhr_id = dho.dho_dhr_id
              where dho.dho_va_id = l.vml_va_id and dhr.dhr_status < 3
                and dhr.dhr_av_ku_id = h.vm_av_ku_id), 0) as iordre,
  (select max(bl.bl_navn) from bestillinglinje bl where bl.bl_be_id = h.vm_be_id
     and bl.bl_va_id = l.vml_va_id) as bl_navn,
  (select max(bl.bl_pris) from bestillinglinje bl where bl.bl_be_id = h.vm_be_id
     and bl.bl_va_id = l.vml_va_id) as bl_pris,
  coalesce((select sum(bl.bl_levert) from bestillinglinje bl where bl.bl_be_id = h.vm_be_id
     and bl.bl_va_id = l.vml_va_id), 0) as bl_levert
from varemottaklinje l
join varemottakhode h on h.vm_id = l.vml_vm_id
left join vare v on v.va_id = l.vml_va_id
where l.vml_vm_id = :VM_ID
order by l.vml_id)";

QString kr(double v)
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'f', 2);
}

} // namespace

// A connection passed in wins over the main one. lagDatasett comes last because it builds the SQL
// condition from Sentralstyrt, which needs the UlmaroStyrt function already set.
TVareMottak::TVareMottak(Connection *db, QObject *parent) : QObject(parent), m_db(db)
{
    setObjectName(QStringLiteral("VareMottak"));
    if (!m_db && Maindatamodule)
        m_db = Maindatamodule->dbMain.get();
    UlmaroStyrt = [] { return Driftsmodus().UlmaroStyrt; };
    // The department logged in to goes first; the one from the settings is used only when none is
    // chosen, with 0 as the last resort.
    StandardAvdeling = [] {
        if (Sesjon().LoginAvKuId > 0)
            return Sesjon().LoginAvKuId;
        return Innstill().IN_AV_KU_ID().intOr(0);
    };
    lagDatasett();
}

TVareMottak::~TVareMottak() = default;

// An unset function counts as not centrally managed.
bool TVareMottak::Sentralstyrt() const
{
    return UlmaroStyrt && UlmaroStyrt();
}

// Only 1 reads as booked; any other value is shown as still being registered.
QString TVareMottak::StatusTekst(int status)
{
    return status == 1 ? S("Oppdatert") : S("Under registrering");
}

// Gives the condition that decides which customer orders count in the iordre column: status 2
// alone when centrally managed, otherwise 2 and 3. The text goes into the SQL as it stands, so it
// must be valid there with the alias o.
QString TVareMottak::iOrdreVilkaar() const
{
    return Sentralstyrt() ? QStringLiteral("o.or_status = 2")
                          : QStringLiteral("o.or_status between 2 and 3");
}

// Builds both datasets with their fields, events and data sources but opens neither; Open does
// that. The header comes first because the line query takes its data source as master.
void TVareMottak::lagDatasett()
{
    tblVaretemottakhode = new Table(m_db, this);
    tblVaretemottakhode->setObjectName(QStringLiteral("tblVaretemottakhode"));
    tblVaretemottakhode->setTableName(QStringLiteral("varemottakhode"));
    tblVaretemottakhode->setIndexFieldNames(QStringLiteral("VM_ID"));
    // The status is the booking's alone: a header saved on one workstation never writes
    // back the status another one has booked meanwhile.
    tblVaretemottakhode->setUpdateColumns({QStringLiteral("VM_ID"), QStringLiteral("VM_BE_ID"),
                                           QStringLiteral("VM_DATO"),
                                           QStringLiteral("VM_AV_KU_ID")});
    tblVaretemottakhode->declareField(QStringLiteral("VM_DATO"))
        .setDisplayFormat(QStringLiteral("dd.mm.yyyy hh:nn"));
    tblVaretemottakhode->declareField(QStringLiteral("VM_STATUS_TEKST"), FieldKind::Calculated,
                                      QMetaType(QMetaType::QString));
    tblVaretemottakhode->onNewRecord = [this](Dataset &ds) { hodeNewRecord(ds); };
    tblVaretemottakhode->beforeDelete = [this](Dataset &ds) { hodeBeforeDelete(ds); };
    tblVaretemottakhode->onCalcFields = [this](Dataset &ds) { hodeCalcFields(ds); };
    dsVaretemottakhode = new DataSource(tblVaretemottakhode, this);
    dsVaretemottakhode->setObjectName(QStringLiteral("dsVaretemottakhode"));

    auto *l = new Query(m_db, this);
    tblVareMottakLinje = l;
    l->setObjectName(QStringLiteral("tblVareMottakLinje"));
    l->setSql(S(kLinjeSql));
    l->setSlot(QStringLiteral("iordrestatus"), iOrdreVilkaar());
    l->setMasterSource(dsVaretemottakhode);
    // Only the line's own four columns are written, by its number.
    l->setInsertSql(QStringLiteral(
        "insert into varemottaklinje (vml_id, vml_va_id, vml_vm_id, vml_mottak_antall)"
        " values (:VML_ID, :VML_VA_ID, :VML_VM_ID, :VML_MOTTAK_ANTALL)"));
    l->setModifySql(QStringLiteral(
        "update varemottaklinje set vml_va_id = :VML_VA_ID, vml_vm_id = :VML_VM_ID,"
        " vml_mottak_antall = :VML_MOTTAK_ANTALL where vml_id = :OLD_VML_ID"));
    l->setDeleteSql(QStringLiteral("delete from varemottaklinje where vml_id = :OLD_VML_ID"));
    // The condition is set again before each opening, so a change of mode since construction
    // reaches the query the next time it opens.
    l->beforeOpen = [this](Dataset &) {
        tblVareMottakLinje->setSlot(QStringLiteral("iordrestatus"), iOrdreVilkaar());
    };
    // These columns come from the joins and subqueries. The insert and update statements do not
    // write them, so typing in them would have no effect in the database.
    for (const char *f : {"VML_VA_NAVN", "va_aktiv", "va_prisinn", "IOrdre", "bl_navn",
                          "bl_pris", "bl_levert"})
        l->declareField(QString::fromLatin1(f)).setReadOnly(true);
    l->declareField(QStringLiteral("Vare"), FieldKind::Calculated, QMetaType(QMetaType::QString));
    l->declareField(QStringLiteral("Pris"), FieldKind::Calculated, QMetaType(QMetaType::Double));
    l->declareField(QStringLiteral("AltMottatt"), FieldKind::Calculated,
                    QMetaType(QMetaType::Double));
    l->onCalcFields = [this](Dataset &ds) { linjeCalcFields(ds); };
    l->onNewRecord = [this](Dataset &ds) { linjeNewRecord(ds); };
    l->beforePost = [this](Dataset &ds) { linjeBeforePost(ds); };
    // A booked document's lines stay as booked.
    auto laast = [this](Dataset &) {
        if (Status() > 0)
            abortSilently();
    };
    l->beforeEdit = laast;
    l->beforeInsert = laast;
    l->beforeDelete = laast;
    l->declareField(QStringLiteral("VML_VA_ID")).onValidate = [this](Field &f) {
        linjeVaIdValidate(f);
    };
    dsVareMottakLinje = new DataSource(l, this);
    dsVareMottakLinje->setObjectName(QStringLiteral("dsVareMottakLinje"));
}

// Header before lines, since the lines depend on the current header. Datasets already open are
// left as they are, so calling this again costs nothing and moves no cursor.
void TVareMottak::Open()
{
    if (!tblVaretemottakhode->isActive())
        tblVaretemottakhode->open();
    if (!tblVareMottakLinje->isActive())
        tblVareMottakLinje->open();
}

bool TVareMottak::Locate(int vmId)
{
    Open();
    return tblVaretemottakhode->locate(QStringLiteral("VM_ID"), vmId);
}

// Gives 0 when there is no current receipt, the same as for a receipt without an order, so callers
// need no separate test.
int TVareMottak::BeId() const
{
    if (!tblVaretemottakhode->isActive() || tblVaretemottakhode->isEmpty())
        return 0;
    return tblVaretemottakhode->fieldByName(QStringLiteral("VM_BE_ID")).asInteger();
}

// Gives 0 without a current receipt. The value is that of the loaded row, which may lag behind the
// database; Bokfoer and LesTerminalfil therefore read the status again under a lock.
int TVareMottak::Status() const
{
    if (!tblVaretemottakhode->isActive() || tblVaretemottakhode->isEmpty())
        return 0;
    return tblVaretemottakhode->fieldByName(QStringLiteral("VM_STATUS")).asInteger();
}

// A new receipt starts as unbooked, dated now and placed in the default department. NyttMottak may
// replace the department before the row is saved.
void TVareMottak::hodeNewRecord(Dataset &ds)
{
    ds.fieldByName(QStringLiteral("VM_ID"))
        .setValue(Maindatamodule->GetID(QStringLiteral("VM_ID"), QStringLiteral("Varemottak")));
    ds.fieldByName(QStringLiteral("VM_DATO")).setValue(ShopClock::now());
    ds.fieldByName(QStringLiteral("VM_STATUS")).setValue(0);
    ds.fieldByName(QStringLiteral("VM_AV_KU_ID")).setValue(StandardAvdeling ? StandardAvdeling() : 0);
}

// The status is tested before anything is removed, so a refused deletion leaves the lines of a
// booked receipt in place.
void TVareMottak::hodeBeforeDelete(Dataset &ds)
{
    if (ds.fieldByName(QStringLiteral("VM_STATUS")).asInteger() > 0) {
        showMessage(S("Du kan ikke slette et varemottak som har status oppdatert!"));
        abortSilently();
    }
    // The lines go with the document, in one unit of work.
    Transaction tx(*m_db);
    m_db->exec(QStringLiteral("delete from varemottaklinje where vml_vm_id = :vm"),
               {{QStringLiteral("vm"), ds.fieldByName(QStringLiteral("VM_ID")).value()}});
    tx.commit();
}

void TVareMottak::hodeCalcFields(Dataset &ds)
{
    ds.fieldByName(QStringLiteral("VM_STATUS_TEKST"))
        .setValue(StatusTekst(ds.fieldByName(QStringLiteral("VM_STATUS")).asInteger()));
}

// Starts a receipt and saves it at once, so the header row exists before lines refer to its
// number. A beId of 0 or less leaves the order empty, and an avKuId of 0 or less keeps the default
// department.
void TVareMottak::NyttMottak(int beId, int avKuId)
{
    Open();
    Dataset &h = *tblVaretemottakhode;
    if (h.isEditing())
        h.post();
    h.append();
    if (beId > 0)
        h.fieldByName(QStringLiteral("VM_BE_ID")).setValue(beId);
    if (avKuId > 0)
        h.fieldByName(QStringLiteral("VM_AV_KU_ID")).setValue(avKuId);
    h.post();
    // The header is opened again after the save so the user can go on filling it in. Oppdater
    // posts it if it is still open then.
    h.edit();
}

void TVareMottak::LeggTilBestillingslinjer(int beId)
{
    QSqlQuery q = m_db->exec(QStringLiteral("select bl_va_id::text from bestillinglinje"
                                            " where bl_be_id = :be order by bl_id"),
                             {{QStringLiteral("be"), beId}});
    // The numbers are collected before any line is added, because LeggTilLinje runs statements of
    // its own on the same connection. An article on two order lines gives two receipt lines;
    // Bokfoer adds them together.
    QStringList varer;
    while (q.next())
        varer << q.value(0).toString();
    // Quantity 0 means the goods are expected but not yet counted; booking such a line adds
    // nothing.
    for (const QString &va : varer)
        LeggTilLinje(va, 0);
}

// Adds a line through the dataset, so the usual events apply: setting the article runs
// linjeVaIdValidate, which may swap the number or abort, and post runs linjeBeforePost.
void TVareMottak::LeggTilLinje(const QString &vaId, double antall)
{
    Dataset &l = *tblVareMottakLinje;
    // The empty line the window keeps ready is no line.
    if (l.state() == DatasetState::Insert &&
        l.fieldByName(QStringLiteral("VML_VA_ID")).asString().trimmed().isEmpty())
        l.cancel();
    // A line with an article in it is saved first, so what the user typed is not lost.
    if (l.isEditing())
        l.post();
    l.append();
    l.fieldByName(QStringLiteral("VML_VA_ID")).setValue(vaId);
    l.fieldByName(QStringLiteral("VML_MOTTAK_ANTALL")).setValue(antall);
    l.post();
    LesLinjeIgjen();
}

// Price, name, location and order figures exist only in the select, so a line just inserted lacks
// them until it is read again. The number is taken before the refresh and used to find the same
// line afterwards. A line being edited is left alone.
void TVareMottak::LesLinjeIgjen()
{
    Dataset &l = *tblVareMottakLinje;
    if (!l.isActive() || l.isEmpty() || l.isEditing())
        return;
    const QVariant id = l.fieldByName(QStringLiteral("VML_ID")).value();
    l.refresh();
    l.locate(QStringLiteral("VML_ID"), id);
}

// Gives the line its own number, the current receipt and quantity 0. The article stays empty,
// which is how LeggTilLinje recognises a line that was never filled in.
void TVareMottak::linjeNewRecord(Dataset &ds)
{
    ds.fieldByName(QStringLiteral("VML_ID"))
        .setValueSilently(
            Maindatamodule->GetID(QStringLiteral("VML_ID"), QStringLiteral("Varemottaklinje")));
    if (tblVaretemottakhode->isActive() && !tblVaretemottakhode->isEmpty())
        ds.fieldByName(QStringLiteral("VML_VM_ID"))
            .setValueSilently(tblVaretemottakhode->fieldByName(QStringLiteral("VM_ID")).value());
    ds.fieldByName(QStringLiteral("VML_MOTTAK_ANTALL")).setValueSilently(0.0);
}

QString TVareMottak::LinjeFeiltekst() const
{
    return BeId() > 0 ? S("Finner ikke varen i bestillingen, kan kun motta varer som ligger i "
                          "bestillingen!")
                      : S("Finner ikke varen i varearkivet, kan ikke registrere mottak på den "
                          "før den er lagt inn der!");
}

// The last check before a line is stored. A booked receipt raises an error, while an unknown
// article gives a message and a silent abort.
void TVareMottak::linjeBeforePost(Dataset &ds)
{
    if (Status() > 0)
        throw Error(S("Varemottaket er allerede oppdatert."));
    const QString va = ds.fieldByName(QStringLiteral("VML_VA_ID")).asString().trimmed();
    const int be = BeId();
    bool ok = !va.isEmpty();
    // Against an order the article must be on that order and also in the article register; a free
    // receipt needs only the register. The citext casts make the comparison ignore upper and lower
    // case.
    if (ok && be > 0)
        ok = m_db->scalar(QStringLiteral("select 1 from bestillinglinje bl join vare v"
                                         " on v.va_id = trim(bl.bl_va_id)::citext"
                                         " where bl.bl_be_id = :be"
                                         " and trim(bl.bl_va_id)::citext = :va::citext limit 1"),
                          {{QStringLiteral("be"), be}, {QStringLiteral("va"), va}})
                 .isValid();
    else if (ok)
        ok = m_db->scalar(QStringLiteral("select 1 from vare where va_id = :va::citext"),
                          {{QStringLiteral("va"), va}})
                 .isValid();
    if (!ok) {
        NewRecord = true;
        showMessage(LinjeFeiltekst());
        abortSilently();
    }
    Field &antall = ds.fieldByName(QStringLiteral("VML_MOTTAK_ANTALL"));
    // An empty quantity becomes 0. A negative one, such as a return, is turned into 0 only when
    // centrally managed; otherwise it is kept and booked as a deduction.
    if (antall.isNull() || (Sentralstyrt() && antall.asFloat() < 0))
        antall.setValueSilently(0.0);
}

// Looks for the article's own number first and the second number after that, so a value that is
// both means the article owning it. If several articles share a second number, the lowest va_id is
// chosen. An empty text passes here and is stopped by linjeBeforePost.
void TVareMottak::linjeVaIdValidate(Field &f)
{
    const QString nr = f.asString().trimmed();
    if (nr.isEmpty())
        return;
    if (m_db->scalar(QStringLiteral("select 1 from vare where va_id = :n::citext"),
                     {{QStringLiteral("n"), nr}})
            .isValid())
        return;
    const QVariant vaId = m_db->scalar(QStringLiteral("select va_id::text from vare where"
                                                      " va_id2 = :n::citext order by va_id limit 1"),
                                       {{QStringLiteral("n"), nr}});
    if (vaId.isValid()) {
        // The second number gives way to the article's own.
        f.setValueSilently(vaId.toString());
        return;
    }
    showMessage(S("Varenummer %1 finnes ikke i databasen.\r\nDu må registrere varen i "
                  "varearkivet før du bruker den på en ordre")
                    .arg(nr));
    abortSilently();
}

void TVareMottak::linjeCalcFields(Dataset &ds)
{
    // Against an order the name and price are the order's; otherwise they are the register's, with
    // its purchase price.
    const bool motBestilling = BeId() > 0;
    const double pris = motBestilling ? ds.fieldByName(QStringLiteral("bl_pris")).asFloat()
                                      : ds.fieldByName(QStringLiteral("va_prisinn")).asFloat();
    const QString navn = motBestilling ? ds.fieldByName(QStringLiteral("bl_navn")).asString()
                                       : ds.fieldByName(QStringLiteral("VML_VA_NAVN")).asString();
    // The left join gives no name when the article is not in the register. Vare is then empty, and
    // Oppdater uses exactly that to tell a line without an article from a real one.
    const bool harVare = !ds.fieldByName(QStringLiteral("VML_VA_NAVN")).isNull();
    ds.fieldByName(QStringLiteral("Vare"))
        .setValue(harVare ? (navn + S(" (Kostpris: ") + kr(pris) + QLatin1Char(')')).left(100)
                          : QString());
    ds.fieldByName(QStringLiteral("Pris")).setValue(pris);
    ds.fieldByName(QStringLiteral("AltMottatt"))
        .setValue(motBestilling ? ds.fieldByName(QStringLiteral("bl_levert")).asFloat() : 0.0);
}

// Saves open edits first, because Bokfoer reads the rows from the database and would not see what
// is only on the screen.
void TVareMottak::Oppdater()
{
    Dataset &h = *tblVaretemottakhode;
    Dataset &l = *tblVareMottakLinje;
    if (h.isEditing())
        h.post();
    if (l.isEditing()) {
        // An open line without a known article is dropped instead of stopping the booking.
        if (l.fieldByName(QStringLiteral("Vare")).asString().isEmpty())
            l.cancel();
        else
            l.post();
    }
    const int vmId = h.fieldByName(QStringLiteral("VM_ID")).asInteger();
    const int beId = BeId();
    // Whether the order is internal matters only when centrally managed, where it lets a partly
    // delivered order be closed. IsInternalOrder is read straight after the check, before another
    // supplier can be checked.
    bool intern = false;
    if (beId > 0 && Sentralstyrt() && BestillingDataModule) {
        const QVariant le = m_db->scalar(
            QStringLiteral("select be_le_id from bestilling where be_id = :be"),
            {{QStringLiteral("be"), beId}});
        BestillingDataModule->SjekkInternOrdre(le.toInt());
        intern = BestillingDataModule->IsInternalOrder;
    }
    Bokfoer(*m_db, vmId, Sentralstyrt(), intern);
    // Bokfoer writes past the datasets, so both are read again. The receipt is located by its
    // number in between, so that the lines refreshed are those of the right header.
    h.refresh();
    Locate(vmId);
    l.refresh();
}

// Books the whole receipt in one transaction: quantities, cost prices, order status and finally
// the receipt's own status. An exception on the way skips the commit, so the receipt never counts
// as booked with only some of this done. It takes its figures from the database, not from the
// datasets.
void TVareMottak::Bokfoer(Connection &c, int vmId, bool sentralt, bool internOrdre)
{
    const QVariantMap vm{{QStringLiteral("vm"), vmId}};
    Transaction tx(c);
    // The row lock makes a second booking of the same receipt wait. When it gets the row, it reads
    // status 1 and stops at the test below, so nothing is added twice.
    QSqlQuery hode = c.exec(QStringLiteral("select coalesce(vm_status, 0), coalesce(vm_be_id, 0),"
                                           " vm_av_ku_id from varemottakhode"
                                           " where vm_id = :vm for update"),
                            vm);
    if (!hode.next())
        throw Error(S("Finner ikke varemottaket."));
    const int status = hode.value(0).toInt();
    const int beId = hode.value(1).toInt();
    const QVariant avKuId = hode.value(2);
    hode.finish();
    if (status != 0)
        throw Error(S("Varemottaket er allerede oppdatert."));
    // Lines of the same article are summed first: 2 and 3 on top of a stock of 10 give 15. The
    // grouping is also required, since PostgreSQL refuses an upsert that hits the same row twice.
    // Articles not in the register are passed over.
    if (beId <= 0) {
        // A free receipt: the department's stock, a row made where the article had none.
        c.exec(QStringLiteral(
                   "insert into beholdning as b (bh_va_id, bh_av_ku_id, bh_antall)"
                   " select l.vml_va_id, :avd::int, sum(coalesce(l.vml_mottak_antall, 0))"
                   " from varemottaklinje l where l.vml_vm_id = :vm"
                   " and exists (select 1 from vare where va_id = l.vml_va_id)"
                   " group by l.vml_va_id"
                   " on conflict (bh_va_id, bh_av_ku_id)"
                   " do update set bh_antall = coalesce(b.bh_antall, 0) + excluded.bh_antall"),
               {{QStringLiteral("vm"), vmId}, {QStringLiteral("avd"), avKuId}});
    } else {
        // Example for the distribution below: two order lines of an article lack 4 and 3. A
        // receipt of 6 gives 4 to the first and 6 - 4 = 2 to the last. A receipt of 10 gives 4 and
        // 6, the surplus landing on the last. A receipt of -2 goes to the last line alone. Lines
        // whose share is 0 are not touched and keep their status.
        const QVariantMap be{{QStringLiteral("be"), beId}, {QStringLiteral("vm"), vmId}};
        // The order is locked before its lines change, so two receipts against the same order are
        // booked one after the other and each sees what the previous one delivered.
        const QVariant beStatus = c.scalar(
            QStringLiteral("select be_status from bestilling where be_id = :be for update"), be);
        // Each article's quantity counts once: it fills the order's lines of that
        // article by line number up to what each still lacks, the rest on the last.
        c.exec(QStringLiteral(
                   "with m as (select vml_va_id as va, sum(coalesce(vml_mottak_antall, 0)) as ant"
                   "   from varemottaklinje where vml_vm_id = :vm group by vml_va_id),"
                   " l as (select bl_id, bl_va_id,"
                   "   greatest(coalesce(bl_bestilt, 0) - coalesce(bl_levert, 0), 0) as rest,"
                   "   row_number() over (partition by bl_va_id order by bl_id desc) = 1 as siste,"
                   "   coalesce(sum(greatest(coalesce(bl_bestilt, 0) - coalesce(bl_levert, 0), 0))"
                   "     over (partition by bl_va_id order by bl_id"
                   "           rows between unbounded preceding and 1 preceding), 0) as foer"
                   "   from bestillinglinje where bl_be_id = :be),"
                   " x as (select l.bl_id, case"
                   "     when m.ant <= 0 then case when l.siste then m.ant else 0 end"
                   "     when l.siste then greatest(m.ant - l.foer, 0)"
                   "     else least(l.rest, greatest(m.ant - l.foer, 0)) end as tillegg"
                   "   from l join m on m.va = l.bl_va_id)"
                   " update bestillinglinje b set bl_levert = coalesce(b.bl_levert, 0) + x.tillegg,"
                   "   bl_status = case when coalesce(b.bl_levert, 0) + x.tillegg <> 0 then 1"
                   "                    else b.bl_status end"
                   " from x where b.bl_id = x.bl_id and x.tillegg <> 0"),
               be);
        // Cost prices are updated here only when not centrally managed, line by line in the order
        // registered and only for quantities above 0. The price is the highest the order has for
        // the article, or 0 when it has none.
        if (!sentralt) {
            QSqlQuery q = c.exec(
                QStringLiteral("select l.vml_va_id::text, coalesce((select max(bl_pris) from"
                               " bestillinglinje where bl_be_id = :be and bl_va_id = l.vml_va_id),"
                               " 0), l.vml_mottak_antall from varemottaklinje l"
                               " where l.vml_vm_id = :vm and l.vml_mottak_antall > 0"
                               " order by l.vml_id"),
                be);
            struct Linje
            {
                QString va;
                double pris, antall;
            };
            // The result is read to its end and closed before OppdaterKostpris gets the same
            // connection to work on.
            QList<Linje> linjer;
            while (q.next())
                linjer.append({q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble()});
            q.finish();
            for (const Linje &li : linjer)
                TBestillingDataModule::OppdaterKostpris(c, li.va, li.pris, li.antall);
        }
        // An order already at 3 or above keeps its status. Otherwise it becomes 3 when no article
        // is short, and 1 while something remains.
        if (beStatus.toInt() < 3) {
            // Shortage is counted per article, not per line: 4 + 3 ordered and 7 delivered is
            // complete however the 7 are spread over the two lines.
            const QVariant apne = c.scalar(
                QStringLiteral("select count(*) from (select bl_va_id from bestillinglinje"
                               " where bl_be_id = :be group by bl_va_id"
                               " having sum(coalesce(bl_bestilt, 0)) - sum(coalesce(bl_levert, 0))"
                               " > 0) x"),
                be);
            // With central management an internal order goes to 3 at its first receipt, even with
            // articles outstanding.
            const int ny = apne.toInt() == 0 || (sentralt && internOrdre) ? 3 : 1;
            c.exec(QStringLiteral("update bestilling set be_status = :s where be_id = :be"),
                   {{QStringLiteral("s"), ny}, {QStringLiteral("be"), beId}});
        }
        // The value does not change, but PostgreSQL still carries it out as an update of the row,
        // with any update triggers on the table.
        if (sentralt)
            c.exec(QStringLiteral("update bestilling set be_status = be_status where be_id = :be"),
                   be);
    }
    // Set last and in the same transaction, so status 1 becomes visible to others together with
    // the quantities it stands for.
    c.exec(QStringLiteral("update varemottakhode set vm_status = 1 where vm_id = :vm"), vm);
    tx.commit();
}

// One label per line, or one per unit received: 2.5 gives 2, 3.5 gives 4, and 0.4 or a negative
// quantity gives none. Without prMottatt the quantity is not looked at.
int TVareMottak::Etikettkopier(double antall, bool prMottatt)
{
    if (!prMottatt)
        return 1;
    const double n = std::nearbyint(antall); // the default rounding: halves to even
    return n > 0 ? int(n) : 0;
}

// An empty location changes nothing, so this cannot be used to clear one. Only an existing stock
// row for the receipt's department is updated; none is created here.
void TVareMottak::SettLokasjon(const QString &vaId, const QString &lokasjon)
{
    if (lokasjon.isEmpty() || !tblVaretemottakhode->isActive() || tblVaretemottakhode->isEmpty())
        return;
    m_db->exec(QStringLiteral("update beholdning set bh_lokasjon = :lok"
                              " where bh_av_ku_id = :avd::int and bh_va_id = :va::citext"),
               {{QStringLiteral("lok"), lokasjon},
                {QStringLiteral("avd"),
                 tblVaretemottakhode->fieldByName(QStringLiteral("VM_AV_KU_ID")).value()},
                {QStringLiteral("va"), vaId}});
}

// Takes the user's answer with comma or point: "1234,50" is read as 1234.5. With a thousands
// point, "1.234,50" becomes "1.234.50", which is no number, and false is returned with nothing
// written.
bool TVareMottak::EndreKostpris(const QString &vaId, const QString &svar)
{
    QString t = svar.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double pris = QLocale::c().toDouble(t, &ok);
    if (!ok || vaId.trimmed().isEmpty())
        return false;
    m_db->exec(QStringLiteral("update vare set va_prisinn = :p::double precision"
                              " where va_id = :va::citext"),
               {{QStringLiteral("p"), pris}, {QStringLiteral("va"), vaId}});
    // True says that the answer was a usable number and the update was run, not that an article
    // matched.
    return true;
}

// Adds a terminal file's scans to the current receipt. False means there was no receipt, the file
// did not open or the receipt is booked; numbers that were not found do not make it fail but are
// handed back in ukjente.
bool TVareMottak::LesTerminalfil(const QString &fil, QStringList &ukjente)
{
    ukjente.clear();
    if (!tblVaretemottakhode->isActive() || tblVaretemottakhode->isEmpty())
        return false;
    const int vmId = tblVaretemottakhode->fieldByName(QStringLiteral("VM_ID")).asInteger();
    const int beId = BeId();
    struct Skann
    {
        QString nr;
        double antall = 0;
    };
    // The whole file is read before the transaction begins, so the lock on the receipt is not held
    // while reading. Scans with a blank number are skipped.
    QList<Skann> skann;
    {
        Handterminal::TTerminalFil F(fil);
        if (!F.isOpen())
            return false;
        QString nr, ekstra;
        double antall = 0;
        while (Handterminal::LesIR_ReadFil(F, nr, ekstra, antall))
            if (!nr.trimmed().isEmpty())
                skann << Skann{nr.trimmed(), antall};
    }
    Connection &c = *m_db;
    {
        Transaction tx(c);
        // Takes the same row lock as Bokfoer, so a booking cannot come between this test and the
        // new lines.
        const QVariant status = c.scalar(QStringLiteral("select coalesce(vm_status, 0) from"
                                                        " varemottakhode where vm_id = :vm"
                                                        " for update"),
                                         {{QStringLiteral("vm"), vmId}});
        // A receipt deleted in the meantime gives no status at all and is refused in the same way
        // as a booked one.
        if (!status.isValid() || status.toInt() != 0) {
            showMessage(S("Varemottaket er allerede oppdatert."));
            return false;
        }
        for (const Skann &sk : skann) {
            // The same order of lookup as when a number is typed: own number, then second number,
            // lowest va_id first.
            QVariant va = c.scalar(QStringLiteral("select va_id::text from vare where"
                                                  " va_id = :n::citext"),
                                   {{QStringLiteral("n"), sk.nr}});
            if (!va.isValid())
                va = c.scalar(QStringLiteral("select va_id::text from vare where va_id2 = :n::citext"
                                             " order by va_id limit 1"),
                              {{QStringLiteral("n"), sk.nr}});
            // An article that exists but is not on the order is treated as unknown, since only
            // ordered goods may be received against an order.
            if (va.isValid() && beId > 0 &&
                !c.scalar(QStringLiteral("select 1 from bestillinglinje where bl_be_id = :be"
                                         " and bl_va_id = :va::citext limit 1"),
                          {{QStringLiteral("be"), beId}, {QStringLiteral("va"), va}})
                     .isValid())
                va = QVariant();
            if (!va.isValid()) {
                // The scanned number is reported as read, and the remaining scans still go in.
                ukjente << sk.nr;
                continue;
            }
            // Inserts directly, so none of the line dataset's events run. The line number, the
            // receipt number and the article checks must therefore be supplied here. Two scans of
            // the same article become two lines.
            c.exec(QStringLiteral("insert into varemottaklinje (vml_id, vml_va_id, vml_vm_id,"
                                  " vml_mottak_antall) values (:id, :va, :vm, :ant)"),
                   {{QStringLiteral("id"), Maindatamodule->GetID(QStringLiteral("VML_ID"),
                                                                 QStringLiteral("Varemottaklinje"))},
                    {QStringLiteral("va"), va},
                    {QStringLiteral("vm"), vmId},
                    {QStringLiteral("ant"), sk.antall}});
        }
        tx.commit();
    }
    // The lines were written behind the dataset's back and show only after a refresh. The cursor
    // then goes to the last line by vml_id.
    tblVareMottakLinje->refresh();
    tblVareMottakLinje->last();
    return true;
}
