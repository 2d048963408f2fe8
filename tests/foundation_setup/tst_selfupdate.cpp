/*
 * Checks how the program updates itself: comparing versions, reading the version file, verifying
 * the archive's signature, unpacking, and the dialog that ties these together. A fake FTP server
 * on the same machine hands out the files, a temporary folder plays the program's folder, and
 * scripted prompts answer the questions. Run gathers all this for one update: its constructor sets
 * up an old program, serve puts files on the server, and check presses the button. The test then
 * reads the folder, the messages and the list of fetched files. The public key is shared by the
 * whole process, so cleanup resets it after each test.
 */
#include "foundation/SelfUpdate.h"
#include "foundation/Signatur.h"
#include "ftpfake.h"
#include "platform/errors.h"
#include "platform/pause.h"
#include "scriptedprompt.h"
#include "testenv.h"
#include "testsigning.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <zip.h>

namespace {

using testsupport::KeyPair;

QByteArray zipOf(const QList<QPair<QString, QByteArray>> &entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // libzip does not copy the buffers and reads them first in zip_close, so they must live until
    // then. The list may move its elements as it grows, but the bytes they point to stay where
    // they are.
    QList<QByteArray> keep;
    for (const auto &e : entries) {
        keep << e.second;
        zip_source_t *s = zip_source_buffer(z, keep.last().constData(), keep.last().size(), 0);
        zip_file_add(z, e.first.toUtf8().constData(), s, ZIP_FL_OVERWRITE);
    }
    // The archive is written to disk by this call, so it can be read back only afterwards.
    zip_close(z);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file that cannot be opened gives an empty array, so comparing with expected content fails for
// a missing file as well.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failing QVERIFY returns only from this helper: the test is marked as failed, but the caller
// goes on. The file is flushed and closed when f goes out of scope, so the content is on disk when
// the caller reads it.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

const QByteArray kVersionFile = "2.0.2.10\n"
                                "[2.0.2.8]\n1=Gammel rettelse\n"
                                "[2.0.2.9]\n1=Denne har du\n"
                                "[2.0.2.10]\n1=Dekkhotellet viser sesong\n2=Raskere ordresøk\n"
                                "[2.0.3]\n1=Ny kasse\n"
                                "[2.1]\nA=Ny meny\n";

} // namespace

class tst_SelfUpdate : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // The private half signs the test archives. Their signatures are accepted only after a test
    // has handed the public half to Signatur.
    KeyPair keys;

    // dlg is declared last and so destroyed first, before the server, folder and prompt it works
    // with. The dialog handler keeps a pointer to the Run, which must therefore stay where it was
    // made.
    struct Run
    {
        testsupport::FtpFake ftp;
        QTemporaryDir folder;
        testsupport::ScriptedPrompt prompt;
        QStringList changeList;
        bool changeListShown = false;
        std::unique_ptr<TfrmHentMolvexFraNett> dlg;

