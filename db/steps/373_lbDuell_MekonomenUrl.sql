-- Identifiers handed out by the outside cash-register system (null or 0: not known there yet).
ALTER TABLE kunde ADD COLUMN IF NOT EXISTS ku_ekstern_id integer;
ALTER TABLE varegruppe ADD COLUMN IF NOT EXISTS vg_ekstern_id integer;
ALTER TABLE vare ADD COLUMN IF NOT EXISTS va_ekstern_id integer;
ALTER TABLE ordre ADD COLUMN IF NOT EXISTS or_ekstern_id integer;
