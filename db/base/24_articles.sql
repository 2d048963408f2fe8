-- Articles and stock: the tables that no upgrade step creates, with the columns that no
-- step adds (the steps add the rest). Article numbers are text of up to 30 characters
-- in every table; letter case does not matter to the users, so they are citext.

CREATE TABLE IF NOT EXISTS varegruppe (
  vg_id               integer PRIMARY KEY,
  vg_navn             vc100,
  vg_mor_vg_id        integer,            -- parent group; null at the top
  vg_salgskonto       vc10,
  vg_salgskonto_fritt vc50,
  vg_pakkefaktor      double precision,
  vg_innprisfaktor    double precision,
  vg_utprisfaktor     double precision
);
CREATE INDEX IF NOT EXISTS ix_varegruppe_mor ON varegruppe (vg_mor_vg_id);
CREATE INDEX IF NOT EXISTS ix_varegruppe_navn ON varegruppe (vg_navn);

CREATE TABLE IF NOT EXISTS vare (
  va_id            vc30 PRIMARY KEY,
  va_vg_id         integer,
  va_le_id         integer,
  va_navn          vc100,
  va_prisinn       double precision,
  va_prisut        double precision,
  va_minlager      double precision,
  va_makslager     double precision,
  va_enhet         vc5,
  va_lagerstyres   smallint,
  va_fritekst      vc255,
  va_monteringstid double precision,
  va_tilleggsinfo  vc255,
  va_aktiv         smallint,
  va_mvakode       integer
);
-- Prefix searches on number and name (citext's LIKE uses no index of its own).
CREATE INDEX IF NOT EXISTS ix_vare_id_prefix ON vare (lower(va_id::text) text_pattern_ops);
CREATE INDEX IF NOT EXISTS ix_vare_navn_prefix ON vare (lower(va_navn::text) text_pattern_ops);
CREATE INDEX IF NOT EXISTS ix_vare_fritekst_prefix ON vare (lower(va_fritekst::text) text_pattern_ops);
CREATE INDEX IF NOT EXISTS ix_vare_vg_id ON vare (va_vg_id);
CREATE INDEX IF NOT EXISTS ix_vare_le_id ON vare (va_le_id);

-- Stock per article and department (the department's AV_KU_ID).
CREATE TABLE IF NOT EXISTS beholdning (
  bh_va_id    vc30 NOT NULL REFERENCES vare (va_id) ON UPDATE CASCADE,
  bh_av_ku_id integer NOT NULL,
  bh_antall   double precision DEFAULT 0,
  bh_lokasjon vc20,
  PRIMARY KEY (bh_va_id, bh_av_ku_id)
);
CREATE INDEX IF NOT EXISTS ix_beholdning_lokasjon ON beholdning (lower(bh_lokasjon::text) text_pattern_ops);

-- Sub-articles: DV_DATTER_VA_ID is part of DV_MOR_VA_ID, DV_ANTALL times.
CREATE TABLE IF NOT EXISTS delvare (
  dv_mor_va_id    vc30 NOT NULL REFERENCES vare (va_id) ON UPDATE CASCADE,
  dv_datter_va_id vc30 NOT NULL REFERENCES vare (va_id) ON UPDATE CASCADE,
  dv_antall       double precision,
  PRIMARY KEY (dv_mor_va_id, dv_datter_va_id)
);
CREATE INDEX IF NOT EXISTS ix_delvare_datter ON delvare (dv_datter_va_id);

-- Alternative article numbers; they go with their article.
CREATE TABLE IF NOT EXISTS varealias (
  vr_va_id vc30 NOT NULL REFERENCES vare (va_id) ON UPDATE CASCADE ON DELETE CASCADE,
  vr_alias vc40 NOT NULL,
  vr_navn  vc30,
  PRIMARY KEY (vr_va_id, vr_alias)
);
CREATE INDEX IF NOT EXISTS ix_varealias_alias ON varealias (vr_alias);
CREATE INDEX IF NOT EXISTS ix_varealias_alias_prefix ON varealias (lower(vr_alias::text) text_pattern_ops);

-- Car models an article fits (BD_ID of BILMODELL).
CREATE TABLE IF NOT EXISTS modellvare (
  mv_va_id   vc30 NOT NULL REFERENCES vare (va_id) ON UPDATE CASCADE,
  mv_bd_id   integer NOT NULL,
  mv_periode vc15 NOT NULL DEFAULT '',
  PRIMARY KEY (mv_va_id, mv_bd_id, mv_periode)
);

-- Tyre data of a tyre article. Dimension, price and ply rating are required, as the
-- article window tells the user when the row is refused.
CREATE TABLE IF NOT EXISTS dekk (
  de_va_id      vc30 PRIMARY KEY REFERENCES vare (va_id) ON UPDATE CASCADE,
  de_sommer     integer DEFAULT 0,
  de_vinter     integer DEFAULT 0,
  de_nytt       integer DEFAULT 0,
  de_regummi    integer DEFAULT 0,
  de_personbil  integer DEFAULT 0,
  de_varebil    integer DEFAULT 0,
  de_4x4        integer DEFAULT 0,
  de_lettlast   integer DEFAULT 0,
  de_last       integer DEFAULT 0,
  de_truck      integer DEFAULT 0,
  de_anlegg     integer DEFAULT 0,
  de_landbruk   integer DEFAULT 0,
  de_implement  integer DEFAULT 0,
  de_mc         integer DEFAULT 0,
  de_pigg       smallint DEFAULT 0,
  de_slange     smallint DEFAULT 0,
  de_styrehjul  smallint DEFAULT 0,
  de_drivhjul   smallint DEFAULT 0,
  de_radial     smallint DEFAULT 0,
  de_diagonal   smallint DEFAULT 0,
  de_bredde     double precision,
  de_profil     double precision,
  de_hoyde      double precision,
  de_dimensjon  vc50 NOT NULL,
  de_loadindex  vc20,
  de_hastighet  vc5,
  de_info       vc255,
  de_pris       double precision NOT NULL,
  de_plyrating  integer NOT NULL,
  de_monster    vc50,
  de_produsent  vc50
);
CREATE INDEX IF NOT EXISTS ix_dekk_dimensjon ON dekk (de_bredde, de_profil, de_hoyde);

-- Discount per customer group and article group (a missing row is no discount).
CREATE TABLE IF NOT EXISTS rabattmatrise (
  rm_kg_id  integer NOT NULL,
  rm_vg_id  integer NOT NULL,
  rm_rabatt double precision,
  PRIMARY KEY (rm_kg_id, rm_vg_id)
);

-- The chain's central discount agreements, kept in the master database.
CREATE TABLE IF NOT EXISTS rabattgruppe (
  rb_id   integer PRIMARY KEY,
  rb_navn vc50 NOT NULL
);
CREATE TABLE IF NOT EXISTS rabattgruppe_varegruppe (
  rvg_rb_id  integer NOT NULL REFERENCES rabattgruppe (rb_id) ON UPDATE CASCADE ON DELETE CASCADE,
  rvg_vg_id  integer NOT NULL,
  rvg_rabatt double precision,
  PRIMARY KEY (rvg_rb_id, rvg_vg_id)
);
CREATE TABLE IF NOT EXISTS rabattgruppe_vare (
  rbva_rb_id  integer NOT NULL REFERENCES rabattgruppe (rb_id) ON UPDATE CASCADE ON DELETE CASCADE,
  rbva_va_id  vc50 NOT NULL,
  rbva_rabatt double precision,           -- the net price
  PRIMARY KEY (rbva_rb_id, rbva_va_id)
);

-- Sales budget per article group and year, with the turnover achieved.
CREATE TABLE IF NOT EXISTS salgsbudsjett (
  sb_vg_id         integer NOT NULL,
  sb_aar           integer NOT NULL,
  sb_omsetning     integer,
  sb_jan integer, sb_feb integer, sb_mar integer, sb_apr integer, sb_mai integer, sb_jun integer,
  sb_jul integer, sb_aug integer, sb_sep integer, sb_okt integer, sb_nov integer, sb_des integer,
  sb_oppn_jan integer, sb_oppn_feb integer, sb_oppn_mar integer, sb_oppn_apr integer,
  sb_oppn_mai integer, sb_oppn_jun integer, sb_oppn_jul integer, sb_oppn_aug integer,
  sb_oppn_sep integer, sb_oppn_okt integer, sb_oppn_nov integer, sb_oppn_des integer,
  sb_sistoppdatert timestamp,
  PRIMARY KEY (sb_vg_id, sb_aar)
);

-- Scratch table of the budget update.
CREATE TABLE IF NOT EXISTS tempstatistikk (
  tes_vg_id integer,
  tes_jan integer, tes_feb integer, tes_mar integer, tes_apr integer, tes_mai integer, tes_jun integer,
  tes_jul integer, tes_aug integer, tes_sep integer, tes_okt integer, tes_nov integer, tes_des integer
);

-- Measurement cards; the rows come from outside the system.
CREATE TABLE IF NOT EXISTS huthcard (
  hu_id2 citext,
  hu_make1 citext, hu_make2 citext, hu_make3 citext, hu_make4 citext, hu_make5 citext,
  hu_make6 citext, hu_make7 citext,
  hu_head1 citext, hu_head2 citext, hu_head3 citext, hu_head4 citext, hu_head5 citext,
  hu_head6 citext, hu_head7 citext,
  hu_diameter citext, hu_ga citext, hu_total_leng citext,
  hu_diameter2 citext, hu_ga2 citext, hu_total_len2 citext,
  hu_foot citext, hu_frontrear1 citext, hu_clm citext, hu_frontrear2 citext, hu_rid citext,
  hu_dob citext,
  hu_remarks1 citext, hu_remarks2 citext, hu_remarks3 citext, hu_remarks4 citext,
  hu_remarks5 citext, hu_remarks6 citext, hu_remarks7 citext, hu_remarks8 citext,
  hu_remarks9 citext, hu_remarks10 citext
);
CREATE INDEX IF NOT EXISTS ix_huthcard_id2 ON huthcard (hu_id2);

-- Stock counts: one header per count, one line per counted article and location.
CREATE TABLE IF NOT EXISTS varetellinghode (
  vh_id    integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  vh_vg_id integer,
  vh_dato  timestamp NOT NULL
);
CREATE TABLE IF NOT EXISTS varetellinglinje (
  vl_id               integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  vl_va_id            vc30 NOT NULL REFERENCES vare (va_id) ON UPDATE CASCADE,
  vl_va_navn          vc50 NOT NULL,
  vl_vh_id            integer NOT NULL REFERENCES varetellinghode (vh_id) ON DELETE CASCADE,
  vl_teoretisk_antall double precision NOT NULL,
  vl_faktisk_antall   double precision,
  vl_lokasjon         vc20
);
CREATE INDEX IF NOT EXISTS ix_varetellinglinje_vh ON varetellinglinje (vl_vh_id);

-- Staging tables of the supplier file import, in the field order of their files.
CREATE TABLE IF NOT EXISTS dekkimport (
  di_va_id vc30, di_pris double precision, di_leverandor vc50, di_produsent vc50,
  di_varegruppe vc100, di_monster vc50, di_loadindex vc20, di_hastighet vc5,
  di_hoyde double precision, di_bredde double precision, di_profil double precision,
  di_vinter integer, di_sommer integer, di_regummi integer, di_nytt integer,
  di_personbil integer, di_varebil integer, di_4x4 integer, di_lettlast integer,
  di_last integer, di_truck integer, di_anlegg integer, di_landbruk integer,
  di_implement integer, di_mc integer, di_info vc255, di_slange integer,
  di_styrehjul integer, di_drivhjul integer, di_radial integer, di_diagonal integer,
  di_pigg integer
);
CREATE TABLE IF NOT EXISTS vareimport (
  vi_va_id vc30, vi_varegruppe vc50, vi_leverandor vc50, vi_navn vc100,
  vi_prisinn double precision, vi_prisut double precision, vi_minlager double precision,
  vi_makslager double precision, vi_enhet vc5, vi_lagerstyres integer, vi_fritekst vc255,
  vi_monteringstid double precision, vi_tilleggsinfo vc255
);
-- Work packages; quantities and times are text that may carry a decimal comma.
CREATE TABLE IF NOT EXISTS pakkeimport (
  pi_momentnr vc8, pi_modellnr vc6, pi_prod_aar vc15, pi_alf vc20, pi_art_nr vc30,
  pi_antall vc20, pi_tid vc20, pi_obs1 vc255, pi_obs2 vc255, pi_obs3 vc255, pi_obs4 vc255,
  pi_tilleggsinfo vc255, pi_v vc50, pi_filler vc255
);
CREATE TABLE IF NOT EXISTS modellimport (
  moi_modellnr vc6, moi_bilmodell vc150, moi_type vc150, moi_ccm vc20, moi_motorkode vc150
);
-- Workshop-menu lines of four fields (the keyword holding "ROMNPAK-" first); MEI_MOMENTNR
-- holds "from" (8), one separator and "to" (8).
CREATE TABLE IF NOT EXISTS menyimport (
  mei_filtype vc20, mei_verdi vc100, mei_momentnr vc17, mei_info vc255
);
-- The older price file; the price is text.
CREATE TABLE IF NOT EXISTS prisimport (
  pri_alf vc100, pri_art_nr vc30, pri_pris vc20, pri_betegnelse vc100
);
