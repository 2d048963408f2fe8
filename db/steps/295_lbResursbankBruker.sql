alter table innstill add column if not exists In_ResursBankBruker vc50;
alter table innstill add column if not exists In_ResursBankPassord vc500;
