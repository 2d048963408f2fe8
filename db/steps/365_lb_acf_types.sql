-- Lists of keys carried into a statement.
DROP TYPE IF EXISTS acf_IntList;
CREATE TYPE acf_IntList AS (Id int);
DROP TYPE IF EXISTS acf_StringList;
CREATE TYPE acf_StringList AS (Id vc255);
