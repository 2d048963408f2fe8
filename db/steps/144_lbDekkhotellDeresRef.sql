-- The customer's reference on the agreement and on each storage period.
ALTER TABLE dekkhotellavtale ADD COLUMN IF NOT EXISTS dha_deres_ref vc100;
ALTER TABLE dekkhotellreservasjon ADD COLUMN IF NOT EXISTS dhr_deres_ref vc100;
