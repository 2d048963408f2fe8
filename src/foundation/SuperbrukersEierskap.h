#pragma once

// The part of a PL/pgSQL block that gives whatever a superuser owns in the shop's own
// schemas (the database, schemas, relations, functions and types; not the members of an
// extension nor a serial column's own sequence) to the role named by the block's
// variable `mottaker`, setting the block's `endret` at each change. The block declares
// `mottaker text`, `endret boolean` and `o record`. No value from a user enters it.
inline constexpr const char *kGiSuperbrukersEierskapSql = R"(
  IF (select r.rolsuper from pg_database d join pg_roles r on r.oid = d.datdba
       where d.datname = current_database()) THEN
    EXECUTE format('ALTER DATABASE %I OWNER TO %I', current_database(), mottaker);
    endret := true;
  END IF;
  FOR o IN select n.nspname from pg_namespace n join pg_roles r on r.oid = n.nspowner
            where r.rolsuper and n.nspname not like 'pg\_%' and n.nspname <> 'information_schema'
              and not exists (select 1 from pg_depend d where d.classid = 'pg_namespace'::regclass
                                 and d.objid = n.oid and d.deptype = 'e')
  LOOP
    EXECUTE format('ALTER SCHEMA %I OWNER TO %I', o.nspname, mottaker);
    endret := true;
  END LOOP;
  FOR o IN select c.oid::regclass::text as navn, c.relkind
             from pg_class c join pg_namespace n on n.oid = c.relnamespace
             join pg_roles r on r.oid = c.relowner
            where r.rolsuper and c.relkind in ('r', 'p', 'v', 'm', 'f', 'S')
              and n.nspname not like 'pg\_%' and n.nspname <> 'information_schema'
              and not exists (select 1 from pg_depend d
                               where d.classid = 'pg_class'::regclass and d.objid = c.oid
                                 and (d.deptype = 'e'
                                      or (c.relkind = 'S' and d.deptype in ('a', 'i'))))
  LOOP
    EXECUTE format('ALTER %s %s OWNER TO %I',
                   CASE o.relkind WHEN 'v' THEN 'VIEW' WHEN 'm' THEN 'MATERIALIZED VIEW'
                                  WHEN 'f' THEN 'FOREIGN TABLE' WHEN 'S' THEN 'SEQUENCE'
                                  ELSE 'TABLE' END, o.navn, mottaker);
    endret := true;
  END LOOP;
  FOR o IN select p.oid::regprocedure::text as navn, p.prokind
             from pg_proc p join pg_namespace n on n.oid = p.pronamespace
             join pg_roles r on r.oid = p.proowner
            where r.rolsuper and n.nspname not like 'pg\_%' and n.nspname <> 'information_schema'
              and not exists (select 1 from pg_depend d where d.classid = 'pg_proc'::regclass
                                 and d.objid = p.oid and d.deptype = 'e')
  LOOP
    EXECUTE format('ALTER %s %s OWNER TO %I',
                   CASE o.prokind WHEN 'a' THEN 'AGGREGATE' WHEN 'p' THEN 'PROCEDURE'
                                  ELSE 'FUNCTION' END, o.navn, mottaker);
    endret := true;
  END LOOP;
  FOR o IN select t.oid::regtype::text as navn, t.typtype
             from pg_type t join pg_namespace n on n.oid = t.typnamespace
             join pg_roles r on r.oid = t.typowner
            where r.rolsuper and t.typtype in ('d', 'e', 'r', 'c')
              and (t.typtype <> 'c' or (select c.relkind from pg_class c where c.oid = t.typrelid) = 'c')
              and n.nspname not like 'pg\_%' and n.nspname <> 'information_schema'
              and not exists (select 1 from pg_depend d where d.classid = 'pg_type'::regclass
                                 and d.objid = t.oid and d.deptype = 'e')
  LOOP
    EXECUTE format('ALTER %s %s OWNER TO %I',
                   CASE o.typtype WHEN 'd' THEN 'DOMAIN' ELSE 'TYPE' END, o.navn, mottaker);
    endret := true;
  END LOOP;
)";