        explicit Run(int changeListResult = QDialog::Accepted)
        {
            writeFile(folder.filePath(QStringLiteral("molvex")), "gammel");
            // Copies the text while the dialog exists, for the test to read later, and then
            // answers for the user: Accepted goes on to the download and Rejected ends it.
            prompt.onDialog(
                QStringLiteral("frmEndringsListe"), [this, changeListResult](QDialog &d) {
                    changeListShown = true;
                    changeList = d.findChild<QPlainTextEdit *>(QStringLiteral("memChanges"))
                                     ->toPlainText()
                                     .split(QLatin1Char('\n'));
                    return changeListResult;
                });
            dlg = std::make_unique<TfrmHentMolvexFraNett>();
            dlg->ProgramPath = folder.path() + QLatin1Char('/');
            dlg->ProgramFile = folder.filePath(QStringLiteral("molvex"));
            dlg->FileVersion = QStringLiteral("2.0.2.9");
            dlg->Server.protocol = platform::net::FileServer::Protocol::Ftp;
            dlg->Server.host = QStringLiteral("127.0.0.1");
            dlg->Server.port = ftp.port();
            dlg->Server.user = QStringLiteral("anonymous");
            dlg->Server.timeoutSeconds = 20;
            dlg->UpdateFolder = QStringLiteral("/oppdatering");
        }
        void serve(const QByteArray &version, const QByteArray &archive,
                   const QByteArray &signature)
        {
            ftp.setFile(QStringLiteral("/oppdatering/LastMolvexVersion.txt"), version);
            // An empty archive or signature is left off the server altogether, so the unsigned
            // case means a missing .sig file and not an empty one.
            if (!archive.isEmpty())
                ftp.setFile(QStringLiteral("/oppdatering/Molvex.zip"), archive);
            if (!signature.isEmpty())
                ftp.setFile(QStringLiteral("/oppdatering/Molvex.zip.sig"), signature);
        }
        void check()
        {
            // Queued before the click, because the question comes up while the click is being
            // handled.
            prompt.answer(platform::Button::Yes);
            dlg->btnCheckForDownloadClick();
        }
        QString file(const QString &name) const { return folder.filePath(name); }
    };

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        // Scales the program's pauses down to nothing, so the tests need not wait through them.
        platform::Pause::setScale(0);
    }
    // Runs after each test and each data row. Without it a test key would stay in force and reach
    // the test that needs the built-in one.
    void cleanup() { Signatur::SetPublicKeyForTests({}); }

    void versionsCompareAsNumbers_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("9 before 10") << "2.0.2.9"
                                     << "2.0.2.10" << -1;
        QTest::newRow("10 after 9") << "2.0.2.10"
                                    << "2.0.2.9" << 1;
        QTest::newRow("equal") << "2.0.2.10"
                               << "2.0.2.10" << 0;
        QTest::newRow("older major") << "1.9.9.9"
                                     << "2.0.0.0" << -1;
        QTest::newRow("missing parts are 0") << "2.0"
                                             << "2.0.0.0" << 0;
        QTest::newRow("more parts newer") << "2.0.0.1"
                                          << "2.0" << 1;
        QTest::newRow("blanks around") << " 2.1 "
                                       << "2.1" << 0;
    }
    void versionsCompareAsNumbers()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        // Expects exactly -1, 0 or 1 and not merely the right sign.
        QCOMPARE(SelfUpdate::CompareVersions(a, b), expected);
    }

    void versionFileListsTheNewerSectionsInOrder()
    {
        QTemporaryDir dir;
        const QString f = dir.filePath(QStringLiteral("LastMolvexVersion.txt"));
        writeFile(f, kVersionFile);
        QStringList changes;
        QVERIFY(SelfUpdate::ReadVersionFile(f, QStringLiteral("2.0.2.9"), changes));
        // The lines come in the file's order and without their headings, which is why two of them
        // begin with "1=".
        QCOMPARE(changes, (QStringList{QStringLiteral("1=Dekkhotellet viser sesong"),
                                       QStringLiteral("2=Raskere ordresøk"),
                                       QStringLiteral("1=Ny kasse"), QStringLiteral("A=Ny meny")}));
        QVERIFY(!SelfUpdate::ReadVersionFile(f, QStringLiteral("2.0.2.10"), changes));
        QVERIFY(!SelfUpdate::ReadVersionFile(f, QStringLiteral("2.2"), changes));
        QVERIFY(changes.isEmpty());
    }

    void theBuiltInKeyIsReadAndRefusesOtherSignatures()
    {
        QTemporaryDir dir;
        const QString f = dir.filePath(QStringLiteral("Molvex.zip"));
        writeFile(f, "innhold");
        writeFile(f + QStringLiteral(".sig"), keys.sign("innhold"));
        QString reason;
        // The signature fits the content but is made with the test's key. The reason is compared
        // too, so a refusal for another cause, such as a key that cannot be read, does not pass
        // for this one.
        QVERIFY(!Signatur::VerifySignature(f, f + QStringLiteral(".sig"), &reason));
        QCOMPARE(reason, QStringLiteral("signaturen stemmer ikke"));
        Signatur::SetPublicKeyForTests(keys.publicPem());
        // Only the key has changed since the refusal above, which shows that the files themselves
        // were in order.
        QVERIFY(Signatur::VerifySignature(f, f + QStringLiteral(".sig"), &reason));
    }

    void anArchiveIsUsedOnlyWithAValidSignature_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("installed");
        QTest::newRow("signed") << "signed" << true;
        QTest::newRow("tampered") << "tampered" << false;
        QTest::newRow("unsigned") << "unsigned" << false;
        QTest::newRow("signed by another key") << "otherkey" << false;
    }
    void anArchiveIsUsedOnlyWithAValidSignature()
    {
        QFETCH(QString, kind);
        QFETCH(bool, installed);
        Signatur::SetPublicKeyForTests(keys.publicPem());
        // MolvexNy is the new program and ends up under the name molvex, while the form keeps its
        // folder from the archive.
        const QByteArray archive =
            zipOf({{QStringLiteral("MolvexNy"), QByteArray("ny versjon")},
                   {QStringLiteral("rapporter/faktura.frm"), QByteArray("skjema")}});
        QByteArray served = archive;
        QByteArray signature = keys.sign(archive);
        // Each case departs from the signed one in a single thing: other bytes under the old
        // signature, no signature at all, or the right bytes signed with a fresh key pair.
        if (kind == QLatin1String("tampered"))
            served = zipOf({{QStringLiteral("MolvexNy"), QByteArray("noe annet")}});
        else if (kind == QLatin1String("unsigned"))
            signature.clear();
        else if (kind == QLatin1String("otherkey"))
            signature = KeyPair().sign(archive);

        Run run;
        run.serve(kVersionFile, served, signature);
        run.check();
        QVERIFY(run.changeListShown);
        QCOMPARE(run.changeList.first(), QStringLiteral("1=Dekkhotellet viser sesong"));
        // Holds for the refused cases as well: the archive is fetched before it is turned down.
        QVERIFY(run.ftp.retrieved().contains(QStringLiteral("/oppdatering/Molvex.zip")));
        // Both outcomes must leave the dialog ready for another try.
        QCOMPARE(run.dlg->stStatus->text(), QStringLiteral("<Klar>"));
        QVERIFY(run.dlg->btnCheckForDownload->isEnabled());
        if (installed) {
            QCOMPARE(readAll(run.file(QStringLiteral("molvex"))), QByteArray("ny versjon"));
            QCOMPARE(readAll(run.file(QStringLiteral("molvex.OLD"))), QByteArray("gammel"));
            // zipOf stores no executable mode for the entry, so the updater has to set it when it
            // puts the file in place.
            QVERIFY(QFileInfo(run.file(QStringLiteral("molvex"))).isExecutable());
            QCOMPARE(readAll(run.file(QStringLiteral("rapporter/faktura.frm"))),
                     QByteArray("skjema"));
            QVERIFY(run.prompt.texts().contains(
                QStringLiteral("Siste versjon er lastet ned. Du må nå foreta en omstart av "
                               "maskinen for at den nye "
                               "versjonen skal aktiveres.")));
            QCOMPARE(run.prompt.texts().last(),
                     QStringLiteral("Sjekk at også andre maskiner er logget ut av Molvex"));
        } else {
            // Fail closed: the program stays, nothing of the archive is left or unpacked.
            QCOMPARE(readAll(run.file(QStringLiteral("molvex"))), QByteArray("gammel"));
            QVERIFY(!QFileInfo::exists(run.file(QStringLiteral("molvex.OLD"))));
            QVERIFY(!QFileInfo::exists(run.file(QStringLiteral("MolvexNy"))));
            QVERIFY(!QFileInfo::exists(run.file(QStringLiteral("Molvex.zip"))));
            QVERIFY(!QFileInfo::exists(run.file(QStringLiteral("rapporter"))));
            QCOMPARE(run.prompt.shown().last().kind, platform::MessageKind::Error);
            QVERIFY(run.prompt.texts().last().contains(QStringLiteral("Ingenting er oppdatert")));
        }
    }

    void theSameVersionFetchesNothingMore()
    {
        Run run;
        // An archive and a signature are on offer, so the single fetched file below shows that the
        // program did not ask for them, not that they were missing.
        run.serve("2.0.2.9\n[2.0.2.9]\n1=Denne har du\n", QByteArray("zip"), QByteArray("sig"));
        run.check();
        QVERIFY(!run.changeListShown);
        QCOMPARE(run.prompt.texts().last(), QStringLiteral("Du har allerede siste versjon"));
        QCOMPARE(run.ftp.retrieved(),
                 QStringList{QStringLiteral("/oppdatering/LastMolvexVersion.txt")});
    }

    void cancelInTheChangeListDownloadsNoArchive()
    {
        Run run(QDialog::Rejected);
        run.serve(kVersionFile, QByteArray("zip"), QByteArray("sig"));
        run.check();
        QVERIFY(run.changeListShown);
        QCOMPARE(run.ftp.retrieved(),
                 QStringList{QStringLiteral("/oppdatering/LastMolvexVersion.txt")});
        // The version file stays in the folder after a cancel, and the old program is still there.
        // No archive and no .OLD copy may appear.
        QCOMPARE(QDir(run.folder.path()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("LastMolvexVersion.txt"), QStringLiteral("molvex")}));
    }

    void aMissingVersionFileEndsTheCheckWithAnError()
    {
        Run run;
        bool raised = false;
        // serve is not called, so the server has no version file to give.
        run.prompt.answer(platform::Button::Yes);
        try {
            run.dlg->btnCheckForDownloadClick();
        } catch (const platform::Error &) {
            raised = true;
        }
        QVERIFY(raised);
        // The error passes out through the click handler, so the button and the progress bar must
        // be put back on the way out as well.
        QVERIFY(run.dlg->btnCheckForDownload->isEnabled());
        QVERIFY(run.dlg->pbarStatus->isHidden());
    }

    void entriesOutsideTheFolderAreRefused()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("Molvex.zip"));
        // Unpacked in the folder "program", this name would land one level up, as "utenfor" in dir
        // itself. That is the place looked at in the end.
        writeFile(archive, zipOf({{QStringLiteral("../utenfor"), QByteArray("x")}}));
        // The target folder has to exist, or the error could come from the missing folder and not
        // from the entry's name.
        QDir().mkpath(dir.filePath(QStringLiteral("program")));
        bool raised = false;
        try {
            SelfUpdate::Unpack(archive, dir.filePath(QStringLiteral("program")));
        } catch (const platform::Error &) {
            raised = true;
        }
        QVERIFY(raised);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("utenfor"))));
    }
};

QTEST_MAIN(tst_SelfUpdate)
#include "tst_selfupdate.moc"
