alter table innstill add column if not exists IN_EFAKTURA_FTP_MAPPE vc250;
