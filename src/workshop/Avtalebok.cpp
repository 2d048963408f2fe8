/*
 * Turns the appointment book's rows and settings into hours, display text and SQL. AvtaleSql picks
 * one of two query blocks or joins both; since the blocks share one column order, rows of either
 * kind fit the same AvtaleRad and can be handed to AppointmentTekst. That text ends with the hours
 * from AvtaleTimer, for which LunchStart and LunchSlutt give the break. These rules count in
 * minutes since midnight. Endringssignal alone keeps state between calls: the highest ids it has
 * seen.
 */
#include "Avtalebok.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Sesjon.h"
#include "platform/Conversions.h"
#include "platform/connection.h"
#include "platform/errors.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace Avtalebok {

namespace {
QString L(const char *s) { return QString::fromUtf8(s); }
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

// The lunch is clipped to the appointment: 480 to 960 with lunch 690 to 720 gives 480 - 30 = 450
// minutes, 7.5 hours. From 700 to 800 only 20 minutes overlap, which leaves 80. An appointment
// outside the lunch gives a negative difference, which max turns into 0.
double AvtaleTimer(int start, int end, int lunchStart, int lunchSlutt)
{
    int overlap = 0;
    // Equal or reversed limits count as no lunch; this covers the 0 and 0 of a session without
    // one.
    if (lunchSlutt > lunchStart)
        overlap = std::max(0, std::min(end, lunchSlutt) - std::max(start, lunchStart));
    return double(end - start - overlap) / 60.0;
}

QString AvtaleTimerTekst(int start, int end, int lunchStart, int lunchSlutt)
{
    return QString::number(AvtaleTimer(start, end, lunchStart, lunchSlutt), 'f', 2);
}

// The session holds the time as a fraction of a day. 11:30 is 690 / 1440, which a double cannot
// hold exactly, so the product is rounded; a plain cast could cut it to 689.
int LunchStart()
{
    return int(std::lround(Sesjon().fLunchStart * 1440));
}

int LunchSlutt()
{
    return int(std::lround(Sesjon().fLunchSlutt * 1440));
}

// "Reservasjon: 123, Innkallings Id: 45" gives 123. The second marker is searched for from the end
// of the first, so the length between them cannot be negative.
std::optional<int> Reservasjonsid(const QString &tekst)
{
    const QString a = QStringLiteral("Reservasjon: ");
    const QString b = QStringLiteral(", Innkallings Id: ");
    const int i = tekst.indexOf(a);
    if (i < 0)
        return std::nullopt;
    const int j = tekst.indexOf(b, i + a.size());
    if (j < 0)
        return std::nullopt;
    bool ok = false;
    const int id = tekst.mid(i + a.size(), j - i - a.size()).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

// The same two names are tested in SQL by kVente and kVenteIder; a change here has to be made
// there too, or the book and its query disagree on what a holding column is.
bool ErVentekolonne(const QString &ansattNavn)
{
    const QString n = ansattNavn.toUpper();
    return n.startsWith(QStringLiteral("VENTEORDRE")) || n == L("OPPFØLGING");
}

// Qt numbers Monday 1 to Sunday 7, so Sunday gives 7 % 7 + 1 = 1, Monday 2 and Saturday 7.
int AtDag(const QDate &d)
{
    return d.dayOfWeek() % 7 + 1;
}

Kapasitet DagKapasitet(platform::Connection &c, const QDate &dag, const QString &avdeling)
{
    Kapasitet k;
    // Appended to both queries, so each must have ansatt in its from list and bind :avdeling. An
    // empty name makes the first half true and turns the filter off.
    const QString avd = QStringLiteral(
        " and (coalesce(:avdeling::text, '') = '' or an_ra_id in "
        "(select ra_id from regnskapsavdeling where lower(ra_navn::text) = lower(:avdeling::text)))");
    const QVariant tot = c.scalar(
        QStringLiteral("select sum(extract(epoch from at_slutt - at_start) / 3600.0 - "
                       "(case when extract(epoch from at_slutt - at_start) / 3600.0 < 5 then 0 "
                       "else 0.5 end))::float8 TotTid\n"
                       "from arbeidstid, ansatt where at_an_id = an_id and an_mekaniker = 1 "
                       "and at_dag = :Dag") +
            avd,
        {{QStringLiteral("Dag"), AtDag(dag)}, {QStringLiteral("avdeling"), avdeling}});
    k.total = tot.toDouble();
    // An appointment belongs to the day it starts on and counts with its full length; one that
    // starts at the next midnight belongs to the next day.
    const QDateTime fra(dag, QTime(0, 0));
    const QVariant brukt = c.scalar(
        QStringLiteral("select sum(extract(epoch from ab_til - ab_fra) / 3600.0)::float8\n"
                       "from avtalebok join ansatt on an_id = ab_an_id\n"
                       "where ab_fra >= :fraDato and ab_fra < :tilDato") +
            avd,
        {{QStringLiteral("fraDato"), fra},
         {QStringLiteral("tilDato"), fra.addDays(1)},
         {QStringLiteral("avdeling"), avdeling}});
    k.brukt = brukt.toDouble();
    return k;
}

QString KapasitetTekst(const Kapasitet &k)
{
    auto f = [](double v) { return QString::number(v, 'f', 2); };
    return L("Totalt i dag: ") + f(k.total) + L("   ") + L("Brukt tid: ") + f(k.brukt) +
           L("   ") + L("Ledige timer: ") + f(k.ledig());
}

// Both marks start at -1, so the first check that reads 0 or more reports a change.
bool Endringssignal::Sjekk(platform::Connection &c)
{
    // The local copies begin at the stored marks, so a query that fails or gives null compares as
    // equal.
    int ab = iMaksAbId;
    int st = iMaksStId;
    try {
        const QVariant v = c.scalar(
            QStringLiteral("select LI_NESTEID from LEDIGID where upper(LI_NAVN::text) = 'AB_ID'"));
        if (v.isValid() && !v.isNull())
            ab = v.toInt();
    } catch (const std::exception &) {
        // Unreadable: as before.
    }
    try {
        const QVariant v = c.scalar(QStringLiteral("select coalesce(max(st_id), 0) from stempling"));
        if (v.isValid() && !v.isNull())
            st = v.toInt();
    } catch (const std::exception &) {
    }
    const bool endret = ab > iMaksAbId || st > iMaksStId;
    if (endret) {
        // max keeps a mark from falling: with 100 and 50 stored, a reading of 99 and 51 reports a
        // change and stores 100 and 51.
        iMaksAbId = std::max(ab, iMaksAbId);
        iMaksStId = std::max(st, iMaksStId);
    }
    return endret;
}

int ServerMinutt(platform::Connection &c)
{
    try {
        const QVariant v = c.scalar(QStringLiteral(
            "select (extract(epoch from statement_timestamp()::timestamp::time) / 60)::int8"));
        if (v.isValid() && !v.isNull())
            return int(std::floor(v.toDouble()));
    } catch (const std::exception &) {
    }
    return -1;
}

Modus GjeldendeModus()
{
    if (Driftsmodus().DekkInstalled)
        return Modus::Dekk;
    if (Driftsmodus().TovrikInstalled)
        return Modus::Tovrik;
    return Modus::Standard;
}

// Puts the text together from the top: vehicle and customer, order number, car, delivery time,
// free text, and last the clock times with the hours. The mode decides the form of the head and
// where the customer's name goes.
QString AppointmentTekst(const AvtaleRad &r, Modus modus, int lunchStart, int lunchSlutt)
{
    const bool tovrik = modus == Modus::Tovrik;
    QString t;
    const QString regnr = r.regnr.trimmed();
    // A location counts only together with a registration number, so the branches below never show
    // one alone.
    const QString lok = regnr.isEmpty() ? QString() : r.lokasjon.trimmed();
    // Rows without an order show their own text in place of the order's parts; the line with the
    // times still follows.
    if (r.orId == -1 || r.orId == -10) {
        t = r.tekst;
    } else {
        if (modus == Modus::Dekk) {
            t = L("(") + regnr + L(" ") + lok + L(") ") + r.kuNavn + L(",");
        } else if (!r.fritekst.isEmpty()) {
            // Free text that already names the registration number, in either case of letters,
            // gets no head, so the number is not shown twice. The customer's name goes with the
            // head, except in Tovrik mode, where it comes last.
            if (regnr.isEmpty() || !r.fritekst.contains(regnr, Qt::CaseInsensitive)) {
                if (!lok.isEmpty())
                    t = L("(") + regnr + L(" ") + lok + L(") ") + r.kuNavn;
                else if (tovrik)
                    t = L("(") + regnr + L(") ");
                else
                    t = L("(") + regnr + L(") ") + r.kuNavn;
            }
        } else if (!regnr.isEmpty()) {
            t = lok.isEmpty() ? regnr + L(" ") + r.kuNavn : regnr + L(" ") + lok + L(" ") + r.kuNavn;
        } else {
            t = r.kuNavn;
        }
        t += L(" ") + L("Ordrenr. ") + r.ordrenummer + L(",  ");
        if (!tovrik)
            t += Conversions::FiksBilInfo(r.bilInfo);
        if (r.levdato.isValid())
            t += kCrLf + L("Leveringstidspunkt: ") + r.levdato.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        // Outside Tovrik mode a blank order number or 0 takes the offer's free text, another
        // number the order's.
        if (tovrik)
            t += r.fritekst + kCrLf + r.kuNavn;
        else if (r.ordrenummer.trimmed().isEmpty() || r.ordrenummer.trimmed() == L("0"))
            t += kCrLf + r.tilbudFritekst;
        else
            t += kCrLf + r.fritekst;
    }
    // With a lunch from 11:30 to 12:00 this line reads "08:00 til 16:00 (7.50 tim.)".
    const int s = r.fra.time().hour() * 60 + r.fra.time().minute();
    const int e = r.til.time().hour() * 60 + r.til.time().minute();
    t += kCrLf + r.fra.toString(QStringLiteral("HH:mm")) + L(" til ") +
         r.til.toString(QStringLiteral("HH:mm")) + L(" (") +
         AvtaleTimerTekst(s, e, lunchStart, lunchSlutt) + L(" tim.)");
    return t;
}

namespace {

// Columns every block returns, in this order.
const char *const kFelles = R"(
  left join kunde k on k.ku_id = coalesce(o.or_bileier_id, o.or_ku_id)
  left join bilmodell bd on bd.bd_id = o.or_bd_id
  left join bilmerke bm on bm.bm_id = bd.bd_bm_id
  left join tovrik tv on tv.system_id = o.or_tovriksystemid)";

// The arguments are the expressions for start, end and text; the rest is fixed, because union all
// pairs columns by position. A column added here must be added at the same place in
// StemplingBlokk. The inner join leaves out employees whose an_sluttet is neither null nor 0.
// innstemplet compares st_or_id with or_ordrenummer, since clock entries hold the order number and
// not or_id.
QString kolonner(const QString &fra, const QString &til, const QString &tekst)
{
    return QStringLiteral(
               "select a.ab_id, a.ab_an_id, a.ab_or_id, %1 ab_fra, %2 ab_til, a.ab_alarm,\n"
               "  %3 ab_tekst, a.ab_sms, coalesce(a.ab_farge, 16777215) ab_farge, an.an_navn::text an_navn,\n"
               "  o.or_bilregnr::text or_bilregnr, k.ku_navn::text ku_navn, o.or_ordrenummer,\n"
               "  o.or_fakturanr, o.or_levdato, o.or_status,\n"
               "  left(o.or_fritekst::text, 500) or_fritekst,\n"
               "  left(o.or_tilbudfritekst::text, 500) or_tilbudfritekst,\n"
               "  coalesce(trim(coalesce(tv.carmake::text, bm.bm_navn::text, '') || ' ' ||\n"
               "    coalesce(tv.carmodel::text, tv.cartype::text, bd.bd_navn::text, '')), '') bilinfo,\n"
               "  (select r.dhr_dhl_id::text from dekkhotellreservasjon r\n"
               "     join dekkhotellavtale h on h.dha_id = r.dhr_dha_id\n"
               "    where h.dha_regnr = o.or_bilregnr and h.dha_status < 3 and r.dhr_status < 4\n"
               "    order by r.dhr_id desc limit 1) lokasjon,\n"
               "  exists (select 1 from stempling s where s.st_or_id = o.or_ordrenummer\n"
               "           and s.st_stopp is null) innstemplet\n"
               "from avtalebok a\n"
               "  join ansatt an on an.an_id = a.ab_an_id and coalesce(an.an_sluttet, 0) = 0\n")
        .arg(fra, til, tekst);
}

// Holds a % of its own, so it is joined on after kolonner has filled in its placeholders.
const char *const kVente =
    "(upper(an.an_navn::text) like 'VENTEORDRE%' or upper(an.an_navn::text) = 'OPPFØLGING')";
// The few holding columns first, so that their appointments are read by the employee's
// index rather than by a walk through the whole book.
const char *const kVenteIder =
    " and a.ab_an_id = any(array(select v.an_id from ansatt v where "
    "upper(v.an_navn::text) like 'VENTEORDRE%' or upper(v.an_navn::text) = 'OPPFØLGING'))";

} // namespace

QString AvtaleBlokk()
{
    // The date shown plus the stored time of day: an appointment stored on 3 March 09:30 comes out
    // as 10 March 09:30 when :fraDato is 10 March.
    const QString flytt = QStringLiteral("(cast(:fraDato as timestamp)::date + a.ab_fra::time)");
    const QString flyttTil = QStringLiteral("(cast(:fraDato as timestamp)::date + a.ab_til::time)");
    const QString emp = QStringLiteral("a.ab_an_id between :FraAnId and :TilAnId");
    QString s;
    // Holding columns: the open orders' appointments, on the day shown.
    s += kolonner(flytt, flyttTil, QStringLiteral("a.ab_tekst::text")) +
         QStringLiteral("  join ordre o on o.or_id = a.ab_or_id") + L(kFelles) +
         QStringLiteral("\nwhere ") + L(kVente) + L(kVenteIder) +
         QStringLiteral(" and o.or_status < 3 and ") + emp;
    // Holding columns: free-text appointments, on the day shown.
    s += QStringLiteral("\nunion all\n") +
         kolonner(flytt, flyttTil, QStringLiteral("a.ab_tekst::text")) +
         QStringLiteral("  left join ordre o on false") + L(kFelles) + QStringLiteral("\nwhere ") +
         L(kVente) + L(kVenteIder) + QStringLiteral(" and a.ab_or_id = -1 and ") + emp;
    // Every other column: the appointments of the span.
    s += QStringLiteral("\nunion all\n") +
         kolonner(QStringLiteral("a.ab_fra"), QStringLiteral("a.ab_til"),
                  QStringLiteral("a.ab_tekst::text")) +
         QStringLiteral("  left join ordre o on o.or_id = a.ab_or_id") + L(kFelles) +
         QStringLiteral("\nwhere not ") + L(kVente) +
         QStringLiteral(" and a.ab_fra >= :fraDato and a.ab_fra < :tilDato and ") + emp;
    return s;
}

// Clock entries in the shape of appointment rows: st_id stands in ab_id, the job's article in
// ab_tekst and ku_navn, and or_status is fixed at -10. An open entry ends at the server's present
// time, so it grows from one read to the next. An entry whose order is not found gets ab_or_id -1,
// and AppointmentTekst then shows the article text alone.
QString StemplingBlokk()
{
    return QStringLiteral(
        "select s.st_id ab_id, s.st_an_id ab_an_id, coalesce(o.or_id, -1) ab_or_id,\n"
        "  s.st_start ab_fra, coalesce(s.st_stopp, statement_timestamp()::timestamp) ab_til,\n"
        "  0::smallint ab_alarm, (coalesce(s.st_va_id::text, '') || ' - ' || coalesce(v.va_navn::text, '')) ab_tekst,\n"
        "  0 ab_sms, (case s.st_type_id when 1 then 15780518 when 2 then 12632256 else 16777215 end) ab_farge,\n"
        "  an.an_navn::text an_navn, o.or_bilregnr::text or_bilregnr,\n"
        "  (coalesce(s.st_va_id::text, '') || ' - ' || coalesce(v.va_navn::text, '')) ku_navn,\n"
        "  o.or_ordrenummer, o.or_fakturanr, o.or_levdato, -10 or_status,\n"
        "  ''::text or_fritekst, ''::text or_tilbudfritekst, ''::text bilinfo, null::text lokasjon,\n"
        "  false innstemplet\n"
        "from stempling s\n"
        "  join ansatt an on an.an_id = s.st_an_id and coalesce(an.an_sluttet, 0) = 0\n"
        "  left join ordre o on o.or_ordrenummer = s.st_or_id\n"
        "  left join vare v on v.va_id = s.st_va_id\n"
        "where s.st_start >= :fraDato and s.st_start < :tilDato\n"
        "  and s.st_an_id between :FraAnId and :TilAnId");
}

QString AvtaleSql(Visning v)
{
    switch (v) {
    case Visning::Stemplinger:
        return StemplingBlokk();
    case Visning::Begge:
        // In the joined result ab_id is no unique key, as one half carries st_id in it.
        return StemplingBlokk() + QStringLiteral("\nunion all\n") + AvtaleBlokk();
    case Visning::Avtaler:
        break;
    }
    return AvtaleBlokk();
}

QString AvdelingsListe(const QStringList &navn)
{
    // A control character as separator lets a department name hold commas or spaces and still be
    // one name.
    return navn.join(QChar(0x1f));
}

// The window starts at the server's present moment, not at midnight. The filters are independent
// of each other: an ONLINE order with the text "bekreftetavtale" counts both as confirmed and as
// web, so the three counts need not add up to the total.
Antall SentralAntall(platform::Connection &c, int dager)
{
    Antall a;
    QSqlQuery q = c.exec(
        QStringLiteral(
            "select count(*),\n"
            "  count(*) filter (where ab.ab_tekst = 'ubekreftetavtale'),\n"
            "  count(*) filter (where ab.ab_tekst::text like 'bekreftetavtale%'\n"
            "    or (ab.ab_or_id = -1 and coalesce(ab.ab_tekst::text, '') <> '')\n"
            "    or (ab.ab_or_id <> -1 and coalesce(ab.ab_tekst::text, '') = ''\n"
            "        and coalesce(o.or_tovriksystemid::text, '') = '')),\n"
            "  count(*) filter (where ab.ab_or_id <> -1 and upper(o.or_tovriksystemid::text) = 'ONLINE')\n"
            "from avtalebok ab left join ordre o on o.or_id = ab.ab_or_id\n"
            "where ab.ab_fra between statement_timestamp()::timestamp\n"
            "  and statement_timestamp()::timestamp + make_interval(days => :dager)"),
        {{QStringLiteral("dager"), dager}});
    if (q.next()) {
        a.totalt = q.value(0).toInt();
        a.ubekreftede = q.value(1).toInt();
        a.bekreftede = q.value(2).toInt();
        a.web = q.value(3).toInt();
    }
    return a;
}

} // namespace Avtalebok
