-- The employee whose basket a row belongs to.
ALTER TABLE autodata_bestilling ADD COLUMN IF NOT EXISTS ad_an_id int;
