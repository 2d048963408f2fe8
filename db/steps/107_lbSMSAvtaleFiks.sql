-- Reminder SMS still to be sent for an appointment. Appointments of coming service
-- offers get the reminder switched on.
ALTER TABLE avtalebok ADD COLUMN IF NOT EXISTS ab_sms int;
UPDATE avtalebok SET ab_alarm = 1, ab_sms = 1
 WHERE ab_or_id IN (SELECT o.or_id FROM ordre o
                     WHERE o.or_status = 0 AND o.or_dato > statement_timestamp()::timestamp);
