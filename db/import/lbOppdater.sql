-- The main merge of a supplier import: carries the staging tables into articles,
-- prices, tyres, rims, EANs, pictures, fees and stock rows. Run by the import on its
-- own connection, in one transaction with the import's other scripts; the working
-- copies are temporary tables of that connection. A line "GO" ends a batch.
-- Names and numbers compare as the staged texts stand: without regard to case
-- (citext), and with trailing blanks already taken off by the loader.

-- Helpers of this session only. "No stock" below is a total of 0 or less over an article's
-- stock rows; an article without stock rows counts as stocked.
CREATE OR REPLACE FUNCTION pg_temp.mvx_tall(x double precision) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN x IS NULL OR x = 0 THEN '' ELSE x::text END $$;
CREATE OR REPLACE FUNCTION pg_temp.mvx_dekknavn(bredde double precision, profil double precision,
    radial integer, hoyde double precision, loadindex text, hastighet text, produsent text,
    monster text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT left(pg_temp.mvx_tall(bredde)
              || CASE WHEN profil IS NULL OR profil = 0 THEN '' ELSE '/' || profil::text END
              || CASE WHEN radial = 1 THEN 'R' ELSE '-' END
              || pg_temp.mvx_tall(hoyde) || ' '
              || regexp_replace(coalesce(loadindex, ''), '^0', '') || coalesce(hastighet, '')
              || ' ' || rtrim(coalesce(produsent, '')) || ' ' || rtrim(coalesce(monster, '')),
              100)
$$;
-- A quantity or time written as text, as the server once converted it: the first decimal
-- comma read as a point, an empty or missing value as 0. Callers check the text first.
CREATE OR REPLACE FUNCTION pg_temp.mvx_teksttall(s text) RETURNS double precision
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN trim(coalesce(s, '')) = '' THEN 0
              ELSE trim(regexp_replace(s, ',', '.'))::double precision END
$$;
CREATE OR REPLACE FUNCTION pg_temp.mvx_erteksttall(s text) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
  SELECT trim(coalesce(s, '')) = ''
      OR regexp_replace(s, ',', '.') ~ '^\s*[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)\s*$'
$$;
-- A model or make number written as text; NULL when it is none.
CREATE OR REPLACE FUNCTION pg_temp.mvx_nummer(s text) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN s ~ '^\s*[0-9]{1,9}\s*$' THEN trim(s)::integer END $$;
CREATE OR REPLACE FUNCTION pg_temp.mvx_dimensjon(bredde double precision, profil double precision,
    radial integer, hoyde double precision) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT left(coalesce(bredde::text, '')
              || CASE WHEN coalesce(profil, 0) <> 0 THEN '/' || profil::text ELSE '' END
              || CASE WHEN radial = 1 THEN 'R' ELSE '-' END || coalesce(hoyde::text, ''), 50)
$$;
GO

-- 1. An article number shared by two suppliers gets the first three characters of its
-- own supplier's name; the number is cut to 27 first, so the suffix always stays.
UPDATE dekkimport d SET di_va_id = left(d.di_va_id, 27) || rtrim(left(d.di_leverandor, 3))
 WHERE EXISTS (SELECT 1 FROM dekkimport o WHERE o.di_va_id = d.di_va_id AND o.di_leverandor <> d.di_leverandor);
UPDATE dekkimport d SET di_va_id = left(d.di_va_id, 27) || rtrim(left(d.di_leverandor, 3))
 WHERE EXISTS (SELECT 1 FROM dekkimport_ny o WHERE o.di2_va_id = d.di_va_id AND o.di2_leverandor <> d.di_leverandor);
UPDATE dekkimport d SET di_va_id = left(d.di_va_id, 27) || rtrim(left(d.di_leverandor, 3))
 WHERE EXISTS (SELECT 1 FROM vareimport o WHERE o.vi_va_id = d.di_va_id AND o.vi_leverandor <> d.di_leverandor);
UPDATE dekkimport d SET di_va_id = left(d.di_va_id, 27) || rtrim(left(d.di_leverandor, 3))
 WHERE EXISTS (SELECT 1 FROM vareimport_ny o WHERE o.vi_va_id = d.di_va_id AND o.vi_leverandor <> d.di_leverandor);
GO
UPDATE dekkimport_ny d SET di2_va_id = left(d.di2_va_id, 27) || rtrim(left(d.di2_leverandor, 3))
 WHERE EXISTS (SELECT 1 FROM dekkimport_ny o WHERE o.di2_va_id = d.di2_va_id AND o.di2_leverandor <> d.di2_leverandor);
UPDATE dekkimport_ny d SET di2_va_id = left(d.di2_va_id, 27) || rtrim(left(d.di2_leverandor, 3))
 WHERE EXISTS (SELECT 1 FROM dekkimport o WHERE o.di_va_id = d.di2_va_id AND o.di_leverandor <> d.di2_leverandor);
UPDATE dekkimport_ny d SET di2_va_id = left(d.di2_va_id, 27) || rtrim(left(d.di2_leverandor, 3))
 WHERE EXISTS (SELECT 1 FROM vareimport o WHERE o.vi_va_id = d.di2_va_id AND o.vi_leverandor <> d.di2_leverandor);
UPDATE dekkimport_ny d SET di2_va_id = left(d.di2_va_id, 27) || rtrim(left(d.di2_leverandor, 3))
 WHERE EXISTS (SELECT 1 FROM vareimport_ny o WHERE o.vi_va_id = d.di2_va_id AND o.vi_leverandor <> d.di2_leverandor);
GO
UPDATE vareimport d SET vi_va_id = left(d.vi_va_id, 27) || rtrim(left(d.vi_leverandor, 3))
 WHERE EXISTS (SELECT 1 FROM vareimport o WHERE o.vi_va_id = d.vi_va_id AND o.vi_leverandor <> d.vi_leverandor);
UPDATE vareimport d SET vi_va_id = left(d.vi_va_id, 27) || rtrim(left(d.vi_leverandor, 3))
 WHERE EXISTS (SELECT 1 FROM vareimport_ny o WHERE o.vi_va_id = d.vi_va_id AND o.vi_leverandor <> d.vi_leverandor);
UPDATE vareimport d SET vi_va_id = left(d.vi_va_id, 27) || rtrim(left(d.vi_leverandor, 3))
 WHERE EXISTS (SELECT 1 FROM dekkimport o WHERE o.di_va_id = d.vi_va_id AND o.di_leverandor <> d.vi_leverandor);
UPDATE vareimport d SET vi_va_id = left(d.vi_va_id, 27) || rtrim(left(d.vi_leverandor, 3))
 WHERE EXISTS (SELECT 1 FROM dekkimport_ny o WHERE o.di2_va_id = d.vi_va_id AND o.di2_leverandor <> d.vi_leverandor);
GO
UPDATE vareimport_ny d SET vi_va_id = left(d.vi_va_id, 27) || rtrim(left(d.vi_leverandor, 3))
 WHERE EXISTS (SELECT 1 FROM vareimport_ny o WHERE o.vi_va_id = d.vi_va_id AND o.vi_leverandor <> d.vi_leverandor);
UPDATE vareimport_ny d SET vi_va_id = left(d.vi_va_id, 27) || rtrim(left(d.vi_leverandor, 3))
 WHERE EXISTS (SELECT 1 FROM vareimport o WHERE o.vi_va_id = d.vi_va_id AND o.vi_leverandor <> d.vi_leverandor);
UPDATE vareimport_ny d SET vi_va_id = left(d.vi_va_id, 27) || rtrim(left(d.vi_leverandor, 3))
 WHERE EXISTS (SELECT 1 FROM dekkimport o WHERE o.di_va_id = d.vi_va_id AND o.di_leverandor <> d.vi_leverandor);
UPDATE vareimport_ny d SET vi_va_id = left(d.vi_va_id, 27) || rtrim(left(d.vi_leverandor, 3))
 WHERE EXISTS (SELECT 1 FROM dekkimport_ny o WHERE o.di2_va_id = d.vi_va_id AND o.di2_leverandor <> d.vi_leverandor);
GO

-- 2. Suppliers named by the files that are not registered yet.
-- The counter is brought past the highest number in use first, so that a number
-- written without it (an older import, a hand-made row) cannot collide.
INSERT INTO ledigid (li_navn, li_nesteid, li_forklaring)
SELECT 'LE_ID', (SELECT coalesce(max(le_id), 0) + 1 FROM leverandor), 'Leverandor'
 WHERE NOT EXISTS (SELECT 1 FROM ledigid WHERE lower(li_navn::text) = 'le_id');
UPDATE ledigid SET li_nesteid = (SELECT max(le_id) + 1 FROM leverandor)
 WHERE lower(li_navn::text) = 'le_id' AND li_nesteid <= (SELECT max(le_id) FROM leverandor);
INSERT INTO leverandor (le_id, le_navn)
SELECT spgetid('LE_ID'), s.navn
  FROM (SELECT di_leverandor AS navn FROM dekkimport
        UNION SELECT vi_leverandor FROM vareimport
        UNION SELECT vi_leverandor FROM vareimport_ny) s
 WHERE s.navn IS NOT NULL
   AND NOT EXISTS (SELECT 1 FROM leverandor l WHERE l.le_navn = s.navn);
GO

-- 3. Tyres.
DELETE FROM dekkimport WHERE di_va_id IS NULL OR di_va_id = '';
UPDATE dekkimport SET di_profil = 0 WHERE di_profil IS NULL;
UPDATE dekkimport SET di_hastighet = '' WHERE di_hastighet IS NULL;
UPDATE dekkimport SET di_loadindex = '' WHERE di_loadindex IS NULL;
DROP TABLE IF EXISTS t_dekkimport;
CREATE TEMP TABLE t_dekkimport AS
SELECT d.*, l.le_id, g.vg_id, g.vg_innprisfaktor, g.vg_utprisfaktor, 0 AS updated
  FROM dekkimport d
  JOIN leverandor l ON l.le_navn = d.di_leverandor
  JOIN varegruppe g ON g.vg_navn = d.di_varegruppe;
CREATE INDEX ON t_dekkimport (di_va_id);
ANALYZE t_dekkimport;
GO
INSERT INTO vare (va_id, va_vg_id, va_le_id, va_navn, va_stdpris, va_stdpris_ut, va_prisinn,
                  va_prisut, va_minlager, va_makslager, va_enhet, va_lagerstyres, va_fritekst,
                  va_monteringstid, va_tilleggsinfo, va_aktiv, va_ikke_oppdater)
SELECT t.di_va_id, min(t.vg_id), min(t.le_id), 'Ukjent navn', min(t.di_pris), min(t.di_pris),
       min(round((t.di_pris * t.vg_innprisfaktor)::numeric, 2)),
       min(round((t.di_pris * t.vg_utprisfaktor)::numeric, 2)), 0, 0, 'STK', 1,
       min(t.di_info), 0, '0', 1, 0
  FROM t_dekkimport t
 WHERE NOT EXISTS (SELECT 1 FROM vare v WHERE v.va_id = t.di_va_id)
 GROUP BY t.di_va_id;
GO
UPDATE vare v
   SET va_vg_id = t.vg_id, va_le_id = t.le_id,
       va_navn = pg_temp.mvx_dekknavn(t.di_bredde, t.di_profil, t.di_radial, t.di_hoyde,
                                      t.di_loadindex, t.di_hastighet, t.di_produsent, t.di_monster),
       va_stdpris = t.di_pris, va_stdpris_ut = t.di_pris,
       va_prisut = round((t.di_pris * t.vg_utprisfaktor)::numeric, 2), va_fritekst = t.di_info
  FROM t_dekkimport t
 WHERE v.va_id = t.di_va_id AND coalesce(v.va_ikke_oppdater, 0) = 0
   AND (v.va_vg_id, v.va_le_id, v.va_navn::text, v.va_stdpris, v.va_stdpris_ut, v.va_prisut,
        v.va_fritekst::text)
       IS DISTINCT FROM
       (t.vg_id, t.le_id,
        pg_temp.mvx_dekknavn(t.di_bredde, t.di_profil, t.di_radial, t.di_hoyde, t.di_loadindex,
                             t.di_hastighet, t.di_produsent, t.di_monster),
        t.di_pris, t.di_pris, round((t.di_pris * t.vg_utprisfaktor)::numeric, 2)::float8,
        t.di_info::text);
GO
UPDATE vare v SET va_prisinn = round((t.di_pris * t.vg_innprisfaktor)::numeric, 2)
  FROM t_dekkimport t
  JOIN (SELECT bh_va_id, sum(bh_antall) AS total FROM beholdning
         WHERE bh_va_id IN (SELECT di_va_id FROM t_dekkimport) GROUP BY bh_va_id) b
    ON b.bh_va_id = t.di_va_id AND b.total <= 0
 WHERE v.va_id = t.di_va_id AND coalesce(v.va_ikke_oppdater, 0) = 0
   AND v.va_prisinn IS DISTINCT FROM round((t.di_pris * t.vg_innprisfaktor)::numeric, 2);
GO

-- 4. Articles.
DELETE FROM vareimport WHERE vi_va_id IS NULL OR vi_va_id = '';
DROP TABLE IF EXISTS t_vareimport;
CREATE TEMP TABLE t_vareimport AS
SELECT d.*, l.le_id, g.vg_id, g.vg_innprisfaktor, g.vg_utprisfaktor, 0 AS updated
  FROM vareimport d
  JOIN leverandor l ON l.le_navn = d.vi_leverandor
  JOIN varegruppe g ON g.vg_navn = d.vi_varegruppe;
CREATE INDEX ON t_vareimport (vi_va_id);
ANALYZE t_vareimport;
GO
-- One article per number; stock control wins when the rows disagree (two rows for one
-- number would otherwise collide on the key and stop the import).
INSERT INTO vare (va_id, va_vg_id, va_le_id, va_navn, va_stdpris, va_prisinn, va_stdpris_ut,
                  va_prisut, va_minlager, va_makslager, va_enhet, va_lagerstyres, va_fritekst,
                  va_monteringstid, va_tilleggsinfo, va_aktiv, va_ikke_oppdater)
SELECT t.vi_va_id, min(t.vg_id), min(t.le_id), min(t.vi_navn), min(t.vi_prisinn),
       min(t.vi_prisinn), min(t.vi_prisut), min(t.vi_prisut), min(t.vi_minlager),
       min(t.vi_makslager), min(t.vi_enhet), max(t.vi_lagerstyres), min(t.vi_fritekst),
       min(t.vi_monteringstid), min(t.vi_tilleggsinfo), 1, 0
  FROM t_vareimport t
 WHERE NOT EXISTS (SELECT 1 FROM vare v WHERE v.va_id = t.vi_va_id)
 GROUP BY t.vi_va_id;
GO
UPDATE vare v
   SET va_vg_id = t.vg_id, va_le_id = t.le_id,
       va_navn = CASE WHEN length(coalesce(t.vi_navn, '')) < 3 THEN v.va_navn ELSE t.vi_navn END,
       va_stdpris = t.vi_prisinn, va_stdpris_ut = t.vi_prisut,
       va_prisut = round((t.vi_prisut * t.vg_utprisfaktor)::numeric, 2),
       va_enhet = t.vi_enhet,
       va_fritekst = CASE WHEN coalesce(v.va_fritekst, '') = '' THEN t.vi_fritekst ELSE v.va_fritekst END,
       va_monteringstid = t.vi_monteringstid,
       va_lagerstyres = CASE WHEN v.va_lagerstyres = 1 THEN 1 ELSE t.vi_lagerstyres END,
       va_tilleggsinfo = t.vi_tilleggsinfo, va_aktiv = 1
  FROM t_vareimport t
 WHERE v.va_id = t.vi_va_id AND coalesce(v.va_ikke_oppdater, 0) = 0
   AND ((v.va_vg_id, v.va_le_id, v.va_navn::text, v.va_stdpris, v.va_stdpris_ut, v.va_prisut,
         v.va_enhet::text, v.va_fritekst::text, v.va_monteringstid, v.va_lagerstyres,
         v.va_tilleggsinfo::text)
        IS DISTINCT FROM
        (t.vg_id, t.le_id,
         CASE WHEN length(coalesce(t.vi_navn, '')) < 3 THEN v.va_navn ELSE t.vi_navn END::text,
         t.vi_prisinn, t.vi_prisut, round((t.vi_prisut * t.vg_utprisfaktor)::numeric, 2)::float8,
         t.vi_enhet::text,
         CASE WHEN coalesce(v.va_fritekst, '') = '' THEN t.vi_fritekst ELSE v.va_fritekst END::text,
         t.vi_monteringstid, CASE WHEN v.va_lagerstyres = 1 THEN 1 ELSE t.vi_lagerstyres END,
         t.vi_tilleggsinfo::text)
        OR v.va_aktiv IS DISTINCT FROM 1);
GO
UPDATE vare v SET va_prisinn = round((t.vi_prisinn * t.vg_innprisfaktor)::numeric, 2)
  FROM t_vareimport t
  JOIN (SELECT bh_va_id, sum(bh_antall) AS total FROM beholdning
         WHERE bh_va_id IN (SELECT vi_va_id FROM t_vareimport) GROUP BY bh_va_id) b
    ON b.bh_va_id = t.vi_va_id AND b.total <= 0
 WHERE v.va_id = t.vi_va_id AND coalesce(v.va_ikke_oppdater, 0) = 0
   AND v.va_prisinn IS DISTINCT FROM round((t.vi_prisinn * t.vg_innprisfaktor)::numeric, 2);
GO

-- 5. Articles with EAN.
DELETE FROM vareimport_ny WHERE vi_va_id IS NULL OR vi_va_id = '';
DROP TABLE IF EXISTS t_vareimport_ny;
CREATE TEMP TABLE t_vareimport_ny AS
SELECT d.*, l.le_id, g.vg_id, g.vg_innprisfaktor, g.vg_utprisfaktor, 0 AS updated
  FROM vareimport_ny d
  JOIN leverandor l ON l.le_navn = d.vi_leverandor
  JOIN varegruppe g ON g.vg_navn = d.vi_varegruppe;
CREATE INDEX ON t_vareimport_ny (vi_va_id);
ANALYZE t_vareimport_ny;
GO
INSERT INTO vare (va_id, va_vg_id, va_le_id, va_navn, va_stdpris, va_prisinn, va_stdpris_ut,
                  va_prisut, va_minlager, va_makslager, va_enhet, va_lagerstyres, va_fritekst,
                  va_monteringstid, va_tilleggsinfo, va_aktiv, va_ikke_oppdater, va_id2)
SELECT t.vi_va_id, min(t.vg_id), min(t.le_id), min(t.vi_navn), min(t.vi_prisinn),
       min(t.vi_prisinn), min(t.vi_prisut), min(t.vi_prisut), min(t.vi_minlager),
       min(t.vi_makslager), min(t.vi_enhet), max(t.vi_lagerstyres), min(t.vi_fritekst),
       min(t.vi_monteringstid), min(t.vi_tilleggsinfo), 1, 0, min(t.vi_ean)
  FROM t_vareimport_ny t
 WHERE NOT EXISTS (SELECT 1 FROM vare v WHERE v.va_id = t.vi_va_id)
 GROUP BY t.vi_va_id;
GO
UPDATE vare v
   SET va_vg_id = t.vg_id, va_le_id = t.le_id,
       va_navn = CASE WHEN length(coalesce(t.vi_navn, '')) < 3 THEN v.va_navn ELSE t.vi_navn END,
       va_stdpris = t.vi_prisinn, va_stdpris_ut = t.vi_prisut,
       va_prisut = round((t.vi_prisut * t.vg_utprisfaktor)::numeric, 2),
       va_enhet = t.vi_enhet,
       va_fritekst = CASE WHEN coalesce(v.va_fritekst, '') = '' THEN t.vi_fritekst ELSE v.va_fritekst END,
       va_monteringstid = t.vi_monteringstid,
       va_lagerstyres = CASE WHEN v.va_lagerstyres = 1 THEN 1 ELSE t.vi_lagerstyres END,
       va_tilleggsinfo = t.vi_tilleggsinfo, va_aktiv = 1,
       va_id2 = CASE WHEN coalesce(t.vi_ean, '') = '' THEN v.va_id2 ELSE t.vi_ean END
  FROM t_vareimport_ny t
 WHERE v.va_id = t.vi_va_id AND coalesce(v.va_ikke_oppdater, 0) = 0
   AND ((v.va_vg_id, v.va_le_id, v.va_navn::text, v.va_stdpris, v.va_stdpris_ut, v.va_prisut,
         v.va_enhet::text, v.va_fritekst::text, v.va_monteringstid, v.va_lagerstyres,
         v.va_tilleggsinfo::text, v.va_id2::text)
        IS DISTINCT FROM
        (t.vg_id, t.le_id,
         CASE WHEN length(coalesce(t.vi_navn, '')) < 3 THEN v.va_navn ELSE t.vi_navn END::text,
         t.vi_prisinn, t.vi_prisut, round((t.vi_prisut * t.vg_utprisfaktor)::numeric, 2)::float8,
         t.vi_enhet::text,
         CASE WHEN coalesce(v.va_fritekst, '') = '' THEN t.vi_fritekst ELSE v.va_fritekst END::text,
         t.vi_monteringstid, CASE WHEN v.va_lagerstyres = 1 THEN 1 ELSE t.vi_lagerstyres END,
         t.vi_tilleggsinfo::text,
         CASE WHEN coalesce(t.vi_ean, '') = '' THEN v.va_id2 ELSE t.vi_ean END::text)
        OR v.va_aktiv IS DISTINCT FROM 1);
GO
UPDATE vare v SET va_prisinn = round((t.vi_prisinn * t.vg_innprisfaktor)::numeric, 2)
  FROM t_vareimport_ny t
  JOIN (SELECT bh_va_id, sum(bh_antall) AS total FROM beholdning
         WHERE bh_va_id IN (SELECT vi_va_id FROM t_vareimport_ny) GROUP BY bh_va_id) b
    ON b.bh_va_id = t.vi_va_id AND b.total <= 0
 WHERE v.va_id = t.vi_va_id AND coalesce(v.va_ikke_oppdater, 0) = 0
   AND v.va_prisinn IS DISTINCT FROM round((t.vi_prisinn * t.vg_innprisfaktor)::numeric, 2);
GO

-- 6. Tyre data of the tyre articles.
INSERT INTO dekk (de_va_id, de_hoyde, de_bredde, de_profil, de_dimensjon, de_loadindex,
                  de_hastighet, de_info, de_pris, de_plyrating, de_monster, de_vinter, de_sommer,
                  de_regummi, de_nytt, de_personbil, de_varebil, de_4x4, de_lettlast, de_last,
                  de_truck, de_anlegg, de_landbruk, de_implement, de_mc, de_slange,
                  de_styrehjul, de_drivhjul, de_radial, de_diagonal, de_pigg, de_produsent)
SELECT DISTINCT ON (v.va_id)
       v.va_id, d.di_hoyde, coalesce(d.di_bredde, 0), coalesce(d.di_profil, 0), '',
       coalesce(d.di_loadindex, ''), d.di_hastighet, d.di_info, coalesce(v.va_prisut, 0), 0,
       d.di_monster, coalesce(d.di_vinter, 0), coalesce(d.di_sommer, 0), coalesce(d.di_regummi, 0),
       coalesce(d.di_nytt, 0), coalesce(d.di_personbil, 0), coalesce(d.di_varebil, 0),
       coalesce(d.di_4x4, 0), coalesce(d.di_lettlast, 0), coalesce(d.di_last, 0),
       coalesce(d.di_truck, 0), coalesce(d.di_anlegg, 0), coalesce(d.di_landbruk, 0),
       coalesce(d.di_implement, 0), coalesce(d.di_mc, 0), 0, 0, 0, 0, 0, 0, d.di_produsent
  FROM dekkimport d
  JOIN vare v ON v.va_id = d.di_va_id
 WHERE NOT EXISTS (SELECT 1 FROM dekk e WHERE e.de_va_id = v.va_id)
 ORDER BY v.va_id;
GO
UPDATE dekk e
   SET de_hoyde = d.di_hoyde, de_bredde = coalesce(d.di_bredde, 0),
       de_profil = coalesce(d.di_profil, 0),
       de_dimensjon = pg_temp.mvx_dimensjon(d.di_bredde, d.di_profil, coalesce(d.di_radial, 1), d.di_hoyde),
       de_loadindex = coalesce(d.di_loadindex, '0'), de_hastighet = d.di_hastighet,
       de_info = d.di_info, de_pris = coalesce(v.va_prisut, 0), de_plyrating = 0,
       de_monster = d.di_monster, de_vinter = coalesce(d.di_vinter, 0),
       de_sommer = coalesce(d.di_sommer, 0), de_regummi = coalesce(d.di_regummi, 0),
       de_nytt = coalesce(d.di_nytt, 0), de_personbil = coalesce(d.di_personbil, 0),
       de_varebil = coalesce(d.di_varebil, 0), de_4x4 = coalesce(d.di_4x4, 0),
       de_lettlast = coalesce(d.di_lettlast, 0), de_last = coalesce(d.di_last, 0),
       de_truck = coalesce(d.di_truck, 0), de_anlegg = coalesce(d.di_anlegg, 0),
       de_landbruk = coalesce(d.di_landbruk, 0), de_implement = coalesce(d.di_implement, 0),
       de_mc = coalesce(d.di_mc, 0), de_slange = coalesce(d.di_slange, 0),
       de_styrehjul = coalesce(d.di_styrehjul, 0), de_drivhjul = coalesce(d.di_drivhjul, 0),
       de_radial = coalesce(d.di_radial, 1), de_diagonal = coalesce(d.di_diagonal, 0),
       de_pigg = coalesce(d.di_pigg, 0), de_produsent = d.di_produsent
  FROM dekkimport d
  JOIN vare v ON v.va_id = d.di_va_id
 WHERE e.de_va_id = v.va_id AND coalesce(v.va_ikke_oppdater, 0) = 0;
GO

-- 7. The workshop menu of a package publisher replaces the menu entries it made before;
-- entries made in the shop stay. From and to are the two halves of the operation range.
-- A catalogue entry ("INH") is type 1.
DELETE FROM verkstedmeny
 WHERE coalesce(vm_lokal, 0) = 0 AND EXISTS (SELECT 1 FROM menyimport);
INSERT INTO verkstedmeny (vm_navn, vm_type, vm_fra, vm_til, vm_varenavn, vm_lokal)
SELECT m.mei_verdi, 1, substr(m.mei_momentnr, 1, 8), substr(m.mei_momentnr, 10, 8), 'Ukjent', 0
  FROM menyimport m;
GO

-- 8. Work packages: a row without a period takes the highest period of the same package
-- and model. The model links of the file's packages are written again in step 11.7; the
-- links of packages the file does not carry stay as they are.
UPDATE pakkeimport p
   SET pi_prod_aar = (SELECT max(q.pi_prod_aar) FROM pakkeimport q
                       WHERE q.pi_momentnr = p.pi_momentnr AND q.pi_modellnr = p.pi_modellnr
                         AND coalesce(q.pi_prod_aar, '') <> '')
 WHERE coalesce(p.pi_prod_aar, '') = '';
UPDATE pakkeimport SET pi_prod_aar = '6001-5912' WHERE coalesce(pi_prod_aar, '') = '';
DELETE FROM modellvare m
 WHERE m.mv_va_id IN (SELECT pi_momentnr FROM pakkeimport WHERE pi_momentnr IS NOT NULL);
GO

-- 9. Car makes and models. A make file gives the models of the model file their make
-- again, by name, below.
UPDATE bilmodell b SET bd_bm_id = NULL
 WHERE EXISTS (SELECT 1 FROM bilmerke_import)
   AND b.bd_id IN (SELECT pg_temp.mvx_nummer(moi_modellnr) FROM modellimport);
INSERT INTO bilmerke (bm_id, bm_navn)
SELECT s.kode, s.navn
  FROM (SELECT upper(bmi_navn) AS navn, min(pg_temp.mvx_nummer(bmi_merkekode)) AS kode
          FROM bilmerke_import WHERE coalesce(bmi_navn, '') <> ''
         GROUP BY upper(bmi_navn)) s
 WHERE s.kode IS NOT NULL AND NOT EXISTS (SELECT 1 FROM bilmerke b WHERE b.bm_id = s.kode);
INSERT INTO bilmerke (bm_id, bm_navn)
SELECT s.kode, s.navn
  FROM (SELECT left(moi_bilmodell, 50) AS navn, min(pg_temp.mvx_nummer(moi_modellnr)) AS kode
          FROM modellimport WHERE coalesce(moi_bilmodell, '') <> ''
         GROUP BY left(moi_bilmodell, 50)) s
 WHERE s.kode IS NOT NULL AND NOT EXISTS (SELECT 1 FROM bilmerke b WHERE b.bm_navn = s.navn);
-- The makes were written with their own numbers; later ones are numbered past them.
SELECT setval(pg_get_serial_sequence('bilmerke', 'bm_id'), (SELECT max(bm_id) FROM bilmerke))
 WHERE EXISTS (SELECT 1 FROM bilmerke);
INSERT INTO bilmodell (bd_id, bd_bm_id, bd_navn, bd_motorytelse, bd_produsert, bd_effekt,
                       bd_katalysator, bd_turbo, bd_periode, bd_serie, bd_motorkode)
SELECT DISTINCT ON (pg_temp.mvx_nummer(m.moi_modellnr))
       pg_temp.mvx_nummer(m.moi_modellnr),
       (SELECT min(b.bm_id) FROM bilmerke b WHERE b.bm_navn = left(m.moi_bilmodell, 50)),
       m.moi_type, left(m.moi_ccm, 25), m.moi_produsert, m.moi_effekt, 0, 0, '2001-9912',
       m.moi_serie, m.moi_motorkode
  FROM modellimport m
 WHERE pg_temp.mvx_nummer(m.moi_modellnr) IS NOT NULL
   AND NOT EXISTS (SELECT 1 FROM bilmodell b WHERE b.bd_id = pg_temp.mvx_nummer(m.moi_modellnr))
 ORDER BY pg_temp.mvx_nummer(m.moi_modellnr);
GO

-- 10. Decimal commas of the work-package and older price files.
UPDATE pakkeimport SET pi_tid = regexp_replace(pi_tid, ',', '.') WHERE strpos(pi_tid, ',') > 0;
UPDATE pakkeimport SET pi_antall = regexp_replace(pi_antall, ',', '.') WHERE strpos(pi_antall, ',') > 0;
UPDATE prisimport SET pri_pris = regexp_replace(pri_pris, ',', '.') WHERE strpos(pri_pris, ',') > 0;
GO

-- 11. Work packages. The labour time and the part quantities are text in the file; one
-- that is no number stops the import with its package.
DO $$
DECLARE
  bad record;
BEGIN
  SELECT pi_momentnr, pi_tid, pi_antall INTO bad FROM pakkeimport
   WHERE NOT pg_temp.mvx_erteksttall(pi_tid) OR NOT pg_temp.mvx_erteksttall(pi_antall) LIMIT 1;
  IF FOUND THEN
    RAISE EXCEPTION 'Tiden "%" eller antallet "%" for pakke % i pakkefilen er ikke et tall.',
      bad.pi_tid, bad.pi_antall, bad.pi_momentnr;
  END IF;
END $$;
GO
DROP TABLE IF EXISTS t_pakker;
CREATE TEMP TABLE t_pakker AS
SELECT p.pi_momentnr AS pakke, min(p.pi_alf) AS alf, min(pg_temp.mvx_teksttall(p.pi_tid)) AS tid,
       min(concat_ws(E'\r\n', coalesce(p.pi_obs1, ''), coalesce(p.pi_obs2, ''),
                     coalesce(p.pi_obs3, ''), coalesce(p.pi_obs4, ''))) AS fritekst,
       min(coalesce(p.pi_tilleggsinfo, '') || ' ' || coalesce(p.pi_v, '')) AS tillegg
  FROM pakkeimport p
 WHERE coalesce(p.pi_momentnr, '') <> ''
 GROUP BY p.pi_momentnr;
GO
UPDATE vare v
   SET va_vg_id = coalesce(g.vg_id, v.va_vg_id),
       va_prisinn = coalesce((SELECT a.va_prisinn FROM vare a WHERE a.va_id = 'ARB'), 0),
       va_aktiv = 1,
       va_monteringstid = round((t.tid * coalesce(g.vg_pakkefaktor, 1))::numeric, 2),
       va_fritekst = left(t.fritekst, 255), va_tilleggsinfo = left(t.tillegg, 255),
       va_enhet = 'Timer'
  FROM t_pakker t
  LEFT JOIN LATERAL (SELECT vg_id, vg_pakkefaktor FROM varegruppe
                      WHERE vg_navn = t.alf ORDER BY vg_id LIMIT 1) g ON true
 WHERE v.va_id = t.pakke AND coalesce(v.va_ikke_oppdater, 0) = 0;
DELETE FROM delvare d
 USING t_pakker t, vare v
 WHERE d.dv_mor_va_id = t.pakke AND v.va_id = t.pakke AND coalesce(v.va_ikke_oppdater, 0) = 0;
INSERT INTO delvare (dv_mor_va_id, dv_datter_va_id, dv_antall)
SELECT m.va_id, d.va_id, min(pg_temp.mvx_teksttall(p.pi_antall))
  FROM pakkeimport p
  JOIN vare m ON m.va_id = trim(p.pi_momentnr) AND coalesce(m.va_ikke_oppdater, 0) = 0
  JOIN vare d ON d.va_id = trim(p.pi_alf) || ' ' || trim(p.pi_art_nr)
 GROUP BY m.va_id, d.va_id
ON CONFLICT (dv_mor_va_id, dv_datter_va_id) DO UPDATE SET dv_antall = excluded.dv_antall;
UPDATE vare v
   SET va_aktiv = 1, va_fritekst = left(s.fritekst, 255), va_tilleggsinfo = left(s.tillegg, 255),
       va_enhet = 'Stk', va_monteringstid = 0
  FROM (SELECT trim(p.pi_alf) || ' ' || trim(p.pi_art_nr) AS del,
               min(concat_ws(E'\r\n', coalesce(p.pi_obs1, ''), coalesce(p.pi_obs2, ''),
                             coalesce(p.pi_obs3, ''), coalesce(p.pi_obs4, ''))) AS fritekst,
               min(coalesce(p.pi_tilleggsinfo, '') || ' ' || coalesce(p.pi_v, '')) AS tillegg
          FROM pakkeimport p GROUP BY 1) s
 WHERE v.va_id = s.del AND coalesce(v.va_ikke_oppdater, 0) = 0;
GO
-- The labour group, numbered by its counter, which is first brought past the numbers in use.
INSERT INTO ledigid (li_navn, li_nesteid, li_forklaring)
SELECT 'VG_ID', (SELECT coalesce(max(vg_id), 0) + 1 FROM varegruppe), 'Varegruppe'
 WHERE EXISTS (SELECT 1 FROM pakkeimport)
   AND NOT EXISTS (SELECT 1 FROM ledigid WHERE lower(li_navn::text) = 'vg_id');
UPDATE ledigid SET li_nesteid = (SELECT max(vg_id) + 1 FROM varegruppe)
 WHERE EXISTS (SELECT 1 FROM pakkeimport)
   AND lower(li_navn::text) = 'vg_id' AND li_nesteid <= (SELECT max(vg_id) FROM varegruppe);
INSERT INTO varegruppe (vg_id, vg_navn, vg_mor_vg_id, vg_pakkefaktor, vg_innprisfaktor,
                        vg_utprisfaktor, vg_ostrivek, vg_beskyttet)
SELECT spgetid('VG_ID'), s.navn, NULL, 1, 1, 1, 0, 0
  FROM (SELECT CASE WHEN upper(trim(coalesce((SELECT min(in_landkode) FROM innstill), ''))) = 'SE'
                    THEN 'Arbete' ELSE 'Arbeid' END::citext AS navn) s
 WHERE EXISTS (SELECT 1 FROM pakkeimport)
   AND NOT EXISTS (SELECT 1 FROM varegruppe g WHERE g.vg_navn = s.navn);
UPDATE vare v
   SET va_vg_id = (SELECT min(g.vg_id) FROM varegruppe g
                    WHERE g.vg_navn = CASE WHEN upper(trim(coalesce((SELECT min(in_landkode) FROM innstill), ''))) = 'SE'
                                           THEN 'Arbete' ELSE 'Arbeid' END)
  FROM t_pakker t
 WHERE v.va_id = t.pakke AND v.va_enhet = 'Timer' AND coalesce(v.va_ikke_oppdater, 0) = 0;
INSERT INTO modellvare (mv_va_id, mv_bd_id, mv_periode)
SELECT DISTINCT v.va_id, b.bd_id, left(p.pi_prod_aar, 15)
  FROM pakkeimport p
  JOIN vare v ON v.va_id = p.pi_momentnr
  JOIN bilmodell b ON b.bd_id = pg_temp.mvx_nummer(p.pi_modellnr)
ON CONFLICT (mv_va_id, mv_bd_id, mv_periode) DO NOTHING;
GO

-- 12. The older price file; its prices are text, so one that is no number stops the import
-- with its article rather than with the server's conversion message.
DO $$
DECLARE
  bad record;
BEGIN
  SELECT pri_art_nr, pri_pris INTO bad FROM prisimport
   WHERE pri_pris IS NOT NULL AND pri_pris !~ '^\s*[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)\s*$' LIMIT 1;
  IF FOUND THEN
    RAISE EXCEPTION 'Prisen "%" for varenummer % i prisfilen er ikke et tall.', bad.pri_pris, bad.pri_art_nr;
  END IF;
END $$;
GO
UPDATE vare v
   SET va_stdpris = p.pri_pris::float8, va_stdpris_ut = p.pri_pris::float8,
       va_prisut = round((p.pri_pris::float8 * g.vg_utprisfaktor)::numeric, 0),
       va_prisinn = round((p.pri_pris::float8 * g.vg_innprisfaktor)::numeric, 0),
       va_navn = p.pri_betegnelse
  FROM prisimport p
  LEFT JOIN varegruppe g ON g.vg_navn = p.pri_alf
 WHERE v.va_id = p.pri_art_nr AND coalesce(v.va_ikke_oppdater, 0) = 0;
GO

-- 13. Stock rows: every article in every department, and one for an article without any.
INSERT INTO beholdning (bh_va_id, bh_av_ku_id, bh_antall, bh_lokasjon, bh_siste_beholdning,
                        bh_siste_beholdning_dato)
SELECT v.va_id, a.av_ku_id, 0, NULL, 0.0, statement_timestamp()::timestamp
  FROM vare v CROSS JOIN (SELECT DISTINCT av_ku_id FROM avdeling WHERE av_ku_id IS NOT NULL) a
 WHERE NOT EXISTS (SELECT 1 FROM beholdning b WHERE b.bh_va_id = v.va_id AND b.bh_av_ku_id = a.av_ku_id)
ON CONFLICT (bh_va_id, bh_av_ku_id) DO NOTHING;
INSERT INTO beholdning (bh_va_id, bh_av_ku_id, bh_antall, bh_lokasjon, bh_siste_beholdning,
                        bh_siste_beholdning_dato)
SELECT v.va_id, coalesce((SELECT min(in_av_ku_id) FROM innstill), 0), 0, NULL, 0.0,
       statement_timestamp()::timestamp
  FROM vare v
 WHERE NOT EXISTS (SELECT 1 FROM beholdning b WHERE b.bh_va_id = v.va_id)
ON CONFLICT (bh_va_id, bh_av_ku_id) DO NOTHING;
GO

-- 14. Customers of a customer file: known numbers are updated, new ones added. The newer
-- file also names group and terms; a name not found gives the default.
UPDATE kunde k
   SET ku_po_id = coalesce(i.ki_po_id, '0000'), ku_navn = i.ki_navn,
       ku_adresse1 = i.ki_adresse1, ku_adresse2 = i.ki_adresse2,
       ku_kontaktperson = i.ki_kontaktperson, ku_telefon = i.ki_telefon,
       ku_telefaks = i.ki_telefaks, ku_mobil = i.ki_mobil, ku_epost = i.ki_epost,
       ku_web = i.ki_web
  FROM (SELECT DISTINCT ON (ki_id) * FROM kundeimport WHERE ki_id IS NOT NULL ORDER BY ki_id) i
 WHERE k.ku_id = i.ki_id;
UPDATE kunde k
   SET ku_po_id = coalesce(i.kin_po_id, '0000'), ku_navn = i.kin_navn,
       ku_adresse1 = i.kin_adresse1, ku_adresse2 = i.kin_adresse2,
       ku_kontaktperson = i.kin_kontaktperson, ku_telefon = i.kin_telefon,
       ku_telefaks = i.kin_telefaks, ku_mobil = i.kin_mobil, ku_epost = i.kin_epost,
       ku_web = i.kin_web,
       ku_kg_id = coalesce((SELECT min(g.kg_id) FROM kundegruppe g WHERE g.kg_navn = i.kin_kundegruppe), 1),
       ku_bt_id = coalesce((SELECT min(b.bt_id) FROM betalingsbetingelse b WHERE b.bt_navn = i.kin_betalingsbetingelse),
                           (SELECT min(in_ku_bt_id) FROM innstill), 1),
       ku_lb_id = coalesce((SELECT min(l.lb_id) FROM leveringsbetingelse l WHERE l.lb_navn = i.kin_leveringsbetingelse), 1),
       ku_samlefaktura = i.kin_samlefaktura, ku_fritekst = i.kin_fritekst,
       ku_eier_id = i.kin_eier_id, ku_fakt_eier_id = i.kin_fakt_eier_id
  FROM (SELECT DISTINCT ON (kin_id) * FROM kundeimport_ny WHERE kin_id IS NOT NULL ORDER BY kin_id) i
 WHERE k.ku_id = i.kin_id;
INSERT INTO kunde (ku_id, ku_po_id, ku_kg_id, ku_lb_id, ku_navn, ku_adresse1, ku_adresse2,
                   ku_kontaktperson, ku_telefon, ku_telefaks, ku_mobil, ku_epost, ku_web,
                   ku_tilregnskap, ku_mvafritak, ku_stop_dm, ku_stop_pkk, ku_bt_id,
                   ku_ikke_bileier, ku_eier_id, ku_fakt_eier_id, ku_internkunde)
SELECT DISTINCT ON (i.ki_id)
       i.ki_id, coalesce(i.ki_po_id, '0000'), 1, 1, coalesce(i.ki_navn, ''), i.ki_adresse1,
       i.ki_adresse2, i.ki_kontaktperson, i.ki_telefon, i.ki_telefaks, i.ki_mobil, i.ki_epost,
       i.ki_web, 1, 0, 0, 0, coalesce((SELECT min(in_ku_bt_id) FROM innstill), 1), 0, i.ki_id,
       i.ki_id, 0
  FROM kundeimport i
 WHERE i.ki_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM kunde k WHERE k.ku_id = i.ki_id)
 ORDER BY i.ki_id;
