-- Every payment form the program posts has its row: 120 a financed sale (Instabank) and
-- 200 a payment at the key cabinet, so their payments carry their names on the cash
-- receipt, the daily settlement and the journal. Forms above 99 go to the card account,
-- as the others do. A shop's own row of the same number stays as it is.
insert into betalingsform (BF_ID, BF_NAVN, BF_KONTO, BF_KONTO_TEKST)
select v.id, v.navn, (select In_StdCard from innstill limit 1), v.navn
  from (values (120, 'Instabank'), (200, 'Betales via Sharebox')) as v (id, navn)
 where not exists (select 1 from betalingsform f where f.BF_ID = v.id);

-- A payment form added in the settings window takes its number from the counter, which
-- no earlier step started: it handed out 1 ('Kontant') and the row was refused. The
-- counter goes on after the highest form there is.
insert into ledigid (li_navn, li_nesteid, li_forklaring)
select 'BF_ID', coalesce(max(BF_ID), 0) + 1, 'Betalingsform' from betalingsform
on conflict (li_navn) do update set li_nesteid = greatest(ledigid.li_nesteid, excluded.li_nesteid);
