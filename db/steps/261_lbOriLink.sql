-- The oil-dispenser link.
create table if not exists validworkordernumbers (
  WorkOrder vc50 null
);
create table if not exists madetransactiontable (
  WorkOrderNumber vc30,
  PartNumber vc30,
  DispensedVolume double precision
);
