// The mail-out selections of the customer data module: the window's conditions become
// the slots of the mailing queries, their values bound parameters.
#include "KundeDataModule.h"
#include "KundeUtvalg.h"

#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/clock.h"
#include "platform/errors.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>

using platform::Query;

// Slot i pairs with TSamtykkeUtvalg::mangler[i]: SamtykkeVilkar walks both arrays with the same
// index from 0 to 6, so moving a name here without moving its tick box asks for the wrong consent.
// The names are pasted into the SQL text, since a column name cannot be a bound parameter. The
// extern declaration in the header is what gives this const array external linkage.
const char *const kSamtykkeKolonner[7] = {
    "ku_samtykke_pkk_sms",  "ku_samtykke_pkk_epost", "ku_samtykke_serv_sms",
    "ku_samtykke_serv_epost", "ku_samtykke_nyh_sms",  "ku_samtykke_nyh_epost",
    "ku_samtykke_some"};

namespace {

// For plain ASCII texts such as the SQL below. A UTF-8 letter like "ø" would be read as two
// Latin-1 characters.
QString L(const char *t)
{
    return QString::fromLatin1(t);
}

// A LIKE pattern that matches `text` literally at the start: the pattern's own signs
// escaped with a backslash.
QString beginnerMed(const QString &text)
{
    // Works sign by sign, so a backslash put in here is not escaped again: "A4_50%" becomes
    // "A4\_50\%%", where the last "%" is the wildcard.
    QString p;
    for (const QChar c : text) {
        // The backslash is the escape sign of the LIKE that takes this pattern, so one in the
        // typed text has to be doubled, or it would swallow the sign after it.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            p += QLatin1Char('\\');
        p += c;
    }
    return p + QLatin1Char('%');
}

// The consent rule of the reminders and letters: a customer whose type needs no
// consent passes, or one who gave it. A customer without a type counts as one whose
// type needs it, as the consent request treats him.
QString samtykkeVilkar(TUtsendelseSamtykke s, const char *sms, const char *epost)
{
    // No consent asked for gives an empty text, which adds nothing when it is appended to the
    // other conditions.
    if (s == TUtsendelseSamtykke::Ingen)
        return QString();
    // Needs the aliases k (customer) and t (customer type) in the SQL that receives the text. A
    // consent column that is null counts as not given. For Sms the reminders get
    // "coalesce(k.ku_samtykke_pkk_sms, 0) = 1" as the second half.
    return QStringLiteral(" and (coalesce(t.kt_samtykke, 1) = 0 or coalesce(k.%1, 0) = 1)")
        .arg(L(s == TUtsendelseSamtykke::Sms ? sms : epost));
}

// The keys are parameter names without the colon. The condition builders add a condition and its
// key side by side, so the map holds just the names that occur in the text they return.
void bindAlle(Query &q, const QVariantMap &verdier)
{
    for (auto it = verdier.cbegin(); it != verdier.cend(); ++it)
        q.setParam(it.key(), it.value());
}

// Timestamps of whole days: from the start of `fra`, before the start of the day after
// `til`.
QDateTime dagStart(const QDate &d)
{
    // Midnight in local time. Upper limits are written as "before dagStart of the next day", which
    // takes in the whole last day however late its timestamps are.
    return QDateTime(d, QTime(0, 0));
}

} // namespace

// Zero-filled to four and two digits, so year 2024 and month 7 give "202407" and not "20247".
QString TPkkUtvalg::regnr() const
{
    return QStringLiteral("%1%2").arg(aar, 4, 10, QLatin1Char('0')).arg(maaned, 2, 10,
                                                                       QLatin1Char('0'));
}

