#pragma once

#include "platform/connection.h"

#include <QString>
#include <functional>
#include <memory>

namespace testsupport {

// A database of its own for one test case, cloned from the run's template (the
// current schema). Dropped when the object goes.
class TestDatabase
{
public:
    explicit TestDatabase(const QString &tag = QString());
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    const QString &name() const { return m_name; }
    // Connection parameters as the superuser (peer) for this database.
    platform::ConnectionParameters parameters() const;
    // An open connection of its own to the database (made on first use).
    platform::Connection &connection();

    static QString socketDir();
    static QString templateName() { return QStringLiteral("molvex_template"); }
    // A connection to the maintenance database "postgres", for roles and databases.
    static std::unique_ptr<platform::Connection> admin(const QString &connectionName);

private:
    static platform::Connection &sharedAdmin();
    static void adminExec(const QString &sql, const std::function<bool()> &done);
    static bool exists(const QString &name);
    QString m_name;
    std::unique_ptr<platform::Connection> m_connection;
};

} // namespace testsupport
