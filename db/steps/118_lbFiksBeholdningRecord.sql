-- Every article has one stock row in every department.
INSERT INTO beholdning (bh_va_id, bh_av_ku_id, bh_antall, bh_lokasjon)
SELECT v.va_id, a.av_ku_id, 0, NULL
  FROM vare v CROSS JOIN avdeling a
 WHERE a.av_ku_id IS NOT NULL
ON CONFLICT (bh_va_id, bh_av_ku_id) DO NOTHING;
