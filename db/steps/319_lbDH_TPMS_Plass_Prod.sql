-- Tyre-pressure sensors of the car and of each wheel, the wheel's position and
-- production year, and whether an order line is a seasonal article carried into the
-- next season (existing lines priced below 750 are; the others are left empty).
ALTER TABLE dekkhotellreservasjon ADD COLUMN IF NOT EXISTS dhr_tpms smallint DEFAULT 0;
ALTER TABLE dekkhotelldekk ADD COLUMN IF NOT EXISTS dhd_tpms_ok smallint DEFAULT 1;
ALTER TABLE dekkhotelldekk ADD COLUMN IF NOT EXISTS dhd_plassering vc50;
ALTER TABLE dekkhotelldekk ADD COLUMN IF NOT EXISTS dhd_produsert int;
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM information_schema.columns
                  WHERE table_schema = current_schema()
                    AND table_name = 'dekkhotellordrelinje' AND column_name = 'dho_sesongvare') THEN
    ALTER TABLE dekkhotellordrelinje ADD COLUMN dho_sesongvare smallint;
    UPDATE dekkhotellordrelinje SET dho_sesongvare = 1 WHERE dho_pris < 750;
    ALTER TABLE dekkhotellordrelinje ALTER COLUMN dho_sesongvare SET DEFAULT 1;
  END IF;
END $$;
