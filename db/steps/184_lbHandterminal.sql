alter table innstill add column if not exists IN_STI_TERMINAL vc150;
alter table innstill add column if not exists IN_FIL_TERMINAL vc150;
