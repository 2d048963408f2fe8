/*
 * Carries out the commands of the settings window: database logins, terminal settlement,
 * head-office discounts, item-group updates, message texts, Michelin files and the Bilvision and
 * Duell tests. installInnstillKommandoer ties the window's buttons, actions and till selector to
 * small handlers, which take the connection, current row and settings from the global modules and
 * hand them to functions that get their input as arguments. Several of those ask the user first
 * and return quietly on a no; they throw Error when they cannot go on. The terminal and the till
 * can be swapped through two setters.
 */
#include "foundation/InnstillKommandoer.h"
#include "foundation/SuperbrukersEierskap.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Endringsliste.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Innstill.h"
#include "foundation/KjedeMaster.h"
#include "foundation/Maindatamodule.h"
#include "foundation/frmInnstill.h"
#include "services/DuellKasse.h"
#include "platform/connection.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"

#include "articles/VareDatamodule.h"
#include "foundation/InnstillKommandoBeskjedoppsett.h"
#include "platform/data/query.h"
#include "platform/launcher.h"

#include "platform/installation.h"
#include "platform/net/httpclient.h"
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTextBrowser>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using platform::Connection;
using platform::Error;

namespace {

QString text(Connection &c, const QString &sql, const QVariantMap &params = {})
{
    return c.scalar(sql, params).toString();
}

// ---- roles

// The owner role of the shop's objects and the reading role of the vehicle register.
// Objects owned by a superuser go to an owner role of their own first: a login made a
// member of a superuser role could take on that role and with it every right of the
// server. No value from the user enters this block.
const char *kEierOgLeserForSql = R"($mvx$
DECLARE
  eier_oid oid := (select c.relowner from pg_class c
                     join pg_namespace n on n.oid = c.relnamespace
                    where c.relname = 'innstill' and n.nspname = 'public');
  eier text;
  leser text := left(current_database(), 49) || '_motorvogn_les';
  register text;
  mottaker text;
  endret boolean := false;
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
    mottaker := eier;
)";
// Closes the block opened in kEierOgLeserForSql: the IF for a superuser session is still open
// there, and kGiSuperbrukersEierskapSql is put between the two as its body. The last argument true
// makes both set_config values last only until the transaction ends.
const char *kEierOgLeserEtterSql = R"(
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

// Null until a setter is called. Nothing here deletes these objects, so whoever registers one
// keeps it alive until it is replaced or taken back with null.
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

} // namespace

// ---------------------------------------------------------------- SQL logins

bool ErGyldigLoginNavn(const QString &s)
{
    // An empty text passes, because no character fails the test; callers that need content check
    // for it themselves. Letters beyond A to Z, such as æ, ø and å, are refused.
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

// Turns a password into the form PostgreSQL stores for SCRAM logins: a random salt, PBKDF2 over
// the password, then one hashed and one plain key derived from that. The server accepts such a
// text as an already hashed password, so the clear password stays out of the SQL statement.
QString ScramVerifier(const QString &password)
{
    // Passwords are plain ASCII here (ErGyldigLoginNavn), so SASLprep leaves them as
    // they are.
    const QByteArray pw = password.toUtf8();
    unsigned char salt[16];
    // The salt is new at each call, so the same password gives a different verifier each time and
    // equal passwords cannot be found by comparing verifiers.
    if (RAND_bytes(salt, sizeof salt) != 1)
        throw Error(QStringLiteral("Passordet kunne ikke krypteres."));
    // The count is written into the verifier as well, because a login must repeat the same number
    // of rounds to reach the same keys.
    constexpr int iterations = 4096;
    unsigned char salted[32];
    if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), salt, sizeof salt, iterations,
                          EVP_sha256(), sizeof salted, salted) != 1)
        throw Error(QStringLiteral("Passordet kunne ikke krypteres."));
    const QByteArray clientKey = hmacSha256(salted, sizeof salted, "Client Key");
    unsigned char storedKey[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char *>(clientKey.constData()), size_t(clientKey.size()),
           storedKey);
    const QByteArray serverKey = hmacSha256(salted, sizeof salted, "Server Key");
    OPENSSL_cleanse(salted, sizeof salted);
    return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
        .arg(iterations)
        .arg(QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(salt), sizeof salt).toBase64()))
        .arg(QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(storedKey), sizeof storedKey).toBase64()))
        .arg(QString::fromLatin1(serverKey.toBase64()));
}

