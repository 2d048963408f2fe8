-- The article search's indexes in a database made before they were part of the base
-- schema. Each is built once; afterwards only the catalogue is read, so a login that
-- does not own the tables passes too.
DO $$
BEGIN
  IF to_regclass('ix_vare_navn_dim_trgm') IS NULL THEN
    CREATE INDEX ix_vare_navn_dim_trgm
      ON vare USING gin (lower(replace(va_navn::text, ' ', '')) gin_trgm_ops);
  END IF;
  IF to_regclass('ix_leverandor_navn_prefix') IS NULL THEN
    CREATE INDEX ix_leverandor_navn_prefix ON leverandor (lower(le_navn::text) text_pattern_ops);
  END IF;
  IF to_regclass('ix_beholdning_med_antall') IS NULL THEN
    CREATE INDEX ix_beholdning_med_antall ON beholdning (bh_va_id) WHERE bh_antall > 0;
  END IF;
  IF to_regclass('ix_dekk_pigg_negativ') IS NULL THEN
    CREATE INDEX ix_dekk_pigg_negativ ON dekk (de_va_id) WHERE de_pigg <= -1;
  END IF;
  IF to_regclass('ix_beholdning_va_id_lower') IS NULL THEN
    CREATE INDEX ix_beholdning_va_id_lower ON beholdning (lower(bh_va_id::text) text_pattern_ops);
  END IF;
  IF to_regclass('ix_dekk_va_id_lower') IS NULL THEN
    CREATE UNIQUE INDEX ix_dekk_va_id_lower ON dekk (lower(de_va_id::text) text_pattern_ops);
  END IF;
END
$$;
