alter table innstill add column if not exists IN_AVTALEFARGE_OPPDATER_ALLE smallint default 1;
update innstill set IN_AVTALEFARGE_OPPDATER_ALLE = 1 where IN_AVTALEFARGE_OPPDATER_ALLE is null;
