alter table innstill add column if not exists IN_TECDOC_URL vc255;
alter table innstill add column if not exists IN_USE_TECDOC smallint default 0;
update innstill set IN_USE_TECDOC = 0 where IN_USE_TECDOC is null;
