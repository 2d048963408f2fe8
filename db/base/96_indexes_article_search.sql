-- Indexes of the article search. Prefix searches compare lower(col::text) with LIKE
-- (citext's own LIKE uses no index); "dimensions in the name" is a contains-search on
-- the name without blanks, which only a trigram index serves. Stock and tyre rows are
-- joined to their article on the same lower-case text as the article's own prefix index
-- (a citext comparison lower-cases both sides at every step down an index, several times
-- slower).
-- The every-login script lbVaresokIndekser creates the same indexes in databases older
-- than this file.
CREATE INDEX IF NOT EXISTS ix_vare_navn_dim_trgm
  ON vare USING gin (lower(replace(va_navn::text, ' ', '')) gin_trgm_ops);
CREATE INDEX IF NOT EXISTS ix_leverandor_navn_prefix
  ON leverandor (lower(le_navn::text) text_pattern_ops);
CREATE INDEX IF NOT EXISTS ix_beholdning_med_antall
  ON beholdning (bh_va_id) WHERE bh_antall > 0;
CREATE INDEX IF NOT EXISTS ix_dekk_pigg_negativ
  ON dekk (de_va_id) WHERE de_pigg <= -1;
CREATE INDEX IF NOT EXISTS ix_beholdning_va_id_lower
  ON beholdning (lower(bh_va_id::text) text_pattern_ops);
CREATE UNIQUE INDEX IF NOT EXISTS ix_dekk_va_id_lower
  ON dekk (lower(de_va_id::text) text_pattern_ops);
