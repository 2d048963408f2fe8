/*
 * Carries out a batch file as a list of copies, in two passes. run() first turns the lines into
 * Copy entries, with port names in the targets replaced through portDevice(), and only when the
 * last line has been understood does copyTo() perform them in file order. Keep the passes apart:
 * copying while parsing would leave work half done when a later line is refused.
 */
#include "batchfile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace platform::BatchFile {

// Takes numbers 1 to 99 without a leading zero, in either case and with an optional colon, so
// "com1:" is a port.
QString portDevice(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^(COM|LPT)([1-9][0-9]?):?$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(name.trimmed());
    if (!m.hasMatch())
        return QString();
    // DOS counts ports from 1 and the devices from 0: COM3 is /dev/ttyS2.
    const int n = m.captured(2).toInt() - 1;
    return (m.captured(1).compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0
                ? QStringLiteral("/dev/ttyS%1")
                : QStringLiteral("/dev/lp%1"))
        .arg(n);
}

namespace {

struct Copy
{
    QString from, to;
};

// Only targets come through here; a source is always taken as a file.
QString target(const QString &name, const QDir &folder)
{
    const QString device = portDevice(name);
    return device.isEmpty() ? folder.filePath(name) : device;
}

bool copyTo(const Copy &c)
{
    QFile in(c.from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // The source is read in full before the target is opened, so copying a file onto itself does
    // not empty it first.
    const QByteArray data = in.readAll();
    QFile out(c.to);
    // A port is written as it is; a file is replaced, as copy does.
    if (!out.open(QIODevice::WriteOnly |
                  (c.to.startsWith(QLatin1String("/dev/")) ? QIODevice::OpenMode()
                                                           : QIODevice::Truncate)))
        return false;
    // write() may only fill the buffer, so a failure can first show in flush().
    return out.write(data) == data.size() && out.flush();
}

} // namespace

bool run(const QString &path, const QString &workingFolder)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QDir folder(workingFolder.isEmpty() ? QFileInfo(path).absolutePath() : workingFolder);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QList<Copy> copies;
    for (const QString &raw : QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'))) {
        QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('@')))
            line = line.mid(1).trimmed();
        const QStringList words = line.split(blanks, Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const QString command = words.first().toLower();
        if (command == QLatin1String("rem") ||
            line.compare(QLatin1String("echo off"), Qt::CaseInsensitive) == 0)
            continue;
        QStringList args = words.mid(1);
        // Dropped before the arguments are counted; the copy is byte for byte with or without it.
        args.removeIf([](const QString &a) {
            return a.compare(QLatin1String("/b"), Qt::CaseInsensitive) == 0;
        });
        // Words are split at blanks, so a quoted name containing a blank gives too many arguments
        // and is refused.
        if (command != QLatin1String("copy") || args.size() != 2)
            return false;
        copies << Copy{folder.filePath(args.at(0)), target(args.at(1), folder)};
    }
    // The first failure stops the rest, but copies already made remain.
    for (const Copy &c : copies)
        if (!copyTo(c))
            return false;
    return true;
}

} // namespace platform::BatchFile
