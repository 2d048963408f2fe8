-- Goods receipt documents and their lines; the receiving department is added later.
CREATE TABLE IF NOT EXISTS varemottakhode (
  vm_id     int PRIMARY KEY,
  vm_status int DEFAULT 0,
  vm_be_id  int,
  vm_dato   timestamp
);
CREATE INDEX IF NOT EXISTS ix_varemottakhode_be_id ON varemottakhode (vm_be_id);

CREATE TABLE IF NOT EXISTS varemottaklinje (
  vml_id            int PRIMARY KEY,
  vml_va_id         vc30,
  vml_vm_id         int,
  vml_mottak_antall double precision DEFAULT 0
);
CREATE INDEX IF NOT EXISTS ix_varemottaklinje_vm_id ON varemottaklinje (vml_vm_id);

-- The receipt's purchase order and the line's article are kept as foreign keys were:
-- checked by triggers, since a free receipt carries 0 and the article register is
-- another area's table.
CREATE OR REPLACE TRIGGER tiu_varemottakhode AFTER INSERT OR UPDATE OF vm_be_id ON varemottakhode
  FOR EACH ROW EXECUTE FUNCTION tiu_varemottakhode();
CREATE OR REPLACE TRIGGER tiu_varemottaklinje AFTER INSERT OR UPDATE OF vml_va_id ON varemottaklinje
  FOR EACH ROW EXECUTE FUNCTION tiu_varemottaklinje();
