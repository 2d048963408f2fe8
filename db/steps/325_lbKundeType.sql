-- Customer types: the customer's own type and further linked types.
CREATE TABLE IF NOT EXISTS kundetype (
  kt_id   integer PRIMARY KEY,
  kt_navn vc50 NOT NULL
);
CREATE TABLE IF NOT EXISTS kundekundetype (
  kkt_ku_id integer NOT NULL REFERENCES kunde (ku_id) ON UPDATE CASCADE ON DELETE CASCADE,
  kkt_kt_id integer NOT NULL REFERENCES kundetype (kt_id) ON UPDATE CASCADE,
  PRIMARY KEY (kkt_ku_id, kkt_kt_id)
);
ALTER TABLE kunde ADD COLUMN IF NOT EXISTS ku_kt_id integer;
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_kunde_kundetype') THEN
    ALTER TABLE kunde ADD CONSTRAINT fk_kunde_kundetype
      FOREIGN KEY (ku_kt_id) REFERENCES kundetype (kt_id) ON UPDATE CASCADE;
  END IF;
END $$;
