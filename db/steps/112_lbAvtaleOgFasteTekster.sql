-- Canned message texts; the tree columns come later.
create table if not exists beskjed (
  BS_BESKJED vc255 not null constraint PK_BESKJED primary key
);
insert into beskjed (BS_BESKJED) values ('Nøkkelen ligger i postkassen.'),
  ('Kunden ønsker å ha med seg de gamle dekkene') on conflict do nothing;
alter table avtalebok add column if not exists AB_FARGE int;
