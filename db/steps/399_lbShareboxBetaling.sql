alter table innstill add column if not exists IN_SHAREBOX_PAYMENTTYPE int;
