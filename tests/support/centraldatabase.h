#pragma once

#include "platform/connection.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace testsupport {

// The head office's database for a test: a database of the run's cluster built by the
// program's own CreateCentralDatabase, dropped when the object goes.
class CentralDatabase
{
public:
    explicit CentralDatabase(const QString &tag = QString());
    ~CentralDatabase();
    CentralDatabase(const CentralDatabase &) = delete;
    CentralDatabase &operator=(const CentralDatabase &) = delete;

    const QString &name() const { return m_name; }
    // An open connection of its own, as the head office's superuser.
    platform::Connection &connection() { return *m_connection; }
    void exec(const QString &sql) { m_connection->execScript(sql); }
    QVariant scalar(const QString &sql) { return m_connection->scalar(sql); }

    // The chain's sample rows: customer 10 with a limit of 5000 and 1200 open (3800
    // available, 300 held elsewhere), agreements 1 "Standard" and 4 "Flåte" (customer
    // 10 has 4), article V1 at 100 with cost 60 and 15 % on agreement 4.
    void fillSample();

    // Points the shop's settings row at this database (signing in as the operating-
    // system user) and names the shop's central customer id.
    void pointShop(platform::Connection &shop) const;

private:
    QString m_name;
    std::unique_ptr<platform::Connection> m_admin;
    std::unique_ptr<platform::Connection> m_connection;
};

} // namespace testsupport
