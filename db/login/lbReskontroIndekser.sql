-- The invoice-number index of the OCR import in a database made before it was part of
-- the base schema. Built once; afterwards only the catalogue is read, so a login that
-- does not own the table passes too.
DO $$
BEGIN
  IF to_regclass('ix_ordre_fakturanr') IS NULL THEN
    CREATE INDEX ix_ordre_fakturanr ON ordre (or_fakturanr);
  END IF;
END
$$;
