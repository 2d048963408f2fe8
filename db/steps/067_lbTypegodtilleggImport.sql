-- Staging table: type approval to car model.
CREATE TABLE IF NOT EXISTS typegod_tillegg_import (
  tti_tg_id vc11,
  tti_bd_id integer
);
