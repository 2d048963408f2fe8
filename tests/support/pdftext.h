#pragma once

#include <QProcess>
#include <QString>

namespace testsupport {

// The text of a PDF as pdftotext lays it out, with no-break spaces as plain ones.
inline QString pdfToText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0x00A0), QLatin1Char(' '));
}

} // namespace testsupport
