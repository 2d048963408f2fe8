-- When a wheel of the storage period was last changed (the server's time).
ALTER TABLE dekkhotellreservasjon ADD COLUMN IF NOT EXISTS dhr_dekk_oppdatert timestamp;
