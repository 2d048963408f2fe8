alter table innstill add column if not exists IN_KASSASYSTEM int default 0;
update innstill set IN_KASSASYSTEM = 0 where IN_KASSASYSTEM is null;
alter table innstill add column if not exists IN_KASSASYSTEM_BRUKER vc500;
alter table innstill add column if not exists IN_KASSASYSTEM_ADR vc255;
alter table innstill add column if not exists IN_KASASYSTEM_KLIENTNR vc150;
alter table innstill add column if not exists IN_KASASYSTEM_PASSORD vc500;
