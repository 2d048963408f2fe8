alter table ansatt add column if not exists AN_NBK_IDENT vc50;
alter table ansatt add column if not exists AN_NBK_PASSORD vc500;
