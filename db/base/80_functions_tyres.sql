-- The shop's own counter procedure for the database procedures of the tyre-hotel
-- recall: the next number of the LEDIGID counter of that name (names compare without
-- regard to case), created at 1 when missing, as GetID of the program hands them out.
-- Each call is one locking statement, so two workstations never get the same number.
CREATE OR REPLACE FUNCTION spgetid(p_name text, p_description text DEFAULT NULL)
RETURNS int
LANGUAGE plpgsql AS $$
DECLARE
  n int;
BEGIN
  FOR attempt IN 1..3 LOOP
    UPDATE ledigid SET li_nesteid = li_nesteid + 1
     WHERE lower(li_navn::text) = lower(p_name)
    RETURNING li_nesteid - 1 INTO n;
    IF FOUND THEN
      RETURN n;
    END IF;
    -- A workstation that creates the same counter at the same moment wins; this call
    -- then waits for it and advances the row it made.
    INSERT INTO ledigid (li_navn, li_nesteid, li_forklaring)
    VALUES (p_name, 2, coalesce(p_description, p_name))
    ON CONFLICT DO NOTHING;
    IF FOUND THEN
      RETURN 1;
    END IF;
  END LOOP;
  RAISE EXCEPTION 'Telleren % kunne ikke leses eller opprettes i LEDIGID.', p_name;
END $$;
