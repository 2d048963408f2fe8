alter table innstill add column if not exists IN_MASTER vc30;
alter table innstill add column if not exists IN_IS_MASTER smallint default 0;
-- The chain master is named after the database: NO100 for the Norwegian and Swedish shops.
update innstill set IN_MASTER = case when upper(current_database()) like 'NO%' or upper(current_database()) like 'SE%'
                                     then 'NO100' else current_database() end
 where IN_MASTER is null;
update innstill set IN_IS_MASTER = case when upper(current_database()) in ('NO100', 'NO101') then 1 else 0 end
 where IN_IS_MASTER is null;
