alter table innstill add column if not exists IN_LANDKODE vc10 default 'NO';
update innstill set IN_LANDKODE = 'NO' where IN_LANDKODE is null;
