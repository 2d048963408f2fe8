-- Labour articles are found by their unit.
CREATE INDEX IF NOT EXISTS ix_vare_enhet ON vare (va_enhet);
