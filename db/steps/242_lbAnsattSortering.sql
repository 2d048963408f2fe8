alter table ansatt add column if not exists AN_SORTERING int default 0;
update ansatt set AN_SORTERING = 0 where AN_SORTERING is null;
