-- The factor dialog of the import: article groups that the staged rows name and that do
-- not exist yet, and the factors of a calculation file. One batch.
-- The counter is brought past the highest number in use first, so that a number
-- written without it (an older import, a hand-made row) cannot collide.
INSERT INTO ledigid (li_navn, li_nesteid, li_forklaring)
SELECT 'VG_ID', (SELECT coalesce(max(vg_id), 0) + 1 FROM varegruppe), 'Varegruppe'
 WHERE NOT EXISTS (SELECT 1 FROM ledigid WHERE lower(li_navn::text) = 'vg_id');
UPDATE ledigid SET li_nesteid = (SELECT max(vg_id) + 1 FROM varegruppe)
 WHERE lower(li_navn::text) = 'vg_id' AND li_nesteid <= (SELECT max(vg_id) FROM varegruppe);
INSERT INTO varegruppe (vg_id, vg_navn, vg_pakkefaktor, vg_innprisfaktor, vg_utprisfaktor)
SELECT spgetid('VG_ID'), s.navn, 1, 1, 1
  FROM (SELECT di_varegruppe::citext AS navn FROM dekkimport
        UNION SELECT vi_varegruppe FROM vareimport
        UNION SELECT vi_varegruppe FROM vareimport_ny
        UNION SELECT fi_varegruppe FROM felgimport) s
 WHERE s.navn IS NOT NULL AND NOT EXISTS (SELECT 1 FROM varegruppe g WHERE g.vg_navn = s.navn);
INSERT INTO varegruppe (vg_id, vg_navn, vg_pakkefaktor)
SELECT (SELECT coalesce(max(vg_id), 0) FROM varegruppe) + row_number() OVER (ORDER BY s.navn), s.navn, 1
  FROM (SELECT DISTINCT pi_alf::citext AS navn FROM pakkeimport) s
 WHERE s.navn IS NOT NULL AND NOT EXISTS (SELECT 1 FROM varegruppe g WHERE g.vg_navn = s.navn);
INSERT INTO ledigid (li_navn, li_nesteid, li_forklaring)
SELECT 'VG_ID', (SELECT coalesce(max(vg_id), 0) + 1 FROM varegruppe), 'VG_ID'
 WHERE NOT EXISTS (SELECT 1 FROM ledigid WHERE lower(li_navn::text) = 'vg_id');
UPDATE ledigid SET li_nesteid = (SELECT coalesce(max(vg_id), 0) + 1 FROM varegruppe)
 WHERE lower(li_navn::text) = 'vg_id';
INSERT INTO varegruppe (vg_id, vg_navn, vg_pakkefaktor)
SELECT (SELECT coalesce(max(vg_id), 0) FROM varegruppe) + row_number() OVER (ORDER BY s.navn), s.navn, 1
  FROM (SELECT DISTINCT kki_vg_navn::citext AS navn FROM kalkyle_import) s
 WHERE s.navn IS NOT NULL AND NOT EXISTS (SELECT 1 FROM varegruppe g WHERE g.vg_navn = s.navn);
UPDATE ledigid SET li_nesteid = (SELECT coalesce(max(vg_id), 0) + 1 FROM varegruppe)
 WHERE lower(li_navn::text) = 'vg_id';
UPDATE varegruppe g
   SET vg_pakkefaktor = k.kki_vg_pakkefaktor, vg_innprisfaktor = k.kki_vg_innprisfaktor,
       vg_utprisfaktor = k.kki_vg_utprisfaktor
  FROM kalkyle_import k
 WHERE g.vg_navn = k.kki_vg_navn;
GO
