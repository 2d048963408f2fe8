update ordre set OR_KU_KG_ID = null
 where OR_KU_KG_ID is not null and not exists (select 1 from kundegruppe where KG_ID = OR_KU_KG_ID);
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_ordre_kundegruppe') THEN
    ALTER TABLE ordre ADD CONSTRAINT FK_ORDRE_KUNDEGRUPPE FOREIGN KEY (OR_KU_KG_ID) REFERENCES kundegruppe (KG_ID);
  END IF;
END $$;
