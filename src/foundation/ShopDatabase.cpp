/*
 * Builds a shop or a head-office database by running the SQL scripts found in the program's
 * resources in file-name order. The shop build runs the base scripts, records the base version in
 * the settings row and then hands over to TDatabaseUpgrade, so that order matters. The head-office
 * build runs its scripts directly on the given connection.
 */
#include "ShopDatabase.h"

#include "DatabaseUpgrade.h"
#include "Maindatamodule.h"
#include "platform/connection.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>

namespace {

QStringList scripts(const QString &folder)
{
    const QDir dir(folder);
    QStringList paths;
    for (const QString &f : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        paths << dir.filePath(f);
    return paths;
}

} // namespace

void CreateShopDatabase(TMaindatamodule &dm, const std::function<void(int, int)> &progress)
{
    const QStringList files = scripts(QStringLiteral(":/db/base"));
    // An empty list means the resource folder was not found, so the build stops before anything is
    // written.
    if (files.isEmpty())
        throw platform::Error(QStringLiteral("Grunnskjemaet for databasen mangler i programmet."));
    // Scripts and upgrade steps share one count: with 8 scripts and 20 steps the total is 28, and
    // the first step reports 9.
    const int total = int(files.size() + TDatabaseUpgrade::Steps().size());
    int done = 0;
    for (const QString &f : files) {
        dm.ExecuteMultipleSQL(TDatabaseUpgrade::ReadScript(f));
        if (progress)
            progress(++done, total);
    }
    dm.dbMain->exec(QStringLiteral("insert into innstill (In_DbVersion) values (:v)"),
                    {{QStringLiteral("v"), TDatabaseUpgrade::BaseVersion}});
    TDatabaseUpgrade up(dm, nullptr);
    if (progress)
        up.StepDone = [&](int) { progress(++done, total); };
    up.UpgradeDatabase();
}

void CreateCentralDatabase(platform::Connection &db)
{
    QStringList files{QStringLiteral(":/db/base/00_extensions.sql"),
                      QStringLiteral(":/db/base/01_domains.sql")};
    files << scripts(QStringLiteral(":/db/central"));
    for (const QString &f : files)
        for (const QString &batch :
             TMaindatamodule::SplitSqlBatches(TDatabaseUpgrade::ReadScript(f)))
            db.execScript(batch);
}
