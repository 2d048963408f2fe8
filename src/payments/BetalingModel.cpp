/*
 * Keeps the payments of one invoiced order. Open loads the invoice's total and due date and two
 * payment lists, one editable and one already journalled. Changes in the editable list run Beregn,
 * which has the server work out what is paid and compares it with the total in whole øre. Edits
 * stay in memory until Poster writes them or Avbryt drops them, whereas SlettLinje removes a
 * stored payment from the database at once. Open must come first, as new payments take their order
 * id and due date from it.
 */
#include "BetalingModel.h"

#include "payments/Belopstekst.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"

#include <QSqlQuery>
#include <QStringList>
#include <cmath>

using platform::Dataset;
using platform::Field;

namespace {

// Rounds rather than truncates, since a decimal amount is seldom exact as a double: 19.99 * 100
// comes out just under 1999 and would otherwise lose an øre. Null counts as 0.
qint64 ore(const QVariant &v)
{
    return v.isNull() ? 0 : std::llround(v.toDouble() * 100.0);
}

// The payments' rows as array literals for the server: a null stays NULL.
struct Rader
{
    // Each list gets one entry per row and the three stay in step: the server pairs them by
    // position, so a null left out would shift the rows after it.
    QStringList bf, belop, dato;
    void add(Dataset &ds)
    {
        if (!ds.isActive())
            return;
        const Field &b = ds.fieldByName(QStringLiteral("BE_BF_ID"));
        const Field &v = ds.fieldByName(QStringLiteral("BE_BELOP"));
        const Field &d = ds.fieldByName(QStringLiteral("BE_DATO"));
        for (int row = 0; row < ds.rowCount(); ++row) {
            const QVariant f = ds.valueAt(row, b), x = ds.valueAt(row, v), t = ds.valueAt(row, d);
            bf << (f.isNull() ? QStringLiteral("NULL") : QString::number(f.toInt()));
            // 17 significant digits carry a double over without loss.
            belop << (x.isNull() ? QStringLiteral("NULL") : QString::number(x.toDouble(), 'g', 17));
            dato << (t.isNull()
                         ? QStringLiteral("NULL")
                         : QLatin1Char('"') +
                               t.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
                               QLatin1Char('"'));
        }
    }
    static QString array(const QStringList &l)
    {
        // Two rows with form 7 and a null form give {7,NULL}.
        return QLatin1Char('{') + l.join(QLatin1Char(',')) + QLatin1Char('}');
    }
};

} // namespace

TBetalingModel::TBetalingModel(platform::Connection &db, QObject *parent)
    : QObject(parent), m_db(db)
{
    qryBetaling = new platform::Query(&db, this);
    qryBetaling->setObjectName(QStringLiteral("qryBetaling"));
    // Status 1 belongs to qryJournalfort below, while a null status counts as 0 and lands here.
    // Between them the two queries take each payment once, which Beregn relies on when it adds
    // them together.
    qryBetaling->setSql(QStringLiteral(
        "select be_id, be_or_id, be_bf_id, be_belop, be_dato, be_statuskode from betaling\n"
        "where be_or_id = :or_id and coalesce(be_statuskode, 0) <> 1\n"
        "order by be_dato, be_id"));
    qryBetaling->setUpdateTable(QStringLiteral("betaling"));
    qryBetaling->setKeyFields(QStringLiteral("BE_ID"));
    // "&Slett linje" deletes at once; the cached delete that follows finds nothing.
    qryBetaling->setRequireRowFound(false);
    // A post now keeps the row in memory; the database gets it when Poster applies the updates.
    qryBetaling->setCachedUpdates(true);
    qryBetaling->beforePost = [this](Dataset &ds) { qryBetalingBeforePost(ds); };
    qryBetaling->onNewRecord = [this](Dataset &ds) { qryBetalingNewRecord(ds); };
    qryBetaling->afterPost = [this](Dataset &) { Beregn(); };
    qryBetaling->afterDelete = [this](Dataset &) { Beregn(); };
    qryBetaling->afterCancel = [this](Dataset &) { Beregn(); };

    qryJournalfort = new platform::Query(&db, this);
    qryJournalfort->setObjectName(QStringLiteral("qryJournalfort"));
    qryJournalfort->setSql(QStringLiteral(
        "select be.be_id, be.be_belop, be.be_dato, be.be_bf_id, bf.bf_navn from betaling be\n"
        "left join betalingsform bf on bf.bf_id = be.be_bf_id\n"
        "where be.be_or_id = :or_id and be.be_statuskode = 1\n"
        "order by be.be_dato, be.be_id"));
    qryJournalfort->setReadOnly(true);

    qryBetalingsform = new platform::Query(&db, this);
    qryBetalingsform->setObjectName(QStringLiteral("qryBetalingsform"));
    qryBetalingsform->setSql(
        QStringLiteral("select bf_id, bf_navn from betalingsform order by bf_navn, bf_id"));
    qryBetalingsform->setReadOnly(true);

    // The name is found in qryBetalingsform by way of BE_BF_ID, so Open has that query open before
    // the payments are read.
    qryBetaling
        ->declareField(QStringLiteral("BF_NAVN"), platform::FieldKind::Lookup,
                       QMetaType(QMetaType::QString))
        .setLookup(qryBetalingsform, QStringLiteral("BE_BF_ID"), QStringLiteral("BF_ID"),
                   QStringLiteral("BF_NAVN"));
}

