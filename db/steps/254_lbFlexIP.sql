alter table innstill add column if not exists IN_FLEXIP smallint default 0;
update innstill set IN_FLEXIP = 0 where IN_FLEXIP is null;
