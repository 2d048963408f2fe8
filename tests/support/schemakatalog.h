#pragma once

#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <memory>

namespace testsupport {

// One database of a schema test for the checks that only read the catalogue, made on
// first use: a clone per data row costs more than the check.
class SchemaKatalog
{
public:
    TestDatabase &operator()()
    {
        if (!m_db)
            m_db = std::make_unique<TestDatabase>();
        return *m_db;
    }

private:
    std::unique_ptr<TestDatabase> m_db;
};

// The text of a step script of the source tree, as the program carries it; empty when
// the file cannot be read.
inline QString stepScriptText(const QString &fileName)
{
    QFile f(QStringLiteral(MOLVEX_SOURCE_DIR "/db/steps/") + fileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace testsupport
