alter table innstill add column if not exists IN_HELLA_BRUKER vc50;
alter table innstill add column if not exists IN_HELLA_PASSORD vc500;
alter table innstill add column if not exists IN_HELLA_KUNDENR vc50;
