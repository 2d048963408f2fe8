-- Discount percentage and cost price of a tyre-hotel order line; existing lines have
-- neither.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM information_schema.columns
                  WHERE table_schema = current_schema()
                    AND table_name = 'dekkhotellordrelinje' AND column_name = 'dho_rabattsats') THEN
    ALTER TABLE dekkhotellordrelinje ADD COLUMN dho_rabattsats double precision;
    UPDATE dekkhotellordrelinje SET dho_rabattsats = 0;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM information_schema.columns
                  WHERE table_schema = current_schema()
                    AND table_name = 'dekkhotellordrelinje' AND column_name = 'dho_kostpris') THEN
    ALTER TABLE dekkhotellordrelinje ADD COLUMN dho_kostpris double precision;
    UPDATE dekkhotellordrelinje SET dho_kostpris = 0;
  END IF;
END $$;
