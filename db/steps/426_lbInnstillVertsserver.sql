-- The database server of the maker's hosting, whose vehicle register is kept there: on
-- it the windows do not fetch vehicles into the local register. Empty: always fetch.
alter table innstill add column if not exists IN_VERTSSERVER text;
