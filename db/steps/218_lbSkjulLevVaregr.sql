-- Hidden suppliers and article groups are left out of searches.
ALTER TABLE leverandor ADD COLUMN IF NOT EXISTS le_skjul smallint DEFAULT 0;
ALTER TABLE IF EXISTS varegruppe ADD COLUMN IF NOT EXISTS vg_skjul smallint DEFAULT 0;
