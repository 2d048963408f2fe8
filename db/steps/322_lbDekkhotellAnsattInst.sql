alter table ansatt add column if not exists AN_DEKKHOTELL_RESSURS smallint default 0;
alter table ansatt add column if not exists AN_DEKKHOTELL_PERSON smallint default 1;
alter table ansatt add column if not exists AN_DEKKHOTELL_VARE_SUV smallint default 1;
alter table ansatt add column if not exists AN_DEKKHOTELL_LAST smallint default 0;
alter table ansatt add column if not exists AN_DEKKHOTELL_ANLEGG smallint default 0;
alter table ansatt add column if not exists AN_DEKKHOTELL_VARE_BOBIL smallint default 0;
alter table ansatt add column if not exists AN_DEKKHOTELL_ANNET smallint default 0;
update ansatt set AN_DEKKHOTELL_RESSURS = coalesce(AN_DEKKHOTELL_RESSURS, 0),
                  AN_DEKKHOTELL_PERSON = coalesce(AN_DEKKHOTELL_PERSON, 1),
                  AN_DEKKHOTELL_VARE_SUV = coalesce(AN_DEKKHOTELL_VARE_SUV, 1),
                  AN_DEKKHOTELL_LAST = coalesce(AN_DEKKHOTELL_LAST, 0),
                  AN_DEKKHOTELL_ANLEGG = coalesce(AN_DEKKHOTELL_ANLEGG, 0),
                  AN_DEKKHOTELL_VARE_BOBIL = coalesce(AN_DEKKHOTELL_VARE_BOBIL, 0),
                  AN_DEKKHOTELL_ANNET = coalesce(AN_DEKKHOTELL_ANNET, 0);