INSERT INTO kunde (ku_id, ku_po_id, ku_kg_id, ku_lb_id, ku_navn, ku_adresse1, ku_adresse2,
                   ku_kontaktperson, ku_telefon, ku_telefaks, ku_mobil, ku_epost, ku_web,
                   ku_tilregnskap, ku_mvafritak, ku_stop_dm, ku_stop_pkk, ku_bt_id,
                   ku_ikke_bileier, ku_eier_id, ku_fakt_eier_id, ku_internkunde,
                   ku_fritekst, ku_samlefaktura)
SELECT DISTINCT ON (i.kin_id)
       i.kin_id, coalesce(i.kin_po_id, '0000'),
       coalesce((SELECT min(g.kg_id) FROM kundegruppe g WHERE g.kg_navn = i.kin_kundegruppe), 1),
       coalesce((SELECT min(l.lb_id) FROM leveringsbetingelse l WHERE l.lb_navn = i.kin_leveringsbetingelse), 1),
       coalesce(i.kin_navn, ''), i.kin_adresse1, i.kin_adresse2, i.kin_kontaktperson,
       i.kin_telefon, i.kin_telefaks, i.kin_mobil, i.kin_epost, i.kin_web, 1, 0, 0, 0,
       coalesce((SELECT min(b.bt_id) FROM betalingsbetingelse b WHERE b.bt_navn = i.kin_betalingsbetingelse),
                (SELECT min(in_ku_bt_id) FROM innstill), 1),
       0, i.kin_eier_id, i.kin_fakt_eier_id, 0, i.kin_fritekst, i.kin_samlefaktura
  FROM kundeimport_ny i
 WHERE i.kin_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM kunde k WHERE k.ku_id = i.kin_id)
 ORDER BY i.kin_id;
