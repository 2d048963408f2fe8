#pragma once

#include "foundation/Signatur.h"
#include "netservers.h"
#include "platform/registry.h"
#include "testfiles.h"
#include "testsigning.h"

#include <QCryptographicHash>
#include <QList>
#include <QPair>
#include <QString>

namespace testsupport {

// The maker's file server for the download tests: a real FTP server on 127.0.0.1 named
// by the workstation's settings, and a test key in the maker's key's place that signs
// the digest list of each folder served.
class SignertTre
{
public:
    FtpTestServer ftp;
    KeyPair keys;

    bool start()
    {
        if (!ftp.start(QStringLiteral("molvex"), QStringLiteral("skjema-passord")))
            return false;
        platform::Registry r;
        r.writeString(QStringLiteral("FileServer"), QStringLiteral("Host"),
                      QStringLiteral("127.0.0.1"));
        r.writeInteger(QStringLiteral("FileServer"), QStringLiteral("Port"), ftp.port());
        r.writeString(QStringLiteral("FileServer"), QStringLiteral("User"),
                      QStringLiteral("molvex"));
        r.writeString(QStringLiteral("FileServer"), QStringLiteral("Password"),
                      QStringLiteral("skjema-passord"));
        Signatur::SetPublicKeyForTests(keys.publicPem());
        return true;
    }
    ~SignertTre() { Signatur::SetPublicKeyForTests({}); }

    struct Fil
    {
        QString name;
        QByteArray content;
        // What the digest list says the file is; empty: the content itself.
        QByteArray listed = {};
    };
    enum class Signering { Gyldig, AnnenNokkel, Mangler };

    // Replaces what the folder serves with the files, their digest list and its
    // signature.
    bool serve(const QString &folder, const QList<Fil> &files,
               Signering signering = Signering::Gyldig)
    {
        QDir(ftp.folder() + folder).removeRecursively();
        QByteArray list;
        for (const Fil &f : files) {
            if (!writeBytes(ftp.folder() + folder + QLatin1Char('/') + f.name, f.content))
                return false;
            const QByteArray basis = f.listed.isEmpty() ? f.content : f.listed;
            list += QCryptographicHash::hash(basis, QCryptographicHash::Sha256).toHex() + "  " +
                    f.name.toUtf8() + '\n';
        }
        const QString base = ftp.folder() + folder + QStringLiteral("/SHA256SUMS");
        if (!writeBytes(base, list))
            return false;
        if (signering == Signering::Gyldig)
            return writeBytes(base + QStringLiteral(".sig"), keys.sign(list));
        if (signering == Signering::AnnenNokkel)
            return writeBytes(base + QStringLiteral(".sig"), KeyPair().sign(list));
        return true;
    }
};

// A form the engine loads: one title band with the text given.
inline QByteArray formMedTekst(const QString &name, const QString &text)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report name=\"%1\">"
                          "<band type=\"title\" name=\"qrbTitle\" height=\"10\"><label "
                          "name=\"lblTekst\" x=\"0\" y=\"0\" w=\"120\" h=\"6\">%2</label></band>"
                          "</report>\n")
        .arg(name, text)
        .toUtf8();
}

} // namespace testsupport