// Makes or updates a login that works through two group roles, the owner of the shop's objects and
// the reader of the vehicle register, and returns their names. Roles, grants and ownership changes
// share one transaction, so a throw at a later step leaves the server as it was.
SqlLoginRoller OpprettSqlLogin(Connection &c, const QString &user, const QString &password)
{
    // Done before the transaction opens, so that the slow key derivation holds no locks and a
    // failure in it touches nothing in the database.
    const QString verifier = ScramVerifier(password);
    platform::Transaction tx(c);
    // The three texts form one DO statement and must keep this order. The role names it makes fit
    // PostgreSQL's 63-byte limit: 49 characters of the database name plus the 14 of
    // _motorvogn_les, or 58 plus the 5 of _eier, in plain ASCII.
    c.execScript(QStringLiteral("DO ") + QString::fromUtf8(kEierOgLeserForSql) +
                 QString::fromUtf8(kGiSuperbrukersEierskapSql) +
                 QString::fromUtf8(kEierOgLeserEtterSql));
    SqlLoginRoller roller;
    // A DO block returns no rows, so the names come back through the settings it made. They must
    // be read inside this transaction, since they are gone after the commit.
    roller.eier = text(c, QStringLiteral("select current_setting('molvex.eier')"));
    roller.leser = text(c, QStringLiteral("select current_setting('molvex.leser')"));

    // A role that is, or may become, a superuser stays as it is: taking its rights away
    // here could lock the administrator out.
    const QVariant super = c.scalar(
        QStringLiteral("select r.rolsuper or exists (select 1 from pg_roles s where s.rolsuper "
                       "and s.oid <> r.oid and pg_has_role(r.oid, s.oid, 'MEMBER')) "
                       "from pg_roles r where r.rolname = :n"),
        {{"n", user}});
    // Three outcomes: no row means that the role does not exist yet, false an ordinary existing
    // role, true one that is a superuser or a member of one. The first two decide between CREATE
    // and ALTER further down.
    if (super.isValid() && super.toBool())
        throw Error(QStringLiteral("Brukernavnet %1 har superbrukerrettigheter på serveren og kan "
                                   "ikke brukes som login i Molvex. Prøv med annet navn.")
                        .arg(user));
    // These two serve as group roles for the logins. Taking one as the user would give it a new
    // password, and the grants below would ask for membership in itself.
    if (user == roller.eier || user == roller.leser)
        throw Error(QStringLiteral("Brukernavnet %1 er reservert for databasens roller. Prøv med "
                                   "annet navn.")
                        .arg(user));

    // The names and the verifier are quoted by the server; an existing role keeps
    // what it owns and gets the new password.
    const QVariantMap p{{"n", user}, {"p", verifier}, {"e", roller.eier}, {"l", roller.leser}};
    if (super.isValid())
        c.execScript(text(c,
                          QStringLiteral("select format('ALTER ROLE %I WITH LOGIN INHERIT "
                                         "PASSWORD %L', :n::text, :p::text)"),
                          p));
    else
        c.execScript(text(c,
                          QStringLiteral("select format('CREATE ROLE %I WITH LOGIN INHERIT "
                                         "NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION "
                                         "PASSWORD %L', :n::text, :p::text)"),
                          p));
    // INHERIT on the role makes the rights of both memberships apply without a SET ROLE: first the
    // owner's rights on the shop's objects, then reading of the vehicle register.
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
    // The password passes the same character test as the name, which is what lets ScramVerifier
    // skip the normalization of non-ASCII text.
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
    // True as soon as one order with status 4 or 5 and no or_op_id has a payment whose be_op_id is
    // 0. Payments with a be_bf_id from 7 to 99 do not count: 6 and 100 do, 7 does not.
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
    // The function-local static gives a valid reference when nothing is registered, so callers
    // need no null check.
    static IngenBankterminal ingen;
    return g_bankterminal ? *g_bankterminal : ingen;
}

void setBankterminal(IBankterminalZOppgjor *t)
{
    g_bankterminal = t;
}

void AvstemBankterminal(int type)
{
    // Other values, such as the 0 the button passes for an empty setting, end here without a call
    // to the terminal.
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
    return g_duell ? *g_duell : DuellKasse();
}

void setDuellKasse(IDuellKasse *k)
{
    g_duell = k;
}

// ---------------------------------------------------------------- central agreements

