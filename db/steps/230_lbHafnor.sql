alter table innstill add column if not exists IN_HAFNOR smallint default 0;
update innstill set IN_HAFNOR = 0 where IN_HAFNOR is null;
