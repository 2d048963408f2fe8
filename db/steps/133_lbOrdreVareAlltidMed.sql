alter table ordre add column if not exists OR_VARE_ALLTID_MED smallint default 1;
update ordre set OR_VARE_ALLTID_MED = 1 where OR_VARE_ALLTID_MED is null;
