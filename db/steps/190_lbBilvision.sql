alter table innstill add column if not exists IN_URL_BILVISION vc150;
alter table innstill add column if not exists IN_BRUKER_BILVISION vc30;
alter table innstill add column if not exists IN_PASSORD_BILVISION vc500;
