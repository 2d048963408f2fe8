alter table innstill add column if not exists IN_SENTRALFAKTURA_KU_ID int;
alter table innstill add column if not exists IN_SENTRALFAKTURA_FTP_ADR vc50;
alter table innstill add column if not exists IN_SENTRALFAKTURA_FTP_BRUKER vc50;
alter table innstill add column if not exists IN_SENTRALFAKTURA_FTP_PASSORD vc500;
