/*
 * Carries out commands on existing appointments, registers absence and finds what is to be printed
 * for a day. Deleting an appointment or a recall also clears the recall fields of the tyre-hotel
 * reservations, in the same transaction. Absence is built in steps: the working day gives the
 * hours, these give one row per calendar day, and the rows are stored through SettInnAvtale. The
 * two lists for a day share one query builder and one parameter builder, which must be given the
 * same department filter.
 */
#include "AvtaleKommandoer.h"

#include "Avtalebok.h"
#include "AvtaleBooking.h"
#include "platform/connection.h"
#include "platform/errors.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace Avtalebok {

namespace {

QString L(const char *s) { return QString::fromUtf8(s); }

// Minutes count from midnight, so 480 gives 08:00.
QDateTime paaDag(const QDate &d, int minutt)
{
    return QDateTime(d, QTime(0, 0)).addSecs(qint64(minutt) * 60);
}

// 07:30 gives 450 and seconds are dropped. Midnight gives 0, so -1 remains free to mean no time.
int minuttAv(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return -1;
    const QTime t = v.toDateTime().time();
    return t.hour() * 60 + t.minute();
}

// The day's orders and their appointments outside the holding columns, with the
// department of the employee when a filter is set. `kolonner` is the select list.
QString dagensUtvalg(const QString &kolonner, const QString &tillegg, const Avdelingsfilter &avd)
{
    QString sql = QStringLiteral("select ") + kolonner +
                  QStringLiteral(" from ordre o join avtalebok a on a.ab_or_id = o.or_id "
                                 "join ansatt an on an.an_id = a.ab_an_id ") +
                  tillegg;
    // The placeholder avd exists just in this branch, and dagensParametre binds it under the same
    // condition. The names travel as one string separated by character 31 and are compared in
    // lower case.
    if (!avd.alle)
        sql += QStringLiteral(" join regnskapsavdeling ra on ra.ra_id = an.an_ra_id "
                              "and lower(ra.ra_navn::text) = any(string_to_array(lower(:avd::text), chr(31)))");
    // The text ends inside the where clause, so callers can append further conditions with "and"
    // or an order by. Both name patterns are upper case to match the upper() around the name.
    sql += L(" where o.or_status = 2 and a.ab_fra > :fra and a.ab_fra < :til "
             "and upper(an.an_navn::text) not like '%VENTEORDRE%' "
             "and upper(an.an_navn::text) not like '%OPPFØLGING%'");
    return sql;
}

// The upper limit is midnight of the following day, and the query compares with less than, so the
// next day's appointments stay out.
QVariantMap dagensParametre(const QDate &dag, const Avdelingsfilter &avd)
{
    QVariantMap p{{QStringLiteral("fra"), QDateTime(dag, QTime(0, 0))},
                  {QStringLiteral("til"), QDateTime(dag.addDays(1), QTime(0, 0))}};
    if (!avd.alle)
        p.insert(QStringLiteral("avd"), AvdelingsListe(avd.navn));
    return p;
}

} // namespace

void SettFarge(platform::Connection &c, int abId, int farge, bool heleOrdren)
{
    platform::Transaction t(c);
    c.exec(QStringLiteral("update avtalebok set ab_farge = :farge where ab_id = :id"),
           {{QStringLiteral("farge"), farge}, {QStringLiteral("id"), abId}});
    // Rows without an order share the value -1, and the test above 0 prevents them from being
    // coloured as if they were one order.
    if (heleOrdren)
        c.exec(QStringLiteral("update avtalebok set ab_farge = :farge where ab_or_id = "
                              "(select ab_or_id from avtalebok where ab_id = :id) and ab_or_id > 0"),
               {{QStringLiteral("farge"), farge}, {QStringLiteral("id"), abId}});
    t.commit();
}

