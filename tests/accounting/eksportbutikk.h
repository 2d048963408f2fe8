#pragma once

// The shop of the export tests.

namespace {

// A shop with the invoices of one March: customers 100 and 300 buy on credit, 200 pays
// cash; 400 has a postcode without a POSTSTED row; 500 changed but bought nothing.
//   1 / 1001 credit, two article groups (3000, 3010), 25 % VAT
//   2 / 1002 credit note
//   3 / 1003 cash sale paid by card (Bankkort)
//   4 / 1004 cash sale with rounding 0.125, paid in cash
//   5 / 1005 workshop material, freight and order discount (customer 300, not for transfer)
//   6 / 1006 a VAT-free line on a group without sales account
//   7 / 1007 no lines, only workshop material
//   8 / 1008 exported before (status 5), 9 / 1009 deleted (status 6), 10 / 1010 internal (7)
//  11 / 1011 customer 400 (no postcode row), with an open payment
//  12 / 1012 invoiced in April
const char *kShop = R"(
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
update innstill set in_stddebitorer = '1500', in_stdcash = '1900', in_stdcard = '1920',
  in_stddesrounding = '3990', in_stdutgmva = '2700', in_stdaccountsalesvat = '3100',
  in_stdaccountsalesvatfree = '3200', in_stdverksted = '3600', in_stdverkstedfritt = '3610',
  in_stdfrakt = '3700', in_stdfraktfritt = '3710', in_stdrabatt = '3800',
  in_stdrabattfritt = '3810', in_mailtouser = '';
insert into regnskapsavdeling (ra_id, ra_navn) values (2, 'Verksted'), (10, 'Butikk')
  on conflict do nothing;
insert into poststed (po_id, po_navn) values ('0150', 'Oslo'), ('5003', 'Bergen')
  on conflict (po_id) do update set po_navn = excluded.po_navn;
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt, bt_oppkrav) values
  (1, 'Kontant', 0, 0), (2, '14 dager', 14, 0)
  on conflict (bt_id) do update set bt_dagerkreditt = excluded.bt_dagerkreditt;
update betalingsform set bf_konto = null, bf_konto_tekst = null where bf_id in (1, 2);
insert into kunde (ku_id, ku_navn, ku_po_id, ku_tilregnskap, ku_ny_endret) values
  (100, 'Berg Transport AS', '0150', 1, 1), (200, 'Kontantkunde', '5003', 1, 1),
  (300, 'Hansen Bygg', '0150', 0, 1), (400, 'Uten Poststed', '9999', 1, 1),
  (500, 'Endret Kunde', '0150', 1, 1);
insert into salgskonto (sk_konto, sk_navn) values ('3010', 'Salg dekk'), ('3000', '')
  on conflict (sk_konto) do update set sk_navn = excluded.sk_navn;
insert into varegruppe (vg_id, vg_navn, vg_salgskonto, vg_salgskonto_fritt) values
  (10, 'Deler', '3000', '3050'), (20, 'Dekk', '3010', '3060'), (30, 'Diverse', null, null);
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_mvakode, va_enhet, va_aktiv) values
  ('A1', 'Olje', 10, 0, 1, 'L', 1), ('B1', 'Vinterdekk', 20, 0, 1, 'STK', 1),
  ('C1', 'Gebyr', 30, 0, 0, 'STK', 1);
insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status, or_ku_id, or_bt_id, or_fakturanr,
  or_fakturadato, or_forfallsdato, or_mvasats, or_mvaberegnes, or_sum_oreavr, or_arbeid,
  or_frakt, or_rabatt, or_ra_id) values
  (1, 100, '2026-03-02', 4, 100, 2, 1001, '2026-03-02 10:00', '2026-03-16', 25, 1, 0, 0, 0, 0, 2),
  (2, 100, '2026-03-03', 4, 100, 2, 1002, '2026-03-03 10:00', '2026-03-17', 25, 1, 0, 0, 0, 0, 2),
  (3, 100, '2026-03-04', 4, 200, 1, 1003, '2026-03-04 10:00', '2026-03-04', 25, 1, 0, 0, 0, 0, 10),
  (4, 100, '2026-03-05', 4, 200, 1, 1004, '2026-03-05 10:00', '2026-03-05', 25, 1, 0.125, 0, 0, 0, 2),
  (5, 100, '2026-03-06', 4, 300, 2, 1005, '2026-03-06 10:00', '2026-03-20', 25, 1, 0, 50, 100, 20, 2),
  (6, 100, '2026-03-07', 4, 100, 2, 1006, '2026-03-07 10:00', '2026-03-21', 25, 1, 0, 0, 0, 0, 2),
  (7, 100, '2026-03-08', 4, 100, 2, 1007, '2026-03-08 10:00', '2026-03-22', 25, 1, 0, 40, 0, 0, 2),
  (8, 100, '2026-03-09', 5, 100, 2, 1008, '2026-03-09 10:00', '2026-03-23', 25, 1, 0, 0, 0, 0, 2),
  (9, 100, '2026-03-09', 6, 100, 2, 1009, '2026-03-09 11:00', '2026-03-23', 25, 1, 0, 0, 0, 0, 2),
  (10, 100, '2026-03-09', 7, 100, 2, 1010, '2026-03-09 12:00', '2026-03-23', 25, 1, 0, 0, 0, 0, 2),
  (11, 100, '2026-03-10', 4, 400, 1, 1011, '2026-03-10 23:30', '2026-03-10', 25, 1, 0, 0, 0, 0, 2),
  (12, 100, '2026-04-01', 4, 100, 2, 1012, '2026-04-01 10:00', '2026-04-15', 25, 1, 0, 0, 0, 0, 2);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert, ol_pris, ol_rabattprosent,
  ol_kostpris, ol_mvakode, ol_linjenr) values
  (11, 1, 'A1', 'Olje', 2, 100, 0, 60, 1, 1),
  (12, 1, 'B1', 'Vinterdekk', 1, 400, 10, 250, 1, 2),
  (21, 2, 'A1', 'Olje', -1, 100, 0, 60, 1, 1),
  (31, 3, 'A1', 'Olje', 1, 100, 0, 60, 1, 1),
  (41, 4, 'B1', 'Vinterdekk', 1, 99.9, 0, 50, 1, 1),
  (51, 5, 'A1', 'Olje', 1, 1000, 0, 600, 1, 1),
  (61, 6, 'C1', 'Gebyr', 1, 300, 0, 0, 0, 1),
  (81, 8, 'A1', 'Olje', 1, 100, 0, 60, 1, 1),
  (91, 9, 'A1', 'Olje', 1, 100, 0, 60, 1, 1),
  (101, 10, 'A1', 'Olje', 1, 100, 0, 60, 1, 1),
  (111, 11, 'A1', 'Olje', 1, 100, 0, 60, 1, 1),
  (121, 12, 'A1', 'Olje', 1, 100, 0, 60, 1, 1);
insert into betaling (be_or_id, be_bf_id, be_belop, be_dato, be_statuskode) values
  (3, 2, 125, '2026-03-04', 0), (4, 1, 125, '2026-03-05', 0), (11, 1, 125, '2026-03-10', 0),
  (8, 2, 125, '2026-03-09', 1);
)";

} // namespace
