/*
 * Builds a one-row query over the settings table without its credential columns. The column list
 * is read from the catalogue on each call, filtered by name, quoted and joined into the select.
 * The query object is a named child of the data module and is reused, so an earlier caller's
 * pointer sees its rows replaced.
 */
#include "foundation/InnstillUtskrift.h"

#include "foundation/InnstillKolonner.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/data/query.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>

namespace {

bool erLegitimasjon(const QString &kolonne)
{
#define MOLVEX_VERDI(k)
#define MOLVEX_HEMMELIG(k) QStringLiteral(#k),
    // Plain columns expand to nothing and protected ones to a string with its comma, so this list
    // follows the column catalogue without a second copy.
    static const QStringList hemmelige{MOLVEX_INNSTILL_KOLONNER(MOLVEX_VERDI, MOLVEX_HEMMELIG)};
#undef MOLVEX_VERDI
#undef MOLVEX_HEMMELIG
    static const QRegularExpression navn(
        QStringLiteral("passord|password|secret|token|nokkel|apikey|api_key"),
        QRegularExpression::CaseInsensitiveOption);
    // The pattern is unanchored: x_token_y is held back even if the protected list lacks it.
    return hemmelige.contains(kolonne, Qt::CaseInsensitive) || navn.match(kolonne).hasMatch();
}

} // namespace

platform::Query *InnstillUtskrift()
{
    TMaindatamodule *m = Maindatamodule;
    if (!m || !m->dbMain || !m->dbMain->isOpen())
        return nullptr;
    auto *q = m->findChild<platform::Query *>(QStringLiteral("qryInnstillUtskrift"),
                                              Qt::FindDirectChildrenOnly);
    if (!q) {
        q = new platform::Query(m->dbMain.get());
        q->setObjectName(QStringLiteral("qryInnstillUtskrift"));
        q->setParent(m);
    }
    // The names come from the catalogue, each quoted as the identifier it is.
    QStringList kolonner;
    QSqlQuery c = m->dbMain->exec(QStringLiteral(
        "select column_name::text from information_schema.columns where table_schema = "
        "current_schema() and table_name = 'innstill' order by ordinal_position"));
    while (c.next()) {
        const QString k = c.value(0).toString();
        if (!erLegitimasjon(k))
            kolonner << QLatin1Char('"') + QString(k).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                            QLatin1Char('"');
    }
    q->close();
    q->setSql(QStringLiteral("select %1 from innstill order by in_id limit 1")
                  .arg(kolonner.join(QStringLiteral(", "))));
    q->open();
    return q;
}
