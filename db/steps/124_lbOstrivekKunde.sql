-- Owner and invoice owner of a customer, the vehicle owner of an order, and whether
-- labour articles count in the discount of a fixed price.
ALTER TABLE kunde ADD COLUMN IF NOT EXISTS ku_fakt_eier_id integer;
ALTER TABLE kunde ADD COLUMN IF NOT EXISTS ku_eier_id integer;
ALTER TABLE ordre ADD COLUMN IF NOT EXISTS or_bileier_id integer;
ALTER TABLE innstill ADD COLUMN IF NOT EXISTS in_timevare_med_i_fastpris smallint DEFAULT 0;
CREATE INDEX IF NOT EXISTS ix_kunde_eier ON kunde (ku_eier_id);
CREATE INDEX IF NOT EXISTS ix_kunde_fakt_eier ON kunde (ku_fakt_eier_id);
