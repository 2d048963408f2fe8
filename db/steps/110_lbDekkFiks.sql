-- Tyre width as a number, speed code up to five characters.
SELECT retype_column('dekk', 'de_bredde', 'double precision');
SELECT retype_column('dekk', 'de_hastighet', 'vc5');
