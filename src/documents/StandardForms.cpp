/*
 * Copies the print forms built into the program as Qt resources into a folder, leaving out those
 * it already has.
 */
#include "StandardForms.h"

#include "orders/Formular.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>

namespace StandardForms {

QStringList names()
{
    return QDir(QStringLiteral(":/formular")).entryList(QDir::Files, QDir::Name);
}

QStringList install(const QString &formularFolder)
{
    QDir dir(formularFolder);
    if (!dir.exists() && !QDir().mkpath(formularFolder))
        throw platform::Error(
            QStringLiteral("Klarte ikke å opprette formularmappen «%1».").arg(formularFolder));
    // Forms written before an error is thrown stay in the folder, though this list then never
    // reaches the caller.
    QStringList written;
    for (const QString &name : names()) {
        const QString target = dir.filePath(name);
        // A form kept under its other name is the shop's: the shipped one stays out.
        const QString annet = FormularAnnetNavn(name);
        // Existence alone decides and the contents are not compared, so a repeated call leaves
        // present forms as they are.
        if (QFile::exists(target) || (!annet.isEmpty() && QFile::exists(dir.filePath(annet))))
            continue;
        QFile src(QStringLiteral(":/formular/") + name);
        QFile out(target);
        // The resource is opened first, so one that cannot be read does not leave an empty target
        // behind.
        if (!src.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) ||
            out.write(src.readAll()) < 0)
            throw platform::Error(QStringLiteral("Klarte ikke å skrive formularet «%1»: %2")
                                      .arg(target, out.errorString()));
        written << target;
    }
    return written;
}

} // namespace StandardForms
