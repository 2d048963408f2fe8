alter table innstill add column if not exists IN_MILJO_MAKS double precision;
