-- Chain imports: the articles of the files and their groups are the chain's; the fee
-- article that a group names goes with each of its articles.
UPDATE vare v SET va_ostrivek = 1
 WHERE v.va_id IN (SELECT di_va_id FROM dekkimport UNION SELECT vi_va_id FROM vareimport)
   AND v.va_ostrivek IS DISTINCT FROM 1;
UPDATE varegruppe g SET vg_ostrivek = 1
 WHERE g.vg_id IN (SELECT v.va_vg_id FROM vare v
                    WHERE v.va_id IN (SELECT di_va_id FROM dekkimport UNION SELECT vi_va_id FROM vareimport))
   AND g.vg_ostrivek IS DISTINCT FROM 1;
UPDATE vare v SET va_aktiv = 1
 WHERE v.va_id IN (SELECT di_va_id FROM dekkimport UNION SELECT vi_va_id FROM vareimport)
   AND coalesce(v.va_ikke_oppdater, 0) = 0 AND v.va_aktiv IS DISTINCT FROM 1;
INSERT INTO delvare (dv_mor_va_id, dv_datter_va_id, dv_antall)
SELECT DISTINCT v.va_id, f.va_id, 1
  FROM vare v
  JOIN varegruppe g ON g.vg_id = v.va_vg_id AND coalesce(g.vg_va_avgift_id, '') <> ''
  JOIN vare f ON f.va_id = upper(g.vg_va_avgift_id::text)
 WHERE v.va_id IN (SELECT di_va_id FROM dekkimport UNION SELECT vi_va_id FROM vareimport)
ON CONFLICT (dv_mor_va_id, dv_datter_va_id) DO NOTHING;
UPDATE vare v SET va_aktiv = 1
 WHERE v.va_ostrivek = 1 AND v.va_aktiv IS DISTINCT FROM 1
   AND coalesce((SELECT max(b.bh_antall) > 0 FROM beholdning b WHERE b.bh_va_id = v.va_id), false);
GO
