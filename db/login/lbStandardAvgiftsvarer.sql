-- The fee articles of a standard shop: group 70 and its "AVG-" articles, each added when
-- missing, with stock rows in every department.
insert into varegruppe (vg_id, vg_navn, vg_pakkefaktor, vg_innprisfaktor, vg_utprisfaktor, vg_ostrivek, vg_skjul)
  select 70, 'AVGIFTER', 1, 1, 1, 0, 0
   where not exists (select 1 from varegruppe where vg_id = 70);
GO
insert into vare (va_id, va_vg_id, va_le_id, va_navn, va_prisinn, va_prisut, va_stdpris, va_stdpris_ut,
                  va_minlager, va_makslager, va_enhet, va_lagerstyres, va_monteringstid, va_aktiv,
                  va_mvakode, va_ostrivek, va_ikke_rabatt, va_ikke_oppdater)
  select f.id, 70, (select min(le_id) from leverandor), f.navn, 0, 0, 0, 0,
         0, 0, 'STK', 0, 0, 1,
         1, 0, 1, 1
    from (values
      ('AVG-A', 'Importør er utsolgt'),
      ('AVG-B', 'Bly/Metallavgift'),
      ('AVG-C', 'Bly/Metall og miljøavgift'),
      ('AVG-D', 'Miljøavgift personbildekk'),
      ('AVG-E', 'Sonetillegg og miljøavgift'),
      ('AVG-F', 'Frakttillegg'),
      ('AVG-G', 'Miljø og N.R.K. avgift'),
      ('AVG-H', 'HK-Avgift'),
      ('AVG-I', 'Piggtillegg'),
      ('AVG-J', 'Miljø og embalasjeavgift'),
      ('AVG-K', 'Kassett avgift (TONO)'),
      ('AVG-L', 'Miljøavgift lastebildekk'),
      ('AVG-M', 'Miljøavgift'),
      ('AVG-N', 'N.R.K avgift'),
      ('AVG-O', 'Legerings-tillegg'),
      ('AVG-P', 'Pant'),
      ('AVG-Q', 'Smøreoljeavgift'),
      ('AVG-R', 'Miljø og frakt/assuranse'),
      ('AVG-S', 'Stamme-tillegg'),
      ('AVG-T', 'For-avgift'),
      ('AVG-U', 'Pant og miljøavgift'),
      ('AVG-V', 'Verksted materiell'),
      ('AVG-W', 'Stammetillegg og miljøavgift'),
      ('AVG-X', 'ADR 1203-3,3B 1'),
      ('AVG-Y', 'Parfymeavgift'),
      ('AVG-Z', 'Emballasje- og smøreoljeavgift'),
      ('AVG-Æ', 'ADR 1993-3,31C 2'),
      ('AVG-Ø', 'ADR 1993-3,3B 3'),
      ('AVG-Å', 'ADR 1300-3,31C 4')) f(id, navn)
   where not exists (select 1 from vare v where v.va_id = f.id::citext);
GO
insert into beholdning (bh_va_id, bh_av_ku_id, bh_antall, bh_lokasjon, bh_siste_beholdning, bh_siste_beholdning_dato)
  select v.va_id, a.av_ku_id, 0, null, 0, statement_timestamp()::timestamp
    from vare v cross join avdeling a
   where v.va_vg_id = 70 and v.va_id like 'AVG-%'
     and not exists (select 1 from beholdning b where b.bh_va_id = v.va_id);
