alter table innstill add column if not exists IN_AUTOSHOP_BRUKER vc30;
alter table innstill add column if not exists IN_AUTOSHOP_PASSORD vc500;
