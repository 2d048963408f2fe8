-- A payment's text (the OCR reference); payments without one are the provisional rows of
-- the payment dialog.
ALTER TABLE betaling ADD COLUMN IF NOT EXISTS be_tekst vc255;
