-- Standard installations: every supplier of the article files has a main group of its
-- own name, and the files' groups without a parent go under it.
-- The counter is brought past the highest number in use first, so that a number
-- written without it (an older import, a hand-made row) cannot collide.
INSERT INTO ledigid (li_navn, li_nesteid, li_forklaring)
SELECT 'VG_ID', (SELECT coalesce(max(vg_id), 0) + 1 FROM varegruppe), 'Varegruppe'
 WHERE NOT EXISTS (SELECT 1 FROM ledigid WHERE lower(li_navn::text) = 'vg_id');
UPDATE ledigid SET li_nesteid = (SELECT max(vg_id) + 1 FROM varegruppe)
 WHERE lower(li_navn::text) = 'vg_id' AND li_nesteid <= (SELECT max(vg_id) FROM varegruppe);
INSERT INTO varegruppe (vg_id, vg_navn, vg_pakkefaktor, vg_innprisfaktor, vg_utprisfaktor)
SELECT spgetid('VG_ID'), s.navn, 1, 1, 1
  FROM (SELECT trim(vi_leverandor)::citext AS navn FROM vareimport
        UNION SELECT trim(vi_leverandor)::citext FROM vareimport_ny
        UNION SELECT trim(vi_leverandor)::citext FROM vareimport_autodata) s
 WHERE coalesce(s.navn, '') <> ''
   AND NOT EXISTS (SELECT 1 FROM varegruppe g WHERE trim(g.vg_navn)::citext = s.navn);
UPDATE varegruppe g
   SET vg_mor_vg_id = (SELECT max(m.vg_id) FROM varegruppe m WHERE trim(m.vg_navn)::citext = s.lev)
  FROM (SELECT vi_varegruppe AS grp, trim(vi_leverandor)::citext AS lev FROM vareimport
        UNION SELECT vi_varegruppe, trim(vi_leverandor)::citext FROM vareimport_ny
        UNION SELECT vi_varegruppe, trim(vi_leverandor)::citext FROM vareimport_autodata) s
 WHERE g.vg_navn = s.grp AND g.vg_mor_vg_id IS NULL AND g.vg_navn <> s.lev
   AND EXISTS (SELECT 1 FROM varegruppe m WHERE trim(m.vg_navn)::citext = s.lev);
GO
