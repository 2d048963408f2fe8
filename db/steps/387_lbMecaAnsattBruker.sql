alter table ansatt add column if not exists AN_MECA_BRUKER vc50;
alter table ansatt add column if not exists AN_MECA_PASSORD vc500;