// Returns a chain of conditions that each start with " and", to be put behind an existing where
// clause, and puts their values into verdier. The text relies on the aliases k, mv and t of the
// SQL from PkkDokumentSql. Conditions not chosen leave neither text nor value.
QString TKundeDataModule::PkkVilkar(const TPkkUtvalg &u, QVariantMap &verdier)
{
    QString v;
    // A negative id means not chosen, so 0 is treated as a real id here and in the tests below.
    if (u.kunKuId >= 0) {
        v += L(" and k.ku_id = :pkk_ku_id");
        verdier[L("pkk_ku_id")] = u.kunKuId;
    }
    // Who had the left-out group or article for this vehicle within 180 days before the
    // control date: the light list counts orders by order date, the heavy one invoices.
    QStringList linje;
    // The group and the article are collected first and joined by "or" further down: having bought
    // either one is enough to be left out.
    if (u.utelukkVgId >= 0) {
        linje << L("v.va_vg_id = :pkk_vg_id");
        verdier[L("pkk_vg_id")] = u.utelukkVgId;
    }
    if (!u.utelukkVarenr.trimmed().isEmpty()) {
        linje << L("ol.ol_va_id = :pkk_va_id");
        verdier[L("pkk_va_id")] = u.utelukkVarenr.trimmed();
    }
    // Tied to the vehicle's registration number, not to the customer, so another car of the same
    // owner is still reminded. The left join keeps order lines whose article has no row in vare;
    // they can still match on the article number.
    if (!linje.isEmpty()) {
        v += L(" and not exists (select 1 from ordre u join ordrelinje ol on ol.ol_or_id = "
               "u.or_id left join vare v on v.va_id = ol.ol_va_id where u.or_bilregnr = "
               "mv.mv_regnr and ");
        v += u.tung ? L("u.or_status > 3 and u.or_fakturadato >= :pkk_utelukk_fra")
                    : L("u.or_status in (2, 3, 4, 5, 8, 9) and u.or_dato >= :pkk_utelukk_fra");
        // The brackets hold the "or" together. Without them the article test would stand outside
        // the date and vehicle conditions, since "and" binds tighter. For control month 7 of 2024
        // the limit becomes 1 July less 179 days, 4 January 2024 at 00:00.
        v += L(" and (") + linje.join(L(" or ")) + L("))");
        // "After the day 180 days before": from the start of the day after it.
        verdier[L("pkk_utelukk_fra")] = dagStart(u.kontrolldato().addDays(-179));
    }
    // A default QDate is invalid and means no such demand. The chosen day itself counts, from
    // midnight. As above, the purchase is looked up by vehicle.
    if (u.handletSiden.isValid()) {
        v += L(" and exists (select 1 from ordre h where h.or_bilregnr = mv.mv_regnr and "
               "h.or_status > 3 and h.or_fakturadato >= :pkk_handlet_siden)");
        verdier[L("pkk_handlet_siden")] = dagStart(u.handletSiden);
    }
    if (u.kgId >= 0) {
        v += L(" and k.ku_kg_id = :pkk_kg_id");
        verdier[L("pkk_kg_id")] = u.kgId;
    }
    // Both contact fields must be missing. The coalesce lets a null and an empty text count alike.
    if (u.kunUtenMobilEpost)
        v += L(" and coalesce(k.ku_mobil, '') = '' and coalesce(k.ku_epost, '') = ''");
    // This range stands in the SQL even when nothing was typed. Postcodes are compared as text,
    // which orders codes of equal length correctly, and a customer without a postcode drops out
    // because null is not between two values.
    v += L(" and k.ku_po_id::text between cast(:pkk_po_fra as text) and cast(:pkk_po_til as "
           "text)");
    // A blank limit falls back to the end of the range, so typing only a lower limit of "3000"
    // gives "3000" to "ZZZZ".
    verdier[L("pkk_po_fra")] = u.postFra.trimmed().isEmpty() ? L("0000") : u.postFra.trimmed();
    verdier[L("pkk_po_til")] = u.postTil.trimmed().isEmpty() ? L("ZZZZ") : u.postTil.trimmed();
    v += samtykkeVilkar(u.samtykke, "ku_samtykke_pkk_sms", "ku_samtykke_pkk_epost");
    return v;
}

// Fills one of two queries that belong to the module, light or heavy, and returns it open; the
// caller does not own it. A new call for the same weight class replaces the rows of the previous
// one.
Query *TKundeDataModule::LagPkkUtvalg(const TPkkUtvalg &u)
{
    Query &q = u.tung ? *qryKundePkkDokumentLast : *qryKundePkkDokument;
    QVariantMap verdier;
    const QString vilkar = PkkVilkar(u, verdier);
    // Closed before its text is replaced. The parameters are cleared before the new ones are
    // bound, because an earlier selection may have used optional conditions that this text does
    // not contain.
    q.close();
    q.setSql(PkkDokumentSql(u.tung));
    q.clearParams();
    q.setSlot(L("vilkar"), vilkar);
    // This parameter carries the control month as "yyyymm". It is bound here and not through
    // verdier because it belongs to the fixed SQL, not to an optional condition.
    q.setParam(L("Regnr"), u.regnr());
    bindAlle(q, verdier);
    q.open();
    return &q;
}

