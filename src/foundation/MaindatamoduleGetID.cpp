#include "Maindatamodule.h"
#include "MaindatamoduleSettings.h"
#include "SmsKoer.h"
#include "platform/errors.h"

#include <QSqlQuery>

namespace {

// Counter names were fixed-width text: trailing blanks never made a name of their own.
QString counterName(const QString &sName)
{
    QString name = sName;
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    if (name.isEmpty() || name.size() > 50)
        throw platform::Error(
            QStringLiteral("Ugyldig tellernavn \"%1\": navnet må ha 1 til 50 tegn.").arg(sName));
    return name;
}

} // namespace

int TMaindatamodule::GetID(const QString &sName, const QString &sDisplayname)
{
    return GetIDs(sName, sDisplayname, 1);
}

int TMaindatamodule::GetIDs(const QString &sName, const QString &sDisplayname, int nAntall)
{
    const QString name = counterName(sName);
    if (nAntall < 1)
        throw platform::Error(QStringLiteral("Telleren %1: antall må være minst 1.").arg(name));
    // A chain's shops must never hand out the same number, so the head office counts;
    // the daily settlement is the shop's own.
    if (View && View->UlmaroStyrt() && name != QLatin1String("OR_OP_ID")) {
        // The head office hands out one number at a time; a block is consecutive only
        // when nobody else draws meanwhile, so a block is refused there.
        if (nAntall != 1)
            throw platform::Error(
                QStringLiteral("Telleren %1 styres sentralt og gir ett nummer om gangen.").arg(name));
        return GetIDUlmaro(name);
    }
    return NesteLedigIder(*dbMain, name, sDisplayname, nAntall);
}

int NesteLedigId(platform::Connection &c, const QString &sName, const QString &sDisplayname)
{
    return NesteLedigIder(c, sName, sDisplayname, 1);
}

int NesteLedigIder(platform::Connection &c, const QString &sName, const QString &sDisplayname,
                   int nAntall)
{
    const QString name = counterName(sName);
    // One statement that takes the counter row's lock: concurrent callers for the same
    // name are served one after the other, and two workstations creating a new counter
    // at once meet in the conflict clause instead of failing. The name is citext, so
    // "AB_ID" and "Ab_ID" are one counter.
    const QVariant first = c.scalar(
        QStringLiteral("insert into ledigid (li_navn, li_nesteid, li_forklaring) "
                       "values (:Li_Navn, 1 + :n, :Li_Beskrivelse) "
                       "on conflict (li_navn) do update set li_nesteid = ledigid.li_nesteid + :n "
                       "returning li_nesteid - :n as LI_NesteID"),
        {{QStringLiteral("Li_Navn"), name},
         {QStringLiteral("n"), nAntall},
         {QStringLiteral("Li_Beskrivelse"), sDisplayname.isNull()
                                                ? QVariant(QMetaType(QMetaType::QString))
                                                : QVariant(sDisplayname.left(50))}});
    if (!first.isValid())
        throw platform::Error(QStringLiteral("Telleren %1 ga ikke noe nummer.").arg(name));
    return first.toInt();
}
