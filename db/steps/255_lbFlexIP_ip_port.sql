alter table innstill add column if not exists IN_FLEXIP_IP vc30 default '127.0.0.1';
update innstill set IN_FLEXIP_IP = '127.0.0.1' where IN_FLEXIP_IP is null;
alter table innstill add column if not exists IN_FLEXIP_PORT int default 2000;
update innstill set IN_FLEXIP_PORT = 2000 where IN_FLEXIP_PORT is null;
