update innstill set IN_MILJO_AUTO = 0;
