alter table innstill add column if not exists IN_DM_FTP_BRUKER vc50;
alter table innstill add column if not exists IN_DM_FTP_PASSORD vc500;
alter table innstill add column if not exists IN_DM_FTP_ADR vc50;
alter table innstill add column if not exists IN_DM_FTP_MAPPE vc50;
alter table innstill add column if not exists IN_DM_FTP_INTERVALL int;
