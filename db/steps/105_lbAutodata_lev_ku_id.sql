ALTER TABLE autodata_leverandor ADD COLUMN IF NOT EXISTS adl_autodata_ku_id vc10;
ALTER TABLE autodata_leverandor ADD COLUMN IF NOT EXISTS adl_molvex_le_id int;
