-- Picture files of articles, and their staging table.
CREATE TABLE IF NOT EXISTS bilderef_import (
  bri_type    vc10,
  bri_va_id   vc50,
  bri_filnavn vc30
);
ALTER TABLE vare ADD COLUMN IF NOT EXISTS va_bildefil vc255;
