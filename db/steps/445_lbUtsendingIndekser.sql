-- The mail-outs find a vehicle's newest order and the vehicles due for inspection in a
-- month.
CREATE INDEX IF NOT EXISTS ix_ordre_bilregnr_id ON ordre (or_bilregnr, or_id);
CREATE INDEX IF NOT EXISTS ix_motorvogn_neste_eu ON motorvogndb.motorvogn (mv_neste_eu);
