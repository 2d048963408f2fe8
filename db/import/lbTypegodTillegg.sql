-- The catalogue model of each type approval. A register that still ties its links to its
-- own models loses that tie, since the links name the shop's models.
DO $$
BEGIN
  IF to_regclass('{{MotorvognDB}}.typegod_tillegg') IS NOT NULL
     AND EXISTS (SELECT 1 FROM pg_constraint
                  WHERE conrelid = to_regclass('{{MotorvognDB}}.typegod_tillegg')
                    AND lower(conname) = lower('FK_TYPEGOD__REF_16235_BILMODEL')) THEN
    EXECUTE format('ALTER TABLE %s DROP CONSTRAINT %I',
                   to_regclass('{{MotorvognDB}}.typegod_tillegg'),
                   (SELECT conname FROM pg_constraint
                     WHERE conrelid = to_regclass('{{MotorvognDB}}.typegod_tillegg')
                       AND lower(conname) = lower('FK_TYPEGOD__REF_16235_BILMODEL') LIMIT 1));
  END IF;
END $$;
GO
INSERT INTO typegod_tillegg (tt_tg_id, tt_bd_id)
SELECT i.tti_tg_id, min(i.tti_bd_id)
  FROM typegod_tillegg_import i
 WHERE EXISTS (SELECT 1 FROM bilmodell b WHERE b.bd_id = i.tti_bd_id)
   AND EXISTS (SELECT 1 FROM {{MotorvognDB}}.typegodkjenning t WHERE t.tg_id = i.tti_tg_id)
   AND NOT EXISTS (SELECT 1 FROM typegod_tillegg l WHERE l.tt_tg_id = i.tti_tg_id)
 GROUP BY i.tti_tg_id;
UPDATE typegod_tillegg l SET tt_bd_id = i.bd
  FROM (SELECT tti_tg_id, min(tti_bd_id) AS bd FROM typegod_tillegg_import
         WHERE tti_bd_id IS NOT NULL GROUP BY tti_tg_id) i
 WHERE l.tt_tg_id = i.tti_tg_id AND l.tt_bd_id IS DISTINCT FROM i.bd;
DELETE FROM typegodtillegg_bruktimport
 WHERE EXISTS (SELECT 1 FROM typegod_tillegg_import) AND coalesce(ttbi_regnr, '') = '';
GO
-- Used vehicles: the registration number leads to the type approval.
INSERT INTO typegod_tillegg (tt_tg_id, tt_bd_id)
SELECT m.mv_tg_id, min(i.ttbi_bd_id)
  FROM typegodtillegg_bruktimport i
  JOIN {{MotorvognDB}}.motorvogn m ON m.mv_regnr = i.ttbi_regnr
 WHERE m.mv_tg_id IS NOT NULL AND i.ttbi_bd_id IS NOT NULL
   AND NOT EXISTS (SELECT 1 FROM typegod_tillegg l WHERE l.tt_tg_id = m.mv_tg_id)
 GROUP BY m.mv_tg_id;
UPDATE typegod_tillegg l SET tt_bd_id = s.bd
  FROM (SELECT m.mv_tg_id, min(i.ttbi_bd_id) AS bd
          FROM typegodtillegg_bruktimport i
          JOIN {{MotorvognDB}}.motorvogn m ON m.mv_regnr = i.ttbi_regnr
         WHERE i.ttbi_bd_id IS NOT NULL GROUP BY m.mv_tg_id) s
 WHERE l.tt_tg_id = s.mv_tg_id AND l.tt_bd_id IS DISTINCT FROM s.bd;
GO
