#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace platform {

// An electronic business card (vCard 2.1 and 3.0) with what the system reads of it:
// the name, postal addresses, telephones and e-mail addresses. Other properties are
// skipped.
struct VCardName
{
    QString FirstName;     // N, second component
    QString SurName;       // N, first component
    QString FormattedName; // FN
};

struct VCardAddress
{
    QString POBox;
    QString ExtendedAddress;
    QString StreetAddress;
    QString Locality;
    QString Region;
    QString PostalCode;
    QString Country;
    QStringList Types; // upper case: HOME, WORK, POSTAL …
};

struct VCardTelephone
{
    QString Number;
    QStringList Types; // upper case, in the order given: HOME, WORK, PREF, VOICE, FAX, CELL …

    // True when the types are exactly these, in any order ("HOME", "PREF").
    bool hasExactly(std::initializer_list<const char *> types) const;
    bool has(const char *type) const;
};

struct VCard
{
    QString Version;
    VCardName Name;
    QList<VCardAddress> Addresses;
    QList<VCardTelephone> Telephones;
    QStringList EmailAddresses;

    // One card: the text from "BEGIN:VCARD" through "END:VCARD". Folded lines are joined;
    // parameters may be bare (TEL;HOME;PREF) or named (TEL;TYPE=HOME,PREF);
    // QUOTED-PRINTABLE values are decoded in their CHARSET (UTF-8 when none is named,
    // Windows-1252 when the bytes are no UTF-8). A malformed line is skipped.
    static VCard parse(const QString &text);
};

} // namespace platform
