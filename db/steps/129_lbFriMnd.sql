alter table betalingsbetingelse add column if not exists BT_FRI_MND smallint default 0;
update betalingsbetingelse set BT_FRI_MND = 0 where BT_FRI_MND is null;