// Same contract as PkkVilkar, with parameter names starting with "dm_". The text relies on the
// aliases k, o, mv, tg and t of the SQL from DmDokumentSql.
QString TKundeDataModule::KundebrevVilkar(const TKundebrevUtvalg &u, QVariantMap &verdier)
{
    QString v;
    if (u.kunKuId >= 0) {
        v += L(" and k.ku_id = :dm_ku_id");
        verdier[L("dm_ku_id")] = u.kunKuId;
    }
    v += L(" and k.ku_po_id::text between cast(:dm_po_fra as text) and cast(:dm_po_til as "
           "text)");
    verdier[L("dm_po_fra")] = u.postFra.trimmed().isEmpty() ? L("0000") : u.postFra.trimmed();
    verdier[L("dm_po_til")] = u.postTil.trimmed().isEmpty() ? L("ZZZZ") : u.postTil.trimmed();
    if (u.kgId >= 0) {
        v += L(" and k.ku_kg_id = :dm_kg_id");
        verdier[L("dm_kg_id")] = u.kgId;
    }
    // Both dates are needed; one alone is ignored. The end is half open: a last day of 31 March
    // becomes "before 1 April 00:00", so an invoice stamped 23:59 on the 31st is included.
    if (u.handletFra.isValid() && u.handletTil.isValid()) {
        v += L(" and o.or_fakturadato >= :dm_fra and o.or_fakturadato < :dm_til");
        verdier[L("dm_fra")] = dagStart(u.handletFra);
        verdier[L("dm_til")] = dagStart(u.handletTil.addDays(1));
    }
    QStringList linje;
    // The window gives the group by name, so every group with that name is taken. The citext cast
    // makes the comparison ignore upper and lower case.
    if (!u.varegruppe.trimmed().isEmpty()) {
        linje << L("v.va_vg_id in (select g.vg_id from varegruppe g where g.vg_navn = "
                   "cast(:dm_vg_navn as citext))");
        verdier[L("dm_vg_navn")] = u.varegruppe.trimmed();
    }
    if (!u.varenr.trimmed().isEmpty()) {
        linje << L("ol.ol_va_id = cast(:dm_va_id as citext)");
        verdier[L("dm_va_id")] = u.varenr.trimmed();
    }
    // The choice ikkeHandlet turns only this subquery around; the date condition on o above stays
    // as it is.
    if (!linje.isEmpty()) {
        // The customer's invoiced orders in the period (without dates, all up to today).
        v += u.ikkeHandlet ? L(" and not exists") : L(" and exists");
        // Matched on the order's vehicle owner. There is no status test: an order without an
        // invoice date fails the date comparison and so does not count.
        v += L(" (select 1 from ordre h join ordrelinje ol on ol.ol_or_id = h.or_id left join "
               "vare v on v.va_id = ol.ol_va_id where h.or_bileier_id = k.ku_id and "
               "h.or_fakturadato >= :dm_h_fra and h.or_fakturadato < :dm_h_til and (");
        v += linje.join(L(" or ")) + L("))");
        // The subquery has its own period under its own parameter names, because it also needs
        // limits when no dates are chosen: then from 1 January 1900 to the end of the shop's
        // current day.
        const bool datoer = u.handletFra.isValid() && u.handletTil.isValid();
        verdier[L("dm_h_fra")] = dagStart(datoer ? u.handletFra : QDate(1900, 1, 1));
        verdier[L("dm_h_til")] =
            dagStart((datoer ? u.handletTil : platform::ShopClock::today()).addDays(1));
    }
    // Choosing a make also switches on the year range, so the caller must set aarFra and aarTil;
    // left at 0 they match just year 0. When the year is missing it is cut from the first
    // registration number, as in 20150612 / 10000 = 2015.
    if (u.bmId >= 0) {
        v += L(" and case when coalesce(mv.mv_regaar, 0) = 0 then mv.mv_reg1gang / 10000 else "
               "mv.mv_regaar end between :dm_aar_fra and :dm_aar_til"
               " and exists (select 1 from bilmerke b where b.bm_id = :dm_bm_id and "
               "b.bm_typegodmerkeid = tg.tg_merkekode)");
        verdier[L("dm_aar_fra")] = u.aarFra;
        verdier[L("dm_aar_til")] = u.aarTil;
        verdier[L("dm_bm_id")] = u.bmId;
        // A model is looked at only together with a make. Both sides are in capitals, so "golf" is
        // sent as "GOLF%" and matches names beginning that way.
        if (!u.modell.trimmed().isEmpty()) {
            v += L(" and exists (select 1 from bilmodell bd where bd.bd_id = o.or_bd_id and "
                   "upper(bd.bd_navn::text) like cast(:dm_modell as text) escape '\\')");
            verdier[L("dm_modell")] = beginnerMed(u.modell.trimmed().toUpper());
        }
    }
    v += samtykkeVilkar(u.samtykke, "ku_samtykke_nyh_sms", "ku_samtykke_nyh_epost");
    return v;
}

