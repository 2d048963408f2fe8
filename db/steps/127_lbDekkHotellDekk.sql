-- Rim kind of a stored wheel: alloy or steel.
ALTER TABLE dekkhotelldekk ADD COLUMN IF NOT EXISTS dhd_lettmetall smallint;
ALTER TABLE dekkhotelldekk ADD COLUMN IF NOT EXISTS dhd_staal smallint;
