alter table innstill add column if not exists IN_VIPPS_USER vc150;
DO $$
BEGIN
  -- Starts as a copy of IN_CONECTO_BRUKER where that setting exists already.
  IF EXISTS (SELECT 1 FROM information_schema.columns WHERE table_name = 'innstill' AND column_name = 'in_conecto_bruker') THEN
    UPDATE innstill SET IN_VIPPS_USER = IN_CONECTO_BRUKER WHERE IN_VIPPS_USER IS NULL;
  END IF;
END $$;
alter table innstill add column if not exists IN_VIPPS_PASSWORD vc500;
DO $$
BEGIN
  -- Starts as a copy of IN_CONECTO_PASSORD where that setting exists already.
  IF EXISTS (SELECT 1 FROM information_schema.columns WHERE table_name = 'innstill' AND column_name = 'in_conecto_passord') THEN
    UPDATE innstill SET IN_VIPPS_PASSWORD = IN_CONECTO_PASSORD WHERE IN_VIPPS_PASSWORD IS NULL;
  END IF;
END $$;
