alter table innstill add column if not exists IN_AUTO_ENIRO smallint default 0;
update innstill set IN_AUTO_ENIRO = 0 where IN_AUTO_ENIRO is null;
