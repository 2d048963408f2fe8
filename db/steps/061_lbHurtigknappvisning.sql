alter table innstill add column if not exists IN_VIS_PRIS_HURTIGKNAPP smallint not null default 0;
update innstill set IN_VIS_PRIS_HURTIGKNAPP = 0 where IN_VIS_PRIS_HURTIGKNAPP is null;
