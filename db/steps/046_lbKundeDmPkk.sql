-- Stops for direct marketing and inspection reminders; three more payment forms.
ALTER TABLE kunde ADD COLUMN IF NOT EXISTS ku_stop_dm smallint DEFAULT 0;
ALTER TABLE kunde ADD COLUMN IF NOT EXISTS ku_stop_pkk smallint DEFAULT 0;
INSERT INTO betalingsform (bf_id, bf_navn)
SELECT v.id, v.navn
  FROM (VALUES (7, 'Bank/Post'), (8, 'Tap'), (9, 'Gebyr')) AS v (id, navn)
 WHERE NOT EXISTS (SELECT 1 FROM betalingsform WHERE bf_id = v.id);
