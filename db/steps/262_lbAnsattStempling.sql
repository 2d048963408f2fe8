alter table ansatt add column if not exists AN_STEMPLING smallint;
update ansatt set AN_STEMPLING = AN_MEKANIKER where AN_STEMPLING is null;
