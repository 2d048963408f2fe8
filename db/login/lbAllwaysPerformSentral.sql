-- Run at every login of a centrally managed shop.
insert into betalingsform (bf_id, bf_navn, bf_konto, bf_konto_tekst)
  select 100, 'Vipps', (select In_StdCard from innstill limit 1), 'Vipps'
   where not exists (select 1 from betalingsform where bf_id = 100);
