alter table innstill add column if not exists IN_MAX_SENTRAL_VG_ID int default 9999;
update innstill set IN_MAX_SENTRAL_VG_ID = 9999 where IN_MAX_SENTRAL_VG_ID is null;
