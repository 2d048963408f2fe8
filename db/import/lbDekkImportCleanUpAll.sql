-- Tyre files chosen with "Velg alle..", after the ordinary clean-up (lbDekkImportCleanUp,
-- whose t_importvarer it reads): the chain articles of the files' suppliers that the files
-- no longer hold go inactive as well.
UPDATE vare v SET va_aktiv = 0
 WHERE v.va_aktiv = 1 AND v.va_ostrivek = 1
   AND v.va_le_id IN (SELECT l.le_id FROM leverandor l WHERE l.le_navn IN (SELECT tle_navn FROM t_importvarer))
   AND v.va_id NOT IN (SELECT tva_id FROM t_importvarer WHERE tva_id IS NOT NULL);
GO
-- Articles with stock stay active.
UPDATE vare v SET va_aktiv = 1
 WHERE coalesce(v.va_aktiv, 0) = 0
   AND coalesce((SELECT max(b.bh_antall) > 0 FROM beholdning b WHERE b.bh_va_id = v.va_id), false);
GO
