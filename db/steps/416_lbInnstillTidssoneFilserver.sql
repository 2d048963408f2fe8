-- The shop's own time zone (an IANA name; empty: Europe/Oslo), and the maker's file
-- server for program updates, change lists, print forms and pictures (empty address:
-- the workstation's registry settings, as before). The password is stored encrypted.
alter table innstill add column if not exists IN_TIDSSONE text;
alter table innstill add column if not exists IN_FILSERVER_PROTOKOLL smallint default 0;
alter table innstill add column if not exists IN_FILSERVER_ADR text;
alter table innstill add column if not exists IN_FILSERVER_PORT integer;
alter table innstill add column if not exists IN_FILSERVER_BRUKER text;
alter table innstill add column if not exists IN_FILSERVER_PASSORD text;
alter table innstill add column if not exists IN_FILSERVER_TLS smallint default 0;
alter table innstill add column if not exists IN_FILSERVER_CAFIL text;
update innstill set IN_FILSERVER_PROTOKOLL = 0 where IN_FILSERVER_PROTOKOLL is null;
update innstill set IN_FILSERVER_TLS = 0 where IN_FILSERVER_TLS is null;
