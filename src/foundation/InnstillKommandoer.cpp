#include "foundation/InnstillKommandoer.h"

#include "foundation/Maindatamodule.h"
#include "foundation/frmInnstill.h"
#include "mainwindow/frmMain.h"
#include "platform/connection.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QSqlQuery>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <functional>

using platform::Connection;
using platform::Error;

namespace {

// Qt does not carry exceptions: every entry from a signal ends here.
void guardedCommand(const std::function<void()> &f)
{
    try {
        f();
    } catch (const platform::SilentAbort &) {
    } catch (const platform::Error &e) {
        platform::showError(e.message());
    } catch (const std::exception &e) {
        platform::showError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        platform::showError(QStringLiteral("Ukjent feil."));
    }
}

QString text(Connection &c, const QString &sql, const QVariantMap &params = {})
{
    return c.scalar(sql, params).toString();
}

// ---- roles

// The owner role of the shop's objects and the reading role of the vehicle register.
// Objects owned by a superuser go to an owner role of their own first: a login made a
// member of a superuser role could take on that role and with it every right of the
// server. No value from the user enters this block.
const char *kEierOgLeserSql = R"($mvx$
DECLARE
  eier_oid oid := (select c.relowner from pg_class c
                     join pg_namespace n on n.oid = c.relnamespace
                    where c.relname = 'innstill' and n.nspname = 'public');
  eier text;
  leser text := left(current_database(), 49) || '_motorvogn_les';
  register text;
  o record;
BEGIN
  IF eier_oid IS NULL THEN
    RAISE EXCEPTION 'Databasen har ingen innstillinger; den er ikke en Molvex-database.';
  END IF;
  IF (select rolsuper from pg_roles where oid = eier_oid) THEN
    eier := left(current_database(), 58) || '_eier';
    IF NOT EXISTS (select 1 from pg_roles where rolname = eier) THEN
      EXECUTE format('CREATE ROLE %I NOLOGIN', eier);
    END IF;
  ELSE
    eier := (select rolname from pg_roles where oid = eier_oid);
  END IF;

  -- Whatever a superuser owns in the shop's own schemas (not the extensions' members)
  -- goes to the owner role, so that every member can run the schema upgrade.
  IF (select rolsuper from pg_roles where rolname = current_user) THEN
    IF (select r.rolsuper from pg_database d join pg_roles r on r.oid = d.datdba
         where d.datname = current_database()) THEN
      EXECUTE format('ALTER DATABASE %I OWNER TO %I', current_database(), eier);
    END IF;
    FOR o IN select n.nspname from pg_namespace n join pg_roles r on r.oid = n.nspowner
              where r.rolsuper and n.nspname not like 'pg\_%' and n.nspname <> 'information_schema'
                and not exists (select 1 from pg_depend d where d.classid = 'pg_namespace'::regclass
                                   and d.objid = n.oid and d.deptype = 'e')
    LOOP
      EXECUTE format('ALTER SCHEMA %I OWNER TO %I', o.nspname, eier);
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
                                    ELSE 'TABLE' END, o.navn, eier);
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
                                    ELSE 'FUNCTION' END, o.navn, eier);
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
                     CASE o.typtype WHEN 'd' THEN 'DOMAIN' ELSE 'TYPE' END, o.navn, eier);
    END LOOP;
  ELSIF (select rolsuper from pg_roles where oid = eier_oid) THEN
    RAISE EXCEPTION 'Databasens tabeller eies av en superbruker; logg inn som superbruker.';
  END IF;

  -- The vehicle register: the schema the settings row names, else its standard name.
  register := (select lower(trim(in_motorvogndb)) from innstill limit 1);
  IF register IS NULL OR register = '' OR to_regnamespace(quote_ident(register)) IS NULL THEN
    register := 'motorvogndb';
  END IF;
  IF NOT EXISTS (select 1 from pg_roles where rolname = leser) THEN
    EXECUTE format('CREATE ROLE %I NOLOGIN', leser);
  END IF;
  IF to_regnamespace(quote_ident(register)) IS NOT NULL THEN
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO %I', register, leser);
    EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO %I', register, leser);
    EXECUTE format('ALTER DEFAULT PRIVILEGES FOR ROLE %I IN SCHEMA %I GRANT SELECT ON TABLES TO %I',
                   eier, register, leser);
  END IF;
  PERFORM set_config('molvex.eier', eier, true);
  PERFORM set_config('molvex.leser', leser, true);
