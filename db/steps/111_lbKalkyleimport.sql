-- Staging table of the factor files per article group.
CREATE TABLE IF NOT EXISTS kalkyle_import (
  kki_filtype          vc7,
  kki_vg_navn          vc100,
  kki_vg_pakkefaktor   double precision,
  kki_vg_innprisfaktor double precision,
  kki_vg_utprisfaktor  double precision
);
