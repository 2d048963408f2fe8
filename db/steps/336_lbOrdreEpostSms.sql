alter table ordre add column if not exists OR_EPOST vc1500;
alter table ordre add column if not exists OR_SMS vc50;
