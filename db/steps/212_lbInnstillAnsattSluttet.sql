alter table ansatt add column if not exists AN_SLUTTET smallint default 0;
update ansatt set AN_SLUTTET = 0 where AN_SLUTTET is null;
