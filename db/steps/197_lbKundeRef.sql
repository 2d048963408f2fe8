alter table innstill add column if not exists IN_KONTAKT_TIL_REFERANSE smallint default 0;
update innstill set IN_KONTAKT_TIL_REFERANSE = 0 where IN_KONTAKT_TIL_REFERANSE is null;
