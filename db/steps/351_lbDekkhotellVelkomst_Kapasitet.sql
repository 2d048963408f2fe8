alter table innstill add column if not exists IN_DEKKHOTELL_KAPASITET int default 0;
update innstill set IN_DEKKHOTELL_KAPASITET = 0 where IN_DEKKHOTELL_KAPASITET is null;
alter table innstill add column if not exists IN_DEKKHOTELL_VELKOMSTMELDING citext check (length(IN_DEKKHOTELL_VELKOMSTMELDING) <= 640);
alter table ansatt add column if not exists AN_DEKKHOTELL_SLOTTID int default 20;
update ansatt set AN_DEKKHOTELL_SLOTTID = 20 where AN_DEKKHOTELL_SLOTTID is null;
alter table dekkhotellavtale add column if not exists DHA_VELKOMSTMELDING smallint default 0;
