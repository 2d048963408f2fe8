#include "ShopDatabase.h"

#include "DatabaseUpgrade.h"
#include "Maindatamodule.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>

void CreateShopDatabase(TMaindatamodule &dm)
{
    const QDir base(QStringLiteral(":/db/base"));
    const QStringList files = base.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        throw platform::Error(QStringLiteral("Grunnskjemaet for databasen mangler i programmet."));
    for (const QString &f : files)
        dm.ExecuteMultipleSQL(TDatabaseUpgrade::ReadScript(base.filePath(f)));
    dm.dbMain->exec(QStringLiteral("insert into innstill (In_DbVersion) values (:v)"),
                    {{QStringLiteral("v"), TDatabaseUpgrade::BaseVersion}});
    TDatabaseUpgrade up(dm, nullptr);
    up.UpgradeDatabase();
}