UPDATE kunde SET ku_po_id = '0000'
 WHERE coalesce(ku_po_id, '') = ''
   AND (ku_id IN (SELECT ki_id FROM kundeimport) OR ku_id IN (SELECT kin_id FROM kundeimport_ny));
GO
-- Both customer files write numbers of their own, so the counter is brought past them
-- after either; it never moves back.
INSERT INTO ledigid (li_navn, li_nesteid, li_forklaring)
SELECT 'KU_ID', (SELECT coalesce(max(ku_id), 0) + 1 FROM kunde), 'Kunde'
 WHERE (EXISTS (SELECT 1 FROM kundeimport) OR EXISTS (SELECT 1 FROM kundeimport_ny))
ON CONFLICT (li_navn) DO UPDATE
   SET li_nesteid = greatest(ledigid.li_nesteid, excluded.li_nesteid);
UPDATE kunde SET ku_eier_id = ku_id
 WHERE ku_eier_id IS NULL
   AND (EXISTS (SELECT 1 FROM kundeimport) OR EXISTS (SELECT 1 FROM kundeimport_ny));
UPDATE kunde SET ku_fakt_eier_id = ku_id
 WHERE ku_fakt_eier_id IS NULL
   AND (EXISTS (SELECT 1 FROM kundeimport) OR EXISTS (SELECT 1 FROM kundeimport_ny));
