create table if not exists prosjekt (
  PR_ID int not null constraint PK_PROSJEKT primary key,
  PR_BESKRIVELSE vc50
);
create table if not exists objekt (
  OB_ID vc50 not null constraint PK_OBJEKT primary key,
  OB_BESKRIVELSE vc50
);
alter table ordre add column if not exists OR_PR_ID int;
alter table ordre add column if not exists OR_OB_ID vc50;
