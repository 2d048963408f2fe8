alter table ordre add column if not exists OR_INTERNFAKTURA smallint;
update ordre set OR_INTERNFAKTURA = case when OR_STATUS = 7 then 1 else 0 end where OR_INTERNFAKTURA is null;
-- Sales accounts used by the article groups.
create table if not exists salgskonto (
  SK_KONTO vc10 not null constraint SK_KONTO primary key,
  SK_NAVN vc50
);
insert into salgskonto (SK_KONTO, SK_NAVN)
  select distinct k, '' from (select vg_salgskonto k from varegruppe
                              union select vg_salgskonto_fritt from varegruppe) s
   where coalesce(trim(k), '') <> ''
  on conflict do nothing;
alter table kunde add column if not exists KU_INTERNKUNDE smallint;
alter table vare add column if not exists VA_STDPRIS double precision;
alter table vare add column if not exists VA_STDPRIS_UT double precision;
