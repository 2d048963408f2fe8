-- Engine codes and gearboxes of the type approvals, and their staging tables.
CREATE TABLE IF NOT EXISTS motorvognkode_import (
  mvki_dummy     vc4,
  mvki_tg_id     vc11,
  mvki_motorkode vc30
);
CREATE TABLE IF NOT EXISTS motorvogngir_import (
  mvgi_dummy1 vc1,
  mvgi_dummy2 vc1,
  mvgi_dummy3 vc1,
  mvgi_dummy4 vc1,
  mvgi_tg_id  vc11,
  mvgi_gir    vc20
);
-- The type approvals are the vehicle register's (schema motorvogndb), which the shop
-- reads through a view of the same name made after this script; an installation that
-- keeps a table of its own gets the columns there.
DO $$
BEGIN
  IF EXISTS (SELECT 1 FROM pg_tables WHERE schemaname = current_schema() AND tablename = 'typegodkjenning') THEN
    ALTER TABLE typegodkjenning ADD COLUMN IF NOT EXISTS tg_motorkode vc30;
    ALTER TABLE typegodkjenning ADD COLUMN IF NOT EXISTS tg_gir vc20;
  ELSE
    ALTER TABLE motorvogndb.typegodkjenning ADD COLUMN IF NOT EXISTS tg_motorkode vc30;
    ALTER TABLE motorvogndb.typegodkjenning ADD COLUMN IF NOT EXISTS tg_gir vc20;
  END IF;
END $$;
