-- Marks of the tyre chain's catalogue on articles and groups.
ALTER TABLE vare ADD COLUMN IF NOT EXISTS va_ostrivek smallint DEFAULT 0;
ALTER TABLE varegruppe ADD COLUMN IF NOT EXISTS vg_ostrivek smallint DEFAULT 0;