// Fills just the %1 of the tyre join. The {{vilkar}} and {{rekkefolge}} slots are left for the
// caller to set before the query is opened.
QString TKundeDataModule::DekkhotellDokumentSql(bool dekkPaaBilen)
{
    // The open agreements and periods of the tyre hotel's search; the recall number and
    // address of the agreement. With the tyres on the car, the tyres are those of the
    // agreement's previous period.
    const QString dekk =
        dekkPaaBilen ? L("(select max(f.dhr_id) from dekkhotellreservasjon f where f.dhr_dha_id "
                         "= dha_id and f.dhr_id < dhr_id)")
                     : L("dhr_id");
    // The join to the tyres gives a row per tyre and exists for the conditions' sake, since no
    // tyre column is selected; distinct folds those rows together again. An agreement without an
    // earlier period has no tyres to join, but the left join keeps it.
    return QStringLiteral(
               "select distinct dha_ku_id as Kundenummer, ku_navn as Kundenavn,\n"
               "       ku_adresse1 as Adresse1, ku_adresse2 as Adresse2, ku_po_id as Postnummer,\n"
               "       po_navn as Poststed, dha_deres_ref as Kontaktperson,\n"
               "       ku_telefon as Telefon, ku_telefaks as Telefaks,\n"
               "       dha_innkalling_mobil as Mobiltelefon, dha_innkalling_epost as "
               "Epostadresse,\n"
               "       dha_regnr::varchar(10) as Regnr, null::varchar(71) as Bilmerke,\n"
               "       0 as Kilometerstand, '0'::varchar(1) as Kgr,\n"
               "       null::varchar(19) as Understellsnr\n"
               "from dekkhotellavtale\n"
               "join dekkhotellreservasjon on dhr_dha_id = dha_id\n"
               "join kunde on ku_id = dha_ku_id\n"
               "left join poststed on po_id = ku_po_id\n"
               "left join dekkhotelldekk on dhd_dhr_id = %1\n"
               "where dha_status < 3 and dhr_status < 3\n"
               "{{vilkar}}\n"
               "order by {{rekkefolge}}")
        .arg(dekk);
}

// Uses the same module query as LagSamtykkeUtvalg, so a call to either replaces the other's rows.
// Both ways through here must therefore set the text, the slots and the filter state afresh.
Query *TKundeDataModule::LagKundebrevUtvalg(const TKundebrevUtvalg &u)
{
    Query &q = *qryKundeDmDokument;
    q.close();
    q.clearParams();
    // With the tyre hotel chosen the letter conditions, such as postcode, discount agreement and
    // consent, are not applied; the conditions and values arrive ready made from the tyre hotel's
    // search.
    if (u.fraDekkhotell) {
        q.setSql(DekkhotellDokumentSql(u.dekkhotell.dekkPaaBilen));
        // The text lands right behind the fixed status conditions, so it has to begin with "and".
        // A blank one leaves the slot empty.
        q.setSlot(L("vilkar"), u.dekkhotell.vilkar.trimmed().isEmpty()
                                   ? QString()
                                   : L(" ") + u.dekkhotell.vilkar);
        // The selection is ordered by customer name and recall number.
        q.setSlot(L("rekkefolge"), L("Kundenavn, Mobiltelefon"));
        bindAlle(q, u.dekkhotell.verdier);
        // Only the pairs of customer and vehicle in the tyre hotel's report list.
        q.setFiltered(true);
    } else {
        QVariantMap verdier;
        const QString vilkar = KundebrevVilkar(u, verdier);
        q.setSql(DmDokumentSql());
        q.setSlot(L("vilkar"), vilkar);
        // "distinct on" keeps one row per customer; with the slot empty a customer can appear once
        // per vehicle or order.
        q.setSlot(L("enprkunde"), u.enPrKunde ? L("distinct on (par.ku_id)") : QString());
        bindAlle(q, verdier);
        // The filter setting stays on the shared query, so it is switched off here in case the
        // last selection came from the tyre hotel.
        q.setFiltered(false);
    }
    q.open();
    return &q;
}

