alter table innstill add column if not exists IN_FJERN_AVG_P smallint default 0;
update innstill set IN_FJERN_AVG_P = 0 where IN_FJERN_AVG_P is null;
