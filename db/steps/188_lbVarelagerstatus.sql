-- The last counted stock and when it was counted.
ALTER TABLE beholdning ADD COLUMN IF NOT EXISTS bh_siste_beholdning double precision;
ALTER TABLE beholdning ADD COLUMN IF NOT EXISTS bh_siste_beholdning_dato timestamp;
