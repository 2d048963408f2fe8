alter table innstill add column if not exists IN_GSBILDELER_BRUKER vc100;
alter table innstill add column if not exists IN_GSBILDELER_PASSORD vc500;
