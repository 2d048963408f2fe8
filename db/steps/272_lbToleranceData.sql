alter table innstill add column if not exists IN_TOLERANCEDATA_BRUKER vc50;
alter table innstill add column if not exists IN_TOLERANCEDATA_PASSORD vc500;
