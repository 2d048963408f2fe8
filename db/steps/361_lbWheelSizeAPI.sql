alter table innstill add column if not exists IN_WHEELSIZE_API_KEY vc500;
