-- Articles that price imports leave alone.
ALTER TABLE vare ADD COLUMN IF NOT EXISTS va_ikke_oppdater smallint DEFAULT 0;
