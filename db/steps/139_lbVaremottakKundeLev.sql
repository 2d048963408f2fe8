-- The receiving department of goods receipts and stock counts; organisation numbers of
-- customers and suppliers.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM information_schema.columns
                  WHERE table_schema = current_schema() AND table_name = 'varemottakhode'
                    AND column_name = 'vm_av_ku_id') THEN
    ALTER TABLE varemottakhode ADD COLUMN vm_av_ku_id int;
    -- Required; older receipts without a department keep the column open.
    IF NOT EXISTS (SELECT 1 FROM varemottakhode) THEN
      ALTER TABLE varemottakhode ALTER COLUMN vm_av_ku_id SET NOT NULL;
    END IF;
  END IF;
END $$;
ALTER TABLE IF EXISTS varetellinghode ADD COLUMN IF NOT EXISTS vh_av_ku_id int;
ALTER TABLE IF EXISTS kunde ADD COLUMN IF NOT EXISTS ku_orgnr vc20;
ALTER TABLE leverandor ADD COLUMN IF NOT EXISTS le_orgnr vc20;
