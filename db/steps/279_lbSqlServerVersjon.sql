alter table innstill add column if not exists IN_SQLSERVER_LEVEL int;
