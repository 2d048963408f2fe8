alter table ordre add column if not exists OR_AN_ID_FULLFORT int;
