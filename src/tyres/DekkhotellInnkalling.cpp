/*
 * Calls in customers with stored tyres: picks the reservations, finds each a free time and writes
 * the appointment. Bestill walks the rows of the InnkallingSql statement and returns a Rad for
 * each reservation that got a slot, held in avtalebok by a placeholder with ab_or_id -10. After
 * that SkrivRad turns a placeholder into the real appointment, or SlettPlassholdere removes it;
 * PlassholderId ties these steps together. The remaining functions choose the channel and make the
 * appointment, SMS and mail merge texts from a Rad.
 */
#include "tyres/DekkhotellInnkalling.h"
#include "foundation/SmsKoer.h"
#include "platform/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/errors.h"

#include <QSqlQuery>
#include <QStringEncoder>

using platform::Connection;
using platform::Transaction;

namespace DekkhotellInnkalling {

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// A time of day that counts as set: neither missing nor 00:00.
bool satt(const QTime &t)
{
    // An invalid QTime also differs from 00:00, so both tests are needed. As a result midnight
    // cannot be given as a limit of its own.
    return t.isValid() && t != QTime(0, 0);
}

// The null keeps its time type, so an unset break is still bound as a time parameter.
QVariant tidEllerNull(const QTime &t)
{
    return satt(t) ? QVariant(t) : QVariant(QMetaType::fromType<QTime>());
}

// The quoted aliases are the names Bestill reads and SorteringsFelt may sort by, so a renamed
// column must be changed there too. A reservation with dhr_innkallings_id set is left out;
// SkrivRad sets it, which keeps a customer from being called in twice for the same reservation.
// :dhr_ider is a comma-separated list of reservation numbers. Vehicle data is optional through the
// left joins, while the customer, the invoice owner and their postal places must exist.
const char *const kInnkalling =
    R"(select kunde.ku_id "Kundenr", a.dha_biltype "BilType", a.dha_fritekst "AvtaleFritekst",
  kunde.ku_navn "Navn", kunde.ku_adresse1 "Besoksadresse", kunde.ku_adresse2 "Postadresse",
  a.dha_innkallingtype "InnkallingType",
  replace(coalesce(a.dha_innkalling_mobil, '')::text, ' ', '') "SmsMobil",
  a.dha_innkalling_epost "Epost", trim(bm.bm_navn::text) "Bilmerke",
  trim(tg.tg_modellnavn::text) "Bilmodell", tg.tg_mg_id "Gruppe", kunde.ku_po_id "Postnr",
  po.po_navn "Poststed", kunde.ku_fakt_eier_id "KundeEier",
  coalesce(trim(a.dha_regnr::text), '<ikke angitt>') "Regnr", a.dha_dato "Avtaledato",
  r.dhr_av_ku_id, r.dhr_dato_inn "Mottattdato", r.dhr_deres_ref, r.dhr_dhl_id "Lokasjon",
  r.dhr_fritekst "Fritekst", a.dha_id "Avtalenr", r.dhr_id "Reservasjonsnr",
  r.dhr_or_ordrenr "Ordrenummer", eier.ku_navn "KundeEierNavn", eier.ku_adresse1 "KundeEierAdr1",
  eier.ku_adresse2 "KundeEierAdr2", eier.ku_po_id "KundeEierPostnr", epo.po_navn "KundeEierPoststed"
from dekkhotellavtale a
join dekkhotellreservasjon r on r.dhr_dha_id = a.dha_id
join kunde on kunde.ku_id = a.dha_ku_id
join poststed po on po.po_id = kunde.ku_po_id
join kunde eier on eier.ku_id = kunde.ku_fakt_eier_id
join poststed epo on epo.po_id = eier.ku_po_id
left join motorvogn mv on mv.mv_regnr = a.dha_regnr
left join motorvogndb.typegodkjenning tg on tg.tg_id = mv.mv_tg_id
left join bilmerke bm on bm.bm_typegodmerkeid = tg.tg_merkekode
where a.dha_status < 3 and r.dhr_status < 3 and a.dha_innkalling = 1
  and r.dhr_innkallings_id is null
  and exists (select 1 from dekkhotelldekk w where w.dhd_dhr_id = r.dhr_id and w.dhd_sommer = 0)
  and r.dhr_id = any(string_to_array(:dhr_ider::text, ',')::int[])
  and {{filter}}
{{sortering}})";

