alter table innstill add column if not exists IN_DM_FORMAT int default 0;
update innstill set IN_DM_FORMAT = 0 where IN_DM_FORMAT is null;
