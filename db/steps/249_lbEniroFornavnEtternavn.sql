alter table innstill add column if not exists IN_ENIRO_ETTERNAVN smallint default 0;
update innstill set IN_ENIRO_ETTERNAVN = 0 where IN_ENIRO_ETTERNAVN is null;