END
$mvx$)";

QByteArray hmacSha256(const unsigned char *key, int keyLen, const char *data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), key, keyLen, reinterpret_cast<const unsigned char *>(data),
              strlen(data), out, &len))
        throw Error(QStringLiteral("Passordet kunne ikke krypteres."));
    return QByteArray(reinterpret_cast<const char *>(out), int(len));
}

IBankterminalZOppgjor *g_bankterminal = nullptr;
IDuellKasse *g_duell = nullptr;

class IngenBankterminal : public IBankterminalZOppgjor
{
public:
    void ZOppgjor(int) override
    {
        throw Error(QStringLiteral("Bankterminalen kan ikke nås fra denne maskinen."));
    }
    void Frigi(int) override {}
};

class IngenDuellKasse : public IDuellKasse
{
public:
    void NullstillToken() override {}
    QString GetValidDuellToken() override { return {}; }
    bool PostProductCategoriesAccounts(const QString &) override { return false; }
    bool UpdateProductCategoriesAccounts() override { return false; }
};

} // namespace

// ---------------------------------------------------------------- SQL logins

bool ErGyldigLoginNavn(const QString &s)
{
    for (const QChar ch : s) {
        const char16_t u = ch.unicode();
        const bool ok = u == u' ' || u == u'-' || u == u'.' || u == u'_' ||
                        (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') ||
                        (u >= u'a' && u <= u'z');
        if (!ok)
            return false;
    }
    return true;
}

QString ScramVerifier(const QString &password)
{
    // Passwords are plain ASCII here (ErGyldigLoginNavn), so SASLprep leaves them as
    // they are.
    const QByteArray pw = password.toUtf8();
    unsigned char salt[16];
    if (RAND_bytes(salt, sizeof salt) != 1)
        throw Error(QStringLiteral("Passordet kunne ikke krypteres."));
    constexpr int iterations = 4096;
    unsigned char salted[32];
    if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), salt, sizeof salt, iterations,
                          EVP_sha256(), sizeof salted, salted) != 1)
        throw Error(QStringLiteral("Passordet kunne ikke krypteres."));
    const QByteArray clientKey = hmacSha256(salted, sizeof salted, "Client Key");
    unsigned char storedKey[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char *>(clientKey.constData()),
           size_t(clientKey.size()), storedKey);
    const QByteArray serverKey = hmacSha256(salted, sizeof salted, "Server Key");
    OPENSSL_cleanse(salted, sizeof salted);
    return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
        .arg(iterations)
        .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(salt), sizeof salt)
                                     .toBase64()))
        .arg(QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(storedKey), sizeof storedKey).toBase64()))
        .arg(QString::fromLatin1(serverKey.toBase64()));
}

