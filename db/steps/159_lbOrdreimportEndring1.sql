select mvx_retype('ordreimport', 'ori_ob_id', 'vc50');
select mvx_retype('ordrelinjeimport', 'oli_ob_id', 'vc50');