TBetalingModel::~TBetalingModel() = default;

void TBetalingModel::Open(int orId)
{
    QSqlQuery q = m_db.exec(QStringLiteral("select or_fakturanr, or_forfallsdato, "
                                           "coalesce(or_sum_inkl_mva, 0) + "
                                           "coalesce(or_sum_oreavr, 0) from ordre "
                                           "where or_id = :id"),
                            {{QStringLiteral("id"), orId}});
    // Raised before a member is assigned, so the invoice loaded earlier stays as it was.
    if (!q.next())
        throw platform::Error(QStringLiteral("Fant ikke faktura med ordre-id %1").arg(orId));
    OrId = orId;
    Fakturanr = q.value(0).toInt();
    Forfall = q.value(1).toDateTime();
    TotalOre = ore(q.value(2));
    qryBetalingsform->close();
    qryBetalingsform->open();
    for (platform::Query *ds : {qryBetaling, qryJournalfort}) {
        ds->close();
        ds->setParam(QStringLiteral("or_id"), orId);
        ds->open();
    }
    // The hooks cover post, delete and cancel but not opening, so the first calculation is asked
    // for here.
    Beregn();
}

void TBetalingModel::Beregn()
{
    // What is paid follows the receivables overview's rule, said once on the server
    // (betalt_ordre_bidrag): fees (form 9) and interest (form 12) are no payment of the
    // invoice. The rows are sent as they stand in memory, posted or not.
    Rader r;
    r.add(*qryBetaling);
    r.add(*qryJournalfort);
    // With no payments the answer is 0 and the server is not asked.
    BetaltOre =
        r.bf.isEmpty()
            ? 0
            : m_db.scalar(QStringLiteral("select coalesce(sum(d.betalt), 0)::bigint from unnest("
                                         ":bf::int[], :belop::float8[], :dato::timestamp[]) "
                                         "as r(bf, belop, dato)\n"
                                         "cross join lateral betalt_ordre_bidrag(r.bf, r.belop, "
                                         "r.dato) d"),
                          {{QStringLiteral("bf"), Rader::array(r.bf)},
                           {QStringLiteral("belop"), Rader::array(r.belop)},
                           {QStringLiteral("dato"), Rader::array(r.dato)}})
                  .toLongLong();
    // A difference of up to 9 øre either way counts as paid: against a total of 167000, payments
    // of 166991 are enough and 166990 are not. A larger overpayment also gives false.
    FulltBetalt = std::llabs(TotalOre - BetaltOre) < 10;
    if (onBeregnet)
        onBeregnet();
}

void TBetalingModel::NyBetaling()
{
    qryBetaling->append();
}

