select mvx_retype('beskjed', 'bs_beskjed', 'vc255');
