-- Tyre files: the files' articles are the chain's and active; the rest of their groups go
-- inactive unless they have stock.
DROP TABLE IF EXISTS t_importvarer;
CREATE TEMP TABLE t_importvarer AS
SELECT di_va_id::citext AS tva_id, di_varegruppe::citext AS tvg_navn, di_leverandor::citext AS tle_navn FROM dekkimport
UNION ALL SELECT di2_va_id, di2_varegruppe, di2_leverandor FROM dekkimport_ny
UNION ALL SELECT vi_va_id, vi_varegruppe, vi_leverandor FROM vareimport
UNION ALL SELECT vi_va_id, vi_varegruppe, vi_leverandor FROM vareimport_ny;
CREATE INDEX ON t_importvarer (tva_id);
ANALYZE t_importvarer;
GO
UPDATE vare v SET va_ostrivek = 1
 WHERE v.va_id IN (SELECT tva_id FROM t_importvarer) AND v.va_ostrivek IS DISTINCT FROM 1;
UPDATE vare v SET va_aktiv = 1
 WHERE v.va_id IN (SELECT tva_id FROM t_importvarer)
   AND coalesce(v.va_ikke_oppdater, 0) = 0 AND v.va_aktiv IS DISTINCT FROM 1;
INSERT INTO delvare (dv_mor_va_id, dv_datter_va_id, dv_antall)
SELECT DISTINCT v.va_id, f.va_id, 1
  FROM vare v
  JOIN varegruppe g ON g.vg_id = v.va_vg_id AND coalesce(g.vg_va_avgift_id, '') <> ''
  JOIN vare f ON f.va_id = upper(g.vg_va_avgift_id::text)
 WHERE v.va_id IN (SELECT tva_id FROM t_importvarer) AND coalesce(v.va_ikke_oppdater, 0) = 0
ON CONFLICT (dv_mor_va_id, dv_datter_va_id) DO NOTHING;
-- Articles of the files' groups that the files no longer hold go inactive.
UPDATE vare v SET va_aktiv = 0
 WHERE v.va_aktiv = 1
   AND v.va_vg_id IN (SELECT g.vg_id FROM varegruppe g WHERE g.vg_navn IN (SELECT tvg_navn FROM t_importvarer))
   AND v.va_id NOT IN (SELECT tva_id FROM t_importvarer WHERE tva_id IS NOT NULL);
GO
-- Articles with stock stay active.
UPDATE vare v SET va_aktiv = 1
 WHERE coalesce(v.va_aktiv, 0) = 0
   AND coalesce((SELECT max(b.bh_antall) > 0 FROM beholdning b WHERE b.bh_va_id = v.va_id), false);
GO
