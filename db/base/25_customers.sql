-- Customers: the base columns of KUNDE (the upgrade steps add the rest). A customer row
-- is also a department (listed in AVDELING) and a vehicle owner. Former char(n) texts
-- (postcode, name) are stored right-trimmed.
CREATE TABLE IF NOT EXISTS kunde (
  ku_id            integer PRIMARY KEY,
  ku_po_id         vc10,
  ku_kg_id         integer,
  ku_bt_id         integer,
  ku_lb_id         integer,
  ku_navn          vc50 NOT NULL,
  ku_adresse1      vc50,
  ku_adresse2      vc50,
  ku_kontaktperson vc50,
  ku_levadresse1   vc50,
  ku_levadresse2   vc50,
  ku_fritekst      vc255,
  ku_tilregnskap   smallint,
  ku_mvafritak     smallint,
  ku_telefon       vc20,
  ku_telefaks      vc20,
  ku_mobil         vc20,
  ku_web           vc255,
  ku_epost         vc255,
  ku_status        integer DEFAULT 1,
  ku_status_dato   timestamp
);
CREATE INDEX IF NOT EXISTS ix_kunde_navn_prefix ON kunde (lower(ku_navn::text) text_pattern_ops);
-- The customer search may look for the name anywhere in it.
CREATE INDEX IF NOT EXISTS ix_kunde_navn_trgm ON kunde USING gin (lower(ku_navn::text) gin_trgm_ops);
CREATE INDEX IF NOT EXISTS ix_kunde_mobil ON kunde (ku_mobil);
CREATE INDEX IF NOT EXISTS ix_kunde_telefon ON kunde (ku_telefon);
CREATE INDEX IF NOT EXISTS ix_kunde_po_id ON kunde (ku_po_id);
