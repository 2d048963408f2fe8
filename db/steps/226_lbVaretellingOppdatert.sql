-- When a stock count was used, and by which login.
ALTER TABLE varetellinghode ADD COLUMN IF NOT EXISTS vh_dato_oppdatert timestamp;
ALTER TABLE varetellinghode ADD COLUMN IF NOT EXISTS vh_bruker vc30;
