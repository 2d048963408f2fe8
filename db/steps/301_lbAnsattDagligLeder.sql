alter table ansatt add column if not exists AN_DAGLIGLEDER smallint default 0;
update ansatt set AN_DAGLIGLEDER = 0 where AN_DAGLIGLEDER is null;
