#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// The Wheel-Size service (REST, JSON, version 1): makes, the models of a make and year,
// the variants of a model and the wheel data of a variant, into the main data module's
// memory tables memWheelSizeMake, memWheelSizeModels, memWheelSizeTrim and
// memWheelSizeRim. The user key (IN_WHEELSIZE_API_KEY) travels in the query, so the
// address is never logged or shown. A refused call or an answer that is no JSON array is
// told to the user and leaves the table empty.
class TWheelSize
{
public:
    // The registry value of the service's address, beside the web shop's.
    static constexpr const char *RegistryKey = "FileServer";
    static constexpr const char *RegistryValue = "WheelSizeUrl";
    static constexpr const char *DefaultUrl = "https://api.wheel-size.com/";

    // Extra trusted CA certificates (tests); empty: the registry's value.
    void SettCaFil(const QString &caFile) { m_caFile = caFile; }

    // True when the table was filled from the service's answer (it may have no rows).
    bool GetWheelSizeMake();
    bool GetWheelSizeModels(const QString &sYear, const QString &sMake);
    bool GetWheelSizeTrim(const QString &sYear, const QString &sMake, const QString &sModel);
    bool GetWheelSizeRim(const QString &sYear, const QString &sMake, const QString &sModel,
                         const QString &sTrim);

    // The last failure's text (empty after a success).
    const QString &LastError() const { return m_feil; }

    // The rim offsets of a vehicle as the table holds them: ordered as numbers, each value
    // once, joined with "/"; the minimum only when there is more than one value.
    struct Innpress
    {
        QString tekst;
        QVariant min, maks; // invalid: empty
    };
    static Innpress RimOffsets(const QStringList &verdier);

    // A query value: percent-encoded, blanks as "+".
    static QByteArray Verdi(const QString &s);

private:
    QByteArray hent(const QByteArray &resource, const QByteArray &query);
    bool feil(const QString &tekst);

    QString m_caFile;
    QString m_feil;
};

// The program's wheel-size client.
TWheelSize &WheelSize();
