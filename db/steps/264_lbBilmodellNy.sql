-- Model, series, engine code and type texts up to 150 characters.
SELECT retype_column('modellimport', 'moi_bilmodell', 'vc150');
SELECT retype_column('modellimport', 'moi_serie', 'vc150');
SELECT retype_column('modellimport', 'moi_motorkode', 'vc150');
SELECT retype_column('modellimport', 'moi_type', 'vc150');
SELECT retype_column('bilmodell', 'bd_navn', 'vc150');
SELECT retype_column('bilmodell', 'bd_serie', 'vc150');
SELECT retype_column('bilmodell', 'bd_motorkode', 'vc150');
