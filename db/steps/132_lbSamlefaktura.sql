-- The customer is invoiced by collective invoice.
ALTER TABLE kunde ADD COLUMN IF NOT EXISTS ku_samlefaktura smallint DEFAULT 0;
