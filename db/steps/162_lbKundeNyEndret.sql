-- Marks a customer as new or changed.
ALTER TABLE kunde ADD COLUMN IF NOT EXISTS ku_ny_endret smallint DEFAULT 0;
