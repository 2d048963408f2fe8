/*
 * Sets up, starts and stops a private PostgreSQL cluster by running initdb and pg_ctl as child
 * processes. ensureRunning is the usual way in: it creates the cluster if the data folder holds
 * none and starts it if pg_ctl reports it down. The tools go through run, which switches to the
 * service account when the process is root. Files made by this process are handed to that account
 * by giveToServiceAccount. The calls block until the tool ends or a time limit passes.
 */
#include "localserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool isRoot()
{
    return ::geteuid() == 0;
}

// Hands over the entry itself and then, for a real folder, its content. Links to folders are not
// descended into, and an entry that cannot be changed ends the work on its branch.
void chownTree(const QString &path, uid_t uid, gid_t gid)
{
    const QByteArray p = QFile::encodeName(path);
    if (::chown(p.constData(), uid, gid) != 0)
        return;
    QFileInfo fi(path);
    if (!fi.isDir() || fi.isSymLink())
        return;
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &e : entries)
        chownTree(e.absoluteFilePath(), uid, gid);
}

} // namespace

LocalServer::LocalServer(Options options) : m_options(std::move(options)) {}

LocalServer LocalServer::workstation()
{
    Options o;
    const QString envData = qEnvironmentVariable("MOLVEX_PGDATA");
    const QString envSocket = qEnvironmentVariable("MOLVEX_PGSOCKET");
    if (isRoot()) {
        // Root's home cannot be reached by the postgres account.
        o.dataDir = QStringLiteral("/var/lib/molvex/pgdata");
        o.socketDir = QStringLiteral("/var/lib/molvex/run");
    } else {
        o.dataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                    QStringLiteral("/Trevask/Molvex/pgdata");
        // Socket paths must stay short (107 bytes), hence /tmp.
        o.socketDir = QStringLiteral("/tmp/molvex-%1").arg(::getuid());
    }
    // Each variable replaces its own folder, for root as well, so one can be set without the
    // other.
    if (!envData.isEmpty())
        o.dataDir = envData;
    if (!envSocket.isEmpty())
        o.socketDir = envSocket;
    return LocalServer(o);
}

QString LocalServer::binDir()
{
    const QString env = qEnvironmentVariable("MOLVEX_PGBIN");
    // Taken as it stands, with no look for initdb in it.
    if (!env.isEmpty())
        return env;
    QProcess p;
    p.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
    if (p.waitForFinished(10000) && p.exitCode() == 0) {
        const QString dir = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        // pg_config can be installed without the server, so its answer counts only if initdb is
        // there.
        if (QFileInfo::exists(dir + QStringLiteral("/initdb")))
            return dir;
    }
    // The highest version found wins. An empty result makes run throw.
    for (int v : {17, 16, 15, 14, 13})
        if (QFileInfo::exists(QStringLiteral("/usr/lib/postgresql/%1/bin/initdb").arg(v)))
            return QStringLiteral("/usr/lib/postgresql/%1/bin").arg(v);
    return QString();
}

QString LocalServer::currentUser()
{
    if (const passwd *pw = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString LocalServer::serviceAccount()
{
    return isRoot() ? QStringLiteral("postgres") : currentUser();
}

bool LocalServer::isCreated() const
{
    // initdb writes PG_VERSION into each cluster it makes, so its presence tells a cluster from a
    // mere folder.
    return QFileInfo::exists(m_options.dataDir + QStringLiteral("/PG_VERSION"));
}

bool LocalServer::isRunning() const
{
    // Tested first so that a machine with no cluster gets its answer without looking for the
    // tools. pg_ctl status ends with 0 when the server runs.
    if (!isCreated())
        return false;
    return run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_options.dataDir,
                                          QStringLiteral("status")}) == 0;
}

