-- Comment on a stored wheel; the recall e-mail address is defined at its full width
-- (1500) where it is added.
ALTER TABLE dekkhotelldekk ADD COLUMN IF NOT EXISTS dhd_kommentar vc150;
SELECT retype_column('dekkhotellavtale', 'dha_innkalling_epost', 'citext');