SqlLoginRoller OpprettSqlLogin(Connection &c, const QString &user, const QString &password)
{
    const QString verifier = ScramVerifier(password);
    platform::Transaction tx(c);
    c.execScript(QStringLiteral("DO ") + QString::fromUtf8(kEierOgLeserSql));
    SqlLoginRoller roller;
    roller.eier = text(c, QStringLiteral("select current_setting('molvex.eier')"));
    roller.leser = text(c, QStringLiteral("select current_setting('molvex.leser')"));

    const QVariant super = c.scalar(
        QStringLiteral("select rolsuper from pg_roles where rolname = :n"), {{"n", user}});
    if (super.isValid() && super.toBool())
        throw Error(QStringLiteral("Brukernavnet %1 tilhører en superbruker på serveren og kan "
                                   "ikke brukes som login i Molvex. Prøv med annet navn.")
                        .arg(user));
    if (user == roller.eier || user == roller.leser)
        throw Error(QStringLiteral("Brukernavnet inneholder ugyldige tegn! Kan ikke opprettes! "
                                   "Prøv med annet navn."));

    // The names and the verifier are quoted by the server; an existing role keeps
    // what it owns and gets the new password.
    const QVariantMap p{{"n", user}, {"p", verifier}, {"e", roller.eier}, {"l", roller.leser}};
    if (super.isValid())
        c.execScript(text(c, QStringLiteral("select format('ALTER ROLE %I WITH LOGIN INHERIT "
                                            "PASSWORD %L', :n::text, :p::text)"),
                          p));
    else
        c.execScript(text(c, QStringLiteral("select format('CREATE ROLE %I WITH LOGIN INHERIT "
                                            "NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION "
                                            "PASSWORD %L', :n::text, :p::text)"),
                          p));
    c.execScript(text(c, QStringLiteral("select format('GRANT %I TO %I', :e::text, :n::text)"), p));
    c.execScript(text(c, QStringLiteral("select format('GRANT %I TO %I', :l::text, :n::text)"), p));
    // Sessions of the login act as the owner role, so that whatever its schema upgrade
    // creates belongs to the owner role too and stays in reach of every other login.
    c.execScript(text(c,
                      QStringLiteral("select format('ALTER ROLE %I IN DATABASE %I SET role = %L', "
                                     ":n::text, current_database(), :e::text)"),
                      p));
    tx.commit();
    return roller;
}

void LagSqlLogin(Connection &c)
{
    // The counterpart of "sa": only a superuser may make logins.
    if (!c.scalar(QStringLiteral("select rolsuper from pg_roles where rolname = current_user"))
             .toBool())
        throw Error(QStringLiteral("Du må være logget inn med brukerkode sa (system "
                                   "administrator) for og opprette nye brukere på Sql-Serveren!"));
    QString user;
    if (!platform::prompts().inputText(
            QStringLiteral("Opprett ny login på Sql-server"),
            QStringLiteral("Oppgi brukernavn (kun bokstaver fra a til z og/eller tall fra 0 til 9"),
            user, false))
        return;
    if (!ErGyldigLoginNavn(user))
        throw Error(QStringLiteral(
            "Brukernavnet inneholder ugyldige tegn! Kan ikke opprettes! Prøv med annet navn."));
    // A name of blanks alone would make a role nobody can type.
    if (user.trimmed().isEmpty())
        throw Error(QStringLiteral("Brukernavn kan ikke være blankt!"));
    QString password;
    if (!platform::prompts().inputText(
            QStringLiteral("Angi pasord for ny login på Sql-server"),
            QStringLiteral("Oppgi passord (kun bokstaver fra a til z og/eller tall fra 0 til 9"),
            password, true))
        return;
    if (!ErGyldigLoginNavn(password))
        throw Error(QStringLiteral(
            "Passord inneholder ugyldige tegn! Kan ikke opprettes! Prøv med annet navn."));
    if (password.isEmpty())
        throw Error(QStringLiteral("Passordet kan ikke være blankt!"));
    OpprettSqlLogin(c, user, password);
    platform::showInformation(
        QStringLiteral("Ny login er opprettet. Logg ut av Molvex, logg in med ny login, og knytt "
                       "ny login med rett ansatt via knappen \"Mitt sql navn...\""));
}

// ---------------------------------------------------------------- external till

bool HarUoppgjortKontantsalg(Connection &c)
{
    return c
        .scalar(QStringLiteral(
            "select exists (select 1 from ordre o where o.or_status in (4, 5) and o.or_op_id is "
            "null and exists (select 1 from betaling b where b.be_or_id = o.or_id and "
            "(b.be_bf_id < 7 or b.be_bf_id > 99) and b.be_op_id = 0))"))
        .toBool();
}

bool KanBytteKassasystem(Connection &c, int i)
{
    if (i <= 0 || !HarUoppgjortKontantsalg(c))
        return true;
    platform::prompts().message(
        platform::MessageKind::Error,
        QStringLiteral("Det ligger kontantsalg i Molvex som ikke er tatt oppgjør på.\rDu må ta "
                       "oppgjør i Molvex på alt eksisterende kontantsalg før du kan bytte over "
                       "til ekstern integrert kasse!"),
        platform::Button::Ok, platform::Button::Ok,
        QStringLiteral("Kan ikke bytte til integrert kasse"));
    return false;
}

