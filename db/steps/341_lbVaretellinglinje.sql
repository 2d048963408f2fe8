-- The supplier's article number and the line number of a centrally managed count.
ALTER TABLE varetellinglinje ADD COLUMN IF NOT EXISTS vl_va_id2 vc40;
ALTER TABLE varetellinglinje ADD COLUMN IF NOT EXISTS vl_sortering integer;
