-- Room for several recall e-mail addresses (up to 1500 characters, a check of the
-- column where it is added).
SELECT retype_column('dekkhotellavtale', 'dha_innkalling_epost', 'citext');
