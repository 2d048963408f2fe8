-- Engine codes and gearboxes of the type approvals, from their own files.
UPDATE {{MotorvognDB}}.typegodkjenning t SET tg_motorkode = i.mvki_motorkode
  FROM (SELECT DISTINCT ON (mvki_tg_id) * FROM motorvognkode_import
         WHERE mvki_tg_id IS NOT NULL ORDER BY mvki_tg_id) i
 WHERE t.tg_id = i.mvki_tg_id AND t.tg_motorkode IS DISTINCT FROM i.mvki_motorkode;
UPDATE {{MotorvognDB}}.typegodkjenning t SET tg_gir = i.mvgi_gir
  FROM (SELECT DISTINCT ON (mvgi_tg_id) * FROM motorvogngir_import
         WHERE mvgi_tg_id IS NOT NULL ORDER BY mvgi_tg_id) i
 WHERE t.tg_id = i.mvgi_tg_id AND t.tg_gir IS DISTINCT FROM i.mvgi_gir;
GO
