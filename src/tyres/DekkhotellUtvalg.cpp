/*
 * Builds the SQL for the tyre hotel's selection list and runs the small updates around it and
 * around the employees used as resources. RapporterSql gives the query with two places left open,
 * and the text from MakeSqlSelection and MakeSqlOrder is shaped to fit them; all three depend on
 * the same table aliases and on whether wheels are shown. The functions that take a connection run
 * their statements directly and keep no state between calls. For the resources, the coming
 * appointments are read and put into a message separately from the removal, so the caller decides
 * the order. The last functions make the code and text of a welcome SMS.
 */
#include "tyres/DekkhotellUtvalg.h"

#include "platform/Conversions.h"
#include "platform/connection.h"
#include "platform/errors.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

using platform::Connection;

namespace DekkhotellUtvalg {

namespace {

// The literals hold Norwegian letters, as in the alias "Høyde", so they must be read as UTF-8 for
// the names to match.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

TTyreSqlCondition betingelse(const QString &sql, const QVariantMap &params = {})
{
    return TTyreSqlCondition{sql, params};
}

// The common columns of the result, the agreement's and the period's, up to the
// free text. Every alias as the grid shows it.
const char *const kHode =
    R"(select kunde.ku_id "Kundenr", kunde.ku_navn "Navn", kunde.ku_adresse1 "Besoksadresse",
  kunde.ku_adresse2 "Postadresse", kg.kg_navn "RabattAvtale", a.dha_deres_ref "AvtaleRef",
  a.dha_innkallingtype "Innkallingtype", a.dha_innkalling_mobil "Mobil", a.dha_innkalling_epost "Epost",
  bm.bm_navn "Bilmerke", tg.tg_modellnavn "Bilmodell", tg.tg_mg_id "Gruppe",
  tg.tg_stddekkforan "StdFramdekk", tg.tg_stddekkbak "StdBakdekk", tg.tg_drivendehjul "Drivendehjul",
  coalesce(nullif(mv.mv_regaar, 0), mv.mv_reg1gang / 10000) "Aarsmodell",
  kunde.ku_po_id "Postnr", po.po_navn "Poststed", kunde.ku_fakt_eier_id "Kundeeier", a.dha_regnr "Regnr",
  a.dha_dato "Avtaledato", r.dhr_dato_inn "Mottattdato", r.dhr_deres_ref, r.dhr_dhl_id "Lokasjon",
  r.dhr_merket_med "MerketMed", r.dhr_or_ordrenr "Ordrenr", r.dhr_innkallings_id "Innkallingsid",
  r.dhr_tpms "Tpms", r.dhr_runflat "Runflat", eier.ku_navn "KundeEierNavn",
  eier.ku_adresse1 "KundeEierAdr1", eier.ku_adresse2 "KundeEierAdr2", eier.ku_po_id "KundeEierPostnr",
  epo.po_navn "KundeEierPoststed",
  (left(coalesce(a.dha_fritekst, '')::text, 7999) || ' ' || left(coalesce(r.dhr_fritekst, '')::text, 7999)) "Fritekst",
  a.dha_id "Avtalenr", r.dhr_id,)";

// The wheel's columns, from the wheel joined as d.
const char *const kDekk =
    R"(  d.dhd_bredde "Bredde", d.dhd_profil "Profil", d.dhd_hoyde "Høyde",
  d.dhd_hastighetskode "Hastighetskode", d.dhd_loadindeks "Loadindeks", d.dhd_skade "Skade",
  d.dhd_merke "Merke", d.dhd_type "Type", d.dhd_id, d.dhd_monster "Mønster",
  case when d.dhd_id is null then '' when d.dhd_sommer = 1 then 'Sommerdekk' else 'Vinterdekk' end "Dekk",
  case when d.dhd_id is null then '' when d.dhd_pigg = 1 then 'Pigg' else 'Piggfritt' end "Pigg",
  d.dhd_lettmetall, d.dhd_staal, d.dhd_tpms_ok "TpmsOk", d.dhd_plassering "Plassering",
  d.dhd_produsert "Produsert", d.dhd_kommentar "DekkKommentar",
  case when d.dhd_id is null then '' else
    rtrim(rtrim(to_char(d.dhd_bredde, 'FM999990.0'), '0'), '.') || '/' ||
    rtrim(rtrim(to_char(d.dhd_profil, 'FM999990.0'), '0'), '.') || '-' ||
    rtrim(rtrim(to_char(d.dhd_hoyde, 'FM999990.0'), '0'), '.') end "Dimensjon",
  case when d.dhd_lettmetall = 1 then 'Lettmetallfelg' when d.dhd_staal = 1 then 'Stålfelg' else '' end "Felg",)";

