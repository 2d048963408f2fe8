alter table innstill add column if not exists IN_HUSK_VARESOK smallint default 1;
update innstill set IN_HUSK_VARESOK = 1 where IN_HUSK_VARESOK is null;
