alter table innstill add column if not exists IN_KUNDENR_MICHELIN vc10;
alter table innstill add column if not exists IN_KUNDENRTYPE_MICHELIN vc10 default '91';
update innstill set IN_KUNDENRTYPE_MICHELIN = '91' where IN_KUNDENRTYPE_MICHELIN is null;
