alter table ordre add column if not exists OR_FAKT_REF int;
alter table ordre add column if not exists OR_FOR_KUNDE_ID int;
