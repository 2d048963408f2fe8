ALTER TABLE autodata_bestilling ADD COLUMN IF NOT EXISTS ad_antallromnes double precision;