// Without wheels: the same columns as typed empty values.
const char *const kUtenDekk =
    R"(  null::double precision "Bredde", null::double precision "Profil", null::double precision "Høyde",
  ''::text "Hastighetskode", ''::text "Loadindeks", 0::smallint "Skade", ''::text "Merke", ''::text "Type",
  null::int dhd_id, null::double precision "Mønster", ''::text "Dekk", ''::text "Pigg",
  0::smallint dhd_lettmetall, 0::smallint dhd_staal, 0::smallint "TpmsOk", ''::text "Plassering",
  null::int "Produsert", ''::text "DekkKommentar", ''::text "Dimensjon", ''::text "Felg",)";

// The last column of the select list, hence no comma at its end, unlike the column blocks before
// it. Each order counts with its invoice date, or its order date when that is null, and the latest
// wins; a car without such orders gives null.
const char *const kSisteFaktura =
    R"(  (select max(coalesce(o.or_fakturadato, o.or_dato)) from ordre o
    where o.or_bilregnr = a.dha_regnr and o.or_status > 2 and o.or_status <> 6) "SiteFaktura")";

// Left joins, so an agreement whose registration number has no vehicle record stays in the list
// with empty make and model. The order is fixed: the type approval is found through the vehicle,
// and the make through the type approval.
const char *const kVogn =
    R"(left join motorvogn mv on mv.mv_regnr = a.dha_regnr
left join motorvogndb.typegodkjenning tg on tg.tg_id = mv.mv_tg_id
left join bilmerke bm on bm.bm_typegodmerkeid = tg.tg_merkekode)";

QString normalisert(const QString &s)
{
    return Conversions::MakeFloat(s);
}

} // namespace

