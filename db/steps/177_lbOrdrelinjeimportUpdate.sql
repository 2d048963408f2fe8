alter table ordrelinjeimport add column if not exists OLI_KOSTPRIS_MASTER double precision;
alter table ordrelinjeimport add column if not exists OLI_PRIS_MASTER double precision;
alter table ordrelinjeimport add column if not exists OLI_RABATTPROSENT_MASTER double precision;
