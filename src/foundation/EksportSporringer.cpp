/*
 * Builds the SQL texts that select invoices, customers and vehicles for outside receivers, and
 * attaches two calculated columns to datasets of the data module. The builders run nothing: each
 * returns a text, and where it has named parameters the caller must bind them before opening. The
 * shared fragments depend on fixed aliases, k for the customer and tg for the type approval, and
 * the shop fragment supplies i, so a query using them has to keep those names. The KID handler
 * reads result columns by the aliases given in the central invoice query, so both must change
 * together.
 */
#include "foundation/EksportSporringer.h"

#include "foundation/Maindatamodule.h"
#include "orders/OrdreBeregning.h"
#include "orders/OrdreContext.h"
#include "orders/OrdreDataModule.h"
#include "platform/data/field.h"
#include "platform/data/query.h"

namespace EksportSporringer {

namespace {

// The shop's own number and name, once per row (the settings row is one row).
const char *kVerksted =
    "cross join (select removenonnumbercharacters(coalesce(in_orgnr, '')::text) "
    "as verkstedid, in_navn::text as verkstednavn from innstill limit 1) i\n";

// The customer columns of the partner's customer file.
const char *kKundeKolonner =
    "k.ku_id as Kundenr, i.verkstedid as VerkstedId, k.ku_navn as Navn,\n"
    "       coalesce(nullif(k.ku_adresse2, ''), k.ku_adresse1) as Adresse,\n"
    "       k.ku_po_id as Postnr, trim(po.po_navn) as Sted, k.ku_telefon as Telefon,\n"
    "       k.ku_mobil as Mobil, k.ku_epost as Epost, k.ku_orgnr as Orgnr,\n"
    "       k.ku_stop_dm, k.ku_stop_pkk, k.ku_kontaktperson as Kontaktperson,\n"
    "       kg.kg_navn as Kundekategori";

// Left joins, so a customer without a matching postal place or customer group still comes out,
// with those columns null. The closing line break matters, because the next fragment or the where
// clause is appended directly after it.
const char *kKundeJoin = "left join poststed po on po.po_id = k.ku_po_id\n"
                         "left join kundegruppe kg on kg.kg_id = k.ku_kg_id\n";

// The make as the vehicle register names it (a make code may have more than one row).
const char *kMerke = "(select b.bm_navn from bilmerke b where b.bm_typegodmerkeid = "
                     "tg.tg_merkekode order by b.bm_id limit 1)";

} // namespace

// Gives one row per order line, with the invoice's own columns repeated on each. An invoice leaves
// the selection once sentralfaktura_sendt holds its or_id; this query only reads that table. The
// inner joins require that the vehicle owner has a parent customer in ku_eier_id and that both
// have a postal place, otherwise the invoice yields no rows. An order without a vehicle owner is
// also left out, since a comparison with null is not true.
QString Sentralfakturaer()
{
    // A missing discount counts as 0, so Belop then equals quantity times price instead of
    // becoming null.
    return QStringLiteral(
        "select b.ku_id as Kundenr, b.ku_navn as Kundenavn, b.ku_adresse1 as KundeAdr1,\n"
        "       b.ku_adresse2 as KundeAdr2, b.ku_po_id as KundePostnr, bp.po_navn as "
        "KundePostSted,\n"
        "       coalesce(b.ku_telefon, b.ku_mobil) as KundeTelefon, b.ku_orgnr as KundeOrdNr,\n"
        "       h.ku_navn as HKundeNavn, h.ku_adresse1 as HKundeAdr1, h.ku_adresse2 as "
        "HKundeAdr2,\n"
        "       h.ku_po_id as HKundePostnr, hp.po_navn as HKundePostSted, h.ku_orgnr as "
        "HKundeOrgNr,\n"
        "       o.or_id, o.or_ku_id as FakturamottagerId, o.or_fakturanr as Fakturanr,\n"
        "       o.or_fakturadato as Fakturadao, o.or_forfallsdato as Forfallsdato,\n"
        "       o.or_sum_inkl_mva + o.or_sum_oreavr as SumInklMva, o.or_sum_oreavr as SumOreAvr,\n"
        "       o.or_sum_mva as SumMva, o.or_mvasats as MvaSats, o.or_mvaberegnes,\n"
        "       o.or_bilregnr as Regnr, o.or_kmstand as KmStand, o.or_kunderef as DeresRef,\n"
        "       l.ol_va_id as Varenr, l.ol_navn as Varebeskrivelse, l.ol_levert as Levert,\n"
        "       l.ol_pris as Pris, l.ol_rabattprosent as Rabatt,\n"
        "       l.ol_levert * l.ol_pris * (1 - coalesce(l.ol_rabattprosent, 0) / 100) as Belop\n"
        "from ordre o\n"
        "join ordrelinje l on l.ol_or_id = o.or_id\n"
        "join kunde b on b.ku_id = o.or_bileier_id\n"
        "join poststed bp on bp.po_id = b.ku_po_id\n"
        "join kunde h on h.ku_id = b.ku_eier_id\n"
        "join poststed hp on hp.po_id = h.ku_po_id\n"
        "where o.or_ku_id = :ku_id and o.or_bileier_id <> o.or_ku_id\n"
        "  and o.or_fakturanr is not null\n"
        "  and not exists (select 1 from sentralfaktura_sendt s where s.sfs_or_id = o.or_id)\n"
        "order by o.or_fakturanr, l.ol_linjenr, l.ol_id");
}

// Works in stages: faktura holds the period's invoices, par the last date per owner and vehicle,
// and km the highest reading per vehicle, whichever owner it was invoiced under. The siste stage
// deliberately has neither period nor cash-customer condition, so par must match the vehicle's
// latest invoice of all. If A is invoiced on the 10th and B on the 20th for the same vehicle, only
// B's row remains; if the cash customer had the later one, none does. Two owners sharing the
// latest date both come out.
QString OcolusKundeBil()
{
    // The four fragments go in through one arg call, which fills all the markers in a single pass,
    // so a percent sign inside a fragment is never taken for a marker.
    return QStringLiteral(
               "with faktura as (\n"
               "  select o.or_bileier_id as ku_id, o.or_bilregnr as regnr, o.or_fakturadato,\n"
               "         o.or_kmstand\n"
               "  from ordre o\n"
               "  where o.or_fakturanr is not null\n"
               "    and o.or_fakturadato >= :fra and o.or_fakturadato < :til\n"
               "    and coalesce(o.or_bilregnr, '') <> ''\n"
               "    and o.or_bileier_id is distinct from :kontant::int),\n"
               "par as (select ku_id, regnr, max(or_fakturadato) as sist from faktura\n"
               "        group by ku_id, regnr),\n"
               "km as (select regnr, max(or_kmstand) as km from faktura group by regnr),\n"
               "siste as (select o.or_bilregnr as regnr, max(o.or_fakturadato) as sist\n"
               "          from ordre o where o.or_fakturanr is not null\n"
               "            and o.or_bilregnr in (select regnr from par)\n"
               "          group by o.or_bilregnr)\n"
               "select %1,\n"
               "       mv.mv_regnr as Regnr, trim(mv.mv_understellsnr) as Chassisnr,\n"
               "       %2 as Merke, tg.tg_modellnavn as Modell, mv.mv_regaar as Aarsmodell,\n"
               "       k.ku_eier_id as EierKundeNr, mv.mv_reg1gang as Reg1gang,\n"
               "       km.km as KmStand, p.sist as DatoKmStand\n"
               "from par p\n"
               "join siste s on s.regnr = p.regnr and s.sist = p.sist\n"
               "join km on km.regnr = p.regnr\n"
               "join kunde k on k.ku_id = p.ku_id\n"
               "join motorvogn mv on mv.mv_regnr = p.regnr\n"
               "join motorvogndb.typegodkjenning tg on tg.tg_id = mv.mv_tg_id\n"
               "%3%4"
               "where not exists (select 1 from ekskluderpkkregnr e where e.epr_regnr = p.regnr)\n"
               "order by k.ku_id, mv.mv_regnr, p.sist")
        .arg(QString::fromLatin1(kKundeKolonner), QString::fromLatin1(kMerke),
             QString::fromLatin1(kKundeJoin), QString::fromLatin1(kVerksted));
}

// Selects on the export mark alone: the two stop flags are delivered as columns, not used as
// conditions. It takes no parameters.
QString EksportKunder()
{
    return QStringLiteral("select %1\n"
                          "from kunde k\n"
                          "%2%3"
                          "where k.ku_eksport_dm = 1\n"
                          "order by k.ku_id")
        .arg(QString::fromLatin1(kKundeKolonner), QString::fromLatin1(kKundeJoin),
             QString::fromLatin1(kVerksted));
}

// The order total is repeated on every line, so an order of 1000 with three lines shows 1000 three
// times and must not be summed over the rows. The period is half-open: an invoice dated exactly
// :til belongs to the next period. Orders whose registration number is not in motorvogn drop out.
// Sorting on or_id after the order number keeps each order's lines together even if two orders
// share a number.
QString OcolusOrdre()
{
    return QStringLiteral(
               "select i.verkstedid as VerkstedId, i.verkstednavn as Verksted, o.or_id,\n"
               "       o.or_ordrenummer as Ordrenummer, o.or_dato as Ordredato,\n"
               "       o.or_fakturadato as Fakturadato, o.or_fakturanr as Fakturanr,\n"
               "       o.or_bileier_id as KundeNr, mv.mv_regnr as Regnr,\n"
               "       trim(mv.mv_understellsnr) as Chassis,\n"
               "       o.or_sum_inkl_mva + o.or_sum_oreavr as SumOrdretotal,\n"
               "       l.ol_va_id as VareKode, l.ol_navn as Varebeskrivelse, l.ol_levert as "
               "Antall,\n"
               "       l.ol_pris as Pris, l.ol_rabattprosent as Rabatt\n"
               "from ordre o\n"
               "join ordrelinje l on l.ol_or_id = o.or_id\n"
               "join motorvogn mv on mv.mv_regnr = o.or_bilregnr\n"
               "%1"
               "where o.or_fakturanr is not null\n"
               "  and o.or_fakturadato >= :fra and o.or_fakturadato < :til\n"
               "  and o.or_bileier_id is distinct from :kontant::int\n"
               "order by o.or_ordrenummer, o.or_id, l.ol_linjenr, l.ol_id")
        .arg(QString::fromLatin1(kVerksted));
}

// Has no period and looks at the order date, so orders not yet invoiced count too. Each owner and
// vehicle pair gives one row, with SistInne as the date of its latest order; a former owner
// therefore stays beside the present one. A null ku_stop_dm counts as not refused. Vehicles
// without a type approval are kept, with make and model null.
QString DirektMedia()
{
    return QStringLiteral(
               "with bil as (\n"
               "  select o.or_bileier_id as ku_id, mv.mv_regnr as regnr, max(o.or_dato) as sist\n"
               "  from ordre o join motorvogn mv on mv.mv_regnr = o.or_bilregnr\n"
               "  where o.or_bileier_id is distinct from :kontant::int\n"
               "  group by o.or_bileier_id, mv.mv_regnr)\n"
               "select i.verkstedid as VerkstedId, i.verkstednavn as VerkstedNavn,\n"
               "       k.ku_id as KundeId, '' as Fornavn, k.ku_navn as EtterNavn,\n"
               "       coalesce(nullif(k.ku_adresse2, ''), k.ku_adresse1) as Adresse,\n"
               "       k.ku_po_id as Postnummer, po.po_navn as Poststed, k.ku_telefon as Telefon,\n"
               "       k.ku_mobil as Mobil, k.ku_epost as EPost, '' as BilId,\n"
               "       %1 as Bilmerke, tg.tg_modellnavn as Bilmodell, mv.mv_regaar as Aarsmodell,\n"
               "       mv.mv_regnr as Regnr, to_char(b.sist, 'YYYY-MM-DD HH24:MI:SS') as SistInne\n"
               "from bil b\n"
               "join kunde k on k.ku_id = b.ku_id\n"
               "join motorvogn mv on mv.mv_regnr = b.regnr\n"
               "left join motorvogndb.typegodkjenning tg on tg.tg_id = mv.mv_tg_id\n"
               "left join poststed po on po.po_id = k.ku_po_id\n"
               "%2"
               "where coalesce(k.ku_stop_dm, 0) <> 1\n"
               "order by k.ku_id, mv.mv_regnr")
        .arg(QString::fromLatin1(kMerke), QString::fromLatin1(kVerksted));
}

// The queries of the module must already exist, since they are used here without a check.
void Forbered(TMaindatamodule &dm)
{
    using platform::Dataset;
    using platform::FieldKind;
    const QMetaType str(QMetaType::QString);
    dm.qrySentralfakturaer->declareField(QStringLiteral("KID"), FieldKind::Calculated, str)
        .setSize(50);
    // Runs for each calculated record, and looks up OrdreDataModule each time rather than once
    // here. While that module exists its own calculation is used; otherwise the free function gets
    // the layout from a fresh TOrdreContext.
    dm.qrySentralfakturaer->onCalcFields = [](Dataset &ds) {
        const QString ku = ds.fieldByName(QStringLiteral("FakturamottagerId")).asString();
        const QString nr = ds.fieldByName(QStringLiteral("Fakturanr")).asString();
        ds.fieldByName(QStringLiteral("KID"))
            .setValue(OrdreDataModule ? OrdreDataModule->BeregnKIDEgenDef(ku, nr)
                                      : ::BeregnKIDEgenDef(TOrdreContext().KidLayout(), ku, nr));
    };
    // The next inspection is not known to the shop's own register.
    dm.qryOcolusKundeBil->declareField(QStringLiteral("NestePKK"), FieldKind::Calculated, str)
        .setSize(10);
    dm.qryOcolusKundeBil->onCalcFields = [](Dataset &ds) {
        ds.fieldByName(QStringLiteral("NestePKK")).setValue(QString());
    };
}

} // namespace EksportSporringer
