INSERT INTO dokumentkategori (dk_id, dk_beskrivelse) VALUES (4, 'SMS')
ON CONFLICT (dk_id) DO NOTHING;
