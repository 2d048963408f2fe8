alter table innstill add column if not exists IN_UPARTS_BRUKER vc30;
alter table innstill add column if not exists IN_UPARTS_PASSORD vc500;
