alter table innstill add column if not exists IN_FJERN_AVG_C smallint default 0;
update innstill set IN_FJERN_AVG_C = 0 where IN_FJERN_AVG_C is null;
