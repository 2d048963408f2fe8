-- Customer numbers at AutoData suppliers are text of four digits or more.
SELECT widen_vc_column('autodata_leverandor', 'adl_autodata_ku_id', 10);
SELECT widen_vc_column('autodata_bestilling', 'ad_ku_id', 10);
UPDATE autodata_leverandor SET adl_autodata_ku_id = lpad(adl_autodata_ku_id, 4, '0')
 WHERE length(adl_autodata_ku_id) < 4;
UPDATE autodata_bestilling SET ad_ku_id = lpad(ad_ku_id, 4, '0')
 WHERE length(ad_ku_id) < 4;
