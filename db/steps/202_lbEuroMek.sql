alter table innstill add column if not exists IN_EUROMEK_KU_BRUKER vc50;
alter table innstill add column if not exists IN_EUROMEK_KU_PASSORD vc500;
alter table innstill add column if not exists IN_EUROMEK_KU_ID vc50;
