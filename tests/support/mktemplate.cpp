// Builds the run's template database: a fresh shop database at the current schema.
#include "foundation/ShopDatabase.h"
#include "testdatabase.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream err(stderr);
    try {
        const QString name = testsupport::TestDatabase::templateName();
        {
            auto admin = testsupport::TestDatabase::admin(QStringLiteral("mktemplate-admin"));
            admin->execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
            admin->execScript(QStringLiteral("CREATE DATABASE %1").arg(name));
        }
        platform::Connection db(QStringLiteral("mktemplate"));
        platform::ConnectionParameters p;
        p.host = testsupport::TestDatabase::socketDir();
        p.database = name;
        db.setParameters(p);
        db.open();
        CreateShopDatabase(db);
    } catch (const std::exception &e) {
        err << "molvex-mktemplate: " << platform::errorText(e) << "\n";
        return 1;
    }
    return 0;
}
