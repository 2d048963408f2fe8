-- Text of an appointment without order; article names of a stock count up to 50.
ALTER TABLE avtalebok ADD COLUMN IF NOT EXISTS ab_tekst vc255;
SELECT retype_column('varetellinglinje', 'vl_va_navn', 'vc50');
