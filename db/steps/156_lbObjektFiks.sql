-- Objects are keyed by text.
create table if not exists objekt (
  OB_ID vc50 not null constraint PK_OBJEKT primary key,
  OB_BESKRIVELSE vc50
);
alter table ordrelinje add column if not exists OL_OB_ID vc50;
alter table ordrelinje add column if not exists OL_PR_ID int;
select mvx_retype('ordre', 'or_ob_id', 'vc50');
