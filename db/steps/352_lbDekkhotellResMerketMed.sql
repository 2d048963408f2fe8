-- Follow-up mark of a storage period.
ALTER TABLE dekkhotellreservasjon ADD COLUMN IF NOT EXISTS dhr_merket_med vc255;
