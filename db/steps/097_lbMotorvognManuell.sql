create table if not exists motorvogn_manuell (
  MOM_REGNR vc7 not null constraint PK_MOTORVOGN_MANUELL primary key,
  MOM_MERKE int not null,
  MOM_MODELL int not null,
  MOM_TILLEGG vc100 null,
  MOM_SLAGVOLUM vc15 not null,
  MOM_REG1GANG timestamp not null,
  MOM_REGAAR vc4 not null,
  MOM_CHASSINR vc100 null,
  MOM_DIVERSE vc255 null
);