// If several rows carry the same colour code, the one sorted first decides. An unknown colour or a
// null text gives a null string.
QString FargeSms(platform::Connection &c, int farge)
{
    const QVariant v = c.scalar(QStringLiteral("select af_sms::text from avtalefarger where af_fargekode = :f "
                                               "order by af_sortering limit 1"),
                                {{QStringLiteral("f"), farge}});
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// The comparison is strict, so passing an appointment's own start finds the one after it and not
// itself.
QDateTime NesteAvtale(platform::Connection &c, int orId, const QDateTime &etter)
{
    const QVariant v = c.scalar(QStringLiteral("select min(ab_fra) from avtalebok where ab_or_id = :o and ab_fra > :t"),
                                {{QStringLiteral("o"), orId}, {QStringLiteral("t"), etter}});
    return v.isValid() && !v.isNull() ? v.toDateTime() : QDateTime();
}

// Rows whose ab_alarm is 2 are left untouched. The coalesce is needed because null <> 2 is not
// true in SQL, and rows with an empty alarm would otherwise be skipped.
void SettSmsVarsling(platform::Connection &c, int abId, bool paa)
{
    c.exec(QStringLiteral("update avtalebok set ab_sms = :v, ab_alarm = :v where ab_id = :id "
                          "and coalesce(ab_alarm, 0) <> 2"),
           {{QStringLiteral("v"), paa ? 1 : 0}, {QStringLiteral("id"), abId}});
}

// The reservations are found by order number if there is one, otherwise by the reservation id in
// the text the caller passes along.
void SlettAvtale(platform::Connection &c, const Sletting &s)
{
    platform::Transaction t(c);
    if (s.ordrenummer > 0) {
        c.exec(QStringLiteral("update dekkhotellreservasjon set dhr_innkallings_id = null, "
                              "dhr_innkalling_tid = null where dhr_or_ordrenr = :nr"),
               {{QStringLiteral("nr"), s.ordrenummer}});
    } else if (const std::optional<int> r = Reservasjonsid(s.tekst)) {
        c.exec(QStringLiteral("update dekkhotellreservasjon set dhr_innkallings_id = null, "
                              "dhr_innkalling_tid = null where dhr_id = :id"),
               {{QStringLiteral("id"), *r}});
    }
    // The check on orId keeps a value of -1 from deleting every appointment that has no order.
    // slettOrdre takes effect solely together with alleOrdrensAvtaler, and the order row stays,
    // with its status changed to 6.
    if (s.alleOrdrensAvtaler && s.orId > 0) {
        c.exec(QStringLiteral("delete from avtalebok where ab_or_id = :o"), {{QStringLiteral("o"), s.orId}});
        if (s.slettOrdre)
            c.exec(QStringLiteral("update ordre set or_status = 6 where or_id = :o"),
                   {{QStringLiteral("o"), s.orId}});
    }
    // Covers the single appointment, and matches nothing if the row went with the rest of the
    // order above.
    c.exec(QStringLiteral("delete from avtalebok where ab_id = :id"), {{QStringLiteral("id"), s.abId}});
    t.commit();
}

// Surrounding spaces are accepted, so " 42 " gives 42, while an empty answer, "-3" and "4a" give
// no value.
std::optional<int> Innkallingsid(const QString &svar)
{
    static const QRegularExpression heltall(QStringLiteral("^[0-9]+$"));
    const QString s = svar.trimmed();
    if (!heltall.match(s).hasMatch())
        return std::nullopt;
    // Digits alone don't guarantee a usable number: 99999999999 passes the pattern but doesn't fit
    // an int.
    bool ok = false;
    const int id = s.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

int SlettInnkalling(platform::Connection &c, int innkallingsId)
{
    platform::Transaction t(c);
    // The recall writes CR LF after the id: "7" must not take recall 70's appointments.
    QSqlQuery q = c.exec(QStringLiteral("delete from avtalebok where ab_tekst::text ~ "
                                        "('Innkallings Id: ' || :id::text || '([^0-9]|$)')"),
                         {{QStringLiteral("id"), innkallingsId}});
    // Has to be read before finish(), since an inactive query reports -1 rows.
    const int n = q.numRowsAffected();
    q.finish();
    c.exec(QStringLiteral("update dekkhotellreservasjon set dhr_innkallings_id = null, "
                          "dhr_innkalling_tid = null where dhr_innkallings_id = :id"),
           {{QStringLiteral("id"), innkallingsId}});
    t.commit();
    return n;
}

// The last case leaves the switch and shares the return below it, so the function also has a
// result for a value outside the enumeration.
QString FravaerTekst(Fravaer f)
{
    switch (f) {
    case Fravaer::Ferie:
        return L("Ferie");
    case Fravaer::Syk:
        return L("Syk");
    case Fravaer::Kurs:
        break;
    }
    return L("Kurs / annet fritak fra arbeid");
}

int FravaerFarge(Fravaer f)
{
    switch (f) {
    case Fravaer::Ferie:
        return 11463876;
    case Fravaer::Syk:
        return 6711039;
    case Fravaer::Kurs:
        break;
    }
    return 8969207;
}

// Spans all the employee's rows, from the earliest start to the latest end: 07:00 to 15:00 and
// 09:00 to 17:00 give 420 and 1020.
void Arbeidsdag(platform::Connection &c, int anId, int &start, int &slutt)
{
    start = -1;
    slutt = -1;
    QSqlQuery q = c.exec(QStringLiteral("select at_start, at_slutt from arbeidstid where at_an_id = :an"),
                         {{QStringLiteral("an"), anId}});
    while (q.next()) {
        const int s = minuttAv(q.value(0));
        const int e = minuttAv(q.value(1));
        // A row with no start, or one at 00:00, is skipped whole, so its end doesn't count either.
        if (s <= 0)
            continue;
        if (start < 0 || s < start)
            start = s;
        if (e > slutt)
            slutt = e;
    }
    // If either limit is missing both are replaced, so a known start is never paired with the
    // default end.
    if (start < 0 || slutt < 0) {
        start = 8 * 60;
        slutt = 16 * 60;
    }
}

// The formats are tried in order and the first that fits wins; if none does, the result is
// invalid.
QDateTime LesDatoKlokke(const QString &tekst)
{
    const QString t = tekst.simplified();
    for (const char *f : {"d.M.yyyy H:mm", "d.M.yyyy H:mm:ss", "d.M.yy H:mm", "d.M.yyyy H.mm"}) {
        const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(f));
        if (d.isValid()) {
            // Qt places a two-digit year in the 1900s: "5.3.25 9:30" is read as 1925, and adding
            // 100 years gives 2025.
            if (QString::fromLatin1(f).contains(QLatin1String("yy ")) && d.date().year() < 2000)
                return d.addYears(100);
            return d;
        }
    }
    return QDateTime();
}

// With a working day of 480 to 960, Monday 12:00 to Wednesday 10:00 becomes Monday 12:00 to 16:00,
// Tuesday 08:00 to 16:00 and Wednesday 08:00 to 10:00. Within a single day the two given times are
// used as they are. Invalid times or an end date before the start date give no rows.
QList<Fravaersrad> Fravaersdager(const QDateTime &fra, const QDateTime &til, int dagStart, int dagSlutt)
{
    QList<Fravaersrad> rader;
    if (!fra.isValid() || !til.isValid() || til.date() < fra.date())
        return rader;
    for (QDate d = fra.date(); d <= til.date(); d = d.addDays(1)) {
        Fravaersrad r;
        r.fra = d == fra.date() ? fra : paaDag(d, dagStart);
        r.til = d == til.date() ? til : paaDag(d, dagSlutt);
        rader << r;
    }
    return rader;
}

// All days are written in one transaction, and the returned numbers follow the order of rader.
QList<int> SkrivFravaer(platform::Connection &c, int anId, Fravaer f, const QList<Fravaersrad> &rader)
{
    QList<int> ider;
    platform::Transaction t(c);
    for (const Fravaersrad &r : rader) {
        NyAvtale a;
        a.anId = anId;
        a.orId = -1;
        a.fra = r.fra;
        a.til = r.til;
        a.alarm = 0;
        a.tekst = FravaerTekst(f);
        a.farge = FravaerFarge(f);
        ider << SettInnAvtale(c, a);
    }
    t.commit();
    return ider;
}

// For one employee each column is a day, and the first column is dato itself: five columns from 3
// March end on 7 March. Fewer than one column is treated as one. The locale is fixed so that day
// and month names are Norwegian on any machine.
QString Utskriftstittel(bool alle, const QString &ansatt, const QDate &dato, int kolonner)
{
    const QLocale nb(QLocale::NorwegianBokmal, QLocale::Norway);
    const QString format = QStringLiteral("dddd d MMMM yyyy");
    QString t = L("Avtalebok for ");
    if (alle)
        return t + L("alle mekanikere ") + nb.toString(dato, format);
    return t + ansatt + L(" fra ") + nb.toString(dato, format) + L(" til ") +
           nb.toString(dato.addDays(std::max(1, kolonner) - 1), format);
}

// Sorted by start, so an order takes the place of its first appointment that day.
QList<int> DagensArbeidsordrer(platform::Connection &c, const QDate &dag, const Avdelingsfilter &avd)
{
    QList<int> ider;
    QSqlQuery q = c.exec(dagensUtvalg(QStringLiteral("o.or_id, a.ab_fra"), QString(), avd) +
                             QStringLiteral(" order by a.ab_fra, o.or_id"),
                         dagensParametre(dag, avd));
    while (q.next()) {
        const int id = q.value(0).toInt();
        // An order with two appointments that day prints once.
        if (!ider.contains(id))
            ider << id;
    }
    return ider;
}

QList<DekkhotellPar> DagensDekkhotell(platform::Connection &c, const QDate &dag, const Avdelingsfilter &avd)
{
    QList<DekkhotellPar> par;
    // The extra joins go in ahead of the department join, and the status conditions continue the
    // where clause that dagensUtvalg leaves open.
    QSqlQuery q = c.exec(dagensUtvalg(QStringLiteral("dha.dha_id, dhr.dhr_id, a.ab_fra"),
                                      QStringLiteral("join dekkhotellreservasjon dhr on dhr.dhr_or_ordrenr = "
                                                     "o.or_ordrenummer join dekkhotellavtale dha on "
                                                     "dha.dha_id = dhr.dhr_dha_id"),
                                      avd) +
                             QStringLiteral(" and dhr.dhr_status < 3 and dha.dha_status < 3 "
                                            "order by a.ab_fra, dha.dha_id, dhr.dhr_id"),
                         dagensParametre(dag, avd));
    // The key is the pair of agreement and reservation, so an agreement with two reservations on
    // the order still gives two entries.
    QSet<QPair<int, int>> sett;
    while (q.next()) {
        // An order with two appointments that day prints its documents once.
        const QPair<int, int> k(q.value(0).toInt(), q.value(1).toInt());
        if (sett.contains(k))
            continue;
        sett.insert(k);
        par << DekkhotellPar{k.first, k.second};
    }
    return par;
}

} // namespace Avtalebok
