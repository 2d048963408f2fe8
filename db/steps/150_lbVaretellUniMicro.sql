-- A stock count is locked once it has been used; ledger accounts of the Uni Micro export.
ALTER TABLE varetellinghode ADD COLUMN IF NOT EXISTS vh_oppdatert smallint DEFAULT 0;
ALTER TABLE innstill ADD COLUMN IF NOT EXISTS in_hktopl vc10;
ALTER TABLE innstill ADD COLUMN IF NOT EXISTS in_hktofri vc10;
ALTER TABLE innstill ADD COLUMN IF NOT EXISTS in_hmktopl vc10;
ALTER TABLE innstill ADD COLUMN IF NOT EXISTS in_hmktofri vc10;
