-- Free notes per vehicle, and the import tables of postcodes and stock figures.
create table if not exists motorvogn_tillegg (
  MOT_REGNR vc7 not null primary key,
  MOT_INFO text null
);
create table if not exists poststed_import (
  POI_TYPE vc10,
  POI_PO_ID vc10,
  POI_STED vc30
);
create table if not exists beholdninger_import (
  BEH_TYPE vc10,
  BEH_VA_ID vc30,
  BEH_BEHOLDNING double precision,
  BEH_MINLAGER double precision,
  BEH_MAXLAGER double precision,
  BEH_LOKASJON vc20
);
