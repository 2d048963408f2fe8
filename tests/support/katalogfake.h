#pragma once

// Answers of the phone directory's search service for the tests of the new-customer
// lookups: cards in the 2.1 and 3.0 forms the service sends.

#include "httpsfake.h"
#include "platform/net/httpclient.h"
#include "platform/registry.h"
#include "testca.h"

#include <QByteArray>
#include <QString>

namespace testsupport {

// 2.1: bare types, a quoted-printable name in UTF-8, a folded address.
inline const QByteArray kKortKari =
    "BEGIN:VCARD\r\n"
    "VERSION:2.1\r\n"
    "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Nordmann;Kari =C3=85se\r\n"
    "FN:Kari Nordmann\r\n"
    "ADR;HOME:;;Storgata 5;\r\n"
    " Oslo;;0150;Norge\r\n"
    "TEL;HOME;PREF:22001122\r\n"
    "TEL;CELL:90011223\r\n"
    "TEL;FAX:22001199\r\n"
    "EMAIL;INTERNET:kari@example.no\r\n"
    "END:VCARD\r\n";
// 3.0: TYPE= lists, a character set left in front of the surname, small letters.
inline const QByteArray kKortOla = "BEGIN:VCARD\r\n"
                                   "VERSION:3.0\r\n"
                                   "N:CHARSET=UTF-8:hansen;ola\r\n"
                                   "FN:Ola Hansen\r\n"
                                   "ADR;TYPE=HOME:Postboks 7;;kirkeveien 2;Bergen;;5003;Norge\r\n"
                                   "TEL;TYPE=HOME,PREF:55001122\r\n"
                                   "TEL;TYPE=CELL:41122334\r\n"
                                   "EMAIL;TYPE=INTERNET: ola@example.no \r\n"
                                   "END:VCARD\r\n";
// A company: the name in the surname field, no first name, no address, no telephone.
inline const QByteArray kKortFirma = "BEGIN:VCARD\r\n"
                                     "VERSION:3.0\r\n"
                                     "N:Bilsenteret AS;;;;\r\n"
                                     "FN:Bilsenteret AS\r\n"
                                     "END:VCARD\r\n";

inline FakeResponse katalogSvar(const QByteArray &cards)
{
    return FakeResponse::text(200, "<pre>\r\n" + cards + "</pre>\r\n", "text/plain; charset=utf-8");
}

// The web services trust the test CA.
inline void stolPaTestCa()
{
    platform::Registry().writeString(QString::fromLatin1(platform::net::HttpClient::CaFileKey),
                                     QString::fromLatin1(platform::net::HttpClient::CaFileName),
                                     TestCa::trusted().caFile());
}

// The settings row's directory account, pointing at the fake.
inline QString katalogInnstillinger(const HttpsFake &fake)
{
    return QStringLiteral("update innstill set in_eniro_url = '%1', in_eniro_bruker = 'molvex', "
                          "in_eniro_passord = 'hemmelig&x=1';")
        .arg(fake.url(QStringLiteral("/tk/search.php")));
}

} // namespace testsupport
