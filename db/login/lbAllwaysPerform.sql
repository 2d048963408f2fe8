-- Run at every login of a shop that is not centrally managed; each statement is a batch.
update kunde set ku_stopp_purring = 0 where ku_stopp_purring is null;
GO
update kunde set ku_status = 1 where ku_status is null;
GO
drop trigger if exists i_vare on vare;
GO
update felg set fe_boltsirkel = replace(fe_boltsirkel, ',', '.') where strpos(fe_boltsirkel, ',') > 0;
GO
update leverandor set le_skjul = 0 where le_skjul is null;
GO
update varegruppe set vg_skjul = 0 where vg_skjul is null;
GO
insert into autodata_leverandor (adl_le_id, adl_navn, adl_autodata_ku_id, adl_molvex_le_id)
  select 2999, 'GS Bildeler', '', null
   where not exists (select 1 from autodata_leverandor where adl_navn = 'GS Bildeler');
GO
update autodata_leverandor
   set adl_molvex_le_id = (select min(le_id) from leverandor where upper(le_navn::text) like 'GS BILDELER%')
 where adl_navn = 'GS Bildeler' and adl_molvex_le_id is null;
GO
update ordre set or_internfaktura = 1 where or_internfaktura is null and or_status = 7;
GO
update ordre set or_internfaktura = 0 where or_internfaktura is null and or_status in (4, 5);
GO
insert into betalingsform (bf_id, bf_navn, bf_konto, bf_konto_tekst)
  select 100, 'Vipps', (select In_StdCard from innstill limit 1), 'Vipps'
   where not exists (select 1 from betalingsform where bf_id = 100);
GO
-- Every sales account that the article groups and the settings use.
insert into salgskonto (sk_konto, sk_navn, sk_vatpercent)
  select a.konto, a.navn, a.sats
    from (select distinct on (konto) konto, navn, sats
            from (select 1 o, vg_salgskonto_fritt::citext konto, 'Salg fritt' navn, 0::double precision sats from varegruppe
                  union all select 2, vg_salgskonto, 'Salg', (select in_mvasats from innstill limit 1) from varegruppe
                  union all select 3, In_StdAccountSalesVat, 'Salg', IN_MVASATS from innstill
                  union all select 4, In_StdAccountSalesVatFree, 'Salg fritt', 0 from innstill
                  union all select 5, In_StdDesRounding, 'Øreavrunding', 0 from innstill
                  union all select 6, In_StdVerksted, 'Verkstedmateriell', IN_MVASATS from innstill
                  union all select 7, In_StdVerkstedFritt, 'Verkstedmateriell fritt', 0 from innstill) k
           where coalesce(trim(konto), '') <> ''
           order by konto, o) a
   where length(a.konto) <= 10
     and not exists (select 1 from salgskonto s where s.sk_konto = a.konto);
GO
update innstill
   set IN_AUTO_SMS_TEKST = 'Vi minner om din timeavtale <FOR_REGNR> hos oss <TIDSPUNKT>. '
       || coalesce(IN_SMSPrefix::text, 'Hilsen ' || coalesce(IN_NAVN::text, ''))
       || case when IN_SMS_SKJULREFERANSE = 1 then '' else ' v/<ANSATT>' end
 where IN_AUTO_SMS_TEKST is null;
GO
insert into ledigid (li_navn, li_nesteid, li_forklaring)
  select 'MA_BILAGSNUMMER', 1, 'Mamut - Neste bilagsnummer'
   where not exists (select 1 from ledigid where li_navn = 'MA_BILAGSNUMMER');
GO
update link set li_sortorder = 0 where li_sortorder is null;
