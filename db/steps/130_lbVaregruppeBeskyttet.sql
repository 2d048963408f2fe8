-- Protected article groups.
ALTER TABLE varegruppe ADD COLUMN IF NOT EXISTS vg_beskyttet smallint DEFAULT 0;
