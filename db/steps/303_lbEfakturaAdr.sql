-- The customer's e-invoice (EHF) address.
ALTER TABLE kunde ADD COLUMN IF NOT EXISTS ku_efaktura_adr vc100;
