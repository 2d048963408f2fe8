alter table innstill add column if not exists IN_NBK_BRUKER vc50;
alter table innstill add column if not exists IN_NBK_PASSORD vc500;
alter table innstill add column if not exists IN_NBK_STI vc255 default 'C:\NCD32\KatCD\BEST\';
update innstill set IN_NBK_STI = 'C:\NCD32\KatCD\BEST\' where IN_NBK_STI is null;
alter table innstill add column if not exists IN_NBK_VERSJON smallint default 0;
update innstill set IN_NBK_VERSJON = 0 where IN_NBK_VERSJON is null;
