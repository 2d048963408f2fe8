alter table innstill add column if not exists IN_SYNKDATO timestamp;
alter table innstill add column if not exists IN_SYNK_AKTIV smallint default 0;
update innstill set IN_SYNK_AKTIV = 0 where IN_SYNK_AKTIV is null;
