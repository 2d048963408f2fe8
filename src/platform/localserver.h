#pragma once

#include "connection.h"

#include <QString>

namespace platform {

// The program's own PostgreSQL cluster on a Unix socket, used when the login names
// no server. Created with initdb on first use (UTF-8, the Norwegian ICU locale, the
// shop's time zone, server messages in English so that they can be recognised) and
// started with pg_ctl. Run as root, the cluster belongs to the postgres system account.
class LocalServer
{
public:
    struct Options
    {
        QString dataDir;
        QString socketDir;
        bool throwaway = false;   // no fsync: for test clusters
        int maxConnections = 100;
    };

    explicit LocalServer(Options options);
    // The workstation's own cluster ($MOLVEX_PGDATA and $MOLVEX_PGSOCKET override).
    static LocalServer workstation();
    // The folder of initdb and pg_ctl (pg_config --bindir; Debian keeps them off PATH).
    static QString binDir();
    // The account the server runs under: the current user, or postgres for root.
    static QString serviceAccount();
    static QString currentUser();

    const QString &dataDir() const { return m_options.dataDir; }
    const QString &socketDir() const { return m_options.socketDir; }
    bool isCreated() const;
    bool isRunning() const;
    // Creates and starts the cluster as needed. Raises Error with a Norwegian text.
    void ensureRunning();
    void stop();
    ConnectionParameters parameters(const QString &database) const;

private:
    void create();
    void start();
    int run(const QString &tool, const QStringList &arguments, QString *output = nullptr) const;
    void giveToServiceAccount(const QString &path) const;

    Options m_options;
};

} // namespace platform
