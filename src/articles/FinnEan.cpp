/*
 * Reads from the shop database the article number to use towards a supplier, and that supplier's
 * EDI-Wheel settings. The two functions are independent: each runs one query on the caller's
 * connection, and neither writes.
 */
#include "FinnEan.h"

#include "foundation/Credentials.h"
#include "platform/connection.h"

#include <QSqlQuery>
#include <QVariant>

QString FinnEan(platform::Connection &c, const QString &sVaId)
{
    // The outer SELECT has no FROM, so it gives one row even when the article is unknown; v is
    // then null and the number passed in is returned. A blank alias, or an empty va_id2, is turned
    // into null so that coalesce moves on.
    const QVariant v = c.scalar(
        QStringLiteral("SELECT coalesce((SELECT vr_alias::text FROM varealias"
                       " WHERE vr_va_id = :va::citext AND lower(vr_navn::text) LIKE 'ean%'"
                       " AND nullif(trim(vr_alias::text), '') IS NOT NULL"
                       " ORDER BY vr_alias LIMIT 1),"
                       " (SELECT nullif(va_id2::text, '') FROM vare WHERE va_id = :va::citext))"),
        {{QStringLiteral("va"), sVaId}});
    if (!v.isNull() && !v.toString().isEmpty())
        return v.toString();
    return sVaId;
}

TfrmVareSok::EdiWheelSettings LesEdiWheelInnstillinger(platform::Connection &c, int leId)
{
    QSqlQuery q =
        c.exec(QStringLiteral("SELECT le_ediwheel_url, le_ediwheel_inquiry, le_ediwheel_order,"
                              " le_ediwheel_user, le_ediwheel_password, le_ediwheel_kundenr,"
                              " le_ediwheel_agencycode, le_navn FROM leverandor WHERE le_id = :le"),
               {{QStringLiteral("le"), leId}});
    if (!q.next())
        return {};
    // The password column is sized for its protected form; one that this installation's
    // key cannot open counts as none, so the check is not offered.
    const QString password =
        Credentials::Decrypt(QStringLiteral("LE_EDIWHEEL_PASSWORD"), q.value(4).toString())
            .value_or(QString());
    // Filled by position: the order must follow the members of EdiWheelSettings, with the
    // decrypted password in place of column 4.
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
            q.value(3).toString(), password, q.value(5).toString(),
            q.value(6).toString(), q.value(7).toString()};
}
