alter table ordre add column if not exists OR_EPOST citext check (length(OR_EPOST) <= 1500);
alter table ordre add column if not exists OR_SMS vc50;
