-- The invoices the central invoicing file has carried, one row each, written in the same
-- transaction as the sending: what has no row here goes with the next file, whatever its
-- invoice date and whenever it was committed.
CREATE TABLE IF NOT EXISTS sentralfaktura_sendt (
  sfs_or_id int NOT NULL PRIMARY KEY REFERENCES ordre (or_id) ON DELETE CASCADE,
  sfs_sendt timestamp NOT NULL
);
-- What the date rule has sent already stays sent: every invoice of another customer's
-- vehicle dated up to the last sending.
INSERT INTO sentralfaktura_sendt (sfs_or_id, sfs_sendt)
SELECT o.or_id, i.in_sist_oppdatert
  FROM ordre o
  CROSS JOIN (SELECT in_sist_oppdatert FROM innstill
               WHERE in_sist_oppdatert IS NOT NULL LIMIT 1) i
 WHERE o.or_fakturanr IS NOT NULL AND o.or_bileier_id <> o.or_ku_id
   AND o.or_fakturadato <= i.in_sist_oppdatert
ON CONFLICT (sfs_or_id) DO NOTHING;
