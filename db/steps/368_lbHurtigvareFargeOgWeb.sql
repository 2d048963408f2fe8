alter table monteringsvare add column if not exists MO_FARGE int;
alter table monteringsvare add column if not exists MO_WEB smallint default 0;
update monteringsvare set MO_WEB = 0 where MO_WEB is null;
