alter table innstill add column if not exists IN_STORE_BOKSTAVER smallint default 1;
update innstill set IN_STORE_BOKSTAVER = 1 where IN_STORE_BOKSTAVER is null;
