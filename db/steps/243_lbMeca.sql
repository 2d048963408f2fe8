alter table innstill add column if not exists IN_MECA_USER vc50;
alter table innstill add column if not exists IN_MECA_PASSWORD vc500;
alter table innstill add column if not exists IN_MECA_URL vc100;
alter table innstill add column if not exists IN_MECA_CART_URL vc150;
