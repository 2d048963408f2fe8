alter table innstill add column if not exists IN_NBK_KATALOG vc5 default '4';
update innstill set IN_NBK_KATALOG = '4' where IN_NBK_KATALOG is null;
