/*
 * Reads an employee's unread messages, stamps one as read and builds the text shown for it. A
 * message is unread while bsk_mottatt is null, so MarkerLest takes it out of the next Uleste.
 */
#include "Beskjeder.h"

#include "platform/connection.h"

#include <QSqlQuery>

namespace Beskjeder {

QVector<TBeskjed> Uleste(platform::Connection &c, int anId)
{
    QVector<TBeskjed> rows;
    // The sender's name comes from a subselect, not a join: a message whose sender is not found in
    // ansatt still comes, with an empty avsender.
    QSqlQuery q = c.exec(
        QStringLiteral("select (select max(an_navn) from ansatt where an_id = bsk_fra_an_id) "
                       "Avsender, bsk_id, bsk_sendt, bsk_melding, bsk_fra_an_id from beskjeder "
                       "where bsk_til_an_id = :an and bsk_mottatt is null"),
        {{QStringLiteral("an"), anId}});
    while (q.next()) {
        TBeskjed b;
        b.avsender = q.value(0).toString();
        b.id = q.value(1).toInt();
        b.melding = q.value(3).toString();
        b.fraAnId = q.value(4).toInt();
        rows << b;
    }
    return rows;
}

void MarkerLest(platform::Connection &c, int bskId)
{
    platform::withSavepoint(c, [&] {
        c.exec(QStringLiteral("update beskjeder set bsk_mottatt = "
                              "statement_timestamp()::timestamp where bsk_id = :id"),
               {{QStringLiteral("id"), bskId}});
    });
}

QString Tekst(const TBeskjed &b)
{
    // The two line breaks of the message box are the platform's line ends here.
    return QStringLiteral("Fra: ") + b.avsender + QStringLiteral("\n\n") + b.melding;
}

} // namespace Beskjeder
