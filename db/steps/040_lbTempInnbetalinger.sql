-- Payment batches ("bunter") with their lines, and the batch line a payment came from.
CREATE TABLE IF NOT EXISTS innbetaling (
  ib_id          int PRIMARY KEY,
  ib_dato        timestamp,
  ib_status      int DEFAULT 0,
  ib_manuell_sum double precision,
  ib_bf_id       int DEFAULT 2
);

CREATE TABLE IF NOT EXISTS innbetalinglinje (
  il_id        int PRIMARY KEY,
  il_ib_id     int,
  il_or_id     int,
  il_fakturanr int,
  il_dato      timestamp,
  il_belop     double precision
);
CREATE INDEX IF NOT EXISTS ix_innbetalinglinje_ib_id ON innbetalinglinje (il_ib_id);

ALTER TABLE betaling ADD COLUMN IF NOT EXISTS be_il_id int;
