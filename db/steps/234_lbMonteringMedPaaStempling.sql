alter table monteringsvare add column if not exists MO_VIS_STEMPLING smallint default 1;
update monteringsvare set MO_VIS_STEMPLING = 1 where MO_VIS_STEMPLING is null;
