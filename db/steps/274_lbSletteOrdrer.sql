alter table innstill add column if not exists IN_SLETTE_ORDRER smallint default 0;
update innstill set IN_SLETTE_ORDRER = 0 where IN_SLETTE_ORDRER is null;