INSERT INTO poststed (po_id, po_navn)
SELECT DISTINCT k.ku_po_id, '<UKJENT>'
  FROM kunde k
 WHERE (EXISTS (SELECT 1 FROM kundeimport) OR EXISTS (SELECT 1 FROM kundeimport_ny))
   AND coalesce(k.ku_po_id, '') <> ''
   AND NOT EXISTS (SELECT 1 FROM poststed p WHERE p.po_id = k.ku_po_id)
ON CONFLICT (po_id) DO NOTHING;
GO

-- 15. Vehicle groups named by the type approvals and not known here.
INSERT INTO motorvogngrp (mg_id, mg_navn)
SELECT DISTINCT t.tgi_mg_id, 'UKJENT'
  FROM typegodkjenning_import t
 WHERE t.tgi_mg_id IS NOT NULL
   AND NOT EXISTS (SELECT 1 FROM motorvogngrp g WHERE g.mg_id = t.tgi_mg_id);
GO

-- 16. Models of the model file take its make, names and engine data.
UPDATE bilmodell b
   SET bd_bm_id = (SELECT min(k.bm_id) FROM bilmerke k WHERE k.bm_navn = left(m.moi_bilmodell, 50)),
       bd_navn = m.moi_type, bd_motorytelse = left(m.moi_ccm, 25),
       bd_produsert = m.moi_produsert, bd_effekt = m.moi_effekt, bd_serie = m.moi_serie,
       bd_motorkode = m.moi_motorkode
  FROM (SELECT DISTINCT ON (pg_temp.mvx_nummer(moi_modellnr)) *
          FROM modellimport WHERE pg_temp.mvx_nummer(moi_modellnr) IS NOT NULL
         ORDER BY pg_temp.mvx_nummer(moi_modellnr)) m
 WHERE b.bd_id = pg_temp.mvx_nummer(m.moi_modellnr);
