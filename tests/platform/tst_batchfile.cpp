#include "platform/batchfile.h"
#include "platform/launcher.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

namespace {

void write(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// The shop's batch files on a workstation without a DOS interpreter.
class tst_BatchFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void portDevice_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("device");
        QTest::newRow("COM1") << "COM1"
                              << "/dev/ttyS0";
        QTest::newRow("com2:") << "com2:"
                               << "/dev/ttyS1";
        QTest::newRow("LPT1") << "LPT1"
                              << "/dev/lp0";
        QTest::newRow("COM0") << "COM0"
                              << "";
        QTest::newRow("a file") << "Kasse.txt"
                                << "";
        QTest::newRow("COM1.txt") << "COM1.txt"
                                  << "";
    }
    void portDevice()
    {
        QFETCH(QString, name);
        QFETCH(QString, device);
        QCOMPARE(BatchFile::portDevice(name), device);
    }

    // The drawer's file as the program writes it, with a file in place of the port:
    // the bytes arrive unchanged, started by full path from another current folder.
    void copyRunsThroughTheLauncher()
    {
        QTemporaryDir dir;
        write(dir.filePath(QStringLiteral("Kasse.txt")), QByteArray("\x1b\x70\x00\x19\xfa", 5));
        write(dir.filePath(QStringLiteral("KASSE.BAT")),
              "@echo off\r\nrem the drawer\r\n\r\ncopy Kasse.txt ut.bin /b\r\n");
        SystemLauncher launcher;
        QVERIFY(launcher.start(dir.filePath(QStringLiteral("KASSE.BAT")), {}, dir.path(), false));
        QCOMPARE(read(dir.filePath(QStringLiteral("ut.bin"))),
                 QByteArray("\x1b\x70\x00\x19\xfa", 5));
    }

    // A line that is not understood refuses the whole file before any line runs; a
    // copy that fails says so.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("innhold");
        QTest::newRow("other command") << QByteArray("copy Kasse.txt ut.bin\r\ndel Kasse.txt\r\n");
        QTest::newRow("three arguments") << QByteArray("copy Kasse.txt a.bin b.bin\r\n");
        QTest::newRow("missing source") << QByteArray("copy Finnes.ikke ut.bin\r\n");
    }
    void refusals()
    {
        QFETCH(QByteArray, innhold);
        QTemporaryDir dir;
        write(dir.filePath(QStringLiteral("Kasse.txt")), "x");
        write(dir.filePath(QStringLiteral("KASSE.BAT")), innhold);
        QVERIFY(!BatchFile::run(dir.filePath(QStringLiteral("KASSE.BAT")), dir.path()));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("ut.bin"))));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Kasse.txt"))));
    }
};

QTEST_GUILESS_MAIN(tst_BatchFile)
#include "tst_batchfile.moc"
