alter table motorvogndb.motorvogn add column if not exists MV_SISTE_EU int;
alter table motorvogndb.motorvogn add column if not exists MV_NESTE_EU int;
create or replace view motorvogn as select * from motorvogndb.motorvogn;
alter table motorvogn_import add column if not exists MVi_SISTE_EU int;
alter table motorvogn_import add column if not exists MVi_NESTE_EU int;
