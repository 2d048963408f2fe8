-- Asked before ordering through Autodata; wide enough for a protected value.
alter table innstill add column if not exists IN_AUTODATA_PASSORD vc255;
