-- What an e-invoice carries as the buyer's reference (0 to 4).
ALTER TABLE kunde ADD COLUMN IF NOT EXISTS ku_ehf_kunderefid integer DEFAULT 0;
