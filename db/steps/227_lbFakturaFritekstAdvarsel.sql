alter table innstill add column if not exists IN_FAKTFRITEKST_ADVARSEL smallint default 0;
update innstill set IN_FAKTFRITEKST_ADVARSEL = 0 where IN_FAKTFRITEKST_ADVARSEL is null;
