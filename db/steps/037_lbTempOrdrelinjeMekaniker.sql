-- Hours per mechanic on an order line.
create table if not exists ordrelinjemekaniker (
  OLM_OL_ID int not null,
  OLM_AN_ID int not null,
  OLM_ANTALL double precision not null default 0,
  constraint PK_ORDRELINJEMEKANIKER primary key (OLM_OL_ID, OLM_AN_ID),
  constraint FK_ORDRELIN_REF_32398_ANSATT foreign key (OLM_AN_ID) references ansatt (AN_ID)
);

-- The line triggers. A parent is checked on insert, and on update only for a value that
-- changed; a null parent line needs none.
CREATE OR REPLACE FUNCTION ti_ordrelinje() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM ordre WHERE or_id = NEW.ol_or_id) THEN
    RAISE EXCEPTION USING ERRCODE = 'M3002',
      MESSAGE = 'Parent does not exist in "ORDRE". Cannot create child in "ORDRELINJE".';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM vare WHERE va_id = NEW.ol_va_id) THEN
    RAISE EXCEPTION USING ERRCODE = 'M3002',
      MESSAGE = 'Parent does not exist in "VARE". Cannot create child in "ORDRELINJE".';
  END IF;
  IF NEW.ol_mor_ol_id IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM ordrelinje WHERE ol_id = NEW.ol_mor_ol_id) THEN
    RAISE EXCEPTION USING ERRCODE = 'M3002',
      MESSAGE = 'Parent does not exist in "ORDRELINJE". Cannot create child in "ORDRELINJE".';
  END IF;
  RETURN NULL;
END $$;
DROP TRIGGER IF EXISTS ti_ordrelinje ON ordrelinje;
CREATE TRIGGER ti_ordrelinje AFTER INSERT ON ordrelinje FOR EACH ROW EXECUTE FUNCTION ti_ordrelinje();

CREATE OR REPLACE FUNCTION tu_ordrelinje() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.ol_or_id IS DISTINCT FROM OLD.ol_or_id
     AND NOT EXISTS (SELECT 1 FROM ordre WHERE or_id = NEW.ol_or_id) THEN
    RAISE EXCEPTION USING ERRCODE = 'M3003',
      MESSAGE = '"ORDRE" does not exist. Cannot modify child in "ORDRELINJE".';
  END IF;
  IF NEW.ol_va_id IS DISTINCT FROM OLD.ol_va_id
     AND NOT EXISTS (SELECT 1 FROM vare WHERE va_id = NEW.ol_va_id) THEN
    RAISE EXCEPTION USING ERRCODE = 'M3003',
      MESSAGE = '"VARE" does not exist. Cannot modify child in "ORDRELINJE".';
  END IF;
  IF NEW.ol_mor_ol_id IS DISTINCT FROM OLD.ol_mor_ol_id AND NEW.ol_mor_ol_id IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM ordrelinje WHERE ol_id = NEW.ol_mor_ol_id) THEN
    RAISE EXCEPTION USING ERRCODE = 'M3003',
      MESSAGE = '"ORDRELINJE" does not exist. Cannot modify child in "ORDRELINJE".';
  END IF;
  IF NEW.ol_id IS DISTINCT FROM OLD.ol_id THEN
    IF EXISTS (SELECT 1 FROM ordrelinje WHERE ol_mor_ol_id = OLD.ol_id) THEN
      RAISE EXCEPTION USING ERRCODE = 'M3005',
        MESSAGE = 'Children still exist in "ORDRELINJE". Cannot modify parent code in "ORDRELINJE".';
    END IF;
    IF EXISTS (SELECT 1 FROM ordrelinjemekaniker WHERE olm_ol_id = OLD.ol_id) THEN
      RAISE EXCEPTION USING ERRCODE = 'M3005',
        MESSAGE = 'Children still exist in "ORDRELINJEMEKANIKER". Cannot modify parent code in "ORDRELINJE".';
    END IF;
  END IF;
  RETURN NULL;
END $$;
DROP TRIGGER IF EXISTS tu_ordrelinje ON ordrelinje;
CREATE TRIGGER tu_ordrelinje AFTER UPDATE ON ordrelinje FOR EACH ROW EXECUTE FUNCTION tu_ordrelinje();

-- Lines of an order that is effectuated, invoiced or deleted stay. An order being
-- deleted is already gone when its lines follow, so they may go with it.
CREATE OR REPLACE FUNCTION td_ordrelinje() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF (SELECT or_status FROM ordre WHERE or_id = OLD.ol_or_id) > 2 THEN
    RAISE EXCEPTION USING ERRCODE = 'M3006',
      MESSAGE = 'Ordrelinje kan ikke slettes fordi ordren enten alt er slettet, effektuert eller fakturert.';
  END IF;
  RETURN NULL;
END $$;
DROP TRIGGER IF EXISTS td_ordrelinje ON ordrelinje;
CREATE TRIGGER td_ordrelinje AFTER DELETE ON ordrelinje FOR EACH ROW EXECUTE FUNCTION td_ordrelinje();
