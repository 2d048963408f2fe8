/*
 * Creates the database roles of a workstation's own PostgreSQL server and keeps their rights in
 * order. OpprettRolle makes or renews the login role and the reading role, OverTaDatabase hands a
 * shop database to the login, and the two report functions renew the reading role's rights or only
 * its column limits. A DO block takes no parameters, so values reach it through transaction-local
 * molvex.* settings; each set_config and the scripts that read it must therefore share one
 * transaction.
 */
#include "foundation/LokalInnlogging.h"

#include "foundation/InnstillKolonner.h"
#include "foundation/InnstillKommandoer.h"
#include "foundation/SuperbrukersEierskap.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/report/report.h"

#include <openssl/rand.h>

namespace LokalInnlogging {

namespace {

// What a superuser owns in the shop's own schemas (not the members of an extension) goes
// to the login role; a shop whose tables belong to an owner role of its own (the SQL
// logins' owner role) makes the login a member of it. No value from a user enters this.
const char *kOverTaForSql = R"($mvx$
DECLARE
  rolle text := current_setting('molvex.rolle');
  mottaker text := rolle;
  eier_oid oid := (select c.relowner from pg_class c
                     join pg_namespace n on n.oid = c.relnamespace
                    where c.relname = 'innstill' and n.nspname = 'public');
  endret boolean := false;
  o record;
BEGIN
  IF eier_oid IS NULL THEN
    RAISE EXCEPTION 'Databasen har ingen innstillinger; den er ikke en Molvex-database.';
  END IF;
)";
// Closes the block that kOverTaForSql opens. An owner of innstill that is neither a superuser nor
// the login role keeps its tables, and the login becomes its member unless it is one already.
// eier_oid was read before any transfer, so a superuser who owned the table gets no such grant.
// The outcome leaves the block as the setting molvex.overtatt, 'true' or 'false'.
const char *kOverTaEtterSql = R"(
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

// The reading role reads no credential: of a table with a column that holds one (by its
// name, or the settings row's protected columns in `molvex.hemmelige`), it gets the other
// columns only. Nothing is changed where that already holds, so that every login can run
// it; a column added later is granted then. Tables the connection's role may not grant
// on are left as they are.
const char *kRapportKolonnerSql = R"($mvx$
DECLARE
  rapport text := current_setting('molvex.rapport');
  hemmelige text[] := string_to_array(lower(current_setting('molvex.hemmelige')), ',');
  t record;
  k record;
BEGIN
  IF NOT EXISTS (select 1 from pg_roles where rolname = rapport) THEN
    RETURN;
  END IF;
  FOR t IN select c.oid, c.oid::regclass::text as navn
             from pg_class c join pg_namespace n on n.oid = c.relnamespace
            where c.relkind in ('r', 'p', 'v', 'm', 'f')
              and n.nspname not like 'pg\_%' and n.nspname <> 'information_schema'
              and pg_has_role(current_user, c.relowner, 'USAGE')
              and exists (select 1 from pg_attribute a
                           where a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped
                             and (a.attname ~* 'passord|password|secret|token|nokkel|apikey|api_key'
                                  or (c.relname = 'innstill' and lower(a.attname) = any (hemmelige))))
  LOOP
    IF has_table_privilege(rapport, t.oid, 'SELECT') THEN
      EXECUTE format('REVOKE SELECT ON %s FROM %I', t.navn, rapport);
    END IF;
    FOR k IN select a.attname from pg_attribute a
              where a.attrelid = t.oid and a.attnum > 0 and not a.attisdropped
                and not (a.attname ~* 'passord|password|secret|token|nokkel|apikey|api_key'
                         or (t.navn ~ '(^|\.)innstill$' and lower(a.attname) = any (hemmelige)))
                and not has_column_privilege(rapport, t.oid, a.attnum, 'SELECT')
    LOOP
      EXECUTE format('GRANT SELECT (%I) ON %s TO %I', k.attname, t.navn, rapport);
    END LOOP;
    FOR k IN select a.attname from pg_attribute a
              where a.attrelid = t.oid and a.attnum > 0 and not a.attisdropped
                and (a.attname ~* 'passord|password|secret|token|nokkel|apikey|api_key'
                     or (t.navn ~ '(^|\.)innstill$' and lower(a.attname) = any (hemmelige)))
                and has_column_privilege(rapport, t.oid, a.attnum, 'SELECT')
    LOOP
      EXECUTE format('REVOKE SELECT (%I) ON %s FROM %I', k.attname, t.navn, rapport);
    END LOOP;
  END LOOP;
END
$mvx$)";

// Gives the protected columns as one string, since a setting holds only text. The SQL lower-cases
// it and splits it at the commas, so a column name must not contain one.
QString hemmeligeInnstillinger()
{
#define MOLVEX_VERDI(k)
#define MOLVEX_HEMMELIG(k) QStringLiteral(#k),
    static const QStringList hemmelige{MOLVEX_INNSTILL_KOLONNER(MOLVEX_VERDI, MOLVEX_HEMMELIG)};
#undef MOLVEX_VERDI
#undef MOLVEX_HEMMELIG
    return hemmelige.join(QLatin1Char(','));
}

