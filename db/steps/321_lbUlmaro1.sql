-- Employees signed in with their code, one row per session.
create table if not exists innlogget_ansatt (
  IA_AN_ID int not null,
  IA_DOMAIN_USER vc100 not null,
  IA_LOGIN_TIME timestamp not null
);
alter table innstill add column if not exists IN_ANT_SEK_AUTOUTLOGGING int default 30;
update innstill set IN_ANT_SEK_AUTOUTLOGGING = 30 where IN_ANT_SEK_AUTOUTLOGGING is null;
