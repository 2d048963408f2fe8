alter table innstill add column if not exists IN_MILJO_AUTO smallint default 0;
update innstill set IN_MILJO_AUTO = 0 where IN_MILJO_AUTO is null;
alter table innstill add column if not exists IN_MILJO_VA_ID vc30;
alter table innstill add column if not exists IN_MILJO_AVGIFT double precision;