// Each rule appends a piece that begins with " and", and typed values travel as named parameters
// beside the text. Parameter names must therefore be unique across the rules, since all pieces end
// up in one statement.
TTyreSqlCondition MakeSqlSelection(const Kriterier &k, Connection &c)
{
    // A neutral first condition, which is also the whole result when the selection is switched
    // off.
    TTyreSqlCondition u = betingelse(QStringLiteral("and 1=1"));
    if (!k.utvalg)
        return u;
    // The rules in this block name columns of the wheel table, so they apply only when the list
    // shows wheels; the location and the rules after it work on the period and the agreement in
    // both cases.
    if (k.visMedDekk) {
        // 1. Tyre kind, the first rule that matches.
        if (k.vinter && k.pigg && !k.piggfritt)
            u = u + (k.sommer ? S(" and ((dhd_sommer = 0 and dhd_pigg = 1) or (dhd_sommer = 1 and "
                                  "dhd_pigg = 0))")
                              : S(" and dhd_sommer = 0 and dhd_pigg = 1"));
        else if (k.vinter && k.piggfritt && !k.pigg)
            u = u + (k.sommer ? S(" and dhd_pigg = 0 and (dhd_sommer = 0 or dhd_sommer = 1)")
                              : S(" and dhd_pigg = 0 and dhd_sommer = 0"));
        else if (k.vinter && k.pigg && k.piggfritt)
            u = u + (k.sommer ? S(" and (dhd_pigg = 0 or dhd_pigg = 1) and (dhd_sommer = 0 or "
                                  "dhd_sommer = 1)")
                              : S(" and (dhd_pigg = 0 or dhd_pigg = 1) and dhd_sommer = 0"));
        else if (k.sommer && k.vinter)
            u = u + S(" and (dhd_sommer = 1 or dhd_sommer = 0)");
        else if (k.vinter)
            u = u + S(" and dhd_sommer = 0");
        else if (k.sommer)
            u = u + S(" and dhd_sommer = 1");
        // 2. The ranges: a filled bound on either side sets both, the open one wide.
        const struct
        {
            const char *kolonne;
            const QString &fra, &til;
        } omraader[] = {{"dhd_monster", k.mmFra, k.mmTil},
                        {"dhd_bredde", k.breddeFra, k.breddeTil},
                        {"dhd_profil", k.profilFra, k.profilTil},
                        {"dhd_hoyde", k.hoydeFra, k.hoydeTil}};
        // With only the upper width filled in as 225, the pieces become dhd_bredde >= 0 and
        // dhd_bredde <= 225. A row where the column is null fails both comparisons, so filling in
        // either bound also removes wheels without a value and, in the list of wheels, periods
        // without wheels.
        for (const auto &o : omraader) {
            if (o.fra.trimmed().isEmpty() && o.til.trimmed().isEmpty())
                continue;
            const QString kol = QString::fromLatin1(o.kolonne);
            // Cuts "dhd_" off the column name, so dhd_monster gives the parameters dh_monster_fra
            // and dh_monster_til.
            const QString p = QStringLiteral("dh_") + kol.mid(4);
            const double fra = o.fra.trimmed().isEmpty() ? 0 : normalisert(o.fra).toDouble();
            const double til = o.til.trimmed().isEmpty() ? 10000 : normalisert(o.til).toDouble();
            u = u + betingelse(QStringLiteral(" and %1 >= :%2_fra").arg(kol, p),
                               {{p + QStringLiteral("_fra"), fra}});
            u = u + betingelse(QStringLiteral(" and %1 <= :%2_til").arg(kol, p),
                               {{p + QStringLiteral("_til"), til}});
        }
        // 3. The make as a prefix.
        if (!k.merke.trimmed().isEmpty())
            u = u + betingelse(QStringLiteral(" and upper(dhd_merke::text) like :dh_merke"),
                               {{QStringLiteral("dh_merke"), k.merke.toUpper() + QLatin1Char('%')}});
    }
    // 4. The location as a prefix.
    if (!k.lokasjon.trimmed().isEmpty())
        u = u + betingelse(QStringLiteral(" and upper(dhr_dhl_id::text) like :dh_lokasjon"),
                           {{QStringLiteral("dh_lokasjon"), k.lokasjon.toUpper() + QLatin1Char('%')}});
    // 5. Studs: a studded winter wheel in the previous season's period, or the stud flags.
    const QString forrige =
        S(" dhr1.DHR_DHA_ID = DHA_ID and dhr1.DHR_ID = (select max(dhr_id) from dekkhotellreservasjon "
          "dr2 where dr2.dhr_dha_id = dha_id and dr2.dhr_id <");
    // The inner maximum is the agreement's newest period and the outer one the highest below it:
    // with periods 11, 14 and 20 the wheels of 14 are examined. An agreement with a single period
    // has no such wheels, so the exists part is false and the stud flags decide. With both boxes
    // ticked, or neither, no condition is added.
    if (k.visPigg && !k.visUtenPigg)
        u = u + (S(" and (exists (select dhd_pigg from DEKKHOTELLDEKK dhd1, DEKKHOTELLRESERVASJON "
                   "dhr1 where dhd1.DHD_SOMMER = 0 and dhd1.DHD_PIGG = 1 and dhd1.DHD_DHR_ID = "
                   "dhr1.DHR_ID and") +
                 forrige +
                 S(" (select max(dr3.dhr_id) from dekkhotellreservasjon dr3 where dr3.dhr_dha_id = "
                   "dha_id))) or dhr_pigg = 1 or dha_pigg = 1)"));
    else if (k.visUtenPigg && !k.visPigg)
        u = u + (S(" and (not exists (select dhd_pigg from DEKKHOTELLDEKK dhd1, "
                   "DEKKHOTELLRESERVASJON dhr1 where dhd1.DHD_SOMMER = 0 and dhd1.DHD_PIGG = 1 and "
                   "dhd1.DHD_DHR_ID = dhr1.DHR_ID and") +
                 forrige +
                 S(" (select max(dr3.dhr_id) from dekkhotellreservasjon dr3 where dr3.dhr_dha_id = "
                   "dha_id))) or dhr_pigg = 0 or dhr_pigg is null)"));
    // 6. The department by its customer's name.
    const QString lager = k.lager.trimmed();
    // An empty name and the entry "<Alle>" both mean every department.
    if (!lager.isEmpty() && lager != S("<Alle>")) {
        // The citext cast makes the comparison ignore case, and when several customers share the
        // name the lowest number is taken.
        const QVariant id =
            c.scalar(QStringLiteral("select ku_id from kunde where ku_navn = :navn::citext "
                                    "order by ku_id limit 1"),
                     {{QStringLiteral("navn"), lager}});
        // A name that matches no customer adds no condition, so the list is then not limited by
        // department.
        if (!id.isNull())
            u = u + betingelse(QStringLiteral(" and dhr_av_ku_id = :dh_lager"),
                               {{QStringLiteral("dh_lager"), id.toInt()}});
    }
    // 7. Vehicle type, loose tyres, recall type, balancing.
    if (k.biltype >= 0)
        u = u + betingelse(QStringLiteral(" and dha_biltype = :dh_biltype"),
                           {{QStringLiteral("dh_biltype"), k.biltype + 1}});
    if (k.loseDekk)
        u = u + S(" and dhr_losedekk = 1");
    // Here the index is compared as it stands, while the vehicle type above is stored one higher
    // than its index. In both, a negative index means that nothing is chosen.
    if (k.innkallingstype >= 0)
        u = u + betingelse(QStringLiteral(" and dha_innkallingtype = :dh_innkallingtype"),
                           {{QStringLiteral("dh_innkallingtype"), k.innkallingstype}});
    if (k.avbalansering)
        u = u + S(" and dha_avbalansering = 1");
    // 8. The recall, when exactly one of its boxes is ticked.
    if (k.medInnkalling != k.utenInnkalling)
        u = u + (k.medInnkalling ? S(" and dha_innkalling = 1") : S(" and dha_innkalling = 0"));
    // 9. TPMS and run flat.
    if (k.tpms)
        u = u + S(" and dhr_tpms = 1");
    if (k.runflat)
        u = u + S(" and dhr_runflat = 1");
    return u;
}

