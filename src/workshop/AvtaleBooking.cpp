/*
 * Writes, moves, copies and links rows of the table avtalebok, and keeps what hangs on a row in
 * step with it. A move first writes the new times and then calls helpers that read the row back
 * from the database: one cuts the end to the start's day, one passes the start on to the
 * tyre-hotel reservations, one turns an unconfirmed text into a confirmed one. Those helpers
 * therefore have to run after the update and inside the same transaction. The caller supplies the
 * connection; number drawing and confirmation also depend on the global operating mode and
 * session.
 */
#include "AvtaleBooking.h"

#include "Avtalebok.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Maindatamodule.h"
#include "foundation/Sesjon.h"
#include "foundation/SmsKoer.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/prompt.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>

namespace Avtalebok {

namespace {

QString L(const char *s) { return QString::fromUtf8(s); }

// The data module's own counter is used when the connection is the very object it holds as its
// main database. For another connection the number comes from that connection itself, so number
// and row belong to the same database.
int nyttNummer(platform::Connection &c)
{
    if (Maindatamodule && Maindatamodule->dbMain.get() == &c)
        return Maindatamodule->GetID(QStringLiteral("AB_ID"), QStringLiteral("Avtalebok"));
    return NesteLedigId(c, QStringLiteral("AB_ID"), QStringLiteral("Avtalebok"));
}

// Returns the numbers in the order they are to be used. Outside central management one draw
// reserves a consecutive block and the rest is counted up from its first number: a first number of
// 500 and antall 3 give 500, 501 and 502.
QList<int> nyeNumre(platform::Connection &c, int antall)
{
    QList<int> ider;
    const bool hoved = Maindatamodule && Maindatamodule->dbMain.get() == &c;
    if (hoved && Driftsmodus().UlmaroStyrt) {
        // The head office hands out one number at a time.
        for (int i = 0; i < antall; ++i)
            ider << nyttNummer(c);
        return ider;
    }
    const int forste =
        hoved ? Maindatamodule->GetIDs(QStringLiteral("AB_ID"), QStringLiteral("Avtalebok"), antall)
              : NesteLedigIder(c, QStringLiteral("AB_ID"), QStringLiteral("Avtalebok"), antall);
    for (int i = 0; i < antall; ++i)
        ider << forste + i;
    return ider;
}

void erstatt(QString &s, const QString &merke, const QString &med)
{
    s.replace(merke, med, Qt::CaseInsensitive);
}

// Snapshot of one stored appointment. Check funnet before using the rest: for a missing row the
// times are invalid and orId is -1, the same value as for an appointment without an order.
struct Rad
{
    bool funnet = false;
    int orId = -1;
    QDateTime fra, til;
    QString tekst;
};

// Nulls are folded in the query, a missing order to -1 and a missing text to an empty string, so
// callers need no null checks for those two.
Rad lesRad(platform::Connection &c, int abId)
{
    Rad r;
    QSqlQuery q = c.exec(QStringLiteral("select coalesce(ab_or_id, -1), ab_fra, ab_til, "
                                        "coalesce(ab_tekst::text, '') from avtalebok where ab_id = :id"),
                         {{QStringLiteral("id"), abId}});
    if (q.next()) {
        r.funnet = true;
        r.orId = q.value(0).toInt();
        r.fra = q.value(1).toDateTime();
        r.til = q.value(2).toDateTime();
        r.tekst = q.value(3).toString();
    }
    return r;
}

// Works on the stored times, so the new ones must be written before the call. An appointment
// stored as 23:00 to 01:00 gets its end changed to 23:59:59 on the start's day; one that already
// ends within the day causes no update.
void sluttPaaDagen(platform::Connection &c, int abId)
{
    const Rad r = lesRad(c, abId);
    if (!r.funnet)
        return;
    const QDateTime slutt = DagensSlutt(r.fra, r.til);
    if (slutt != r.til)
        c.exec(QStringLiteral("update avtalebok set ab_til = :til where ab_id = :id"),
               {{QStringLiteral("til"), slutt}, {QStringLiteral("id"), abId}});
}

} // namespace

// Example with lunch 690 to 720: start 660 and 120 minutes end at 780 before lunch, the overlap is
// min(780, 720) - max(660, 690) = 30, and the result is 810. For a start at 780 the difference is
// negative, and the outer max turns it into 0 so that a lunch already over doesn't shorten the
// appointment.
int ArbeidstidSlutt(int start, int minutter, int lunchStart, int lunchSlutt)
{
    int slutt = start + minutter;
    if (lunchStart == 0 && lunchSlutt == 0)
        return slutt;
    // The lunch minutes inside [start, start + W) move the end on by as much.
    const int inne = std::max(0, std::min(start + minutter, lunchSlutt) - std::max(start, lunchStart));
    slutt += inne;
    return slutt;
}

// An end on another date is cut even when its clock time is later than the start's: 15:00 to 16:00
// the next day becomes 15:00 to 23:59:59. An end equal to the start is stretched in the same way.
// If either time is invalid there is nothing to compare, and til comes back unchanged.
QDateTime DagensSlutt(const QDateTime &fra, const QDateTime &til)
{
    if (!fra.isValid() || !til.isValid())
        return til;
    if (til.date() != fra.date() || til.time() <= fra.time())
        return QDateTime(fra.date(), QTime(23, 59, 59));
    return til;
}

// The template is taken by value, so the caller's copy stays as it was. The total is written with
// two decimals and a point, 1234.5 as 1234.50. The substitute for an unknown time or date is
// chosen before medAlias is looked at, so it also fills the ordinary placeholders.
QString FyllAvtaleMal(QString mal, double ordretotal, const QString &regnr, const QDateTime &neste,
                      bool medAlias)
{
    const QString total = QString::number(ordretotal, 'f', 2);
    const QString klokken = neste.isValid() ? neste.toString(QStringLiteral("HH:mm")) : L("<ukjent>");
    const QString dato = neste.isValid() ? neste.toString(QStringLiteral("dd.MM.yyyy")) : L("<ukjent>");
    erstatt(mal, QStringLiteral("<ordretotal>"), total);
    erstatt(mal, QStringLiteral("<regnr>"), regnr);
    erstatt(mal, QStringLiteral("<klokken>"), klokken);
    erstatt(mal, QStringLiteral("<avtaledato>"), dato);
    if (medAlias) {
        erstatt(mal, QStringLiteral("<AA00000>"), regnr);
        erstatt(mal, QStringLiteral("<00:00>"), klokken);
        erstatt(mal, QStringLiteral("<00.00.0000>"), dato);
    }
    return mal;
}

// Opens no transaction of its own, so a caller that writes several rows, as SkrivFravaer does,
// wraps the calls in one.
int SettInnAvtale(platform::Connection &c, const NyAvtale &a)
{
    const int id = nyttNummer(c);
    // The text is cut to 255 characters, and coalesce stores an empty text if it arrives as null.
    // A null sms is bound as a null of integer type, which keeps the column empty instead of
    // writing 0.
    c.exec(QStringLiteral(
               "insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til, ab_alarm, ab_tekst, "
               "ab_sms, ab_farge) values (:id, :an, :or, :fra, :til, :alarm, coalesce(:tekst::text, ''), :sms::int, :farge)"),
           {{QStringLiteral("id"), id},
            {QStringLiteral("an"), a.anId},
            {QStringLiteral("or"), a.orId},
            {QStringLiteral("fra"), a.fra},
            {QStringLiteral("til"), a.til},
            {QStringLiteral("alarm"), a.alarm},
            {QStringLiteral("tekst"), a.tekst.left(255)},
            {QStringLiteral("sms"), a.sms.isNull() ? QVariant(QMetaType(QMetaType::Int)) : a.sms},
            {QStringLiteral("farge"), a.farge}});
    return id;
}

QDateTime FirstAppointmentOfOrder(platform::Connection &c, int orId)
{
    const QVariant v = c.scalar(QStringLiteral("select min(ab_fra) from avtalebok where ab_or_id = :id"),
                                {{QStringLiteral("id"), orId}});
    // min() over no rows still returns one row holding null, so the null test is what detects an
    // order without appointments.
    if (!v.isValid() || v.isNull())
        return {};
    return v.toDateTime();
}

// The key is the order number, not or_id, and all reservations carrying that number are updated.
void BookLagringsperioder(platform::Connection &c, int ordrenummer, const QDateTime &fra)
{
    c.exec(QStringLiteral("update dekkhotellreservasjon set dhr_innkallings_id = -1, "
                          "dhr_innkalling_tid = :fra where dhr_or_ordrenr = :nr"),
           {{QStringLiteral("fra"), fra}, {QStringLiteral("nr"), ordrenummer}});
}

// Reads the appointment back, so it must follow the update of the times. A reservation id found in
// the text takes precedence, and the order is then not looked at.
void Lagringsoppfolging(platform::Connection &c, int abId)
{
    const Rad r = lesRad(c, abId);
    if (!r.funnet)
        return;
    // Negative order ids count as no order, so -1 and -10 both give the mark 1.
    const int sms = r.orId < 1 ? 1 : 0;
    if (const auto res = Reservasjonsid(r.tekst)) {
        c.exec(QStringLiteral("update dekkhotellreservasjon set dhr_innkalling_tid = :fra, "
                              "dhr_innkalling_sms = :sms where dhr_id = :id"),
               {{QStringLiteral("fra"), r.fra}, {QStringLiteral("sms"), sms}, {QStringLiteral("id"), *res}});
    } else {
        // The appointment holds or_id while the reservation holds the order number, hence the way
        // through ordre.
        c.exec(QStringLiteral("update dekkhotellreservasjon d set dhr_innkalling_tid = :fra, "
                              "dhr_innkalling_sms = :sms from ordre o where o.or_id = :or "
                              "and d.dhr_or_ordrenr = o.or_ordrenummer"),
               {{QStringLiteral("fra"), r.fra}, {QStringLiteral("sms"), sms}, {QStringLiteral("or"), r.orId}});
    }
}

// The condition on the old text makes repeated calls harmless: once the marker has been replaced,
// a later move finds no match, and the first confirmation keeps its name and time. Other texts are
// left alone.
void ConfirmApp(platform::Connection &c, int abId)
{
    if (!Driftsmodus().UlmaroStyrt)
        return;
    const QString tekst = L("bekreftetavtale av ") + Sesjon().LoginAnNavn + L(" ") +
                          platform::ShopClock::now().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    c.exec(QStringLiteral("update avtalebok set ab_tekst = :tekst where ab_id = :id "
                          "and trim(coalesce(ab_tekst::text, '')) = 'ubekreftetavtale'"),
           {{QStringLiteral("tekst"), tekst.left(255)}, {QStringLiteral("id"), abId}});
}

// When the appointment no longer exists the answer is true, and start and end keep the values the
// caller had put in them.
bool CanMoveApp(platform::Connection &c, int abId, bool checkStart, QDateTime &start,
                QDateTime &end, const QDateTime &newStart)
{
    QSqlQuery q = c.exec(QStringLiteral("select a.ab_fra, a.ab_til, coalesce(a.ab_or_id, -1), o.or_levdato "
                                        "from avtalebok a left join ordre o on o.or_id = a.ab_or_id "
                                        "where a.ab_id = :id"),
                         {{QStringLiteral("id"), abId}});
    if (!q.next())
        return true;
    start = q.value(0).toDateTime();
    end = q.value(1).toDateTime();
    const int orId = q.value(2).toInt();
    // The left join keeps the appointment when it has no order; or_levdato is then null and counts
    // as no delivery time.
    const bool levering = !q.value(3).isNull();
    q.finish();
    if (Driftsmodus().UlmaroStyrt || orId == -1 || orId == -10 || !levering)
        return true;
    // start was overwritten above with the stored value, so the new start is compared with the
    // database and not with what the caller passed in.
    if (checkStart && newStart == start)
        return true;
    platform::showMessage(L("Du kan ikke flytte en avtale som har et avtalt utleveringstidspunkt! Du må i "
                            "så fall fjerne dette utleveringstidspunktet på ordren først!"));
    return false;
}

// The row is written first because the three helper calls at the end each work on it as stored.
void SkrivFlytting(platform::Connection &c, const Flytting &f)
{
    platform::Transaction t(c);
    c.exec(QStringLiteral("update avtalebok set ab_fra = :fra, ab_til = :til, ab_an_id = :an, "
                          "ab_sms = :sms, ab_farge = :farge where ab_id = :id"),
           {{QStringLiteral("fra"), f.fra},
            {QStringLiteral("til"), f.til},
            {QStringLiteral("an"), f.anId},
            {QStringLiteral("sms"), f.sms},
            {QStringLiteral("farge"), f.farge},
            {QStringLiteral("id"), f.abId}});
    // Appointments without an order share the value -1 without belonging together. The test for
    // ab_or_id above 0 keeps them from all being recoloured at once.
    if (f.fargeTilAlle)
        c.exec(QStringLiteral("update avtalebok set ab_farge = :farge where ab_or_id = "
                              "(select ab_or_id from avtalebok where ab_id = :id) and ab_or_id > 0"),
               {{QStringLiteral("farge"), f.farge}, {QStringLiteral("id"), f.abId}});
    sluttPaaDagen(c, f.abId);
    Lagringsoppfolging(c, f.abId);
    ConfirmApp(c, f.abId);
    t.commit();
}

// When the row is missing, false is returned before anything is written, and nyFra and nyTil are
// not touched.
bool LimInn(platform::Connection &c, int abId, int anId, const QDateTime &fra, QDateTime &nyFra,
            QDateTime &nyTil)
{
    platform::Transaction t(c);
    const Rad r = lesRad(c, abId);
    if (!r.funnet)
        return false;
    const qint64 lengde = r.fra.secsTo(r.til);
    c.exec(QStringLiteral("update avtalebok set ab_an_id = :an, ab_fra = :fra, ab_til = :til where ab_id = :id"),
           {{QStringLiteral("an"), anId},
            {QStringLiteral("fra"), fra},
            {QStringLiteral("til"), fra.addSecs(lengde)},
            {QStringLiteral("id"), abId}});
    sluttPaaDagen(c, abId);
    ConfirmApp(c, abId);
    Lagringsoppfolging(c, abId);
    // Read back because sluttPaaDagen may have cut the end: two hours pasted at 23:00 come back as
    // 23:00 to 23:59:59, not 01:00.
    const Rad etter = lesRad(c, abId);
    nyFra = etter.fra;
    nyTil = etter.til;
    t.commit();
    return true;
}

// Moving 10:00 to 11:30 to a start of 13:15 gives a difference of 11700 seconds and an end of
// 14:45. A move to an earlier time gives a negative difference, which the same update handles. The
// cut at the end of the day can still shorten the result.
bool FlyttTil(platform::Connection &c, int abId, const QDateTime &til)
{
    platform::Transaction t(c);
    const Rad r = lesRad(c, abId);
    if (!r.funnet)
        return false;
    // The difference in whole seconds, added on the server to both ends.
    const qint64 d = r.fra.secsTo(til);
    c.exec(QStringLiteral("update avtalebok set ab_fra = ab_fra + make_interval(secs => :d), "
                          "ab_til = ab_til + make_interval(secs => :d) where ab_id = :id"),
           {{QStringLiteral("d"), double(d)}, {QStringLiteral("id"), abId}});
    sluttPaaDagen(c, abId);
    ConfirmApp(c, abId);
    Lagringsoppfolging(c, abId);
    t.commit();
    return true;
}

// The copies fall on the calendar days after the original, weekends included, at the same clock
// times: antall 2 for a Friday gives Saturday and Sunday. They keep employee, order, text and
// colour, while the reminder is set to 0. The list is empty when antall is below 1 or the original
// is missing.
QList<int> KopierFremover(platform::Connection &c, int abId, int antall)
{
    QList<int> ider;
    if (antall < 1)
        return ider;
    platform::Transaction t(c);
    QSqlQuery q = c.exec(QStringLiteral("select ab_an_id, coalesce(ab_or_id, -1), ab_fra, ab_til, ab_tekst::text, "
                                        "ab_farge from avtalebok where ab_id = :id"),
                         {{QStringLiteral("id"), abId}});
    if (!q.next())
        return ider;
    NyAvtale a;
    a.anId = q.value(0).toInt();
    a.orId = q.value(1).toInt();
    const QDateTime fra = q.value(2).toDateTime(), til = q.value(3).toDateTime();
    a.tekst = q.value(4).toString();
    a.farge = q.value(5).isNull() ? 16777215 : q.value(5).toInt();
    a.alarm = 0;
    a.sms = QVariant();
    q.finish();
    // Drawn after the original has been found, so a missing appointment uses up no numbers.
    const QList<int> numre = nyeNumre(c, antall);
    for (int i = 1; i <= antall; ++i) {
        const int id = numre.at(i - 1);
        c.exec(QStringLiteral(
                   "insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til, ab_alarm, ab_tekst, "
                   "ab_farge) values (:id, :an, :or, :fra, :til, 0, :tekst, :farge)"),
               {{QStringLiteral("id"), id},
                {QStringLiteral("an"), a.anId},
                {QStringLiteral("or"), a.orId},
                {QStringLiteral("fra"), fra.addDays(i)},
                {QStringLiteral("til"), til.addDays(i)},
                {QStringLiteral("tekst"), a.tekst},
                {QStringLiteral("farge"), a.farge}});
        ider << id;
    }
    t.commit();
    return ider;
}

// The start is read from the row, so the reservations get the time that is actually stored. With
// an orId of 0 or less just the link is changed and no reservation is booked.
void KnyttTilOrdre(platform::Connection &c, int abId, int orId, int ordrenummer)
{
    platform::Transaction t(c);
    c.exec(QStringLiteral("update avtalebok set ab_or_id = :or where ab_id = :id"),
           {{QStringLiteral("or"), orId}, {QStringLiteral("id"), abId}});
    const Rad r = lesRad(c, abId);
    if (orId > 0 && r.funnet)
        BookLagringsperioder(c, ordrenummer, r.fra);
    t.commit();
}

void SkrivTekst(platform::Connection &c, int abId, const QString &tekst)
{
    c.exec(QStringLiteral("update avtalebok set ab_tekst = :tekst, ab_alarm = 0 where ab_id = :id"),
           {{QStringLiteral("tekst"), tekst.left(255)}, {QStringLiteral("id"), abId}});
}

// The order's address counts if it contains an at sign; otherwise the owner's is fetched through
// or_bileier_id. The left join still gives a row when the order has no owner.
QString AvtaleEpostadresse(platform::Connection &c, int orId)
{
    const QVariant v = c.scalar(
        QStringLiteral("select case when coalesce(o.or_epost::text, '') like '%@%' then o.or_epost::text "
                       "else coalesce(k.ku_epost::text, '') end from ordre o "
                       "left join kunde k on k.ku_id = o.or_bileier_id where o.or_id = :id"),
        {{QStringLiteral("id"), orId}});
    const QString adr = v.toString().trimmed();
    // The query hands over the owner's address unchecked, so the at sign is tested again here.
    return adr.contains(QLatin1Char('@')) ? adr : QString();
}

} // namespace Avtalebok
