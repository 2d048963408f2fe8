-- Time booked for the wheel change by the recall, and the recall-SMS marker.
ALTER TABLE dekkhotellreservasjon ADD COLUMN IF NOT EXISTS dhr_innkalling_tid timestamp;
ALTER TABLE dekkhotellreservasjon ADD COLUMN IF NOT EXISTS dhr_innkalling_sms int;