// Turns the chosen sort fields into an order by list, in the order they were chosen. Only names
// found among the given columns get through, in the column's own spelling; others are dropped, and
// if none is left the default order is used.
QString MakeSqlOrder(const QList<Sortering> &sortert, const QStringList &kolonner, bool visMedDekk)
{
    QStringList felt;
    for (const Sortering &s : sortert)
        for (const QString &k : kolonner)
            if (k.compare(s.felt, Qt::CaseInsensitive) == 0) {
                // The result aliases have mixed case, so PostgreSQL finds them only in double
                // quotes. A quote inside a name is doubled: a"b becomes "a""b".
                const QString q = QLatin1Char('"') + QString(k).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                                  QLatin1Char('"');
                // A field chosen twice keeps its first place.
                if (!felt.contains(q))
                    felt << q;
                break;
            }
    if (!felt.isEmpty())
        return felt.join(QStringLiteral(", "));
    // Without wheels the query is a select distinct, and PostgreSQL then demands that the sort
    // expressions are in the select list. The name and the location are, so a change to this
    // default must keep to selected columns.
    return visMedDekk ? S("kunde.ku_navn, dhr_dhl_id, DHR_ID, DHD_DHR_ID, DHD_ID")
                      : S("kunde.ku_navn, dhr_dhl_id");
}

