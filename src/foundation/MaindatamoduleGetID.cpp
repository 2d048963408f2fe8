#include "Maindatamodule.h"
#include "MaindatamoduleSettings.h"
#include "SmsKoer.h"
#include "platform/errors.h"

#include <QSqlQuery>

int TMaindatamodule::GetID(const QString &sName, const QString &sDisplayname)
{
    // Counter names were fixed-width text: trailing blanks never made a name of their own.
    QString name = sName;
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    if (name.isEmpty() || name.size() > 50)
        throw platform::Error(
            QStringLiteral("Ugyldig tellernavn \"%1\": navnet må ha 1 til 50 tegn.").arg(sName));
    // A chain's shops must never hand out the same number, so the head office counts;
    // the daily settlement is the shop's own.
    if (View && View->UlmaroStyrt() && name != QLatin1String("OR_OP_ID"))
        return GetIDUlmaro(name);
    return NesteLedigId(*dbMain, name, sDisplayname);
}

int NesteLedigId(platform::Connection &c, const QString &sName, const QString &sDisplayname)
{
    QString name = sName;
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    // One statement that takes the counter row's lock: concurrent callers for the same
    // name are served one after the other, and two workstations creating a new counter
    // at once meet in the conflict clause instead of failing. The name is citext, so
    // "AB_ID" and "Ab_ID" are one counter.
    QSqlQuery q = c.exec(
        QStringLiteral("insert into ledigid (li_navn, li_nesteid, li_forklaring) "
                       "values (:Li_Navn, 2, :Li_Beskrivelse) "
                       "on conflict (li_navn) do update set li_nesteid = ledigid.li_nesteid + 1 "
                       "returning li_nesteid - 1 as LI_NesteID"),
        {{QStringLiteral("Li_Navn"), name},
         {QStringLiteral("Li_Beskrivelse"), sDisplayname.isNull()
                                                ? QVariant(QMetaType(QMetaType::QString))
                                                : QVariant(sDisplayname.left(50))}});
    if (!q.next())
        throw platform::Error(QStringLiteral("Telleren %1 ga ikke noe nummer.").arg(name));
    return q.value(0).toInt();
}
