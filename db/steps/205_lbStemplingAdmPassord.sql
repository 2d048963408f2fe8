-- The time clock: one row per clock-in. ST_OR_ID is an order NUMBER (-1: work that
-- is not billable). Job type, article and the correction columns come with later
-- steps. The administrator password is kept as a salted hash, hence its width.
CREATE TABLE IF NOT EXISTS stempling (
  st_id        int NOT NULL,
  st_or_id     int NOT NULL,
  st_an_id     int NOT NULL,
  st_oppdatert smallint,
  st_start     timestamp NOT NULL,
  st_stopp     timestamp,
  CONSTRAINT pk_stempling PRIMARY KEY (st_id)
);
CREATE INDEX IF NOT EXISTS ix_stempling ON stempling (st_or_id, st_an_id);
-- Every clock-in first looks for the employee's open entry.
CREATE INDEX IF NOT EXISTS ix_stempling_apen ON stempling (st_an_id) WHERE st_stopp IS NULL;
ALTER TABLE innstill ADD COLUMN IF NOT EXISTS in_adm_passord vc255;
