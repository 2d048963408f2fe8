-- Agreements are found by registration number and status, periods by status.
CREATE INDEX IF NOT EXISTS dekkhotellavtale_regnr_status ON dekkhotellavtale (dha_regnr, dha_status);
CREATE INDEX IF NOT EXISTS dekkhotellreservasjon_status ON dekkhotellreservasjon (dhr_status);
-- The tyre-hotel search finds agreements by the start of the registration number;
-- citext's LIKE uses no index, so the search compares lower-cased text against this.
CREATE INDEX IF NOT EXISTS ix_dekkhotellavtale_regnr_prefix
  ON dekkhotellavtale (lower(dha_regnr::text) text_pattern_ops);
