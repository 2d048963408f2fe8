alter table innstill add column if not exists IN_MAMUT_BILAGSNR_TYPE smallint default 1;
update innstill set IN_MAMUT_BILAGSNR_TYPE = 1 where IN_MAMUT_BILAGSNR_TYPE is null;
