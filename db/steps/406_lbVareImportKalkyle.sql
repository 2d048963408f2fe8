alter table innstill add column if not exists IN_VAREIMPORT_KALKYLE text;
