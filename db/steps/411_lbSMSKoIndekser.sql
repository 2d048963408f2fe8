-- The reminder queues look only at pending reminders, a day or two ahead. A database
-- that already has these indexes keeps them as they are.
CREATE INDEX IF NOT EXISTS ix_avtalebok_sms ON avtalebok (ab_fra) WHERE ab_sms = 1;
CREATE INDEX IF NOT EXISTS ix_dekkhotellreservasjon_sms
  ON dekkhotellreservasjon (dhr_innkalling_tid) WHERE dhr_innkalling_sms = 1;
