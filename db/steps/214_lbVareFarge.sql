-- Display colour of an article.
ALTER TABLE vare ADD COLUMN IF NOT EXISTS va_farge integer;
