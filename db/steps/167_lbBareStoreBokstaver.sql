alter table innstill add column if not exists IN_BARE_VERSALER smallint default 0;
update innstill set IN_BARE_VERSALER = 0 where IN_BARE_VERSALER is null;
