-- The workshop-menu staging table with the four fields of its files, for databases made
-- while it had two. Once done, only the catalogue is read, so a login that does not own
-- the table passes too.
DO $$
BEGIN
  IF to_regclass('menyimport') IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM pg_attribute
                      WHERE attrelid = to_regclass('menyimport') AND attname = 'mei_info'
                        AND NOT attisdropped) THEN
    ALTER TABLE menyimport ADD COLUMN IF NOT EXISTS mei_filtype vc20;
    ALTER TABLE menyimport ADD COLUMN IF NOT EXISTS mei_info vc255;
  END IF;
END
$$;
