-- Staging table of tyre files with EAN: the columns of DEKKIMPORT prefixed DI2_, then the EAN.
CREATE TABLE IF NOT EXISTS dekkimport_ny (
  di2_va_id vc30, di2_pris double precision, di2_leverandor vc50, di2_produsent vc50,
  di2_varegruppe vc100, di2_monster vc50, di2_loadindex vc20, di2_hastighet vc5,
  di2_hoyde double precision, di2_bredde double precision, di2_profil double precision,
  di2_vinter integer, di2_sommer integer, di2_regummi integer, di2_nytt integer,
  di2_personbil integer, di2_varebil integer, di2_4x4 integer, di2_lettlast integer,
  di2_last integer, di2_truck integer, di2_anlegg integer, di2_landbruk integer,
  di2_implement integer, di2_mc integer, di2_info vc255, di2_slange integer,
  di2_styrehjul integer, di2_drivhjul integer, di2_radial integer, di2_diagonal integer,
  di2_pigg integer, di2_ean_id vc30
);
