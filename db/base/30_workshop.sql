-- The appointment book. Its text, reminder, colour and creation columns, the colour
-- list, the time clock and the employee messages come with the upgrade steps that
-- created them.

-- One row per appointment: a span of one day in one employee's column, as a rule tied
-- to a quote or order (-1: none; -10: a slot held by a running tyre-hotel recall).
CREATE TABLE IF NOT EXISTS avtalebok (
  ab_id    int PRIMARY KEY,
  ab_an_id int,
  ab_or_id int,
  ab_fra   timestamp,
  ab_til   timestamp,
  ab_alarm smallint
);
-- The book reads by employee and day, the slot search of the recall by employee and
-- time, and deleting an order removes its appointments.
CREATE INDEX IF NOT EXISTS ix_avtalebok_an_fra ON avtalebok (ab_an_id, ab_fra);
CREATE INDEX IF NOT EXISTS ix_avtalebok_an_til ON avtalebok (ab_an_id, ab_til);
CREATE INDEX IF NOT EXISTS ix_avtalebok_fra ON avtalebok (ab_fra);
CREATE INDEX IF NOT EXISTS ix_avtalebok_or_id ON avtalebok (ab_or_id);
