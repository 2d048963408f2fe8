-- Rim colour, bolt seat and load.
ALTER TABLE felg ADD COLUMN IF NOT EXISTS fe_farge vc50;
ALTER TABLE felg ADD COLUMN IF NOT EXISTS fe_kon vc20;
ALTER TABLE felg ADD COLUMN IF NOT EXISTS fe_load double precision;
