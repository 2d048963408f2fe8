-- Customers marked for the direct-marketing export.
ALTER TABLE kunde ADD COLUMN IF NOT EXISTS ku_eksport_dm smallint DEFAULT 0;
