-- The base data of a shop database made by the set-up wizard: what the checks of the
-- main road need before the settings window has been opened once. Only the wizard's new
-- database gets these rows; an upgraded database keeps the data its users entered.
-- The employee of the login that ran the wizard is added by the wizard itself.

-- The cash customer and the shop's own department are customer rows. "0000" is the
-- postcode of a customer that has none (the invoicing's anonymous-customer check).
insert into poststed (po_id, po_navn) values ('0000', 'UKJENT') on conflict do nothing;
GO
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt, bt_oppkrav, bt_fri_mnd) values
  (1, 'Kontant', 0, 0, 0),
  (2, '14 dager', 14, 0, 0),
  (3, '30 dager', 30, 0, 0)
on conflict do nothing;
GO
insert into leveringsbetingelse (lb_id, lb_navn) values (1, 'Hentes') on conflict do nothing;
GO
insert into kundegruppe (kg_id, kg_navn, kg_bt_id, kg_lb_id) values (1, 'Standard', 2, 1)
on conflict do nothing;
GO
insert into kunde (ku_id, ku_navn, ku_po_id, ku_kg_id, ku_bt_id, ku_lb_id, ku_tilregnskap,
                   ku_mvafritak, ku_status, ku_eier_id, ku_fakt_eier_id, ku_internkunde,
                   ku_ikke_bileier, ku_samlefaktura, ku_stop_dm, ku_stop_pkk)
values (1, 'TAST DITT FIRMANAVN', '0000', 1, 1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 1, 1),
       (2, 'Kontant', '0000', 1, 1, 1, 1, 0, 1, 2, 2, 0, 1, 0, 1, 1)
on conflict do nothing;
GO
insert into avdeling (av_ku_id, av_id, av_aktiv) values (1, 1, 1);
GO
insert into leverandor (le_id, le_navn) values (1, 'Diverse leverandør') on conflict do nothing;
GO
insert into varegruppe (vg_id, vg_navn, vg_pakkefaktor, vg_innprisfaktor, vg_utprisfaktor) values
  (1, 'Diverse', 1, 1, 1),
  (2, 'Arbeid', 1, 1, 1)
on conflict do nothing;
GO
-- The free-text and workshop-material articles, with their stock rows.
insert into vare (va_id, va_vg_id, va_le_id, va_navn, va_stdpris, va_stdpris_ut, va_prisinn,
                  va_prisut, va_minlager, va_makslager, va_enhet, va_lagerstyres, va_fritekst,
                  va_monteringstid, va_tilleggsinfo, va_aktiv, va_mvakode)
values ('-', 1, 1, 'Fritekst', 0, 0, 0, 0, 0, 0, ' ', 0, '', 0, '0', 1, 1),
       ('VM', 1, 1, 'Verkstedmateriell', 0, 0, 0, 0, 0, 0, ' ', 1, '', 0, '0', 1, 1)
on conflict do nothing;
GO
insert into beholdning (bh_va_id, bh_av_ku_id, bh_antall, bh_siste_beholdning,
                        bh_siste_beholdning_dato)
select v.va_id, a.av_ku_id, 0, 0, statement_timestamp()::timestamp
  from vare v cross join avdeling a
on conflict do nothing;
GO
update innstill
   set in_navn = 'TAST DITT FIRMANAVN', in_mvasats = 25, in_av_ku_id = 1, in_kontant_ku_id = 2,
       in_ku_bt_id = 2;
GO
-- The counters continue after the rows above.
insert into ledigid (li_navn, li_nesteid, li_forklaring) values
  ('KU_ID', 3, 'Kundenummer'), ('AV_ID', 2, 'Avdeling'), ('AN_ID', 2, 'Ansatt'),
  ('BT_ID', 4, 'Betallingsbetingelse'), ('LB_ID', 2, 'Leveringsbetingelse'),
  ('KG_ID', 2, 'Kundegruppe'), ('VG_ID', 3, 'Varegruppe'), ('LE_ID', 2, 'Leverandør')
on conflict (li_navn) do update set li_nesteid = greatest(ledigid.li_nesteid, excluded.li_nesteid);
