-- EDI-Wheel service of a supplier.
ALTER TABLE leverandor ADD COLUMN IF NOT EXISTS le_ediwheel_url vc500;
ALTER TABLE leverandor ADD COLUMN IF NOT EXISTS le_ediwheel_inquiry vc100;
ALTER TABLE leverandor ADD COLUMN IF NOT EXISTS le_ediwheel_order vc100;
ALTER TABLE leverandor ADD COLUMN IF NOT EXISTS le_ediwheel_user vc100;
-- Wide enough for the password in its protected (encrypted) form.
ALTER TABLE leverandor ADD COLUMN IF NOT EXISTS le_ediwheel_password vc255;
