#pragma once

#include "foundation/Maindatamodule.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>

// A database of its own cloned from the template, with a main data module signed in to it.
struct SchemaFixture
{
    testsupport::TestDatabase db;
    std::unique_ptr<TMaindatamodule> dm;

    explicit SchemaFixture(const QString &tag = QString()) : db(tag)
    {
        dm = std::make_unique<TMaindatamodule>();
        dm->sServer = testsupport::TestDatabase::socketDir();
        dm->sDatabase = db.name();
        dm->dbMain->open();
    }
    platform::Connection &c() { return *dm->dbMain; }
    QVariant scalar(const QString &sql) { return c().scalar(sql); }
    void exec(const QString &sql) { c().execScript(sql); }
};
