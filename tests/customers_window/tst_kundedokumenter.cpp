/*
 * Works the customer window's document list through its pop-up menu and checks what becomes of the
 * dokument rows, the files on disk and the calls to the shell. A test usually writes a file, adds
 * a row that names it, picks that row with choose, queues its answers and then calls menu. The
 * answers must be queued first, because the questions come up while the menu call is still
 * running. Database, modules and windows are shared by the whole run, so rows left by one test are
 * still there for the next.
 */
#include "customers/KundeDataModule.h"
#include "customers/frmKunde.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "mainwindow/frmMain.h"
#include "mainwindowhost.h"
#include "platform/data/query.h"
#include "platform/installation.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "testfiles.h"
#include "testlocale.h"

#include <QAction>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using platform::Button;

namespace {

// Reads the literal as UTF-8, so Norwegian letters match the texts the program shows.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

using testsupport::readBytes;
using testsupport::writeBytes;

} // namespace

// The customer window's document list through its menu, with the main window running
// once for the whole program and the shell recorded.
class tst_KundeDokumenter : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Not reset in cleanupTestCase: it goes with the test object, after the connection in dm and
    // before env.
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TMaindatamodule> dm;
    std::unique_ptr<TKundeDataModule> kunde;
    std::unique_ptr<testsupport::ScriptedPrompt> prompt;
    std::unique_ptr<testsupport::RecordingLauncher> launcher;
    std::unique_ptr<TfrmMain> main;
    // The document folder of the current year, with a slash at the end so that file names can be
    // added directly.
    QString dok;
    // Counts up through the whole run, so no two rows made by row() share an id.
    int nextId = 9001;

    void sql(const QString &s) { dm->dbMain->execScript(s); }
    // A document row of a customer; returns its id.
    int row(int kuId, const QString &fil, int kategori = 2)
    {
        // The description is always "Brev", which the paste test looks for again on the copies.
        const int id = nextId++;
        dm->dbMain->exec(T("insert into dokument (do_id, do_ku_id, do_dk_id, do_beskrivelse, "
                           "do_dato, do_filnavn, do_or_id) values (:id, :ku, :dk, 'Brev', "
                           "localtimestamp, :f, null)"),
                         {{T("id"), id}, {T("ku"), kuId}, {T("dk"), kategori}, {T("f"), fil}});
        return id;
    }
    // The condition goes into the query as SQL text; "true" counts the whole table.
    int rows(const QString &where)
    {
        return dm->dbMain->scalar(T("select count(*) from dokument where ") + where).toInt();
    }
    // The customer current and its document row chosen in the list.
    void choose(int kuId, int doId)
    {
        // A result of 0 is accepted when the wanted customer is already the current one.
        QVERIFY(kunde->LocateKunde(QString::number(kuId)) != 0 ||
                kunde->tblKunde->fieldByName(T("KU_ID")).asInteger() == kuId);
        // row() inserts behind the back of this query, so an open list has to be refreshed before
        // the new row can be found in it.
        if (kunde->qryDokument->isActive())
            kunde->qryDokument->refresh();
        else
            kunde->qryDokument->open();
        // A failing check returns from this helper only: the failure is recorded, but the calling
        // test goes on.
        QVERIFY(kunde->qryDokument->locate(T("DO_ID"), doId));
    }
    // An item of the list's pop-up menu, as the menu shows it.
    void menu(const char *action)
    {
        auto *pm = frmKunde->findChild<QMenu *>(T("pmKundeDokument"));
        QVERIFY(pm);
        // The menu is never really popped up, so the signal is sent by hand; what the window does
        // just before showing it must run before the enabled state is checked.
        Q_EMIT pm->aboutToShow();
        // A menu item is named after its action with "pm" in front, so "actiSlettDokument" is
        // looked up as pmactiSlettDokument.
        QAction *a = pm->findChild<QAction *>(T("pm") + QString::fromLatin1(action));
        QVERIFY2(a, action);
        QVERIFY2(a->isEnabled(), action);
        a->trigger();
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMaindatamodule>();
        Maindatamodule = dm.get();
        // Server and database must be set before open(), which connects to them.
        dm->sServer = testsupport::TestDatabase::socketDir();
        dm->sDatabase = db->name();
        dm->dbMain->open();
        kunde = std::make_unique<TKundeDataModule>();
        KundeDataModule = kunde.get();
        // The settings row is inserted only if there is none and then updated, so the values hold
        // either way. Customers 101 and 102 are the two that the tests copy and merge documents
        // between.
        sql(T("insert into innstill (in_dbversion) select 408 "
              "where not exists (select * from innstill);"
              "update innstill set in_landkode = 'NO', in_sentral_database = null, "
              "in_sentral_server = null, in_sentral_ik_ku_id = null, in_bildesti = null;"
              "insert into poststed (po_id, po_navn) values ('3001', 'DRAMMEN');"
              "insert into kundegruppe (kg_id, kg_navn) values (1, 'Standard');"
              "insert into betalingsbetingelse (bt_id, bt_navn) values (1, 'Kontant');"
              "insert into leveringsbetingelse (lb_id, lb_navn) values (1, 'Hentes');"
              "insert into kunde (ku_id, ku_navn, ku_po_id, ku_kg_id, ku_bt_id, ku_lb_id, "
              "ku_status, ku_eier_id, ku_fakt_eier_id) values "
              "(101, 'Ola Nordmann', '3001', 1, 1, 1, 1, 101, 101),"
              "(102, 'Kari Nordmann', '3001', 1, 1, 1, 1, 102, 102);"));
        prompt = std::make_unique<testsupport::ScriptedPrompt>();
        launcher = std::make_unique<testsupport::RecordingLauncher>();
        main = testsupport::startMainWindow(1280, 900);
        main->action(T("actiKunde"))->trigger();
        QVERIFY(frmKunde && frmKunde->isVisible());
        dok = Installasjon().ProgramPath + T("Dokumenter/") +
              QString::number(QDate::currentDate().year()) + T("/");
    }
    void cleanupTestCase()
    {
        // The windows go first, while the modules, the prompt and the launcher they may still call
        // are in place.
        delete frmKunde;
        testsupport::stopMainWindow(main);
        launcher.reset();
        prompt.reset();
        KundeDataModule = nullptr;
        kunde.reset();
        dm.reset();
        Maindatamodule = nullptr;
    }
    // Runs before each test, so leftover answers and recorded documents do not count in the next
    // one. Rows and files are not cleared here.
    void init()
    {
        prompt->clear();
        launcher->documents.clear();
    }

    void actionsAreReady()
    {
        for (const char *n :
             {"actiAapneDokument", "actiSlettDokument", "actiKopierDokument", "actiLimInnDokument"})
            QVERIFY2(main->action(QString::fromLatin1(n))->isEnabled(), n);
        QVERIFY(main->action(T("actiNyttDokument"))->isEnabled());
    }

    // "Nytt dokument" of the document menu opens the mail-out window, modally.
    void newDocumentOpensTheMailOutWindow()
    {
        QString shown;
        // Stands in for the user: the callback notes the title and rejects the dialog. The menu
        // call returns only after that, so shown can be checked right below it.
        prompt->onDialog(T("frmNyttDokument"), [&](QDialog &d) {
            d.show();
            shown = d.windowTitle();
            return int(QDialog::Rejected);
        });
        menu("actiNyttDokument");
        QCOMPARE(shown, T("Nytt dokument"));
        QVERIFY(prompt->texts().isEmpty());
    }

    void openShowsTheFile()
    {
        const QString fil = dok + T("brev1.docx");
        QVERIFY(writeBytes(fil, "brev"));
        // The row holds the path with native separators, while the launcher is expected to get it
        // as it was built here.
        const int id = row(101, QDir::toNativeSeparators(fil));
        choose(101, id);
        menu("actiAapneDokument");
        QCOMPARE(launcher->documents, QStringList{fil});
        // A double click does the same.
        frmKunde->dbgKundeDokumentDBTableView1DblClick();
        // The second call adds to the same record, so two means that the double click opened the
        // document once more.
        QCOMPARE(launcher->documents.size(), 2);
        QVERIFY(prompt->shown().isEmpty());
    }

    void smsRowOpensNothing()
    {
        // For a sent message do_filnavn holds the text itself instead of a path, so there is no
        // file to open and the user gets one message instead.
        const int id = row(101, T("Hei! Bilen din er klar for henting. Hilsen verkstedet"), 4);
        choose(101, id);
        menu("actiAapneDokument");
        QVERIFY(launcher->documents.isEmpty());
        QCOMPARE(prompt->texts().size(), 1);
        // Deleting it removes the row only, without the merge question.
        prompt->clear();
        // A single Yes is enough; a second question would show up in the comparison of texts
        // below.
        prompt->answer(Button::Yes);
        menu("actiSlettDokument");
        QCOMPARE(prompt->texts(), QStringList{T("Vil du slette dokumentet?")});
        QCOMPARE(rows(T("do_id = ") + QString::number(id)), 0);
    }

    void rowOutsideTheFolderDeletesNoFile()
    {
        QTemporaryDir utenfor;
        const QString fil = utenfor.filePath(T("hemmelig.doc"));
        QVERIFY(writeBytes(fil, "ikke vår"));
        // Also one that climbs out of the folder by "..".
        const QString klatrer =
            dok + T("../../../") + QFileInfo(utenfor.path()).fileName() + T("/hemmelig.doc");
        // From dok, three steps up pass the year folder, Dokumenter and the program folder, so the
        // second name begins inside the document folder but ends outside it. Neither form may be
        // opened, and deleting may take the row only.
        for (const QString &navn : {fil, klatrer}) {
            const int id = row(101, navn);
            choose(101, id);
            prompt->clear();
            menu("actiAapneDokument");
            QVERIFY(launcher->documents.isEmpty());
            prompt->answer(Button::Yes);
            menu("actiSlettDokument");
            QCOMPARE(rows(T("do_id = ") + QString::number(id)), 0);
            QCOMPARE(readBytes(fil), QByteArray("ikke vår"));
        }
    }

    void mergeDocumentAnsweredNoKeepsTheFile()
    {
        const QString fil = dok + T("fletting.docx");
        QVERIFY(writeBytes(fil, "flettet"));
        const QString lagret = QDir::toNativeSeparators(fil);
        // Two rows with the same stored name are what makes this a merge document; nothing else in
        // the rows marks it.
        const int ola = row(101, lagret), kari = row(102, lagret);
        choose(101, ola);
        // Answers are used in the order they are queued: Yes to deleting, then No to doing it for
        // all customers.
        prompt->answer(Button::Yes);
        prompt->answer(Button::No);
        menu("actiSlettDokument");
        QCOMPARE(prompt->texts(),
                 (QStringList{T("Vil du slette dokumentet?"),
                              T("Dokumentet er et flettedokument som tilhører mange kunder. Vil "
                                "du slette det for alle kundene?")}));
        // With No, only the chosen customer's row goes. The other row still names the file, so the
        // file has to stay.
        QCOMPARE(rows(T("do_id = ") + QString::number(ola)), 0);
        QCOMPARE(rows(T("do_id = ") + QString::number(kari)), 1);
        QVERIFY(QFile::exists(fil));
        // Kari's row is the last one: deleting it takes the file.
        choose(102, kari);
        prompt->clear();
        prompt->answer(Button::Yes);
        menu("actiSlettDokument");
        // No other row shares the file any more, so the question about all customers is not asked.
        QCOMPARE(prompt->texts().size(), 1);
        QCOMPARE(rows(T("do_id = ") + QString::number(kari)), 0);
        QVERIFY(!QFile::exists(fil));
    }

    void mergeDocumentAnsweredYesGoesForAll()
    {
        const QString fil = dok + T("alle.pdf");
        QVERIFY(writeBytes(fil, "pdf"));
        const int a = row(101, fil), b = row(102, fil);
        // The row marked for copying belongs to customer 102 while the deletion starts from
        // customer 101's, so the mark must also be cleared when its row goes as one of the others.
        choose(102, b);
        menu("actiKopierDokument");
        QCOMPARE(frmKunde->DokumentCopyId, b);
        choose(101, a);
        prompt->answer(Button::Yes);
        prompt->answer(Button::Yes);
        menu("actiSlettDokument");
        QCOMPARE(rows(T("do_id in (") + QString::number(a) + T(",") + QString::number(b) + T(")")),
                 0);
        QVERIFY(!QFile::exists(fil));
        // The copied row went with them: nothing is left to paste.
        QCOMPARE(frmKunde->DokumentCopyId, 0);
    }

    void pastingTwiceMakesTwoCopies()
    {
        const QString fil = dok + T("tilbud.pdf");
        QVERIFY(writeBytes(fil, "%PDF-1.4 tilbud"));
        // Kind 3 is used by this test alone, which lets the queries below tell the copies from
        // rows of other tests in the shared database.
        const int kilde = row(101, fil, 3);
        choose(101, kilde);
        menu("actiKopierDokument");
        QCOMPARE(frmKunde->DokumentCopyId, kilde);
        // Only the customer changes here; the source stays marked and can be pasted more than
        // once.
        QVERIFY(kunde->LocateKunde(T("102")) != 0 ||
                kunde->tblKunde->fieldByName(T("KU_ID")).asInteger() == 102);
        prompt->answer(Button::Yes);
        menu("actiLimInnDokument");
        prompt->answer(Button::Yes);
        menu("actiLimInnDokument");
        QCOMPARE(prompt->texts(), (QStringList{T("Vil du lime inn dokumentet her?"),
                                               T("Vil du lime inn dokumentet her?")}));
        QSqlQuery q =
            dm->dbMain->exec(T("select do_id, do_filnavn, do_dk_id, do_beskrivelse from dokument "
                               "where do_ku_id = 102 and do_dk_id = 3 order by do_id"));
        QStringList filer;
        QList<int> ids;
        while (q.next()) {
            ids << q.value(0).toInt();
            filer << q.value(1).toString();
            QCOMPARE(q.value(3).toString(), T("Brev"));
        }
        // The two ids must differ, since the file names are built from them.
        QCOMPARE(ids.size(), 2);
        QVERIFY(ids[0] != ids[1]);
        // A copy is named by the id of its new row and the extension of the source: a row with id
        // 9020 would get 9020.pdf. Two pastes of one source therefore cannot write to the same
        // file.
        for (int i = 0; i < 2; ++i) {
            // Each copy is its own file, and keeps its kind.
            QCOMPARE(filer[i], dok + QString::number(ids[i]) + T(".pdf"));
            QCOMPARE(readBytes(filer[i]), QByteArray("%PDF-1.4 tilbud"));
        }
        // Counts whatever the list shows for customer 102, so it holds only because earlier tests
        // have deleted that customer's rows. It also shows that the list is refreshed after a
        // paste.
        QCOMPARE(kunde->qryDokument->recordCount(), 2);
        // Answering No pastes nothing.
        prompt->answer(Button::No);
        menu("actiLimInnDokument");
        QCOMPARE(rows(T("do_ku_id = 102 and do_dk_id = 3")), 2);
    }

    void pastingASentMessageCopiesTheRowAsItStands()
    {
        const QString melding = T("SMS til 41234567: Bilen er klar");
        // Kind 5 keeps this row apart from the copies of the previous test when the result is read
        // back.
        const int kilde = row(101, melding, 5);
        choose(101, kilde);
        menu("actiKopierDokument");
        QVERIFY(kunde->LocateKunde(T("102")) != 0 ||
                kunde->tblKunde->fieldByName(T("KU_ID")).asInteger() == 102);
        const QStringList before = QDir(dok).entryList(QDir::Files);
        prompt->answer(Button::Yes);
        menu("actiLimInnDokument");
        // No file name without a file behind it: the message stays the row's text.
        QCOMPARE(dm->dbMain
                     ->scalar(T("select do_filnavn from dokument where do_ku_id = 102 "
                                "and do_dk_id = 5"))
                     .toString(),
                 melding);
        // The folder listing is the same as before, so no file was made for a row that has none.
        QCOMPARE(QDir(dok).entryList(QDir::Files), before);
    }

    void pastingWhoseRowIsRefusedLeavesNoCopy()
    {
        // The database refuses the new row (as a trigger of the shop's may): the copy
        // already made must go again.
        sql(T("create function nekt_dokument() returns trigger language plpgsql as $$ "
              "begin if new.do_ku_id = 102 then raise exception 'nektet'; end if; "
              "return new; end $$;"
              "create trigger nekt_dokument before insert on dokument for each row "
              "execute function nekt_dokument();"));
        const QString fil = dok + T("notat.txt");
        QVERIFY(writeBytes(fil, "notat"));
        const int kilde = row(101, fil);
        choose(101, kilde);
        menu("actiKopierDokument");
        QVERIFY(kunde->LocateKunde(T("102")) != 0 ||
                kunde->tblKunde->fieldByName(T("KU_ID")).asInteger() == 102);
        // Taken after the source file is written, so the only difference that could appear is a
        // copy left behind by the paste.
        const QStringList before = QDir(dok).entryList(QDir::Files);
        const int rowsBefore = rows(T("true"));
        prompt->answer(Button::Yes);
        menu("actiLimInnDokument");
        // Dropped before the checks, because a failing check ends the test at once and would leave
        // the trigger in the shared database.
        sql(T("drop trigger nekt_dokument on dokument; drop function nekt_dokument();"));
        QCOMPARE(rows(T("true")), rowsBefore);
        QCOMPARE(QDir(dok).entryList(QDir::Files), before);
        QCOMPARE(prompt->texts().size(), 2); // the question, then why it failed
    }
};

QTEST_MAIN(tst_KundeDokumenter)
#include "tst_kundedokumenter.moc"
