alter table ansatt add column if not exists AN_KODE vc30;
