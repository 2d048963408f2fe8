alter table innstill add column if not exists IN_MAMUT_FORMAT smallint default 0;
update innstill set IN_MAMUT_FORMAT = 0 where IN_MAMUT_FORMAT is null;
