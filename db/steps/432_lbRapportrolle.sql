-- The role a print form's own SQL runs under: it may read the shop's tables and views and
-- nothing else (no server files, no functions kept for superusers). Made where the login
-- may make roles; elsewhere the server's administrator makes it and grants it to the logins.
DO $mvx$
DECLARE
  s record;
BEGIN
  IF NOT EXISTS (select 1 from pg_roles where rolname = 'molvex_rapport')
     AND (select rolsuper or rolcreaterole from pg_roles where rolname = current_user) THEN
    CREATE ROLE molvex_rapport NOLOGIN;
  END IF;
  IF EXISTS (select 1 from pg_roles where rolname = 'molvex_rapport') THEN
    FOR s IN select nspname from pg_namespace
              where nspname not like 'pg\_%' and nspname <> 'information_schema'
                and has_schema_privilege(oid, 'USAGE')
    LOOP
      EXECUTE format('GRANT USAGE ON SCHEMA %I TO molvex_rapport', s.nspname);
      EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO molvex_rapport', s.nspname);
      -- nextval() is then refused by the read-only transaction, as a write.
      EXECUTE format('GRANT USAGE ON ALL SEQUENCES IN SCHEMA %I TO molvex_rapport', s.nspname);
    END LOOP;
    ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT SELECT ON TABLES TO molvex_rapport;
    ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT USAGE ON SEQUENCES TO molvex_rapport;
    IF NOT pg_has_role(current_user, 'molvex_rapport', 'MEMBER')
       AND (select rolsuper or rolcreaterole from pg_roles where rolname = current_user) THEN
      GRANT molvex_rapport TO CURRENT_USER;
    END IF;
  END IF;
END
$mvx$;
