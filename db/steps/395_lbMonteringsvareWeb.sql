alter table monteringsvare add column if not exists MO_SAMLENAVN vc100;
alter table monteringsvare add column if not exists MO_OPPGI_ANTALL smallint default 0;
update monteringsvare set MO_OPPGI_ANTALL = 0 where MO_OPPGI_ANTALL is null;
alter table monteringsvare add column if not exists MO_DEFAULT_ANTALL int;
alter table monteringsvare add column if not exists MO_KNAPPENAVN_WEB vc100;
update monteringsvare set MO_KNAPPENAVN_WEB = MO_NAVN where MO_WEB = 1 and MO_KNAPPENAVN_WEB is null;
