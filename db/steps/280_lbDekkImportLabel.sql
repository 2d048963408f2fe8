-- Staging table of tyre files with the EU label values; the label values on the tyres.
CREATE TABLE IF NOT EXISTS dekkimport_label (
  di2_va_id vc30,
  di2_pris  double precision
);
ALTER TABLE dekkimport_label
  ADD COLUMN IF NOT EXISTS di2_leverandor vc50,
  ADD COLUMN IF NOT EXISTS di2_produsent vc50,
  ADD COLUMN IF NOT EXISTS di2_varegruppe vc100,
  ADD COLUMN IF NOT EXISTS di2_monster vc50,
  ADD COLUMN IF NOT EXISTS di2_loadindex vc20,
  ADD COLUMN IF NOT EXISTS di2_hastighet vc5,
  ADD COLUMN IF NOT EXISTS di2_hoyde double precision,
  ADD COLUMN IF NOT EXISTS di2_bredde double precision,
  ADD COLUMN IF NOT EXISTS di2_profil double precision,
  ADD COLUMN IF NOT EXISTS di2_vinter integer,
  ADD COLUMN IF NOT EXISTS di2_sommer integer,
  ADD COLUMN IF NOT EXISTS di2_regummi integer,
  ADD COLUMN IF NOT EXISTS di2_nytt integer,
  ADD COLUMN IF NOT EXISTS di2_personbil integer,
  ADD COLUMN IF NOT EXISTS di2_varebil integer,
  ADD COLUMN IF NOT EXISTS di2_4x4 integer,
  ADD COLUMN IF NOT EXISTS di2_lettlast integer,
  ADD COLUMN IF NOT EXISTS di2_last integer,
  ADD COLUMN IF NOT EXISTS di2_truck integer,
  ADD COLUMN IF NOT EXISTS di2_anlegg integer,
  ADD COLUMN IF NOT EXISTS di2_landbruk integer,
  ADD COLUMN IF NOT EXISTS di2_implement integer,
  ADD COLUMN IF NOT EXISTS di2_mc integer,
  ADD COLUMN IF NOT EXISTS di2_info vc255,
  ADD COLUMN IF NOT EXISTS di2_slange integer,
  ADD COLUMN IF NOT EXISTS di2_styrehjul integer,
  ADD COLUMN IF NOT EXISTS di2_drivhjul integer,
  ADD COLUMN IF NOT EXISTS di2_radial integer,
  ADD COLUMN IF NOT EXISTS di2_diagonal integer,
  ADD COLUMN IF NOT EXISTS di2_pigg integer,
  ADD COLUMN IF NOT EXISTS di2_ean_id vc30,
  ADD COLUMN IF NOT EXISTS di2_rr vc5,
  ADD COLUMN IF NOT EXISTS di2_db vc5,
  ADD COLUMN IF NOT EXISTS di2_wg vc5;
ALTER TABLE dekk
  ADD COLUMN IF NOT EXISTS de_rr vc5,
  ADD COLUMN IF NOT EXISTS de_db vc5,
  ADD COLUMN IF NOT EXISTS de_wg vc5;
