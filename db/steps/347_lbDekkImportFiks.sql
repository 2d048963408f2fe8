-- Speed codes of the tyre files up to five characters.
SELECT retype_column('dekkimport_label', 'di2_hastighet', 'vc5');
SELECT retype_column('dekkimport_ny', 'di2_hastighet', 'vc5');
