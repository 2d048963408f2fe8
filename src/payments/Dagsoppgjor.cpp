/*
 * Counts the unsettled till payments and turns them into a numbered settlement. LagArbeidsrader
 * builds linjer and the stored working rows with suggested counts, which the caller may then
 * overtype. Beregn takes a new snapshot of the payments into m_talt and stores the figures, and
 * Godkjenn posts exactly that snapshot once the database still agrees with it. LagArbeidsrader
 * empties m_talt, so Beregn has to run between the two. raId is read in each of these steps and
 * must stay the same through them. Amounts are whole øre in memory and become kroner where they
 * are written to the database.
 */
#include "Dagsoppgjor.h"

#include "foundation/Innstill.h"
#include "foundation/SmsKoer.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/errors.h"

#include <QMap>
#include <QSqlQuery>

namespace {

const QString kFeilet = QStringLiteral(
    "Postering av dagsoppgjør feilet! Sjekk at du ikke har lagt inn noen ugyldige verdier!");

// The working rows are those of today and the SQL login the workstation signed in with.
const char *kArbeidsrader = "do_dato = :dag and do_serverbrukernavn = current_user::text";

// Start of today by the shop's clock, without a time of day. Rows are written and looked up with
// this same value, so the equality test in kArbeidsrader can find them.
QVariantMap dag()
{
    return {{QStringLiteral("dag"), platform::ShopClock::today().startOfDay()}};
}

} // namespace

// Ids 4 and 9 give "{4,9}". An empty list gives "{}", an empty array that "= any" matches with no
// row, so callers need no special case for it.
QString DagsoppgjorIdListe(const QVector<int> &ids)
{
    QString s = QStringLiteral("{");
    for (int id : ids) {
        if (s.size() > 1)
            s += QLatin1Char(',');
        s += QString::number(id);
    }
    return s + QLatin1Char('}');
}

TDagsoppgjor::TDagsoppgjor(platform::Connection &db) : m_db(db) {}

// The newest settlement is the one with the highest op_id, not the latest timestamp.
qint64 TDagsoppgjor::InngaendeBeholdning(bool flereAvdelinger) const
{
    QString sql;
    QVariantMap p;
    if (raId != 0) {
        sql = QStringLiteral("select op_ub from oppgjor where coalesce(op_ra_id, 0) = :ra "
                             "order by op_id desc limit 1");
        p.insert(QStringLiteral("ra"), raId);
    } else if (!flereAvdelinger) {
        sql = QStringLiteral("select op_ub from oppgjor order by op_id desc limit 1");
    } else {
        // Only a settlement of every department holds the whole till.
        sql = QStringLiteral("select case when coalesce(op_ra_id, 0) = 0 then op_ub end "
                             "from oppgjor order by op_id desc limit 1");
    }
    // The case expression gives null when the newest settlement was for a single department, and
    // that null becomes 0 here. An older settlement of all departments is not looked for.
    return TilOre(m_db.scalar(sql, p).toDouble());
}

// The two settlement conditions are joined by "or", so a payment that already has a number is
// still picked while its order has none. Its number, or 0 for null, is kept in opId for Godkjenn
// to compare. An raId of 0 switches the department filter off.
QVector<TDagsoppgjorBetaling> TDagsoppgjor::Kassebetalinger() const
{
    // Not yet settled: the order carries no settlement, or the payment none (a payment
    // made on an order after its settlement).
    QSqlQuery q = m_db.exec(
        QStringLiteral("select be.be_id, be.be_or_id, be.be_bf_id, be.be_belop, "
                       "  coalesce(be.be_op_id, 0) "
                       "from betaling be join ordre o on o.or_id = be.be_or_id "
                       "where o.or_status in (4, 5) and (be.be_bf_id < 7 or be.be_bf_id > 99) "
                       "  and (o.or_op_id is null or coalesce(be.be_op_id, 0) = 0) "
                       "  and (:ra::int = 0 or o.or_ra_id = :ra::int) "
                       "order by be.be_id"),
        {{QStringLiteral("ra"), raId}});
    QVector<TDagsoppgjorBetaling> out;
    // Amounts arrive as doubles and are rounded to øre at once, so later sums and comparisons are
    // exact: 19.99 * 100 can land just below 1999, and llround still gives 1999.
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(),
                    TilOre(q.value(3).toDouble()), q.value(4).toInt()});
    return out;
}

