-- Cash withdrawals of the daily settlement (on databases that hold the older settlement
-- table; a new database gets the table whole from its own step), the customer-order
-- reference of purchase order lines, and the shop's customer number at a supplier.
ALTER TABLE IF EXISTS dagsoppgjor ADD COLUMN IF NOT EXISTS do_kontantuttak double precision;
ALTER TABLE bestillinglinje ADD COLUMN IF NOT EXISTS bl_or_id int;
ALTER TABLE leverandor ADD COLUMN IF NOT EXISTS le_ku_id int;
