-- Article numbers are text of up to 30 characters in VARE and in every reference to
-- it. The tables define them so; this makes sure of it. References in other areas'
-- tables are checked where they exist.
SELECT retype_column('vare', 'va_id', 'vc30');
SELECT retype_column('beholdning', 'bh_va_id', 'vc30');
SELECT retype_column('dekk', 'de_va_id', 'vc30');
SELECT retype_column('dekkimport', 'di_va_id', 'vc30');
SELECT retype_column('delvare', 'dv_mor_va_id', 'vc30');
SELECT retype_column('delvare', 'dv_datter_va_id', 'vc30');
SELECT retype_column('modellvare', 'mv_va_id', 'vc30');
SELECT retype_column('varealias', 'vr_va_id', 'vc30');
SELECT retype_column('vareimport', 'vi_va_id', 'vc30');
SELECT retype_column('varetellinglinje', 'vl_va_id', 'vc30');
SELECT retype_column('bestillinglinje', 'bl_va_id', 'vc30', true);
SELECT retype_column('innstill', 'in_fast_va_id', 'vc30', true);
SELECT retype_column('monteringsvare', 'mo_va_id', 'vc30', true);
SELECT retype_column('ordrelinje', 'ol_va_id', 'vc30', true);
