#include "shared/ErrorLog.h"
#include "shared/SharedDialogs.h"
#include "platform/errors.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTest>

class tst_ErrorLog : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    static QStringList lines()
    {
        QFile f(ErrorLog::fileName());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }
    void init()
    {
        QFile::remove(ErrorLog::fileName());
        ErrorLog::clearSecrets();
    }

    void lineFormat_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("line");
        QTest::newRow("five past nine") << QDateTime(QDate(2027, 2, 1), QTime(9, 5, 0)) << "Test"
                                        << "01.02.2027 09:05:00 - Test";
        QTest::newRow("afternoon, 24 hours")
            << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)) << "Feil ved lagring"
            << "31.12.2026 23:59:58 - Feil ved lagring";
        QTest::newRow("line breaks become blanks")
            << QDateTime(QDate(2027, 2, 1), QTime(9, 5, 0)) << "første\r\nandre\nsiste"
            << "01.02.2027 09:05:00 - første andre siste";
        QTest::newRow("empty text") << QDateTime(QDate(2027, 2, 1), QTime(0, 0, 0)) << ""
                                    << "01.02.2027 00:00:00 - ";
    }
    void lineFormat()
    {
        QFETCH(QDateTime, at);
        QFETCH(QString, message);
        QFETCH(QString, line);
        QCOMPARE(ErrorLog::formatLine(at, message), line);
    }

    void appendsToTheFileInTheInstallationFolder()
    {
        QCOMPARE(QFileInfo(ErrorLog::fileName()).absolutePath(),
                 QDir(env->installationFolder()).absolutePath());
        ErrorLog::write(QStringLiteral("Test"), QDateTime(QDate(2027, 2, 1), QTime(9, 5, 0)));
        SharedDialogs::WriteToErrorLog(QStringLiteral("Andre"));
        const QStringList l = lines();
        QCOMPARE(l.size(), 2);
        QCOMPARE(l.at(0), QStringLiteral("01.02.2027 09:05:00 - Test"));
        QVERIFY(l.at(1).endsWith(QStringLiteral(" - Andre")));
        QVERIFY(QDateTime::fromString(l.at(1).left(19), QStringLiteral("dd.MM.yyyy hh:mm:ss"))
                    .isValid());
    }

    void aFailureToWriteReachesTheCaller()
    {
        QDir().mkpath(ErrorLog::fileName()); // a folder where the file should be
        bool raised = false;
        try {
            ErrorLog::write(QStringLiteral("Test"));
        } catch (const platform::Error &e) {
            raised = e.message().contains(QStringLiteral("feilloggen"));
        }
        QDir(ErrorLog::fileName()).removeRecursively();
        QVERIFY(raised);
    }

    void noPasswordReachesTheLog_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("secret");
        QTest::newRow("registered secret")
            << "Innlogging feilet for bruker ola med Hemmelig42 mot server"
            << "Hemmelig42";
        QTest::newRow("connection string")
            << "Kan ikke koble til: host=db user=ola password=Hemmelig42;"
            << "Hemmelig42";
        QTest::newRow("quoted pair") << "PWD='Hemmelig 42' avvist"
                                     << "Hemmelig 42";
        QTest::newRow("norwegian key") << "Passord: Hemmelig42 ble avvist"
                                       << "Hemmelig42";
        QTest::newRow("url user info") << "ftp://ola:Hemmelig42@ftp.example.no/filer feilet"
                                       << "Hemmelig42";
        QTest::newRow("query string")
            << "GET https://x.example.no/api?user=ola&token=abc123def feilet"
            << "abc123def";
    }
    void noPasswordReachesTheLog()
    {
        QFETCH(QString, message);
        QFETCH(QString, secret);
        ErrorLog::registerSecret(QStringLiteral("Hemmelig42"));
        ErrorLog::write(message);
        QFile f(ErrorLog::fileName());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(f.readAll());
        QVERIFY2(!content.contains(secret), qPrintable(content));
        QVERIFY(content.contains(QStringLiteral("****")));
        QCOMPARE(content.count(QLatin1Char('\n')), 1);
    }

    void ordinaryTextIsKeptWhole()
    {
        ErrorLog::registerSecret(QStringLiteral("ab")); // too short to mask safely
        const QString m = QStringLiteral("Ordre 1234 kunne ikke lagres: passordfeltet mangler");
        QCOMPARE(ErrorLog::sanitize(m), m);
    }
};

QTEST_MAIN(tst_ErrorLog)
#include "tst_errorlog.moc"
