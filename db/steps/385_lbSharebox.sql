alter table innstill add column if not exists IN_SHAREBOX_URL vc150;
alter table innstill add column if not exists IN_SHAREBOX_USER vc150;
alter table innstill add column if not exists IN_SHAREBOX_PASSWORD vc500;
alter table innstill add column if not exists IN_SHAREBOX_SESSION_ID vc500;
