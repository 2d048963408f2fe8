-- Reason codes for orders and order lines.
create table if not exists grunntype (
  GT_ID int not null constraint PK_GRUNNTYPE primary key,
  GT_NAVN vc50 not null
);
create table if not exists grunn (
  GR_ID int not null constraint PK_GRUNN primary key,
  GR_GT_ID int null constraint FK_GRUNN_REF_1215_GRUNNTYP references grunntype (GT_ID),
  GR_NAVN vc50 not null,
  GR_UTSKRIFTSFLAGG smallint not null default 0,
  GR_AKTIV smallint null
);
create table if not exists ordregrunn (
  OG_GR_ID int not null,
  OG_OR_ID int not null references ordre (OR_ID) on update cascade on delete cascade,
  constraint PK_ORDREGRUNN primary key (OG_GR_ID, OG_OR_ID)
);
create table if not exists ordrelinjegrunn (
  OLG_GR_ID int not null,
  OLG_OL_ID int not null references ordrelinje (OL_ID) on update cascade on delete cascade,
  constraint PK_ORDRELINJEGRUNN primary key (OLG_GR_ID, OLG_OL_ID)
);
