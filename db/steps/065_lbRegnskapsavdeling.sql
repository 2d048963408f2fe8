create table if not exists regnskapsavdeling (
  RA_ID int not null constraint PK_REGNSKAPSAVDELING primary key,
  RA_NAVN vc50 not null,
  RA_AKTIV smallint not null default 1
);
alter table ansatt add column if not exists AN_RA_ID int null
  constraint FK_ANSATT_REGNSKAPSAVDELING references regnskapsavdeling (RA_ID);
alter table ordre add column if not exists OR_RA_ID int null
  constraint FK_ORDRE_REGNSKAPSAVDELING references regnskapsavdeling (RA_ID);
