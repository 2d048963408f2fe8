alter table innstill add column if not exists IN_EFAKTURA_FTP_ADR vc150;
alter table innstill add column if not exists IN_EFAKTURA_FTP_BRUKER vc50;
alter table innstill add column if not exists IN_EFAKTURA_FTP_PASSORD vc500;
alter table innstill add column if not exists IN_EFAKTURA_FIL_FORMAT smallint default 0;
update innstill set IN_EFAKTURA_FIL_FORMAT = 0 where IN_EFAKTURA_FIL_FORMAT is null;
