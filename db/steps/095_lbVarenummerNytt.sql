-- A second article number (the product or EAN number).
ALTER TABLE vare ADD COLUMN IF NOT EXISTS va_id2 vc30;
