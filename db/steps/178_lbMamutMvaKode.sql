alter table innstill add column if not exists IN_MAMUT_MVAKODE int default 353;
update innstill set IN_MAMUT_MVAKODE = 353 where IN_MAMUT_MVAKODE is null;
alter table innstill add column if not exists IN_MAMUT_MVAKODE_FRI int default 1;
update innstill set IN_MAMUT_MVAKODE_FRI = 1 where IN_MAMUT_MVAKODE_FRI is null;
