alter table innstill add column if not exists IN_VIS_SMOREKATALOG_TOTAL smallint default 0;
update innstill set IN_VIS_SMOREKATALOG_TOTAL = 0 where IN_VIS_SMOREKATALOG_TOTAL is null;
alter table innstill add column if not exists IN_VIS_SMOREKATALOG_GULF smallint default 0;
update innstill set IN_VIS_SMOREKATALOG_GULF = 0 where IN_VIS_SMOREKATALOG_GULF is null;
alter table innstill add column if not exists IN_VIS_SMOREKATALOG_ENI smallint default 0;
update innstill set IN_VIS_SMOREKATALOG_ENI = 0 where IN_VIS_SMOREKATALOG_ENI is null;
alter table innstill add column if not exists IN_VIS_SMOREKATALOG_VALVOLINE smallint default 0;
update innstill set IN_VIS_SMOREKATALOG_VALVOLINE = 0 where IN_VIS_SMOREKATALOG_VALVOLINE is null;
