-- Speed rating and load index of a stored wheel.
ALTER TABLE dekkhotelldekk ADD COLUMN IF NOT EXISTS dhd_hastighetskode vc5;
ALTER TABLE dekkhotelldekk ADD COLUMN IF NOT EXISTS dhd_loadindeks vc5;
