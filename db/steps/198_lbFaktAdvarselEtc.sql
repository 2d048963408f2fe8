alter table kunde add column if not exists KU_FAKT_ADVARSEL vc255;
alter table innstill add column if not exists IN_KU_FAKT_ADVARSEL smallint default 0;
update innstill set IN_KU_FAKT_ADVARSEL = 0 where IN_KU_FAKT_ADVARSEL is null;
alter table innstill add column if not exists IN_LAGER_AVD_ADVARSEL_FAKTURA smallint default 0;
update innstill set IN_LAGER_AVD_ADVARSEL_FAKTURA = 0 where IN_LAGER_AVD_ADVARSEL_FAKTURA is null;
