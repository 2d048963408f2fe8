#include "Reskontro.h"

#include "foundation/SmsKoer.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/sqlmoney.h"
#include "platform/errors.h"
#include "platform/utf8.h"

#include <QHash>
#include <QLocale>
#include <array>
#include <cmath>
#include <memory>
#include <QSqlQuery>
#include <QVariant>

using platform::Connection;
using platform::Transaction;

namespace {

// The invoice total as numeric, its two stored parts each rounded to the øre.
const char *kTotal =
    "(round(coalesce(o.or_sum_inkl_mva, 0)::numeric, 2) + "
    "round(coalesce(o.or_sum_oreavr, 0)::numeric, 2))";

// The same total in whole øre, for the overview's many rows.
QString totalOre()
{
    return platform::sqlOre(S("coalesce(o.or_sum_inkl_mva, 0)")) + S(" + ") +
           platform::sqlOre(S("coalesce(o.or_sum_oreavr, 0)"));
}

// The dunning state in words, from the invoice's dunning code.
QString purreTekst(const QVariant &kode)
{
    if (kode.isNull())
        return QString();
    switch (kode.toInt()) {
    case 0: return S("Ikke purret");
    case 1: return S("Påminnelse sendt");
    case 2: return S("Inkassovarsel sendt");
    case 3: return S("Gått til inkasso");
    default: return QString();
    }
}

// The days after the due date, or after the last dunning, before the next dunning run
// takes an invoice of dunning code 0, 1 and 2; null where the shop has none. Not the
// dunning run's LesPurreparametere: that one makes the row when it is missing (a write)
// and takes a missing limit as 0 days, while the overview takes no invoice then.
std::array<QVariant, 3> purrefrister(platform::Query &q)
{
    std::array<QVariant, 3> f;
    if (!q.connection())
        return f;
    QSqlQuery r = q.connection()->exec(
        S("select pu_forfall_1purring, pu_1purring_2purring, pu_2purring_inkasso "
          "from purreparameter order by pu_id limit 1"));
    if (r.next())
        for (int i = 0; i < 3; ++i)
            f[size_t(i)] = r.value(i);
    return f;
}

// What fills the overview's own columns of a row (saldo, alder, purrestatus,
// sistebetdato) from the statement's: the balance of the invoice's whole øre; the age
// group of the days past due; the dunning run's next step for the invoice's code once
// its days since the due date (or the last dunning) reach the shop's limit, as of the
// chosen date; and the last payment's time as "dd.MM.yyyy hh:mm".
platform::Query::RowFill oversiktRad(const QStringList &kolonner, const QDate &dato,
                                     const std::array<QVariant, 3> &frister)
{
    const auto at = [&](const char *navn) { return platform::columnIndex(kolonner, S(navn)); };
    const int total = at("ordresuminklmva"), betalt = at("or_betalt"), dager = at("alderdager"),
              kode = at("or_purrekode"), purret = at("or_purredato"), forfall = at("or_forfallsdato");
    const int siste = at("sistebet");
    const int saldo = int(kolonner.size()), alder = saldo + 1, status = saldo + 2,
              sistetekst = saldo + 3;
    if (total < 0 || betalt < 0 || dager < 0 || kode < 0 || purret < 0 || forfall < 0 ||
        siste < 0)
        throw platform::Error(S("Reskontro: oversikten mangler kolonner"));
    // The texts are made once and shared by every row.
    const std::array<QVariant, 6> aldre = {
        QVariant(S("Ikke forfalt")),    QVariant(S("1 til 10 dager")),
        QVariant(S("11 til 20 dager")), QVariant(S("21 til 30 dager")),
        QVariant(S("31 til 60 dager")), QVariant(S("Over 60 dager"))};
    const std::array<QVariant, 4> neste = {
        QVariant(S("Påminnelse sendes ved neste purring")),
        QVariant(S("Inkassovarsel sendes ved neste purring")),
        QVariant(S("Kommer på inkassoliste ved neste purring")),
        QVariant(S("Behandles ikke ved neste purring"))};
    std::array<int, 3> grense{};
    std::array<bool, 3> har{};
    for (size_t i = 0; i < 3; ++i) {
        har[i] = !frister[i].isNull();
        grense[i] = frister[i].toInt();
    }
    // The last payment's time in words, made once per time (a shop's payments fall on
    // few of them).
    auto tekster = std::make_shared<QHash<qint64, QVariant>>();
    const QVariant ingen(QMetaType::fromType<QString>(), nullptr);
    return [=](QVector<QVariant> &rad) {
        if (const QVariant &t = rad.at(siste); t.isNull()) {
            rad[sistetekst] = ingen;
        } else {
            const QDateTime dt = t.toDateTime();
            const qint64 nokkel =
                dt.date().toJulianDay() * 86400000 + dt.time().msecsSinceStartOfDay();
            auto it = tekster->constFind(nokkel);
            if (it == tekster->cend())
                it = tekster->insert(nokkel, QVariant(dt.toString(S("dd.MM.yyyy HH:mm"))));
            rad[sistetekst] = *it;
        }
        const QVariant &t = rad.at(total), &b = rad.at(betalt);
        // Both are whole øre over 100 as the server divides them, so the øre come back
        // exactly, and their difference is divided as the server would divide it.
        rad[saldo] = t.isNull() || b.isNull()
                         ? QVariant(QMetaType::fromType<double>(), nullptr)
                         : QVariant(double(std::llround(t.toDouble() * 100) -
                                           std::llround(b.toDouble() * 100)) /
                                    100.0);
        const QVariant &d = rad.at(dager);
        const int n = d.toInt();
        rad[alder] = d.isNull()  ? aldre[5]
                     : n <= 0    ? aldre[0]
                     : n <= 10   ? aldre[1]
                     : n <= 20   ? aldre[2]
                     : n <= 30   ? aldre[3]
                     : n <= 60   ? aldre[4]
                                 : aldre[5];
        const QVariant &k = rad.at(kode);
        const QVariant &fra = rad.at(purret).isNull() ? rad.at(forfall) : rad.at(purret);
        size_t steg = 3;
        if (!k.isNull() && !fra.isNull()) {
            const int c = k.toInt();
            if (c >= 0 && c <= 2 && har[size_t(c)] &&
                fra.toDateTime().date().daysTo(dato) >= grense[size_t(c)])
                steg = size_t(c);
        }
        rad[status] = neste[steg];
    };
}

int intOr(const QString &s, bool *ok)
{
    return s.trimmed().toInt(ok);
}

} // namespace