// Sorts studded tyres first. The flag comes from the agreement's second newest reservation: with
// reservations 10, 14 and 20 the tyres of 14 are looked at. If that one has no studded tyre with
// dhd_sommer 0, dha_pigg and then dhr_pigg decide. The text ends in a comma, so a sort column must
// follow.
const char *const kVaarRekkefolge =
    "order by coalesce((select dhd_pigg from DEKKHOTELLDEKK dhd1, DEKKHOTELLRESERVASJON dhr1 "
    "where dhd1.DHD_SOMMER = 0 and dhd1.DHD_PIGG = 1 and dhd1.DHD_DHR_ID = dhr1.DHR_ID and "
    "dhr1.DHR_DHA_ID = DHA_ID and dhr1.DHR_ID = (select max(dhr_id) from dekkhotellreservasjon dr2 "
    "where dr2.dhr_dha_id = dha_id and dr2.dhr_id < (select max(dr3.dhr_id) from "
    "dekkhotellreservasjon dr3 where dr3.dhr_dha_id = dha_id)) limit 1), dha_pigg, dhr_pigg) desc, ";

// A column the dataset lacks reads as empty text instead of failing.
QString tekstAv(platform::Dataset &d, const char *navn)
{
    platform::Field *f = d.findField(QString::fromLatin1(navn));
    return f ? f->asString() : QString();
}
// Missing and null both become 0, so a caller that must tell null from 0 has to look at the field
// itself, as Bestill does for Gruppe.
int tallAv(platform::Dataset &d, const char *navn)
{
    platform::Field *f = d.findField(QString::fromLatin1(navn));
    return f && !f->isNull() ? f->asInteger() : 0;
}

} // namespace

// Still holds {{filter}} and {{sortering}}; both must be replaced before the statement can run.
QString InnkallingSql()
{
    return S(kInnkalling);
}

// The slot follows a fixed "and", so a condition is needed even when there is nothing to filter
// on; 1=1 fills that place.
QString FilterLinje(Sesong s, bool dekkInfo)
{
    if (!dekkInfo)
        return QStringLiteral("1=1");
    return QStringLiteral("exists(select dhd_sommer from dekkhotelldekk where dhd_sommer = %1 and "
                          "dhd_dhr_id = dhr_id)")
        .arg(s == Host ? 0 : 1);
}

// Spring has its own order whatever dekkInfo says. kolonne is put into the SQL as it stands and
// after a comma, so it must be a non-empty name such as SorteringsFelt returns.
QString SorteringsLinje(Sesong s, bool dekkInfo, const QString &kolonne)
{
    if (s == Vaar)
        return S(kVaarRekkefolge) + kolonne;
    if (dekkInfo)
        return QStringLiteral("order by (select dhd_pigg from dekkhotelldekk where dhd_dhr_id=dhr_id "
                              "limit 1), ") +
               kolonne;
    return QStringLiteral("order by DHA_PIGG, ") + kolonne;
}

