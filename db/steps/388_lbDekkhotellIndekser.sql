-- Agreements are found by registration number and status, periods by status.
CREATE INDEX IF NOT EXISTS dekkhotellavtale_regnr_status ON dekkhotellavtale (dha_regnr, dha_status);
CREATE INDEX IF NOT EXISTS dekkhotellreservasjon_status ON dekkhotellreservasjon (dhr_status);
