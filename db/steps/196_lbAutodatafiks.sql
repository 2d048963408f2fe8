-- A supplier at AutoData is known by its number together with the shop's customer
-- number there.
UPDATE autodata_leverandor SET adl_autodata_ku_id = '0' WHERE adl_autodata_ku_id IS NULL;
ALTER TABLE autodata_leverandor ALTER COLUMN adl_autodata_ku_id SET DEFAULT '0';
ALTER TABLE autodata_leverandor ALTER COLUMN adl_autodata_ku_id SET NOT NULL;
ALTER TABLE autodata_leverandor DROP CONSTRAINT IF EXISTS pk_autodata_leverandor;
ALTER TABLE autodata_leverandor ADD CONSTRAINT pk_autodata_leverandor
  PRIMARY KEY (adl_le_id, adl_autodata_ku_id);
