alter table innstill add column if not exists IN_SENTRAL_SERVER vc100;
alter table innstill add column if not exists IN_SENTRAL_DATABASE vc100;
alter table innstill add column if not exists IN_SENTRAL_BRUKER vc100;
alter table innstill add column if not exists IN_SENTRAL_PASSORD vc500;
alter table innstill add column if not exists IN_SENTRAL_IK_KU_ID int;
