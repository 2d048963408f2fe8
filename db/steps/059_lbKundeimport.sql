-- Staging table of customer files.
CREATE TABLE IF NOT EXISTS kundeimport (
  ki_id            integer,
  ki_navn          vc50,
  ki_adresse1      vc50,
  ki_adresse2      vc50,
  ki_po_id         vc10,
  ki_kontaktperson vc50,
  ki_telefon       vc20,
  ki_telefaks      vc20,
  ki_mobil         vc20,
  ki_epost         vc255,
  ki_web           vc255,
  ki_dummy         vc1
);