GO

-- 17. Postcodes: new ones added, known ones take the file's place name.
UPDATE poststed p SET po_navn = i.poi_sted
  FROM (SELECT DISTINCT ON (poi_po_id) * FROM poststed_import
         WHERE coalesce(poi_po_id, '') <> '' ORDER BY poi_po_id) i
 WHERE p.po_id = i.poi_po_id AND p.po_navn IS DISTINCT FROM i.poi_sted;
INSERT INTO poststed (po_id, po_navn)
SELECT DISTINCT ON (i.poi_po_id) i.poi_po_id, i.poi_sted
  FROM poststed_import i
 WHERE coalesce(i.poi_po_id, '') <> ''
   AND NOT EXISTS (SELECT 1 FROM poststed p WHERE p.po_id = i.poi_po_id)
 ORDER BY i.poi_po_id;
GO

-- 18. Stock figures: the same quantity in every department of the article.
UPDATE beholdning b
   SET bh_antall = i.beh_beholdning, bh_lokasjon = i.beh_lokasjon,
       bh_siste_beholdning = i.beh_beholdning,
       bh_siste_beholdning_dato = statement_timestamp()::timestamp
  FROM beholdninger_import i
 WHERE b.bh_va_id = i.beh_va_id;
UPDATE vare v SET va_minlager = i.beh_minlager, va_makslager = i.beh_maxlager
  FROM beholdninger_import i
 WHERE v.va_id = i.beh_va_id AND coalesce(v.va_ikke_oppdater, 0) = 0;
