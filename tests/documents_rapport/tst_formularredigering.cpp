/*
 * Drives the print-form editor through its real widgets and compares the list, the drawn colours,
 * the prompts and the files on disk with what is expected. One form folder, one job list and one
 * local FTP server are set up for the whole run, and the folder, preferences and mode flag are
 * reset before each case. A case writes local files, serves a signed folder if it needs one, opens
 * the window, queues answers and clicks. One case bypasses the window and calls the download
 * routine with an in-memory client, so that the exact requests can be checked.
 */
#include "documents/RapportDesigner.h"
#include "documents/SignertNedlasting.h"
#include "documents/frmRapportRedigering.h"
#include "programtilstand.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "orders/Formular.h"
#include "platform/errors.h"
#include "platform/installation.h"
#include "scriptedprompt.h"
#include "signerttre.h"
#include "testenv.h"
#include "testfiles.h"
#include "testlocale.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using testsupport::readBytes;
using testsupport::writeBytes;
using Fil = testsupport::SignertTre::Fil;
using Signering = testsupport::SignertTre::Signering;

namespace {

// Decodes the literal as UTF-8, which the Norwegian texts with letters such as "å" need to compare
// equal to what the window shows.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Used both as the editor's download path in initTestCase and as the folder the cases serve, so
// the editor asks exactly where the files were put.
const QString kServer = QStringLiteral("/formular/sdac");

// Texts in row order, so a comparison with a QStringList checks the sorting as well as the
// content.
QStringList entries(const QListWidget &l)
{
    QStringList out;
    for (int i = 0; i < l.count(); ++i)
        out << l.item(i)->text();
    return out;
}

// The editor as the user meets it, the prompts answered by the test; shown on the job.
struct Vindu
{
    // Declared before the window: members are built in this order and destroyed in reverse, so the
    // prompt is in place before the window is constructed and outlives it.
    testsupport::ScriptedPrompt prompt;
    TfrmRapportRedigering w;
    // Without a job the window keeps the selection it opens with, which
    // theJobsAndTheFirstJobsFiles shows to be the first job.
    explicit Vindu(const QString &job = QString())
    {
        w.show();
        if (!job.isEmpty())
            velg(job);
    }
    // Selects a job by its exact text. Answers must be queued before this call when the job has no
    // files, since the download question is raised while the selection is being handled. An
    // unknown job ends the whole program through qFatal: a QVERIFY here would return from this
    // helper alone and let the case run on.
    void velg(const QString &job)
    {
        const auto found = w.lbFormularType->findItems(job, Qt::MatchExactly);
        if (found.isEmpty())
            qFatal("no job %s", qPrintable(job));
        w.lbFormularType->setCurrentItem(found.first());
        QCoreApplication::processEvents(); // the job's list is filled once it shows as chosen
    }
    QStringList liste() const { return entries(*w.FormularListBox); }
    // Asks the window which rows carry the mark, independently of how they are painted; farge
    // checks the painting.
    QStringList merket() const
    {
        QStringList out;
        for (int i = 0; i < w.FormularListBox->count(); ++i)
            if (w.ErMerket(i))
                out << w.FormularListBox->item(i)->text();
        return out;
    }
    // The colour drawn at x of the entry's middle (the text of an unmarked entry begins
    // at x = 2, of a marked one at 12).
    QColor farge(int row, int x)
    {
        // Lets pending selection and layout changes take effect before the picture is taken.
        QCoreApplication::processEvents();
        // The viewport is grabbed rather than the list widget, because visualItemRect below gives
        // its rectangle in viewport coordinates; a frame around the list would otherwise shift the
        // sample.
        const QImage img = w.FormularListBox->viewport()->grab().toImage();
        // Optional picture of the whole window for looking at by eye, written when the variable
        // names a folder. The name holds just the row, so a later call for the same row overwrites
        // the earlier picture.
        if (const QString dir = qEnvironmentVariable("MOLVEX_DIALOG_PNG"); !dir.isEmpty())
            w.grab().save(dir + QStringLiteral("/frmRapportRedigering-%1.png").arg(row));
        const QRect r = w.FormularListBox->visualItemRect(w.FormularListBox->item(row));
        return img.pixelColor(x, r.center().y());
    }
};

// A file server in memory: what it serves by remote path, and the paths asked for.
class MinneKlient : public platform::net::FileClient
{
public:
    // Remote path to content. A path left out of the map stands for a transfer that fails.
    QMap<QString, QByteArray> filer;
    // In the order asked for, failed requests included, because download records the path before
    // it looks it up.
    QStringList hentet;
    void download(const platform::net::FileServer &, const QString &remotePath,
                  const QString &localFile) override
    {
        hentet << remotePath;
        // Thrown before anything is written, so a failed transfer leaves no local file from this
        // client.
        if (!filer.contains(remotePath))
            throw platform::Error(QStringLiteral("Kunne ikke hente %1").arg(remotePath));
        writeBytes(localFile, filer.value(remotePath));
    }
};

} // namespace

