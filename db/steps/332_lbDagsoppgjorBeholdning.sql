-- Opening cash, closing cash and bank deposit of the settlement (the working rows on
-- databases that hold the older settlement table), and a longer GS Bildeler user name.
ALTER TABLE IF EXISTS dagsoppgjor ADD COLUMN IF NOT EXISTS do_ib double precision;
ALTER TABLE IF EXISTS dagsoppgjor ADD COLUMN IF NOT EXISTS do_ub double precision;
ALTER TABLE IF EXISTS dagsoppgjor ADD COLUMN IF NOT EXISTS do_bank double precision;
ALTER TABLE oppgjor ADD COLUMN IF NOT EXISTS op_ib double precision;
ALTER TABLE oppgjor ADD COLUMN IF NOT EXISTS op_ub double precision;
ALTER TABLE oppgjor ADD COLUMN IF NOT EXISTS op_bank double precision;
SELECT widen_vc_column('innstill', 'in_gsbildeler_bruker', 100);
