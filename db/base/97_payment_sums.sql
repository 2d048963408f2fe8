-- What is paid on each invoice, kept up to date by the payments table's triggers, so that
-- the receivables overview and the dunning run read one row per invoice instead of
-- summing every payment of the shop each time. Amounts are whole øre, each payment
-- rounded to the øre as numeric rounds it, so the sums are exact:
--   bp_betalt   dated payments other than fees (form 9) and interest (form 12)
--   bp_udatert  undated payments other than forms 9 and 12
--   bp_rente    interest payments (form 12)
--   bp_siste    the latest date of a payment other than forms 9 and 12 with an amount
-- Payments without an invoice or a payment form count nowhere. What each payment gives
-- its invoice is said once, in betalt_ordre_bidrag.
--
-- New payments are added to their invoice's row. A change or a delete counts the
-- invoice's payments again: its row is locked first, and each statement of the function
-- sees what was committed before it began, so a workstation waits for another posting
-- to the same invoice and then counts both. The rows are locked in invoice order, so two
-- postings to several invoices never deadlock.
--
-- Run with the base schema and at every login (for databases made before it); made once,
-- afterwards only the catalogue is read.
DO $$
BEGIN
  IF to_regclass('betalt_ordre') IS NOT NULL THEN
    RETURN;
  END IF;

  CREATE TABLE betalt_ordre (
    bp_or_id    int PRIMARY KEY,
    bp_betalt   bigint NOT NULL DEFAULT 0,
    bp_udatert  bigint NOT NULL DEFAULT 0,
    bp_rente    bigint NOT NULL DEFAULT 0,
    bp_siste    timestamp
  );

  -- A set-returning SQL function, so that the planner writes it into the statements
  -- that use it rather than calling it payment by payment.
  EXECUTE $f$
  CREATE OR REPLACE FUNCTION betalt_ordre_bidrag(bf int, belop double precision, dato timestamp)
  RETURNS TABLE (betalt numeric, udatert numeric, rente numeric, siste timestamp)
  LANGUAGE sql IMMUTABLE AS $b$
    SELECT CASE WHEN bf NOT IN (9, 12) AND dato IS NOT NULL THEN round(belop::numeric, 2) * 100 END,
      CASE WHEN bf NOT IN (9, 12) AND dato IS NULL THEN round(belop::numeric, 2) * 100 END,
      CASE WHEN bf = 12 THEN round(belop::numeric, 2) * 100 END,
      CASE WHEN bf NOT IN (9, 12) AND belop <> 0 THEN dato END
  $b$
  $f$;

  EXECUTE $f$
  CREATE OR REPLACE FUNCTION betalt_ordre_regn(ider int[]) RETURNS void
  LANGUAGE plpgsql
  -- The invoices are found by their indexes whatever the statistics say: right after a
  -- bulk load the payments table may still count as empty, and a scan of all of it per
  -- invoice would take hours.
  SET enable_seqscan = off
  AS $b$
  BEGIN
    IF coalesce(cardinality(ider), 0) = 0 THEN
      RETURN;
    END IF;
    INSERT INTO betalt_ordre (bp_or_id)
      SELECT DISTINCT i FROM unnest(ider) i WHERE i IS NOT NULL ORDER BY 1
      ON CONFLICT (bp_or_id) DO NOTHING;
    PERFORM 1 FROM betalt_ordre WHERE bp_or_id = ANY (ider) ORDER BY bp_or_id FOR UPDATE;
    UPDATE betalt_ordre p
    SET bp_betalt = coalesce(s.betalt, 0), bp_udatert = coalesce(s.udatert, 0),
        bp_rente = coalesce(s.rente, 0), bp_siste = s.siste
    FROM (SELECT i.id, b.betalt, b.udatert, b.rente, b.siste
          FROM (SELECT DISTINCT i AS id FROM unnest(ider) i WHERE i IS NOT NULL) i
          LEFT JOIN (
            SELECT x.be_or_id, sum(d.betalt) AS betalt, sum(d.udatert) AS udatert,
              sum(d.rente) AS rente, max(d.siste) AS siste
            FROM betaling x
            CROSS JOIN LATERAL betalt_ordre_bidrag(x.be_bf_id, x.be_belop, x.be_dato) d
            WHERE x.be_or_id = ANY (ider)
            GROUP BY x.be_or_id) b ON b.be_or_id = i.id) s
    WHERE p.bp_or_id = s.id;
  END $b$
  $f$;

  -- New payments only add to their invoices' sums and can only move their dates on, so
  -- they are added to the row as it stands when its lock is had (the newest committed
  -- row, whoever else posted meanwhile), without counting the invoice's payments again.
  EXECUTE $f$
  CREATE OR REPLACE FUNCTION betalt_ordre_ny() RETURNS trigger
  LANGUAGE plpgsql AS $b$
  BEGIN
    INSERT INTO betalt_ordre AS p (bp_or_id, bp_betalt, bp_udatert, bp_rente, bp_siste)
    SELECT n.be_or_id, coalesce(sum(d.betalt), 0), coalesce(sum(d.udatert), 0),
      coalesce(sum(d.rente), 0), max(d.siste)
    FROM ny n CROSS JOIN LATERAL betalt_ordre_bidrag(n.be_bf_id, n.be_belop, n.be_dato) d
    WHERE n.be_or_id IS NOT NULL
    GROUP BY n.be_or_id ORDER BY n.be_or_id
    ON CONFLICT (bp_or_id) DO UPDATE
    SET bp_betalt = p.bp_betalt + excluded.bp_betalt,
        bp_udatert = p.bp_udatert + excluded.bp_udatert,
        bp_rente = p.bp_rente + excluded.bp_rente,
        bp_siste = greatest(p.bp_siste, excluded.bp_siste);
    RETURN NULL;
  END $b$
  $f$;

  EXECUTE $f$
  CREATE OR REPLACE FUNCTION betalt_ordre_slettet() RETURNS trigger
  LANGUAGE plpgsql AS $b$
  BEGIN
    PERFORM betalt_ordre_regn(ARRAY(SELECT DISTINCT g.be_or_id FROM gammel g
                                    WHERE g.be_or_id IS NOT NULL));
    RETURN NULL;
  END $b$
  $f$;

  -- Only rows whose invoice, form, amount or date changed are counted again (the daily
  -- settlement and the exports change the status of many payments).
  EXECUTE $f$
  CREATE OR REPLACE FUNCTION betalt_ordre_endret() RETURNS trigger
  LANGUAGE plpgsql AS $b$
  BEGIN
    PERFORM betalt_ordre_regn(ARRAY(
      SELECT DISTINCT u.id
      FROM ny n FULL JOIN gammel g ON g.be_id = n.be_id
      CROSS JOIN LATERAL (VALUES (n.be_or_id), (g.be_or_id)) u(id)
      WHERE u.id IS NOT NULL
        AND (n.be_id IS NULL OR g.be_id IS NULL
          OR (n.be_or_id, n.be_bf_id, n.be_belop, n.be_dato)
             IS DISTINCT FROM (g.be_or_id, g.be_bf_id, g.be_belop, g.be_dato))));
    RETURN NULL;
  END $b$
  $f$;

  EXECUTE $f$
  CREATE OR REPLACE FUNCTION betalt_ordre_tom() RETURNS trigger
  LANGUAGE plpgsql AS $b$
  BEGIN
    DELETE FROM betalt_ordre;
    RETURN NULL;
  END $b$
  $f$;

  -- The overview asks what was paid after a day; usually nothing is.
  CREATE INDEX IF NOT EXISTS ix_betaling_dato ON betaling (be_dato);

  CREATE TRIGGER tai_betalt_ordre AFTER INSERT ON betaling
    REFERENCING NEW TABLE AS ny FOR EACH STATEMENT EXECUTE FUNCTION betalt_ordre_ny();
  CREATE TRIGGER tau_betalt_ordre AFTER UPDATE ON betaling
    REFERENCING NEW TABLE AS ny OLD TABLE AS gammel
    FOR EACH STATEMENT EXECUTE FUNCTION betalt_ordre_endret();
  CREATE TRIGGER tad_betalt_ordre AFTER DELETE ON betaling
    REFERENCING OLD TABLE AS gammel FOR EACH STATEMENT EXECUTE FUNCTION betalt_ordre_slettet();
  CREATE TRIGGER tat_betalt_ordre AFTER TRUNCATE ON betaling
    FOR EACH STATEMENT EXECUTE FUNCTION betalt_ordre_tom();

  -- What was paid before the table existed.
  PERFORM betalt_ordre_regn(ARRAY(SELECT DISTINCT x.be_or_id FROM betaling x
                                  WHERE x.be_or_id IS NOT NULL));
END
$$;
