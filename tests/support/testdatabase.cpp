#include "testdatabase.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>
#include <atomic>

namespace testsupport {

namespace {
std::atomic<int> g_counter{0};
}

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
    auto a = admin(QStringLiteral("testdb-admin-") + m_name);
    a->execScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_name, templateName()));
}

TestDatabase::~TestDatabase()
{
    m_connection.reset();
    try {
        auto a = admin(QStringLiteral("testdb-drop-") + m_name);
        a->execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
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
