alter table innstill add column if not exists IN_VIPPS_URL vc255;
DO $$
BEGIN
  -- Starts as a copy of IN_CONECTO_URL where that setting exists already.
  IF EXISTS (SELECT 1 FROM information_schema.columns WHERE table_name = 'innstill' AND column_name = 'in_conecto_url') THEN
    UPDATE innstill SET IN_VIPPS_URL = IN_CONECTO_URL WHERE IN_VIPPS_URL IS NULL;
  END IF;
END $$;
alter table innstill add column if not exists IN_VIPPS_MERCHANT_ID vc100;