QString RapporterSql(bool visMedDekk, bool dekkPaaBilen)
{
    // Without wheels the six letters of "select" are cut from the head and "select distinct" is
    // put in their place, so the head must go on beginning with that word. The wheel columns are
    // then constants, which lets distinct fold a period joined to four wheels into one row.
    QString sql = (visMedDekk ? S("") : S("select distinct")) + S(kHode).mid(visMedDekk ? 0 : 6) +
                  QLatin1Char('\n') + S(visMedDekk ? kDekk : kUtenDekk) + QLatin1Char('\n') +
                  S(kSisteFaktura) + QLatin1Char('\n');
    // With periods 11, 14 and 20, the row of 20 shows the wheels of 14, and the row of 14 shows
    // those of 20. A period that is the agreement's only one keeps its row with empty wheel
    // columns. The agreement still needs a period, because the status test at the end drops rows
    // where it is null.
    if (visMedDekk && dekkPaaBilen) {
        // The wheels of the agreement's highest period other than the row's.
        sql += S(R"(from dekkhotellavtale a
left join dekkhotellreservasjon r on r.dhr_dha_id = a.dha_id
left join kunde on kunde.ku_id = a.dha_ku_id
left join poststed po on po.po_id = kunde.ku_po_id
left join kundegruppe kg on kg.kg_id = kunde.ku_kg_id
left join kunde eier on eier.ku_id = kunde.ku_fakt_eier_id
left join poststed epo on epo.po_id = eier.ku_po_id
left join dekkhotelldekk d on d.dhd_dhr_id = (select max(r2.dhr_id) from dekkhotellreservasjon r2
  where r2.dhr_dha_id = a.dha_id and r2.dhr_id <> r.dhr_id)
)");
    } else {
        // Inner joins here: a row needs its customer, postal place, customer group and invoice
        // owner, and the owner's postal place, to appear at all. The branch above keeps such rows
        // with empty columns.
        sql += S(R"(from dekkhotellavtale a
join dekkhotellreservasjon r on r.dhr_dha_id = a.dha_id
join kunde on kunde.ku_id = a.dha_ku_id
join poststed po on po.po_id = kunde.ku_po_id
join kundegruppe kg on kg.kg_id = kunde.ku_kg_id
join kunde eier on eier.ku_id = kunde.ku_fakt_eier_id
join poststed epo on epo.po_id = eier.ku_po_id
)");
        // The status tests in the where clause drop wheels that match no period, so the full join
        // leaves the same rows as a left join would: each period with its wheels, or once with
        // empty wheel columns.
        if (visMedDekk)
            sql += S("full join dekkhotelldekk d on d.dhd_dhr_id = r.dhr_id\n");
        else
            sql += S("left join dekkhotelldekk d on d.dhd_dhr_id = r.dhr_id\n");
    }
    // The two marks in double braces must be replaced before the query is run. The selection
    // stands after finished conditions, which is why its text begins with "and" and may not be
    // empty of a leading operator. The vehicle joins have to come before the where clause.
    sql += S(kVogn) + S("\nwhere a.dha_status < 3 and r.dhr_status < 3\n{{utvalg}}\norder by {{sortering}}");
    return sql;
}

QString OrdrelinjeSql()
{
    return S("select dho_id, dho_dhr_id, dho_va_id, dho_betegnelse, dho_antall, dho_pris\n"
             "from dekkhotellordrelinje where dho_dhr_id = :dhr_id order by dho_id");
}

QStringList MerkeValg()
{
    const QStringList valg = {S("Ringt kunde - vil ikke bytte"),
                              S("Fikk ikke kontakt - ringer opp igjen"),
                              S("Solgt inn 2 nye dekk"),
                              S("Solgt inn 4 nye dekk"),
                              S("Solgt balansering"),
                              S("Solgt dekk og opprettet time"),
                              S("Hatt samtale sendt pris på mail"),
                              S("Kunden ringer tilbake")};
    // A copy is extended while the loop reads the untouched list. The result has 16 entries, where
    // entry i + 8 is entry i with the prefix.
    QStringList alle = valg;
    for (const QString &v : valg)
        alle << S("PÅ BIL: ") + v;
    return alle;
}

// The mark is replaced while the free text grows: marking with A and then B leaves the mark B and
// adds both to the free text, parted by a carriage return. The null case is needed because joining
// text to null gives null in SQL, which would lose the new text.
void MerkPeriode(Connection &c, int dhrId, const QString &tekst)
{
    // The mark column holds 255 characters; the free text takes the text whole.
    c.exec(QStringLiteral("update dekkhotellreservasjon set dhr_merket_med = left(:tekst::text, 255),\n"
                          "  dhr_fritekst = case when dhr_fritekst is null then :tekst::citext\n"
                          "    else dhr_fritekst || E'\\r' || :tekst::citext end\n"
                          "where dhr_id = :id"),
           {{QStringLiteral("tekst"), tekst}, {QStringLiteral("id"), dhrId}});
}

