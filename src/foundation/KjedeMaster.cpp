/*
 * Trims the setting, takes public for a blank one and lets the server fold and quote it: Kjede-A
 * becomes "kjede-a".
 */
#include "foundation/KjedeMaster.h"

#include "platform/connection.h"

QString masterSchema(platform::Connection &c, const QString &master)
{
    const QString m = master.trimmed().isEmpty() ? QStringLiteral("public") : master.trimmed();
    return c.scalar(QStringLiteral("select quote_ident(lower(:m::text))"), {{"m", m}}).toString();
}
