alter table vare add column if not exists VA_KARTONGANTALL double precision;
alter table innstill add column if not exists IN_AUTO_SMS_VISTID smallint default 0;
update innstill set IN_AUTO_SMS_VISTID = 0 where IN_AUTO_SMS_VISTID is null;
