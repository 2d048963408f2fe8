alter table ordre add column if not exists OR_INTERNFRITEKST text;