// The numbers are sent as one text, such as "3,7,12", which the database splits into an array, so
// the statement is the same for any number of agreements. A number given twice does no harm, and
// an empty list never reaches the database.
void SettInnkalling(Connection &c, const QList<int> &dhaIder, bool paa)
{
    if (dhaIder.isEmpty())
        return;
    QStringList ider;
    for (int id : dhaIder)
        ider << QString::number(id);
    c.exec(QStringLiteral("update dekkhotellavtale set dha_innkalling = :paa\n"
                          "where dha_id = any(string_to_array(:ider, ',')::int[])"),
           {{QStringLiteral("paa"), paa ? 1 : 0}, {QStringLiteral("ider"), ider.join(QLatin1Char(','))}});
}

// ---- resources ----------------------------------------------------------------------------

QString AlleResSql(bool sentraltStyrt)
{
    // Central control narrows the list to employees without a code in the department named by the
    // first settings row. In both forms a null end flag counts as still employed.
    if (sentraltStyrt)
        return S("select an_id, an_navn, an_dekkhotell_ressurs from ansatt\n"
                 "where coalesce(an_sluttet, 0) = 0 and coalesce(an_kode, '') = ''\n"
                 "  and an_av_ku_id = (select in_av_ku_id from innstill order by in_id limit 1)\n"
                 "order by an_navn");
    return S("select an_id, an_navn, an_dekkhotell_ressurs from ansatt\n"
             "where coalesce(an_sluttet, 0) = 0 order by an_navn");
}

// The left join keeps resources without a department, and PostgreSQL sorts their null name last. A
// resource whose department number is not in the department table is left out.
QString DHRessursSql()
{
    return S("select an.an_id, an.an_navn, an.an_mekaniker, an.an_web, an.an_dekkhotellinnkalling,\n"
             "  an.an_dekkhotell_person, an.an_dekkhotell_vare_suv, an.an_dekkhotell_vare_bobil,\n"
             "  an.an_dekkhotell_last, an.an_dekkhotell_anlegg, an.an_dekkhotell_annet,\n"
             "  an.an_sortering, an.an_dekkhotell_slottid, an.an_av_ku_id, an.an_dekkhotell_ressurs,\n"
             "  k.ku_navn \"Avdeling\"\n"
             "from ansatt an left join kunde k on k.ku_id = an.an_av_ku_id\n"
             "where coalesce(an.an_sluttet, 0) = 0 and an.an_dekkhotell_ressurs = 1\n"
             "  and (an.an_av_ku_id is null or an.an_av_ku_id in (select av_ku_id from avdeling))\n"
             "order by k.ku_navn, an.an_sortering, an.an_navn");
}

// Each flag is turned from its own old value, with null counted as 0. Two equal flags therefore
// stay equal, and a resource flag of 0 beside a mechanic flag of 1 becomes 1 and 0.
void VendRessurs(Connection &c, int anId)
{
    c.exec(QStringLiteral(
               "update ansatt set an_dekkhotell_ressurs = case when coalesce(an_dekkhotell_ressurs, 0) = 0 "
               "then 1 else 0 end,\n"
               "  an_mekaniker = case when coalesce(an_mekaniker, 0) = 0 then 1 else 0 end\n"
               "where an_id = :id"),
           {{QStringLiteral("id"), anId}});
}

// Sets the slot time for every employee of the department at once. The casts give a null value a
// type: a null slot time clears the column, while a null department matches no row, since nothing
// equals null in SQL.
void LagreSlottid(Connection &c, const QVariant &slottid, const QVariant &avKuId)
{
    c.exec(QStringLiteral("update ansatt set an_dekkhotell_slottid = :slottid::int where an_av_ku_id = :avd::int"),
           {{QStringLiteral("slottid"), slottid}, {QStringLiteral("avd"), avKuId}});
}

// Counts appointments that start later than the database's clock, so one already under way is not
// included. The rising order matters to the message, which shows the first ones.
QList<QDateTime> FremtidigeAvtaler(Connection &c, int anId)
{
    QSqlQuery q = c.exec(QStringLiteral("select ab_fra from avtalebok\n"
                                        "where ab_fra > statement_timestamp()::timestamp and ab_an_id = :id\n"
                                        "order by ab_fra"),
                         {{QStringLiteral("id"), anId}});
    QList<QDateTime> starter;
    while (q.next())
        starter << q.value(0).toDateTime();
    return starter;
}

