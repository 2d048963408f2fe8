-- Articles are looked up by their second number.
CREATE INDEX IF NOT EXISTS ix_va_id2 ON vare (va_id2);
CREATE INDEX IF NOT EXISTS ix_va_id2_prefix ON vare (lower(va_id2::text) text_pattern_ops);
