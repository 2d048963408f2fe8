alter table innstill add column if not exists In_EnterNyOrdreLinje smallint default 0;
update innstill set In_EnterNyOrdreLinje = 0 where In_EnterNyOrdreLinje is null;
