#include "foundation/LokalInnlogging.h"

#include "foundation/InnstillKommandoer.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/report/report.h"

#include <openssl/rand.h>

namespace LokalInnlogging {

namespace {

// What a superuser owns in the shop's own schemas (not the members of an extension) goes
// to the login role; a shop whose tables belong to an owner role of its own (the SQL
// logins' owner role) makes the login a member of it. No value from a user enters this.
const char *kOverTaSql = R"($mvx$
DECLARE
  rolle text := current_setting('molvex.rolle');
  eier_oid oid := (select c.relowner from pg_class c
                     join pg_namespace n on n.oid = c.relnamespace
                    where c.relname = 'innstill' and n.nspname = 'public');
  endret boolean := false;
  o record;
BEGIN
  IF eier_oid IS NULL THEN
    RAISE EXCEPTION 'Databasen har ingen innstillinger; den er ikke en Molvex-database.';
  END IF;
  IF (select r.rolsuper from pg_database d join pg_roles r on r.oid = d.datdba
       where d.datname = current_database()) THEN
    EXECUTE format('ALTER DATABASE %I OWNER TO %I', current_database(), rolle);
    endret := true;
  END IF;
  FOR o IN select n.nspname from pg_namespace n join pg_roles r on r.oid = n.nspowner
            where r.rolsuper and n.nspname not like 'pg\_%' and n.nspname <> 'information_schema'
              and not exists (select 1 from pg_depend d where d.classid = 'pg_namespace'::regclass
                                 and d.objid = n.oid and d.deptype = 'e')
  LOOP
    EXECUTE format('ALTER SCHEMA %I OWNER TO %I', o.nspname, rolle);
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
                                  ELSE 'TABLE' END, o.navn, rolle);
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
                                  ELSE 'FUNCTION' END, o.navn, rolle);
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
                   CASE o.typtype WHEN 'd' THEN 'DOMAIN' ELSE 'TYPE' END, o.navn, rolle);
    endret := true;
  END LOOP;
  IF NOT (select rolsuper from pg_roles where oid = eier_oid)
     AND (select rolname from pg_roles where oid = eier_oid) <> rolle
     AND NOT pg_has_role(rolle, eier_oid, 'MEMBER') THEN
    EXECUTE format('GRANT %I TO %I', (select rolname from pg_roles where oid = eier_oid), rolle);
    endret := true;
  END IF;
  IF endret THEN
    RAISE LOG 'Molvex: databasen % er overtatt av innloggingen %', current_database(), rolle;
  END IF;
  PERFORM set_config('molvex.overtatt', endret::text, true);
END
$mvx$)";

// The print forms' reading role: every table and view of the shop's schemas, nothing
// more; tables the owner makes later too.
const char *kRapportSql = R"($mvx$
DECLARE
  rapport text := current_setting('molvex.rapport');
  eier text := coalesce(nullif(current_setting('molvex.rolle', true), ''), current_user);
  s record;
BEGIN
  IF NOT EXISTS (select 1 from pg_roles where rolname = rapport) THEN
    RETURN;
  END IF;
  FOR s IN select nspname from pg_namespace
            where nspname not like 'pg\_%' and nspname <> 'information_schema'
              and has_schema_privilege(oid, 'USAGE')
  LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO %I', s.nspname, rapport);
    EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO %I', s.nspname, rapport);
    -- nextval() is then refused by the read-only transaction, as a write.
    EXECUTE format('GRANT USAGE ON ALL SEQUENCES IN SCHEMA %I TO %I', s.nspname, rapport);
  END LOOP;
  EXECUTE format('ALTER DEFAULT PRIVILEGES FOR ROLE %I IN SCHEMA public GRANT SELECT ON TABLES TO %I',
                 eier, rapport);
  EXECUTE format('ALTER DEFAULT PRIVILEGES FOR ROLE %I IN SCHEMA public GRANT USAGE ON SEQUENCES TO %I',
                 eier, rapport);
END
$mvx$)";

QString nyttPassord()
{
    unsigned char bytes[24];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw platform::Error(QStringLiteral("Klarte ikke å lage et passord for innloggingen."));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes)
                                   .toBase64(QByteArray::Base64UrlEncoding |
                                             QByteArray::OmitTrailingEquals));
}

QString text(platform::Connection &c, const QString &sql, const QVariantMap &params)
{
    return c.scalar(sql, params).toString();
}

} // namespace

QString Rolle()
{
    return QStringLiteral("molvex_butikk");
}

QString Rapportrolle()
{
    return platform::report::Report::readingRole();
}

void GiRapportrettigheter(platform::Connection &c)
{
    platform::Transaction tx(c);
    c.scalar(QStringLiteral("select set_config('molvex.rapport', :r, true)"),
             {{QStringLiteral("r"), Rapportrolle()}});
    c.execScript(QStringLiteral("DO ") + QString::fromUtf8(kRapportSql));
    tx.commit();
}

bool ErLokalServer(const QString &server)
{
    const QString s = server.trimmed();
    return s.isEmpty() || s.compare(QLatin1String("(lokal)"), Qt::CaseInsensitive) == 0 ||
           s.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0;
}

Innlogging OpprettRolle(platform::Connection &admin)
{
    Innlogging login{Rolle(), nyttPassord()};
    const QVariantMap p{{QStringLiteral("n"), login.bruker},
                        {QStringLiteral("r"), Rapportrolle()},
                        {QStringLiteral("p"), ScramVerifier(login.passord)}};
    platform::Transaction tx(admin);
    const bool finnes =
        admin.scalar(QStringLiteral("select count(*) from pg_roles where rolname = :n"), p).toInt() >
        0;
    // The names are quoted by the server; a role that is there keeps what it owns.
    admin.execScript(text(admin,
                          finnes ? QStringLiteral("select format('ALTER ROLE %I WITH LOGIN INHERIT "
                                                  "NOSUPERUSER CREATEDB NOCREATEROLE "
                                                  "NOREPLICATION NOBYPASSRLS PASSWORD %L', "
                                                  ":n::text, :p::text)")
                                 : QStringLiteral("select format('CREATE ROLE %I WITH LOGIN INHERIT "
                                                  "NOSUPERUSER CREATEDB NOCREATEROLE "
                                                  "NOREPLICATION NOBYPASSRLS PASSWORD %L', "
                                                  ":n::text, :p::text)"),
                          p));
    if (admin.scalar(QStringLiteral("select count(*) from pg_roles where rolname = :r"), p)
            .toInt() == 0)
        admin.execScript(
            text(admin, QStringLiteral("select format('CREATE ROLE %I NOLOGIN', :r::text)"), p));
    admin.execScript(text(admin, QStringLiteral("select format('GRANT %I TO %I', :r::text, :n::text)"), p));
    tx.commit();
    return login;
}

bool OverTaDatabase(platform::Connection &admin, const QString &rolle)
{
    platform::Transaction tx(admin);
    admin.scalar(QStringLiteral("select set_config('molvex.rolle', :n, true), "
                                "set_config('molvex.rapport', :r, true)"),
                 {{QStringLiteral("n"), rolle}, {QStringLiteral("r"), Rapportrolle()}});
    admin.execScript(QStringLiteral("DO ") + QString::fromUtf8(kOverTaSql));
    admin.execScript(QStringLiteral("DO ") + QString::fromUtf8(kRapportSql));
    const bool endret =
        admin.scalar(QStringLiteral("select current_setting('molvex.overtatt')")).toString() ==
        QLatin1String("true");
    tx.commit();
    return endret;
}

} // namespace LokalInnlogging
