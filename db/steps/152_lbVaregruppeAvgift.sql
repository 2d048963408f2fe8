-- The environmental-fee article of an article group.
ALTER TABLE varegruppe ADD COLUMN IF NOT EXISTS vg_va_avgift_id vc30;
