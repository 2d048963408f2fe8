alter table innstill add column if not exists IN_DEKKHOTELL_ORDRELINJE_KOPI smallint default 0;
update innstill set IN_DEKKHOTELL_ORDRELINJE_KOPI = 0 where IN_DEKKHOTELL_ORDRELINJE_KOPI is null;
