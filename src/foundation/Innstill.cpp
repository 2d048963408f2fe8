/*
 * Fetches a settings column by name from one of two places: the main data module's open row or the
 * stored row in the database. The flag set by Innstill or InnstillLagret and the optional
 * connection decide which, and the getters made by the header's macros end in les, hemmelig or
 * satt.
 */
#include "foundation/Innstill.h"

#include "foundation/Credentials.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"

const QStringList &TInnstill::Kolonner()
{
#define MOLVEX_INNSTILL_NAVN(kolonne) QStringLiteral(#kolonne),
    static const QStringList kolonner{MOLVEX_INNSTILL_KOLONNER(MOLVEX_INNSTILL_NAVN,
                                                               MOLVEX_INNSTILL_NAVN)};
#undef MOLVEX_INNSTILL_NAVN
    return kolonner;
}

TInnstillingVerdi TInnstill::les(const char *kolonne) const
{
    const QString k = QString::fromLatin1(kolonne);
    if (m_lagret) {
        // A given connection is read directly, without the data module's own, so a worker can use
        // its own.
        if (m_c)
            return TMaindatamodule::LagretInnstilling(*m_c, k);
        return Maindatamodule ? Maindatamodule->LagretInnstilling(k) : TInnstillingVerdi();
    }
    if (Maindatamodule)
        return Maindatamodule->Innstilling(k, m_c);
    return m_c ? TMaindatamodule::LagretInnstilling(*m_c, k) : TInnstillingVerdi();
}

QString TInnstill::hemmelig(const char *kolonne) const
{
    const QString k = QString::fromLatin1(kolonne);
    if (m_lagret && m_c) {
        // The column is one of the list's own names, never input.
        const QString lagret =
            m_c->scalar(QStringLiteral("select %1 from innstill order by in_id limit 1").arg(k))
                .toString();
        // A value that cannot be decrypted comes back as an empty text, not as an error.
        return Credentials::Decrypt(k, lagret).value_or(QString());
    }
    return Maindatamodule ? Maindatamodule->GetCredential(k) : QString();
}

bool TInnstill::satt(const char *kolonne) const
{
    return Maindatamodule && Maindatamodule->InnstillingSatt(QString::fromLatin1(kolonne), m_c);
}

TInnstill Innstill(platform::Connection *c)
{
    return TInnstill(false, c);
}

TInnstill InnstillLagret(platform::Connection *c)
{
    return TInnstill(true, c);
}
