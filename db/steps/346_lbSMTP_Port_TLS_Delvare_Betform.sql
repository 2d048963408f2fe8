insert into betalingsform (BF_ID, BF_NAVN) values (7, 'Bank') on conflict (BF_ID) do nothing;
alter table delvare add column if not exists DV_IkkeTaMedDelVarer smallint default 0;
update delvare set DV_IkkeTaMedDelVarer = 0 where DV_IkkeTaMedDelVarer is null;
