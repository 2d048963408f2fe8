alter table innstill add column if not exists IN_BILUTSTYR_BRUKER vc50;
alter table innstill add column if not exists IN_BILUTSTYR_PASSORD vc500;
alter table innstill add column if not exists IN_AUTOUTSTYR_BRUKER vc50;
alter table innstill add column if not exists IN_AUTOUTSTYR_PASSORD vc500;
