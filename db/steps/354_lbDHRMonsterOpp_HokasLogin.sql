-- The tread depths of a stored set are up to date; the login page of the
-- debt-collection partner.
ALTER TABLE dekkhotellreservasjon ADD COLUMN IF NOT EXISTS dhr_monster_oppdatert smallint DEFAULT 0;
ALTER TABLE innstill ADD COLUMN IF NOT EXISTS in_hokas_login vc255;
