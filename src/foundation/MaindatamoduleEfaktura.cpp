/*
 * Builds the SQL text that reads one invoiced order as a flat set of rows for an electronic
 * invoice. Nothing is run here: the caller prepares the text and binds :or_id, which stands in
 * both halves of the line subquery and in the outer filter. Seller, invoice customer, vehicle
 * owner and totals are joined to the order and then to its lines. These are inner joins, so an
 * order without an invoice number above zero, without a row in vordretotal, or with neither order
 * lines nor a workshop amount gives an empty result, not an error. The quoted aliases keep their
 * case and are the names a reader must use.
 */
#include "foundation/Maindatamodule.h"

// One row per order line of an invoiced order whose invoice customer and vehicle owner
// both have a known postcode, the head repeated on each; the workshop material last.
QString TMaindatamodule::EfakturaSporring()
{
    // The limit 1 on innstill keeps the cross joins from multiplying the lines; the lowest in_id
    // wins. The left joins keep a line whose product or product group is unknown, and its accounts
    // then come from innstill. A line with 2 delivered at 500 and 10 percent discount gives 2 *
    // 500 * 90 / 100 = 900, unrounded; a null quantity or price counts as 0. Only ol_mvakode 1
    // takes the order's VAT rate, anything else, null included, gets 0. The union matches columns
    // by position, so both halves must change together, and 999999 sorts the workshop row after
    // lower line numbers.
    return QString::fromUtf8(R"(select i.in_orgnr::text as "SenderOrgNr", i.in_navn::text as "SenderNavn",
  i.in_adresse1::text as "SenderBesoksadresse", i.in_adresse2::text as "SenderPostadresse",
  i.in_adresse3::text as "SenderPoststed", i.in_telefon::text as "SenderTelefon",
  i.in_telefax::text as "SenderFaks", i.in_epost::text as "SenderEpost",
  fk.ku_efaktura_adr::text as "EfakturaAdr", i.in_bank::text as "SenderBank",
  i.in_bankkonto::text as "SenderKonto",
  fk.ku_id as "FakturaKundeId", fk.ku_orgnr::text as "FakturaKundeOrgNr",
  fk.ku_navn::text as "FakturaKundeNavn", fk.ku_adresse1::text as "FakturaKundeAdr1",
  fk.ku_adresse2::text as "FakturaKundeAdr2", fk.ku_po_id::text as "FakturaKundePostnr",
  fp.po_navn::text as "FakturaKundePostSted", fk.ku_telefon::text as "FakturaKundeTelefon",
  fk.ku_mobil::text as "FakturaKundeMobil", fk.ku_epost::text as "FakturaKundeEpost",
  bk.ku_id as "KundeId", bk.ku_orgnr::text as "KundeOrgNr", bk.ku_navn::text as "KundeNavn",
  bk.ku_adresse1::text as "KundeAdr1", bk.ku_adresse2::text as "KundeAdr2",
  bk.ku_po_id::text as "KundePostnr", bp.po_navn::text as "KundePostSted",
  bk.ku_telefon::text as "KundeTelefon", bk.ku_mobil::text as "KundeMobil",
  bk.ku_epost::text as "KundeEpost",
  o.or_ordrenummer as "Ordrenummer", o.or_dato as "Ordredato",
  coalesce(o.or_levdato, o.or_fakturadato) as "Leveringsdato", o.or_fakturanr as "Fakturanr",
  o.or_fakturadato as "Fakturadato", o.or_forfallsdato as "Forfallsdato",
  o.or_fakt_ref as "FakturaReferanse",
  (o.or_sum_inkl_mva + o.or_sum_oreavr)::float8 as "SumInklMva",
  t.or_sum_mvapliktig::float8 as "or_sum_mvapliktig",
  t.or_sum_mvafritt::float8 as "or_sum_mvafritt", o.or_sum_oreavr::float8 as "SumOreAvr",
  o.or_sum_mva::float8 as "SumMva", o.or_mvasats::float8 as "OrdreMvaSats",
  ''::text as "KID", o.or_bilregnr::text as "BilRegnr", o.or_kmstand as "KmStand",
  o.or_kunderef::text as "KundensRef",
  l.varenr as "Varenr", l.tekst as "Varebeskrivelse", l.antall as "AntallLevert",
  l.pris as "EnhetsPris", l.rabatt as "RabattProsent", l.belop as "LinjeBelopEksMva",
  l.mvasats as "OrdrelinjeMvaSats", l.pliktig as "SalgskontoPliktig",
  l.fritt as "SalgskontoFritt", l.linjenr as "Linjenr",
  bk.ku_ehf_kunderefid as "KundereferansId"
from ordre o
  join kunde fk on fk.ku_id = o.or_ku_id
  join poststed fp on fp.po_id = fk.ku_po_id
  join kunde bk on bk.ku_id = o.or_bileier_id
  join poststed bp on bp.po_id = bk.ku_po_id
  join vordretotal t on t.or_id = o.or_id
  cross join (select * from innstill order by in_id limit 1) i
  join (
    select ol.ol_or_id as or_id, ol.ol_va_id::text as varenr, ol.ol_navn::text as tekst,
      coalesce(ol.ol_levert, 0)::float8 as antall, coalesce(ol.ol_pris, 0)::float8 as pris,
      coalesce(ol.ol_rabattprosent, 0)::float8 as rabatt,
      (coalesce(ol.ol_levert, 0)::float8 * coalesce(ol.ol_pris, 0)::float8
        * (100 - coalesce(ol.ol_rabattprosent, 0)::float8) / 100) as belop,
      case when ol.ol_mvakode = 1 then oo.or_mvasats else 0 end::float8 as mvasats,
      coalesce(vg.vg_salgskonto, ii.in_stdaccountsalesvat)::text as pliktig,
      coalesce(vg.vg_salgskonto_fritt, ii.in_stdaccountsalesvatfree)::text as fritt,
      ol.ol_linjenr as linjenr
    from ordrelinje ol
      join ordre oo on oo.or_id = ol.ol_or_id
      left join vare va on va.va_id = ol.ol_va_id
      left join varegruppe vg on vg.vg_id = va.va_vg_id
      cross join (select * from innstill order by in_id limit 1) ii
    where ol.ol_or_id = :or_id
    union all
    select oo.or_id, 'VM', 'Verkstedmateriell',
      case when oo.or_arbeid < 0 then -1.0 else 1.0 end::float8, oo.or_arbeid::float8, 0::float8,
      oo.or_arbeid::float8,
      case when oo.or_mvaberegnes = 1 then oo.or_mvasats else 0 end::float8,
      ii.in_stdverksted::text, ii.in_stdverkstedfritt::text, 999999
    from ordre oo cross join (select * from innstill order by in_id limit 1) ii
    where oo.or_id = :or_id and oo.or_arbeid <> 0
  ) l on l.or_id = o.or_id
where o.or_id = :or_id and o.or_fakturanr > 0
order by o.or_fakturanr, l.linjenr)");
}

