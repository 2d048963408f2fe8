-- The day planner's notes: one text per employee and time. No window of this version
-- reads the table; it is kept so that every shop database has the same tables.
CREATE TABLE IF NOT EXISTS dagplanlegger (
  dp_id    int NOT NULL,
  dp_an_id int,
  dp_dato  timestamp,
  dp_tekst vc255,
  CONSTRAINT pk_dagplanlegger PRIMARY KEY (dp_id)
);
CREATE INDEX IF NOT EXISTS ix_dagplanlegger ON dagplanlegger (dp_an_id, dp_dato);