// The print-form editor: the form files of each print job, the red mark of the default
// form, editing and deleting, and the standard forms fetched from the maker's file
// server (a real FTP server on 127.0.0.1 with a signed digest list per folder).
class tst_FormularRedigering : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Not owned: the list belongs to the unique_ptr handed to SettFormularListe, and the pointer
    // is valid until cleanupTestCase replaces that list.
    TFormularListe *jobber = nullptr;
    std::unique_ptr<testsupport::SignertTre> tre;
    // Ends with a slash, which is why form() and the cases can append a file name directly.
    QString forms;

    QString form(const QString &name) const { return forms + name; }

private Q_SLOTS:
    // Builds the state shared by the cases. The test environment comes first, before the
    // installation folder is read and before the server's start writes its address and login to
    // the registry.
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::useNorwegianLocale();
        testsupport::nullstillProgramtilstand();
        forms = platform::installationFolder() + T("/Formular/");
        Installasjon().FormularPath = forms;
        Installasjon().FtpFormularPath = kServer;
        // Ownership goes to the program's own list holder; the next line fetches the plain pointer
        // back for the cases to use.
        SettFormularListe(std::make_unique<TFormularListe>());
        jobber = FormularListe();
        // The order matters: the first job is the one the editor opens on. Extensions are given
        // without the dot, and "QR2" also has to match the ".qr2" files of "Annet", which
        // theStandardFormsOfAJob expects to see listed.
        for (const auto &[job, ext] :
             {std::pair{"Tilbud", "TIL"}, std::pair{"Arbeidsseddel", "ARB"},
              std::pair{"Faktura", "FAK"}, std::pair{"Annet", "QR2"}}) {
            TFormular *f = jobber->Add();
            f->JobName = T(job);
            f->Extention = T(ext);
        }
        tre = std::make_unique<testsupport::SignertTre>();
        // A failure here makes Qt Test skip the cases, so none of them runs without a server.
        QVERIFY2(tre->start(), qPrintable(tre->ftp.error()));
    }
    // Removing the list leaves jobber dangling, so nothing may use it after this. Resetting tre
    // runs its destructor, which takes the test key out of Signatur again.
    void cleanupTestCase()
    {
        SettFormularListe(nullptr);
        tre.reset();
    }
    // Every case starts with the first job's form only, and no preference.
    void init()
    {
        // Takes subfolders with it too, such as the "ny" folder that the case on server names
        // creates.
        QDir(forms).removeRecursively();
        QVERIFY(
            writeBytes(form(T("Tilbud.TIL")), testsupport::formMedTekst(T("Tilbud"), T("lokal"))));
        // The job list lives through the whole run, so a preference set by one case would
        // otherwise decide the marks in the next.
        for (int i = 0; i < jobber->Count(); ++i)
            jobber->GetItem(i)->UserPreferredFileName.clear();
        // Undoes theDownloadIsNotOfferedInACentrallyManagedShop, which turns the flag on and may
        // return early on a failed check.
        Driftsmodus().UlmaroStyrt = false;
    }

    void theJobsAndTheFirstJobsFiles()
    {
        Vindu v;
        QCOMPARE(v.w.windowTitle(), T("Formular redigering"));
        QCOMPARE(v.w.height(), 440);
        QCOMPARE(entries(*v.w.lbFormularType),
                 (QStringList{T("Tilbud"), T("Arbeidsseddel"), T("Faktura"), T("Annet")}));
        QCOMPARE(v.w.ValgtJobb(), T("Tilbud"));
        QCOMPARE(v.w.FileExtention, T("TIL"));
        QCOMPARE(v.liste(), QStringList{T("Tilbud")});
        QCOMPARE(v.w.lblFilListe->text(),
                 T("Tilgjengelige formular i: ") + QDir::toNativeSeparators(forms));
        QVERIFY(v.w.btnEditForm->isEnabled());
        QVERIFY(v.w.btnDeleteForm->isEnabled());
        QVERIFY(v.w.btnGetFromInternet->isEnabled());
        // The first job has a form, so opening the editor must not raise the download question.
        QCOMPARE(v.prompt.texts(), QStringList());
    }

    // "Faktura" has no files here, which in normal mode brings the download question; in this mode
    // the button is disabled and the question is not asked either. The flag is set before the
    // window is built.
    void theDownloadIsNotOfferedInACentrallyManagedShop()
    {
        Driftsmodus().UlmaroStyrt = true;
        Vindu v(T("Faktura"));
        QVERIFY(!v.w.btnGetFromInternet->isEnabled());
        QVERIFY(v.liste().isEmpty());
        QCOMPARE(v.prompt.texts(), QStringList());
    }

    // The one file of a job is the one used: marked without a preference.
    void theOnlyFileIsMarkedRed()
    {
        Vindu v(T("Tilbud"));
        QCOMPARE(v.merket(), QStringList{T("Tilbud")});
        // x = 4 falls in the strip to the left of a marked entry's text, which starts at 12. The
        // sample at 300 is meant to lie well past this short text, on the row's background.
        QCOMPARE(v.farge(0, 4), QColor(Qt::red));
        // Selected: navy behind the text.
        QCOMPARE(v.farge(0, 300), QColor(0, 0, 128));
    }

    // With two files the rule for an only file does not apply, so a mark can come from a
    // preference alone. The mark follows the preference when it is set and goes when it is
    // cleared.
    void aPreferenceSetAndClearedLeavesNothingMarked()
    {
        QVERIFY(writeBytes(form(T("Faktura.FAK")), "a"));
        QVERIFY(writeBytes(form(T("Faktura_med_giro.FAK")), "b"));
        Vindu v(T("Faktura"));
        QCOMPARE(v.liste(), (QStringList{T("Faktura"), T("Faktura_med_giro")}));
        QCOMPARE(v.merket(), QStringList());
        // x = 1 lies just before the text of an unmarked entry, so the background is sampled and
        // not a letter.
        QCOMPARE(v.farge(0, 1), QColor(0, 0, 128)); // selected, not marked

        v.w.FormularListBox->setCurrentRow(1);
        v.w.actiSetUserPreferredFileName->trigger();
        // The preference is stored as the file name with its extension, while the list shows the
        // name without it.
        QCOMPARE(jobber->GetUserPreferredFileName(T("Faktura")), T("Faktura_med_giro.FAK"));
        QCOMPARE(v.merket(), QStringList{T("Faktura_med_giro")});
        // Moves the selection away so that row 1 is drawn unselected: the mark must stay red while
        // the background turns white.
        v.w.FormularListBox->setCurrentRow(0);
        QCOMPARE(v.farge(1, 4), QColor(Qt::red));
        QCOMPARE(v.farge(1, 300), QColor(Qt::white));

        // Row 0 is current but the preference names row 1, so this shows that clearing applies to
        // the job and not to the selected file.
        v.w.actiSetNoUserPreferredFileName->trigger();
        QCOMPARE(jobber->GetUserPreferredFileName(T("Faktura")), QString());
        QCOMPARE(v.merket(), QStringList());
        QCOMPARE(v.farge(1, 1), QColor(Qt::white));
    }

    // Names beginning with "." are never listed; "<" marks the maker's own form, which
    // is listed and opens in the designer but is never deleted.
    void dotFilesHiddenAndOriginalsKept()
    {
        QVERIFY(writeBytes(form(T(".Faktura.FAK")), "skjult"));
        // The edge case of a name that is nothing but the extension; it must be hidden like the
        // other dot file.
        QVERIFY(writeBytes(form(T(".FAK")), "skjult"));
        QVERIFY(writeBytes(form(T("<Faktura.FAK")),
                           testsupport::formMedTekst(T("Faktura"), T("original"))));
        QVERIFY(
            writeBytes(form(T("Faktura.FAK")), testsupport::formMedTekst(T("Faktura"), T("egen"))));
        Vindu v(T("Faktura"));
        QCOMPARE(v.liste(), (QStringList{T("<Faktura"), T("Faktura")}));

        QString opened;
        // The handler runs in place of the user when the designer opens. The cast relies on the
        // dialog of this name being a TfrmRapportDesigner, and opened is captured by reference so
        // it can be checked after the click.
        v.prompt.onDialog(T("frmRapportDesigner"), [&](QDialog &dlg) {
            opened = static_cast<TfrmRapportDesigner &>(dlg).design().fileName();
            // As "Lagre som" in the designer leaves it.
            writeBytes(form(T("Faktura_ny.FAK")), readBytes(opened));
            // Even a rejected dialog must be followed by a fresh reading of the folder, as the
            // list check below shows, because the designer may have saved under a new name.
            return int(QDialog::Rejected);
        });
        v.w.FormularListBox->setCurrentRow(0);
        v.w.btnEditForm->click();
        QCOMPARE(opened, form(T("<Faktura.FAK")));
        QCOMPARE(v.w.rDesigner.DatasetNames(), QStringList()); // cleared after editing
        // The list shows what the designer saved, the form edited still selected.
        QCOMPARE(v.liste(), (QStringList{T("<Faktura"), T("Faktura"), T("Faktura_ny")}));
        QCOMPARE(v.w.FormularListBox->currentRow(), 0);
        QVERIFY(QFile::remove(form(T("Faktura_ny.FAK"))));

        // Row 0 is still the "<" form. No answer is queued: the refusal must come instead of the
        // confirmation question, which would have appeared in the texts.
        v.w.btnDeleteForm->click();
        QCOMPARE(v.prompt.texts(), QStringList{T("Kan ikke slette originalformularer !")});
        QCOMPARE(v.prompt.shown().last().kind, platform::MessageKind::Error);
        QVERIFY(QFile::exists(form(T("<Faktura.FAK"))));
        v.prompt.clear();
        // The same refusal through the action, so that neither way of deleting gets past the rule.
        v.w.actiSlettFormular->trigger();
        QCOMPARE(v.prompt.texts(), QStringList{T("Kan ikke slette originalformularer !")});
        QCOMPARE(v.w.FormularListBox->currentItem()->text(), T("<Faktura"));
    }

    // The file is removed after the window has listed it, so the entry is stale when it is opened.
    // The user gets a message with the full path and the editor stays open.
    void editingAFileGoneMissing()
    {
        Vindu v(T("Tilbud"));
        QVERIFY(QFile::remove(form(T("Tilbud.TIL"))));
        // Emits the list's signal directly, standing in for a double-click with the mouse.
        v.w.FormularListBox->itemDoubleClicked(v.w.FormularListBox->item(0));
        QCOMPARE(v.prompt.texts(), QStringList{T("Finner ikke filen ") +
                                               QDir::toNativeSeparators(form(T("Tilbud.TIL")))});
        QVERIFY(v.w.isVisible());
    }

    // Deleting asks first; removing the last file asks for the download.
    void deletingAsksAndTheLastBringsTheDownloadQuestion()
    {
        QVERIFY(writeBytes(form(T("Faktura.FAK")), "a"));
        QVERIFY(writeBytes(form(T("Faktura_kopi.FAK")), "b"));
        Vindu v(T("Faktura"));
        // Answers are queued before the click, because the question is put and answered inside it.
        v.prompt.answer(platform::Button::No);
        v.w.btnDeleteForm->click();
        QCOMPARE(v.prompt.texts(), QStringList{T("Er du sikker på at du vil slette formularet ?")});
        QVERIFY(QFile::exists(form(T("Faktura.FAK"))));

        v.prompt.clear();
        v.prompt.answer(platform::Button::Yes);
        v.w.btnDeleteForm->click();
        QVERIFY(!QFile::exists(form(T("Faktura.FAK"))));
        QCOMPARE(v.liste(), QStringList{T("Faktura_kopi")});
        QCOMPARE(v.merket(), QStringList{T("Faktura_kopi")}); // the only one now

        v.prompt.clear();
        // Two answers in the order of the questions: Yes to the deletion, then No to the download
        // offered once the folder holds no form for the job.
        v.prompt.answer(platform::Button::Yes);
        v.prompt.answer(platform::Button::No);
        v.w.btnDeleteForm->click();
        QVERIFY(!QFile::exists(form(T("Faktura_kopi.FAK"))));
        QCOMPARE(v.prompt.texts(),
                 (QStringList{T("Er du sikker på at du vil slette formularet ?"),
                              T("Formularet finnes ikke. Vil du at Molvex automatisk skal hente "
                                "det fra Internett ?")}));
        QVERIFY(v.liste().isEmpty());
        // With an empty list there is no form for these buttons to act on.
        QVERIFY(!v.w.btnEditForm->isEnabled());
        QVERIFY(!v.w.btnDeleteForm->isEnabled());
    }

    // The first of the files has a double role: the case writes an old local copy under that name,
    // and the message, where there is one, names it. An empty message means that no prompt at all
    // is expected.
    void theStandardFormsOfAJob_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("message");
        QTest::newRow("Faktura") << T("Faktura")
                                 << QStringList{T("Faktura.FAK"), T("Faktura_med_giro.FAK"),
                                                T("Faktura_uten_giro.FAK"),
                                                T("Faktura_med_sub_total.FAK")}
                                 << T("Formularet Faktura.FAK er nå lastet ned og klar til bruk");
        QTest::newRow("Arbeidsseddel")
            << T("Arbeidsseddel")
            << QStringList{T("Arbeidsseddel.ARB"), T("Arbeidsseddel_med_strekkode.ARB")}
            << T("Formularet Arbeidsseddel.ARB er nå lastet ned og klar til bruk");
        QTest::newRow("Annet: the tyre hotel's three, no message")
            << T("Annet")
            << QStringList{T("DekkhotellAvtale.qr2"), T("DekkhotellMottak.qr2"),
                           T("DekkhotellUtlevering.qr2")}
            << QString();
        QTest::newRow("Tilbud") << T("Tilbud") << QStringList{T("Tilbud.TIL")}
                                << T("Formularet Tilbud.TIL er nå lastet ned og klar til bruk");
    }
    // What the server holds beyond the job's files is not fetched; a local form of the
    // same name is replaced by the server's.
    void theStandardFormsOfAJob()
    {
        QFETCH(QString, job);
        QFETCH(QStringList, files);
        QFETCH(QString, message);
        QList<Fil> served;
        for (const QString &f : files)
            served << Fil{f, testsupport::formMedTekst(f, T("server"))};
        // Listed and signed like the others, so if it stays away the reason is that the job does
        // not ask for it.
        served << Fil{T("Pakkseddel.PAK"), testsupport::formMedTekst(T("Pakkseddel"), T("server"))};
        QVERIFY(tre->serve(kServer, served));
        // The old copy must be replaced. It also keeps the job from being empty, so that opening
        // the window does not raise the download question before the click.
        QVERIFY(writeBytes(form(files.first()), "gammel"));
        Vindu v(job);
        v.w.btnGetFromInternet->click();
        QCOMPARE(v.prompt.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        for (const QString &f : files)
            QCOMPARE(readBytes(form(f)), testsupport::formMedTekst(f, T("server")));
        QVERIFY(!QFile::exists(form(T("Pakkseddel.PAK"))));
        // The old copy was overwritten under its own name and not added beside the new one, so the
        // counts agree.
        QCOMPARE(v.liste().size(), files.size());
        // Nothing of the staging folder is left behind.
        QCOMPARE(QDir(forms).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // An empty job asks, and Yes fetches its forms.
    void anEmptyJobAsksForTheDownload()
    {
        QVERIFY(tre->serve(kServer,
                           {Fil{T("Arbeidsseddel.ARB"), testsupport::formMedTekst(T("A"), T("1"))},
                            Fil{T("Arbeidsseddel_med_strekkode.ARB"),
                                testsupport::formMedTekst(T("B"), T("2"))}}));
        // Opened on the first job, which has a form, so that the answer can be queued before the
        // empty job is chosen.
        Vindu v;
        v.prompt.answer(platform::Button::Yes);
        v.velg(T("Arbeidsseddel"));
        QCOMPARE(
            v.prompt.texts(),
            (QStringList{T("Formularet finnes ikke. Vil du at Molvex automatisk skal hente "
                           "det fra Internett ?"),
                         T("Formularet Arbeidsseddel.ARB er nå lastet ned og klar til bruk")}));
        QCOMPARE(v.liste(), (QStringList{T("Arbeidsseddel"), T("Arbeidsseddel_med_strekkode")}));
    }

    // Each row breaks one check. In the first, the list holds the digest of the "server" text
    // while another text is sent. In the second, listed is empty, so serve hashes the content
    // itself: the digest matches and the cut-off XML is what fails.
    void aFileThatFailsIsRefusedAndTheLocalOneStays_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("listed");
        QTest::addColumn<QString>("reason");
        QTest::newRow("digest does not match")
            << testsupport::formMedTekst(T("Faktura_med_giro"), T("endret underveis"))
            << testsupport::formMedTekst(T("Faktura_med_giro"), T("server"))
            << T("Faktura_med_giro.FAK: sjekksummen stemmer ikke");
        QTest::newRow("not a form") << QByteArray("<report name=\"x\"><band") << QByteArray()
                                    << T("Faktura_med_giro.FAK: kan ikke leses som formular");
    }
    void aFileThatFailsIsRefusedAndTheLocalOneStays()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, listed);
        QFETCH(QString, reason);
        // The bad file stands second of four, so the two after it show that a refused file does
        // not stop the fetch, unlike a failed transfer.
        QVERIFY(tre->serve(
            kServer,
            {Fil{T("Faktura.FAK"), testsupport::formMedTekst(T("F"), T("server"))},
             Fil{T("Faktura_med_giro.FAK"), content, listed},
             Fil{T("Faktura_uten_giro.FAK"), testsupport::formMedTekst(T("U"), T("server"))},
             Fil{T("Faktura_med_sub_total.FAK"), testsupport::formMedTekst(T("S"), T("server"))}}));
        const QByteArray lokal = testsupport::formMedTekst(T("Faktura_med_giro"), T("lokal"));
        QVERIFY(writeBytes(form(T("Faktura_med_giro.FAK")), lokal));
        Vindu v(T("Faktura"));
        v.w.btnGetFromInternet->click();
        // Refusals and successes are told together in one error message, not in one message per
        // file.
        QCOMPARE(v.prompt.shown().size(), 1);
        QCOMPARE(v.prompt.shown().first().kind, platform::MessageKind::Error);
        const QString shown = v.prompt.texts().first();
        QVERIFY2(shown.startsWith(T("Disse filene fra serveren ble avvist, og de lokale filene er "
                                    "ikke endret:\n\n") +
                                  reason),
                 qPrintable(shown));
        QVERIFY2(shown.endsWith(T("\n\nLastet ned og klar til bruk: Faktura.FAK, "
                                  "Faktura_uten_giro.FAK, Faktura_med_sub_total.FAK")),
                 qPrintable(shown));
        QCOMPARE(readBytes(form(T("Faktura_med_giro.FAK"))), lokal);
        // The genuine ones are in place.
        QCOMPARE(readBytes(form(T("Faktura.FAK"))), testsupport::formMedTekst(T("F"), T("server")));
        QCOMPARE(readBytes(form(T("Faktura_med_sub_total.FAK"))),
                 testsupport::formMedTekst(T("S"), T("server")));
    }

    // Names from the server never lead out of the form folder, and a transfer that
    // fails ends the fetch: what was installed before it stays, and the refusals so far
    // are told with the error.
    void namesStayInTheFolderAndAFailedTransferKeepsWhatCame()
    {
        // The same bytes serve for each name, so one digest fits all the lines of the list.
        const QByteArray a = testsupport::formMedTekst(T("A"), T("server"));
        QByteArray list;
        // Same line format as SignertTre::serve: hex digest, two spaces, name. The bad names are
        // listed with a proper digest and signed too, so it is the name itself that gets them
        // refused.
        for (const char *name : {"A.FAK", "../B.FAK", "sub\\C.FAK", ".D.FAK", "E.FAK"})
            list += QCryptographicHash::hash(a, QCryptographicHash::Sha256).toHex() + "  " + name +
                    '\n';
        MinneKlient klient;
        // "E.FAK" is in the signed list but not here, so its download throws.
        klient.filer = {{T("/f/SHA256SUMS"), list},
                        {T("/f/SHA256SUMS.sig"), tre->keys.sign(list)},
                        {T("/f/A.FAK"), a}};
        // A folder below the form folder that does not exist yet. "../B.FAK" would end up in the
        // form folder itself, which the last check looks at.
        const QString mappe = forms + T("ny/");
        try {
            // The order decides the outcome: three refused names first, then "A.FAK", which is
            // installed, and last "E.FAK", whose failure ends the fetch. The message can thus be
            // checked for all three parts.
            SignertNedlasting::Hent(
                klient, {}, T("/f"),
                {T("../B.FAK"), T("sub\\C.FAK"), T(".D.FAK"), T("A.FAK"), T("E.FAK")}, mappe);
            QFAIL("the failed transfer was not told");
        } catch (const platform::Error &e) {
            QCOMPARE(e.message(),
                     T("Kunne ikke hente /f/E.FAK\n\nDisse filene fra serveren ble avvist, og de "
                       "lokale filene er ikke endret:\n\n../B.FAK: ugyldig filnavn\nsub\\C.FAK: "
                       "ugyldig filnavn\n.D.FAK: ugyldig filnavn\n\nLastet ned og klar til bruk: "
                       "A.FAK"));
        }
        // The list and its signature are fetched before any form, and the refused names are not
        // even asked for.
        QCOMPARE(klient.hentet, (QStringList{T("/f/SHA256SUMS"), T("/f/SHA256SUMS.sig"),
                                             T("/f/A.FAK"), T("/f/E.FAK")}));
        QCOMPARE(readBytes(mappe + T("A.FAK")), a);
        // Hidden entries are included, so a leftover temporary file or folder would show up here.
        QCOMPARE(QDir(mappe).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{T("A.FAK")});
        QVERIFY(!QFile::exists(forms + T("B.FAK")));
    }

    // The enum is carried as an int and cast back when the folder is served. With Mangler no
    // ".sig" file exists at all, since serve empties the folder before writing.
    void aListWhoseSignatureFailsInstallsNothing_data()
    {
        QTest::addColumn<int>("signering");
        QTest::newRow("signed by another key") << int(Signering::AnnenNokkel);
        QTest::newRow("no signature") << int(Signering::Mangler);
    }
    // The digests are right in both rows, so the signature alone decides. In contrast to a single
    // bad file, which is refused by itself, a list that fails its signature stops the whole
    // installation.
    void aListWhoseSignatureFailsInstallsNothing()
    {
        QFETCH(int, signering);
        QVERIFY(tre->serve(
            kServer,
            {Fil{T("Faktura.FAK"), testsupport::formMedTekst(T("F"), T("server"))},
             Fil{T("Faktura_med_giro.FAK"), testsupport::formMedTekst(T("G"), T("server"))},
             Fil{T("Faktura_uten_giro.FAK"), testsupport::formMedTekst(T("U"), T("server"))},
             Fil{T("Faktura_med_sub_total.FAK"), testsupport::formMedTekst(T("S"), T("server"))}},
            Signering(signering)));
        QVERIFY(writeBytes(form(T("Faktura.FAK")), "lokal"));
        Vindu v(T("Faktura"));
        v.w.btnGetFromInternet->click();
        QCOMPARE(v.prompt.shown().size(), 1);
        QVERIFY2(v.prompt.texts().first().contains(T("Ingen filer er installert")),
                 qPrintable(v.prompt.texts().first()));
        QCOMPARE(readBytes(form(T("Faktura.FAK"))), QByteArray("lokal"));
        // Three of the four served names had no local file; finding just the old one shows that
        // none of them was put in place.
        QCOMPARE(QDir(forms).entryList({T("*.FAK")}, QDir::Files), QStringList{T("Faktura.FAK")});
        QCOMPARE(QDir(forms).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here; Qt Test finds the private slots through that meta-object.
QTEST_MAIN(tst_FormularRedigering)
#include "tst_formularredigering.moc"
