alter table innstill add column if not exists IN_BIZNODE_DM_URL vc150;
alter table innstill add column if not exists IN_BIZNODE_DM_USER vc50;
alter table innstill add column if not exists IN_BIZNODE_DM_PASSWORD vc500;
alter table innstill add column if not exists IN_BIZNODE_DM_MIN_CREDIT int;
alter table innstill add column if not exists IN_BIZNODE_DM_MANUALCHECK_MAIL vc150;
