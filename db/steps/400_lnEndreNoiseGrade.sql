-- Noise values of the EU label as text (class letters as well as decibels).
SELECT retype_column('dekkimport_label', 'di2_db', 'vc5');
SELECT retype_column('dekk', 'de_db', 'vc5');
