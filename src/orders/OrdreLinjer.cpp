// The order lines: article fill, price and discount, the line events, fixed price,
// workshop material and the mechanics' split.

#include "OrdreDataModule.h"

#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/utf8.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

using namespace platform;

// GetAndSetItemInfo puts this list straight into a select over vare and varegruppe, so its columns
// have to fit the aliases va and vg used there.
extern const char *const kOrdrelinjeVarekolonner; // OrdreDataModule.cpp

namespace {

// Marks a sub-item without a price of its own, so that a stored price of 0 can still be told from
// no price. It is compared exactly and must be passed on unchanged.
constexpr double kIngenPris = -999999999;

// Sets a switch for the length of a scope and puts the former value back, also when an exception
// leaves the scope. Because the old value is kept and not assumed to be false, nested uses work:
// an inner one does not switch off an outer one.
struct Flag
{
    bool &b;
    bool old;
    explicit Flag(bool &x, bool v = true) : b(x), old(x) { b = v; }
    ~Flag() { b = old; }
};

// The line the user stood on, and the grid quiet, while a routine walks the lines.
struct LinjeVandring
{
    Dataset &ds;
    Bookmark bm;
    explicit LinjeVandring(Dataset &d) : ds(d)
    {
        // An open edit is posted before the walk, which runs the line's own post handlers. Moving
        // the cursor later would otherwise happen in the middle of that edit.
        if (ds.isEditing())
            ds.post();
        bm = ds.bookmark();
        ds.disableControls();
    }
    ~LinjeVandring()
    {
        // The line may have been removed during the walk, so the bookmark is tested before it is
        // used. The controls are released last, after the cursor is back.
        if (bm && ds.bookmarkValid(bm))
            ds.gotoBookmark(bm);
        ds.enableControls();
    }
};

} // namespace

