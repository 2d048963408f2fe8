-- Net prices of an article for one customer and for a customer group. They go with
-- the article when it is renumbered or removed.
CREATE TABLE IF NOT EXISTS varepris_kunde (
  vpku_va_id vc30 NOT NULL REFERENCES vare (va_id) ON UPDATE CASCADE ON DELETE CASCADE,
  vpku_ku_id integer NOT NULL,
  vpku_pris  double precision NOT NULL,
  PRIMARY KEY (vpku_va_id, vpku_ku_id)
);
CREATE INDEX IF NOT EXISTS ix_varepris_kunde_ku ON varepris_kunde (vpku_ku_id);
CREATE TABLE IF NOT EXISTS varepris_kundegruppe (
  vpkg_va_id vc30 NOT NULL REFERENCES vare (va_id) ON UPDATE CASCADE ON DELETE CASCADE,
  vpkg_kg_id integer NOT NULL,
  vpkg_pris  double precision NOT NULL,
  PRIMARY KEY (vpkg_va_id, vpkg_kg_id)
);
CREATE INDEX IF NOT EXISTS ix_varepris_kundegruppe_kg ON varepris_kundegruppe (vpkg_kg_id);
