-- Staging table of the newer price file; labour at a fixed price on orders.
CREATE TABLE IF NOT EXISTS prisimport_ny (
  pri2_filtype    vc10,
  pri2_leverandor vc40,
  pri2_va_id      vc30,
  pri2_pris       double precision
);
ALTER TABLE ordre ADD COLUMN IF NOT EXISTS or_fastpris_arbeid smallint NOT NULL DEFAULT 0;