bool ReskontroBelop(const QString &text, double *belop)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok && belop)
        *belop = v;
    return ok && !t.isEmpty();
}

QString BuntStatusTekst(int status)
{
    switch (status) {
    case 0:
    case 1: return S("Registrert");
    case 2: return S("Journalført");
    case 3: return S("Postert/Overført til regnskap");
    default: return S("Under registrering");
    }
}

void ByggOversikt(platform::Query &q, const TReskontroValg &v)
{
    using platform::sqlKroner;
    // Amounts are counted in whole øre, so every balance is exact to the øre; `c` is the
    // day after the chosen date. Forms 9 (fee) and 12 (interest) are left out of what is
    // paid. The customer's figures are worked out once per customer, and the customers
    // are ranked in name order (case-insensitive, as the name column compares), the rank
    // the rows are put in order by when grouped by customer.
    QStringList kunde, faktura;
    QVariantMap p;
    const QDate dato = v.dato.isValid() ? v.dato : platform::ShopClock::today();
    p[S("c")] = QDateTime(dato.addDays(1), QTime(0, 0));
    if (!v.navn.trimmed().isEmpty()) {
        kunde << S("strpos(lower(k.ku_navn::text), lower(:navn::text)) > 0");
        p[S("navn")] = v.navn.trimmed();
    }
    bool ok = false;
    if (const int n = intOr(v.kundenr, &ok); ok) {
        kunde << S("k.ku_id = :kuid");
        p[S("kuid")] = n;
    }
    if (v.gruppering == TReskontroGruppering::KommendePurring)
        kunde << S("coalesce(k.ku_stopp_purring, 0) = 0");
    if (const int n = intOr(v.fakturanr, &ok); ok) {
        faktura << S("    and o.or_fakturanr = :faktnr");
        p[S("faktnr")] = n;
    }
    const bool bareApne = v.bareApne || v.gruppering == TReskontroGruppering::KommendePurring;
    if (!bareApne && v.fraDato.isValid()) {
        faktura << S("    and o.or_fakturadato > :fra");
        p[S("fra")] = QDateTime(v.fraDato, QTime(0, 0));
    }
    QStringList where;
    double belop = 0;
    if (ReskontroBelop(v.belop, &belop) && belop != 0) {
        where << S("(round(o.total / 100.0) = round(:belop::numeric) or exists (select 1 from "
                   "betaling y\n    where y.be_or_id = o.or_id and round(y.be_belop::numeric) = "
                   "round(:belop::numeric)))");
        p[S("belop")] = belop;
    }
    if (bareApne)
        where << S("abs(abs(o.total) - abs(b.betalt)) > 100");
    // What is paid comes from the sums the payments table keeps per invoice, less the
    // payments dated after the chosen date. There are usually none (the date is today),
    // and a join that finds none still costs every row a step: so the statement is
    // written twice, without and with that join, and the server runs the one that fits
    // (the test is worked out once, before either, in the same snapshot as the rows).
    const QString senere =
        S("(select exists (select 1 from betaling x where x.be_dato >= :c and x.be_bf_id not "
          "in (9, 12)))");
    const auto gren = [&](bool medSenere) {
        QStringList g;
        g << S("(select o.or_id, o.or_fakturanr, o.or_fakturadato, o.or_forfallsdato, "
               "o.or_purredato, k.ku_id,")
          << S("  k.visnavn as ku_navn, bt.bt_dagerkreditt, o.or_fakt_ref, o.or_purrekode,")
          << S("  %1 as ordresuminklmva, %2 as or_betalt,")
                 .arg(sqlKroner(S("o.total")), sqlKroner(S("b.betalt")))
          << S("  b.siste as sistebet,") << S("  o.dager as alderdager, k.rang as kunderang")
          << S("from (select o.or_id, o.or_fakturanr, o.or_fakturadato, o.or_forfallsdato, "
               "o.or_purredato,")
          << S("    o.or_ku_id, o.or_bt_id, o.or_fakt_ref, o.or_purrekode, %1 as total,")
                 .arg(totalOre())
          // A cash receipt is due the day it is made and paid at the counter: on that day
          // it is not overdue, so its days are counted to the chosen date, not to C.
          << S("    (:c::date - o.or_forfallsdato::date - case when o.or_forfallsdato::date "
               "<= o.or_fakturadato::date then 1 else 0 end) as dager")
          << S("  from ordre o")
          << S("  where o.or_status in (4, 5, 7) and o.or_fakturanr is not null "
               "and o.or_fakturadato < :c")
          // Written as a plain comparison (not coalesce) so that the planner sees how many
          // invoices it keeps; a guess of a few hundred sent the join to disk.
          << (v.visInternfaktura ? S("    and o.or_internfaktura = 1")
                                 : S("    and (o.or_internfaktura = 0 or o.or_internfaktura is "
                                     "null)"))
          << faktura << S("  ) o")
          << S("join (select k.ku_id, k.ku_navn::text || ' (' || k.ku_id || ')' as visnavn,")
          << S("    dense_rank() over (order by lower(k.ku_navn::text))::int as rang")
          << S("  from kunde k%1) k on k.ku_id = o.or_ku_id")
                 .arg(kunde.isEmpty() ? QString() : S(" where ") + kunde.join(S(" and ")))
          << S("left join betalingsbetingelse bt on bt.bt_id = o.or_bt_id")
          << S("left join betalt_ordre bs on bs.bp_or_id = o.or_id");
        if (medSenere)
            g << S("left join (select x.be_or_id, sum(%1) as etter from betaling x")
                     .arg(platform::sqlOre(S("x.be_belop")))
              << S("  where x.be_dato >= :c and x.be_bf_id not in (9, 12) group by x.be_or_id) se")
              << S("  on se.be_or_id = o.or_id")
              << S("cross join lateral (select coalesce(bs.bp_betalt, 0) - coalesce(se.etter, "
                   "0) as betalt, bs.bp_siste as siste) b");
        else
            g << S("cross join lateral (select coalesce(bs.bp_betalt, 0) as betalt, "
                   "bs.bp_siste as siste) b");
        g << S("where ") + (QStringList{medSenere ? senere : S("not ") + senere} + where)
                               .join(S("\n  and ")) +
                 S(")");
        return g;
    };
    const QStringList sql = gren(false) + QStringList{S("union all")} + gren(true);
    // The rows are put in order on the client: sorting 100,000 wide rows was a good
    // part of the server's time.
    q.close();
    q.clearParams();
    q.setSqlLines(sql);
    if (v.gruppering == TReskontroGruppering::Alder)
        q.setClientOrder({S("alderdager"), S("or_fakturanr")});
    else
        q.setClientOrder({S("kunderang"), S("or_fakturanr")});
    for (auto it = p.cbegin(); it != p.cend(); ++it)
        q.setParam(it.key(), it.value());
    // The balance, the age in words, what the next dunning run does with the invoice and
    // the last payment's time as text are worked out here as each row is read (the rules
    // stand in oversiktRad): sent along with every row they were a good part of the
    // server's time.
    q.setDerivedColumns({{S("saldo"), QMetaType::fromType<double>()},
                         {S("alder"), QMetaType::fromType<QString>()},
                         {S("purrestatus"), QMetaType::fromType<QString>()},
                         {S("sistebetdato"), QMetaType::fromType<QString>()}},
                        [dato, frister = purrefrister(q)](const QStringList &kolonner) {
                            return oversiktRad(kolonner, dato, frister);
                        });
    // "Purring" is worked out from the dunning code as a row is shown, not sent along
    // with every row.
    q.declareField(S("Purring"), platform::FieldKind::Calculated, QMetaType::fromType<QString>());
    q.onCalcFields = [](platform::Dataset &ds) {
        ds.fieldByName(S("Purring"))
            .setValue(purreTekst(ds.fieldByName(S("or_purrekode")).value()));
    };
}

