alter table kunde add column if not exists KU_STOPP_FAKTURAGEBYR smallint default 0;
update kunde set KU_STOPP_FAKTURAGEBYR = 0 where KU_STOPP_FAKTURAGEBYR is null;
alter table innstill add column if not exists IN_FAKTURAGEBYR double precision default 0.0;
update innstill set IN_FAKTURAGEBYR = 0.0 where IN_FAKTURAGEBYR is null;
alter table innstill add column if not exists IN_FAKTURAGEBYR_INNSLAG double precision default 0.0;
update innstill set IN_FAKTURAGEBYR_INNSLAG = 0.0 where IN_FAKTURAGEBYR_INNSLAG is null;
alter table innstill add column if not exists IN_FAKTURAGEBYR_VA_ID vc50;
