-- A new article is subject to VAT unless whoever creates it says otherwise: an insert
-- that names no VAT code (the supplier import, the special articles) gets the code the
-- article window gives a new article. Existing articles keep their own.
ALTER TABLE vare ALTER COLUMN va_mvakode SET DEFAULT 1;

-- The free-text article "-" stands for whatever the clerk writes on a line: it never
-- carries stock, whatever its group or its flags, so it is in no count list, no
-- shortage list and no stock figure. What earlier invoices took from it is put back.
CREATE OR REPLACE FUNCTION vare_fritekst_uten_lager() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  NEW.va_lagerstyres := 0;
  RETURN NEW;
END $$;
DROP TRIGGER IF EXISTS tb_vare_fritekst ON vare;
CREATE TRIGGER tb_vare_fritekst BEFORE INSERT OR UPDATE ON vare
  FOR EACH ROW WHEN (NEW.va_id = '-' AND NEW.va_lagerstyres IS DISTINCT FROM 0)
  EXECUTE FUNCTION vare_fritekst_uten_lager();

CREATE OR REPLACE FUNCTION beholdning_fritekst_uten_lager() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  NEW.bh_antall := 0;
  RETURN NEW;
END $$;
DROP TRIGGER IF EXISTS tb_beholdning_fritekst ON beholdning;
CREATE TRIGGER tb_beholdning_fritekst BEFORE INSERT OR UPDATE ON beholdning
  FOR EACH ROW WHEN (NEW.bh_va_id = '-' AND NEW.bh_antall IS DISTINCT FROM 0)
  EXECUTE FUNCTION beholdning_fritekst_uten_lager();

UPDATE vare SET va_lagerstyres = 0 WHERE va_id = '-' AND va_lagerstyres IS DISTINCT FROM 0;
UPDATE beholdning SET bh_antall = 0 WHERE bh_va_id = '-' AND bh_antall IS DISTINCT FROM 0;
