alter table innstill add column if not exists IN_DIGITAL_SERVICE_URL vc150;
alter table innstill add column if not exists IN_DIGITAL_SERVICE_VAT vc50;
alter table innstill add column if not exists IN_DIGITAL_SERVICE_ID vc50;
