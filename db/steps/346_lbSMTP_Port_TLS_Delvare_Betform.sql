alter table innstill add column if not exists IN_SMTP_PORT int default 25;
update innstill set IN_SMTP_PORT = 25 where IN_SMTP_PORT is null;
alter table innstill add column if not exists IN_SMTP_TLS smallint default 0;
update innstill set IN_SMTP_TLS = 0 where IN_SMTP_TLS is null;
insert into betalingsform (BF_ID, BF_NAVN) values (7, 'Bank') on conflict (BF_ID) do nothing;
alter table delvare add column if not exists DV_IkkeTaMedDelVarer smallint default 0;
update delvare set DV_IkkeTaMedDelVarer = 0 where DV_IkkeTaMedDelVarer is null;
