alter table innstill add column if not exists IN_AUTO_MAIL_TEKST vc500 default 'Husk din timeavtale hos oss <FOR_REGNR> den <TIDSPUNKT>.';
update innstill set IN_AUTO_MAIL_TEKST = 'Husk din timeavtale hos oss <FOR_REGNR> den <TIDSPUNKT>.' where IN_AUTO_MAIL_TEKST is null;
alter table innstill add column if not exists IN_AUTO_SMS_TEKST vc500;
