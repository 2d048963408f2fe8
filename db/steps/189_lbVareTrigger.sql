-- A new article gets a stock row in every department. (The login script drops this
-- trigger again; ti_vare of a later step does the same work.)
CREATE OR REPLACE FUNCTION vare_stock_rows() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO beholdning (bh_va_id, bh_av_ku_id, bh_antall, bh_lokasjon,
                          bh_siste_beholdning, bh_siste_beholdning_dato)
  SELECT n.va_id, a.av_ku_id, 0, NULL, 0, statement_timestamp()::timestamp
    FROM new_rows n CROSS JOIN avdeling a
   WHERE a.av_ku_id IS NOT NULL
  ON CONFLICT (bh_va_id, bh_av_ku_id) DO NOTHING;
  RETURN NULL;
END $$;
DROP TRIGGER IF EXISTS i_vare ON vare;
CREATE TRIGGER i_vare AFTER INSERT ON vare
  REFERENCING NEW TABLE AS new_rows
  FOR EACH STATEMENT EXECUTE FUNCTION vare_stock_rows();
