-- Log of letters, SMS and e-mails sent to customers, with their categories.
CREATE TABLE IF NOT EXISTS dokumentkategori (
  dk_id          int PRIMARY KEY,
  dk_beskrivelse vc50
);
INSERT INTO dokumentkategori (dk_id, dk_beskrivelse)
VALUES (1, 'PKK'), (2, 'Kundebrev'), (3, 'Diverse')
ON CONFLICT (dk_id) DO NOTHING;

CREATE TABLE IF NOT EXISTS dokument (
  do_id          int PRIMARY KEY,
  do_ku_id       int NOT NULL,
  do_dk_id       int NOT NULL,
  do_beskrivelse vc50 NOT NULL,
  do_dato        timestamp NOT NULL,
  do_filnavn     vc255 NOT NULL
);
CREATE INDEX IF NOT EXISTS ix_dokument_dato ON dokument (do_dato);
-- The customer window lists a customer's documents.
CREATE INDEX IF NOT EXISTS ix_dokument_ku_id ON dokument (do_ku_id);
