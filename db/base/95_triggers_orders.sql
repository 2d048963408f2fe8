-- Guards of the order header. The line triggers come with the step that created the
-- mechanic table.

CREATE OR REPLACE FUNCTION tu_ordre() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  missing text;
BEGIN
  -- A parent is needed only for a value that changed and is set.
  IF NEW.or_lb_id IS DISTINCT FROM OLD.or_lb_id AND NEW.or_lb_id IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM leveringsbetingelse WHERE lb_id = NEW.or_lb_id) THEN
    missing := 'LEVERINGSBETINGELSE';
  ELSIF NEW.or_ku_id IS DISTINCT FROM OLD.or_ku_id AND NEW.or_ku_id IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM kunde WHERE ku_id = NEW.or_ku_id) THEN
    missing := 'KUNDE';
  ELSIF NEW.or_bt_id IS DISTINCT FROM OLD.or_bt_id AND NEW.or_bt_id IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM betalingsbetingelse WHERE bt_id = NEW.or_bt_id) THEN
    missing := 'BETALINGSBETINGELSE';
  ELSIF NEW.or_fra_av_ku_id IS DISTINCT FROM OLD.or_fra_av_ku_id
     AND NOT EXISTS (SELECT 1 FROM avdeling WHERE av_ku_id = NEW.or_fra_av_ku_id) THEN
    missing := 'AVDELING';
  ELSIF NEW.or_bd_id IS DISTINCT FROM OLD.or_bd_id AND NEW.or_bd_id IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM bilmodell WHERE bd_id = NEW.or_bd_id) THEN
    missing := 'BILMODELL';
  END IF;
  IF missing IS NOT NULL THEN
    RAISE EXCEPTION USING ERRCODE = 'M3003',
      MESSAGE = format('"%s" does not exist. Cannot modify child in "ORDRE".', missing);
  END IF;
  IF NEW.or_id IS DISTINCT FROM OLD.or_id THEN
    IF EXISTS (SELECT 1 FROM betaling WHERE be_or_id = OLD.or_id) THEN
      RAISE EXCEPTION USING ERRCODE = 'M3005',
        MESSAGE = 'Children still exist in "BETALING". Cannot modify parent code in "ORDRE".';
    END IF;
    UPDATE avtalebok SET ab_or_id = NEW.or_id WHERE ab_or_id = OLD.or_id;
    UPDATE ordrelinje SET ol_or_id = NEW.or_id WHERE ol_or_id = OLD.or_id;
  END IF;
  RETURN NULL;
END $$;
DROP TRIGGER IF EXISTS tu_ordre ON ordre;
CREATE TRIGGER tu_ordre AFTER UPDATE ON ordre FOR EACH ROW EXECUTE FUNCTION tu_ordre();

CREATE OR REPLACE FUNCTION td_ordre() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF EXISTS (SELECT 1 FROM betaling WHERE be_or_id = OLD.or_id) THEN
    RAISE EXCEPTION USING ERRCODE = 'M3006',
      MESSAGE = 'Children still exist in "BETALING". Cannot delete parent "ORDRE".';
  END IF;
  DELETE FROM avtalebok WHERE ab_or_id = OLD.or_id;
  DELETE FROM ordrelinje WHERE ol_or_id = OLD.or_id;
  RETURN NULL;
END $$;
DROP TRIGGER IF EXISTS td_ordre ON ordre;
CREATE TRIGGER td_ordre AFTER DELETE ON ordre FOR EACH ROW EXECUTE FUNCTION td_ordre();
