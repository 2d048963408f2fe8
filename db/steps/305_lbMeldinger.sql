-- Messages to employees, unread while BSK_MOTTATT is null. Sender and recipient are
-- employees; their foreign keys to ANSATT (another area's table) are kept by triggers
-- on both sides, with the server's own foreign-key error.
CREATE TABLE IF NOT EXISTS beskjeder (
  bsk_id        int NOT NULL,
  bsk_fra_an_id int NOT NULL,
  bsk_til_an_id int NOT NULL,
  bsk_sendt     timestamp NOT NULL,
  bsk_mottatt   timestamp,
  bsk_melding   text,
  CONSTRAINT pk_beskjeder PRIMARY KEY (bsk_id)
);
-- Every workstation asks for the unread messages of its employee every 30 seconds.
CREATE INDEX IF NOT EXISTS ix_beskjeder_ulest ON beskjeder (bsk_til_an_id) WHERE bsk_mottatt IS NULL;
CREATE INDEX IF NOT EXISTS ix_beskjeder_til_an_id ON beskjeder (bsk_til_an_id);
CREATE INDEX IF NOT EXISTS ix_beskjeder_fra_an_id ON beskjeder (bsk_fra_an_id);

CREATE OR REPLACE FUNCTION fk_beskjeder_ansatt_child() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.bsk_fra_an_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM ansatt a WHERE a.an_id = NEW.bsk_fra_an_id) THEN
    RAISE EXCEPTION USING ERRCODE = 'foreign_key_violation',
      MESSAGE = 'insert or update on table "beskjeder" violates foreign key constraint "fk_beskjeder_ansatt_fra"',
      DETAIL = format('Key (bsk_fra_an_id)=(%s) is not present in table "ansatt".', NEW.bsk_fra_an_id);
  END IF;
  IF NEW.bsk_til_an_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM ansatt a WHERE a.an_id = NEW.bsk_til_an_id) THEN
    RAISE EXCEPTION USING ERRCODE = 'foreign_key_violation',
      MESSAGE = 'insert or update on table "beskjeder" violates foreign key constraint "fk_beskjeder_ansatt_til"',
      DETAIL = format('Key (bsk_til_an_id)=(%s) is not present in table "ansatt".', NEW.bsk_til_an_id);
  END IF;
  RETURN NEW;
END $$;
CREATE OR REPLACE TRIGGER fk_beskjeder_ansatt
  BEFORE INSERT OR UPDATE OF bsk_fra_an_id, bsk_til_an_id ON beskjeder
  FOR EACH ROW EXECUTE FUNCTION fk_beskjeder_ansatt_child();

CREATE OR REPLACE FUNCTION fk_beskjeder_ansatt_parent() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'UPDATE' THEN
    IF NEW.an_id IS NOT DISTINCT FROM OLD.an_id THEN
      RETURN NEW;
    END IF;
  END IF;
  IF EXISTS (SELECT 1 FROM beskjeder b
              WHERE b.bsk_fra_an_id = OLD.an_id OR b.bsk_til_an_id = OLD.an_id) THEN
    RAISE EXCEPTION USING ERRCODE = 'foreign_key_violation',
      MESSAGE = 'update or delete on table "ansatt" violates foreign key constraint "fk_beskjeder_ansatt" on table "beskjeder"',
      DETAIL = format('Key (an_id)=(%s) is still referenced from table "beskjeder".', OLD.an_id);
  END IF;
  IF TG_OP = 'DELETE' THEN
    RETURN OLD;
  END IF;
  RETURN NEW;
END $$;
CREATE OR REPLACE TRIGGER fk_beskjeder_ansatt
  BEFORE DELETE OR UPDATE OF an_id ON ansatt
  FOR EACH ROW EXECUTE FUNCTION fk_beskjeder_ansatt_parent();
