-- The bank's OCR file finds each payment's invoice by its invoice number.
-- The every-login script lbReskontroIndekser creates it in databases older than this file.
CREATE INDEX IF NOT EXISTS ix_ordre_fakturanr ON ordre (or_fakturanr);
