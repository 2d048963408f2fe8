alter table ansatt add column if not exists AN_ROMNES_BRUKER vc50;
alter table ansatt add column if not exists AN_ROMNES_PASSORD vc500;
alter table innstill add column if not exists IN_ROMNES_BRUKER vc50;
alter table innstill add column if not exists IN_ROMNES_PASSORD vc500;
