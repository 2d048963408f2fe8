-- A stored wheel is damaged; the purchase order's approval number.
ALTER TABLE dekkhotelldekk ADD COLUMN IF NOT EXISTS dhd_skade smallint;
ALTER TABLE bestilling ADD COLUMN IF NOT EXISTS be_pono int;
