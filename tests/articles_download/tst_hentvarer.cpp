// "Oppdater vare/priser fra Internett...": catalogue archives fetched from an FTP server
// on 127.0.0.1 (pyftpdlib with a throwaway account), unpacked into the import folder
// and handed to the supplier file import; prompts scripted.
#include "articles/frmHentVarerPriserInternett.h"
#include "articles/frmRomnesImport.h"
#include "programtilstand.h"
#include "foundation/Installasjon.h"
#include "foundation/Driftsmodus.h"
#include "netservers.h"
#include "ordretestcontext.h"
#include "platform/connection.h"
#include "platform/net/fileclient.h"
#include "platform/net/transfer.h"
#include "platform/pause.h"
#include "platform/registry.h"
#include "purchasing/LeverandorDataModule.h"
#include "scriptedprompt.h"
#include "testenv.h"
#include "ui_frmHentVarerPriserInternett.h"
#include "ui_frmRomnesImport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <zip.h>

using platform::Button;
using Dlg = TfrmHentVarerPriserInternett;

namespace {

// The same pair starts the server in initTestCase and is handed to the dialog by serverFactory, so
// the two always agree.
const QString kUser = QStringLiteral("katalog");
const QString kPassword = QStringLiteral("engangs-9f3a");

// An article line of VAREIMPORT (13 fields).
QByteArray vare(const QString &nr, const QString &lev)
{
    // vare("R1", "ROMNES") gives R1;GRP1;ROMNES;Vare R1;100;150;0;0;STK;1;;0; and a line end. GRP1
    // has to be the group that init inserts. Latin-1 makes the Ø of LEVERANDØR a single byte.
    return (QStringList{nr, "GRP1", lev, "Vare " + nr, "100", "150", "0", "0", "STK", "1", "",
                        "0", ""}
                .join(';')
            + "\r\n")
        .toLatin1();
}

// Builds an archive in a temporary folder with libzip and returns its bytes. The folder disappears
// on return, so the content is read before that; if the file cannot be opened the result is empty.
QByteArray zipOf(const QList<QPair<QString, QByteArray>> &entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // libzip does not copy the buffers it is given and reads them only in zip_close. This list
    // holds on to the bytes until then; a buffer released earlier would leave the archive with
    // garbage.
    QList<QByteArray> keep;
    for (const auto &e : entries) {
        keep << e.second;
        zip_source_t *s = zip_source_buffer(z, keep.last().constData(), keep.last().size(), 0);
        zip_file_add(z, e.first.toUtf8().constData(), s, ZIP_FL_OVERWRITE);
    }
    zip_close(z);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Runs the real download dialog against a local server, from the click on btnOppdater to the rows
// in the database. The environment and the server live for the whole run, while prompts, modules
// and the program folder are made anew in init and released in cleanup. A test publishes archives,
// queues its answers, clicks, and then checks the messages, the import folder and the tables.
class tst_HentVarer : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    testsupport::FtpTestServer ftp;
    std::unique_ptr<testsupport::ScriptedPrompt> prompt;
    std::unique_ptr<testsupport::OrdreTestModuler> mods;
    std::unique_ptr<TLeverandorDataModule> lev;
    std::unique_ptr<QTemporaryDir> dir;

    // Valid only between init and cleanup, since mods is empty outside them.
    platform::Connection &db() { return *mods->dm->dbMain; }
    QVariant value(const QString &sql) { return db().scalar(sql); }
    // The local folder behind the server path /wwwroot/molvex2000/grossist/, which is the path
    // named in the message for a missing archive.
    QString grossist() const { return ftp.folder() + QStringLiteral("/wwwroot/molvex2000/grossist/"); }
    // The file is closed when f goes out of scope, so its whole content is on disk before the
    // dialog fetches it. A failing QVERIFY leaves only this helper, not the test that called it.
    void publish(const QString &name, const QByteArray &content)
    {
        QFile f(grossist() + name);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    QString importPath() const { return Installasjon().ImportPath; }
    // Hidden files are included so that a leftover starting with a dot is noticed, and sorting by
    // name lets the result be compared with a fixed list. A folder that does not exist gives an
    // empty list.
    QStringList importFiles() const
    {
        return QDir(importPath()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // The factor dialog answers OK and remembers the supplier the import was given.
    QString supplierSeen;
    void acceptFactors()
    {
        prompt->onDialog(QStringLiteral("frmRomnesImport2"), [this](QDialog &d) {
            // The supplier is chosen in the import form, which is the parent of the factor dialog,
            // so it is read from there while both are open.
            if (auto *cb = d.parentWidget()->findChild<QComboBox *>("dblcLeverandor"))
                supplierSeen = cb->currentText();
            d.findChild<QPushButton *>("btnOK")->click();
            return d.result();
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        QVERIFY2(ftp.start(kUser, kPassword), qPrintable(ftp.error()));
        // Pauses are scaled to zero for the run, while the time asked for is still added up in
        // totalRequested, which entriesLandFlat reads.
        platform::Pause::setScale(0);
        // The dialog asks this hook for its server. The port is read when the hook is called, and
        // the timeout bounds a transfer that hangs.
        Dlg::serverFactory = [this] {
            platform::net::FileServer s;
            s.host = QStringLiteral("127.0.0.1");
            s.port = ftp.port();
            s.user = kUser;
            s.password = kPassword;
            s.timeoutSeconds = 20;
            return s;
        };
    }
    // The hook is static and its lambda refers to this test object, so it is emptied before the
    // object goes away.
    void cleanupTestCase() { Dlg::serverFactory = {}; }
    // Gives each data row an empty server folder, a new database and a new program folder. The
    // order counts: the modules come before the supplier module, and the paths are set after the
    // program state has been reset.
    void init()
    {
        env->clearSettings();
        // Removes archives published by the test before. The row with a missing archive depends on
        // this.
        QDir(grossist()).removeRecursively();
        QDir().mkpath(grossist());
        prompt = std::make_unique<testsupport::ScriptedPrompt>();
        mods = std::make_unique<testsupport::OrdreTestModuler>();
        // The group GRP1 with all factors at 1 matches the lines made by vare(). Country NO and no
        // price agreement are the starting point that the tyre tests then change.
        mods->openMain(QStringLiteral(
            "DELETE FROM avdeling; UPDATE innstill SET in_prisavtale = NULL, in_landkode = 'NO';"
            "INSERT INTO varegruppe (vg_id, vg_navn, vg_innprisfaktor, vg_utprisfaktor,"
            " vg_pakkefaktor) VALUES (9001, 'GRP1', 1, 1, 1);"));
        lev = std::make_unique<TLeverandorDataModule>();
        LeverandorDataModule = lev.get();
        testsupport::nullstillProgramtilstand();
        dir = std::make_unique<QTemporaryDir>();
        // The trailing slash is needed because file names are appended to these paths as plain
        // text. Importfiler itself is not created here; a test that puts files there first makes
        // the folder.
        Installasjon().ProgramPath = dir->path() + QLatin1Char('/');
        Installasjon().PrivPath = Installasjon().ProgramPath;
        Installasjon().ImportPath = Installasjon().ProgramPath + QStringLiteral("Importfiler/");
        supplierSeen.clear();
        acceptFactors();
    }
    void cleanup()
    {
        // The global pointer is cleared before the module it points to is destroyed, and the
        // module goes before the database modules it was built after. QTest calls this after a
        // failed test too.
        LeverandorDataModule = nullptr;
        lev.reset();
        mods.reset();
        prompt.reset();
        dir.reset();
    }

    // Four kinds share three panels: both tyre kinds lead to pnlOstrivek.
    void panelsPerInstallationKind_data()
    {
        QTest::addColumn<int>("kind"); // 0 Standard, 1 parts search, 2 tyres, 3 central tyres
        QTest::addColumn<QString>("panel");
        QTest::newRow("standard") << 0 << "pnlRomnes";
        QTest::newRow("parts search") << 1 << "pnlTovrik";
        QTest::newRow("tyres") << 2 << "pnlOstrivek";
        QTest::newRow("central tyres") << 3 << "pnlOstrivek";
    }
    void panelsPerInstallationKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, panel);
        // All four flags are written, so exactly one is true whatever the previous row left
        // behind.
        Driftsmodus().StandardInstalled = kind == 0;
        Driftsmodus().TovrikInstalled = kind == 1;
        Driftsmodus().DekkInstalled = kind == 2;
        Driftsmodus().SentralstyrtDekkInstalled = kind == 3;
        Dlg d;
        d.show();
        // Every panel is compared, so a second panel showing by mistake fails just like a missing
        // one.
        for (const char *p : {"pnlRomnes", "pnlTovrik", "pnlOstrivek"})
            QCOMPARE(d.findChild<QWidget *>(p)->isVisible(), panel == QLatin1String(p));
        QVERIFY(!d.ui->cbPassive->isVisible());
        QVERIFY(!d.ui->pbarStatus->isVisible());
        QCOMPARE(d.ui->stStatus->text(), QStringLiteral("<Klar>"));
        // Every caption fits its button.
        for (QRadioButton *rb : d.findChildren<QRadioButton *>())
            if (rb->isVisible())
                QVERIFY2(rb->width() >= rb->sizeHint().width(), qPrintable(rb->text()));
        // A look at the dialog as the user sees it, when asked for.
        const QString grab = qEnvironmentVariable("MOLVEX_TEST_GRAB");
        // The kind is part of the file name, which keeps the pictures of the four rows from
        // overwriting each other.
        if (!grab.isEmpty())
            d.grab().save(grab + QStringLiteral("/frmHentVarerPriserInternett_%1.png").arg(kind));
        d.hide();
    }

    // Follows the ordinary path to the end: question, download, emptying of the folder, unpacking,
    // factor dialog and import. The supplier and the cost price box are read as the factor dialog
    // opens, which is after the import form has loaded its remembered choices.
    void romnesSkienIsFetchedUnpackedAndImported()
    {
        publish("Romnes.zip", zipOf({{"varer.sdv", vare("R1", "ROMNES")}}));
        // An earlier download's file goes before the new one is unpacked.
        QDir().mkpath(importPath());
        QFile old(importPath() + "gammel.SDV");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(vare("GAMMEL", "ROMNES"));
        old.close();
        // The import dialog's remembered choices (an empty supplier box, cost prices not
        // ticked) do not undo what the download sets.
        platform::Registry().writeInteger("Windows\\frmRomnesImport", "dblcLeverandor", -1);
        platform::Registry().writeBool("Windows\\frmRomnesImport", "cbOppdaterKostpris", false);
        bool kostpris = false;
        // Takes the place of the handler set by acceptFactors in init, since this test also needs
        // the state of the cost price box.
        prompt->onDialog(QStringLiteral("frmRomnesImport2"), [&](QDialog &f) {
            supplierSeen = f.parentWidget()->findChild<QComboBox *>("dblcLeverandor")->currentText();
            kostpris = f.parentWidget()->findChild<QCheckBox *>("cbOppdaterKostpris")->isChecked();
            f.findChild<QPushButton *>("btnOK")->click();
            return f.result();
        });
        Dlg d;
        // Position 7 when nothing is remembered.
        QVERIFY(d.findChild<QRadioButton *>("rbFirma7")->isChecked());
        QCOMPARE(d.findChild<QRadioButton *>("rbFirma7")->text(), QStringLiteral("Romnes Skien"));
        QVERIFY(d.ui->pnlRomnes->isVisibleTo(&d));
        QVERIFY(!d.ui->pnlOstrivek->isVisibleTo(&d));
        // Answers are queued before the click, because btnOppdater does not return until the whole
        // run is over.
        prompt->answer(Button::Yes); // the preconditions
        d.ui->btnOppdater->click();
        // Two texts are expected: the question about the preconditions and the final message. A
        // warning on the way would make it three and be printed here.
        QVERIFY2(prompt->texts().size() == 2, qPrintable(prompt->texts().join(" | ")));
        QCOMPARE(prompt->texts().last(), QStringLiteral("Varer og priser er oppdatert fra ROMNES."));
        QVERIFY(prompt->texts().first().startsWith("Følgende forutseninger må være til stede"));
        QVERIFY(prompt->texts().first().endsWith("\n\nVil du fortsette?"));
        QCOMPARE(d.ui->stStatus->text(), QStringLiteral("<Ferdig>"));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(supplierSeen, QStringLiteral("ROMNES"));
        QVERIFY(kostpris);
        QCOMPARE(value("SELECT va_navn FROM vare WHERE va_id = 'R1'").toString(),
                 QStringLiteral("Vare R1"));
        // The old file held a valid article line, so a count of 0 shows that it was removed before
        // the import and not merely ignored as unreadable.
        QVERIFY(value("SELECT count(*) FROM vare WHERE va_id = 'GAMMEL'").toInt() == 0);
        // Only the unpacked file is left; the downloaded archive has been deleted as well.
        QCOMPARE(importFiles(), QStringList{"varer.sdv"});
    }

    void closingDuringTheTransferAsksAndAborts_data()
    {
        QTest::addColumn<bool>("avbryt");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    // Presses the close button from inside the transfer. Yes gives two texts and no article; no
    // lets the work go on, which adds the final message as a third text and imports R1. Both ways
    // end with the dialog accepted.
    void closingDuringTheTransferAsksAndAborts()
    {
        QFETCH(bool, avbryt);
        publish("Romnes.zip", zipOf({{"varer.sdv", vare("R1", "ROMNES")}}));
        Dlg d;
        // "Lukk" pressed as the transfer begins.
        d.onWorkBegin = [&](qint64) { d.ui->Button1->click(); };
        prompt->answer(Button::Yes);                     // the preconditions
        prompt->answer(avbryt ? Button::Yes : Button::No); // abort the download?
        d.ui->btnOppdater->click();
        QCOMPARE(prompt->texts().value(1), QStringLiteral("Vil du avbryte nedlastingen ?"));
        QCOMPARE(prompt->texts().size(), avbryt ? 2 : 3);
        QCOMPARE(value("SELECT count(*) FROM vare WHERE va_id = 'R1'").toInt(), avbryt ? 0 : 1);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.ui->stStatus->text(), QStringLiteral("<Ferdig>"));
    }

    // "Lukk" while the archive's size is asked for: nothing is downloaded after the user
    // said yes to stopping.
    void closingBeforeTheTransferFetchesNothing()
    {
        publish("Romnes.zip", zipOf({{"varer.sdv", vare("R1", "ROMNES")}}));
        Dlg d;
        // Presses the close button while the size is being asked for, a step earlier than
        // onWorkBegin, and then returns the true size. The dialog must remember the yes on its
        // own, as no transfer is running that could be aborted.
        struct Client : platform::net::FileClient
        {
            Dlg *dlg = nullptr;
            qint64 size(const platform::net::FileServer &s, const QString &path) override
            {
                dlg->ui->Button1->click();
                return FileClient::size(s, path);
            }
        };
        // The hook holds a reference to the local dialog, so it may not outlive this test.
        Dlg::fileClientFactory = [&d] {
            auto c = std::make_unique<Client>();
            c->dlg = &d;
            return std::unique_ptr<platform::net::FileClient>(std::move(c));
        };
        // Clears the hook even when a comparison fails and returns early. Being declared after d,
        // it also runs before d is destroyed.
        const auto restore = qScopeGuard([] { Dlg::fileClientFactory = {}; });
        prompt->answer(Button::Yes); // the preconditions
        prompt->answer(Button::Yes); // abort the download?
        d.ui->btnOppdater->click();
        QCOMPARE(prompt->texts().value(1), QStringLiteral("Vil du avbryte nedlastingen ?"));
        // An empty folder shows that neither the archive nor anything from it arrived.
        QCOMPARE(importFiles(), QStringList{});
        QCOMPARE(value("SELECT count(*) FROM vare WHERE va_id = 'R1'").toInt(), 0);
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // Tests the client without the dialog: size of a known and a missing file, an aborted
    // download, and the same client used again afterwards.
    void fileClientSizeAndAbort()
    {
        publish("Stor.zip", QByteArray(300000, 'x'));
        platform::net::FileClient c;
        const platform::net::FileServer s = Dlg::serverFactory();
        QCOMPARE(c.size(s, Dlg::Servermappe() + "/Stor.zip"), qint64(300000));
        QVERIFY_THROWS_EXCEPTION(platform::Error, c.size(s, Dlg::Servermappe() + "/Borte.zip"));
        const QString local = dir->filePath("Stor.zip");
        // Aborts from the begin callback, when the transfer has started but not finished. The
        // download must then throw and leave no partial file behind.
        c.onBegin = [&](qint64) { c.abort(); };
        QVERIFY_THROWS_EXCEPTION(platform::net::TransferError,
                                 c.download(s, Dlg::Servermappe() + "/Stor.zip", local));
        QVERIFY(!QFile::exists(local));
        // The next download runs.
        c.onBegin = {};
        // The callback had to be removed first or this download would abort too. The full 300000
        // bytes prove that the earlier abort does not stick to the client.
        c.download(s, Dlg::Servermappe() + "/Stor.zip", local);
        QCOMPARE(QFileInfo(local).size(), qint64(300000));
    }

    // The first column is a keyword that failures turns into an archive: readme holds no import
    // file, damaged is cut off, and empty publishes nothing. Only the missing archive has its own
    // message with the server path.
    void failures_data()
    {
        QTest::addColumn<QString>("archive"); // what Romnes.zip holds; empty: none published
        QTest::addColumn<QString>("message"); // the start of the last message
        QTest::newRow("no import files") << "readme" << "Oppdateringen feilet! Logg ut av Molvex, og prøv igjen.";
        QTest::newRow("missing archive") << "" << "Oppdatering av fil feilet! Enten har ikke leverandør lagt ut fil, eller så er inneholdet i filen feil.\r\rKunne ikke hente /wwwroot/molvex2000/grossist/Romnes.zip: filen finnes ikke på serveren";
        QTest::newRow("damaged archive") << "damaged" << "Oppdateringen feilet! Logg ut av Molvex, og prøv igjen.";
    }
    void failures()
    {
        QFETCH(QString, archive);
        QFETCH(QString, message);
        if (archive == "readme")
            publish("Romnes.zip", zipOf({{"les meg.txt", "Ingen varer i dag"}}));
        if (archive == "damaged") {
            QByteArray z = zipOf({{"varer.sdv", vare("R1", "ROMNES").repeated(2000)}});
            // A zip file keeps its directory at the end, so cutting off the second half leaves an
            // archive that cannot be opened.
            z.truncate(z.size() / 2);
            publish("Romnes.zip", z);
        }
        Dlg d;
        prompt->answer(Button::Yes);
        d.ui->btnOppdater->click();
        const QStringList texts = prompt->texts();
        QVERIFY2(texts.last().startsWith(message), qPrintable(texts.join(" | ")));
        // The damaged archive gives one more message, from the unpacking, and it must come
        // directly before the general one.
        if (archive == "damaged")
            QVERIFY2(texts.at(texts.size() - 2).startsWith("Feil ved utpakking av filen "
                                                           + importPath() + "Romnes.zip\n"),
                     qPrintable(texts.join(" | ")));
        // Whatever went wrong, no article may be stored, the status still ends at Ferdig and the
        // archive is not left in the import folder.
        QCOMPARE(value("SELECT count(*) FROM vare WHERE va_id = 'R1'").toInt(), 0);
        QCOMPARE(d.ui->stStatus->text(), QStringLiteral("<Ferdig>"));
        QVERIFY(!importFiles().contains("Romnes.zip"));
    }

    // Folder parts of entry names are dropped: ../x.sdv becomes x.sdv, mappe/under/y.sdv becomes
    // y.sdv, and the pure folder entry creates nothing. PakkUt itself leaves the archive in place.
    void entriesLandFlat()
    {
        QDir().mkpath(importPath());
        QFile z(importPath() + "Pakke.zip");
        QVERIFY(z.open(QIODevice::WriteOnly));
        z.write(zipOf({{"../x.sdv", "x"}, {"mappe/under/y.sdv", "y"}, {"mappe/", ""}}));
        z.close();
        Dlg d;
        QVERIFY(d.PakkUt(importPath(), "Pakke.zip"));
        QCOMPARE(importFiles(), (QStringList{"Pakke.zip", "x.sdv", "y.sdv"}));
        // The program folder is the parent of the import folder, so this is where ../x.sdv would
        // have landed had its path been followed.
        QVERIFY(!QFile::exists(dir->path() + "/x.sdv"));
        QVERIFY(platform::Pause::totalRequested() >= 2500);
    }

    // Files ending in sdv or zip go, in upper, lower or mixed case. Hidden files stay even with
    // those endings, and so do other types.
    void emptyingTheImportFolder()
    {
        QDir().mkpath(importPath());
        for (const char *n : {"a.sdv", "B.SDV", "c.zip", "D.Zip", ".skjult.sdv", ".x.zip", "les.txt"}) {
            QFile f(importPath() + n);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        Dlg d;
        d.TomImportmappe(importPath());
        QCOMPARE(importFiles(), (QStringList{".skjult.sdv", ".x.zip", "les.txt"}));
        // A folder that is not there is made.
        d.TomImportmappe(dir->path() + "/ny/mappe");
        QVERIFY(QDir(dir->path() + "/ny/mappe").exists());
    }

    // The agreement number is added to the archive name, so 77 leads to VarekatalogMD77.zip, which
    // is published. Nothing is published for 78, and that row must still deliver the general
    // catalogue.
    void tyreCatalogueAndPriceAgreement_data()
    {
        QTest::addColumn<QString>("prisavtale");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QStringList>("unpacked");
        QTest::newRow("no agreement") << "" << true << QStringList{"katalog.sdv"};
        QTest::newRow("agreement listed") << "77" << true << QStringList{"avtale.sdv", "katalog.sdv"};
        QTest::newRow("agreement not listed") << "78" << true << QStringList{"katalog.sdv"};
    }
    void tyreCatalogueAndPriceAgreement()
    {
        QFETCH(QString, prisavtale);
        QFETCH(QStringList, unpacked);
        // No agreement is stored as NULL and not as empty text.
        db().exec("UPDATE innstill SET in_prisavtale = :p",
                  {{"p", prisavtale.isEmpty() ? QVariant() : QVariant(prisavtale)}});
        Driftsmodus().StandardInstalled = false;
        Driftsmodus().DekkInstalled = true;
        publish("VarekatalogMD.zip", zipOf({{"katalog.sdv", vare("D1", "LEVERANDØR")}}));
        publish("VarekatalogMD77.zip", zipOf({{"avtale.sdv", vare("D2", "LEVERANDØR")}}));
        QStringList listed;
        bool marked = false;
        bool velgAlle = false;
        // This catches the import form itself, not the factor dialog. It notes the offered files
        // and then rejects, so the test ends before any import.
        prompt->onDialog("frmRomnesImport", [&](QDialog &dlg) {
            auto &imp = static_cast<TfrmRomnesImport &>(dlg);
            for (int i = 0; i < imp.ui->cblbFileList->count(); ++i) {
                // An entry shows the file name followed by a comma and more text; only the part
                // before the first comma is compared.
                listed << imp.ui->cblbFileList->item(i)->text().section(',', 0, 0);
                marked = marked || imp.ui->cblbFileList->item(i)->checkState() == Qt::Checked;
            }
            velgAlle = imp.ui->btnVelgAlle->isVisibleTo(&imp);
            return int(QDialog::Rejected);
        });
        Dlg d;
        QVERIFY(d.ui->pnlOstrivek->isVisibleTo(&d));
        d.ui->btnOppdater->click();
        listed.sort();
        QCOMPARE(listed, unpacked);
        QVERIFY(!marked); // the user chooses
        QVERIFY(velgAlle);
        QCOMPARE(d.ui->stStatus->text(), QStringLiteral("<Ferdig>"));
    }

    // With country DK the click must do nothing: status still Klar, dialog open, no message. The
    // archive is published, so an empty import folder cannot be blamed on a missing file.
    void centralTyreInstallationOfAnotherCountryFetchesNothing()
    {
        db().exec("UPDATE innstill SET in_landkode = 'DK'");
        Driftsmodus().StandardInstalled = false;
        Driftsmodus().SentralstyrtDekkInstalled = true;
        publish("Ostrivek.zip", zipOf({{"kjede.sdv", vare("K1", "OSTRIVEK")}}));
        Dlg d;
        d.show();
        d.ui->btnOppdater->click();
        QCOMPARE(d.ui->stStatus->text(), QStringLiteral("<Klar>"));
        QVERIFY(d.isVisible());
        QVERIFY(prompt->texts().isEmpty());
        // Either no import folder at all or an empty one is accepted.
        QVERIFY(!QDir(importPath()).exists() || importFiles().isEmpty());
        d.hide();
    }

    // Ticking the car model box fetches Bilmodeller.zip instead of the chosen supplier's archive
    // and locks the supplier choice until the box is cleared.
    void carModelRegisterInsteadOfTheSupplier()
    {
        publish("Romnes.zip", zipOf({{"varer.sdv", vare("R1", "ROMNES")}}));
        publish("Bilmodeller.zip",
                zipOf({{"modeller.sdv", "991;VOLVO;V70 2.4;2400;1998;140;V70;B5244\r\n"}}));
        // The remembered supplier is the one the dialog opens with.
        platform::Registry().writeInteger(Dlg::RegistryKey(), "rgFirma", 3);
        Dlg d;
        QVERIFY(d.findChild<QRadioButton *>("rbFirma3")->isChecked());
        d.ui->cbBilmodell->setChecked(true);
        QVERIFY(!d.ui->rgFirma->isEnabled());
        prompt->answer(Button::Yes);
        d.ui->btnOppdater->click();
        // The first field of the line is the key and the third the name, so 991;VOLVO;V70 2.4 must
        // be stored as model 991 with the name V70 2.4.
        QCOMPARE(value("SELECT bd_navn FROM bilmodell WHERE bd_id = 991").toString(),
                 QStringLiteral("V70 2.4"));
        QCOMPARE(value("SELECT count(*) FROM vare WHERE va_id = 'R1'").toInt(), 0);
        QCOMPARE(importFiles(), QStringList{"modeller.sdv"});
        d.ui->cbBilmodell->setChecked(false);
        QVERIFY(d.ui->rgFirma->isEnabled());
    }
};

QTEST_MAIN(tst_HentVarer)
#include "tst_hentvarer.moc"
