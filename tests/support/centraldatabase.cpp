/*
 * Gives a test its own central database on the run's PostgreSQL cluster and drops it afterwards.
 * The constructor creates it over an admin connection, opens a second connection to it and has the
 * program build the tables there. The admin connection is kept for the object's lifetime, because
 * the destructor needs it for the drop. fillSample and pointShop are optional steps once the
 * object exists.
 */
#include "centraldatabase.h"
#include "testdatabase.h"

#include "foundation/ShopDatabase.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>
#include <atomic>

namespace testsupport {

namespace {
std::atomic<int> g_counter{0};
}

CentralDatabase::CentralDatabase(const QString &tag)
{
    // Without a tag the running test function names the database. Every run of other characters
    // becomes one underscore, so "Ny Pris" gives ny_pris, a name that needs no quotes in SQL.
    QString base = tag;
    if (base.isEmpty() && QTest::currentTestFunction())
        base = QString::fromLatin1(QTest::currentTestFunction());
    base = base.toLower().replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")),
                                  QStringLiteral("_"));
    // Process id and counter keep names apart between parallel runs and within one. Cutting the
    // base to 30 characters keeps the whole below PostgreSQL's limit of 63 bytes.
    m_name = QStringLiteral("hk_%1_%2_%3")
                 .arg(base.left(30))
                 .arg(QCoreApplication::applicationPid())
                 .arg(++g_counter);
    m_admin = TestDatabase::admin(QStringLiteral("central-admin-") + m_name);
    // Drop and create are sent separately, as PostgreSQL refuses both inside a transaction block.
    m_admin->execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    m_admin->execScript(QStringLiteral("CREATE DATABASE %1").arg(m_name));
    m_connection = std::make_unique<platform::Connection>(QStringLiteral("central-") + m_name);
    platform::ConnectionParameters p;
    p.host = TestDatabase::socketDir();
    p.database = m_name;
    m_connection->setParameters(p);
    m_connection->open();
    CreateCentralDatabase(*m_connection);
}

CentralDatabase::~CentralDatabase()
{
    // Our own connection is closed before the drop. An exception leaving a destructor would end
    // the program, hence the catch.
    m_connection.reset();
    try {
        m_admin->execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    } catch (const std::exception &) {
        // The run's cluster is thrown away at the end anyway.
    }
}

void CentralDatabase::fillSample()
{
    // The last two inserts name no columns and so depend on the column order of those tables.
    exec(QString::fromUtf8(
        "insert into mvx_kundesaldo (customerid, creditlimit, balance, balanceexternal) "
        "values (10, 5000, 1200, 300);"
        "insert into mvx_pris (skuid, pris_eks_mva, snitt_kostpris) values ('V1', 100, 60), "
        "('V2', 200, 90);"
        "insert into mvx_kundeavtale (customeragreementid, agreementname, paymenttermsid, "
        "deliverytermsid) values (1, 'Standard', null, null), (4, 'Flåte', 3, 2), "
        "(5, 'Leasing', null, null);"
        "insert into mvx_kunde_kundeavtale values (10, 4), (11, 5);"
        "insert into mvx_kundeavtale_vare values (4, 'V1', 15);"));
}

void CentralDatabase::pointShop(platform::Connection &shop) const
{
    shop.exec(QStringLiteral("update innstill set in_sentral_server = :s, in_sentral_database = :d, "
                             "in_sentral_bruker = null, in_sentral_passord = null, "
                             "in_sentral_ik_ku_id = 1"),
              {{QStringLiteral("s"), TestDatabase::socketDir()}, {QStringLiteral("d"), m_name}});
}

} // namespace testsupport
