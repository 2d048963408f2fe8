// Builds the run's template database: a fresh shop database at the current schema.
#include "foundation/Maindatamodule.h"
#include "foundation/ShopDatabase.h"
#include "scriptedprompt.h"
#include "testdatabase.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream err(stderr);
    // Whatever the build shows (a failing statement, a refusal) goes to the log instead
    // of a message box nobody answers.
    testsupport::ScriptedPrompt prompt;
    auto report = [&] {
        for (const QString &t : prompt.texts())
            err << "molvex-mktemplate: shown: " << t << "\n";
    };
    try {
        const QString name = testsupport::TestDatabase::templateName();
        {
            auto admin = testsupport::TestDatabase::admin(QStringLiteral("mktemplate-admin"));
            admin->execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
            admin->execScript(QStringLiteral("CREATE DATABASE %1").arg(name));
        }
        TMaindatamodule dm;
        dm.sServer = testsupport::TestDatabase::socketDir();
        dm.sDatabase = name;
        dm.dbMain->open();
        CreateShopDatabase(dm);
        report();
        // A statement that failed and was only reported is a fault of the schema too.
        if (!prompt.texts().isEmpty())
            return 1;
    } catch (const std::exception &e) {
        report();
        err << "molvex-mktemplate: " << platform::errorText(e) << "\n";
        return 1;
    }
    return 0;
}
