alter table innstill add column if not exists IN_MOTORVOGNDB vc100;