void TDagsoppgjor::LagArbeidsrader()
{
    QMap<int, qint64> perForm;
    for (const TDagsoppgjorBetaling &b : Kassebetalinger())
        perForm[b.bfId] += b.ore;
    platform::Transaction tx(m_db);
    // Replaces the rows of an earlier run today under the same login, so a rerun does not leave
    // two rows for one form. Rows of other logins stay.
    m_db.exec(QStringLiteral("delete from dagsoppgjor where ") + QLatin1String(kArbeidsrader),
              dag());
    // The same range of forms as in Kassebetalinger. A narrower range here would leave payments in
    // perForm with no line to show them.
    QSqlQuery q = m_db.exec(QStringLiteral(
        "select bf_id, bf_navn from betalingsform where bf_id < 7 or bf_id > 99 order by bf_id"));
    linjer.clear();
    while (q.next()) {
        TDagsoppgjorLinje l;
        l.bfId = q.value(0).toInt();
        l.navn = q.value(1).toString();
        // A form without payments is not in the map, and value() then gives 0, so it still gets a
        // line the user can count on.
        l.opptalt = perForm.value(l.bfId);
        linjer.append(l);
    }
    for (const TDagsoppgjorLinje &l : linjer) {
        QVariantMap p = dag();
        p.insert(QStringLiteral("bf"), l.bfId);
        p.insert(QStringLiteral("belop"), TilKroner(l.opptalt));
        m_db.exec(QStringLiteral("insert into dagsoppgjor (do_bf_id, do_dato, do_serverbrukernavn, "
                                 "  do_inntastetbelop, do_molvexbelop, do_kontantuttak, do_ib, "
                                 "  do_ub, do_bank) "
                                 "values (:bf, :dag, current_user::text, :belop, 0, 0, 0, 0, 0)"),
                  p);
    }
    tx.commit();
    // The snapshot of an earlier count does not belong to the new lines.
    m_talt.clear();
}

// Reads the counted figure of form 1. Straight after LagArbeidsrader that is the sum of the
// registered cash payments; a count typed into linjer later changes the result.
qint64 TDagsoppgjor::SumKontant() const
{
    for (const TDagsoppgjorLinje &l : linjer)
        if (l.bfId == 1)
            return l.opptalt;
    return 0;
}

void TDagsoppgjor::Beregn(qint64 uttak_, qint64 ib_, qint64 ub_, qint64 bank_)
{
    uttak = uttak_;
    ib = ib_;
    ub = ub_;
    bank = bank_;
    // Read again instead of reusing the sums from LagArbeidsrader, so payments registered in the
    // meantime are included. Godkjenn later compares the database with this list.
    m_talt = Kassebetalinger();
    QMap<int, qint64> perForm;
    for (const TDagsoppgjorBetaling &b : m_talt)
        perForm[b.bfId] += b.ore;
    platform::Transaction tx(m_db);
    for (TDagsoppgjorLinje &l : linjer) {
        // The registered sum alone is recalculated; opptalt keeps what was typed.
        l.teoretisk = perForm.value(l.bfId);
        QVariantMap p = dag();
        p.insert(QStringLiteral("bf"), l.bfId);
        p.insert(QStringLiteral("opptalt"), TilKroner(l.opptalt));
        p.insert(QStringLiteral("teoretisk"), TilKroner(l.teoretisk));
        // These four figures concern the settlement as a whole and are repeated on the row of each
        // form.
        p.insert(QStringLiteral("uttak"), TilKroner(uttak));
        p.insert(QStringLiteral("ib"), TilKroner(ib));
        p.insert(QStringLiteral("ub"), TilKroner(ub));
        p.insert(QStringLiteral("bank"), TilKroner(bank));
        m_db.exec(QStringLiteral("update dagsoppgjor set do_inntastetbelop = :opptalt, "
                                 "  do_molvexbelop = :teoretisk, do_kontantuttak = :uttak, "
                                 "  do_ib = :ib, do_ub = :ub, do_bank = :bank "
                                 "where do_bf_id = :bf and ") +
                      QLatin1String(kArbeidsrader),
                  p);
    }
    tx.commit();
}

