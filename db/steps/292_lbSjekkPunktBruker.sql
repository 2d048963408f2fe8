alter table innstill add column if not exists In_SjekkPunktBruker vc50;
alter table innstill add column if not exists In_SjekkPunktPassord vc500;
