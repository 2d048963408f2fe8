select mvx_retype('kundegruppe', 'kg_navn', 'vc255');
