-- The tyre hotel: agreements, storage periods with their wheels and the articles to
-- invoice, and the shelf locations. Columns added by later steps are left to them.

CREATE TABLE IF NOT EXISTS dekkhotellokasjon (
  dhl_id   vc15 NOT NULL,
  dhl_navn vc50,
  CONSTRAINT pk_dekkhotellokasjon PRIMARY KEY (dhl_id)
);

CREATE TABLE IF NOT EXISTS dekkhotellavtale (
  dha_id           int NOT NULL,
  dha_ku_id        int NOT NULL,
  dha_regnr        vc10 NOT NULL,
  dha_dato         timestamp NOT NULL,
  dha_dato_endret  timestamp,
  dha_dato_skrevet timestamp,
  dha_status       smallint NOT NULL,
  dha_fritekst     citext,
  CONSTRAINT pk_dekkhotellavtale PRIMARY KEY (dha_id)
);
CREATE INDEX IF NOT EXISTS ix_dekkhotellavtale_ku_id ON dekkhotellavtale (dha_ku_id);

CREATE TABLE IF NOT EXISTS dekkhotellreservasjon (
  dhr_id         int NOT NULL,
  dhr_dha_id     int NOT NULL,
  dhr_dato_inn   timestamp NOT NULL,
  dhr_dato_ut    timestamp,
  dhr_status     smallint,
  dhr_or_ordrenr int,
  dhr_dhl_id     vc15 NOT NULL,
  dhr_fritekst   citext,
  CONSTRAINT pk_dekkhotellreservasjon PRIMARY KEY (dhr_id),
  CONSTRAINT fk_dekkhotellreservasjon_dekkhotellavtale FOREIGN KEY (dhr_dha_id)
    REFERENCES dekkhotellavtale (dha_id),
  CONSTRAINT fk_dekkhotellreservasjon_dekkhotellokasjon FOREIGN KEY (dhr_dhl_id)
    REFERENCES dekkhotellokasjon (dhl_id)
);
-- Foreign keys get no index of their own; the periods are read per agreement, per
-- location and per order.
CREATE INDEX IF NOT EXISTS ix_dekkhotellreservasjon_dha_id ON dekkhotellreservasjon (dhr_dha_id);
CREATE INDEX IF NOT EXISTS ix_dekkhotellreservasjon_dhl_id ON dekkhotellreservasjon (dhr_dhl_id);
CREATE INDEX IF NOT EXISTS ix_dekkhotellreservasjon_or_ordrenr ON dekkhotellreservasjon (dhr_or_ordrenr);

