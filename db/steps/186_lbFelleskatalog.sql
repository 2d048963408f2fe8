alter table innstill add column if not exists IN_STI_FELLESKATALOG vc150;
