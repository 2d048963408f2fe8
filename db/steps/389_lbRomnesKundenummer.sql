alter table ansatt add column if not exists AN_ROMNES_KUNDENR vc50;
alter table innstill add column if not exists IN_ROMNES_KUNDENR vc50;
