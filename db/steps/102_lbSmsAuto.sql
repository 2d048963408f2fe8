alter table innstill add column if not exists IN_AUTO_SMS smallint default 0;
update innstill set IN_AUTO_SMS = 0 where IN_AUTO_SMS is null;
alter table innstill add column if not exists IN_AUTO_SMS_TIMER int default 24;
update innstill set IN_AUTO_SMS_TIMER = 24 where IN_AUTO_SMS_TIMER is null;
