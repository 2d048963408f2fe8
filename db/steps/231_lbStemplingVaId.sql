-- The article of the job clocked on; older entries get the employee's number.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM information_schema.columns
                  WHERE table_schema = current_schema()
                    AND table_name = 'stempling' AND column_name = 'st_va_id') THEN
    ALTER TABLE stempling ADD COLUMN st_va_id vc30;
    UPDATE stempling SET st_va_id = st_an_id::text;
  END IF;
END $$;