QString FremtidigeAvtalerMelding(const QList<QDateTime> &starter)
{
    QString m = S("Det ligger fremtidige avtaler på denne ressursen som må flyttes/slettes før du kan "
                  "fjerne ressursen!\r\r");
    // At most ten times are listed: with 11 appointments the ten earliest are shown, followed by
    // "osv...". An empty list would still give the heading, so the caller has to test for that
    // first.
    for (int i = 0; i < starter.size() && i < 10; ++i)
        m += starter[i].toString(QStringLiteral("dd.MM.yyyy hh:mm")) + QLatin1Char('\r');
    if (starter.size() > 10)
        m += S("osv...");
    return m;
}

// The employee row stays and is only marked as ended, which takes it out of both resource lists
// above. Appointments are not examined here; the caller asks FremtidigeAvtaler beforehand.
void FjernRessurs(Connection &c, int anId)
{
    c.exec(QStringLiteral("update ansatt set an_sluttet = 1 where an_id = :id"),
           {{QStringLiteral("id"), anId}});
}

// The series runs from 1, so the source row itself is not repeated: with 3 days, a row for a
// Monday gives copies for Tuesday, Wednesday and Thursday at the same times. An unknown row number
// inserts nothing.
void KopierDagerFremover(Connection &c, int aatId, int dager)
{
    if (dager <= 0)
        return;
    c.exec(QStringLiteral("insert into avvikendearbeidstid (aat_an_id, aat_tid_fra, aat_tid_til)\n"
                          "select aat_an_id, aat_tid_fra + make_interval(days => i),\n"
                          "       aat_tid_til + make_interval(days => i)\n"
                          "from avvikendearbeidstid, generate_series(1, :dager::int) i\n"
                          "where aat_id = :id order by i"),
           {{QStringLiteral("dager"), dager}, {QStringLiteral("id"), aatId}});
}

void KopierTilAnnenRessurs(Connection &c, int fraAnId, int tilAnId)
{
    // Both statements are committed together, so the target is not left with its hours deleted and
    // no new ones. The delete must come first, or it would remove the rows just copied.
    platform::Transaction t(c);
    c.exec(QStringLiteral("delete from avvikendearbeidstid\n"
                          "where aat_tid_fra >= statement_timestamp()::timestamp - interval '60 days'\n"
                          "  and aat_an_id = :til"),
           {{QStringLiteral("til"), tilAnId}});
    c.exec(QStringLiteral("insert into avvikendearbeidstid (aat_an_id, aat_tid_fra, aat_tid_til)\n"
                          "select :til, aat_tid_fra, aat_tid_til from avvikendearbeidstid\n"
                          "where aat_an_id = :fra"),
           {{QStringLiteral("til"), tilAnId}, {QStringLiteral("fra"), fraAnId}});
    t.commit();
}

QString Dagnavn(const QVariant &dag)
{
    bool ok = false;
    const int d = dag.toInt(&ok);
    // Text that is not a number, a null and a number outside 1 to 7 all end here, so the name
    // lookup gets only valid days.
    if (!ok || d < 1 || d > 7)
        return S("Ukjent");
    return Conversions::LongDayNames(d);
}

// ---- the welcome SMS ---------------------------------------------------------------------

QString VelkomstKode(const QDateTime &tid, const QString &mobil)
{
    // The time goes down to the minute, so the same number and minute give the same code. Twelve
    // digits of time and an eight-digit mobile number make 20 bytes.
    const QByteArray utf8 = (tid.toString(QStringLiteral("yyyyMMddhhmm")) + mobil).toUtf8();
    // Base64 pads to a multiple of four characters: 20 bytes give 28, the last one "=", which
    // becomes "_". The padding stands only at the end, so the change can be undone.
    return QString::fromLatin1(utf8.toBase64()).replace(QLatin1Char('='), QLatin1Char('_'));
}

// Works on a copy, so the template can be used for the next customer. Every occurrence of a mark
// is replaced whatever its case, two marks stand for the registration number, and a mark the
// template lacks is passed over.
QString VelkomstTekst(const QString &mal, const QString &regnr, const QString &kode)
{
    QString t = mal;
    t.replace(QStringLiteral("<AA00000>"), regnr, Qt::CaseInsensitive);
    t.replace(QStringLiteral("<REGNR>"), regnr, Qt::CaseInsensitive);
    t.replace(QStringLiteral("<KODE>"), kode, Qt::CaseInsensitive);
    return t;
}

} // namespace DekkhotellUtvalg
