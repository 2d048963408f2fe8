alter table innstill add column if not exists IN_LUNCH_START timestamp default timestamp '1899-12-30 11:30:00';
update innstill set IN_LUNCH_START = timestamp '1899-12-30 11:30:00' where IN_LUNCH_START is null;
alter table innstill add column if not exists IN_LUNCH_MINUTTER int default 30;
update innstill set IN_LUNCH_MINUTTER = 30 where IN_LUNCH_MINUTTER is null;
