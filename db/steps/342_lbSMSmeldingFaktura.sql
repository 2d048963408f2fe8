alter table innstill add column if not exists IN_SMS_MELDING_FAKTURA smallint default 0;
update innstill set IN_SMS_MELDING_FAKTURA = 0 where IN_SMS_MELDING_FAKTURA is null;