GO

-- 19. The vehicle register's makes, models and groups. The register is a schema of the
-- shop database; what it lacks is not written.
INSERT INTO bilmerke (bm_id, bm_navn, bm_bokstavkode, bm_typegodmerkeid)
SELECT s.id, s.navn, s.kode, s.id
  FROM (SELECT upper(bmi_merke) AS navn, left(upper(bmi_bm_merkekode), 2) AS kode,
               min(bmi_bm_typegod_id) AS id
          FROM bilmerke_import_ny WHERE bmi_bm_typegod_id IS NOT NULL
         GROUP BY upper(bmi_merke), left(upper(bmi_bm_merkekode), 2)) s
 WHERE NOT EXISTS (SELECT 1 FROM bilmerke b WHERE b.bm_typegodmerkeid = s.id)
   AND NOT EXISTS (SELECT 1 FROM bilmerke b WHERE b.bm_id = s.id);
SELECT setval(pg_get_serial_sequence('bilmerke', 'bm_id'), (SELECT max(bm_id) FROM bilmerke))
 WHERE EXISTS (SELECT 1 FROM bilmerke);
DO $$
BEGIN
  IF to_regclass('{{MotorvognDB}}.bilmerke') IS NOT NULL THEN
    INSERT INTO {{MotorvognDB}}.bilmerke (bm_id, bm_navn, bm_bokstavkode, bm_typegodmerkeid)
    SELECT s.id, s.navn, s.kode, s.id
      FROM (SELECT upper(bmi_merke) AS navn, left(upper(bmi_bm_merkekode), 2) AS kode,
                   min(bmi_bm_typegod_id) AS id
              FROM bilmerke_import_ny WHERE bmi_bm_typegod_id IS NOT NULL
             GROUP BY upper(bmi_merke), left(upper(bmi_bm_merkekode), 2)) s
     WHERE NOT EXISTS (SELECT 1 FROM {{MotorvognDB}}.bilmerke b WHERE b.bm_typegodmerkeid = s.id)
       AND NOT EXISTS (SELECT 1 FROM {{MotorvognDB}}.bilmerke b WHERE b.bm_id = s.id);
    INSERT INTO {{MotorvognDB}}.bilmerke (bm_id, bm_navn)
    SELECT s.kode, s.navn
      FROM (SELECT upper(bmi_navn) AS navn, min(pg_temp.mvx_nummer(bmi_merkekode)) AS kode
              FROM bilmerke_import WHERE coalesce(bmi_navn, '') <> ''
             GROUP BY upper(bmi_navn)) s
     WHERE s.kode IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM {{MotorvognDB}}.bilmerke b WHERE b.bm_id = s.kode);
  END IF;
  IF to_regclass('{{MotorvognDB}}.bilmodell') IS NOT NULL THEN
    INSERT INTO {{MotorvognDB}}.bilmodell (bd_id, bd_bm_id, bd_navn, bd_motorytelse, bd_produsert,
                                           bd_effekt, bd_katalysator, bd_turbo, bd_periode,
                                           bd_serie, bd_motorkode)
    SELECT DISTINCT ON (pg_temp.mvx_nummer(m.moi_modellnr))
           pg_temp.mvx_nummer(m.moi_modellnr),
           (SELECT min(b.bm_id) FROM {{MotorvognDB}}.bilmerke b WHERE b.bm_navn = left(m.moi_bilmodell, 50)),
           m.moi_type, left(m.moi_ccm, 25), m.moi_produsert, m.moi_effekt, 0, 0, '2001-9912',
           m.moi_serie, m.moi_motorkode
      FROM modellimport m
     WHERE pg_temp.mvx_nummer(m.moi_modellnr) IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM {{MotorvognDB}}.bilmodell b
                        WHERE b.bd_id = pg_temp.mvx_nummer(m.moi_modellnr))
     ORDER BY pg_temp.mvx_nummer(m.moi_modellnr);
  END IF;
  IF to_regclass('{{MotorvognDB}}.motorvogngrp') IS NOT NULL THEN
    INSERT INTO {{MotorvognDB}}.motorvogngrp (mg_id, mg_navn)
    SELECT DISTINCT t.tgi_mg_id, 'UKJENT'
      FROM typegodkjenning_import t
     WHERE t.tgi_mg_id IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM {{MotorvognDB}}.motorvogngrp g WHERE g.mg_id = t.tgi_mg_id);
  END IF;
