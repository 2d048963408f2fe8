-- A customer's own discount per article group.
CREATE TABLE IF NOT EXISTS kunderabatt_varegruppe (
  krvg_ku_id  integer NOT NULL REFERENCES kunde (ku_id) ON UPDATE CASCADE ON DELETE CASCADE,
  krvg_vg_id  integer NOT NULL,
  krvg_rabatt double precision NOT NULL,
  PRIMARY KEY (krvg_ku_id, krvg_vg_id)
);
