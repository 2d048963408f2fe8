alter table innstill add column if not exists IN_OPPDATER_BEHOLDNING smallint default 0;
update innstill set IN_OPPDATER_BEHOLDNING = 0 where IN_OPPDATER_BEHOLDNING is null;
