ALTER TABLE dokument ADD COLUMN IF NOT EXISTS do_or_id int;
INSERT INTO dokumentkategori (dk_id, dk_beskrivelse) VALUES (6, 'Ordrebilde')
ON CONFLICT (dk_id) DO NOTHING;
