-- Approved daily settlements with their amounts per payment form, and the settlement
-- that took an order.
CREATE TABLE IF NOT EXISTS oppgjor (
  op_id        int PRIMARY KEY,
  op_an_id     int,
  op_tidspunkt timestamp,
  op_ra_id     int,
  op_sum_uttak double precision,
  op_status    int
);

-- Columns in this order: the settlement copies its working rows in by position.
CREATE TABLE IF NOT EXISTS oppgjorbetaling (
  ob_op_id   int NOT NULL,
  ob_bf_id   int NOT NULL,
  ob_belop   double precision,
  ob_opptalt double precision,
  CONSTRAINT pk_oppgjorbetaling PRIMARY KEY (ob_op_id, ob_bf_id)
);

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM information_schema.columns
                  WHERE table_schema = current_schema() AND table_name = 'ordre'
                    AND column_name = 'or_op_id') THEN
    ALTER TABLE ordre ADD COLUMN or_op_id int;
    -- Orders that exist now were invoiced before the first settlement.
    UPDATE ordre SET or_op_id = 0;
  END IF;
END $$;

INSERT INTO ledigid (li_navn, li_nesteid, li_forklaring)
SELECT 'OR_OP_ID', 1, 'Oppgjørsnummer'
 WHERE NOT EXISTS (SELECT 1 FROM ledigid WHERE lower(li_navn::text) = 'or_op_id');
