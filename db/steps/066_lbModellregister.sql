-- Model series of the catalogue's car models.
ALTER TABLE modellimport ADD COLUMN IF NOT EXISTS moi_serie vc150;
ALTER TABLE bilmodell ADD COLUMN IF NOT EXISTS bd_serie vc150;
