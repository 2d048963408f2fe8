alter table innstill add column if not exists IN_CONECTO_URL vc150;
alter table innstill add column if not exists IN_CONECTO_BRUKER vc50;
alter table innstill add column if not exists IN_CONECTO_PASSORD vc500;
