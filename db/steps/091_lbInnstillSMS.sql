alter table innstill add column if not exists In_SMSKundenr int;
alter table innstill add column if not exists In_SMSBrukernavn vc50;
alter table innstill add column if not exists In_SMSPassord vc500;
alter table innstill add column if not exists In_SMSUrl vc255;
alter table innstill add column if not exists In_SMSPrefix vc100;
