alter table innstill add column if not exists IN_ELEKTRONISK_KOPI smallint default 0;
update innstill set IN_ELEKTRONISK_KOPI = 0 where IN_ELEKTRONISK_KOPI is null;
