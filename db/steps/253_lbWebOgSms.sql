alter table ansatt add column if not exists AN_WEB smallint default 0;
update ansatt set AN_WEB = 0 where AN_WEB is null;
alter table innstill add column if not exists IN_SMS_SKJULREFERANSE smallint default 0;
update innstill set IN_SMS_SKJULREFERANSE = 0 where IN_SMS_SKJULREFERANSE is null;
alter table innstill add column if not exists IN_WEBVERSJON int default 1;
update innstill set IN_WEBVERSJON = 1 where IN_WEBVERSJON is null;
