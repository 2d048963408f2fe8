-- Staging table of article files with EAN.
CREATE TABLE IF NOT EXISTS vareimport_ny (
  vi_va_id vc30, vi_varegruppe vc50, vi_leverandor vc50, vi_navn vc100,
  vi_prisinn double precision, vi_prisut double precision, vi_minlager double precision,
  vi_makslager double precision, vi_enhet vc5, vi_lagerstyres integer, vi_fritekst vc255,
  vi_monteringstid double precision, vi_tilleggsinfo vc255,
  vi_filler vc255, vi_ean vc30
);