int LocalServer::run(const QString &tool, const QStringList &arguments, QString *output) const
{
    const QString bin = binDir();
    if (bin.isEmpty())
        throw Error(QStringLiteral("Finner ikke PostgreSQL-serveren (initdb og pg_ctl) på maskinen."));
    QString program = bin + QLatin1Char('/') + tool;
    QStringList args = arguments;
    // initdb and pg_ctl refuse to run as root. The command becomes "runuser -u postgres --
    // /path/initdb ...", where "--" keeps the tool's own options away from runuser.
    if (isRoot()) {
        args.prepend(program);
        args = QStringList{QStringLiteral("-u"), serviceAccount(), QStringLiteral("--")} + args;
        program = QStringLiteral("runuser");
    }
    QProcess p;
    // One stream for both channels, so that the output used in error texts includes what the tool
    // wrote to standard error.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The service account may have no access to the caller's current folder; the root folder is
    // open to it.
    p.setWorkingDirectory(QStringLiteral("/"));
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return -1;
    // Longer than the 120 seconds start gives pg_ctl, so pg_ctl reaches its own limit first and
    // can say why.
    p.waitForFinished(180000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void LocalServer::giveToServiceAccount(const QString &path) const
{
    // Without root the files already belong to the account the server runs under.
    if (!isRoot())
        return;
    const QByteArray account = serviceAccount().toLocal8Bit();
    if (const passwd *pw = ::getpwnam(account.constData()))
        chownTree(path, pw->pw_uid, pw->pw_gid);
}

void LocalServer::create()
{
    // Folders, modes and owners come before initdb, which runs as the service account and must be
    // able to write here. The data folder is closed to others because PostgreSQL refuses to start
    // on one that is open to them; the socket folder must let clients through.
    QDir().mkpath(m_options.dataDir);
    QDir().mkpath(m_options.socketDir);
    ::chmod(QFile::encodeName(m_options.dataDir).constData(), 0700);
    ::chmod(QFile::encodeName(m_options.socketDir).constData(), 0755);
    if (isRoot()) {
        // The service account must be able to pass through the parent folders.
        QDir parent = QFileInfo(m_options.dataDir).dir();
        ::chmod(QFile::encodeName(parent.absolutePath()).constData(), 0755);
    }
    giveToServiceAccount(m_options.dataDir);
    giveToServiceAccount(m_options.socketDir);

    // The database superuser bears the name of the system user, which is what peer login compares.
    // For root that is "root", although the server process runs as postgres.
    const QString superuser = currentUser();
    QString out;
    const int rc = run(QStringLiteral("initdb"),
                       {QStringLiteral("-D"), m_options.dataDir, QStringLiteral("-E"),
                        QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                        QStringLiteral("--locale-provider=icu"), QStringLiteral("--icu-locale=nb-NO"),
                        QStringLiteral("-U"), superuser, QStringLiteral("--auth-local=peer"),
                        QStringLiteral("--auth-host=scram-sha-256")},
                       &out);
    if (rc != 0)
        throw Error(QStringLiteral("Klarte ikke å opprette den lokale databaseserveren:\n%1")
                        .arg(out.right(2000)));

    // Only the Unix socket; the workstation's own user by peer, everyone else by password.
    QFile conf(m_options.dataDir + QStringLiteral("/postgresql.conf"));
    if (conf.open(QIODevice::Append | QIODevice::Text)) {
        // Appended at the end because the last setting of a name wins in postgresql.conf.
        QString extra = QStringLiteral("\n# Molvex\nlisten_addresses = ''\n"
                                       "unix_socket_directories = '%1'\n"
                                       "timezone = 'Europe/Oslo'\nlog_timezone = 'Europe/Oslo'\n"
                                       "lc_messages = 'C'\nmax_connections = %2\n"
                                       "password_encryption = 'scram-sha-256'\n"
                                       // No replication from a workstation's own server:
                                       // tables and indexes made in the transaction that
                                       // creates them are then not synced to disk one by
                                       // one, which makes a new shop database several
                                       // times faster to build.
                                       "wal_level = minimal\nmax_wal_senders = 0\n")
                            .arg(m_options.socketDir)
                            .arg(m_options.maxConnections);
        // Trades survival of a crash for speed, which is why it depends on the option.
        if (m_options.throwaway)
            extra += QStringLiteral("fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n"
                                    "shared_buffers = 128MB\n");
        conf.write(extra.toUtf8());
    }
    QFile hba(m_options.dataDir + QStringLiteral("/pg_hba.conf"));
    if (hba.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        // The first line that fits a login decides, so the superuser's line must come before the
        // one for all.
        hba.write(QStringLiteral("local all %1 peer\nlocal all all scram-sha-256\n")
                      .arg(superuser)
                      .toUtf8());
    }
    // Once more, because this process has written in the folder since the first time.
    giveToServiceAccount(m_options.dataDir);
}

void LocalServer::start()
{
    // Made again at each start, since a folder under /tmp may have been cleared since the cluster
    // was created.
    QDir().mkpath(m_options.socketDir);
    giveToServiceAccount(m_options.socketDir);
    QString out;
    // With -w the call returns when the server accepts connections or 120 seconds have passed; -l
    // sends the server's own output to a file in the data folder.
    const int rc = run(QStringLiteral("pg_ctl"),
                       {QStringLiteral("-D"), m_options.dataDir, QStringLiteral("-l"),
                        m_options.dataDir + QStringLiteral("/server.log"), QStringLiteral("-w"),
                        QStringLiteral("-t"), QStringLiteral("120"), QStringLiteral("start")},
                       &out);
    if (rc != 0)
        throw Error(QStringLiteral("Klarte ikke å starte den lokale databaseserveren:\n%1")
                        .arg(out.right(2000)));
}

void LocalServer::ensureRunning()
{
    // Both steps throw on failure, so a normal return means that the server was found running or
    // was started.
    if (!isCreated())
        create();
    if (!isRunning())
        start();
}

void LocalServer::stop()
{
    if (!isRunning())
        return;
    // Fast mode ends open sessions and rolls back their transactions instead of waiting for them
    // to leave.
    run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_options.dataDir, QStringLiteral("-m"),
                                   QStringLiteral("fast"), QStringLiteral("-w"),
                                   QStringLiteral("stop")});
}

ConnectionParameters LocalServer::parameters(const QString &database) const
{
    ConnectionParameters p;
    // libpq takes a host that starts with "/" as the folder of a Unix socket. Host and database
    // are what is filled in here.
    p.host = m_options.socketDir;
    p.database = database;
    return p;
}

} // namespace platform