QString ReskontroSmsTekst(int fakturanr, double total, double saldo)
{
    const QLocale l;
    const auto kr = [&](double v) { return l.toString(v, 'f', 2); };
    const QString nr = QString::number(fakturanr);
    const qint64 t = qRound64(total * 100), s = qRound64(saldo * 100);
    if (s == t)
        return S("Hei, vi kan ikke se å ha mottatt betaling for faktura ") + nr + S(" på kr. ") +
               kr(total) +
               S(". Vennligst betal denne snarest mulig, eller ta kontakt med oss dersom du har "
                 "spørsmål rundt kravet.");
    if (s < 0)
        return S("Hei, du har betalt inn for mye på faktura ") + nr +
               S(". Saldo du har til gode er kr. ") + kr(-saldo) +
               S(". Vennligst send oss ditt kontonummer, så returnerer vi ditt "
                 "tilgodehavende.");
    return S("Hei, vi kan ikke se å ha mottatt fullt oppgjør for faktura ") + nr +
           S(" med resterende saldo på kr. ") + kr(saldo) +
           S(". Vennligst betal restbeløp snarest mulig, eller ta kontakt med oss dersom du "
             "har spørsmål rundt kravet.");
}

// ---- batches

namespace {

const char *kLaastBunt = "En bunt kan bare endres hvis status=Registrert eller Klar for journal";

int buntStatus(Connection &db, int ibId, bool lock)
{
    QSqlQuery q = db.exec(S("select ib_status from innbetaling where ib_id = :id") +
                              (lock ? S(" for update") : QString()),
                          {{S("id"), ibId}});
    if (!q.next())
        throw platform::Error(S("Bunt %1 finnes ikke.").arg(ibId));
    return q.value(0).toInt();
}

} // namespace

