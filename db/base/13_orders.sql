-- Orders and their lines: the columns every shop database has. The later columns come
-- with the steps that add them.
create table if not exists ordre (
  OR_ID int not null primary key,
  OR_ORDRENUMMER int,
  OR_LB_ID int,
  OR_KU_ID int,
  OR_BT_ID int,
  OR_FRA_AV_KU_ID int not null,
  OR_DATO timestamp not null,
  OR_LEVDATO timestamp,
  OR_FRITEKST text,
  OR_MVABEREGNES smallint not null default 1,
  OR_FAKTURANR int,
  OR_FAKTURADATO timestamp,
  OR_FORFALLSDATO timestamp,
  OR_LEVADRESSE1 vc30,
  OR_LEVADRESSE2 vc30,
  OR_LEVADRESSE3 vc30,
  OR_OREAVRUNDING double precision not null default 0,
  OR_STATUS int not null,
  OR_BILREGNR vc10,
  OR_KUNDEREF vc50,
  OR_MOTREFERANSE int,
  OR_FAKTFRITEKST text,
  OR_REKVNR vc20,
  OR_ARBEID double precision not null default 0,
  OR_FRAKT double precision not null default 0,
  OR_RABATT double precision not null default 0,
  OR_MVASATS double precision not null default 0,
  OR_BD_ID int,
  OR_TOVRIKSYSTEMID vc10,
  OR_SUM_MVAFRITT double precision,
  OR_SUM_MVAPLIKTIG double precision,
  OR_BETALT double precision not null default 0,
  OR_OPPKRAV smallint,
  OR_AN_ID int,
  OR_PURREKODE int,
  OR_PURREDATO timestamp,
  OR_KMSTAND int
);
create index if not exists ix_ordre_ordrenummer on ordre (OR_ORDRENUMMER);
create index if not exists ix_ordre_ku_id on ordre (OR_KU_ID);
create index if not exists ix_ordre_status on ordre (OR_STATUS);

create table if not exists ordrelinje (
  OL_ID int not null primary key,
  OL_MOR_OL_ID int,
  OL_OR_ID int not null,
  OL_VA_ID vc30 not null,
  OL_NAVN vc100,
  OL_BESTILT double precision,
  OL_LEVERT double precision,
  OL_KOSTPRIS double precision,
  OL_PRIS double precision,
  OL_RABATTPROSENT double precision,
  OL_NETTOPRIS double precision,
  OL_LINJENR int,
  OL_MVAKODE smallint,
  OL_ENHET vc5,
  OL_FASTPRISID int
);
create index if not exists ordrelinje1 on ordrelinje (OL_VA_ID);
create index if not exists ix_ordrelinje_or_id on ordrelinje (OL_OR_ID);
create index if not exists ix_ordrelinje_mor on ordrelinje (OL_MOR_OL_ID);