void TBetalingModel::qryBetalingNewRecord(Dataset &ds)
{
    ds.fieldByName(QStringLiteral("BE_OR_ID")).setValue(OrId);
    ds.fieldByName(QStringLiteral("BE_STATUSKODE")).setValue(0);
    ds.fieldByName(QStringLiteral("BE_BF_ID")).setValue(7);
    // The balance is counted in øre and the field in kroner: 12345 becomes 123.45.
    ds.fieldByName(QStringLiteral("BE_BELOP")).setValue(double(SaldoOre()) / 100.0);
    // Today, at the time it is typed, while the invoice is not yet due (as every other
    // payment is stamped; the date editor leaves the time as it is), else the due date.
    const QDateTime naa = platform::ShopClock::now();
    // If today is 15 March, a due date of 10 March is used as it stands, while 20 March or a
    // missing one gives the present time. Neither result lies after today, so the default passes
    // the date check in qryBetalingBeforePost.
    const QDateTime dato = Forfall.isValid() && Forfall.date() <= naa.date() ? Forfall : naa;
    ds.fieldByName(QStringLiteral("BE_DATO")).setValue(dato);
}

// An exception here keeps the row from being posted, so it does not join the updates that Poster
// writes.
void TBetalingModel::qryBetalingBeforePost(Dataset &ds)
{
    const QVariant bf = ds.fieldByName(QStringLiteral("BE_BF_ID")).value();
    if (bf.isNull() || bf.toInt() == 0)
        throw platform::Error(QStringLiteral("Du må velge en betalingsform"));
    const QVariant dato = ds.fieldByName(QStringLiteral("BE_DATO")).value();
    // Dates are compared without the time, so a payment stamped later today is accepted; a null
    // date is let through.
    if (!dato.isNull() && dato.toDateTime().date() > platform::ShopClock::today())
        throw platform::Error(
            QStringLiteral("Innbetalingsdato kan ikke være større enn dagens dato"));
    if (ds.fieldByName(QStringLiteral("BE_BELOP")).value().isNull())
        throw platform::Error(QStringLiteral("Du må angi et innbetalingsbeløp før du kan lagre"));
}

void TBetalingModel::Poster()
{
    // An edit still open is not yet among the cached updates, so it is posted first. If its checks
    // raise, nothing is written.
    if (qryBetaling->isEditing())
        qryBetaling->post();
    platform::applyUpdates(m_db, {qryBetaling});
}

void TBetalingModel::Avbryt()
{
    if (qryBetaling->isEditing())
        qryBetaling->cancel();
    // Drops rows that were posted to memory but not stored. No hook is set for this step, so the
    // sums are worked out again after it.
    qryBetaling->cancelUpdates();
    Beregn();
}

// True means that a row was removed; an empty list, a journalled payment or a no from the user
// gives false.
bool TBetalingModel::SlettLinje()
{
    if (qryBetaling->isEmpty())
        return false;
    // A null status reads as 0 and may be deleted, in line with the coalesce in the SQL.
    if (qryBetaling->fieldByName(QStringLiteral("BE_STATUSKODE")).value().toInt() != 0) {
        platform::showWarning(QStringLiteral("Du kan ikke slette denne betalingen, fordi den er "
                                             "journalført/overført til regnskap"));
        return false;
    }
    const double belop = qryBetaling->fieldByName(QStringLiteral("BE_BELOP")).value().toDouble();
    if (!platform::askYesNo(QStringLiteral("Vil du slette den merkede betalingen (kr. %1) ?")
                                .arg(Belopstekst(belop))))
        return false;
    if (qryBetaling->state() == platform::DatasetState::Insert) {
        qryBetaling->cancel(); // never stored: nothing to delete in the database
        return true;
    }
    const QVariant id = qryBetaling->fieldByName(QStringLiteral("BE_ID")).value();
    // A row without an id has not been stored, so the database step is left out and it is just
    // taken from the list.
    if (!id.isNull()) {
        platform::Transaction tx(m_db);
        m_db.exec(QStringLiteral("delete from betaling where be_id = :id and "
                                 "coalesce(be_statuskode, 0) = 0"),
                  {{QStringLiteral("id"), id}});
        tx.commit();
    }
    if (qryBetaling->isEditing())
        qryBetaling->cancel();
    // Takes the row out of the list as well; afterDelete then works out again what is paid.
    qryBetaling->deleteRecord();
    return true;
}
