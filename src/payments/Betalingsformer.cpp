/*
 * Two plain lookups in betalingsform: the list sorted by name, with the id deciding between equal
 * names, and a single name by its id.
 */
#include "Betalingsformer.h"

#include "platform/connection.h"

#include <QSqlQuery>

QVector<TBetFormItem> Betalingsformer(platform::Connection &db)
{
    QVector<TBetFormItem> out;
    QSqlQuery q = db.exec(QStringLiteral("select bf_id, bf_navn::text from betalingsform "
                                         "order by bf_navn, bf_id"));
    // The item takes the name first, the reverse of the select.
    while (q.next())
        out.append({q.value(1).toString(), q.value(0).toInt()});
    return out;
}

QString BetalingsformNavn(platform::Connection &db, int bfId)
{
    return db
        .scalar(QStringLiteral("select bf_navn::text from betalingsform where bf_id = :id"),
                {{QStringLiteral("id"), bfId}})
        .toString();
}