// A plain read that reserves nothing: another workstation may draw the number before Godkjenn
// does, so use it for display and take the final number from Godkjenn.
int TDagsoppgjor::NesteNummer() const
{
    return m_db
        .scalar(QStringLiteral("select li_nesteid from ledigid where lower(li_navn::text) = "
                               "'or_op_id'"))
        .toInt();
}

int TDagsoppgjor::Godkjenn(int anId, const QDateTime &tidspunkt)
{
    int nr = 0;
    try {
        platform::Transaction tx(m_db);
        // The counter row's lock comes first, so approvals of two workstations run one
        // after the other and the second sees what the first stamped.
        nr = NesteLedigId(m_db, QStringLiteral("OR_OP_ID"), QStringLiteral("Oppgjørsnummer"));
        QVector<int> ids, ordrer;
        // The pointers refer to elements of m_talt, which must therefore stay untouched until the
        // comparison below is done.
        QMap<int, const TDagsoppgjorBetaling *> talt;
        for (const TDagsoppgjorBetaling &b : m_talt) {
            ids.append(b.beId);
            talt.insert(b.beId, &b);
            if (!ordrer.contains(b.orId))
                ordrer.append(b.orId);
        }
        // The row locks last until the transaction ends, so no other session can change a payment
        // between the check and the stamping.
        QSqlQuery q = m_db.exec(
            QStringLiteral("select be_id, be_bf_id, be_belop, coalesce(be_op_id, 0) from betaling "
                           "where be_id = any(:ids::int[]) order by be_id for update"),
            {{QStringLiteral("ids"), DagsoppgjorIdListe(ids)}});
        int uendret = 0;
        // Counts the payments that still have the form, amount and settlement number of the
        // snapshot. A deleted payment returns no row and lowers the count too: of three counted
        // with one deleted, 2 differs from 3 and nothing is posted. A payment added since is not
        // among the ids; without a number of its own it is picked up by the next count.
        while (q.next()) {
            const TDagsoppgjorBetaling *b = talt.value(q.value(0).toInt());
            if (b && b->bfId == q.value(1).toInt() && b->ore == TilOre(q.value(2).toDouble()) &&
                b->opId == q.value(3).toInt())
                ++uendret;
        }
        // A payment gone, changed or taken by another settlement since it was counted.
        if (uendret != ids.size())
            throw platform::Error(QStringLiteral(
                "Betalinger i dette oppgjøret er endret eller tatt med i et annet dagsoppgjør "
                "siden oppgjøret ble beregnet. Ingenting er postert. Kjør dagsoppgjøret på nytt!"));
        // Database errors from here on are logged in detail and reach the user as the general
        // kFeilet. The message thrown above lies outside this inner block and keeps its own text.
        try {
            m_db.exec(
                QStringLiteral("insert into oppgjor (op_id, op_an_id, op_tidspunkt, op_ra_id, "
                               "  op_sum_uttak, op_ib, op_ub, op_bank, op_status) "
                               "values (:nr, :an, :tid, :ra, :uttak, :ib, :ub, :bank, 1)"),
                {{QStringLiteral("nr"), nr},
                 {QStringLiteral("an"), anId},
                 {QStringLiteral("tid"), tidspunkt},
                 {QStringLiteral("ra"), raId},
                 {QStringLiteral("uttak"), TilKroner(uttak)},
                 {QStringLiteral("ib"), TilKroner(ib)},
                 {QStringLiteral("ub"), TilKroner(ub)},
                 {QStringLiteral("bank"), TilKroner(bank)}});
            // ob_belop takes the registered sum and ob_opptalt the typed count; LesOppgjor reads
            // them back the same way.
            for (const TDagsoppgjorLinje &l : linjer)
                m_db.exec(
                    QStringLiteral("insert into oppgjorbetaling (ob_op_id, ob_bf_id, "
                                   "  ob_belop, ob_opptalt) values (:nr, :bf, :belop, :opptalt)"),
                    {{QStringLiteral("nr"), nr},
                     {QStringLiteral("bf"), l.bfId},
                     {QStringLiteral("belop"), TilKroner(l.teoretisk)},
                     {QStringLiteral("opptalt"), TilKroner(l.opptalt)}});
            // Status 1 also moves the payments into the journalled, read-only set of the payment
            // dialog.
            m_db.exec(
                QStringLiteral("update betaling set be_op_id = :nr, be_statuskode = 1 "
                               "where be_id = any(:ids::int[])"),
                {{QStringLiteral("nr"), nr}, {QStringLiteral("ids"), DagsoppgjorIdListe(ids)}});
            // An order settled before gets the new number in place of the old one when a later
            // payment on it is settled. Its earlier payments keep theirs.
            m_db.exec(
                QStringLiteral("update ordre set or_op_id = :nr where or_id = any(:ids::int[])"),
                {{QStringLiteral("nr"), nr}, {QStringLiteral("ids"), DagsoppgjorIdListe(ordrer)}});
            tx.commit();
        } catch (const platform::Error &e) {
            qWarning("Dagsoppgjør: %s", qPrintable(e.message()));
            throw platform::Error(kFeilet);
        }
    } catch (const platform::Error &) {
        // Passed on unchanged, since its message is already meant for the user.
        throw;
    } catch (const std::exception &e) {
        qWarning("Dagsoppgjør: %s", e.what());
        throw platform::Error(kFeilet);
    }
    // Reached after a successful commit, so the same payments are not posted by a second call.
    // After a failure the snapshot is still there.
    m_talt.clear();
    return nr;
}

