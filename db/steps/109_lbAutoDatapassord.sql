-- The Autodata identity is text.
select mvx_retype('innstill', 'in_autodata_ku_ident', 'vc50');
alter table innstill add column if not exists IN_AUTODATA_KU_PASSORD vc500;
