alter table innstill add column if not exists IN_KLIENTNR vc10;
alter table innstill add column if not exists IN_KLIENTKODE vc10;
