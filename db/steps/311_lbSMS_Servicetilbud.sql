alter table innstill add column if not exists IN_AUTO_SMS_SERVICE_DAGER int default 14;
update innstill set IN_AUTO_SMS_SERVICE_DAGER = 14 where IN_AUTO_SMS_SERVICE_DAGER is null;
alter table innstill add column if not exists IN_AUTO_SMS_SERVICE smallint default 0;
update innstill set IN_AUTO_SMS_SERVICE = 0 where IN_AUTO_SMS_SERVICE is null;
alter table innstill add column if not exists IN_AUTO_SMS_SERVICE_TEKST vc500;