void SjekkBuntKanEndres(Connection &db, int ibId)
{
    if (buntStatus(db, ibId, false) > 1)
        throw platform::Error(QString::fromUtf8(kLaastBunt));
}

int NyBunt(Connection &db, const QDate &dato)
{
    Transaction t(db);
    const int id = NesteLedigId(db, S("IB_ID"), S("Innbetaling"));
    db.exec(S("insert into innbetaling (ib_id, ib_dato, ib_status, ib_bf_id) "
              "values (:id, :dato, 0, 2)"),
            {{S("id"), id}, {S("dato"), QDateTime(dato, QTime(0, 0))}});
    t.commit();
    return id;
}

TBuntLinjeInfo BuntLinjeInfo(Connection &db, int fakturanr, double nyttBelop)
{
    TBuntLinjeInfo info;
    QSqlQuery q = db.exec(
        S("select o.or_id, round(%1)::double precision,"
          " coalesce((select sum(round(be_belop::numeric, 2)) from betaling"
          "   where be_or_id = o.or_id), 0)::double precision,"
          " coalesce((select sum(round(il_belop::numeric, 2)) from innbetalinglinje"
          "   join innbetaling on ib_id = il_ib_id"
          "   where il_or_id = o.or_id and ib_status < 2), 0)::double precision"
          " from ordre o where o.or_fakturanr = :nr and o.or_status in (4, 5, 7)"
          " order by o.or_id limit 1")
            .arg(QString::fromLatin1(kTotal)),
        {{S("nr"), fakturanr}});
    if (!q.next())
        return info;
    info.funnet = true;
    info.orId = q.value(0).toInt();
    info.fakturabelop = q.value(1).toDouble();
    info.postert = q.value(2).toDouble();
    info.ikkePostert = q.value(3).toDouble();
    info.saldo =
        double(qRound64((info.fakturabelop - info.postert - info.ikkePostert - nyttBelop) * 100)) /
        100;
    return info;
}

