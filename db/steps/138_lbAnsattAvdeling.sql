alter table ansatt add column if not exists AN_AV_KU_ID int;
alter table ansatt add column if not exists AN_SQL_LOGIN vc100;
