alter table innstill add column if not exists IN_VALVOLINE_BRUKER vc150;
alter table innstill add column if not exists IN_VALVOLINE_PASSORD vc500;
