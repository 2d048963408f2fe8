-- A keyless work copy of order lines, made anew.
drop table if exists ordrelinje_tmp;
create table ordrelinje_tmp (
  OL_ID int null,
  OL_MOR_OL_ID int,
  OL_OR_ID int not null,
  OL_VA_ID vc30,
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
  OL_FASTPRISID int,
  OL_OB_ID vc50,
  OL_PR_ID int,
  OL_PLUKKET smallint
);
