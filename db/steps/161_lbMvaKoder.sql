alter table innstill add column if not exists IN_MVAKODE_PLIKTIG vc10 default '3';
update innstill set IN_MVAKODE_PLIKTIG = '3' where IN_MVAKODE_PLIKTIG is null;
alter table innstill add column if not exists IN_MVAKODE_FRITT vc10 default '4';
update innstill set IN_MVAKODE_FRITT = '4' where IN_MVAKODE_FRITT is null;