// Same contract as PkkVilkar, with parameter names starting with "sa_" and just the alias k
// needed.
QString TKundeDataModule::SamtykkeVilkar(const TSamtykkeUtvalg &u, QVariantMap &verdier)
{
    QString v;
    QStringList mangler;
    for (int i = 0; i < 7; ++i)
        if (u.mangler[i])
            mangler << QStringLiteral("coalesce(k.%1, 0) = 0").arg(L(kSamtykkeKolonner[i]));
    // One missing consent among the ticked ones is enough. Ticks 0 and 6 give " and
    // (coalesce(k.ku_samtykke_pkk_sms, 0) = 0 or coalesce(k.ku_samtykke_some, 0) = 0)". With no
    // ticks there is no consent condition.
    if (!mangler.isEmpty())
        v += L(" and (") + mangler.join(L(" or ")) + L(")");
    // Here the purchase is tied to the order's customer, not to a vehicle or its owner as in the
    // other two selections.
    if (u.handletSiden.isValid()) {
        v += L(" and exists (select 1 from ordre h where h.or_ku_id = k.ku_id and "
               "h.or_status > 3 and h.or_fakturadato >= :sa_handlet_siden)");
        verdier[L("sa_handlet_siden")] = dagStart(u.handletSiden);
    }
    if (u.kgId >= 0) {
        v += L(" and k.ku_kg_id = :sa_kg_id");
        verdier[L("sa_kg_id")] = u.kgId;
    }
    if (u.ktId >= 0) {
        v += L(" and k.ku_kt_id = :sa_kt_id");
        verdier[L("sa_kt_id")] = u.ktId;
    }
    // A text without "@" counts as no address. The coalesce is needed because "null not like"
    // gives null, which would drop exactly the customers looked for.
    if (u.kunUtenEpost)
        v += L(" and coalesce(k.ku_epost::text, '') not like '%@%'");
    return v;
}

// Closes, refills and opens the query shared with the customer letters; see there for why the
// filter is reset.
Query *TKundeDataModule::LagSamtykkeUtvalg(const TSamtykkeUtvalg &u)
{
    Query &q = *qryKundeDmDokument;
    QVariantMap verdier;
    const QString vilkar = SamtykkeVilkar(u, verdier);
    q.close();
    q.clearParams();
    q.setSql(SamtykkeDokumentSql());
    q.setSlot(L("vilkar"), vilkar);
    bindAlle(q, verdier);
    q.setFiltered(false);
    q.open();
    return &q;
}

// The value is stored as given, so an empty text empties both fields.
void TKundeDataModule::LagreUtsendelseKontakt(int kuId, const QString &verdi, bool epost)
{
    // The customer's own and the vehicle user's number (or address) together.
    db().exec(epost ? L("update kunde set ku_epost = :verdi, ku_bruker_epost = :verdi "
                        "where ku_id = :ku_id")
                    : L("update kunde set ku_mobil = :verdi, ku_bruker_mobil = :verdi "
                        "where ku_id = :ku_id"),
              {{L("verdi"), verdi}, {L("ku_id"), kuId}});
}

// Sets the stop mark of one kind of mail-out, the reminders or the letters, and leaves the other
// as it is.
void TKundeDataModule::StoppUtsendelse(int kuId, bool pkk)
{
    db().exec(pkk ? L("update kunde set ku_stop_pkk = 1 where ku_id = :ku_id")
                  : L("update kunde set ku_stop_dm = 1 where ku_id = :ku_id"),
              {{L("ku_id"), kuId}});
}

bool TKundeDataModule::VareFinnes(const QString &vaId)
{
    return db().scalar(L("select count(*) from vare where va_id = cast(:va_id as citext)"),
                       {{L("va_id"), vaId.trimmed()}})
               .toInt() > 0;
}

// The aggregate yields one row even without a match, then holding null, which becomes -1: the
// value the selections read as not chosen. Among groups with the same name the highest id wins.
int TKundeDataModule::VaregruppeId(const QString &navn)
{
    const QVariant v =
        db().scalar(L("select max(vg_id) from varegruppe where vg_navn = cast(:navn as citext)"),
                    {{L("navn"), navn.trimmed()}});
    return v.isNull() ? -1 : v.toInt();
}

// Models without a name are left out, and a make without models gives an empty list.
QStringList TKundeDataModule::BilmodellNavn(int bmId)
{
    QStringList navn;
    QSqlQuery q = db().exec(L("select distinct bd_navn from bilmodell where bd_bm_id = :bm_id "
                              "and coalesce(bd_navn, '') <> '' order by bd_navn"),
                            {{L("bm_id"), bmId}});
    while (q.next())
        navn << q.value(0).toString().trimmed();
    return navn;
}
