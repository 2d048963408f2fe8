-- Consents of a customer, and whether customers of a type need consent.
ALTER TABLE kunde
  ADD COLUMN IF NOT EXISTS ku_samtykke_pkk_sms smallint DEFAULT 0,
  ADD COLUMN IF NOT EXISTS ku_samtykke_pkk_epost smallint DEFAULT 0,
  ADD COLUMN IF NOT EXISTS ku_samtykke_serv_sms smallint DEFAULT 0,
  ADD COLUMN IF NOT EXISTS ku_samtykke_serv_epost smallint DEFAULT 0,
  ADD COLUMN IF NOT EXISTS ku_samtykke_nyh_sms smallint DEFAULT 0,
  ADD COLUMN IF NOT EXISTS ku_samtykke_nyh_epost smallint DEFAULT 0,
  ADD COLUMN IF NOT EXISTS ku_samtykke_some smallint DEFAULT 0;
UPDATE kunde
   SET ku_samtykke_pkk_sms = coalesce(ku_samtykke_pkk_sms, 0),
       ku_samtykke_pkk_epost = coalesce(ku_samtykke_pkk_epost, 0),
       ku_samtykke_serv_sms = coalesce(ku_samtykke_serv_sms, 0),
       ku_samtykke_serv_epost = coalesce(ku_samtykke_serv_epost, 0),
       ku_samtykke_nyh_sms = coalesce(ku_samtykke_nyh_sms, 0),
       ku_samtykke_nyh_epost = coalesce(ku_samtykke_nyh_epost, 0),
       ku_samtykke_some = coalesce(ku_samtykke_some, 0)
 WHERE ku_samtykke_pkk_sms IS NULL OR ku_samtykke_pkk_epost IS NULL
    OR ku_samtykke_serv_sms IS NULL OR ku_samtykke_serv_epost IS NULL
    OR ku_samtykke_nyh_sms IS NULL OR ku_samtykke_nyh_epost IS NULL
    OR ku_samtykke_some IS NULL;
-- Types that existed before need consent until told otherwise.
ALTER TABLE kundetype ADD COLUMN IF NOT EXISTS kt_samtykke smallint;
UPDATE kundetype SET kt_samtykke = 1 WHERE kt_samtykke IS NULL;
ALTER TABLE kundetype ALTER COLUMN kt_samtykke SET DEFAULT 0;
INSERT INTO kundetype (kt_id, kt_navn, kt_samtykke)
SELECT coalesce(max(kt_id) + 1000, 1001), 'Privatkunde', 1
  FROM kundetype
HAVING NOT EXISTS (SELECT 1 FROM kundetype WHERE kt_navn = 'Privatkunde');
INSERT INTO kundetype (kt_id, kt_navn, kt_samtykke)
SELECT coalesce(max(kt_id), 0) + 1000, 'Bedriftskunde', 0
  FROM kundetype
HAVING NOT EXISTS (SELECT 1 FROM kundetype WHERE kt_navn = 'Bedriftskunde');
-- Outside central management, customers without a type are private customers.
UPDATE kunde
   SET ku_kt_id = (SELECT min(kt_id) FROM kundetype WHERE kt_navn = 'Privatkunde')
 WHERE ku_kt_id IS NULL
   AND EXISTS (SELECT 1 FROM innstill WHERE in_sentral_server IS NULL);