int NyBuntLinje(Connection &db, int ibId, int fakturanr, double belop, const QDateTime &dato)
{
    Transaction t(db);
    if (buntStatus(db, ibId, true) > 1)
        throw platform::Error(QString::fromUtf8(kLaastBunt));
    const TBuntLinjeInfo info = BuntLinjeInfo(db, fakturanr);
    if (!info.funnet)
        throw platform::Error(S("Du må skrive inn et gyldig fakturanummer"));
    const int id = NesteLedigId(db, S("IL_ID"), S("Innbetalingslinje"));
    db.exec(S("insert into innbetalinglinje (il_id, il_ib_id, il_or_id, il_fakturanr, il_dato, "
              "il_belop) select :id, ib_id, :or, :nr, coalesce(:dato::timestamp, ib_dato), "
              ":belop from innbetaling where ib_id = :ib"),
            {{S("id"), id},
             {S("or"), info.orId},
             {S("nr"), fakturanr},
             {S("dato"), dato.isValid() ? QVariant(dato) : QVariant(QMetaType(QMetaType::QDateTime))},
             {S("belop"), belop},
             {S("ib"), ibId}});
    t.commit();
    return id;
}

void SlettBuntLinje(Connection &db, int ilId)
{
    Transaction t(db);
    QSqlQuery q =
        db.exec(S("select il_ib_id from innbetalinglinje where il_id = :id"), {{S("id"), ilId}});
    if (!q.next())
        return;
    if (buntStatus(db, q.value(0).toInt(), true) > 1)
        throw platform::Error(QString::fromUtf8(kLaastBunt));
    db.exec(S("delete from innbetalinglinje where il_id = :id"), {{S("id"), ilId}});
    t.commit();
}

