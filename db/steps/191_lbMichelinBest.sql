alter table innstill add column if not exists IN_PASSORD_MICHELIN vc500;
alter table innstill add column if not exists IN_BRUKER_MICHELIN vc30;
alter table innstill add column if not exists IN_URL_MICHELIN vc150;
