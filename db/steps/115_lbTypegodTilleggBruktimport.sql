-- Staging table: car model of a used vehicle by registration number.
CREATE TABLE IF NOT EXISTS typegodtillegg_bruktimport (
  ttbi_tekst vc50,
  ttbi_bd_id integer,
  ttbi_regnr vc10
);
