-- Type approvals of the vehicle register file that the register does not have yet, with
-- the engine code and gearbox empty (their own files fill them).
INSERT INTO {{MotorvognDB}}.typegodkjenning
  (tg_id, tg_merkekode, tg_modellnavn, tg_typenavn, tg_mg_id, tg_motoreffekt, tg_slagvolum,
   tg_drivstoffkode, tg_bredde, tg_lengde, tg_stddekkforan, tg_stddekkbak, tg_stdfelgforan,
   tg_stdfelgbak, tg_minliforan, tg_minlibak, tg_minhastforan, tg_minhastbak,
   tg_mininnpressforan, tg_mininnpressbak, tg_makssporvforan, tg_makssporvbak, tg_standdba,
   tg_omdreininger, tg_tillatttotalvekt, tg_egenvekt, tg_tillforaksellast, tg_tillbakaksellast,
   tg_variant, tg_versjon, tg_gyldigfraunr, tg_drivendehjul, tg_vognkortanm, tg_identitetanm,
   tg_motorkode, tg_gir)
SELECT DISTINCT ON (i.tgi_id)
       i.tgi_id, i.tgi_merkekode, i.tgi_modellnavn, i.tgi_typenavn, i.tgi_mg_id,
       i.tgi_motoreffekt, i.tgi_slagvolum, i.tgi_drivstoffkode, i.tgi_bredde, i.tgi_lengde,
       i.tgi_stddekkforan, i.tgi_stddekkbak, i.tgi_stdfelgforan, i.tgi_stdfelgbak,
       i.tgi_minliforan, i.tgi_minlibak, i.tgi_minhastforan, i.tgi_minhastbak,
       i.tgi_mininnpressforan, i.tgi_mininnpressbak, i.tgi_makssporvforan, i.tgi_makssporvbak,
       i.tgi_standdba, i.tgi_omdreininger, i.tgi_tillatttotalvekt, i.tgi_egenvekt,
       i.tgi_tillforaksellast, i.tgi_tillbakaksellast, i.tgi_variant, i.tgi_versjon,
       i.tgi_gyldigfraunr, i.tgi_drivendehjul, i.tgi_vognkortanm, i.tgi_identitetanm, '', ''
  FROM typegodkjenning_import i
 WHERE coalesce(i.tgi_id, '') <> ''
   AND NOT EXISTS (SELECT 1 FROM {{MotorvognDB}}.typegodkjenning t WHERE t.tg_id = i.tgi_id)
 ORDER BY i.tgi_id;
GO
