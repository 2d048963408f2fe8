-- The daily settlement that took a payment; 0 = not yet settled.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM information_schema.columns
                  WHERE table_schema = current_schema() AND table_name = 'betaling'
                    AND column_name = 'be_op_id') THEN
    ALTER TABLE betaling ADD COLUMN be_op_id int;
    -- Payments taken before settlements were recorded must not count as new till
    -- payments in the first settlement.
    UPDATE betaling SET be_op_id = -1;
    ALTER TABLE betaling ALTER COLUMN be_op_id SET DEFAULT 0;
  END IF;
END $$;
CREATE INDEX IF NOT EXISTS ix_betaling_op_id ON betaling (be_op_id);
