-- The invoice-number index of the OCR import, in a database made before it was part of
-- the base schema, and the invoice-reference index of the dunning run (the column comes
-- with a later step than the base schema: few orders refer to another, so the index
-- holds only those). Built once; afterwards only the catalogue is read, so a login that
-- does not own the table passes too.
DO $$
BEGIN
  IF to_regclass('ix_ordre_fakturanr') IS NULL THEN
    CREATE INDEX ix_ordre_fakturanr ON ordre (or_fakturanr);
  END IF;
  IF to_regclass('ix_ordre_fakt_ref') IS NULL THEN
    CREATE INDEX ix_ordre_fakt_ref ON ordre (or_fakt_ref) WHERE or_fakt_ref IS NOT NULL;
  END IF;
END
$$;
