-- Suppliers and purchase orders. Goods receipt and the AutoData basket come with the
-- upgrade steps that created them; later columns are added by their steps.

-- Name and address lines have the width the chain's head office gave them (50).
CREATE TABLE IF NOT EXISTS leverandor (
  le_id            int PRIMARY KEY,
  le_navn          vc50,
  le_adresse1      vc50,
  le_adresse2      vc50,
  le_adresse3      vc50,
  le_telefon       vc20,
  le_telefaks      vc20,
  le_kontaktperson vc40,
  le_fritekst      vc255,
  le_web           vc255,
  le_epost         vc255
);

-- Purchase order header; BE_STATUS: 0 registered, 1 partly delivered, 2 sent,
-- 3 delivered, 4 deleted, 42 sent to the head office.
CREATE TABLE IF NOT EXISTS bestilling (
  be_id               int PRIMARY KEY,
  be_av_ku_id         int NOT NULL,
  be_le_id            int NOT NULL,
  be_dato             timestamp NOT NULL,
  be_mottattdato      timestamp,
  be_forventetinndato timestamp,
  be_status           int DEFAULT 0,
  be_fritekst         vc255
);
CREATE INDEX IF NOT EXISTS ix_bestilling_le_id ON bestilling (be_le_id);

-- Purchase order lines. The stock of the order's department follows BL_LEVERT
-- through the triggers of the upgrade.
CREATE TABLE IF NOT EXISTS bestillinglinje (
  bl_id      int PRIMARY KEY,
  bl_be_id   int,
  bl_va_id   vc30,
  bl_navn    vc40,
  bl_bestilt double precision,
  bl_levert  double precision,
  bl_pris    double precision,
  bl_status  int DEFAULT 0
);
CREATE INDEX IF NOT EXISTS ix_bestillinglinje_be_id ON bestillinglinje (bl_be_id);
CREATE INDEX IF NOT EXISTS ix_bestillinglinje_va_id ON bestillinglinje (bl_va_id);

-- The catalogue model (BILMODELL) stored for a type approval of the vehicle register.
CREATE TABLE IF NOT EXISTS typegod_tillegg (
  tt_tg_id vc11,
  tt_bd_id int
);
CREATE INDEX IF NOT EXISTS ix_typegod_tillegg_tg_id ON typegod_tillegg (tt_tg_id);
