alter table monteringsvare add column if not exists MO_WEBTID int;
