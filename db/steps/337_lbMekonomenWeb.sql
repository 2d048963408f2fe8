alter table innstill add column if not exists IN_MEKONOMEN_WEB_USER vc50;
alter table innstill add column if not exists IN_MEKONOMEN_WEB_PASSWORD vc500;
alter table innstill add column if not exists IN_MEKONOMEN_URL vc100;
alter table innstill add column if not exists IN_MEKONOMEN_CART_URL vc150;
