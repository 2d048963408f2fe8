-- Guards of the reference tables. Each refusal carries its error number in the SQLSTATE
-- ('M' + first digit + last three digits), which the program turns back into the number.

CREATE OR REPLACE FUNCTION tu_ansatt() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.an_id IS DISTINCT FROM OLD.an_id THEN
    IF EXISTS (SELECT 1 FROM avtalebok WHERE ab_an_id = OLD.an_id) THEN
      RAISE EXCEPTION USING ERRCODE = 'M3005',
        MESSAGE = 'Children still exist in "AVTALEBOK". Cannot modify parent code in "ANSATT".';
    END IF;
    UPDATE arbeidstid SET at_an_id = NEW.an_id WHERE at_an_id = OLD.an_id;
  END IF;
  RETURN NULL;
END $$;
DROP TRIGGER IF EXISTS tu_ansatt ON ansatt;
CREATE TRIGGER tu_ansatt AFTER UPDATE ON ansatt FOR EACH ROW EXECUTE FUNCTION tu_ansatt();

CREATE OR REPLACE FUNCTION td_ansatt() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF EXISTS (SELECT 1 FROM avtalebok WHERE ab_an_id = OLD.an_id) THEN
    RAISE EXCEPTION USING ERRCODE = 'M3006',
      MESSAGE = 'Children still exist in "AVTALEBOK". Cannot delete parent "ANSATT".';
  END IF;
  DELETE FROM arbeidstid WHERE at_an_id = OLD.an_id;
  RETURN NULL;
END $$;
DROP TRIGGER IF EXISTS td_ansatt ON ansatt;
CREATE TRIGGER td_ansatt AFTER DELETE ON ansatt FOR EACH ROW EXECUTE FUNCTION td_ansatt();

CREATE OR REPLACE FUNCTION ti_arbeidstid() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM ansatt WHERE an_id = NEW.at_an_id) THEN
    RAISE EXCEPTION USING ERRCODE = 'M3002',
      MESSAGE = 'Parent does not exist in "ANSATT". Cannot create child in "ARBEIDSTID".';
  END IF;
  RETURN NULL;
END $$;
DROP TRIGGER IF EXISTS ti_arbeidstid ON arbeidstid;
CREATE TRIGGER ti_arbeidstid AFTER INSERT ON arbeidstid FOR EACH ROW EXECUTE FUNCTION ti_arbeidstid();

CREATE OR REPLACE FUNCTION tu_arbeidstid() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.at_an_id IS DISTINCT FROM OLD.at_an_id
     AND NOT EXISTS (SELECT 1 FROM ansatt WHERE an_id = NEW.at_an_id) THEN
    RAISE EXCEPTION USING ERRCODE = 'M3003',
      MESSAGE = '"ANSATT" does not exist. Cannot modify child in "ARBEIDSTID".';
  END IF;
  RETURN NULL;
END $$;
DROP TRIGGER IF EXISTS tu_arbeidstid ON arbeidstid;
CREATE TRIGGER tu_arbeidstid AFTER UPDATE ON arbeidstid FOR EACH ROW EXECUTE FUNCTION tu_arbeidstid();

-- Row triggers fire after the whole statement, so a second department row for one
-- customer is seen even when both come in the same statement.
CREATE OR REPLACE FUNCTION ti_avdeling() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM kunde WHERE ku_id = NEW.av_ku_id) THEN
    RAISE EXCEPTION USING ERRCODE = 'M3002',
      MESSAGE = 'Parent does not exist in "KUNDE". Cannot create child in "AVDELING".';
  END IF;
  IF (SELECT count(*) FROM avdeling WHERE av_ku_id = NEW.av_ku_id) > 1 THEN
    RAISE EXCEPTION USING ERRCODE = 'M3007',
      MESSAGE = 'The maximum cardinality of a child has been exceeded!. Cannot create child in "AVDELING".';
  END IF;
  RETURN NULL;
END $$;
DROP TRIGGER IF EXISTS ti_avdeling ON avdeling;
CREATE TRIGGER ti_avdeling AFTER INSERT ON avdeling FOR EACH ROW EXECUTE FUNCTION ti_avdeling();