END $$;
GO

-- 20. EANs and pictures, protected articles too.
UPDATE vare v SET va_id2 = d.di2_ean_id
  FROM dekkimport_ny d
 WHERE v.va_id = d.di2_va_id AND v.va_id2 IS DISTINCT FROM d.di2_ean_id;
UPDATE vare v SET va_id2 = d.di2_ean_id
  FROM dekkimport_label d
 WHERE v.va_id = d.di2_va_id AND v.va_id2 IS DISTINCT FROM d.di2_ean_id;
UPDATE vare v SET va_bildefil = b.bri_filnavn
  FROM bilderef_import b
 WHERE v.va_id = b.bri_va_id AND v.va_bildefil IS DISTINCT FROM b.bri_filnavn;
GO

-- 21. Rims.
CREATE OR REPLACE FUNCTION pg_temp.mvx_heltall(s text) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN s ~ '^\s*[-+]?[0-9]{1,9}\s*$' THEN s::integer END $$;
CREATE OR REPLACE FUNCTION pg_temp.mvx_flyttall(s text) RETURNS double precision
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN replace(s, ',', '.') ~ '^\s*[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)\s*$'
              THEN replace(s, ',', '.')::double precision END
$$;
CREATE OR REPLACE FUNCTION pg_temp.mvx_felgnavn(f felgimport) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT left(coalesce(f.fi_bredde::text, '') || 'X' || coalesce(f.fi_hoyde::text, '') || ' '
              || coalesce(f.fi_navn, '') || ' ' || coalesce(f.fi_bolter, '') || '-'
              || coalesce(f.fi_boltsirkel, '') || ' ET' || coalesce(f.fi_innpress::text, '')
              || ' CB' || coalesce(f.fi_navopning, ''), 100)
