ALTER TABLE leverandor ADD COLUMN IF NOT EXISTS le_ediwheel_kundenr vc100;
ALTER TABLE leverandor ADD COLUMN IF NOT EXISTS le_ediwheel_agencycode vc100;