void TOrdreDataModule::initLinjer()
{
    auto num = QMetaType::fromType<int>();
    auto query = [this](const char *name, const QString &sql) {
        auto *q = new Query(nullptr, this);
        q->setObjectName(QString::fromLatin1(name));
        q->setSql(sql);
        return q;
    };

    // The two halves of the union exclude each other through :tovrikmode: 1 reads the vehicle from
    // tovrik, 0 from bilmodell and bilmerke. Both must return the same five columns in the same
    // order. The ids are cast to text because the two sources do not share a key type.
    qryBilInfo = query("qryBilInfo", S(R"(select t.system_id::text bd_id, t.carmake bm_navn,
  coalesce(t.carmodel, t.cartype, '') bd_navn,
  trim(coalesce(t.carmake, '') || ' ' || coalesce(t.carmodel, t.cartype, '')) merkeogmodell,
  (select mv.mv_understellsnr from motorvogn mv where mv.mv_regnr = :or_bilregnr::citext) understellsnr
from tovrik t where :tovrikmode = 1 and t.system_id = :or_tovriksystemid::citext
union all
select bd.bd_id::text, bm.bm_navn, coalesce(bd.bd_navn, ''),
  trim(coalesce(bm.bm_navn, '') || ' ' || coalesce(bd.bd_navn, '')),
  (select mv.mv_understellsnr from motorvogn mv where mv.mv_regnr = :or_bilregnr::citext)
from bilmodell bd left join bilmerke bm on bm.bm_id = bd.bd_bm_id
where :tovrikmode = 0 and bd.bd_id = :or_bd_id)"));
    // Starts with the bilmodell half until the parameter is set to something else.
    qryBilInfo->setParam(QStringLiteral("tovrikmode"), 0, num);
    qryBilInfo->setMasterSource(dsOrdre);

    // Supplies the parts of the stock sum in sjekkBestilling. The current order is left out of
    // iordre, which is why the line's own quantity is subtracted separately there. The quantity on
    // its way is held at 0 or above, so over-delivered purchase lines cannot lower it.
    qrySjekkOmBestilleGrunnlag = query("qrySjekkOmBestilleGrunnlag", S(R"(select bh.bh_antall,
  coalesce((select sum(ol.ol_levert) from ordrelinje ol join ordre o on o.or_id = ol.ol_or_id
             where ol.ol_va_id = bh.bh_va_id and o.or_fra_av_ku_id = bh.bh_av_ku_id
               and {{status}} and o.or_id <> :or_id), 0) iordre,
  greatest(coalesce((select sum(bl.bl_bestilt - bl.bl_levert) from bestillinglinje bl
             join bestilling b on b.be_id = bl.bl_be_id
            where bl.bl_va_id = bh.bh_va_id and b.be_status < 3
              and b.be_av_ku_id = bh.bh_av_ku_id), 0), 0) ibestilling
from beholdning bh where bh.bh_va_id = :va_id::citext and bh.bh_av_ku_id = :or_fra_av_ku_id)"));
    // The {{status}} slot is filled at each execution and not once here, so the query follows the
    // mode in force at that moment. Under UlmaroStyrt() orders in status 2 count; otherwise 2 and
    // 3 do.
    qrySjekkOmBestilleGrunnlag->beforeExecute = [this](Query &q) {
        q.setSlot(QStringLiteral("status"), m_context->UlmaroStyrt()
                                                ? QStringLiteral("o.or_status = 2")
                                                : QStringLiteral("o.or_status between 2 and 3"));
    };

    qryOrdrelinjeMekaniker = query(
        "qryOrdrelinjeMekaniker",
        QStringLiteral("select or_id, ordrelinjemekaniker.*, an_navn from ordrelinjemekaniker\n"
                       "join ansatt on an_id = olm_an_id join ordrelinje on ol_id = olm_ol_id\n"
                       "join ordre on ol_or_id = or_id where or_id = :or_id"));
    qryOrdrelinjeMekaniker->setMasterSource(dsOrdre);
    // The mechanics' split is worked on in this memory table and reaches the database through
    // PostOrdrelinjeMekaniker. Ol_Id ties each row to its order line.
    memAnsattArbeid = new MemoryTable(this);
    memAnsattArbeid->setObjectName(QStringLiteral("memAnsattArbeid"));
    memAnsattArbeid->addField(QStringLiteral("An_Id"), num);
    memAnsattArbeid->addField(QStringLiteral("An_Navn"), QMetaType::fromType<QString>(), 30);
    memAnsattArbeid->addField(QStringLiteral("An_Antall"), QMetaType::fromType<double>());
    memAnsattArbeid->addField(QStringLiteral("An_Faktisk"), QMetaType::fromType<double>());
    memAnsattArbeid->addField(QStringLiteral("Ol_Id"), num);
    dsAnsattArbeid = new DataSource(memAnsattArbeid, this);
    dsAnsattArbeid->setObjectName(QStringLiteral("dsAnsattArbeid"));

    Query *q = qryOrdrelinje;
    q->beforeEdit = [this](Dataset &ds) { qryOrdrelinjeBeforeEdit(ds); };
    // These two belong together. BeforeInsert finds the neighbouring line numbers while the cursor
    // is still on an existing line; NewRecord then works on the blank record, where they can no
    // longer be read.
    q->beforeInsert = [this](Dataset &ds) { qryOrdrelinjeBeforeInsert(ds); };
    q->onNewRecord = [this](Dataset &ds) { qryOrdrelinjeNewRecord(ds); };
    q->afterInsert = [this](Dataset &ds) { qryOrdrelinjeAfterInsert(ds); };
    q->afterEdit = [this](Dataset &ds) { qryOrdrelinjeAfterInsert(ds); };
    q->beforePost = [this](Dataset &ds) { qryOrdrelinjeBeforePost(ds); };
    q->afterPost = [this](Dataset &ds) { qryOrdrelinjeAfterPost(ds); };
    q->beforeCancel = [this](Dataset &ds) { qryOrdrelinjeBeforeCancel(ds); };
    q->beforeDelete = [this](Dataset &ds) { qryOrdrelinjeBeforeDelete(ds); };
    q->afterDelete = [this](Dataset &ds) { qryOrdrelinjeAfterDelete(ds); };
    q->beforeClose = [this](Dataset &ds) { qryOrdrelinjeBeforeClose(ds); };
    q->afterOpen = [this](Dataset &ds) { qryOrdrelinjeAfterOpen(ds); };
    // A newly opened line set starts outside any sub-item expansion or totals run, so flags left
    // from earlier work cannot block the change handlers.
    q->beforeOpen = [this](Dataset &) {
        DelvareFlag = false;
        bOlHasChanged = true;
        bCalcingTotals = false;
    };
    // The database's message is shown here and the update is given up, not tried again.
    q->onUpdateError = [](Dataset &, const DatabaseError &e, UpdateKind, ErrorAction &action) {
        showError(e.message());
        action = ErrorAction::Abort;
    };
    q->declareField(QStringLiteral("OL_VA_ID")).onChange = [this](Field &f) {
        qryOrdrelinjeOL_VA_IDChange(f);
    };
    q->declareField(QStringLiteral("OL_LEVERT")).onChange = [this](Field &f) {
        qryOrdrelinjeOL_LEVERTChange(f);
    };
    q->declareField(QStringLiteral("OL_PREVIEW"), FieldKind::Calculated,
                    QMetaType::fromType<QString>())
        .setSize(100);
    q->declareField(QStringLiteral("LevVaId"), FieldKind::Calculated,
                    QMetaType::fromType<QString>())
        .setSize(40);
    // A change counts as typed by the clerk unless m_fyllerLinje is set. Code that fills price or
    // discount from a lookup must hold that flag, or BeforePost will keep the filled value as if
    // it were typed.
    q->declareField(QStringLiteral("OL_PRIS")).onChange = [this](Field &) {
        bOlHasChanged = true;
        if (!m_fyllerLinje)
            m_linjeTastet.pris = true;
    };
    q->declareField(QStringLiteral("OL_RABATTPROSENT")).onChange = [this](Field &) {
        bOlHasChanged = true;
        if (!m_fyllerLinje)
            m_linjeTastet.rabatt = true;
    };
}

// ---- guards and position

void TOrdreDataModule::linjeVakt(bool aapneHode)
{
    // The check for changes by another user comes first, before the header is opened or put in
    // edit, so a stale order is stopped while nothing has been touched.
    if (tblOrdre->isActive() && !tblOrdre->isEmpty() &&
        SjekkOppdatertAvAnnenBruker(tblOrdre->fieldByName(QStringLiteral("OR_ID")).asString(),
                                    tblOrdre->fieldByName(QStringLiteral("OR_STATUS")).asInteger()))
        abortSilently();
    IsOrdreEditable(false);
    // Insert and edit need the header in edit at once. Deleting passes false and does this itself
    // later, after the clerk has confirmed.
    if (aapneHode) {
        if (!tblOrdre->isActive())
            tblOrdre->open();
        EnsureOrdreEdit(*tblOrdre);
    }
}

void TOrdreDataModule::qryOrdrelinjeBeforeEdit(Dataset &)
{
    linjeVakt(true);
}

// Finds the two numbers the new line is to lie between; NewRecord takes the middle. Appending
// after 30000 gives 30000 and 40000, so the line becomes 35000. Inserting between 10000 and 20000
// gives 15000. On an empty order an append uses 0 and 10000, which makes 5000.
void TOrdreDataModule::qryOrdrelinjeBeforeInsert(Dataset &ds)
{
    linjeVakt(true);
    Field &nr = ds.fieldByName(QStringLiteral("OL_LINJENR"));
    int b = ds.isEmpty() ? 0 : nr.asInteger();
    int a = 0;
    if (AppendLine || !InsertLine) {
        if (!ds.isEmpty()) {
            ds.last();
            b = nr.asInteger();
        }
        a = b + 10000;
    } else {
        // recNo counts from 0, so the first line has no line above it and a stays 0: inserting
        // before 5000 gives 2500. For other lines the cursor goes up one to read the number and
        // comes back down.
        if (!ds.isEmpty() && ds.recNo() > 0) {
            ds.prior();
            a = nr.asInteger();
            ds.next();
        }
        // Equal numbers would give the new line the same number as its neighbour, so the lower
        // bound is moved 10000 down. With both at 0 the new line becomes -5000.
        if (a == b)
            a = b - 10000;
    }
    // Both switches hold for one insert. Afterwards appending is the default again, so a caller
    // that wants to insert must ask for it each time.
    AppendLine = true;
    InsertLine = false;
    m_linjeNrA = a;
    m_linjeNrB = b;
}

void TOrdreDataModule::qryOrdrelinjeNewRecord(Dataset &ds)
{
    IsOrdreEditable(false);
    bOlHasChanged = false;
    Flag inserting(bOlInserting);
    if (!tblOrdre->isActive())
        tblOrdre->open();
    auto f = [&ds](const char *name) -> Field & {
        return ds.fieldByName(QString::fromLatin1(name));
    };
    auto h = [this](const char *name) -> Field & {
        return tblOrdre->fieldByName(QString::fromLatin1(name));
    };
    // GetID reports failure as -1. The line is refused then, since OL_ID is what sub-lines and the
    // mechanics' rows refer to.
    const int id = Maindatamodule->GetID(QStringLiteral("OL_ID"), QStringLiteral("Ordrelinje"));
    if (id == -1)
        throw Error(QStringLiteral("Klarte ikke å tildele id."));
    // The defaults are set silently so that the change handlers do not run; otherwise the line
    // would count as changed, or as typed, before the clerk has entered anything.
    f("OL_ID").setValueSilently(id);
    f("OL_LINJENR").setValueSilently((m_linjeNrA + m_linjeNrB) / 2);
    f("OL_FASTPRISID").setValueSilently(0);
    f("OL_BESTILT").setValueSilently(1);
    f("OL_LEVERT").setValueSilently(1);
    for (const char *n : {"OL_KOSTPRIS", "OL_PRIS", "OL_RABATTPROSENT", "OL_NETTOPRIS"})
        f(n).setValueSilently(0);
    // findField is used because these columns may be absent from the header query; the line then
    // keeps its own empty value.
    if (Field *ob = tblOrdre->findField(QStringLiteral("OR_OB_ID")))
        f("OL_OB_ID").setValueSilently(ob->value());
    if (Field *pr = tblOrdre->findField(QStringLiteral("OR_PR_ID")))
        f("OL_PR_ID").setValueSilently(pr->value());
    f("OL_OR_ID").setValueSilently(h("OR_ID").value());
    // An order with OR_MVABEREGNES of 1 or more gives code 1, otherwise 0. An internal invoice
    // overrides this with 0.
    int mva = h("OR_MVABEREGNES").asInteger() >= 1 ? 1 : 0;
    if (h("OR_INTERNFAKTURA").asInteger() == 1)
        mva = 0;
    f("OL_MVAKODE").setValueSilently(mva);
    m_linjeTastet = {};
}

void TOrdreDataModule::qryOrdrelinjeAfterInsert(Dataset &)
{
    EnsureOrdreEdit(*tblOrdre);
}

// ---- completion and after post

void TOrdreDataModule::qryOrdrelinjeBeforePost(Dataset &ds)
{
    auto f = [&ds](const char *name) -> Field & {
        return ds.fieldByName(QString::fromLatin1(name));
    };
    auto h = [this](const char *name) -> Field & {
        return tblOrdre->fieldByName(QString::fromLatin1(name));
    };
    // A line without an article number is not stored. It is cancelled first and the post then
    // aborted, so no half-filled row stays behind in edit.
    if (f("OL_VA_ID").asString().trimmed().isEmpty()) {
        ds.cancel();
        abortSilently();
    }
    if (m_context->UlmaroStyrt()) {
        // Negative quantities on an internal order are set to 0 and the post goes on. The values
        // are set silently, so OL_LEVERT does not start the sub-line update.
        if (h("OR_INTERNFAKTURA").asInteger() == 1 &&
            (f("OL_BESTILT").asFloat() < 0 || f("OL_LEVERT").asFloat() < 0)) {
            showMessage(S("Det er ikke lov å lage internordrer med negativt antall på "
                          "ordrelinjer! Antall settes til 0."));
            f("OL_BESTILT").setValueSilently(0);
            f("OL_LEVERT").setValueSilently(0);
        }
        if (h("OR_TOVRIKSYSTEMID").asString().trimmed().toUpper() == QLatin1String("NETTORDRE")) {
            ds.cancel();
            abortSilently();
        }
    }
    // Empty amounts become 0 before prices and totals are worked out, so later code need not tell
    // null from zero.
    for (const char *n : {"OL_RABATTPROSENT", "OL_LEVERT", "OL_KOSTPRIS", "OL_PRIS"})
        if (f(n).isNull())
            f(n).setValueSilently(0);
    // When the ordered column is hidden the clerk cannot keep it in step, so it follows the
    // delivered quantity.
    if (View && View->BestiltColumnHidden())
        f("OL_BESTILT").setValueSilently(f("OL_LEVERT").value());
    if (f("OL_MVAKODE").isNull())
        f("OL_MVAKODE").setValueSilently(h("OR_MVABEREGNES").asInteger() != 0 ? 1 : 0);
    // The price lookup runs when a new line is posted and not when an existing one is edited.
    // LeggTilDelvarer relies on this when it sets a sub-item's own price in a second post.
    if (ds.state() == DatasetState::Insert) {
        // A price or discount the clerk typed on the new line stands; the lookup fills
        // what was left as the article gave it.
        const QVariant pris = f("OL_PRIS").value();
        const QVariant rabatt = f("OL_RABATTPROSENT").value();
        const TLinjeTastet tastet = m_linjeTastet;
        {
            // While this flag is up the lookup's own writes are not marked as typed. It is
            // released before the typed values are put back below.
            Flag fyll(m_fyllerLinje);
            OppdaterPrisOrdrelinje();
        }
        if (tastet.pris)
            f("OL_PRIS").setValueSilently(pris);
        if (tastet.rabatt)
            f("OL_RABATTPROSENT").setValueSilently(rabatt);
    }
}

void TOrdreDataModule::qryOrdrelinjeAfterPost(Dataset &ds)
{
    if (View)
        View->AddToLastUsedVare(ds.fieldByName(QStringLiteral("OL_VA_ID")).asString());
    const double arbeid = CalcMountingParts();
    Field &orArbeid = tblOrdre->fieldByName(QStringLiteral("OR_ARBEID"));
    // The header is put in edit only if the amount differs or has not been set, so posting a line
    // that leaves it unchanged does not touch OR_ARBEID.
    if (orArbeid.asFloat() != arbeid || orArbeid.isNull()) {
        EnsureOrdreEdit(*tblOrdre);
        orArbeid.setValue(arbeid);
    }
    // The quantity to order is cleared for each post, so a figure from an earlier line cannot be
    // carried over when no order is offered for this one.
    fBestillingsantall = 0;
    CalcTotals();
    sjekkBestilling();
}

void TOrdreDataModule::sjekkBestilling()
{
    // The offer applies to orders in status 2, for an article under stock control, and when the
    // view allows ordering. Without a view there is nobody to ask.
    if (!View || tblOrdre->fieldByName(QStringLiteral("OR_STATUS")).asInteger() != 2 ||
        !View->BestillEnabled() ||
        qryOrdrelinje->fieldByName(QStringLiteral("va_lagerstyres")).asInteger() != 1)
        return;
    const QString vaId = qryOrdrelinje->fieldByName(QStringLiteral("OL_VA_ID")).asString();
    QSqlQuery q = db().exec(
        QStringLiteral("select va_minlager, va_makslager from vare where va_id = :va::citext"),
        {{QStringLiteral("va"), vaId}});
    if (!q.next())
        return;
    const double min = q.value(0).toDouble();
    const double max = q.value(1).toDouble();
    // Equal limits, such as 0 and 0, mean that no refill level is kept for the article.
    if (min == max)
        return;
    qrySjekkOmBestilleGrunnlag->close();
    qrySjekkOmBestilleGrunnlag->setParam(QStringLiteral("or_id"),
                                         tblOrdre->fieldByName(QStringLiteral("OR_ID")).value(),
                                         QMetaType::fromType<int>());
    qrySjekkOmBestilleGrunnlag->setParam(
        QStringLiteral("or_fra_av_ku_id"),
        tblOrdre->fieldByName(QStringLiteral("OR_FRA_AV_KU_ID")).value(),
        QMetaType::fromType<int>());
    qrySjekkOmBestilleGrunnlag->setParam(QStringLiteral("va_id"), vaId);
    qrySjekkOmBestilleGrunnlag->open();
    if (qrySjekkOmBestilleGrunnlag->isEmpty())
        return;
    auto g = [this](const char *n) {
        return qrySjekkOmBestilleGrunnlag->fieldByName(QString::fromLatin1(n)).asFloat();
    };
    // Stock less other orders and this line, plus what is on its way. With 10 in stock, 4 on other
    // orders, 3 on this line and 2 coming, 5 are available. At a minimum of 6 and a maximum of 20
    // the clerk is asked, and yes orders 15.
    const double disponibelt = g("bh_antall") - g("iordre") -
                               qryOrdrelinje->fieldByName(QStringLiteral("OL_LEVERT")).asFloat() +
                               g("ibestilling");
    qrySjekkOmBestilleGrunnlag->close();
    if (disponibelt >= min)
        return;
    if (askYesNo(QStringLiteral("Disponibelt for varen: ") + vaId +
                 S(" er mindre enn minimumslager! Vil du bestille den opp til maksimumslager?"))) {
        // Set before BestillLinje is called, so that the quantity is in place when the view starts
        // the ordering.
        fBestillingsantall = max - disponibelt;
        View->BestillLinje();
    }
}

void TOrdreDataModule::qryOrdrelinjeBeforeCancel(Dataset &ds)
{
    // Leaves a mark that the cancelled line never got an article, so that it can be told from a
    // cancelled change to a filled line.
    if (ds.fieldByName(QStringLiteral("OL_VA_ID")).asString().trimmed().isEmpty())
        bOrdrelinjeCancel = true;
}

void TOrdreDataModule::qryOrdrelinjeBeforeClose(Dataset &ds)
{
    // Remembers the current line so that AfterOpen can find it again after the query has been
    // closed and opened. An empty set leaves the earlier memory as it is.
    if (!ds.isEmpty())
        m_huskOlId = ds.fieldByName(QStringLiteral("OL_ID")).asInteger();
}

void TOrdreDataModule::qryOrdrelinjeAfterOpen(Dataset &ds)
{
    // The lines as stored: no deletion is pending any more.
    m_slettetMekaniker.clear();
    if (m_huskOlId != -1)
        ds.locate(QStringLiteral("OL_ID"), m_huskOlId);
}

// ---- deleting

void TOrdreDataModule::qryOrdrelinjeBeforeDelete(Dataset &ds)
{
    linjeVakt(false);
    const QString vaId = ds.fieldByName(QStringLiteral("OL_VA_ID")).asString();
    // DeleteItems sets DeletingItems so that the clerk is not asked once for each line.
    if (!DeletingItems &&
        !askYesNo(QStringLiteral("Vil du slette denne linjen (Varenr %1)").arg(vaId)))
        abortSilently();
    // Comes after the question, so answering no does not put the header in edit.
    EnsureOrdreEdit(*tblOrdre);
    const int olId = ds.fieldByName(QStringLiteral("OL_ID")).asInteger();
    // Noted now because the row is gone in AfterDelete. A line with nothing delivered gives no
    // reason to work out OR_ARBEID again.
    m_leverUnderlinjer = ds.fieldByName(QStringLiteral("OL_LEVERT")).asFloat() != 0;
    // The split is loaded before the rows are removed. The memory table is then open, and
    // PostOrdrelinjeMekaniker, which skips a closed one, will write the reduced split.
    LoadOrdrelinjeMekaniker();
    fjernMekanikerForLinje(olId);
    koblerLosUnderlinjer(olId);
}

// Sub-lines stay as ordinary lines. They are detached in the cache, so the change is
// stored, or dropped, with the rest of the order.
void TOrdreDataModule::koblerLosUnderlinjer(int olId)
{
    Dataset &ds = *qryOrdrelinje;
    const Bookmark bm = ds.bookmark();
    ControlsDisabled off(ds);
    Field &mor = ds.fieldByName(QStringLiteral("OL_MOR_OL_ID"));
    // All sub-lines are found before any is changed, because editing and posting inside the search
    // could move rows and upset the row count.
    QVector<Bookmark> barn;
    for (int r = 0; r < ds.rowCount(); ++r)
        if (!ds.valueAt(r, mor).isNull() && ds.valueAt(r, mor).toInt() == olId) {
            ds.setRecNo(r);
            barn << ds.bookmark();
        }
    for (Bookmark b : barn) {
        ds.gotoBookmark(b);
        // Keeps the quantity handler from passing quantities on while the parent link is being
        // removed.
        Flag sjekk(bCheckQty, false);
        ds.edit();
        mor.setValue(QVariant());
        ds.post();
    }
    // This runs from BeforeDelete, so the cursor has to be back on the parent. Otherwise the
    // deletion would hit one of the sub-lines.
    ds.gotoBookmark(bm);
}

void TOrdreDataModule::qryOrdrelinjeAfterDelete(Dataset &ds)
{
    if (View && !ds.isEmpty())
        View->AddToLastUsedVare(ds.fieldByName(QStringLiteral("OL_VA_ID")).asString());
    // The labour material is worked out again from the lines that remain, and before CalcTotals,
    // which follows the updated header.
    if (m_leverUnderlinjer) {
        EnsureOrdreEdit(*tblOrdre);
        tblOrdre->fieldByName(QStringLiteral("OR_ARBEID")).setValue(CalcMountingParts());
    }
    CalcTotals();
}

// Removes the lines one at a time through the ordinary delete handlers, so sub-lines, mechanics
// and totals are treated as in a single deletion. Orders above status 2 are refused before
// anything is changed.
void TOrdreDataModule::DeleteItems()
{
    const int status = tblOrdre->fieldByName(QStringLiteral("OR_STATUS")).asInteger();
    if (status > 2)
        throw Error(
            QStringLiteral("Kan ikke slette ordrelinjer fra en ordre med status %1").arg(status));
    struct Slutt
    {
        TOrdreDataModule *m;
        // Runs also when a deletion is aborted half way, so the grid and the question before
        // deleting come back. An exception from the totals is held back here, because one leaving
        // a destructor would end the program.
        ~Slutt()
        {
            m->DeletingItems = false;
            m->qryOrdrelinje->enableControls();
            try {
                m->CalcTotals();
            } catch (...) {
            }
        }
    };
    DeletingItems = true;
    qryOrdrelinje->disableControls();
    Slutt slutt{this};
    qryOrdrelinje->first();
    // The loop takes the current row until none is left and does not step forward, since a
    // deletion already brings another row under the cursor.
    while (!qryOrdrelinje->isEmpty())
        qryOrdrelinje->deleteRecord();
}

// ---- article fill

void TOrdreDataModule::qryOrdrelinjeOL_VA_IDChange(Field &f)
{
    bOlHasChanged = true;
    const QString vaId = f.asString().trimmed();
    if (vaId.isEmpty())
        return;
    bool fannt = false;
    // False means that the line was not in edit and nothing was filled, so no sub-items are looked
    // for either.
    if (!GetAndSetItemInfo(vaId, fannt))
        return;
    // A sub-line added by LeggTilDelvarer also ends up here. It gets its article data above, but
    // its sub-items are left to the expansion that is already running.
    if (DelvareFlag)
        return;
    DelvareLevel = 0;
    Dataset &ds = *qryOrdrelinje;
    const int olId = ds.fieldByName(QStringLiteral("OL_ID")).asInteger();
    Flag flagg(DelvareFlag);
    if (OrSubItems) {
        // Read back from the line, because a second number or an alias may have been replaced by
        // the real article number during the fill.
        const QString fylt = ds.fieldByName(QStringLiteral("OL_VA_ID")).asString();
        const bool harDelvarer =
            db().scalar(QStringLiteral(
                            "select 1 from delvare where dv_mor_va_id = :va::citext limit 1"),
                        {{QStringLiteral("va"), fylt}})
                .isValid();
        if (harDelvarer) {
            // The parent is stored in the cache first, so its sub-lines follow it.
            ds.post();
            m_delvareSti.clear();
            // Level 0 stands for the parent, which already has its line, so this call adds only
            // what lies below it. A customer price on the parent is passed on as no discount for
            // the sub-items.
            LeggTilDelvarer(fylt, olId, UnderVarerAntall, 0, 0, fannt, false);
            m_delvareSti.clear();
        }
    }
    // The expansion may have left the cursor on the last sub-line, so the parent is found again by
    // its id before the article column gets the focus.
    if (Innstill().IN_ENTERNYORDRELINJE().value().toInt() != 1) {
        if (!ds.isEditing())
            ds.locate(QStringLiteral("OL_ID"), olId);
        if (View)
            View->FocusArticleColumn();
    }
}

bool TOrdreDataModule::GetAndSetItemInfo(const QString &va_id, bool &FanntKundePris)
{
    Dataset &ds = *qryOrdrelinje;
    if (!ds.isEditing())
        return false;
    // Everything written below is a fill and not typing, also in the nested call for an
    // alternative number.
    Flag fyll(m_fyllerLinje);
    Connection &c = db();
    auto h = [this](const char *name) -> Field & {
        return tblOrdre->fieldByName(QString::fromLatin1(name));
    };
    auto f = [&ds](const char *name) -> Field & {
        return ds.fieldByName(QString::fromLatin1(name));
    };
    const int bileier = h("OR_BILEIER_ID").asInteger();
    // Without a value in OR_BILEIER_ID the search uses customer 0 for the agreed prices.
    const QVariant kuId = bileier != 0 ? h("OR_KU_ID").value() : QVariant(0);
    // The row starts from beholdning, so an article without stock data for this department is not
    // found here even if it exists in vare. The price is the customer price from source 1, then
    // source 2, then the article's own; -1 in fanntkundepris tells that neither customer price
    // exists.
    const QString sql = S(R"(select va.va_id, va.va_id2, va.va_navn, va.va_prisinn, va.va_minlager,
  va.va_makslager, va.va_stdpris_ut, bh.bh_antall, bh.bh_lokasjon, va.va_monteringstid,
  va.va_enhet, va.va_vg_id, va.va_mvakode, va.va_lagerstyres, va.va_ostrivek,
  coalesce((select kp_pris from kundepris where kp_va_id = va.va_id and kp_ku_id = :ku and kp_kilde = 1),
           (select kp_pris from kundepris where kp_va_id = va.va_id and kp_ku_id = :ku and kp_kilde = 2),
           va.va_prisut) va_prisut,
  coalesce((select kp_pris from kundepris where kp_va_id = va.va_id and kp_ku_id = :ku and kp_kilde = 1),
           (select kp_pris from kundepris where kp_va_id = va.va_id and kp_ku_id = :ku and kp_kilde = 2),
           -1) fanntkundepris,
  coalesce((select sum(ol.ol_levert) from ordrelinje ol join ordre o on o.or_id = ol.ol_or_id
             where ol.ol_va_id = va.va_id and o.or_fra_av_ku_id = bh.bh_av_ku_id
               and o.or_status between 2 and 3 and va.va_lagerstyres = 1), 0) iordre
from beholdning bh join vare va on va.va_id = bh.bh_va_id
where bh.bh_va_id = :va::citext and bh.bh_av_ku_id = :av)");
    QSqlQuery vi = c.exec(sql, {{QStringLiteral("ku"), kuId.toInt()},
                                {QStringLiteral("va"), va_id},
                                {QStringLiteral("av"), h("OR_FRA_AV_KU_ID").asInteger()}});
    if (!vi.next()) {
        // Second number or alias; then the number with a blank after its third character.
        QSqlQuery kand = c.exec(
            QStringLiteral("select distinct va_id from vare where va_id2 = :n::citext\n"
                           "union select vr_va_id from varealias where vr_alias like :n::citext"),
            {{QStringLiteral("n"), va_id}});
        QStringList funnet;
        while (kand.next())
            funnet << kand.value(0).toString();
        QString annet;
        // One hit is taken directly. With several the clerk chooses. With none, a number longer
        // than three characters is tried with a blank, so ABC123 becomes ABC 123.
        if (funnet.size() == 1) {
            annet = funnet.first();
        } else if (funnet.isEmpty() && va_id.size() > 3) {
            const QString mellomrom = va_id.left(3) + QLatin1Char(' ') + va_id.mid(3);
            const QVariant v =
                c.scalar(QStringLiteral("select va_id from vare where va_id = :v::citext"),
                         {{QStringLiteral("v"), mellomrom}});
            if (v.isValid())
                annet = v.toString();
        } else if (funnet.size() > 1) {
            QSqlQuery k =
                c.exec(QStringLiteral(
                           "select va.va_id, va.va_id2, va.va_navn, va.va_prisinn, va.va_prisut, "
                           "le.le_navn\n"
                           "from vare va left join leverandor le on le.le_id = va.va_le_id\n"
                           "where va.va_id2 = :n::citext or exists (select 1 from varealias vr\n"
                           "  where vr.vr_va_id = va.va_id and vr.vr_alias like :n::citext)\n"
                           "order by va.va_id"),
                       {{QStringLiteral("n"), va_id}});
            QVector<TVareKandidat> kandidater;
            while (k.next())
                kandidater << TVareKandidat{k.value(0).toString(), k.value(1).toString(),
                                            k.value(2).toString(), k.value(3).toDouble(),
                                            k.value(4).toDouble(), k.value(5).toString()};
            const QString valgt = m_context->VelgVare(kandidater);
            // No choice, or a search already eight steps deep, drops the line altogether.
            if (valgt.isEmpty() || m_oppslagDybde >= 8) {
                ds.cancel();
                abortSilently();
            }
            annet = valgt;
        }
        // A number found again that names the same article, or a chain of second numbers
        // and aliases that leads round, ends the search.
        if (!annet.isEmpty() && annet.compare(va_id, Qt::CaseInsensitive) != 0 &&
            m_oppslagDybde < 8) {
            // Written silently, since the change handler would start another fill of its own
            // beside the nested call below.
            f("OL_VA_ID").setValueSilently(annet);
            ++m_oppslagDybde;
            // Counts the depth down again however the nested call ends, including by an exception,
            // so the next article starts with the full limit.
            struct Ned
            {
                int &d;
                ~Ned() { --d; }
            } ned{m_oppslagDybde};
            return GetAndSetItemInfo(annet, FanntKundePris);
        }
        const QString nr = va_id;
        // Under central management the shop cannot create articles, so the line is dropped after
        // the message and no offer to create one is made.
        if (m_context->UlmaroStyrt()) {
            showMessage(QStringLiteral("Varenummer %1 finnes ikke i databasen.").arg(nr) +
                        QLatin1Char('\n') +
                        S("Varer kan kun opprettes sentralt. Ta kontakt med hovedkontor dersom "
                          "denne varen bør finnes i sortimentet."));
            ds.cancel();
            abortSilently();
        }
        showMessage(QStringLiteral("Varenummer %1 finnes ikke i databasen.").arg(nr) +
                    QLatin1Char('\n') +
                    S("Du må registrere varen i varearkivet før du bruker den på en ordre"));
        // On yes the line is cancelled before the callback is called, and the number is kept in
        // OpprettVaId. On no the line is left as it is. The change is aborted in both cases.
        if (askYesNo(S("Vil du opprette en vare i varearkivet med varenummer %1 nå?").arg(nr))) {
            ds.cancel();
            OpprettVaId = nr;
            if (onOpprettVare)
                onOpprettVare(nr);
        }
        abortSilently();
    }
    const QSqlRecord r = vi.record();
    auto v = [&vi, &r](const char *n) { return vi.value(r.indexOf(QString::fromLatin1(n))); };

    // Mounting time: hour articles are charged at the mounting article's price when they
    // have none of their own.
    QVariant monteringspris;
    if (v("va_monteringstid").toDouble() > 0 && ErArbeidslinje(v("va_enhet").toString())) {
        // The article's own entry in monteringsvare sorts first, because true comes before false
        // in descending order. If it has none, the entry with the lowest mo_nr is used.
        monteringspris = c.scalar(
            QStringLiteral("select va_prisut from monteringsvare join vare on va_id = mo_va_id\n"
                           "order by (mo_va_id = :va::citext) desc, mo_nr limit 1"),
            {{QStringLiteral("va"), v("va_id").toString()}});
        // An hour article proposes its mounting time as the quantity. LeggTilDelvarer therefore
        // sets its own quantities after the article number.
        f("OL_LEVERT").setValue(v("va_monteringstid").toDouble());
    }

    FanntKundePris = v("fanntkundepris").toDouble() != -1;
    // A customer price is taken as final, so no discount is put on top. Otherwise the customer's
    // own discount for the article group goes before the highest one in the matrix, and 0 is used
    // when neither exists.
    if (FanntKundePris) {
        f("OL_RABATTPROSENT").setValue(0);
    } else {
        const QVariant rab = c.scalar(
            QStringLiteral(
                "select coalesce((select krvg_rabatt from kunderabatt_varegruppe\n"
                "  where krvg_ku_id = :eier and krvg_vg_id = :vg), coalesce(max(rm_rabatt), 0))\n"
                "from rabattmatrise, kunde where ku_id = :eier and ku_kg_id = rm_kg_id "
                "and rm_vg_id = :vg"),
            {{QStringLiteral("eier"), bileier}, {QStringLiteral("vg"), v("va_vg_id").toInt()}});
        f("OL_RABATTPROSENT").setValue(rab.isValid() ? rab.toDouble() : 0.0);
    }
    f("OL_NAVN").setValue(v("va_navn"));
    f("va_id2").setValue(v("va_id2"));
    f("va_ostrivek").setValue(v("va_ostrivek"));
    const double prisut = v("va_prisut").toDouble();
    // The mounting price steps in when the article's price is 0 or less: a price of 0 and a
    // mounting price of 950 give 950, while a price of 700 stays 700.
    f("OL_PRIS").setValue(monteringspris.isValid() && !monteringspris.isNull() && prisut <= 0
                              ? monteringspris.toDouble()
                              : prisut);
    f("OL_KOSTPRIS").setValue(v("va_prisinn").toDouble());
    f("OL_ENHET").setValue(v("va_enhet"));
    const int mvaberegnes = h("OR_MVABEREGNES").asInteger();
    // The order decides first: with OR_MVABEREGNES at 0 the code is 0. Otherwise the article's own
    // code is used, or the order's value if the article has none. Internal invoices end at 0
    // whatever was found.
    int mva =
        mvaberegnes != 0 ? (v("va_mvakode").isNull() ? mvaberegnes : v("va_mvakode").toInt()) : 0;
    if (h("OR_INTERNFAKTURA").asInteger() == 1)
        mva = 0;
    f("OL_MVAKODE").setValue(mva);
    // These columns exist for show and lookup and may be missing from the line query, so each is
    // set only if it is found.
    for (const char *n :
         {"bh_lokasjon", "bh_antall", "iordre", "va_stdpris_ut", "va_monteringstid"})
        if (Field *x = ds.findField(QString::fromLatin1(n)))
            x->setValueSilently(v(n));
    if (!v("va_enhet").isNull())
        f("va_enhet").setValueSilently(v("va_enhet"));
    f("va_lagerstyres")
        .setValueSilently(v("va_lagerstyres").isNull() ? 0 : v("va_lagerstyres").toInt());
    if (Field *vg = ds.findField(QStringLiteral("OL_VG_ID")))
        vg->setValueSilently(v("va_vg_id"));
    // Every article column the line query joins, as the line read again would have them:
    // the flags (never discounted, no workshop material, no environmental fee) included.
    QSqlQuery art =
        c.exec(QStringLiteral("select %1\nfrom vare va left join varegruppe vg on vg.vg_id = "
                              "va.va_vg_id\nwhere va.va_id = :va::citext")
                   .arg(QString::fromLatin1(kOrdrelinjeVarekolonner)),
               {{QStringLiteral("va"), v("va_id").toString()}});
    if (art.next()) {
        const QSqlRecord ar = art.record();
        for (int i = 0; i < ar.count(); ++i)
            if (Field *x = ds.findField(ar.fieldName(i)))
                x->setValueSilently(art.value(i));
    }
    // Has to come after the local price, discount and cost, because under central management it
    // replaces all three.
    sentralPris();
    // What the clerk types on this line from now on is the clerk's own.
    m_linjeTastet = {};
    return true;
}

// Centrally managed: the head office's price replaces the shop's; an article it does not
// price gets price, discount and cost 0.
bool TOrdreDataModule::sentralPris()
{
    // False tells the callers to work out a local price. True is also returned for an article
    // without a central price, so they do not fall back on the shop's own.
    if (!m_context->UlmaroStyrt() || !m_context->SentralPrisTilgjengelig())
        return false;
    Dataset &ds = *qryOrdrelinje;
    const TSentralPris p = m_context->FinnKundePris(
        tblOrdre->fieldByName(QStringLiteral("OR_FRA_AV_KU_ID")).asInteger(),
        tblOrdre->fieldByName(QStringLiteral("OR_BILEIER_ID")).asInteger(),
        tblOrdre->fieldByName(QStringLiteral("OR_KU_KG_ID")).value(),
        ds.fieldByName(QStringLiteral("OL_VA_ID")).asString(),
        ds.fieldByName(QStringLiteral("OL_LEVERT")).asFloat());
    ds.fieldByName(QStringLiteral("OL_RABATTPROSENT"))
        .setValue(p.Funnet ? p.DiscountPercentage : 0.0);
    ds.fieldByName(QStringLiteral("OL_PRIS"))
        .setValue(p.Funnet ? p.PriceBeforeDiscountExclVat : 0.0);
    ds.fieldByName(QStringLiteral("OL_KOSTPRIS")).setValue(p.Funnet ? p.AverageCostprice : 0.0);
    return true;
}

void TOrdreDataModule::LeggTilDelvarer(const QString &vaId, int morOlId, double antall,
                                       double rabatt, double pris, bool ikkeRabatt, bool ikkeDypere)
{
    Dataset &ds = *qryOrdrelinje;
    ControlsDisabled off(ds);
    Connection &c = db();
    // At level 0 the parent's line exists already, and the method goes straight to reading its
    // sub-items. From level 1 on it first adds a line for the article itself.
    if (DelvareLevel > 0) {
        if (!c.scalar(QStringLiteral("select 1 from vare where va_id = :va::citext"),
                      {{QStringLiteral("va"), vaId}})
                 .isValid()) {
            showMessage(QStringLiteral("Finner ikke vare med varenummer: ") + vaId);
        } else {
            // The head office's agreement already covers the article.
            if (m_context->UlmaroStyrt() && m_context->AvtaleproduktHarVare(vaId))
                return;
            ds.append();
            ds.fieldByName(QStringLiteral("OL_RABATTPROSENT")).setValue(rabatt);
            // Starts the change handler, which fills the line from the article. DelvareFlag stops
            // that handler from beginning an expansion of its own.
            ds.fieldByName(QStringLiteral("OL_VA_ID")).setValue(vaId);
            if (morOlId >= 0)
                ds.fieldByName(QStringLiteral("OL_MOR_OL_ID")).setValue(morOlId);
            // Whole units under central management, cut and not rounded: 2.5 becomes 2. The
            // quantity is set after the article because the fill may have put the mounting time in
            // OL_LEVERT.
            const double mengde = m_context->UlmaroStyrt() ? std::trunc(antall) : antall;
            ds.fieldByName(QStringLiteral("OL_BESTILT")).setValue(mengde);
            ds.fieldByName(QStringLiteral("OL_LEVERT")).setValue(mengde);
            ds.post();
            if (pris != kIngenPris) {
                // The line is no longer new in this second edit, so BeforePost does not look up
                // the price again and the sub-item's own price stands.
                ds.edit();
                ds.fieldByName(QStringLiteral("OL_PRIS")).setValue(pris);
                ds.post();
            }
            if (ikkeDypere)
                return;
        }
    }
    struct Item
    {
        QString VareID;
        int MorOlId;
        double Antall, Rabatt, Pris;
        bool UnderVarer;
    };
    // The rows are read out completely before any line is added, since each recursive call runs
    // queries and posts of its own.
    QVector<Item> items;
    {
        QSqlQuery q = c.exec(
            QStringLiteral(
                "select dv.dv_datter_va_id, dv.dv_antall, dv.dv_pris,\n"
                "  coalesce(dv.dv_ikketameddelvarer, 0), rm.rm_rabatt\n"
                "from delvare dv join vare va on va.va_id = dv.dv_datter_va_id\n"
                "join varegruppe vg on vg.vg_id = va.va_vg_id\n"
                "left join rabattmatrise rm on rm.rm_vg_id = vg.vg_id and rm.rm_kg_id =\n"
                "  (select ku_kg_id from kunde where ku_id = :ku)\n"
                "where dv.dv_mor_va_id = :va::citext"),
            {{QStringLiteral("ku"), tblOrdre->fieldByName(QStringLiteral("OR_KU_ID")).asInteger()},
             {QStringLiteral("va"), vaId}});
        const bool fjernP = Innstill().IN_FJERN_AVG_P().value().toInt() == 1;
        const bool fjernC = Innstill().IN_FJERN_AVG_C().value().toInt() == 1;
        while (q.next()) {
            const QString datter = q.value(0).toString();
            // The two settings leave these article numbers out of an expansion. They do not stop
            // the clerk from entering either number directly.
            if ((fjernP && datter.compare(QLatin1String("AVG-P"), Qt::CaseInsensitive) == 0) ||
                (fjernC && datter.compare(QLatin1String("AVG-C"), Qt::CaseInsensitive) == 0))
                continue;
            Item it;
            it.VareID = datter;
            it.MorOlId = morOlId;
            it.Pris = q.value(2).isNull() ? kIngenPris : q.value(2).toDouble();
            it.UnderVarer = q.value(3).toInt() != 0;
            // No discount when the parent had a customer price. A missing row in the matrix reads
            // as 0.
            it.Rabatt = ikkeRabatt ? 0 : q.value(4).toDouble();
            it.Antall = q.value(1).toDouble();
            // A stored quantity of 4 with UnderVarerAntall at 2 gives 8. A factor of 0 or less is
            // ignored, so the stored quantity stands.
            if (UnderVarerAntall > 0)
                it.Antall *= UnderVarerAntall;
            items << it;
        }
    }
    // An article met again on its own path would expand for ever: it is added once
    // more as a line, but its sub-items are not walked again.
    m_delvareSti.insert(vaId.toUpper());
    for (const Item &it : items) {
        // For A containing B and B containing A, the inner A is found on the path: it gets its
        // line, and the call returns before its sub-items are read. An article on two separate
        // branches is expanded on both, as the path is cleared on the way out.
        const bool syklus = m_delvareSti.contains(it.VareID.toUpper());
        ++DelvareLevel;
        try {
            LeggTilDelvarer(it.VareID, it.MorOlId, it.Antall, it.Rabatt, it.Pris, ikkeRabatt,
                            it.UnderVarer || syklus);
        } catch (...) {
            // Level and path are brought back before the exception goes on, so a failed expansion
            // does not disturb the next one.
            --DelvareLevel;
            m_delvareSti.remove(vaId.toUpper());
            throw;
        }
        --DelvareLevel;
    }
    m_delvareSti.remove(vaId.toUpper());
}

// ---- sub-item quantities

void TOrdreDataModule::qryOrdrelinjeOL_LEVERTChange(Field &f)
{
    bOlHasChanged = true;
    Dataset &ds = *qryOrdrelinje;
    // A new line has no sub-lines below it yet; only a changed parent carries its quantity on.
    if (!bCheckQty || ds.state() != DatasetState::Edit || DelvareFlag)
        return;
    // The union adds the sub-items of one direct sub-item, the one with the lowest number, to the
    // parent's own. Identical rows of article and quantity come out once.
    const QString morVa = ds.fieldByName(QStringLiteral("OL_VA_ID")).asString();
    const QString sql = QStringLiteral(
        "select dv_datter_va_id, dv_antall from delvare where dv_mor_va_id = :va::citext\n"
        "union select dv_datter_va_id, dv_antall from delvare where dv_mor_va_id =\n"
        "  (select dv_datter_va_id from delvare where dv_mor_va_id = :va::citext\n"
        "   order by dv_datter_va_id limit 1)");
    QMap<QString, double> datre;
    QSqlQuery q = db().exec(sql, {{QStringLiteral("va"), morVa}});
    int rader = 0;
    while (q.next()) {
        datre.insert(q.value(0).toString().toUpper(), q.value(1).toDouble());
        ++rader;
    }
    if (rader == 0)
        return;
    // The sub-lines' own changes to OL_LEVERT come back to this handler, and this flag makes it
    // return at once.
    Flag sjekk(bCheckQty, false);
    const int olId = ds.fieldByName(QStringLiteral("OL_ID")).asInteger();
    const double antall = f.asFloat();
    // The parent has to be stored before the cursor can move down to the sub-lines.
    ds.post();
    ControlsDisabled off(ds);
    // Looks at no more lines below the parent than the query gave rows, and stops at the last
    // line. Sub-lines are thus expected directly beneath the parent; other articles among them are
    // passed over but use up a step.
    for (int i = 0; i < rader; ++i) {
        if (ds.recNo() >= ds.rowCount() - 1)
            break;
        ds.next();
        const QString va = ds.fieldByName(QStringLiteral("OL_VA_ID")).asString().toUpper();
        if (!datre.contains(va))
            continue;
        // Set from the parent's new quantity and not from the old sub-line figure: 2 per parent
        // and 3 parents give 6. Under central management 1.5 is cut to 1.
        double ny = datre.value(va) * antall;
        if (m_context->UlmaroStyrt())
            ny = std::trunc(ny);
        ds.edit();
        ds.fieldByName(QStringLiteral("OL_LEVERT")).setValue(ny);
        ds.post();
    }
    ds.locate(QStringLiteral("OL_ID"), olId);
}

// ---- re-pricing

void TOrdreDataModule::settPrisOgRabatt(const QVariant &kuId, const QVariant &vgId)
{
    Dataset &ds = *qryOrdrelinje;
    QSqlQuery q =
        db().exec(S(R"(select
  (select kp_pris from kundepris where kp_va_id = :va::citext and kp_ku_id = :ku and kp_kilde = 1) kundepris,
  (select kp_pris from kundepris where kp_va_id = :va::citext and kp_ku_id = :ku and kp_kilde = 2) kundegruppepris,
  (select krvg_rabatt from kunderabatt_varegruppe where krvg_ku_id = :ku and krvg_vg_id = :vg) gruppekunderabatt,
  (select va_prisut from vare where va_id = :va::citext) varepris,
  (select rm_rabatt from rabattmatrise, kunde where ku_id = :ku and rm_kg_id = ku_kg_id and rm_vg_id = :vg) rabattprosent)"),
                  {{QStringLiteral("va"), ds.fieldByName(QStringLiteral("OL_VA_ID")).asString()},
                   {QStringLiteral("ku"), kuId.toInt()},
                   {QStringLiteral("vg"), vgId.toInt()}});
    if (!q.next())
        return;
    Field &pris = ds.fieldByName(QStringLiteral("OL_PRIS"));
    Field &rabatt = ds.fieldByName(QStringLiteral("OL_RABATTPROSENT"));
    // Either customer price clears the discount, so a percentage from before cannot reduce an
    // agreed price.
    if (!q.value(0).isNull()) {
        pris.setValue(q.value(0).toDouble());
        rabatt.setValue(0);
    } else if (!q.value(1).isNull()) {
        pris.setValue(q.value(1).toDouble());
        rabatt.setValue(0);
    } else if (!q.value(2).isNull()) {
        rabatt.setValue(q.value(2).toDouble());
        pris.setValue(q.value(3).toDouble());
    } else if (!q.value(4).isNull()) {
        rabatt.setValue(q.value(4).toDouble());
        pris.setValue(q.value(3).toDouble());
    } else if (q.value(3).toDouble() != 0) {
        pris.setValue(q.value(3).toDouble());
        rabatt.setValue(0);
    }
}

void TOrdreDataModule::OppdaterPriserOrdrelinjer()
{
    if (!qryOrdrelinje->isActive() || qryOrdrelinje->isEmpty())
        return;
    QVariant kuId = tblOrdre->fieldByName(QStringLiteral("OR_KU_ID")).value();
    // Stores an open edit first and brings the clerk back to the same line when all lines are
    // done.
    LinjeVandring walk(*qryOrdrelinje);
    for (qryOrdrelinje->first(); !qryOrdrelinje->eof(); qryOrdrelinje->next()) {
        qryOrdrelinje->edit();
        // The article group is taken from the line here, while OppdaterPrisOrdrelinje reads it
        // from the article.
        if (!sentralPris())
            settPrisOgRabatt(kuId, qryOrdrelinje->fieldByName(QStringLiteral("OL_VG_ID")).value());
        qryOrdrelinje->post();
    }
}

// Prices the current line and expects it to be in edit already; it neither opens nor posts it.
// BeforePost calls it for new lines.
void TOrdreDataModule::OppdaterPrisOrdrelinje()
{
    if (sentralPris())
        return;
    const QVariant vg =
        db().scalar(QStringLiteral("select va_vg_id from vare where va_id = :va::citext"),
                    {{QStringLiteral("va"),
                      qryOrdrelinje->fieldByName(QStringLiteral("OL_VA_ID")).asString()}});
    // An article that is not found is priced with group 0.
    settPrisOgRabatt(tblOrdre->fieldByName(QStringLiteral("OR_BILEIER_ID")).value(),
                     vg.isValid() ? vg : QVariant(0));
}

// ---- fixed price, workshop material, environmental fee, mounting time

void TOrdreDataModule::SetFixedPrice(double FixedPrice)
{
    Dataset &ds = *qryOrdrelinje;
    LinjeVandring walk(ds);
    double fast = 0;
    bool kunDeler = true;
    bool timer = Innstill().IN_TIMEVARE_MED_I_FASTPRIS().value().toInt() == 1;
    if (m_context->StandardInstalled() && timer) {
        if (askYesNo(S("Vil du fordele rabatten på kun deler eller også arbeid? Svar ja, "
                       "dersom kun deler!"))) {
            // Yes limits the discount to parts. No lets labour share in it together with the
            // parts, as timer is then true and every line passes the test in deler unless it is
            // barred from discount.
            timer = false;
            kunDeler = true;
        } else {
            timer = true;
            kunDeler = false;
        }
    }
    const double materialsats = Innstill().IN_MATERIALSATS().value().toDouble();
    auto erTime = [&ds] {
        return EnhetMedTimer(ds.fieldByName(QStringLiteral("OL_ENHET")).asString());
    };
    auto deler = [&](bool time) {
        if (ds.fieldByName(QStringLiteral("va_ikke_rabatt")).asInteger() == 1)
            return false;
        return kunDeler ? (!time || timer) : (time || timer);
    };
    // Each post may move rows or the cursor, so both passes go by bookmarks collected beforehand.
    QVector<Bookmark> linjer;
    for (ds.first(); !ds.eof(); ds.next())
        linjer << ds.bookmark();
    for (Bookmark b : linjer) {
        ds.gotoBookmark(b);
        ds.edit();
        ds.fieldByName(QStringLiteral("OL_FASTPRISID")).setValue(1);
        // Discounts go to 0 before any sum is read, so the line sums and the total below are full
        // prices. A second call therefore starts from the same base and does not add to the
        // earlier discount.
        ds.fieldByName(QStringLiteral("OL_RABATTPROSENT")).setValue(0);
        ds.post();
        const bool time = erTime();
        if (deler(time))
            continue;
        const double sum = ds.fieldByName(QStringLiteral("LINJESUM_INKL_MVA")).asFloat();
        if (!time) {
            fast += sum;
            continue;
        }
        const QVariant ikkeMat = db().scalar(
            QStringLiteral("select coalesce(va_ikke_verkstedmateriell, 0) from vare where va_id = "
                           ":va::citext"),
            {{QStringLiteral("va"), ds.fieldByName(QStringLiteral("OL_VA_ID")).asString()}});
        if (!ikkeMat.isValid())
            continue;
        // Labour draws workshop material with it, and that part is fixed as well: 1000 at a rate
        // of 5 counts as 1050. An article exempt from material counts with its sum alone.
        fast += ikkeMat.toInt() == 1 ? sum : sum * (1 + materialsats / 100);
    }
    // The total is needed after all discounts are cleared, so this cannot be moved above the loop.
    CalcTotals();
    double t = memOrdreTotal->fieldByName(QStringLiteral("SUM_INKL_MVA")).asFloat();
    if (tblOrdre->fieldByName(QStringLiteral("OR_MVABEREGNES")).asInteger() != 1 && t == 0)
        t = 1;
    t -= fast;
    const double p = FixedPrice - fast;
    // Nothing left to share the price over: no percentage can bring it there.
    if (std::abs(t) < 0.005)
        throw Error(S("Fastprisen kan ikke fordeles, for ingen av linjene kan få rabatt."));
    // With a total of 1000, 200 of it fixed, and a wanted price of 900, t is 800 and p is 700,
    // which gives 12.5 percent. The result is cut after five decimals and not rounded up, so the
    // discount does not go past the target for that reason.
    const double d = std::trunc((t - p) * 100 / t * 100000) / 100000;
    for (Bookmark b : linjer) {
        ds.gotoBookmark(b);
        if (ds.fieldByName(QStringLiteral("va_ikke_rabatt")).asInteger() != 0 || !deler(erTime()))
            continue;
        ds.edit();
        ds.fieldByName(QStringLiteral("OL_FASTPRISID")).setValue(1);
        ds.fieldByName(QStringLiteral("OL_RABATTPROSENT")).setValue(d);
        ds.post();
    }
}

// Workshop material is a percentage of the labour lines, with a ceiling. A rate of 5 on 2000 gives
// 100, and a ceiling of 80 makes it 80. When OR_AUTOARBEID is off, the amount on the header is
// returned untouched, so one entered by hand survives.
double TOrdreDataModule::CalcMountingParts()
{
    Field &arbeid = tblOrdre->fieldByName(QStringLiteral("OR_ARBEID"));
    const double result = arbeid.asFloat();
    if (!tblOrdre->fieldByName(QStringLiteral("OR_AUTOARBEID")).asBoolean() ||
        !qryOrdrelinje->isActive())
        return result;
    // Once the last line is gone there is no labour left to charge material on.
    if (qryOrdrelinje->isEmpty())
        return 0;
    // A line still without an article is being entered, and the amount stays as it was until that
    // line is complete.
    if (qryOrdrelinje->fieldByName(QStringLiteral("OL_VA_ID")).asString().trimmed().isEmpty())
        return result;
    Dataset &ds = *qryOrdrelinje;
    Field &enhet = ds.fieldByName(QStringLiteral("OL_ENHET"));
    Field &va = ds.fieldByName(QStringLiteral("OL_VA_ID"));
    Field &sumF = ds.fieldByName(QStringLiteral("LINJESUM"));
    double sum = 0;
    // valueAt reads the rows without moving the cursor, so this can be called from the post and
    // delete handlers without losing the current line.
    for (int r = 0; r < ds.rowCount(); ++r) {
        if (!ErArbeidslinje(ds.valueAt(r, enhet).toString()))
            continue;
        const QVariant v = db().scalar(QStringLiteral("select coalesce(va_ikke_verkstedmateriell, "
                                                      "0) from vare where va_id = :va::citext"),
                                       {{QStringLiteral("va"), ds.valueAt(r, va).toString()}});
        // An article missing from vare gives no valid value and adds nothing.
        if (v.isValid() && v.toInt() == 0)
            sum += ds.valueAt(r, sumF).toDouble();
    }
    const double x = Innstill().IN_MATERIALSATS().value().toDouble() / 100 * sum;
    const QVariant maks = Innstill().IN_MAKS_ARBEID().value();
    // An empty ceiling means no limit, whereas a ceiling of 0 would give 0.
    return maks.isNull() ? x : std::min(x, maks.toDouble());
}

double TOrdreDataModule::CalcParts()
{
    if (!qryOrdrelinje->isActive())
        return 0;
    Dataset &ds = *qryOrdrelinje;
    // An open edit is posted so that its values are in the rows read below. The caller must be
    // ready for the post handlers to run.
    if (ds.isEditing())
        ds.post();
    Field &enhet = ds.fieldByName(QStringLiteral("OL_ENHET"));
    Field &ikke = ds.fieldByName(QStringLiteral("VA_IKKE_MILJOAVGIFT"));
    Field &sumF = ds.fieldByName(QStringLiteral("LINJESUM"));
    double sum = 0;
    for (int r = 0; r < ds.rowCount(); ++r)
        if (!ErArbeidslinje(ds.valueAt(r, enhet).toString()) && ds.valueAt(r, ikke).toInt() == 0)
            sum += ds.valueAt(r, sumF).toDouble();
    // A rate of 2 on parts for 500 gives 10. Labour lines and articles marked as exempt are
    // outside the sum; an empty mark counts as not exempt.
    return Innstill().IN_MILJO_AVGIFT().value().toDouble() / 100 * sum;
}

double TOrdreDataModule::GetMountingTime()
{
    if (!qryOrdrelinje->isActive() || qryOrdrelinje->isEmpty() ||
        qryOrdrelinje->fieldByName(QStringLiteral("OL_VA_ID")).asString().trimmed().isEmpty())
        return 0;
    Dataset &ds = *qryOrdrelinje;
    Field &enhet = ds.fieldByName(QStringLiteral("OL_ENHET"));
    Field &lev = ds.fieldByName(QStringLiteral("OL_LEVERT"));
    double timer = 0;
    for (int r = 0; r < ds.rowCount(); ++r)
        if (ErArbeidslinje(ds.valueAt(r, enhet).toString()))
            timer += ds.valueAt(r, lev).toDouble();
    // Turns hours into a fraction of a day: 6 hours become 360 minutes, and of 1440 that is 0.25.
    return timer * 60 / 1440;
}

// ---- mechanics

void TOrdreDataModule::LoadOrdrelinjeMekaniker()
{
    // Closing and opening empties the memory table, so a repeated load does not double the rows.
    memAnsattArbeid->close();
    memAnsattArbeid->open();
    qryOrdrelinjeMekaniker->close();
    qryOrdrelinjeMekaniker->open();
    for (qryOrdrelinjeMekaniker->first(); !qryOrdrelinjeMekaniker->eof();
         qryOrdrelinjeMekaniker->next()) {
        auto g = [this](const char *n) {
            return qryOrdrelinjeMekaniker->fieldByName(QString::fromLatin1(n)).value();
        };
        // Lines deleted since the order was last stored still have their stored rows.
        if (m_slettetMekaniker.contains(g("olm_ol_id").toInt()))
            continue;
        memAnsattArbeid->append();
        memAnsattArbeid->fieldByName(QStringLiteral("An_Id")).setValue(g("olm_an_id"));
        memAnsattArbeid->fieldByName(QStringLiteral("An_Navn")).setValue(g("an_navn"));
        memAnsattArbeid->fieldByName(QStringLiteral("An_Antall")).setValue(g("olm_antall"));
        memAnsattArbeid->fieldByName(QStringLiteral("An_Faktisk"))
            .setValue(g("olm_antall_faktisk"));
        memAnsattArbeid->fieldByName(QStringLiteral("Ol_Id")).setValue(g("olm_ol_id"));
        memAnsattArbeid->post();
    }
}

// The rows go from memory only; the stored rows are replaced when the split is
// written with the order, so a cancelled order keeps its mechanics.
void TOrdreDataModule::fjernMekanikerForLinje(int olId)
{
    // The line is remembered even if the memory table is closed, so that the next load leaves its
    // rows out.
    if (!m_slettetMekaniker.contains(olId))
        m_slettetMekaniker << olId;
    if (!memAnsattArbeid->isActive())
        return;
    memAnsattArbeid->first();
    // Steps forward only when nothing was deleted, because a deletion already puts the next row
    // under the cursor.
    while (!memAnsattArbeid->eof()) {
        if (memAnsattArbeid->fieldByName(QStringLiteral("Ol_Id")).asInteger() == olId)
            memAnsattArbeid->deleteRecord();
        else
            memAnsattArbeid->next();
    }
}

void TOrdreDataModule::PostOrdrelinjeMekaniker()
{
    // A split never loaded is no split to write: the stored rows stay.
    if (!memAnsattArbeid->isActive())
        return;
    Connection &c = db();
    const int orId = tblOrdre->fieldByName(QStringLiteral("OR_ID")).asInteger();
    // Old rows out and new rows in belong to one transaction, so an insert that fails cannot leave
    // the order without its split.
    Transaction tx(c);
    c.exec(QStringLiteral("delete from ordrelinjemekaniker using ordrelinje\n"
                          "where ol_id = olm_ol_id and ol_or_id = :or"),
           {{QStringLiteral("or"), orId}});
    for (int r = 0; r < memAnsattArbeid->rowCount(); ++r) {
        auto g = [this, r](const char *n) {
            return memAnsattArbeid->valueAt(r,
                                            memAnsattArbeid->fieldByName(QString::fromLatin1(n)));
        };
        c.exec(QStringLiteral("insert into ordrelinjemekaniker (olm_ol_id, olm_an_id, olm_antall,\n"
                              "  olm_antall_faktisk) values (:ol, :an, :antall, :faktisk)"),
               {{QStringLiteral("ol"), g("Ol_Id").toInt()},
                {QStringLiteral("an"), g("An_Id").toInt()},
                {QStringLiteral("antall"), g("An_Antall").toDouble()},
                {QStringLiteral("faktisk"), g("An_Faktisk").isNull()
                                                ? QVariant(QMetaType::fromType<double>())
                                                : QVariant(g("An_Faktisk").toDouble())}});
    }
    tx.commit();
    // Cleared after the commit, since the stored rows now match the memory table. If the writing
    // fails, the list stays and a later load still leaves the deleted lines out.
    m_slettetMekaniker.clear();
}

// The preview text and the supplier's number of a line.
void TOrdreDataModule::linjeTekster(Dataset &ds)
{
    QString preview;
    const QString info = ds.fieldByName(QStringLiteral("va_tilleggsinfo")).asString().trimmed();
    const QString info2 = ds.fieldByName(QStringLiteral("va_fritekst")).asString().trimmed();
    // The trimmed text decides whether there is anything to show, but the text is added as stored.
    // The two parts follow each other without a separator.
    if (!info.isEmpty())
        preview =
            QStringLiteral("Info: ") + ds.fieldByName(QStringLiteral("va_tilleggsinfo")).asString();
    if (!info2.isEmpty())
        preview +=
            QStringLiteral("Info2: ") + ds.fieldByName(QStringLiteral("va_fritekst")).asString();
    // Cut to 100 characters, the size OL_PREVIEW is declared with.
    ds.fieldByName(QStringLiteral("OL_PREVIEW")).setValue(preview.left(100));
    QString lev;
    // The supplier's number is looked up only under central management; elsewhere the field
    // becomes an empty string. An article with several such aliases shows one of them, in no fixed
    // order.
    if (m_context->UlmaroStyrt()) {
        const QVariant v = db().scalar(
            QStringLiteral("select vr_alias from varealias where vr_navn = 'LEVNR' and vr_va_id = "
                           ":va::citext limit 1"),
            {{QStringLiteral("va"), ds.fieldByName(QStringLiteral("OL_VA_ID")).asString()}});
        if (v.isValid())
            lev = v.toString();
    }
    ds.fieldByName(QStringLiteral("LevVaId")).setValue(lev);
}
