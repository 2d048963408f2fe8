alter table innstill add column if not exists IN_SMS_ALLE_AVTALER smallint default 1;
update innstill set IN_SMS_ALLE_AVTALER = 1 where IN_SMS_ALLE_AVTALER is null;
