-- Price of a sub-article inside its article (null: the sub-article's own price).
ALTER TABLE delvare ADD COLUMN IF NOT EXISTS dv_pris double precision;
