alter table innstill add column if not exists IN_STI_LOKALE_VARER vc255;
alter table innstill add column if not exists IN_STI_SENTRALE_VARER vc255;
alter table innstill add column if not exists IN_MAKS_ARBEID double precision;