namespace {

// A dialog to choose one of the head office's agreements.
class TfrmVelgKundegruppeRabattKlient : public QDialog
{
public:
    explicit TfrmVelgKundegruppeRabattKlient(const QStringList &avtaler)
    {
        setObjectName(QStringLiteral("frmVelgKundegruppeRabattKlient"));
        setWindowTitle(QStringLiteral("Innlesing av sentral rabattavtale"));
        auto *lay = new QVBoxLayout(this);
        auto *label =
            new QLabel(QStringLiteral("Velg hvilken sentralrabatt avtale du vil lese inn:"), this);
        label->setObjectName(QStringLiteral("lVelgAvtale"));
        lay->addWidget(label);
        dblcKundegruppe = new QComboBox(this);
        dblcKundegruppe->setObjectName(QStringLiteral("dblcKundegruppe"));
        dblcKundegruppe->addItems(avtaler);
        // addItems selects the first entry; -1 takes that back, so nothing is chosen until the
        // user picks one. LesInnSentralRabattavtale treats an index below 0 like a cancel, even
        // after OK.
        dblcKundegruppe->setCurrentIndex(-1);
        lay->addWidget(dblcKundegruppe);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->setObjectName(QStringLiteral("buttons"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        lay->addWidget(buttons);
    }
    QComboBox *dblcKundegruppe;
};

} // namespace

void LesInnSentralRabattavtale(Connection &c, const SentralRabattKontekst &k)
{
    // A schema name cannot be a bound parameter, so it is put into the statement texts with arg;
    // the values stay bound.
    const QString m = masterSchema(c, k.master);
    QStringList avtaler;
    {
        QSqlQuery q =
            c.exec(QStringLiteral("select rb_navn from %1.rabattgruppe order by rb_navn").arg(m));
        while (q.next())
            avtaler << q.value(0).toString();
    }
    if (avtaler.isEmpty())
        return;
    TfrmVelgKundegruppeRabattKlient dlg(avtaler);
    if (platform::prompts().execDialog(dlg) != QDialog::Accepted ||
        dlg.dblcKundegruppe->currentIndex() < 0)
        return;
    const QString a = dlg.dblcKundegruppe->currentText();
    if (!platform::askYesNo(QStringLiteral("Vil du lese inn %1 sin sentralrabatt avtale på din "
                                           "lokale rabattavtale %2?")
                                .arg(a, k.kgNavn)))
        return;
    const QVariantMap p{{"kg", k.kgId}, {"a", a}};
    {
        // The local discounts go only when the agreement's come in their place.
        platform::Transaction tx(c);
        // Only the item groups the agreement covers are cleared. If it covers 10, 20 and 30 and
        // the local matrix has 10 and 40, the row for 10 goes and 40 keeps its discount.
        c.exec(QStringLiteral("delete from rabattmatrise where rm_kg_id = :kg and rm_vg_id in "
                              "(select rvg.rvg_vg_id from %1.rabattgruppe_varegruppe rvg join "
                              "%1.rabattgruppe rb on rvg.rvg_rb_id = rb.rb_id where rb.rb_navn = "
                              ":a::citext)")
                   .arg(m),
               p);
        // Groups unknown in the shop are left out by the exists test: of 10, 20 and 30 with 30
        // missing from varegruppe, 10 and 20 get rows. Without it a discount could point at a
        // group that does not exist here.
        c.exec(QStringLiteral("insert into rabattmatrise (rm_kg_id, rm_vg_id, rm_rabatt) select "
                              ":kg, rvg.rvg_vg_id, rvg.rvg_rabatt from %1.rabattgruppe_varegruppe "
                              "rvg join %1.rabattgruppe rb on rvg.rvg_rb_id = rb.rb_id where "
                              "rb.rb_navn = :a::citext and exists (select 1 from varegruppe v "
                              "where v.vg_id = rvg.rvg_vg_id)")
                   .arg(m),
               p);
        tx.commit();
    }
    // The pending catalogue change notice counts as seen.
    if (k.sentralstyrt && !k.updateFile.isEmpty() && QFile::exists(k.updateFile) &&
        !k.updateFileLocal.isEmpty()) {
        // QFile::copy does not overwrite, so the old local copy must go first. This comes after
        // the commit: a failed import leaves the notice pending.
        QFile::remove(k.updateFileLocal);
        QFile::copy(k.updateFile, k.updateFileLocal);
    }
    platform::showMessage(QStringLiteral("Sentral rabattavtale på %1 er nå lest inn på din "
                                         "lokale rabattavtale %2!")
                              .arg(a, k.kgNavn));
}

void SlettSentralRabattavtale(Connection &c, int kgId, const QString &kgNavn)
{
    if (!platform::askYesNo(QStringLiteral("Denne rutinen vil nullstille alle rabatter i "
                                           "rabattmatrisen på rabattavtale %1! Vil du gjøre dette?")
                                .arg(kgNavn)))
        return;
    // Only groups numbered below in_max_sentral_vg_id are cleared: with a limit of 1000, group 999
    // loses its discount and group 1000 keeps it. If the limit is null, no row matches and nothing
    // is deleted.
    c.exec(QStringLiteral("delete from rabattmatrise using innstill where rm_vg_id < "
                          "in_max_sentral_vg_id and rm_kg_id = :kg"),
           {{"kg", kgId}});
    platform::showMessage(
        QStringLiteral("Rabattmatrise på rabattavtale %1 er nå slettet!").arg(kgNavn));
}

// ---------------------------------------------------------------- item groups

void OppdaterArbeidstid(Connection &c, int vgId, const QString &vgNavn, const QVariant &faktor)
{
    if (!platform::askYesNo(
            QStringLiteral("Vil du oppdatere arbeidstiden på varer i varegruppe %1").arg(vgNavn)))
        return;
    // Without a factor every mounting time of the group would be lost.
    bool ok = false;
    const double f = faktor.isNull() ? 0 : faktor.toDouble(&ok);
    if (!ok)
        throw Error(
            QStringLiteral("Arbeidstid faktor er ikke angitt for varegruppe %1.").arg(vgNavn));
    // Multiplies what is stored, so each run builds on the last: 10 with factor 2 becomes 20, and
    // 40 after a second run. Articles in subgroups are not touched.
    c.exec(QStringLiteral(
               "update vare set va_monteringstid = va_monteringstid * :f\nwhere va_vg_id = :vg"),
           {{"f", f}, {"vg", vgId}});
    platform::showMessage(QStringLiteral("Varene er oppdatert."));
}

namespace {

// Reads the table again after SQL has changed its rows behind it, then puts the cursor back on the
// group the user stood on. The id must be fetched before this call, as closing the table loses the
// current row.
void reopenAndFind(platform::Table *t, const QVariant &vgId)
{
    t->close();
    t->open();
    t->locate(QStringLiteral("VG_ID"), vgId);
}

} // namespace

// Passes the current group's two sales accounts on to its subgroups through qryOppdaterKontoer.
// The query works in the database and not through the open table, so a pending edit is posted
// before it and the table is reopened after it.
void OppdaterKontoerUndergrupper(TVareDatamodule &v)
{
    platform::Table *t = v.tblVaregruppe;
    const QString navn = t->fieldByName(QStringLiteral("VG_NAVN")).asString();
    const QString konto = t->fieldByName(QStringLiteral("VG_SALGSKONTO")).asString();
    const QString kontoFritt = t->fieldByName(QStringLiteral("VG_SALGSKONTO_FRITT")).asString();
    if (!platform::askYesNo(
            QStringLiteral(
                "Vil du oppdater alle undergrupper av varegruppe \"%1\" med salgskontoene: "
                "%2/%3?\nDette vil da gjelde alle varegrupper som ikke har fått tildelt "
                "noen salgskonto ennå, og de som hadde samme salgskonto som denne "
                "salgskontoen hadde tidligere!")
                .arg(navn, konto, kontoFritt)))
        return;
    // The accounts before the last edit, kept by the module when that edit began.
    const QString gml = v.gmlKonto;
    const QString gmlFritt = v.gmlKontoFritt;
    if (t->isEditing())
        t->post();
    const QVariant vgId = t->fieldByName(QStringLiteral("VG_ID")).value();
    platform::Query *q = v.qryOppdaterKontoer;
    // Both the new and the old pair of accounts go in: by the question above, subgroups with no
    // account or with the old one are to follow, and those with an account of their own are to
    // stay.
    q->setParam(QStringLiteral("Vg_Id"), vgId);
    q->setParam(QStringLiteral("NyKonto"), konto);
    q->setParam(QStringLiteral("GmlKonto"), gml);
    q->setParam(QStringLiteral("NyKontoFritt"), kontoFritt);
    q->setParam(QStringLiteral("GmlKontoFritt"), gmlFritt);
    q->execSql();
    reopenAndFind(t, vgId);
}

void OppdaterMiljoavgiftUndergrupper(TVareDatamodule &v)
{
    platform::Table *t = v.tblVaregruppe;
    const QString navn = t->fieldByName(QStringLiteral("VG_NAVN")).asString();
    const QString avgift = t->fieldByName(QStringLiteral("VG_VA_AVGIFT_ID")).asString();
    if (!avgift.isEmpty()) {
        if (!platform::askYesNo(QStringLiteral("Vil du oppdater alle varer i denne varegruppe og "
                                               "undergrupper av varegruppe \"%1\" med miljøavgift "
                                               "varenr.: %2?")
                                    .arg(navn, avgift)))
            return;
        if (t->isEditing())
            t->post();
        const QVariant vgId = t->fieldByName(QStringLiteral("VG_ID")).value();
        platform::Query *q = v.qryOppdaterMiljoavgift;
        q->setParam(QStringLiteral("Vg_Id"), vgId);
        q->setParam(QStringLiteral("NyAvgift"), avgift);
        q->execSql();
        reopenAndFind(t, vgId);
        return;
    }
    if (!platform::askYesNo(QStringLiteral("Vil du fjerne alle undervarer på varer i denne "
                                           "varegruppen og alle eventuelle undergrupper?")))
        return;
    const QVariant vgId = t->fieldByName(QStringLiteral("VG_ID")).value();
    platform::Query *q = v.qrySlettMiljoavgift;
    q->setParam(QStringLiteral("Vg_Id"), vgId);
    // A null that still has the type string, so that the parameter is bound as a text without a
    // value.
    q->setParam(QStringLiteral("NyAvgift"), QVariant(QMetaType::fromType<QString>()));
    q->execSql();
    reopenAndFind(t, vgId);
}

// Runs qrySlettMiljoavgift and then qryOppdaterMiljoavgift with the same group and article number,
// without any question, for the article module's callback. One transaction covers both, so a
// failure in the second undoes the first.
void SettNyAvgiftId(TVareDatamodule &v, int vgId, const QVariant &nyAvgift)
{
    const QVariant avgift = nyAvgift.toString().isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                                          : QVariant(nyAvgift.toString());
    // The transaction belongs to this query's connection, so qryOppdaterMiljoavgift must use the
    // same connection to be covered by it.
    platform::Transaction tx(*v.qrySlettMiljoavgift->connection());
    v.qrySlettMiljoavgift->setParam(QStringLiteral("Vg_Id"), vgId);
    v.qrySlettMiljoavgift->setParam(QStringLiteral("NyAvgift"), avgift);
    v.qrySlettMiljoavgift->execSql();
    v.qryOppdaterMiljoavgift->setParam(QStringLiteral("Vg_Id"), vgId);
    v.qryOppdaterMiljoavgift->setParam(QStringLiteral("NyAvgift"), avgift);
    v.qryOppdaterMiljoavgift->execSql();
    tx.commit();
}

// ---------------------------------------------------------------- message layout

bool LesInnStandardBeskjedoppsett(Connection &c)
{
    if (!platform::askYesNo(QStringLiteral("Vil du slette eksisterende beskjedoppsett og erstatte "
                                           "det med standard oppsett?")))
        return false;
    // One unit: a failed insert must not leave the shop without its message texts.
    platform::Transaction tx(c);
    c.exec(QStringLiteral("delete from beskjed"));
    QVariantList ids, tekster, datter;
    for (const TStandardBeskjed &b : StandardBeskjedoppsett()) {
        ids << b.id;
        tekster << QString::fromUtf8(b.tekst);
        // A category has datterId 0 and is stored with a null of integer type, while a message
        // keeps the id: 0 becomes null, 5 stays 5.
        datter << (b.datterId ? QVariant(b.datterId) : QVariant(QMetaType::fromType<int>()));
    }
    // execBatch runs the insert once for each position in the three lists, so they must be equally
    // long; the loop above adds one entry to each per message.
    QSqlQuery q(c.database());
    q.prepare(QStringLiteral(
        "insert into beskjed (bs_mor_id, bs_beskjed, bs_datter_id) values (?, ?, ?)"));
    q.addBindValue(ids);
    q.addBindValue(tekster);
    q.addBindValue(datter);
    if (!q.execBatch())
        throw Connection::translate(q.lastError());
    // Explicit ids: the id sequence goes past them.
    c.exec(QStringLiteral("select setval(pg_get_serial_sequence('beskjed', 'bs_mor_id'), "
                          "(select max(bs_mor_id) from beskjed))"));
    tx.commit();
    return true;
}

void VisStandardBeskjedstruktur(const QString &programPath)
{
    const QString file = QDir(programPath).filePath(QStringLiteral("Beskjedoppsett.jpg"));
    if (QFile::exists(file))
        platform::launcher().openDocument(file);
}

// ---------------------------------------------------------------- Michelin files

namespace {

// Written to a new file readable by its owner only, then moved over the old one, so
// the password is never readable by others, not even for a moment.
void writePrivateFile(const QString &path, const QStringList &lines)
{
    QByteArray data;
    QStringEncoder enc("windows-1252");
    for (const QString &l : lines)
        data += QByteArray(enc(l)) + "\r\n";
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray target = QFile::encodeName(path);
    // In the target's own folder, because a rename replaces a file in one step only within a file
    // system. The process id keeps two running programs from writing to the same temporary file.
    const QByteArray tmp = target + ".tmp" + QByteArray::number(QCoreApplication::applicationPid());
    const auto fail = [&] {
        ::unlink(tmp.constData());
        return Error(
            QStringLiteral("Kan ikke skrive filen %1.").arg(QDir::toNativeSeparators(path)));
    };
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw fail();
    // The mode given to open counts only when the file is created; a leftover file with this name
    // would keep its old rights without this call.
    bool ok = ::fchmod(fd, 0600) == 0;
    qsizetype done = 0;
    // write may take less than it is given. Of 500 bytes with 300 taken, the next turn starts at
    // 300 with 200 left. An interrupted call is repeated, and a result of 0 counts as failure, so
    // the loop cannot spin without progress.
    while (ok && done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += n > 0 ? n : 0;
    }
    // close stands first in the expression so that the descriptor is released even after a failed
    // write. Its own result counts too, as a late write error can show up there.
    ok = ::close(fd) == 0 && ok;
    // The rename is reached only with a complete file. Until it succeeds the old file stays as it
    // was, so a reader finds either the old text or the new one.
    if (!ok || ::rename(tmp.constData(), target.constData()) != 0)
        throw fail();
}

// The lines shared by the inquiry and the order file; only the Version value differs. They hold
// the password in clear text, so they go to writePrivateFile. The four backslashes in Message_file
// come out as two in the file.
QStringList michelinRequest(const MichelinInnstillinger &m, const char *version)
{
    return {QStringLiteral("URL=") + m.url,
            QStringLiteral("User=") + m.bruker,
            QStringLiteral("Password=") + m.passord,
            QStringLiteral("Version=") + QString::fromLatin1(version),
            QStringLiteral("Message_format=TXT"),
            QStringLiteral("Import_directory=import"),
            QStringLiteral("Export_directory=export"),
            QStringLiteral("Error_directory=error"),
            QStringLiteral("Response_time=30"),
            QStringLiteral("Request_time=30"),
            QStringLiteral("Message_file=config\\\\message_f.file"),
            QStringLiteral("Log_directory=log"),
            QStringLiteral("Log_level=1"),
            QStringLiteral("With_proxy=0"),
            QStringLiteral("Proxy_address="),
            QStringLiteral("Proxy_port=")};
}

// A value with a line break would add keys of its own to the file.
QString oneLine(const QString &s)
{
    QString r = s;
    r.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return r;
}

} // namespace

void SkrivMichelinFiler(const MichelinInnstillinger &m0, const QString &paramsFile,
                        const QString &inquiryFile, const QString &orderFile)
{
    // The fields are filled by position, so this order must match the order in the struct's
    // declaration. The three files below are built from this copy, not from m0.
    MichelinInnstillinger m{oneLine(m0.kundenrType), oneLine(m0.kundenr), oneLine(m0.url),
                            oneLine(m0.bruker), oneLine(m0.passord)};
    writePrivateFile(paramsFile, {QStringLiteral("[Setup]"),
                                  QStringLiteral("Qualifyer_Customer_Id=") + m.kundenrType,
                                  QStringLiteral("Customer_Id=") + m.kundenr,
                                  QStringLiteral("EAN_Qualifyer_Id=EN")});
    writePrivateFile(inquiryFile, michelinRequest(m, "Inquiry_A2"));
    writePrivateFile(orderFile, michelinRequest(m, "Order_A2"));
}

// ---------------------------------------------------------------- Bilvision, Duell

QString TestBilvision(const QString &baseUrl, const QString &user, const QString &password,
                      const platform::HttpClientSettings &http)
{
    // The name is appended as it stands, so the stored address must end with a slash: a base
    // ending in /api/ gives /api/Teknikfraga.
    QUrl url(baseUrl.trimmed() + QStringLiteral("Teknikfraga"));
    if (baseUrl.trimmed().isEmpty() || !url.isValid() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        throw Error(QStringLiteral("Url til Bilvision er ikke en gyldig adresse."));
    // Each value encoded on its own, so that no character of a credential can add to
    // or change the query.
    QUrlQuery query;
    const auto enc = [](const QString &s) {
        return QString::fromLatin1(QUrl::toPercentEncoding(s));
    };
    // arg with two values fills both markers in one pass. Chained calls would go wrong: a user
    // name a/b is encoded as a%2Fb, and the second call would put the password in place of its %2
    // too.
    query.setQuery(
        QStringLiteral("Regnr=AXP029&UserID=%1&Password=%2").arg(enc(user), enc(password)));
    url.setQuery(query);
    platform::net::HttpRequest request;
    request.service = QStringLiteral("Bilvision");
    request.url = url;
    // The password travels in the query: the call needs https, and the log masks it.
    request.secrets << password;
    request.timeout = std::chrono::seconds(30);
    platform::net::HttpClient client(http);
    QString answer = client.send(request).text();
    // The answer is shown; a service that echoes the request must not show the password.
    if (password.size() >= 4)
        for (const QString &form : {password, enc(password)})
            answer.replace(form, QStringLiteral("*****"));
    return answer;
}

void TestDuellKommunikasjon(int &eksternKasseType)
{
    IDuellKasse &k = duellKasse();
    // Dropping the token first forces a new one to be fetched, so the test cannot pass on an old
    // login. The type is set to 0 up front and becomes 1 only when a token arrives.
    k.NullstillToken();
    eksternKasseType = 0;
    if (k.GetValidDuellToken().isEmpty())
        return;
    platform::showMessage(QStringLiteral("Kommunikasjon mot kasse er OK :-)"));
    eksternKasseType = 1;
}

void OverforDuellKontoplan()
{
    IDuellKasse &k = duellKasse();
    const bool ok =
        k.PostProductCategoriesAccounts(QString()) && k.UpdateProductCategoriesAccounts();
    platform::showMessage(ok ? QStringLiteral("Kontoplan er opprettet og oppdatert i Duells!")
                             : QStringLiteral("Ingen ny kontoplan å oppdatere i Duells!"));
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
    // A button missing from the window is passed over without an error. With w as the context
    // object the connection ends when the window is destroyed, which is why handlers may hold a
    // reference to w.
    if (auto *b = w.findChild<QAbstractButton *>(QString::fromLatin1(name)))
        QObject::connect(b, &QAbstractButton::clicked, &w,
                         [h = std::move(handler)] { platform::guarded(h); });
}

void connectAction(TfrmInnstill &w, const char *name, std::function<void()> handler)
{
    if (auto *a = w.findChild<QAction *>(QString::fromLatin1(name)))
        QObject::connect(a, &QAction::triggered, &w,
                         [h = std::move(handler)] { platform::guarded(h); });
}

void setDuellVisible(TfrmInnstill &w, bool shown)
{
    for (const char *name : {"gbDuell", "lDuell"})
        if (auto *g = w.findChild<QWidget *>(QString::fromLatin1(name)))
            g->setVisible(shown);
}

void rgKassasystemClick(TfrmInnstill &w, QComboBox *box, int i)
{
    if (!KanBytteKassasystem(db(), i)) {
        // The refused choice may already be in the row's edit buffer. Cancelling comes before
        // Innstill() below, because that reads the open row and would otherwise return the refused
        // value.
        platform::Table *t = Maindatamodule->tblInnstill;
        if (t->isEditing())
            t->cancel();
        // Back to the stored choice without writing it into the row again.
        const int stored = Innstill().IN_KASSASYSTEM().intOr(0);
        {
            const QSignalBlocker block(box);
            // Entries may carry their value as item data; without data the position is the value.
            // If data 1 sits at position 2, findData gives 2; if nothing is found, the stored
            // number itself is used as position.
            const int entry = box->findData(stored);
            box->setCurrentIndex(entry >= 0 ? entry : stored);
        }
        setDuellVisible(w, stored == 1);
        return;
    }
    setDuellVisible(w, i == 1);
    Driftsmodus().EksternKasseType = i;
}

} // namespace

namespace {

TVareDatamodule &vare()
{
    if (!VareDatamodule)
        throw Error(QStringLiteral("Varemodulen er ikke startet."));
    return *VareDatamodule;
}

// Stores what the user has typed but not saved, so that the settings read next match the window.
void postInnstill()
{
    platform::Table *t = Maindatamodule->tblInnstill;
    if (t->isEditing())
        t->post();
}

void pmLesinnsentralrabattavtaleClick()
{
    platform::Table *g = Maindatamodule->tblKundegruppe;
    if (!g || g->isEmpty())
        return;
    SentralRabattKontekst k;
    k.kgId = g->fieldByName(QStringLiteral("KG_ID")).asInteger();
    k.kgNavn = g->fieldByName(QStringLiteral("KG_NAVN")).asString();
    k.master = Driftsmodus().MasterDatabase;
    k.sentralstyrt = Driftsmodus().SentralstyrtDekkInstalled;
    k.updateFile = Endringsliste().UpdateFile;
    k.updateFileLocal = Endringsliste().UpdateFileLocal;
    LesInnSentralRabattavtale(db(), k);
}

void pmSlettsentralrabattavtaleClick()
{
    platform::Table *g = Maindatamodule->tblKundegruppe;
    if (!g || g->isEmpty())
        return;
    SlettSentralRabattavtale(db(), g->fieldByName(QStringLiteral("KG_ID")).asInteger(),
                             g->fieldByName(QStringLiteral("KG_NAVN")).asString());
}

void btnNyFaktorClick()
{
    platform::Table *t = vare().tblVaregruppe;
    OppdaterArbeidstid(db(), t->fieldByName(QStringLiteral("VG_ID")).asInteger(),
                       t->fieldByName(QStringLiteral("VG_NAVN")).asString(),
                       t->fieldByName(QStringLiteral("VG_PAKKEFAKTOR")).value());
}

void BitBtn1Click()
{
    if (!LesInnStandardBeskjedoppsett(db()))
        return;
    // Both hold rows read before the replacement, so those that are open are read again. Null and
    // closed datasets are left alone.
    for (platform::Dataset *d : std::initializer_list<platform::Dataset *>{
             Maindatamodule->tblBeskjeder, Maindatamodule->qryBeskjeder})
        if (d && d->isActive()) {
            d->close();
            d->open();
        }
}

void btnOppdaterMichelinClick()
{
    postInnstill();
    if (Installasjon().ProgramPath.isEmpty())
        throw Error(QStringLiteral("Programmets mapper er ikke satt opp."));
    MichelinInnstillinger m{
        Innstill().IN_KUNDENRTYPE_MICHELIN().text(), Innstill().IN_KUNDENR_MICHELIN().text(),
        Innstill().IN_URL_MICHELIN().text(), Innstill().IN_BRUKER_MICHELIN().text(),
        Innstill().IN_PASSORD_MICHELIN()};
    SkrivMichelinFiler(m, Installasjon().INI_PARAMS, Installasjon().INI_INQUIRY_PATH,
                       Installasjon().INI_ORDER_PATH);
}

void btnTestBilvisionClick(TfrmInnstill &w)
{
    const QString answer =
        TestBilvision(Innstill().IN_URL_BILVISION().text(), Innstill().IN_BRUKER_BILVISION().text(),
                      Innstill().IN_PASSORD_BILVISION(), Maindatamodule->HTTP);
    // Shown as text, never as a page: nothing of the answer runs here.
    if (auto *browser = w.findChild<QTextBrowser *>(QStringLiteral("wbOnline"))) {
        browser->setPlainText(answer);
        return;
    }
    QDialog dlg(&w);
    dlg.setObjectName(QStringLiteral("frmBilvisionSvar"));
    dlg.setWindowTitle(QStringLiteral("Bilvision"));
    auto *lay = new QVBoxLayout(&dlg);
    auto *view = new QTextBrowser(&dlg);
    view->setObjectName(QStringLiteral("wbOnline"));
    view->setPlainText(answer);
    lay->addWidget(view);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    lay->addWidget(buttons);
    dlg.resize(700, 500);
    platform::prompts().execDialog(dlg);
}

} // namespace

void installInnstillKommandoer(TfrmInnstill &w)
{
    // Once per window: a second call would run every command twice.
    if (w.property("innstillKommandoer").toBool())
        return;
    w.setProperty("innstillKommandoer", true);
    namespace N = InnstillKommandoNavn;
    // The handlers call db() and vare() when clicked, not now, so the window can be set up before
    // a connection or the article module exists.
    connectButton(w, N::LagSqlLogin, [] { LagSqlLogin(db()); });
    connectAction(w, N::LesInnSentralRabatt, [] { pmLesinnsentralrabattavtaleClick(); });
    connectAction(w, N::SlettSentralRabatt, [] { pmSlettsentralrabattavtaleClick(); });
    connectButton(w, N::NyFaktor, [] { btnNyFaktorClick(); });
    connectButton(w, N::OppdaterKontoer, [] { OppdaterKontoerUndergrupper(vare()); });
    connectButton(w, N::VarenrAvgift, [] { OppdaterMiljoavgiftUndergrupper(vare()); });
    connectButton(w, N::LesInnBeskjedoppsett, [] { BitBtn1Click(); });
    connectButton(w, N::VisBeskjedstruktur, [] {
        VisStandardBeskjedstruktur(Installasjon().ProgramPath.isEmpty() ? platform::installationFolder()
                                                                    : Installasjon().ProgramPath);
    });
    connectButton(w, N::OppdaterMichelin, [] { btnOppdaterMichelinClick(); });
    connectButton(w, N::TestBilvision, [&w] { btnTestBilvisionClick(w); });
    connectButton(w, N::TestDuell, [] {
        // The test works on a copy. If it throws, the running mode keeps its old value; if it ends
        // without a token, 0 is written back.
        int type = Driftsmodus().EksternKasseType;
        TestDuellKommunikasjon(type);
        Driftsmodus().EksternKasseType = type;
    });
    connectButton(w, N::DuellKontoplan, [] { OverforDuellKontoplan(); });
    connectButton(w, N::AvstemBankterminal,
                  [] { AvstemBankterminal(Innstill().IN_BANKTERMINAL().intOr(0)); });
    // activated comes from a choice by the user, not from setCurrentIndex, so loading the row does
    // not start the check for unsettled sales.
    if (auto *box = w.findChild<QComboBox *>(QString::fromLatin1(N::Kassasystem)))
        QObject::connect(box, &QComboBox::activated, &w, [&w, box](int i) {
            platform::guarded([&] {
                const QVariant data = box->itemData(i);
                rgKassasystemClick(w, box, data.isValid() ? data.toInt() : i);
            });
        });
    // The article module calls this after a group's fee article changed, while the
    // window exists.
    if (VareDatamodule) {
        // QPointer becomes null when the module is deleted, so both lambdas can test it instead of
        // using a dead pointer.
        QPointer<TVareDatamodule> v = VareDatamodule;
        v->SettNyAvgiftId = [v](int vgId, const QVariant &nyAvgift) {
            platform::guarded([&] {
                if (v)
                    SettNyAvgiftId(*v, vgId, nyAvgift);
            });
        };
        // The callback is taken back when the window goes. With v as the context the connection
        // also ends if the module is deleted first.
        QObject::connect(&w, &QObject::destroyed, v, [v] {
            if (v)
                v->SettNyAvgiftId = nullptr;
        });
    }
}
