-- Run-flat tyres in the stored set.
ALTER TABLE dekkhotellreservasjon ADD COLUMN IF NOT EXISTS dhr_runflat smallint DEFAULT 0;
