-- Articles left out of the workshop-material and the environmental-fee calculations.
ALTER TABLE vare ADD COLUMN IF NOT EXISTS va_ikke_verkstedmateriell smallint DEFAULT 0;
ALTER TABLE vare ADD COLUMN IF NOT EXISTS va_ikke_miljoavgift smallint DEFAULT 0;