// The outer loop runs over the fixed list, so the order of that list decides, not the order of
// sorterteFelt: with "Navn" and "Kundenr" both given, the result is "Kundenr" in quotes.
QString SorteringsFelt(const QStringList &sorterteFelt)
{
    static const char *const kolonner[] = {"Lokasjon",      "Kundenr",     "Navn",   "Regnr",
                                           "KundeEier",     "Besoksadresse", "Postadresse",
                                           "Postnr",        "Poststed",    "Avtalenr"};
    // Only the listed names reach the statement, quoted as the query names them.
    for (const char *k : kolonner)
        for (const QString &f : sorterteFelt)
            if (f.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
                return QLatin1Char('"') + QLatin1String(k) + QLatin1Char('"');
    // Something must follow the comma in the order text, so the reservation number serves when no
    // listed name matches.
    return QStringLiteral("r.dhr_id");
}

// Fills both slots; :dhr_ider is still left for the caller to bind.
QString InnkallingSql(Sesong s, bool dekkInfo, const QStringList &sorterteFelt)
{
    QString sql = InnkallingSql();
    sql.replace(QStringLiteral("{{filter}}"), FilterLinje(s, dekkInfo));
    sql.replace(QStringLiteral("{{sortering}}"),
                SorteringsLinje(s, dekkInfo, SorteringsFelt(sorterteFelt)));
    return sql;
}

// Asks the database function for a start time and a resource between fra and til. avtaleId is
// handed over as :abid, the same number Bestill later keeps as PlassholderId. slot and ressurs are
// set only when the result is true.
bool FinnLedigTid(Connection &c, int lengde, int pause, const QDateTime &fra, const QDateTime &til,
                  int biltype, const QVariant &avdeling, const QTime &fri1Fra, const QTime &fri1Til,
                  const QTime &fri2Fra, const QTime &fri2Til, int avtaleId, QDateTime &slot,
                  int &ressurs)
{
    // A pause of 0 goes as -1, so an appointment ending at the slot's start, or starting
    // at its end, does not block it.
    QSqlQuery q = c.exec(
        QStringLiteral("select slotstart, resourceid from spcreatetirehotelreservation(\n"
                       "  :fra::timestamp, :til::timestamp, :lengde::int, :pause::int,\n"
                       "  :b1s::time, :b1e::time, :b2s::time, :b2e::time, :biltype::int,\n"
                       "  :avdeling::int, :abid::int)"),
        {{QStringLiteral("fra"), fra},
         {QStringLiteral("til"), til},
         {QStringLiteral("lengde"), lengde},
         {QStringLiteral("pause"), pause == 0 ? -1 : pause},
         {QStringLiteral("b1s"), tidEllerNull(fri1Fra)},
         {QStringLiteral("b1e"), tidEllerNull(fri1Til)},
         {QStringLiteral("b2s"), tidEllerNull(fri2Fra)},
         {QStringLiteral("b2e"), tidEllerNull(fri2Til)},
         {QStringLiteral("biltype"), biltype},
         {QStringLiteral("avdeling"), avdeling.isNull() ? QVariant(QMetaType::fromType<int>()) : avdeling},
         {QStringLiteral("abid"), avtaleId}});
    // No row and a null start both mean that no time was found.
    if (!q.next() || q.value(0).isNull())
        return false;
    slot = q.value(0).toDateTime();
    ressurs = q.value(1).toInt();
    return true;
}

// Slots are given out in the order of the rows, so the sorting of the statement decides who is
// served first. A row without a free time is left out, and the list can be shorter than the
// dataset. nyAvtaleId is called for each row and must be set, while steg may be empty.
QList<Rad> Bestill(Connection &c, platform::Dataset &k, const Parametre &p, const QDate &iDag,
                   const std::function<int()> &nyAvtaleId, const std::function<void()> &steg)
{
    const QDate fraDato = p.fraDato.isValid() ? p.fraDato : iDag;
    const QDateTime F(fraDato, satt(p.fraKlokke) ? p.fraKlokke : QTime(0, 0));
    // The 90 days run from iDag, not from fraDato, so a start further ahead needs its own tilDato.
    // With no latest time the last day ends after 85536 seconds, at 23:45:36.
    const QDate tilDato = p.tilDato.isValid() ? p.tilDato : iDag.addDays(90);
    // Without a latest time the last day runs to 0.99 of a day.
    const QDateTime T = satt(p.tilKlokke) ? QDateTime(tilDato, p.tilKlokke)
                                          : QDateTime(tilDato, QTime(0, 0)).addSecs(85536);
    // One marker for each car type 1 to 6, with index 0 unused. It holds the latest slot given to
    // that type, so the next search does not begin again at the first day.
    QDateTime markor[7];
    for (QDateTime &m : markor)
        m = F;
    QList<Rad> rader;
    Transaction t(c);
    // The database's clock, read once so that all rows carry the same Dagensdato.
    const QDateTime naa = c.scalar(QStringLiteral("select statement_timestamp()::timestamp")).toDateTime();
    for (k.first(); !k.eof(); k.next()) {
        const int type = tallAv(k, "BilType");
        // A type outside 1 to 6 has no marker and is searched from the start of the period each
        // time.
        const QDateTime &m = type >= 1 && type <= 6 ? markor[type] : F;
        // Only the marker's date is used; the time goes back to the start of the day. If the last
        // slot of the type was at 13:00 and fraKlokke is 08:00, the next search starts at 08:00
        // that same day, so an earlier time with another resource or department can still be
        // found.
        const QDateTime fra(m.date(), satt(p.fraKlokke) ? p.fraKlokke : QTime(0, 0));
        platform::Field *avd = k.findField(QStringLiteral("dhr_av_ku_id"));
        QDateTime slot;
        int ressurs = 0;
        // Drawn before the search because the database function takes it as a parameter; a row
        // that gets no slot uses up a number too.
        const int abId = nyAvtaleId();
        if (FinnLedigTid(c, p.varighet, p.pause, fra, T, type, avd ? avd->value() : QVariant(),
                         p.fri1Fra, p.fri1Til, p.fri2Fra, p.fri2Til, abId, slot, ressurs)) {
            if (type >= 1 && type <= 6)
                markor[type] = slot;
            Rad r;
            r.Kundenr = tallAv(k, "Kundenr");
            r.Navn = tekstAv(k, "Navn");
            r.Besoksadresse = tekstAv(k, "Besoksadresse");
            r.Postadresse = tekstAv(k, "Postadresse");
            r.Postnr = tekstAv(k, "Postnr");
            r.Poststed = tekstAv(k, "Poststed");
            r.Regnr = tekstAv(k, "Regnr");
            r.Bilmerke = tekstAv(k, "Bilmerke");
            r.Bilmodell = tekstAv(k, "Bilmodell");
            // Left unset when null, so that FletteLinje writes an empty field and not 0.
            if (platform::Field *g = k.findField(QStringLiteral("Gruppe")); g && !g->isNull())
                r.Gruppe = g->asInteger();
            r.Lokasjon = tekstAv(k, "Lokasjon");
            r.Reservasjonsnr = tallAv(k, "Reservasjonsnr");
            r.Avtalenr = tallAv(k, "Avtalenr");
            r.KundeEier = tallAv(k, "KundeEier");
            r.KundeEierNavn = tekstAv(k, "KundeEierNavn");
            r.KundeEierAdr1 = tekstAv(k, "KundeEierAdr1");
            r.KundeEierAdr2 = tekstAv(k, "KundeEierAdr2");
            r.KundeEierPostnr = tekstAv(k, "KundeEierPostnr");
            r.KundeEierPoststed = tekstAv(k, "KundeEierPoststed");
            r.Ordrenummer = tallAv(k, "Ordrenummer");
            r.SmsMobil = tekstAv(k, "SmsMobil");
            r.Epost = tekstAv(k, "Epost");
            r.InnkallingType = tallAv(k, "InnkallingType");
            r.Dagensdato = naa;
            r.Avtale = slot;
            r.Avtalefritekst = tekstAv(k, "AvtaleFritekst");
            r.RessursId = ressurs;
            // Without a positive resource number there is no employee to look up, and the name
            // stays empty.
            if (ressurs > 0)
                r.RessursNavn = c.scalar(QStringLiteral("select an_navn from ansatt where an_id = :id"),
                                         {{QStringLiteral("id"), ressurs}})
                                    .toString();
            // SkrivRad and SlettPlassholdere find the placeholder again by this number.
            r.PlassholderId = abId;
            rader << r;
        }
        // Called for rows without a slot as well, so the steps add up to the number of rows.
        if (steg)
            steg();
    }
    // Committed before the list shows, so that the placeholders hold the slots against
    // other workstations while the user checks them.
    t.commit();
    return rader;
}

// Only rows that still have ab_or_id -10 are deleted. SkrivRad replaces that value with the
// order's id or -1, so the list may also hold numbers that have since become appointments; those
// are left alone.
void SlettPlassholdere(Connection &c, const QList<int> &ider)
{
    if (ider.isEmpty())
        return;
    QStringList s;
    for (int id : ider)
        s << QString::number(id);
    c.exec(QStringLiteral("delete from avtalebok where ab_or_id = -10\n"
                          "  and ab_id = any(string_to_array(:ider::text, ',')::int[])"),
           {{QStringLiteral("ider"), s.join(QLatin1Char(','))}});
}

// The channel that can really be used: 1 e-mail, 2 SMS, 0 letter. A customer who wants e-mail but
// has no address with "@" gets 0, even with a mobile number, as one electronic channel does not
// stand in for the other.
int Kanal(const Rad &r)
{
    if (r.InnkallingType == 1 && r.Epost.contains(QLatin1Char('@')))
        return 1;
    if (r.InnkallingType == 2 && !r.SmsMobil.isEmpty())
        return 2;
    return 0;
}

// Names the type the customer has chosen, without the address checks of Kanal, so the two can
// differ for the same row.
QString KanalTekst(int innkallingType)
{
    switch (innkallingType) {
    case 1:
        return QStringLiteral("e-post");
    case 2:
        return QStringLiteral("SMS");
    default:
        return QStringLiteral("Brev");
    }
}

// kanal is the result of Kanal, not InnkallingType; with 0 no contact line is added.
QString AvtaleTekst(const Rad &r, int innkallingsId, int kanal)
{
    QString x = r.Navn + QStringLiteral(", Regnr: ") + r.Regnr + QStringLiteral(", Lokasjon: ") +
                r.Lokasjon + QStringLiteral(", Avtale: ") + QString::number(r.Avtalenr) +
                QStringLiteral(", Reservasjon: ") + QString::number(r.Reservasjonsnr) +
                QStringLiteral(", Innkallings Id: ") + QString::number(innkallingsId) +
                QStringLiteral("\r\n") + r.Avtalefritekst;
    if (kanal == 1)
        x += QStringLiteral("\r\nE-post: ") + r.Epost;
    else if (kanal == 2)
        x += QStringLiteral("\r\nMobil: ") + r.SmsMobil;
    return x;
}

// The order comes first because the appointment needs its id and the reservation its number. The
// three updates share one transaction, so an appointment is not left without its mark on the
// reservation.
void SkrivRad(Connection &c, const Rad &r, const Skriving &s)
{
    const QString x = AvtaleTekst(r, s.innkallingsId, Kanal(r));
    Transaction t(c);
    // -1 stays when there is no order. It must differ from -10, which would make the finished
    // appointment look like a placeholder.
    int orId = -1;
    int ordrenr = 0;
    QVariant eksisterende;
    // Only an order with status 2 is reused; for any other status the row is treated as having no
    // order.
    if (r.Ordrenummer > 0)
        eksisterende = c.scalar(QStringLiteral("select or_id from ordre where or_ordrenummer = :nr "
                                               "and or_status = 2 order by or_id limit 1"),
                                {{QStringLiteral("nr"), r.Ordrenummer}});
    if (eksisterende.isValid() && !eksisterende.isNull()) {
        // The text goes after a carriage return, whole, also onto an order without one.
        orId = eksisterende.toInt();
        ordrenr = r.Ordrenummer;
        c.exec(QStringLiteral("update ordre set or_fritekst = coalesce(or_fritekst::text, '') || E'\\r' "
                              "|| :x::text, or_tovriksystemid = 'ONLINE' where or_id = :id"),
               {{QStringLiteral("x"), x}, {QStringLiteral("id"), orId}});
    } else if (s.opprettOrdrer && s.lagOrdre) {
        // Reached only when no order could be reused, and only if the caller both asks for orders
        // and supplies lagOrdre.
        orId = s.lagOrdre(x, r.Reservasjonsnr, ordrenr);
    }
    // The appointment takes at most 250 characters of the text, while the order gets all of it. In
    // the update below, ab_til - ab_fra uses the values from before the update, so the length is
    // kept: a placeholder from 10:00 to 10:30 moved to 12:00 ends at 12:30.
    const QVariantMap verdier{
        {QStringLiteral("ab"), r.PlassholderId},
        {QStringLiteral("an"), r.RessursId},
        {QStringLiteral("ord"), orId},
        {QStringLiteral("fra"), r.Avtale},
        {QStringLiteral("alarm"), s.autoSms ? 1 : 0},
        {QStringLiteral("tekst"), s.sentraltStyrt ? QStringLiteral("ubekreftetavtale") : x.left(250)}};
    // The placeholder becomes the appointment: its slot, its length, its number.
    QSqlQuery u = c.exec(
        QStringLiteral("update avtalebok set ab_an_id = :an, ab_or_id = :ord, ab_fra = :fra::timestamp,\n"
                       "  ab_til = :fra::timestamp + (ab_til - ab_fra), ab_alarm = :alarm, ab_sms = :alarm,\n"
                       "  ab_tekst = :tekst, ab_farge = 16777215,\n"
                       "  ab_opprettetdato = statement_timestamp()::timestamp\n"
                       "where ab_id = :ab and ab_or_id = -10"),
        verdier);
    // No row is hit when the placeholder has been deleted or already turned into an appointment.
    // The throw comes before the reservation update and the commit, so the reservation is not
    // marked as called in without a time.
    if (u.numRowsAffected() < 1)
        throw platform::Error(S("Den reserverte tiden for %1 (%2) finnes ikke lenger.")
                                  .arg(r.Regnr, r.Avtale.toString(QStringLiteral("dd.MM.yyyy hh:mm"))));
    // The time and the SMS mark only for a slot still to come; the shop's clock decides.
    c.exec(QStringLiteral(
               "update dekkhotellreservasjon set\n"
               "  dhr_innkalling_sms = case when :fra::timestamp > statement_timestamp()::timestamp\n"
               "    then :sms else dhr_innkalling_sms end,\n"
               "  dhr_innkalling_tid = case when :fra::timestamp > statement_timestamp()::timestamp\n"
               "    then :fra::timestamp else dhr_innkalling_tid end,\n"
               "  dhr_or_ordrenr = case when :nr::int > 0 then :nr::int else dhr_or_ordrenr end,\n"
               "  dhr_innkallings_id = :iid\n"
               "where dhr_id = :id"),
           {{QStringLiteral("fra"), r.Avtale},
            {QStringLiteral("sms"), s.opprettOrdrer ? 0 : 1},
            {QStringLiteral("nr"), ordrenr},
            {QStringLiteral("iid"), s.innkallingsId},
            {QStringLiteral("id"), r.Reservasjonsnr}});
    // From here InnkallingSql no longer picks the reservation, since dhr_innkallings_id is set. An
    // ordrenr of 0 has left the order number already stored there unchanged.
    t.commit();
}

// The marks match in upper or lower case, and one that the template lacks changes nothing.
// "<00.00.0000> kl <00:00>" for 2 April 2031 at half past nine becomes "02.04.2031 kl 09:30".
QString SmsTekst(const QString &mal, const Rad &r, const QString &kode)
{
    QString t = mal;
    t.replace(QStringLiteral("<00.00.0000>"), r.Avtale.toString(QStringLiteral("dd.MM.yyyy")),
              Qt::CaseInsensitive);
    t.replace(QStringLiteral("<00:00>"), r.Avtale.toString(QStringLiteral("hh:mm")), Qt::CaseInsensitive);
    t.replace(QStringLiteral("<AA00000>"), r.Regnr, Qt::CaseInsensitive);
    t.replace(QStringLiteral("<KODE>"), kode, Qt::CaseInsensitive);
    return t;
}

// The merge fields are found by position, so names and order must follow FletteLinje: 24 names
// here, then AvtaleDato and AvtaleTid, 26 columns in all. The names are plain ASCII and need no
// encoding.
QByteArray FletteHode()
{
    static const char *const navn[] = {
        "Kundenr",      "Navn",          "Besoksadresse", "Postadresse",   "Postnr",
        "Poststed",     "Regnr",         "Bilmerke",      "Bilmodell",     "Gruppe",
        "Lokasjon",     "Reservasjonsnr", "Avtalenr",     "KundeEier",     "KundeEierNavn",
        "KundeEierAdr1", "KundeEierAdr2", "KundeEierPostnr", "KundeEierPoststed", "Ordrenummer",
        "SmsMobil",     "Epost",         "InnkallingType", "Dagensdato"};
    QByteArray b;
    for (const char *n : navn)
        b += QByteArray(n) + '\t';
    b += "AvtaleDato\tAvtaleTid\r\n";
    return b;
}

QByteArray FletteLinje(const Rad &r)
{
    const QString dato = QStringLiteral("dd.MM.yyyy");
    // One entry per heading of FletteHode in the same order, up to the appointment's date. A new
    // field must be added in both places, or the values after it land under the wrong heading.
    const QStringList felt{QString::number(r.Kundenr),
                           r.Navn,
                           r.Besoksadresse,
                           r.Postadresse,
                           r.Postnr,
                           r.Poststed,
                           r.Regnr,
                           r.Bilmerke,
                           r.Bilmodell,
                           r.Gruppe.isNull() ? QString() : r.Gruppe.toString(),
                           r.Lokasjon,
                           QString::number(r.Reservasjonsnr),
                           QString::number(r.Avtalenr),
                           QString::number(r.KundeEier),
                           r.KundeEierNavn,
                           r.KundeEierAdr1,
                           r.KundeEierAdr2,
                           r.KundeEierPostnr,
                           r.KundeEierPoststed,
                           QString::number(r.Ordrenummer),
                           r.SmsMobil,
                           r.Epost,
                           QString::number(r.InnkallingType),
                           r.Dagensdato.toString(dato),
                           r.Avtale.date().toString(dato)};
    QString linje;
    for (const QString &f : felt)
        linje += f + QLatin1Char('\t');
    // The time is the last column, so it ends the line instead of taking a tab.
    linje += r.Avtale.time().toString(QStringLiteral("hh:mm")) + QStringLiteral("\r\n");
    // The values may hold Norwegian letters, which take one byte each in this encoding; a reader
    // must open the file as windows-1252.
    QStringEncoder enc("windows-1252");
    return enc.encode(linje);
}

} // namespace DekkhotellInnkalling