$$;
GO
UPDATE felg e
   SET fe_navn = coalesce(f.fi_navn, ''), fe_bredde = coalesce(f.fi_bredde, 0),
       fe_hoyde = coalesce(f.fi_hoyde, 0), fe_bolter = pg_temp.mvx_heltall(f.fi_bolter),
       fe_boltsirkel = f.fi_boltsirkel, fe_innpress = f.fi_innpress,
       fe_navopning = pg_temp.mvx_flyttall(f.fi_navopning)
  FROM felgimport f
  JOIN vare v ON v.va_id = f.fi_va_id
 WHERE e.fe_va_id = v.va_id AND coalesce(v.va_ikke_oppdater, 0) = 0;
INSERT INTO felg (fe_va_id, fe_navn, fe_bredde, fe_hoyde, fe_bolter, fe_boltsirkel, fe_innpress,
                  fe_navopning)
SELECT DISTINCT ON (v.va_id) v.va_id, coalesce(f.fi_navn, ''), coalesce(f.fi_bredde, 0),
       coalesce(f.fi_hoyde, 0), pg_temp.mvx_heltall(f.fi_bolter), f.fi_boltsirkel, f.fi_innpress,
       pg_temp.mvx_flyttall(f.fi_navopning)
  FROM felgimport f
  JOIN vare v ON v.va_id = f.fi_va_id
 WHERE NOT EXISTS (SELECT 1 FROM felg e WHERE e.fe_va_id = v.va_id)
 ORDER BY v.va_id;
UPDATE vare v
   SET va_navn = pg_temp.mvx_felgnavn(f), va_bildefil = f.fi_bildefilnavn,
       va_id2 = left(f.fi_ean, 30)
  FROM felgimport f
 WHERE v.va_id = f.fi_va_id AND coalesce(v.va_ikke_oppdater, 0) = 0;
GO

-- 22. The file date of each article group.
UPDATE varegruppe g SET vg_sistoppdatert = i.vgi_dato
  FROM varegruppeimport i
 WHERE g.vg_navn = i.vgi_navn;
GO

-- 23. Fees of the AutoData files as sub-articles "AVG-" + fee code.
DELETE FROM delvare d
 USING vareimport_autodata a, vare v
 WHERE d.dv_mor_va_id = a.vi_va_id AND a.vi_avgiftkode > '0'
   AND v.va_id = a.vi_va_id AND coalesce(v.va_ikke_oppdater, 0) = 0;
UPDATE vareimport_autodata SET vi_avgiftkode = '', vi_avgift = 0 WHERE vi_avgift < 1;
INSERT INTO delvare (dv_mor_va_id, dv_datter_va_id, dv_antall, dv_pris)
SELECT DISTINCT ON (v.va_id, f.va_id) v.va_id, f.va_id, 1, a.vi_avgift
  FROM vareimport_autodata a
  JOIN vare v ON v.va_id = a.vi_va_id AND coalesce(v.va_ikke_oppdater, 0) = 0
  JOIN vare f ON f.va_id = 'AVG-' || trim(a.vi_avgiftkode)
 WHERE a.vi_avgiftkode > '0'
 ORDER BY v.va_id, f.va_id
ON CONFLICT (dv_mor_va_id, dv_datter_va_id) DO NOTHING;
GO

-- 24. The EU label values of the tyres.
UPDATE dekk e SET de_rr = d.di2_rr, de_db = d.di2_db, de_wg = d.di2_wg
  FROM dekkimport_label d
  JOIN vare v ON v.va_id = d.di2_va_id
 WHERE e.de_va_id = v.va_id AND coalesce(v.va_ikke_oppdater, 0) = 0;
GO

-- 25. The newer price file, by article number and supplier: protected articles take only
-- the standard prices. Prices times factors are kept to the øre, as every amount is.
UPDATE vare v
   SET va_prisut = CASE WHEN coalesce(v.va_ikke_oppdater, 0) = 0
                        THEN round((p.pri2_pris * (SELECT g.vg_utprisfaktor FROM varegruppe g WHERE g.vg_id = v.va_vg_id))::numeric, 2)
                        ELSE v.va_prisut END,
       va_prisinn = CASE WHEN coalesce(v.va_ikke_oppdater, 0) = 0 AND coalesce(b.total <= 0, false)
                         THEN round((p.pri2_pris * (SELECT g.vg_innprisfaktor FROM varegruppe g WHERE g.vg_id = v.va_vg_id))::numeric, 2)
                         ELSE v.va_prisinn END,
       va_stdpris = p.pri2_pris, va_stdpris_ut = p.pri2_pris
  FROM prisimport_ny p
  JOIN leverandor l ON l.le_navn = p.pri2_leverandor
  LEFT JOIN (SELECT bh_va_id, sum(bh_antall) AS total FROM beholdning
              WHERE bh_va_id IN (SELECT pri2_va_id FROM prisimport_ny) GROUP BY bh_va_id) b
         ON b.bh_va_id = p.pri2_va_id
 WHERE v.va_id = p.pri2_va_id AND v.va_le_id = l.le_id;
GO

-- 26. An article is a tyre or a rim, not both.
DELETE FROM felg e
 WHERE e.fe_va_id IN (SELECT di_va_id FROM dekkimport UNION SELECT di2_va_id FROM dekkimport_ny
                      UNION SELECT di2_va_id FROM dekkimport_label);
DELETE FROM dekk e WHERE e.de_va_id IN (SELECT fi_va_id FROM felgimport);
GO
