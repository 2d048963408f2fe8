-- Trigger functions of the purchasing tables. The triggers themselves are made by the
-- upgrade steps (and the base triggers file) that introduced them.

-- Update of purchase order lines: a line must keep pointing at an existing article and
-- purchase order (only checked when the statement sets those columns, as before), and
-- the change of the delivered quantity moves the stock of the order's department.
CREATE OR REPLACE FUNCTION tu_bestillinglinje_check() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.bl_va_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM vare WHERE va_id = NEW.bl_va_id) THEN
    RAISE EXCEPTION USING ERRCODE = 'M3003',
      MESSAGE = '"VARE" does not exist. Cannot modify child in "BESTILLINGLINJE".';
  END IF;
  IF NEW.bl_be_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM bestilling WHERE be_id = NEW.bl_be_id) THEN
    RAISE EXCEPTION USING ERRCODE = 'M3003',
      MESSAGE = '"BESTILLING" does not exist. Cannot modify child in "BESTILLINGLINJE".';
  END IF;
  RETURN NULL;
END $$;

CREATE OR REPLACE FUNCTION tu_bestillinglinje() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  -- Most saves change neither quantity nor article; they need not touch the stock rows.
  IF OLD.bl_levert IS NOT DISTINCT FROM NEW.bl_levert AND OLD.bl_va_id IS NOT DISTINCT FROM NEW.bl_va_id
     AND OLD.bl_be_id IS NOT DISTINCT FROM NEW.bl_be_id THEN
    RETURN NULL;
  END IF;
  IF coalesce(OLD.bl_levert, 0) <> 0 THEN
    UPDATE beholdning b SET bh_antall = coalesce(b.bh_antall, 0) - OLD.bl_levert
      FROM bestilling be
     WHERE be.be_id = OLD.bl_be_id AND b.bh_av_ku_id = be.be_av_ku_id AND b.bh_va_id = OLD.bl_va_id;
  END IF;
  -- An article without a stock row in the department gets one: goods received must
  -- reach the stock even where nothing was counted before.
  IF coalesce(NEW.bl_levert, 0) <> 0 THEN
    INSERT INTO beholdning AS b (bh_va_id, bh_av_ku_id, bh_antall)
    SELECT NEW.bl_va_id, be.be_av_ku_id, NEW.bl_levert
      FROM bestilling be
     WHERE be.be_id = NEW.bl_be_id AND be.be_av_ku_id IS NOT NULL
       -- An article not in the register is refused by the check trigger, with its number.
       AND EXISTS (SELECT 1 FROM vare WHERE va_id = NEW.bl_va_id)
        ON CONFLICT (bh_va_id, bh_av_ku_id)
        DO UPDATE SET bh_antall = coalesce(b.bh_antall, 0) + excluded.bh_antall;
  END IF;
  RETURN NULL;
END $$;

-- Deleted purchase order lines take their delivered quantity out of the stock again,
-- but never below zero. Lines deleted together with their order find no order and
-- leave the stock alone: the goods received are still on the shelf.
CREATE OR REPLACE FUNCTION td_bestillinglinje() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF coalesce(OLD.bl_levert, 0) <> 0 THEN
    UPDATE beholdning b SET bh_antall = greatest(coalesce(b.bh_antall, 0) - OLD.bl_levert, 0)
      FROM bestilling be
     WHERE be.be_id = OLD.bl_be_id AND b.bh_av_ku_id = be.be_av_ku_id AND b.bh_va_id = OLD.bl_va_id;
  END IF;
  RETURN NULL;
END $$;

