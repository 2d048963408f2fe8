alter table innstill add column if not exists IN_NYTT_SAFT_FORMAT smallint default 0;
update innstill set IN_NYTT_SAFT_FORMAT = 0 where IN_NYTT_SAFT_FORMAT is null;
