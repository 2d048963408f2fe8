alter table ordre add column if not exists OR_AUTOARBEID smallint not null default 1;
