-- The model type as wide as it stands at the current version.
SELECT retype_column('modellimport', 'moi_type', 'vc150');
