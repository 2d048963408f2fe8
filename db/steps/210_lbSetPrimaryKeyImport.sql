-- Supplier names of the tyre files up to 50 characters.
SELECT retype_column('dekkimport', 'di_leverandor', 'vc50');
SELECT retype_column('dekkimport_ny', 'di2_leverandor', 'vc50');
