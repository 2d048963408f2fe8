alter table innstill add column if not exists IN_AVTALE_EPOST smallint default 0;
update innstill set IN_AVTALE_EPOST = 0 where IN_AVTALE_EPOST is null;
alter table innstill add column if not exists IN_AVTALE_EPOST_BEKREFT smallint default 0;
update innstill set IN_AVTALE_EPOST_BEKREFT = 0 where IN_AVTALE_EPOST_BEKREFT is null;