// ---------------------------------------------------------------- terminal, Duell

IBankterminalZOppgjor::~IBankterminalZOppgjor() = default;

IBankterminalZOppgjor &bankterminal()
{
    static IngenBankterminal ingen;
    return g_bankterminal ? *g_bankterminal : ingen;
}

void setBankterminal(IBankterminalZOppgjor *t)
{
    g_bankterminal = t;
}

void AvstemBankterminal(int type)
{
    if (type < 1 || type > 4)
        return;
    IBankterminalZOppgjor &t = bankterminal();
    t.ZOppgjor(type);
    // Point and PayPoint are opened for the report alone; the Baxi terminals stay open.
    if (type == 1 || type == 2)
        t.Frigi(type);
}

IDuellKasse::~IDuellKasse() = default;

IDuellKasse &duellKasse()
{
    static IngenDuellKasse ingen;
    return g_duell ? *g_duell : ingen;
}

void setDuellKasse(IDuellKasse *k)
{
    g_duell = k;
}

// ---------------------------------------------------------------- the window's buttons

namespace {

Connection &db()
{
    if (!Maindatamodule || !Maindatamodule->dbMain)
        throw Error(QStringLiteral("Ingen forbindelse til databasen."));
    return *Maindatamodule->dbMain;
}

void connectButton(TfrmInnstill &w, const char *name, std::function<void()> handler)
{
    if (auto *b = w.findChild<QAbstractButton *>(QString::fromLatin1(name)))
        QObject::connect(b, &QAbstractButton::clicked, &w,
                         [h = std::move(handler)] { guardedCommand(h); });
}

void connectAction(TfrmInnstill &w, const char *name, std::function<void()> handler)
{
    if (auto *a = w.findChild<QAction *>(QString::fromLatin1(name)))
        QObject::connect(a, &QAction::triggered, &w,
                         [h = std::move(handler)] { guardedCommand(h); });
}

int innstillInt(const char *column)
{
    if (!Maindatamodule || !Maindatamodule->tblInnstill)
        return 0;
    return Maindatamodule->tblInnstill->fieldByName(QString::fromLatin1(column)).asInteger();
}

void rgKassasystemClick(TfrmInnstill &w, QComboBox *box, int i)
{
    if (!KanBytteKassasystem(db(), i)) {
        platform::Table *t = Maindatamodule->tblInnstill;
        if (t->isEditing())
            t->cancel();
        const QSignalBlocker block(box);
        box->setCurrentIndex(box->findData(innstillInt("IN_KASSASYSTEM")) >= 0
                                 ? box->findData(innstillInt("IN_KASSASYSTEM"))
                                 : innstillInt("IN_KASSASYSTEM"));
        return;
    }
    for (const char *name : {"gbDuell", "lDuell"})
        if (auto *g = w.findChild<QWidget *>(QString::fromLatin1(name)))
            g->setVisible(i == 1);
    if (frmMain)
        frmMain->EksternKasseType = i;
}

} // namespace

void installInnstillKommandoer(TfrmInnstill &w)
{
    namespace N = InnstillKommandoNavn;
    connectButton(w, N::LagSqlLogin, [] { LagSqlLogin(db()); });
    connectButton(w, N::AvstemBankterminal,
                  [] { AvstemBankterminal(innstillInt("IN_BANKTERMINAL")); });
    if (auto *box = w.findChild<QComboBox *>(QString::fromLatin1(N::Kassasystem)))
        QObject::connect(box, &QComboBox::activated, &w, [&w, box](int i) {
            guardedCommand([&] {
                const QVariant data = box->itemData(i);
                rgKassasystemClick(w, box, data.isValid() ? data.toInt() : i);
            });
        });
    connectAction(w, N::LesInnSentralRabatt, [] {});
}
