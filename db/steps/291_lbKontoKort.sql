alter table innstill add column if not exists In_StdCard vc10;
DO $$
BEGIN
  -- Starts as a copy of In_StdCash where that setting exists already.
  IF EXISTS (SELECT 1 FROM information_schema.columns WHERE table_name = 'innstill' AND column_name = 'in_stdcash') THEN
    UPDATE innstill SET In_StdCard = In_StdCash WHERE In_StdCard IS NULL;
  END IF;
END $$;
