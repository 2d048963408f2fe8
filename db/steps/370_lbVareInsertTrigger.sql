-- Every article has a stock row (quantity 0) in every department, and a new article
-- gets one in every department as it is inserted (vare_stock_rows, made by the
-- earlier step of the first such trigger).
INSERT INTO beholdning (bh_va_id, bh_av_ku_id, bh_antall, bh_lokasjon,
                        bh_siste_beholdning, bh_siste_beholdning_dato)
SELECT v.va_id, a.av_ku_id, 0, NULL, 0, statement_timestamp()::timestamp
  FROM vare v CROSS JOIN avdeling a
 WHERE a.av_ku_id IS NOT NULL
ON CONFLICT (bh_va_id, bh_av_ku_id) DO NOTHING;
DROP TRIGGER IF EXISTS ti_vare ON vare;
CREATE TRIGGER ti_vare AFTER INSERT ON vare
  REFERENCING NEW TABLE AS new_rows
  FOR EACH STATEMENT EXECUTE FUNCTION vare_stock_rows();
