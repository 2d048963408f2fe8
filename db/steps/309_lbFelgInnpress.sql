-- Rim offsets as numbers.
SELECT retype_column('felgimport', 'fi_innpress', 'double precision');
SELECT retype_column('felg', 'fe_innpress', 'double precision');
