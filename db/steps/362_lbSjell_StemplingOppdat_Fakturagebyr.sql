alter table innstill add column if not exists IN_FAKTURAGEBYR_ALLE smallint default 0;
update innstill set IN_FAKTURAGEBYR_ALLE = 0 where IN_FAKTURAGEBYR_ALLE is null;
alter table innstill add column if not exists IN_STEMPLING_OPPDATER smallint default 0;
update innstill set IN_STEMPLING_OPPDATER = 0 where IN_STEMPLING_OPPDATER is null;
alter table innstill add column if not exists IN_SHELL_OLJE smallint default 0;
update innstill set IN_SHELL_OLJE = 0 where IN_SHELL_OLJE is null;