// 24 random bytes become 32 base64url characters (24 / 3 * 4): letters, digits, '-' and '_'.
QString nyttPassord()
{
    unsigned char bytes[24];
    // Throws before the buffer is used, so a failed generator never yields a password.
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

// The report module holds the name, so the grants made here follow it.
QString Rapportrolle()
{
    return platform::report::Report::readingRole();
}

// The order of the two scripts matters: the first grants SELECT on whole tables, credential
// columns included, and the second narrows that again. One transaction keeps other sessions from
// seeing the wide grant in between.
void GiRapportrettigheter(platform::Connection &c)
{
    platform::Transaction tx(c);
    // molvex.rolle is not set here, so kRapportSql takes current_user as the owner whose later
    // tables the reading role may read.
    c.scalar(QStringLiteral("select set_config('molvex.rapport', :r, true), "
                            "set_config('molvex.hemmelige', :h, true)"),
             {{QStringLiteral("r"), Rapportrolle()}, {QStringLiteral("h"), hemmeligeInnstillinger()}});
    c.execScript(QStringLiteral("DO ") + QString::fromUtf8(kRapportSql));
    c.execScript(QStringLiteral("DO ") + QString::fromUtf8(kRapportKolonnerSql));
    tx.commit();
}

// Runs the column step alone. For a table with id, navn and api_key it revokes a table-wide
// SELECT, then grants id and navn one by one; the table-wide right has to go first, because a
// column revoke does not cut into it. On the next run the privilege checks find this in place and
// no statement is executed.
void BegrensRapportrollen(platform::Connection &c)
{
    platform::Transaction tx(c);
    c.scalar(QStringLiteral("select set_config('molvex.rapport', :r, true), "
                            "set_config('molvex.hemmelige', :h, true)"),
             {{QStringLiteral("r"), Rapportrolle()}, {QStringLiteral("h"), hemmeligeInnstillinger()}});
    c.execScript(QStringLiteral("DO ") + QString::fromUtf8(kRapportKolonnerSql));
    tx.commit();
}

// Accepts the same spellings that TMaindatamodule::ApplyServerName sends to the workstation's
// server, so the two must change together. A socket path or localhost gives false.
bool ErLokalServer(const QString &server)
{
    const QString s = server.trimmed();
    return s.isEmpty() || s.compare(QLatin1String("(lokal)"), Qt::CaseInsensitive) == 0 ||
           s.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0;
}

// Each call sets a new password, so a login kept from an earlier call stops working. The server
// gets only the verifier; the returned struct is the caller's one chance to store the password in
// clear.
Innlogging OpprettRolle(platform::Connection &admin)
{
    Innlogging login{Rolle(), nyttPassord()};
    const QVariantMap p{{QStringLiteral("n"), login.bruker},
                        {QStringLiteral("r"), Rapportrolle()},
                        {QStringLiteral("p"), ScramVerifier(login.passord)}};
    // Role changes are transactional in PostgreSQL, so a failure below leaves neither a half-made
    // login nor a changed password.
    platform::Transaction tx(admin);
    // CREATE ROLE fails on an existing name and has no IF NOT EXISTS form, so the count chooses
    // between ALTER and CREATE. Both state the same attributes; an existing role thus loses extras
    // such as SUPERUSER.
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
    // The reading role gets no login of its own and is reached through the membership granted
    // next.
    if (admin.scalar(QStringLiteral("select count(*) from pg_roles where rolname = :r"), p)
            .toInt() == 0)
        admin.execScript(
            text(admin, QStringLiteral("select format('CREATE ROLE %I NOLOGIN', :r::text)"), p));
    // Membership lets the login switch to the reading role with SET ROLE. Repeating the grant for
    // a member gives just a notice, so no check is needed.
    admin.execScript(text(admin, QStringLiteral("select format('GRANT %I TO %I', :r::text, :n::text)"), p));
    tx.commit();
    return login;
}

// The result tells whether ownership or membership changed, not whether reading rights did; those
// are renewed on each call.
bool OverTaDatabase(platform::Connection &admin, const QString &rolle)
{
    platform::Transaction tx(admin);
    // Naming the login role here makes kRapportSql set default privileges for the tables that role
    // creates, not for those of the administrator running this.
    admin.scalar(QStringLiteral("select set_config('molvex.rolle', :n, true), "
                                "set_config('molvex.rapport', :r, true), "
                                "set_config('molvex.hemmelige', :h, true)"),
                 {{QStringLiteral("n"), rolle},
                  {QStringLiteral("r"), Rapportrolle()},
                  {QStringLiteral("h"), hemmeligeInnstillinger()}});
    // The three pieces form a single DO statement: the $mvx$ quote opens in the first and closes
    // in the last, and the middle one can use the variables declared at the top.
    admin.execScript(QStringLiteral("DO ") + QString::fromUtf8(kOverTaForSql) +
                     QString::fromUtf8(kGiSuperbrukersEierskapSql) +
                     QString::fromUtf8(kOverTaEtterSql));
    admin.execScript(QStringLiteral("DO ") + QString::fromUtf8(kRapportSql));
    admin.execScript(QStringLiteral("DO ") + QString::fromUtf8(kRapportKolonnerSql));
    // Must be read before the commit, since the block set it for this transaction only.
    const bool endret =
        admin.scalar(QStringLiteral("select current_setting('molvex.overtatt')")).toString() ==
        QLatin1String("true");
    tx.commit();
    return endret;
}

} // namespace LokalInnlogging
