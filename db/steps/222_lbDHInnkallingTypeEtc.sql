-- Recall channel (0 letter, 1 e-mail, 2 SMS), the mobile number and e-mail address the
-- recall uses, and whether balancing is included. Existing agreements are recalled by
-- letter, with the customer's own number and address.
ALTER TABLE dekkhotellavtale ADD COLUMN IF NOT EXISTS dha_innkallingtype smallint;
ALTER TABLE dekkhotellavtale ADD COLUMN IF NOT EXISTS dha_innkalling_mobil vc50;
ALTER TABLE dekkhotellavtale ADD COLUMN IF NOT EXISTS dha_innkalling_epost citext
  CONSTRAINT ck_dekkhotellavtale_innkalling_epost CHECK (length(dha_innkalling_epost) <= 1500);
ALTER TABLE dekkhotellavtale ADD COLUMN IF NOT EXISTS dha_avbalansering smallint;
UPDATE dekkhotellavtale SET dha_innkallingtype = 0 WHERE dha_innkallingtype IS NULL;
UPDATE dekkhotellavtale a
   SET dha_innkalling_mobil = coalesce(a.dha_innkalling_mobil, k.ku_mobil),
       dha_innkalling_epost = coalesce(a.dha_innkalling_epost, k.ku_epost)
  FROM kunde k
 WHERE k.ku_id = a.dha_ku_id
   AND (a.dha_innkalling_mobil IS NULL OR a.dha_innkalling_epost IS NULL);
