-- Part groups of the older price file up to 100 characters.
SELECT retype_column('prisimport', 'pri_alf', 'vc100');
