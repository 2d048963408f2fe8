#include "testdatabase.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>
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
    // A file copy of the small template is about twice as fast as the default,
    // which writes the whole copy to the log; the run's cluster keeps no log worth having.
    sharedAdmin().execScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY")
                                 .arg(m_name, templateName()));
}

TestDatabase::~TestDatabase()
{
    m_connection.reset();
    try {
        sharedAdmin().execScript(
            QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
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
