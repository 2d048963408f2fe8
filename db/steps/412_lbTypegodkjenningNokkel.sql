-- A type approval made by a Swedish register lookup is keyed by the database's name and a
-- counter, which a name of more than a few characters does not fit into 11 characters:
-- every type-approval key and every column naming one takes 80. The views over those
-- tables are made again around the change, as they stood.
DO $$
DECLARE
  v record;
  r record;
  navn text[] := '{}';
  def text[] := '{}';
  i int;
BEGIN
  FOR v IN
    WITH RECURSIVE avh(oid) AS (
      SELECT rw.ev_class
        FROM pg_depend d
        JOIN pg_rewrite rw ON rw.oid = d.objid
        JOIN pg_attribute a ON a.attrelid = d.refobjid AND a.attnum = d.refobjsubid
       WHERE d.classid = 'pg_rewrite'::regclass AND d.refclassid = 'pg_class'::regclass
         AND a.atttypid = 'vc11'::regtype AND a.attname LIKE '%tg_id'
         AND rw.ev_class <> d.refobjid
      UNION
      SELECT rw.ev_class
        FROM avh
        JOIN pg_depend d ON d.refobjid = avh.oid AND d.classid = 'pg_rewrite'::regclass
                        AND d.refclassid = 'pg_class'::regclass
        JOIN pg_rewrite rw ON rw.oid = d.objid
       WHERE rw.ev_class <> avh.oid)
    SELECT format('%I.%I', n.nspname, c.relname) AS navn, pg_get_viewdef(c.oid) AS def
      FROM (SELECT DISTINCT oid FROM avh) x
      JOIN pg_class c ON c.oid = x.oid
      JOIN pg_namespace n ON n.oid = c.relnamespace
     WHERE c.relkind = 'v'
     ORDER BY c.oid
  LOOP
    navn := navn || v.navn;
    def := def || v.def;
  END LOOP;
  FOR i IN REVERSE coalesce(array_length(navn, 1), 0) .. 1 LOOP
    EXECUTE 'DROP VIEW IF EXISTS ' || navn[i] || ' CASCADE';
  END LOOP;
  FOR r IN
    SELECT c.oid::regclass AS tabell, a.attname AS kolonne
      FROM pg_attribute a
      JOIN pg_class c ON c.oid = a.attrelid
      JOIN pg_namespace n ON n.oid = c.relnamespace
     WHERE c.relkind IN ('r', 'p') AND a.attnum > 0 AND NOT a.attisdropped
       AND a.atttypid = 'vc11'::regtype AND a.attname LIKE '%tg_id'
       AND n.nspname NOT IN ('pg_catalog', 'information_schema')
  LOOP
    EXECUTE format('ALTER TABLE %s ALTER COLUMN %I TYPE vc80', r.tabell, r.kolonne);
  END LOOP;
  FOR i IN 1 .. coalesce(array_length(navn, 1), 0) LOOP
    EXECUTE 'CREATE VIEW ' || navn[i] || ' AS ' || def[i];
  END LOOP;
END $$;
