alter table innstill add column if not exists IN_BISNODE_BRUKER vc150;
alter table innstill add column if not exists IN_BISNODE_PASSORD vc500;
