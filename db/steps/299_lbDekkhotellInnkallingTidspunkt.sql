-- Time booked for the wheel change by the recall, and the recall-SMS marker.
ALTER TABLE dekkhotellreservasjon ADD COLUMN IF NOT EXISTS dhr_innkalling_tid timestamp;
ALTER TABLE dekkhotellreservasjon ADD COLUMN IF NOT EXISTS dhr_innkalling_sms int;
-- The recall queue looks only at pending recalls, a day or two ahead.
CREATE INDEX IF NOT EXISTS ix_dekkhotellreservasjon_sms
  ON dekkhotellreservasjon (dhr_innkalling_tid) WHERE dhr_innkalling_sms = 1;
