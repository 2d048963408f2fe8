select mvx_create_vordretotal();
