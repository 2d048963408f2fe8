-- Articles left out of the discount basis at a fixed price.
ALTER TABLE vare ADD COLUMN IF NOT EXISTS va_ikke_rabatt smallint DEFAULT 0;
