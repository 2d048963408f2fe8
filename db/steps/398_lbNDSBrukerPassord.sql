alter table ansatt add column if not exists AN_NDS_BRUKER vc50;
alter table ansatt add column if not exists AN_NDS_PASSORD vc500;
