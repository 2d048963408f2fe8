-- E-mail address for the customer's invoices.
ALTER TABLE kunde ADD COLUMN IF NOT EXISTS ku_faktura_epost vc255;
