/*
 * Drives the report window through a scripted prompt: a test queues the answers, clicks a button,
 * then compares the prompts shown, the files in the report folder and the list. The environment,
 * the database and the signed file server are made once and shared, while init() rebuilds the
 * folder before each test so that it holds Kunder.QR2 alone. Extra report files are written before
 * vindu() opens the window that is to list them. Answers must be queued before the click, since
 * the outcome is checked as soon as click() returns.
 */
#include "documents/CustomPreview.h"
#include "documents/RapportDesigner.h"
#include "documents/frmRapport.h"
#include "programtilstand.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "ordretestcontext.h"
#include "platform/installation.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "signerttre.h"
#include "testenv.h"
#include "testfiles.h"
#include "testlocale.h"
#include "xlsxcells.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using testsupport::readBytes;
using testsupport::writeBytes;
using Fil = testsupport::SignertTre::Fil;

namespace {

// The literals hold letters such as ø and å, so their bytes are decoded as UTF-8. Read as Latin-1,
// each such letter would become two characters and the comparisons with the window's texts would
// fail.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Begins with a slash and ends without one, so it can be joined straight onto the server's root
// folder and followed by "/Kunder.QR2".
const QString kServer = QStringLiteral("/rapporter/sdac");

// The ids must match the "in (501, 502)" of kKunder's query. The first of them is also looked for
// in cell A2 of the exported sheet.
const char *shopRows = R"(
insert into kunde (ku_id, ku_navn) values (501, 'Ola Nordmann'), (502, 'Kari Berg');
)";

// The two customers, with the date asked for on each line.
const QByteArray kKunder = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Kunder" detail="KUNDER">
  <dataset name="KUNDER"><sql>select ku_id, ku_navn, cast(:fradato as date) as fra from kunde where ku_id in (501, 502) order by ku_id</sql></dataset>
  <band type="detail" name="qrbDetail" height="6">
    <field name="qrdbtNavn" x="0" y="0" w="80" h="5" expr="KUNDER.KU_NAVN"/>
    <field name="qrdbtFra" x="90" y="0" w="40" h="5" expr="KUNDER.FRA"/>
  </band>
</report>
)";

// Keeps the order of the rows, so a comparison with the result checks the sorting of the list as
// well as its contents.
QStringList entries(const QListWidget &l)
{
    QStringList out;
    for (int i = 0; i < l.count(); ++i)
        out << l.item(i)->text();
    return out;
}

} // namespace