// The left joins let a settlement without an employee or department be read as well, with empty
// names and raId 0.
TOppgjor TDagsoppgjor::LesOppgjor(platform::Connection &db, int opId)
{
    QSqlQuery q = db.exec(
        QStringLiteral("select o.op_tidspunkt, coalesce(o.op_ra_id, 0), ra.ra_navn, a.an_navn, "
                       "  o.op_sum_uttak, o.op_ib, o.op_ub, o.op_bank "
                       "from oppgjor o left join ansatt a on a.an_id = o.op_an_id "
                       "left join regnskapsavdeling ra on ra.ra_id = o.op_ra_id "
                       "where o.op_id = :nr"),
        {{QStringLiteral("nr"), opId}});
    if (!q.next())
        throw platform::Error(
            QStringLiteral("Finner ikke dagsoppgjør med oppgjørsnummer %1.").arg(opId));
    TOppgjor o;
    o.opId = opId;
    o.tidspunkt = q.value(0).toDateTime();
    o.raId = q.value(1).toInt();
    o.raNavn = q.value(2).toString();
    o.ansatt = q.value(3).toString();
    o.uttak = TilOre(q.value(4).toDouble());
    o.ib = TilOre(q.value(5).toDouble());
    o.ub = TilOre(q.value(6).toDouble());
    o.bank = TilOre(q.value(7).toDouble());
    QSqlQuery l =
        db.exec(QStringLiteral("select ob.ob_bf_id, bf.bf_navn, ob.ob_opptalt, ob.ob_belop "
                               "from oppgjorbetaling ob "
                               "join betalingsform bf on bf.bf_id = ob.ob_bf_id "
                               "where ob.ob_op_id = :nr "
                               "  and (ob.ob_bf_id < 7 or ob.ob_bf_id > 99) "
                               "order by ob.ob_bf_id"),
                {{QStringLiteral("nr"), opId}});
    // The struct is filled by position, so the select must keep the counted amount ahead of the
    // registered one.
    while (l.next())
        o.linjer.append({l.value(0).toInt(), l.value(1).toString(), TilOre(l.value(2).toDouble()),
                         TilOre(l.value(3).toDouble())});
    return o;
}

int TDagsoppgjor::Bankterminaltype(platform::Connection &db)
{
    return InnstillLagret(&db).IN_BANKTERMINAL().intOr(0);
}
