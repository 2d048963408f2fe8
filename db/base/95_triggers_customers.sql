-- The customer's name and postcodes were blank-padded char(n) columns, whose comparisons
-- ignored trailing blanks; they are stored right-trimmed so that equality still holds.
CREATE OR REPLACE FUNCTION tiu_kunde_trim() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  NEW.ku_navn := rtrim(NEW.ku_navn);
  NEW.ku_po_id := rtrim(NEW.ku_po_id);
  -- The vehicle user's postcode comes with a later upgrade step.
  IF to_jsonb(NEW) ? 'ku_bruker_po_id' THEN
    NEW.ku_bruker_po_id := rtrim(NEW.ku_bruker_po_id);
  END IF;
  RETURN NEW;
END $$;
DROP TRIGGER IF EXISTS tiu_kunde_trim ON kunde;
CREATE TRIGGER tiu_kunde_trim BEFORE INSERT OR UPDATE ON kunde
  FOR EACH ROW EXECUTE FUNCTION tiu_kunde_trim();