-- Update of a purchase order: its number may not change while lines refer to it, and
-- a new receiving department takes over the quantities delivered so far (with a stock
-- row made where it has none).
CREATE OR REPLACE FUNCTION tu_bestilling() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.be_id IS DISTINCT FROM OLD.be_id
     AND EXISTS (SELECT 1 FROM bestillinglinje WHERE bl_be_id = OLD.be_id) THEN
    RAISE EXCEPTION USING ERRCODE = 'M3005',
      MESSAGE = 'Children still exist in "BESTILLINGLINJE". Cannot modify parent code in "BESTILLING".';
  END IF;
  IF NEW.be_av_ku_id IS DISTINCT FROM OLD.be_av_ku_id THEN
    UPDATE beholdning b SET bh_antall = coalesce(b.bh_antall, 0) - l.levert
      FROM (SELECT bl_va_id, sum(bl_levert) AS levert FROM bestillinglinje
             WHERE bl_be_id = NEW.be_id AND coalesce(bl_levert, 0) <> 0 GROUP BY bl_va_id) l
     WHERE b.bh_va_id = l.bl_va_id AND b.bh_av_ku_id = OLD.be_av_ku_id;
    INSERT INTO beholdning AS b (bh_va_id, bh_av_ku_id, bh_antall)
    SELECT bl_va_id, NEW.be_av_ku_id, sum(bl_levert) FROM bestillinglinje
     WHERE bl_be_id = NEW.be_id AND coalesce(bl_levert, 0) <> 0
       AND NEW.be_av_ku_id IS NOT NULL AND EXISTS (SELECT 1 FROM vare WHERE va_id = bl_va_id)
     GROUP BY bl_va_id
        ON CONFLICT (bh_va_id, bh_av_ku_id)
        DO UPDATE SET bh_antall = coalesce(b.bh_antall, 0) + excluded.bh_antall;
  END IF;
  RETURN NULL;
END $$;

-- A deleted purchase order takes its lines with it.
CREATE OR REPLACE FUNCTION td_bestilling() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM bestillinglinje WHERE bl_be_id = OLD.be_id;
  RETURN NULL;
END $$;

-- A supplier that purchase orders or articles refer to cannot be deleted.
CREATE OR REPLACE FUNCTION td_leverandor() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF EXISTS (SELECT 1 FROM bestilling WHERE be_le_id = OLD.le_id) THEN
    RAISE EXCEPTION USING ERRCODE = 'M3006',
      MESSAGE = 'Children still exist in "BESTILLING". Cannot delete parent "LEVERANDOR".';
  END IF;
  IF EXISTS (SELECT 1 FROM vare WHERE va_le_id = OLD.le_id) THEN
    RAISE EXCEPTION USING ERRCODE = 'M3006',
      MESSAGE = 'Children still exist in "VARE". Cannot delete parent "LEVERANDOR".';
  END IF;
  RETURN OLD;
END $$;

-- Goods receipt: a receipt names an existing purchase order or none (0 or empty), and a
-- receipt line an existing article.
CREATE OR REPLACE FUNCTION tiu_varemottakhode() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF coalesce(NEW.vm_be_id, 0) <> 0 AND NOT EXISTS (SELECT 1 FROM bestilling WHERE be_id = NEW.vm_be_id) THEN
    IF TG_OP = 'INSERT' THEN
      RAISE EXCEPTION USING ERRCODE = 'M3002',
        MESSAGE = 'Parent does not exist in "BESTILLING". Cannot create child in "VAREMOTTAKHODE".';
    END IF;
    RAISE EXCEPTION USING ERRCODE = 'M3003',
      MESSAGE = '"BESTILLING" does not exist. Cannot modify child in "VAREMOTTAKHODE".';
  END IF;
  RETURN NULL;
END $$;

CREATE OR REPLACE FUNCTION tiu_varemottaklinje() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.vml_va_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM vare WHERE va_id = NEW.vml_va_id) THEN
    IF TG_OP = 'INSERT' THEN
      RAISE EXCEPTION USING ERRCODE = 'M3002',
        MESSAGE = 'Parent does not exist in "VARE". Cannot create child in "VAREMOTTAKLINJE".';
    END IF;
    RAISE EXCEPTION USING ERRCODE = 'M3003',
      MESSAGE = '"VARE" does not exist. Cannot modify child in "VAREMOTTAKLINJE".';
  END IF;
  RETURN NULL;
END $$;

-- Widens a text column of one of the vcN domains to vcN, never narrowing it: the older
-- upgrade steps widened columns, and a column that is already wider stays as it is.
CREATE OR REPLACE FUNCTION widen_vc_column(p_table text, p_column text, p_width int) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  cur text;
BEGIN
  SELECT t.typname INTO cur
    FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid
   WHERE a.attrelid = to_regclass(p_table) AND a.attname = lower(p_column) AND NOT a.attisdropped;
  IF cur IS NULL THEN
    RETURN;
  END IF;
  IF cur ~ '^vc[0-9]+$' AND substr(cur, 3)::int >= p_width THEN
    RETURN;
  END IF;
  EXECUTE format('ALTER TABLE %s ALTER COLUMN %I TYPE vc%s USING rtrim(%I::text)::vc%s',
                 to_regclass(p_table), lower(p_column), p_width, lower(p_column), p_width);
END $$;
