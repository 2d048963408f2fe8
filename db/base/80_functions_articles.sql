-- Schema helper of the upgrade steps: changes a column's type only when it differs.
-- A fresh database gets every column at its final type (in the base or in the step
-- that adds it), so the retyping steps find nothing to do; ALTER ... TYPE would still
-- be refused where a view reads the column, hence the comparison first.
-- With p_missing_ok a column that does not exist is left alone (references in other
-- areas' tables that an older installation may lack).
CREATE OR REPLACE FUNCTION retype_column(p_table text, p_column text, p_type text,
                                         p_missing_ok boolean DEFAULT false)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  current_type text;
  wanted_type text;
BEGIN
  SELECT format_type(a.atttypid, a.atttypmod) INTO current_type
    FROM pg_attribute a
   WHERE a.attrelid = to_regclass(lower(p_table))
     AND a.attname = lower(p_column)
     AND a.attnum > 0 AND NOT a.attisdropped;
  IF current_type IS NULL THEN
    IF p_missing_ok THEN
      RETURN;
    END IF;
    RAISE EXCEPTION 'column %.% does not exist', p_table, p_column;
  END IF;
  wanted_type := format_type(to_regtype(p_type), NULL);
  IF wanted_type IS NULL THEN
    RAISE EXCEPTION 'type % does not exist', p_type;
  END IF;
  IF current_type <> wanted_type THEN
    EXECUTE format('ALTER TABLE %I ALTER COLUMN %I TYPE %s USING %I::%s',
                   lower(p_table), lower(p_column), p_type, lower(p_column), p_type);
  END IF;
END $$;
