-- Production period and power of the car models of the catalogue import.
ALTER TABLE modellimport ADD COLUMN IF NOT EXISTS moi_produsert vc15;
ALTER TABLE modellimport ADD COLUMN IF NOT EXISTS moi_effekt vc4;
ALTER TABLE bilmodell ADD COLUMN IF NOT EXISTS bd_produsert vc15;
ALTER TABLE bilmodell ADD COLUMN IF NOT EXISTS bd_effekt vc4;
-- Widths as they stand at the current version.
SELECT retype_column('modellimport', 'moi_modellnr', 'vc6');
SELECT retype_column('modellimport', 'moi_bilmodell', 'vc150');
SELECT retype_column('pakkeimport', 'pi_modellnr', 'vc6');
SELECT retype_column('pakkeimport', 'pi_momentnr', 'vc8');
