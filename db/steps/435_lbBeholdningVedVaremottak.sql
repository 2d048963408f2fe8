-- Goods delivered on a purchase order reach the stock also where the article had no
-- stock row in the order's department: the update triggers of the purchase order and
-- its lines create the missing row.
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
