alter table innstill add column if not exists IN_MEKONOMEN_SHOP_URL vc150;
alter table innstill add column if not exists IN_MEKONOMEN_WEB_WAREHOUSECODE vc10;
