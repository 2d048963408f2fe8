-- Chain imports: unprotected chain articles without stock in any department go inactive
-- before the merge (the merge makes those in the files active again).
UPDATE vare v SET va_aktiv = 0
 WHERE v.va_ostrivek = 1 AND coalesce(v.va_ikke_oppdater, 0) = 0
   AND coalesce((SELECT max(b.bh_antall) <= 0 FROM beholdning b WHERE b.bh_va_id = v.va_id), false);
GO
