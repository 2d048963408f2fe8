alter table innstill add column if not exists IN_AVTALEBOK_BAKGRUNNSFARGE int;
alter table innstill add column if not exists IN_PRIMETIME_END int;
alter table innstill add column if not exists IN_PRIMETIME_START int;
