select mvx_create_vordrevarekost();
