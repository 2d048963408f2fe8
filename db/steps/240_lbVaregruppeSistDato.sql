-- The file date per article group of the last import.
CREATE TABLE IF NOT EXISTS varegruppeimport (
  vgi_navn vc50,
  vgi_dato vc15
);
ALTER TABLE varegruppe ADD COLUMN IF NOT EXISTS vg_sistoppdatert vc15;
