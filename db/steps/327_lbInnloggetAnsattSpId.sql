alter table innlogget_ansatt add column if not exists IA_SPID int;
