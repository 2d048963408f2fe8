-- No dunning for the customer; hours a mechanic actually worked on a line.
ALTER TABLE kunde ADD COLUMN IF NOT EXISTS ku_stopp_purring smallint DEFAULT 0;
ALTER TABLE ordrelinjemekaniker ADD COLUMN IF NOT EXISTS olm_antall_faktisk double precision;
UPDATE ordrelinjemekaniker SET olm_antall_faktisk = olm_antall WHERE olm_antall_faktisk IS NULL;
