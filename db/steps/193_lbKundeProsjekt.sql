alter table kunde add column if not exists KU_STD_PROSJEKT int;
alter table kunde add column if not exists KU_FAKTURAFORMULAR vc50;
alter table innstill add column if not exists IN_DIVERSE_VA_ID vc30;
