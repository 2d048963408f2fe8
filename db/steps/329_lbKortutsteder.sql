-- The card issuer of a card payment.
ALTER TABLE betaling ADD COLUMN IF NOT EXISTS be_ko_id int;
