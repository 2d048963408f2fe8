alter table innstill add column if not exists IN_NAVISION_KU_ID int;
alter table innstill add column if not exists IN_NAVISION_ADR vc100;