// The shop's own reports: the list of the report folder, running with the values the
// report asks for, the preview's export of its rows, new and deleted reports, and the
// standard reports fetched from the maker's file server (a real FTP server on
// 127.0.0.1 with a signed digest list).
class tst_Rapport : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // init() clears it before each test, which is what lets a test compare the complete texts()
    // with the prompts it expects.
    std::unique_ptr<testsupport::ScriptedPrompt> prompt;
    std::unique_ptr<testsupport::OrdreTestModuler> moduler;
    // init() leaves the server alone, so a test that fetches calls serve() itself before it
    // clicks.
    std::unique_ptr<testsupport::SignertTre> tre;
    // Ends with a slash, which rapport() relies on: it appends the file name with nothing between.
    QString rapporter;

    QString rapport(const QString &name) const { return rapporter + name; }

    // The window as the main window opens it, shown; the report selected when named.
    std::unique_ptr<TfrmRapport> vindu(const QString &valgt = QString())
    {
        auto w = std::make_unique<TfrmRapport>();
        w->show();
        if (!valgt.isEmpty()) {
            const auto found = w->lbRapport->findItems(valgt, Qt::MatchExactly);
            // QVERIFY returns without a value and so cannot stand in a function that returns a
            // window. qFatal ends the run at once when a test names a report that is not listed.
            if (found.isEmpty())
                qFatal("no report %s", qPrintable(valgt));
            w->lbRapport->setCurrentItem(found.first());
        }
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::useNorwegianShop();
        testsupport::nullstillProgramtilstand();
        rapporter = platform::installationFolder() + T("/Rapport/");
        Installasjon().RapportPath = rapporter;
        Installasjon().PrivPath = platform::installationFolder() + T("/Users/ola/");
        // The Excel export writes grunnlag.xlsx into this folder, so it is made up front. mkpath()
        // also succeeds when the folder already exists.
        QVERIFY(QDir().mkpath(Installasjon().PrivPath));
        Installasjon().FtpRapportPath = kServer;
        prompt = std::make_unique<testsupport::ScriptedPrompt>();
        // Read-only checks: one database for the run.
        moduler = std::make_unique<testsupport::OrdreTestModuler>();
        moduler->openMain(T(shopRows));
        tre = std::make_unique<testsupport::SignertTre>();
        // A failure in initTestCase() keeps the test functions from running, so the server's own
        // error text is put in the message.
        QVERIFY2(tre->start(), qPrintable(tre->ftp.error()));
    }
    void cleanupTestCase()
    {
        // Released in the reverse of the order they were made. env is left to the destruction of
        // the test object, so these three go while the environment still stands.
        tre.reset();
        moduler.reset();
        prompt.reset();
    }
    void init()
    {
        // Removes the folder itself as well as its files, so the writeBytes() that follows has to
        // bring the folder back.
        QDir(rapporter).removeRecursively();
        QVERIFY(writeBytes(rapport(T("Kunder.QR2")), kKunder));
        prompt->clear();
        // This setting outlives a test. Without the reset, the test that turns it on would leave
        // the fetch button hidden for the fetching tests after it.
        Driftsmodus().UlmaroStyrt = false;
    }

    void theListLeavesOutDotNames()
    {
        // Of the five files now in the folder two are listed: the dot names are left out although
        // they end in .QR2, and notat.txt because it does not.
        QVERIFY(writeBytes(rapport(T(".QR2")), kKunder));
        QVERIFY(writeBytes(rapport(T(".skjult.QR2")), kKunder));
        QVERIFY(writeBytes(rapport(T("notat.txt")), "x"));
        QVERIFY(writeBytes(rapport(T("Omsetning.QR2")), kKunder));
        auto w = vindu();
        QCOMPARE(w->windowTitle(), T("Rapporter"));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(entries(*w->lbRapport), (QStringList{T("Kunder"), T("Omsetning")}));
        QCOMPARE(w->lblDatoformat->text(),
                 T("Rapporter som ber om dato(er) skal skrives i formatet dd.mm.yyyy"));
        // Nothing selected: only a new report and the fetch.
        QVERIFY(!w->btnKjor->isEnabled());
        QVERIFY(!w->btnRediger->isEnabled());
        QVERIFY(!w->btnSlettRapport->isEnabled());
        QVERIFY(w->btnNyRapport->isEnabled());
        QVERIFY(w->btnHentFraInternett->isVisible());
        w->lbRapport->setCurrentRow(1);
        QVERIFY(w->btnKjor->isEnabled());
        QVERIFY(w->btnRediger->isEnabled());
        QVERIFY(w->btnSlettRapport->isEnabled());
    }

    void theFetchIsHiddenInACentrallyManagedShop()
    {
        Driftsmodus().UlmaroStyrt = true;
        auto w = vindu();
        // isHidden() asks about the button itself, whereas !isVisible() would also hold if merely
        // the window were not shown.
        QVERIFY(w->btnHentFraInternett->isHidden());
    }

    void runningAFileDeletedOutsideTheProgram_data()
    {
        // The column holds object names, which the test hands to findChild(), so they must match
        // the names set on the buttons.
        QTest::addColumn<QString>("button");
        QTest::newRow("Kjør") << T("btnKjor");
        QTest::newRow("Rediger") << T("btnRediger");
    }
    void runningAFileDeletedOutsideTheProgram()
    {
        QFETCH(QString, button);
        auto w = vindu(T("Kunder"));
        // The file goes after the window has listed it, so the row is still selected and the
        // buttons enabled. The absence therefore has to be noticed at the click.
        QVERIFY(QFile::remove(rapport(T("Kunder.QR2"))));
        w->findChild<QPushButton *>(button)->click();
        QCOMPARE(prompt->texts(), QStringList{T("Finner ikke filen ") +
                                              QDir::toNativeSeparators(rapport(T("Kunder.QR2")))});
        QVERIFY(w->findChildren<TfrmCustomPreview *>().isEmpty());
    }

    // A date parameter is asked for; a day that does not exist is refused before
    // anything runs and asked again, a real one runs; the preview's "Excel" then
    // exports the report's rows.
    void aDateParameterIsAskedAndChecked()
    {
        // Must exist before btnExcel is clicked, so that the exported file is recorded in its
        // documents.
        testsupport::RecordingLauncher launcher;
        auto w = vindu(T("Kunder"));
        // The answers are used in the order they are queued: 31 February goes to the first
        // question and is refused, 1 March goes to the repeated one.
        prompt->answerInput(T("31.02.2024"));
        prompt->answerInput(T("01.03.2024"));
        w->btnKjor->click();
        const QStringList texts = prompt->texts();
        QCOMPARE(texts.size(), 3);
        QCOMPARE(texts[0], T("fradato"));
        QCOMPARE(texts[1], T("«31.02.2024» er ikke en gyldig dato for fradato. Skriv datoen i "
                             "formatet dd.mm.yyyy, for eksempel 01.03.2024."));
        QCOMPARE(prompt->shown()[1].kind, platform::MessageKind::Error);
        QCOMPARE(texts[2], T("fradato"));

        const auto previews = w->findChildren<TfrmCustomPreview *>();
        QCOMPARE(previews.size(), 1);
        TfrmCustomPreview &p = *previews.first();
        QVERIFY(p.isVisible());
        // value(0) gives an empty page when there is none, so a report without pages fails on the
        // missing names instead of on an index out of range.
        const QStringList printed = p.pages().pages.value(0).texts();
        QVERIFY2(printed.contains(T("Ola Nordmann")) && printed.contains(T("Kari Berg")),
                 qPrintable(printed.join('|')));
        // The query selects the parameter back as "fra", so the accepted date on the page shows
        // that the answer reached the database.
        QVERIFY2(printed.contains(T("01.03.2024")), qPrintable(printed.join('|')));

        QVERIFY(p.btnExcel->isVisible());
        p.btnExcel->click();
        const QString file = QDir(Installasjon().PrivPath).filePath(T("grunnlag.xlsx"));
        QCOMPARE(launcher.documents, QStringList{file});
        const auto cells = testsupport::xlsxCells(file);
        QCOMPARE(cells.value(T("B2")), T("Ola Nordmann"));
        QCOMPARE(cells.value(T("B3")), T("Kari Berg"));
        QCOMPARE(cells.value(T("A2")), T("501"));
        // The data starts in row 2, so two customers fill rows 2 and 3 and nothing may be left in
        // row 4.
        QVERIFY(!cells.contains(T("A4")));
        p.close();
    }

    void cancellingTheQuestionRunsNothing()
    {
        auto w = vindu(T("Kunder"));
        // The second argument, false, makes this a cancelled input and not an empty answer that
        // was confirmed.
        prompt->answerInput(QString(), false);
        w->btnKjor->click();
        QCOMPARE(prompt->texts(), QStringList{T("fradato")});
        QVERIFY(w->findChildren<TfrmCustomPreview *>().isEmpty());
    }

    void aNewReportUnderAnExistingNameIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("same name")
            << T("Kunder")
            << T("Rapporten Kunder eksisterer allerede. Bruk et annet navn på rapporten.");
        // A case-sensitive file system would take kunder.QR2 beside Kunder.QR2, yet the name must
        // be refused. The message repeats the spelling that was typed.
        QTest::newRow("in other case")
            << T("kunder")
            << T("Rapporten kunder eksisterer allerede. Bruk et annet navn på rapporten.");
        QTest::newRow("a path") << T("../Kunder")
                                << T("Rapportnavnet kan ikke være tomt, begynne med punktum "
                                     "eller inneholde tegnene / \\ : * ? \" < > |.");
    }
    void aNewReportUnderAnExistingNameIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        auto w = vindu();
        int designer = 0;
        // Should the designer open after all, this handler counts it and closes it, so the test
        // fails on the count and does not hang on a modal dialog.
        prompt->onDialog(T("frmRapportDesigner"), [&](QDialog &) {
            ++designer;
            return int(QDialog::Rejected);
        });
        prompt->answerInput(name);
        w->btnNyRapport->click();
        QCOMPARE(prompt->texts(), (QStringList{T("Rapportnavn"), message}));
        QCOMPARE(designer, 0);
        QCOMPARE(readBytes(rapport(T("Kunder.QR2"))), kKunder);
        QCOMPARE(QDir(rapporter).entryList(QDir::Files), QStringList{T("Kunder.QR2")});
        // "../Kunder" joined to the report folder would end up as Kunder.QR2 one level above it,
        // so that place is checked too.
        QVERIFY(!QFile::exists(platform::installationFolder() + T("/Kunder.QR2")));
    }

    void aNewReportOpensInTheDesignerAndIsListed()
    {
        auto w = vindu();
        QString opened;
        prompt->onDialog(T("frmRapportDesigner"), [&](QDialog &dlg) {
            // The cast holds because the handler is registered for the dialog of this name alone.
            // The file name is copied out here, while the dialog still exists.
            opened = static_cast<TfrmRapportDesigner &>(dlg).design().fileName();
            return int(QDialog::Rejected);
        });
        prompt->answerInput(T("Lager"));
        w->btnNyRapport->click();
        QCOMPARE(opened, rapport(T("Lager.QR2")));
        // The designer was closed with Rejected, so the file's existence must not depend on
        // anything being saved there.
        QVERIFY(QFile::exists(rapport(T("Lager.QR2"))));
        QCOMPARE(entries(*w->lbRapport), (QStringList{T("Kunder"), T("Lager")}));
        QCOMPARE(w->rDesigner.DatasetNames(), QStringList());
    }

    void deletingAsksFirst()
    {
        auto w = vindu(T("Kunder"));
        const QString question = T("Vil du slette rapporten ") +
                                 QDir::toNativeSeparators(rapport(T("Kunder.QR2"))) + '?';
        prompt->answer(platform::Button::No);
        w->btnSlettRapport->click();
        // Compared before the second click, which would add the same question to the list again.
        QCOMPARE(prompt->texts(), QStringList{question});
        QVERIFY(QFile::exists(rapport(T("Kunder.QR2"))));
        QCOMPARE(entries(*w->lbRapport), QStringList{T("Kunder")});
        prompt->answer(platform::Button::Yes);
        w->btnSlettRapport->click();
        QVERIFY(!QFile::exists(rapport(T("Kunder.QR2"))));
        QVERIFY(entries(*w->lbRapport).isEmpty());
        // The deleted report was the last one, so no row is left to be selected and running must
        // be disabled again.
        QVERIFY(!w->btnKjor->isEnabled());
    }

    // The server's signed reports replace the local ones of their names; what the
    // folder holds beyond "*.QR2" is not fetched.
    void fetchingReplacesALocalReportByTheServersSignedOne()
    {
        // replace() changes its object in place, so it works on a copy. The new sort order makes
        // the served report differ from the local one, without which a replacement could not be
        // told from an untouched file.
        const QByteArray nyKunder =
            QByteArray(kKunder).replace("order by ku_id", "order by ku_navn");
        QVERIFY(
            tre->serve(kServer, {Fil{T("Kunder.QR2"), nyKunder},
                                 Fil{T("Lager.QR2"), testsupport::formMedTekst(T("Lager"), T("x"))},
                                 Fil{T("lesmeg.txt"), "tekst"}}));
        // Has no counterpart on the server, and must come through the fetch with its bytes
        // unchanged.
        QVERIFY(writeBytes(rapport(T("Egen.QR2")), "min egen"));
        auto w = vindu();
        w->btnHentFraInternett->click();
        QCOMPARE(prompt->texts(), QStringList{T("Standard rapporter er nå lastet ned. Sjekk for "
                                                "nye rapporter med jevne mellomrom!")});
        QCOMPARE(readBytes(rapport(T("Kunder.QR2"))), nyKunder);
        QCOMPARE(readBytes(rapport(T("Lager.QR2"))), testsupport::formMedTekst(T("Lager"), T("x")));
        QCOMPARE(readBytes(rapport(T("Egen.QR2"))), QByteArray("min egen"));
        QVERIFY(!QFile::exists(rapport(T("lesmeg.txt"))));
        QCOMPARE(entries(*w->lbRapport), (QStringList{T("Egen"), T("Kunder"), T("Lager")}));
    }

    // A report the list does not vouch for is refused; the local one stays.
    void anUnlistedReportIsRefused()
    {
        QVERIFY(tre->serve(kServer,
                           {Fil{T("Lager.QR2"), testsupport::formMedTekst(T("Lager"), T("x"))}}));
        // Written straight into the server's folder after serve() has made the signed list, so the
        // file can be downloaded but has no digest there.
        QVERIFY(writeBytes(tre->ftp.folder() + kServer + T("/Kunder.QR2"), "<report/>"));
        auto w = vindu();
        w->btnHentFraInternett->click();
        // One message carries both outcomes: the refusal of Kunder.QR2 does not stop Lager.QR2
        // from being fetched and put to use.
        QCOMPARE(prompt->texts(),
                 QStringList{T("Disse filene fra serveren ble avvist, og de lokale filene er ikke "
                               "endret:\n\nKunder.QR2: finnes ikke i listen over sjekksummer\n\n"
                               "Lastet ned og klar til bruk: Lager.QR2")});
        QCOMPARE(readBytes(rapport(T("Kunder.QR2"))), kKunder);
        QVERIFY(QFile::exists(rapport(T("Lager.QR2"))));
    }
};

// Supplies main() and the application object the windows need. The .moc include must follow the
// class, because a Q_OBJECT class defined in a .cpp file gets its meta-object code that way.
QTEST_MAIN(tst_Rapport)
#include "tst_rapport.moc"
