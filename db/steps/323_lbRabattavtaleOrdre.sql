alter table ordre add column if not exists OR_KU_KG_ID int;
