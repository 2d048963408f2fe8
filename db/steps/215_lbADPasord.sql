alter table innstill add column if not exists IN_AUTODATA_PASSORD vc30;
