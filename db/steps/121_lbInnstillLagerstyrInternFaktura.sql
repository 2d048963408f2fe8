alter table innstill add column if not exists IN_LAGERSTYR_INTERNFAKTURA smallint;
