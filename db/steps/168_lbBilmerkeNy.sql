-- Staging table of the newer make files, with the register's make id and letter code.
CREATE TABLE IF NOT EXISTS bilmerke_import_ny (
  bmi_type          vc10,
  bmi_bm_typegod_id integer,
  bmi_bm_merkekode  vc10,
  bmi_merke         vc30
);
