#include "testdatabase.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <atomic>

namespace testsupport {

namespace {
std::atomic<int> g_counter{0};

std::unique_ptr<platform::Connection> &adminSlot()
{
    static std::unique_ptr<platform::Connection> c;
    return c;
}
void closeSharedAdmin() { adminSlot().reset(); }
} // namespace

QString TestDatabase::socketDir()
{
    const QString env = qEnvironmentVariable("MOLVEX_TEST_PGSOCKET");
    return env.isEmpty() ? QStringLiteral(MOLVEX_TEST_PGSOCKET) : env;
}

std::unique_ptr<platform::Connection> TestDatabase::admin(const QString &connectionName)
{
    auto c = std::make_unique<platform::Connection>(connectionName);
    platform::ConnectionParameters p;
    p.host = socketDir();
    p.database = QStringLiteral("postgres");
    c->setParameters(p);
    c->open();
    return c;
}

// One maintenance connection for the program's creates and drops: a new connection
// for each costs as much as the copy. It is closed with the application, while the
// connection registry still stands.
platform::Connection &TestDatabase::sharedAdmin()
{
    auto &c = adminSlot();
    if (!c) {
        c = admin(QStringLiteral("testdb-admin"));
        qAddPostRoutine(closeSharedAdmin);
    }
    return *c;
}

// The maintenance connection lives as long as the program, so a session the server ends
// under it (a backend the machine killed for memory, and the server's restart after it)
// must not fail every test case after: the statement is tried again on a new connection
// until the server is back. `done` tells whether an attempt whose answer was lost did
// its work after all.
void TestDatabase::adminExec(const QString &sql, const std::function<bool()> &done)
{
    constexpr int kForsok = 8;
    for (int forsok = 1;; ++forsok) {
        try {
            if (forsok > 1 && done && done())
                return;
            sharedAdmin().execScript(sql);
            return;
        } catch (const std::exception &e) {
            qWarning("testdatabase: \"%s\" failed (attempt %d of %d): %s", qPrintable(sql), forsok,
                     kForsok, e.what());
            if (forsok == kForsok)
                throw;
            adminSlot().reset();
            QThread::msleep(250 * forsok);
        }
    }
}

bool TestDatabase::exists(const QString &name)
{
    return sharedAdmin()
               .scalar(QStringLiteral("select count(*) from pg_database where datname = :n"),
                       {{QStringLiteral("n"), name}})
               .toInt() > 0;
}

TestDatabase::TestDatabase(const QString &tag)
{
    QString base = tag;
    if (base.isEmpty() && QTest::currentTestFunction())
        base = QString::fromLatin1(QTest::currentTestFunction());
    base = base.toLower().replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")),
                                  QStringLiteral("_"));
    m_name = QStringLiteral("t_%1_%2_%3")
                 .arg(base.left(30))
                 .arg(QCoreApplication::applicationPid())
                 .arg(++g_counter);
    adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2")
                  .arg(m_name, templateName()),
              [this] { return exists(m_name); });
}

TestDatabase::~TestDatabase()
{
    m_connection.reset();
    try {
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name), {});
    } catch (const std::exception &) {
        // The run's cluster is thrown away at the end anyway.
    }
}

platform::ConnectionParameters TestDatabase::parameters() const
{
    platform::ConnectionParameters p;
    p.host = socketDir();
    p.database = m_name;
    return p;
}

platform::Connection &TestDatabase::connection()
{
    if (!m_connection) {
        m_connection = std::make_unique<platform::Connection>(QStringLiteral("testdb-") + m_name);
        m_connection->setParameters(parameters());
        m_connection->open();
    }
    return *m_connection;
}

} // namespace testsupport
