-- The names are defined at their current width; these change only an older type.
select mvx_retype('ordrelinje', 'ol_navn', 'vc100');
select mvx_retype('vare', 'va_navn', 'vc100');
select mvx_retype('vareimport', 'vi_navn', 'vc100');
select mvx_retype('bestillinglinje', 'bl_navn', 'vc100');
select mvx_retype('dekkhotellordrelinje', 'dho_betegnelse', 'vc100');
