alter table monteringsvare add column if not exists MO_VIS_DEKKHOTELL smallint default 0;
update monteringsvare set MO_VIS_DEKKHOTELL = 0 where MO_VIS_DEKKHOTELL is null;
