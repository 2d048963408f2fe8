-- Corrections of a clock-in: the times first stored, who corrected it last and when.
ALTER TABLE stempling ADD COLUMN IF NOT EXISTS st_start_org timestamp;
ALTER TABLE stempling ADD COLUMN IF NOT EXISTS st_stopp_org timestamp;
ALTER TABLE stempling ADD COLUMN IF NOT EXISTS st_endret_av vc30;
ALTER TABLE stempling ADD COLUMN IF NOT EXISTS st_endret_av_tidspunkt timestamp;