CREATE TABLE IF NOT EXISTS dekkhotelldekk (
  dhd_id      int NOT NULL,
  dhd_dhr_id  int NOT NULL,
  dhd_bredde  double precision NOT NULL,
  dhd_hoyde   double precision NOT NULL,
  dhd_profil  double precision NOT NULL,
  dhd_merke   vc50 NOT NULL,
  dhd_monster double precision NOT NULL,
  dhd_sommer  smallint NOT NULL,
  dhd_pigg    smallint NOT NULL,
  dhd_type    vc50 NOT NULL,
  CONSTRAINT pk_dekkhotelldekk PRIMARY KEY (dhd_id),
  CONSTRAINT fk_dekkhotelldekk_dekkhotellreservasjon FOREIGN KEY (dhd_dhr_id)
    REFERENCES dekkhotellreservasjon (dhr_id) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX IF NOT EXISTS ix_dekkhotelldekk_dhr_id ON dekkhotelldekk (dhd_dhr_id);

CREATE TABLE IF NOT EXISTS dekkhotellordrelinje (
  dho_id         int NOT NULL,
  dho_dhr_id     int NOT NULL,
  dho_va_id      vc30 NOT NULL,
  dho_betegnelse vc100,
  dho_antall     double precision,
  dho_pris       double precision,
  CONSTRAINT pk_dekkhotellordrelinje PRIMARY KEY (dho_id),
  CONSTRAINT fk_dekkhotellordrelinje_dekkhotellreservasjon FOREIGN KEY (dho_dhr_id)
    REFERENCES dekkhotellreservasjon (dhr_id) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX IF NOT EXISTS ix_dekkhotellordrelinje_dhr_id ON dekkhotellordrelinje (dho_dhr_id);
CREATE INDEX IF NOT EXISTS ix_dekkhotellordrelinje_va_id ON dekkhotellordrelinje (dho_va_id);

-- The agreement's customer and a line's article live in other areas' tables; their
-- foreign keys (FK_DEKKHOTELLAVTALE_KUNDE, FK_DEKKHOTELLORDRELINJE_VARE) are kept by
-- triggers on both sides, with the server's own foreign-key error.
CREATE OR REPLACE FUNCTION fk_dekkhotellavtale_kunde_child() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  -- A missing key is left to NOT NULL, as a foreign key does.
  IF NEW.dha_ku_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM kunde k WHERE k.ku_id = NEW.dha_ku_id) THEN
    RAISE EXCEPTION USING ERRCODE = 'foreign_key_violation',
      MESSAGE = 'insert or update on table "dekkhotellavtale" violates foreign key constraint "fk_dekkhotellavtale_kunde"',
      DETAIL = format('Key (dha_ku_id)=(%s) is not present in table "kunde".', NEW.dha_ku_id);
  END IF;
  RETURN NEW;
END $$;
CREATE OR REPLACE TRIGGER fk_dekkhotellavtale_kunde
  BEFORE INSERT OR UPDATE OF dha_ku_id ON dekkhotellavtale
  FOR EACH ROW EXECUTE FUNCTION fk_dekkhotellavtale_kunde_child();

CREATE OR REPLACE FUNCTION fk_dekkhotellavtale_kunde_parent() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'UPDATE' THEN
    IF NEW.ku_id IS NOT DISTINCT FROM OLD.ku_id THEN
      RETURN NEW;
    END IF;
  END IF;
  IF EXISTS (SELECT 1 FROM dekkhotellavtale a WHERE a.dha_ku_id = OLD.ku_id) THEN
    RAISE EXCEPTION USING ERRCODE = 'foreign_key_violation',
      MESSAGE = 'update or delete on table "kunde" violates foreign key constraint "fk_dekkhotellavtale_kunde" on table "dekkhotellavtale"',
      DETAIL = format('Key (ku_id)=(%s) is still referenced from table "dekkhotellavtale".', OLD.ku_id);
  END IF;
  IF TG_OP = 'DELETE' THEN
    RETURN OLD;
  END IF;
  RETURN NEW;
END $$;
CREATE OR REPLACE TRIGGER fk_dekkhotellavtale_kunde
  BEFORE DELETE OR UPDATE OF ku_id ON kunde
  FOR EACH ROW EXECUTE FUNCTION fk_dekkhotellavtale_kunde_parent();

CREATE OR REPLACE FUNCTION fk_dekkhotellordrelinje_vare_child() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.dho_va_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM vare v WHERE v.va_id = NEW.dho_va_id) THEN
    RAISE EXCEPTION USING ERRCODE = 'foreign_key_violation',
      MESSAGE = 'insert or update on table "dekkhotellordrelinje" violates foreign key constraint "fk_dekkhotellordrelinje_vare"',
      DETAIL = format('Key (dho_va_id)=(%s) is not present in table "vare".', NEW.dho_va_id);
  END IF;
  RETURN NEW;
END $$;
CREATE OR REPLACE TRIGGER fk_dekkhotellordrelinje_vare
  BEFORE INSERT OR UPDATE OF dho_va_id ON dekkhotellordrelinje
  FOR EACH ROW EXECUTE FUNCTION fk_dekkhotellordrelinje_vare_child();

CREATE OR REPLACE FUNCTION fk_dekkhotellordrelinje_vare_parent() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'UPDATE' THEN
    IF NEW.va_id IS NOT DISTINCT FROM OLD.va_id THEN
      RETURN NEW;
    END IF;
  END IF;
  IF EXISTS (SELECT 1 FROM dekkhotellordrelinje l WHERE l.dho_va_id = OLD.va_id) THEN
    RAISE EXCEPTION USING ERRCODE = 'foreign_key_violation',
      MESSAGE = 'update or delete on table "vare" violates foreign key constraint "fk_dekkhotellordrelinje_vare" on table "dekkhotellordrelinje"',
      DETAIL = format('Key (va_id)=(%s) is still referenced from table "dekkhotellordrelinje".', OLD.va_id);
  END IF;
  IF TG_OP = 'DELETE' THEN
    RETURN OLD;
  END IF;
  RETURN NEW;
END $$;
CREATE OR REPLACE TRIGGER fk_dekkhotellordrelinje_vare
  BEFORE DELETE OR UPDATE OF va_id ON vare
  FOR EACH ROW EXECUTE FUNCTION fk_dekkhotellordrelinje_vare_parent();
