-- The customer is not a vehicle owner.
ALTER TABLE kunde ADD COLUMN IF NOT EXISTS ku_ikke_bileier smallint DEFAULT 0;
