-- Tyre properties: M+S, trailer, 3PMSF.
ALTER TABLE dekk ADD COLUMN IF NOT EXISTS de_ms smallint DEFAULT 0;
ALTER TABLE dekk ADD COLUMN IF NOT EXISTS de_henger smallint DEFAULT 0;
ALTER TABLE dekk ADD COLUMN IF NOT EXISTS de_3pmsf smallint DEFAULT 0;
