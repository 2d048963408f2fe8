-- The head office's counter procedure for the tyre-hotel recall of centrally managed
-- shops ("Mvx_AB_ID" for the appointments it books): the next number of the counter
-- of that name, created at 1 when missing; one locking statement per number, so the
-- shops of the chain never get the same number.
CREATE TABLE IF NOT EXISTS ledigid (
  li_navn       vc50 NOT NULL PRIMARY KEY,
  li_nesteid    int NOT NULL,
  li_forklaring vc50
);

CREATE OR REPLACE FUNCTION getspid(p_name text, OUT id int)
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO ledigid AS l (li_navn, li_nesteid, li_forklaring)
  VALUES (p_name, 2, p_name)
  ON CONFLICT (li_navn) DO UPDATE SET li_nesteid = l.li_nesteid + 1
  RETURNING l.li_nesteid - 1 INTO id;
END $$;
