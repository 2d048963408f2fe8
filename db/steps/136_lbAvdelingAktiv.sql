alter table avdeling add column if not exists AV_AKTIV smallint default 1;
update avdeling set AV_AKTIV = 1 where AV_AKTIV is null;