bool JournalforBunt(Connection &db, int ibId)
{
    Transaction t(db);
    // The lock makes a second workstation wait here and then find the batch journalled.
    if (buntStatus(db, ibId, true) > 1)
        return false;
    db.exec(S("insert into betaling (be_or_id, be_bf_id, be_belop, be_dato, be_statuskode, "
              "be_il_id)"
              " select il_or_id, coalesce(ib_bf_id, 2), il_belop, il_dato, 1, il_id"
              " from innbetalinglinje join innbetaling on ib_id = il_ib_id"
              " where il_ib_id = :id order by il_id"),
            {{S("id"), ibId}});
    db.exec(S("update innbetaling set ib_status = 2 where ib_id = :id"), {{S("id"), ibId}});
    t.commit();
    return true;
}

// ---- zeroing

TNullstillResultat NullstillSaldo(Connection &db, const QVector<int> &orIds, const QDate &dato,
                                  const std::function<void(int, int)> &fremdrift)
{
    TNullstillResultat r;
    r.antall = int(orIds.size());
    Transaction t(db);
    const QDateTime c(dato.addDays(1), QTime(0, 0));
    int n = 0;
    for (const int orId : orIds) {
        // The balance as the overview shows it for the chosen date, locked against a
        // payment registered meanwhile.
        QSqlQuery q = db.exec(
            S("select (%1 - coalesce((select sum(round(be_belop::numeric, 2)) from betaling"
              "  where be_or_id = o.or_id and be_bf_id not in (9, 12) and be_dato < :c), 0))"
              "  ::text from ordre o where o.or_id = :id for update")
                .arg(QString::fromLatin1(kTotal)),
            {{S("id"), orId}, {S("c"), c}});
        if (q.next()) {
            const QString saldo = q.value(0).toString();
            const double v = saldo.toDouble();
            if (v < -0.01 || v > 0.01) {
                db.exec(S("insert into betaling (be_or_id, be_bf_id, be_belop, be_dato, "
                          "be_statuskode) values (:id, 7, :belop::numeric, :dato, 0)"),
                        {{S("id"), orId}, {S("belop"), saldo}, {S("dato"), QDateTime(dato, QTime(0, 0))}});
                ++r.oppdatert;
            }
        }
        ++n;
        if (fremdrift && (n % 10 == 0 || n == r.antall))
            fremdrift(n, r.antall);
    }
    t.commit();
    return r;
}

// ---- dunning dates

void FlyttPurredato(Connection &db, int orId, int dager)
{
    db.exec(S("update ordre set or_purredato = or_purredato + make_interval(days => :n) "
              "where or_id = :id"),
            {{S("n"), dager}, {S("id"), orId}});
}

int TilbakestillPurring(Connection &db, int orId)
{
    QSqlQuery q = db.exec(S("update ordre set or_purrekode = or_purrekode - 1, "
                            "or_purredato = or_forfallsdato where or_id = :id and or_purrekode > 0"),
                          {{S("id"), orId}});
    return q.numRowsAffected();
}

int TilbakestillPurringAlle(Connection &db, int purrekode, const QDateTime &purredato)
{
    QSqlQuery q = db.exec(
        S("update ordre set or_purrekode = or_purrekode - 1, or_purredato = or_forfallsdato "
          "where or_purrekode = :kode and or_purrekode > 0 "
          "and date_trunc('milliseconds', or_purredato) = date_trunc('milliseconds', :dato::timestamp)"),
        {{S("kode"), purrekode}, {S("dato"), purredato}});
    return q.numRowsAffected();
}
