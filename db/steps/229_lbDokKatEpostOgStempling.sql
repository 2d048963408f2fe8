-- Job type of a clock-in (older entries: -1), and the document category for e-mails.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM information_schema.columns
                  WHERE table_schema = current_schema()
                    AND table_name = 'stempling' AND column_name = 'st_type_id') THEN
    ALTER TABLE stempling ADD COLUMN st_type_id int;
    UPDATE stempling SET st_type_id = -1;
  END IF;
END $$;
INSERT INTO dokumentkategori (dk_id, dk_beskrivelse)
SELECT 5, 'E-post' WHERE NOT EXISTS (SELECT 1 FROM dokumentkategori WHERE dk_id = 5);
