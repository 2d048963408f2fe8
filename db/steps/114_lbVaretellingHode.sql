alter table ordre add column if not exists OR_TILBUDFRITEKST text;
select mvx_retype('varetellinghode', 'vh_vg_id', 'integer');
