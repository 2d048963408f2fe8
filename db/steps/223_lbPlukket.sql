alter table ordrelinje add column if not exists OL_PLUKKET smallint default 0;
update ordrelinje set OL_PLUKKET = 0 where OL_PLUKKET is null;
