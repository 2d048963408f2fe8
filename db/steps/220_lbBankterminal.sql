alter table innstill add column if not exists IN_VIS_ORDREBETALING smallint default 0;
update innstill set IN_VIS_ORDREBETALING = 0 where IN_VIS_ORDREBETALING is null;
alter table innstill add column if not exists IN_BANKTERMINAL smallint default 0;
update innstill set IN_BANKTERMINAL = 0 where IN_BANKTERMINAL is null;
