-- The vehicle user's name, addresses and numbers on the customer.
ALTER TABLE kunde ADD COLUMN IF NOT EXISTS ku_bruker_navn vc50;
ALTER TABLE kunde ADD COLUMN IF NOT EXISTS ku_bruker_adr1 vc50;
ALTER TABLE kunde ADD COLUMN IF NOT EXISTS ku_bruker_adr2 vc50;
ALTER TABLE kunde ADD COLUMN IF NOT EXISTS ku_bruker_telefon vc20;
ALTER TABLE kunde ADD COLUMN IF NOT EXISTS ku_bruker_telefaks vc20;
ALTER TABLE kunde ADD COLUMN IF NOT EXISTS ku_bruker_web vc255;
ALTER TABLE kunde ADD COLUMN IF NOT EXISTS ku_bruker_epost vc255;
ALTER TABLE kunde ADD COLUMN IF NOT EXISTS ku_bruker_po_id vc10;
ALTER TABLE kunde ADD COLUMN IF NOT EXISTS ku_bruker_mobil vc20;
