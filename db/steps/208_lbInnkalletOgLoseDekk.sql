-- The recall a storage period belongs to (-1 keeps it out of the next one), and
-- whether loose tyres without rims are stored.
ALTER TABLE dekkhotellreservasjon ADD COLUMN IF NOT EXISTS dhr_innkallings_id int;
ALTER TABLE dekkhotellreservasjon ADD COLUMN IF NOT EXISTS dhr_losedekk int;
