// The first day of a new shop, through the program's windows only: the set-up wizard
// makes a new database, the clerk signs in, opens the settings window with F12 and adds
// an employee and an article group, saves a customer and an article with price and
// stock, writes a quote with two articles and a free-text line, makes it an order,
// effectuates and invoices it, and sells once more for cash through the payment dialog.
// The database is read only to verify; every step's window is kept as a PNG.
#include "tyres/frmDekkhotell.h"
#include "tyres/frmVelgDekk.h"
#include "mainwindowhost.h"
#include "pdftext.h"
#include "platform/clock.h"
#include "recordinglauncher.h"
#include "httpsfake.h"
#include "testca.h"
#include "platform/net/httpclient.h"
#include "platform/registry.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Sesjon.h"

#include "accounting/frmPelo9.h"
#include "articles/frmVare.h"
#include "customers/KundeDataModule.h"
#include "customers/frmKunde.h"
#include "documents/CustomPreview.h"
#include "documents/frmOrdreIkkeFakturert.h"
#include "documents/RapportDesigner.h"
#include "documents/SmsKontoSider.h"
#include "documents/frmRapport.h"
#include "documents/frmRapportRedigering.h"
#include "documents/frmSMSkonto.h"
#include "foundation/CreateDatamodule.h"
#include "foundation/Credentials.h"
#include "foundation/Maindatamodule.h"
#include "foundation/Program.h"
#include "foundation/frmInnstill.h"
#include "foundation/frmLogin.h"
#include "foundation/frmSetupWizard.h"
#include "workshop/Stempling.h"
#include "workshop/frmStempling.h"
#include "workshop/frmStemplingNy.h"
#include "ui_frmStemplingNy.h"
#include "shared/frmConfirmDialog.h"
#include "ui_frmConfirmDialog.h"
#include "shared/Beskjedmeny.h"
#include "mainwindow/MainDatamoduleView.h"
#include "mainwindow/frmMain.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreUtskrift.h"
#include "orders/frmOrdre.h"
#include "orders/frmServiceSvendsen.h"
#include "purchasing/frmVelgRomnes.h"
#include "orders/frmOrdrekunde.h"
#include "platform/widgets/dayplanner.h"
#include "platform/widgets/plannermodel.h"
#include "workshop/frmAvtale.h"
#include "ui_frmAvtale.h"
#include "payments/frmPurringer.h"
#include "payments/frmReskontro.h"
#include "purchasing/LeverandorDataModule.h"
#include "purchasing/BestillingDataModule.h"
#include "purchasing/frmBestilling.h"
#include "purchasing/frmVareMottak.h"
#include "purchasing/frmLeverandor.h"
#include "platform/connection.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/localserver.h"
#include "platform/report/pages.h"
#include "platform/widgets/groupedgrid.h"
#include "ui_frmDekkhotell.h"
#include "ui_frmDekkhotellOppsett.h"
#include "ui_frmDekkhotellUtvalg.h"
#include "ui_frmLogin.h"
#include "ui_frmOrdre.h"
#include "ui_frmServiceSvendsen.h"
#include "ui_frmPurringer.h"
#include "ui_frmSetupWizard.h"
#include "ui_frmVare.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QRegularExpression>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>
#include <QTest>
#include <QToolButton>
#include <QCalendarWidget>
#include <QAbstractItemModel>

using platform::Button;

namespace {

// Turns a narrow literal into a QString by reading its bytes as UTF-8. The expected window texts
// and names in this test hold ø, å and æ, so a Latin-1 conversion would split each such letter
// into two characters and comparisons with the program's texts would fail.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// The printers: every printed page set is kept as a PDF and read back as text.
class PdfPrinter : public TOrdreUtskriftMiljo
{
public:
    QString folder;
    // Texts of the printed page sets in print order. Index 0 belongs to utskrift1.pdf, so a test
    // that expects one more printout notes the size first, compares with size + 1 afterwards and
    // reads last().
    QStringList texts;
    // Both ways out of the program end here: the pages are exported to a numbered PDF and the text
    // is read back from that file, not from the page model. What the tests search is therefore
    // what ended up on the paper.
    void keep(const platform::report::PageModel &pages)
    {
        // The number comes from the texts kept so far plus one, so the file has to be named before
        // its text is appended. With two printouts kept, size() is 2 and the third becomes
        // utskrift3.pdf.
        const QString file =
            QDir(folder).filePath(QStringLiteral("utskrift%1.pdf").arg(texts.size() + 1));
        pages.exportPdf(file);
        texts << testsupport::pdfToText(file);
    }
    // The PDFs stand in for a printer.
    bool HarSkriver() const override { return true; }
    // The printer name and the copy count are ignored: a print of several copies still counts as
    // one entry in texts.
    void Skriv(const platform::report::PageModel &pages, const QString &, int) override
    {
        keep(pages);
    }
    // A preview is kept just like a print, so a count of texts does not tell the two apart.
    void Forhandsvis(const platform::report::PageModel &pages, const QString &,
                     const TDokumentEpostValg &) override
    {
        keep(pages);
    }
};

// Finds a control by object name anywhere below the parent, not just among its direct children.
// The type is part of the search: a control with the right name but another class than W is also
// reported as missing. The default W = QWidget serves callers that only need focus or typing.
template <typename W = QWidget> W *child(QWidget *parent, const char *name)
{
    // A null parent gives a null result here instead of a crash, so a window that was never
    // created ends in the same message as a control that is not there.
    W *w = parent ? parent->findChild<W *>(QString::fromLatin1(name)) : nullptr;
    // qFatal ends the whole test program. The later steps build on the earlier ones, and callers
    // use the pointer without testing it.
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// Typing into a box and leaving it, as the clerk does.
void type(QWidget *editor, const QString &text)
{
    // Focus comes first, because fields may react to getting it, and because focus leaving the
    // previous editor is what lets that one finish its own input.
    editor->setFocus();
    // With the old content selected, the first key replaces it. Without this the text would be
    // inserted into what the field already holds, such as a default price.
    if (auto *e = qobject_cast<QLineEdit *>(editor))
        e->selectAll();
    // The same replacement for multi-line fields, which are not QLineEdits and have their own
    // selectAll().
    if (auto *m = qobject_cast<QPlainTextEdit *>(editor))
        m->selectAll();
    QTest::keyClicks(editor, text);
    // Nothing else takes the focus at this point, so the signal that normally follows from leaving
    // the field is sent by hand. Code that looks something up or stores the value when the field
    // is left has then run before type() returns. An empty text sends no keys and so leaves the
    // old content standing.
    if (auto *e = qobject_cast<QLineEdit *>(editor))
        Q_EMIT e->editingFinished();
}

// Picks an item by its exact text as a user would. It stops the program when the text is missing,
// since going on with index -1 would quietly clear the choice.
void choose(QComboBox *c, const QString &text)
{
    const int i = c->findText(text);
    if (i < 0)
        qFatal("no item %s in %s", qPrintable(text), qPrintable(c->objectName()));
    c->setFocus();
    // setCurrentIndex() alone does not emit activated(), which Qt keeps for a choice made by the
    // user, so the next line sends it. It goes out even when the item was already the current one.
    c->setCurrentIndex(i);
    Q_EMIT c->activated(i);
}

// Types into a cell of the order-line grid, as its editor does.
void cell(QTableView *grid, int row, const char *column, const QVariant &value)
{
    // Columns are looked up by name in the window's own column list, so a changed column order
    // does not break the tests. The names carry the suffix 1, as in OL_VA_ID1.
    const int col = TfrmOrdre::ColumnNames().indexOf(QString::fromLatin1(column));
    if (col < 0)
        qFatal("no column %s", column);
    grid->setFocus();
    const QModelIndex at = grid->model()->index(row, col);
    // The cell is made current before the value is set, so the grid and the data behind it stand
    // on the same line when the model takes the value.
    grid->setCurrentIndex(at);
    // The value goes straight to the model with EditRole, which is the way an item delegate hands
    // over what was typed. No editor is opened; the test of the Enter key covers that path with
    // real key presses.
    grid->model()->setData(at, value, Qt::EditRole);
}

} // namespace

// One long story told in test slots. Qt Test runs the private slots in the order they are
// declared, and each slot relies on the database, the open windows and often the order on the
// screen that earlier slots left behind. A slot can therefore not be moved or run alone without
// its predecessors. The pattern is the same throughout: clear the prompt, queue answers and dialog
// handlers, trigger an action, then compare the recorded questions, the screen and the database.
class tst_FirstDay : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Stands in for message boxes and modal dialogs. Answers and handlers have to be in place
    // before the action is triggered, because the action runs the dialog to its end before it
    // returns. The questions asked are collected in texts(), which most slots expect to be empty.
    std::unique_ptr<testsupport::ScriptedPrompt> prompt;
    std::unique_ptr<TfrmMain> main;
    // A plain member whose address is handed to the main window. The main window is stopped in
    // cleanupTestCase, before this object goes away with the test class.
    PdfPrinter printer;
    QString database;
    QString pictures;
    // Counts the pictures over the whole run, so that the files sort in the order of the story.
    int picture = 0;
    // Object names of dialogs that were handled, written by the handlers. Since it is never
    // emptied, contains() proves that a dialog came up at some time in the run, not that it did so
    // in the current slot.
    QStringList dialogs;

    // Lets pending events run, so that the window is laid out and painted, and saves it as a
    // numbered PNG. The number has two digits: the first picture becomes
    // 01_veiviser_velkommen.png.
    void grab(QWidget *w, const char *what)
    {
        QApplication::processEvents();
        w->grab().save(QDir(pictures).filePath(QStringLiteral("%1_%2.png")
                                                   .arg(++picture, 2, 10, QLatin1Char('0'))
                                                   .arg(QLatin1String(what))));
    }
    // Reads through the program's own open connection, so it can be used only after the login has
    // opened dbMain.
    QVariant read(const QString &sql) { return Maindatamodule->dbMain->scalar(sql); }
    QAction *act(const char *name) { return main->action(QString::fromLatin1(name)); }
    // The questions and messages so far in one line. It is passed as the failure text of many
    // checks, so that a failing step shows what the program said.
    QString shown() const { return prompt->texts().join(QLatin1String(" | ")); }

    // Confirms the print dialog for the order on the screen, printing it.
    void printDialogPrints()
    {
        // Registers the handler and returns; nothing is shown until a later action opens the
        // dialog. It must therefore be called before the action that prints.
        prompt->onDialog(QStringLiteral("frmPrintDialog"), [this](QDialog &d) {
            dialogs << d.objectName();
            d.show();
            grab(&d, "utskriftsdialog");
            // Looked up with findChild and tested, not with child(), so a dialog without these
            // controls is still accepted instead of ending the program.
            if (auto *c = d.findChild<QRadioButton *>(QStringLiteral("cbCurrent")))
                c->setChecked(true);
            // Preview is switched off so that the pages go to Skriv(). Both routes end in keep(),
            // but a real printout is what the callers mean to test.
            if (auto *p = d.findChild<QCheckBox *>(QStringLiteral("cbPreview")))
                p->setChecked(false);
            d.hide();
            return int(QDialog::Accepted);
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The environment is made first, before the prompt and before any of the program's
        // settings are touched.
        env = std::make_unique<testsupport::TestEnvironment>();
        // As the program sets it at its start.
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
        // In place before the first slot, since already the wizard asks a question that must be
        // answered.
        prompt = std::make_unique<testsupport::ScriptedPrompt>();
        // The process number in the name keeps two runs on the same database server apart. Process
        // 4711, for example, works in mvx_forste_dag_4711.
        database = QStringLiteral("mvx_forste_dag_%1").arg(QCoreApplication::applicationPid());
        pictures = QDir::current().filePath(QStringLiteral("firstday"));
        // Pictures and PDFs of an earlier run are removed, so the folder holds one run with one
        // numbering.
        QDir(pictures).removeRecursively();
        QVERIFY(QDir().mkpath(pictures));
        // The printer's PDFs go into the same folder as the pictures. It has to be set before the
        // first print, as keep() builds its file name from it.
        printer.folder = pictures;
    }

    void cleanupTestCase()
    {
        // The windows go first, while the main window and the data modules they use still exist. A
        // window that was never opened is a null pointer here, and deleting that does nothing, so
        // the clean-up also works after an early failure.
        delete frmVelgDekk;
        delete frmVelgRomnes;
        delete frmVareMottak;
        delete frmBestilling;
        delete frmOrdre;
        delete frmOrdrekunde;
        delete frmVare;
        delete frmKunde;
        delete frmInnstill;
        delete frmDekkhotell;
        delete frmAvtale;
        // main is still empty when the wizard or the login failed.
        if (main)
            testsupport::stopMainWindow(main);
        delete frmLogin;
        frmLogin = nullptr;
        // After the windows, which read from the datasets, and before the database is dropped, so
        // that the program's connections are closed by then.
        DestroyDatamodules();
        // The drop uses an administrator's connection, because a database cannot be dropped over a
        // connection to itself. "with (force)" ends sessions that may still be open, and "if
        // exists" covers a run where the wizard never got as far as creating it.
        try {
            auto admin = testsupport::TestDatabase::admin(QStringLiteral("firstday-drop"));
            admin->execScript(
                QStringLiteral("drop database if exists %1 with (force)").arg(database));
        } catch (const std::exception &) {
        }
    }

    void wizardMakesTheDatabase()
    {
        // Queued before the wizard starts, since the question comes while KjorOppsettVeiviser() is
        // running.
        prompt->answer(Button::Yes); // fetch the installation's database
        // Set inside the handler and checked after the wizard has closed. A failed check inside
        // the handler would leave it in the middle of a modal dialog.
        bool focusOnName = false;
        // The handler captures locals by reference, which holds because the wizard is run and
        // closed before this slot returns. It walks through all pages with the Next button, and
        // that same button ends the wizard on the last page.
        prompt->onDialog(QStringLiteral("frmSetupWizard"), [&](QDialog &dlg) {
            auto &w = static_cast<TfrmSetupWizard &>(dlg);
            auto next = [&w] { QTest::mouseClick(w.ui->btnNext, Qt::LeftButton); };
            dlg.show();
            grab(&dlg, "veiviser_velkommen");
            next();
            // The server is given as the directory of the local socket instead of a host name. The
            // check further down connects with the same value.
            w.ui->dbedServerName->setEditText(testsupport::TestDatabase::socketDir());
            grab(&dlg, "veiviser_server");
            next();
            // A name that does not exist yet, which is what leads to the page that creates the
            // database.
            w.ui->dbcbDatabase->setEditText(database);
            grab(&dlg, "veiviser_database");
            next();
            grab(&dlg, "veiviser_opprett");
            next();
            // The company page has the keyboard, the placeholder name selected.
            focusOnName = QApplication::focusWidget() == w.ui->IN_NAVN &&
                          w.ui->IN_NAVN->selectedText() == w.ui->IN_NAVN->text();
            // Sent without type(), which would select the text itself. If the page did not have
            // its placeholder selected, the name would be mixed with it and the comparison with
            // in_navn below would fail.
            QTest::keyClicks(w.ui->IN_NAVN, T("Dekk og Felg AS"));
            type(w.ui->IN_ADRESSE1, T("Storgata 1"));
            type(w.ui->IN_ADRESSE3, T("3001 Drammen"));
            type(w.ui->IN_ORGNR, T("987654321"));
            grab(&dlg, "veiviser_firma");
            next();
            grab(&dlg, "veiviser_innstillinger");
            next();
            grab(&dlg, "veiviser_annet");
            next();
            grab(&dlg, "veiviser_ferdig");
            next();
            return dlg.result();
        });
        // The call returns after the last page, so the database exists from here on.
        QVERIFY2(KjorOppsettVeiviser(), qPrintable(shown()));
        // One question in all, the one answered at the start. Any complaint from a page would make
        // the count 2.
        QCOMPARE(prompt->texts().size(), 1);
        // The company page had the keyboard, its placeholder name selected to be typed over.
        QVERIFY(focusOnName);
        // A connection of the test's own, made from the same server and database name. It shows
        // that the database can be reached from outside the wizard and does not lean on the
        // program's data module, which the next slot is about.
        platform::Connection c(QStringLiteral("firstday-check"));
        platform::ConnectionParameters p;
        p.host = testsupport::TestDatabase::socketDir();
        p.database = database;
        c.setParameters(p);
        c.open();
        QCOMPARE(c.scalar(T("select in_navn from innstill")).toString(), T("Dekk og Felg AS"));
        // The 25 per cent the wizard left in the settings is what the VAT sums of all later
        // invoices are worked out from.
        QCOMPARE(c.scalar(T("select in_mvasats from innstill")).toDouble(), 25.0);
    }

    void loginOpensTheMainWindow()
    {
        prompt->clear();
        // Created before the handler is registered, because the handler reads the global frmLogin
        // when the dialog comes up.
        frmLogin = new TfrmLogin();
        prompt->onDialog(QStringLiteral("frmLogin"), [this](QDialog &dlg) {
            dlg.show();
            // The login shows what the wizard used.
            if (frmLogin->ui->edDatabase->currentText() != database)
                return int(QDialog::Rejected);
            grab(&dlg, "innlogging");
            // OK is pressed without typing a user or a password: in the new database the proposed
            // login is enough.
            QTest::mouseClick(frmLogin->ui->btnOKLogin, Qt::LeftButton);
            return dlg.result();
        });
        // All five arguments are empty, so nothing is given past the dialog and the values have to
        // come from it.
        QVERIFY2(frmLogin->Login(QString(), QString(), QString(), QString(), QString()),
                 qPrintable(shown()));
        QVERIFY(Maindatamodule && Maindatamodule->dbMain->isOpen());
        // The main window is built after the login, when dbMain is open.
        main = testsupport::startMainWindow();
        // The clerk works in it: focus moves only inside the active window.
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        // As the program start hands the main window to the main data module.
        RegisterMaindatamoduleView(*main);
        // No complaint at start-up, the free-text article among them.
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        // From here on, order printouts go to the PDF printer instead of a device. The window
        // keeps the bare address; it does not own the object.
        main->OrdreUtskriftMiljo = &printer;
        // The session knows which employee signed in. An id of 0 would mean that nobody did.
        QVERIFY(Sesjon().LoginAnId > 0);
        grab(main.get(), "hovedvindu");
    }

    void settingsWindowTakesAnEmployeeAndAnArticleGroup()
    {
        // The key is checked on the action and the action is then triggered directly, so the step
        // does not depend on which control has the focus.
        QAction *f12 = act("actiInnstill");
        QCOMPARE(f12->shortcut(), QKeySequence(Qt::Key_F12));
        QVERIFY(f12->isEnabled());
        f12->trigger();
        QVERIFY2(frmInnstill && frmInnstill->isVisible(), qPrintable(shown()));
        QTabWidget *tabs = frmInnstill->pcMain();

        // The payment window for cash sales, on the first page.
        tabs->setCurrentWidget(child(frmInnstill, "tsGenerelt"));
        auto *betaling = child<QCheckBox>(frmInnstill, "edIN_VIS_ORDREBETALING");
        // A click toggles. The box is off in a new database, as the value 1 read back below shows,
        // so one click switches it on.
        betaling->setFocus();
        betaling->click();
        // Stock counted directly on the article, as a new shop enters its first stock.
        child<QCheckBox>(frmInnstill, "edIN_OPPDATER_BEHOLDNING")->click();
        // One Post stores both boxes, as they belong to the same settings row.
        act("actiPost")->trigger();
        grab(main.get(), "innstillinger_generelt");

        tabs->setCurrentWidget(child(frmInnstill, "tsAnsatt"));
        // The Insert action works on what has the focus. With the focus in the employee grid it
        // adds an employee; on the next page the same action adds an article group.
        child(frmInnstill, "dbgAnsatt")->setFocus();
        act("actiInsert")->trigger();
        type(child(frmInnstill, "edAN_NAVN"), T("Kari Mekaniker"));
        act("actiPost")->trigger();
        grab(main.get(), "innstillinger_ansatt");

        tabs->setCurrentWidget(child(frmInnstill, "tsVaregruppe"));
        // The focus is put into the group's name field to point the shared Insert action at the
        // article groups.
        child(frmInnstill, "edVG_NAVN")->setFocus();
        act("actiInsert")->trigger();
        type(child(frmInnstill, "edVG_NAVN"), T("Bremser"));
        act("actiPost")->trigger();
        grab(main.get(), "innstillinger_varegruppe");

        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        // The count must be exactly 1: a second row would mean that Post or Insert ran twice.
        QCOMPARE(read(T("select count(*) from ansatt where an_navn = 'Kari Mekaniker'")).toInt(),
                 1);
        // The employee was given only a name, yet seven rows of working hours belong to him or
        // her, one for each day of the week. Saving the employee has to make them.
        QCOMPARE(read(T("select count(*) from arbeidstid a join ansatt n on n.an_id = a.at_an_id "
                        "where n.an_navn = 'Kari Mekaniker'"))
                     .toInt(),
                 7);
        QCOMPARE(read(T("select count(*) from varegruppe where vg_navn = 'Bremser'")).toInt(), 1);
        QCOMPARE(read(T("select in_vis_ordrebetaling from innstill")).toInt(), 1);
        QCOMPARE(read(T("select in_oppdater_beholdning from innstill")).toInt(), 1);

        // The standard canned texts, for the text fields' menu.
        tabs->setCurrentWidget(child(frmInnstill, "tsBeskjeder"));
        // The button asks before it fills in the texts, so the Yes is queued first.
        prompt->answer(Button::Yes);
        child<QAbstractButton>(frmInnstill, "BitBtn1")->click();
        // A lower bound, not an exact count, so texts can be added to the standard set. The quote
        // step later uses the first text of the group "Brems", which comes from here.
        QVERIFY(read(T("select count(*) from beskjed")).toInt() > 20);
        // The question answered above would otherwise still stand in texts().
        prompt->clear();
    }

    // The SMS service's account stands in the settings from the first start; the shop
    // gives the service's address.
    void settingsHoldTheSmsServiceAccount()
    {
        act("actiInnstill")->trigger();
        QVERIFY2(frmInnstill && frmInnstill->isVisible(), qPrintable(shown()));
        frmInnstill->pcMain()->setCurrentWidget(child(frmInnstill, "tsDiverse"));
        QCOMPARE(child<QLineEdit>(frmInnstill, "edIN_SMS_API_BRUKER")->text(), T("q7xk|zv2031LMS"));
        // The field shows dots instead of the characters.
        QCOMPARE(child<QLineEdit>(frmInnstill, "edIN_SMS_API_PASSORD")->echoMode(),
                 QLineEdit::Password);
        auto *url = child<QLineEdit>(frmInnstill, "edIN_SMS_API_URL");
        url->setFocus();
        // Given here because the address is not part of the account data the program brings along.
        type(url, T("https://sms.example.no/"));
        act("actiPost")->trigger();
        grab(main.get(), "innstillinger_sms");
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        QCOMPARE(read(T("select in_sms_api_url from innstill")).toString(),
                 T("https://sms.example.no/"));
        const QString lagret = read(T("select in_sms_api_passord from innstill")).toString();
        // The column holds an encrypted value, not the text as it is used. This is checked apart
        // from the decryption, because a column in clear text could otherwise pass unnoticed.
        QVERIFY(Credentials::IsEncrypted(lagret));
        // Decrypting takes the column's name besides the stored value. A value that cannot be
        // decrypted becomes an empty string here, so the comparison fails with a readable message.
        QCOMPARE(Credentials::Decrypt(T("IN_SMS_API_PASSORD"), lagret).value_or(QString()),
                 T("~:Vp{)3k9*Wn>c]E"));
    }

    // The SMS menu on a shop without its account at the service: the sign-up page alone;
    // the mail-outs' exclusion list opens from the Routines menu.
    void smsMenuAndExclusionList()
    {
        QCOMPARE(read(T("select in_smsurl from innstill")).toString(),
                 T("https://smsweb.trevask.no/SmsWeb/"));
        QList<QUrl> sider;
        // Page loading is replaced by a list, so that the address is noted and nothing is fetched
        // from the network.
        TfrmSMSkonto::SideLaster = [&](const QUrl &u) { sider << u; };
        // The hook is static and refers to a local list. The guard takes it away on every way out,
        // also when a QCOMPARE fails and returns early; otherwise a later window would write into
        // a list that no longer exists.
        const auto igjen = qScopeGuard([] { TfrmSMSkonto::SideLaster = nullptr; });
        QStringList aktive;
        prompt->onDialog(T("frmSMSkonto"), [&](QDialog &d) {
            d.show();
            grab(&d, "sms_konto");
            // Names of the buttons that are both usable and not hidden. isHidden() looks at the
            // button itself, where isVisible() would also depend on its parents being shown.
            for (auto *b : d.findChildren<QPushButton *>())
                if (b->isEnabled() && !b->isHidden())
                    aktive << b->objectName();
            return int(QDialog::Rejected);
        });
        act("actiVisSaldo")->trigger();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        QCOMPARE(sider, QList<QUrl>{QUrl(T(SmsKontoSider::StandardRegistrering))});
        // Without an account the Close button is the one thing to press.
        QCOMPARE(aktive, QStringList{T("btnLukk")});

        // Stays false when the dialog never opens, so the one check below covers both a missing
        // window and a wrong title.
        bool liste = false;
        prompt->onDialog(T("frmEkskluderRegnrPkk"), [&](QDialog &d) {
            d.show();
            grab(&d, "ekskluder_regnr");
            liste = d.windowTitle() == T("Liste over regnr som ikke skal være med i PKK/DM "
                                         "innkalling");
            return int(QDialog::Rejected);
        });
        act("actiEkskluderPkkRegnr")->trigger();
        QVERIFY2(liste, qPrintable(shown()));
    }

    void customerWindowSavesACustomer()
    {
        act("actiKunde")->trigger();
        QVERIFY(frmKunde && frmKunde->isVisible());
        act("actiInsert")->trigger();
        type(child(frmKunde, "dbeNavn"), T("Ola Nordmann"));
        type(child(frmKunde, "dbeAdresse1"), T("Kirkegata 5"));
        type(child(frmKunde, "dbePostnr"), T("3001"));
        type(child(frmKunde, "dbeTelefon"), T("32001122"));
        // The discount agreement is chosen here explicitly. The second customer is saved without
        // doing so and takes the default.
        choose(child<QComboBox>(frmKunde, "dblcKundegr"), T("Standard"));
        // A new shop has no postcodes: the window offers to register the code.
        prompt->answer(Button::Yes);
        prompt->onDialog(QStringLiteral("frmNyttPoststed"), [this](QDialog &d) {
            d.show();
            type(child(&d, "edPo_Navn"), T("DRAMMEN"));
            grab(&d, "nytt_poststed");
            // The result is taken from the dialog after its own button was pressed, so its check
            // of the input is part of the test.
            QTest::mouseClick(child<QPushButton>(&d, "btnOk"), Qt::LeftButton);
            return d.result();
        });
        act("actiPost")->trigger();
        grab(main.get(), "kunde");
        // The whole list is compared, which also shows that no second question followed.
        QCOMPARE(prompt->texts(),
                 QStringList{T("Postnummer 3001 finnes ikke\r\nVil du registrere dette nå ?")});
        // ku_bt_id and ku_lb_id were not filled in above; that they are not null shows that the
        // program supplies them for a new customer. ku_po_id holds the postcode just registered.
        QCOMPARE(
            read(
                T("select count(*) from kunde where ku_navn = 'Ola Nordmann' and ku_po_id = '3001' "
                  "and ku_bt_id is not null and ku_lb_id is not null"))
                .toInt(),
            1);
    }

    void supplierCardFromF6SavesASupplier()
    {
        prompt->clear();
        act("actiLeverandor")->trigger();
        QVERIFY(frmLeverandor && frmLeverandor->isVisible());
        act("actiInsert")->trigger();
        type(child(frmLeverandor, "dbeLE_NAVN"), T("Bildeler Engros AS"));
        type(child(frmLeverandor, "dbeLE_TELEFON"), T("22001100"));
        type(child(frmLeverandor, "dbeLE_EDIWHEEL_USER"), T("verksted"));
        type(child(frmLeverandor, "dbeLE_EDIWHEEL_PASSWORD"), T("lev-passord"));
        act("actiPost")->trigger();
        grab(main.get(), "leverandor");
        QCOMPARE(prompt->texts().join(QLatin1Char('|')), QString());
        // The row must have a real id, and the password column must differ from what was typed, so
        // it is not stored as plain text.
        QCOMPARE(read(T("select count(*) from leverandor where le_navn = 'Bildeler Engros AS'"
                        " and le_id > 0 and le_ediwheel_password <> 'lev-passord'"))
                     .toInt(),
                 1);
        // The saved supplier is also in the data module's own query, not just in the table. This
        // leaves the query standing on that row.
        QVERIFY(LeverandorDataModule->qryLeverandor->locate(
            QStringLiteral("LE_NAVN"), T("Bildeler Engros AS")));
    }

    void articleWindowSavesAnArticleWithPriceAndStock()
    {
        prompt->clear();
        // Back in the main window after the postcode dialog.
        main->activateWindow();
        // Waiting is needed because activation is granted by the window system and comes later
        // than the call. Without it, keys could be typed before the window takes focus.
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        act("actiVare")->trigger();
        QVERIFY(frmVare && frmVare->isVisible());
        Ui::frmVare &u = *frmVare->ui;
        act("actiInsert")->trigger();
        type(u.dbedVa_Id, T("BK-100"));
        // The name box starts with "<Ukjent>", selected to be typed over.
        u.dbeVarenavn->setFocus();
        // Lets the selection that follows the focus take place before the first key. type() is not
        // used here, as it would select the text itself and hide a missing selection.
        QApplication::processEvents();
        QTest::keyClicks(u.dbeVarenavn, T("Bremseklosser foran"));
        // The two prices 400 and 800 come back later: 400 on the purchase order's line, and 800 as
        // va_prisut and as the price of each order line with this article.
        type(u.DBEdit5, T("400"));
        type(u.DBEdit6, T("800"));
        // Switches on stock keeping for this article. The labour article further down is saved
        // without it.
        u.cbLagerstyres->click();
        act("actiPost")->trigger();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        // The stock of the shop's own department through the stock dialog.
        prompt->onDialog(QStringLiteral("frmManuellBeholdning"), [this](QDialog &d) {
            d.show();
            type(child(&d, "edBeholdning"), T("10"));
            grab(&d, "beholdning");
            return int(QDialog::Accepted);
        });
        // The menu item must be enabled for the saved article; triggering a disabled action would
        // do nothing and leave the stock empty.
        QVERIFY(frmVare->pmiEndrebeholdning->isEnabled());
        frmVare->pmiEndrebeholdning->trigger();
        // The labour article: purchase price 0 and sales price 900 an hour. Its number ARB is used
        // by the quote, the tyre hotel and the purchase order.
        act("actiInsert")->trigger();
        type(u.dbedVa_Id, T("ARB"));
        type(u.dbeVarenavn, T("Arbeid verksted"));
        type(u.DBEdit5, T("0"));
        type(u.DBEdit6, T("900"));
        act("actiPost")->trigger();
        grab(main.get(), "vare");
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        QCOMPARE(read(T("select va_prisut from vare where va_id = 'BK-100'")).toDouble(), 800.0);
        QCOMPARE(read(T("select va_navn from vare where va_id = 'BK-100'")).toString(),
                 T("Bremseklosser foran"));
        // The join picks the stock row of the department named in the settings. The 10 counted
        // here is the starting point for the 8 that remain after two sales.
        QCOMPARE(read(T("select bh_antall from beholdning b join innstill i on i.in_av_ku_id = "
                        "b.bh_av_ku_id where bh_va_id = 'BK-100'"))
                     .toDouble(),
                 10.0);
    }

    // The tyre hotel works on the wizard's database through its datasets: a shelf, an
    // agreement for the customer, a period with a wheel and the season's fee.
    void tyreHotelStoresAWheelSet()
    {
        prompt->clear();
        TMaindatamodule &m = *Maindatamodule;
        // The datasets have to be open before rows are added, and this shows that the login opened
        // them. The name is the failure text, so it is clear which one was not.
        for (const char *n : {"tblDHAvtale", "tblDHLokasjon", "tblDHReservasjon", "tblDHOrdrelinje",
                              "tblDHDekk", "qryReservasjoner"}) {
            auto *ds = m.findChild<platform::Dataset *>(QString::fromLatin1(n));
            QVERIFY2(ds && ds->isActive(), n);
        }
        auto set = [](platform::Dataset &ds, const char *field, const QVariant &v) {
            ds.fieldByName(QString::fromLatin1(field)).setValue(v);
        };
        // The order of the rows matters. The shelf must exist before the period that refers to it,
        // and the agreement must be current when the period is added, as the test never sets the
        // period's link to it. The wheel and the fee in turn follow the current period.
        m.tblDHLokasjon->append();
        set(*m.tblDHLokasjon, "DHL_ID", T("A-01"));
        m.tblDHLokasjon->post();
        const int kuId = read(T("select ku_id from kunde where ku_navn = 'Ola Nordmann'")).toInt();
        m.tblDHAvtale->append();
        set(*m.tblDHAvtale, "DHA_KU_ID", kuId);
        set(*m.tblDHAvtale, "DHA_REGNR", T("DK12345"));
        m.tblDHAvtale->post();
        // Only the customer's id was set; the name has to be looked up from it.
        QCOMPARE(m.tblDHAvtale->fieldByName(T("Kundenavn")).asString(), T("Ola Nordmann"));
        m.tblDHReservasjon->append();
        set(*m.tblDHReservasjon, "DHR_DHL_ID", T("A-01"));
        m.tblDHReservasjon->post();
        m.tblDHDekk->append();
        set(*m.tblDHDekk, "DHD_BREDDE", 205);
        set(*m.tblDHDekk, "DHD_PROFIL", 55);
        set(*m.tblDHDekk, "DHD_HOYDE", 16);
        m.tblDHDekk->post();
        m.tblDHOrdrelinje->append();
        set(*m.tblDHOrdrelinje, "DHO_VA_ID", T("ARB"));
        m.tblDHOrdrelinje->post();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        // Put together from the three numbers entered above, width 205, profile 55 and height 16.
        QCOMPARE(m.tblDHDekk->fieldByName(T("Dimensjon")).asString(), T("205/55-16"));
        // One unit of the labour article at 900, taken from the article without a price being set
        // on the line.
        QCOMPARE(m.tblDHOrdrelinje->fieldByName(T("PrisTotalt")).asFloat(), 900.0);
        // The shelf is looked up again before its customer is read. The name must reach it through
        // the period and the agreement, since the shelf's own row was posted before either of them
        // existed.
        QVERIFY(m.tblDHLokasjon->locate(T("DHL_ID"), T("A-01")));
        QCOMPARE(m.tblDHLokasjon->fieldByName(T("Kundenavn")).asString(), T("Ola Nordmann"));
        // One string over all the tables: the status of the agreement and of the period, the
        // shelf, the number of wheels, and the text and price copied from the article. The joins
        // also prove the links, because a missing key would give no row at all.
        QCOMPARE(read(T("select concat_ws('|', a.dha_status, r.dhr_status, r.dhr_dhl_id, "
                        "(select count(*) from dekkhotelldekk), o.dho_betegnelse, o.dho_pris) "
                        "from dekkhotellavtale a join dekkhotellreservasjon r on r.dhr_dha_id = "
                        "a.dha_id join dekkhotellordrelinje o on o.dho_dhr_id = r.dhr_id"))
                     .toString(),
                 T("1|1|A-01|1|Arbeid verksted|900"));

        // In a tyre installation the customer window offers a new mobile number to the
        // customer's open agreement.
        Driftsmodus().DekkInstalled = true;
        main->activateWindow();
        act("actiKunde")->trigger();
        QVERIFY(frmKunde && frmKunde->isVisible());
        // The customer window must stand on the agreement's customer, otherwise the number would
        // go to somebody else.
        QCOMPARE(KundeDataModule->tblKunde->fieldByName(T("KU_ID")).asInteger(), kuId);
        type(child(frmKunde, "DBEdit1"), T("98765432"));
        // Queued before Post, because the offer to update the agreement comes while the customer
        // is being saved.
        prompt->answer(Button::Yes);
        act("actiPost")->trigger();
        grab(main.get(), "kunde_mobil_dekkhotell");
        Driftsmodus().DekkInstalled = false;
        QCOMPARE(prompt->texts(),
                 QStringList{T("Det finnes 1 aktiv(e) Dekkhotellavtaler på denne kunden i "
                               "Dekkhotellet ditt. Vil du oppdatere den/disse med det nye "
                               "mobilnummeret?")});
        // After Yes the number is on the agreement too, not just on the customer.
        QCOMPARE(read(T("select dha_innkalling_mobil from dekkhotellavtale")).toString(),
                 T("98765432"));

        // F11 opens the tyre hotel on the standard installation's agreement list.
        prompt->clear();
        act("dxbbDekkhotell")->trigger();
        QVERIFY(frmDekkhotell && frmDekkhotell->isVisible());
        QCOMPARE(frmDekkhotell->qryDekkhotellListe->rowCount(), 1);
        QCOMPARE(frmDekkhotell->qryDekkhotellListe->fieldByName(T("Lokasjon")).asString(),
                 T("A-01"));
        grab(main.get(), "dekkhotell");
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));

        // Its selection tab lists the agreement; the simple report is there to print.
        QTabWidget *pc = frmDekkhotell->ui->pcDekkhotell;
        pc->setCurrentWidget(frmDekkhotell->ui->tsRapporter);
        QCOMPARE(pc->tabText(pc->currentIndex()), T("Utvalg og rapporter"));
        QCOMPARE(frmDekkhotell->qryRapporter->rowCount(), 1);
        QCOMPARE(frmDekkhotell->qryRapporter->fieldByName(T("Regnr")).asString(), T("DK12345"));
        QVERIFY(frmDekkhotell->uiUtvalg->btnEnkelRapport->isEnabled());
        grab(main.get(), "dekkhotell_utvalg");
        // The setup tab: a new resource, made available by a double-click, with its week.
        pc->setCurrentWidget(frmDekkhotell->ui->tsOppsettInnstillinger);
        // The new resource gets a name that asks to be double-clicked, and is found by that name
        // in the list of all resources.
        frmDekkhotell->uiOppsett->btnNyRessurs->click();
        QVERIFY(frmDekkhotell->qryAlleRes->locate(T("an_navn"), T("<dobbeltklikk på meg>")));
        const int anId = frmDekkhotell->qryAlleRes->fieldByName(T("an_id")).asInteger();
        // The slot behind the double-click is called directly instead of sending mouse events to
        // the grid.
        frmDekkhotell->dbgAlleResDblClick();
        QVERIFY(frmDekkhotell->qryDHRessurs->locate(T("an_id"), anId));
        // Seven rows of working hours, the same number an employee added in the settings window
        // gets.
        QCOMPARE(frmDekkhotell->qryArbeidstid->rowCount(), 7);
        grab(main.get(), "dekkhotell_oppsett");
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));

        // A tyre installation calls its customers in from the selection tab: the recall
        // window books what it can, the list shows it, and cancelling there keeps nothing.
        delete frmDekkhotell;
        Driftsmodus().StandardInstalled = false;
        Driftsmodus().DekkInstalled = true;
        act("dxbbDekkhotell")->trigger();
        QVERIFY(frmDekkhotell && frmDekkhotell->isVisible());
        frmDekkhotell->ui->pcDekkhotell->setCurrentWidget(frmDekkhotell->ui->tsRapporter);
        QPushButton *lag = frmDekkhotell->uiUtvalg->btnLagInnkalling;
        QCOMPARE(lag->text(), T("Lag innkalling med avtaler..."));
        QVERIFY(lag->isVisible() && lag->isEnabled());
        bool innkalling = false;
        // The list opens from inside the recall window, so its handler is registered before either
        // of them comes up.
        prompt->onDialog(QStringLiteral("frmDekkhotellinnkallingListe"), [this](QDialog &d) {
            d.show();
            grab(&d, "dekkhotell_innkallingsliste");
            return int(QDialog::Rejected);
        });
        prompt->onDialog(QStringLiteral("frmDekkhotellInnkalling"), [&](QDialog &d) {
            innkalling = true;
            d.show();
            // QCOMPARE contains a plain return, which does not compile in a function that returns
            // int. The inner lambda returns nothing and so gives it a place. A failure is
            // recorded, and the handler goes on to close the dialog.
            [&] { QCOMPARE(d.windowTitle(), T("Innkallingsbrev for dekkbytte på dekkhotell")); }();
            d.findChild<QRadioButton *>(QStringLiteral("rbHost"))->setChecked(true);
            grab(&d, "dekkhotell_innkalling");
            // Runs the whole booking, including the nested list, before click() returns.
            d.findChild<QPushButton *>(QStringLiteral("btnOpprett"))->click();
            // The recall window is left by cancelling, which is what the two database checks below
            // are about.
            return int(QDialog::Rejected);
        });
        lag->click();
        QVERIFY(innkalling);
        // Nothing is left of the bookings made while the window was open: no such row in the
        // appointment book and no recall id on the period.
        QCOMPARE(read(T("select count(*) from avtalebok where ab_or_id = -10")).toInt(), 0);
        QVERIFY(read(T("select dhr_innkallings_id from dekkhotellreservasjon")).isNull());
        prompt->clear();
        // Deleted once more before the flags go back, so no window made for the tyre mode stays in
        // use in the standard mode.
        delete frmDekkhotell;
        Driftsmodus().StandardInstalled = true;
        Driftsmodus().DekkInstalled = false;
    }

    void quoteBecomesAnInvoicedOrder()
    {
        prompt->clear();
        act("actiOrdre")->trigger();
        QVERIFY(frmOrdre && frmOrdre->isVisible());
        TfrmOrdre &w = *frmOrdre;
        // No financing service on a fresh database: its button stays hidden.
        QVERIFY(w.btnInstabank && !w.btnInstabank->isVisibleTo(&w));
        chooseCustomer(T("Ola Nordmann"));
        QTableView *grid = w.dbgOrdrelinjeNy();
        // The row number must be the one the new line gets, as line() first adds a line and then
        // writes into that row. The three lines are therefore entered as 0, 1 and 2.
        line(w, 0, T("BK-100"), 1);
        line(w, 1, T("ARB"), 1.5);
        // The article "-" stands for a line without a real article, so its text and price are
        // typed into the cells below.
        line(w, 2, T("-"), 1);
        cell(grid, 2, "OL_NAVN1", T("Vask og støvsuging"));
        cell(grid, 2, "OL_PRIS1", 200);
        act("actiPost")->trigger();
        grab(main.get(), "tilbud");
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        // The number on the screen is the order's id in the database. It is kept as text because
        // it goes straight into the SQL.
        const QString orId = w.ui->dbtTilbudsnr->text();
        QVERIFY(!orId.isEmpty());
        // Reads one column of this order afresh on each call, so the same helper shows the status
        // before and after a step.
        auto order = [&](const char *column) {
            return read(QStringLiteral("select %1 from ordre where or_id = %2")
                            .arg(QLatin1String(column), orId));
        };
        // The status follows the order through this slot: 1 as a quote, 2 as an order, 3 when
        // effectuated and 4 when invoiced.
        QCOMPARE(order("or_status").toInt(), 1);
        QCOMPARE(
            read(QStringLiteral("select count(*) from ordrelinje where ol_or_id = %1").arg(orId))
                .toInt(),
            3);

        // A canned text of the brake group into the quote's text, from the field's menu.
        TpmBeskjed *tekster = ByggBeskjedmeny(w.ui->dbmTekstTilbud);
        // Finds the submenu by its title and takes its first entry. value(0) gives null for an
        // empty menu, so a missing text is caught by the check instead of crashing.
        QAction *brems = nullptr;
        for (QAction *a : tekster->actions())
            if (a->menu() && a->text() == T("Brems"))
                brems = a->menu()->actions().value(0);
        QVERIFY(brems);
        brems->trigger();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        // The text was chosen in the window and is already in the database column when the menu's
        // action returns.
        QVERIFY2(order("or_tilbudfritekst").toString().startsWith(T("Skiftet bremseklosser")),
                 qPrintable(order("or_tilbudfritekst").toString()));

        prompt->answer(Button::Yes);
        act("actiTilbutTilOrdre")->trigger();
        QCOMPARE(order("or_status").toInt(), 2);
        // Effectuated; a quote for no car is not asked its mileage.
        prompt->clear();
        prompt->answer(Button::Yes);
        act("actiEffektuer")->trigger();
        QCOMPARE(order("or_status").toInt(), 3);
        grab(main.get(), "ordre_effektuert");

        prompt->clear();
        printDialogPrints();
        act("actiFaktura")->trigger();
        QCOMPARE(order("or_status").toInt(), 4);
        QVERIFY(order("or_fakturanr").toInt() > 0);
        // This is the first printout of the run, so the total must be exactly 1 and the invoice is
        // at index 0. Later slots compare with a count taken beforehand.
        QCOMPARE(printer.texts.size(), 1);
        const QString invoice = printer.texts.at(0);
        QVERIFY2(invoice.contains(T("FAKTURA")), qPrintable(invoice));
        QVERIFY2(invoice.contains(T("Ola Nordmann")), qPrintable(invoice));
        // The place name was registered along with the customer. The invoice puts it together with
        // the code.
        QVERIFY2(invoice.contains(T("3001 DRAMMEN")), qPrintable(invoice));
        QVERIFY2(invoice.contains(T("Bremseklosser foran")), qPrintable(invoice));
        QVERIFY2(invoice.contains(T("Vask og støvsuging")), qPrintable(invoice));
        QVERIFY2(invoice.contains(order("or_fakturanr").toString()), qPrintable(invoice));
        // 800 + 1.5 × 900 + 200 = 2 350.00 without VAT, 2 937.50 with 25 %, rounded to
        // whole kroner for the amount due, on the screen as on paper.
        QCOMPARE(order("or_sum_inkl_mva").toDouble(), 2937.50);
        // The exact sum and the rounding are stored apart: 2937.50 + 0.50 = 2938.00. The amount
        // due has to be added up from both columns, as the later queries do.
        QCOMPARE(order("or_sum_oreavr").toDouble(), 0.50);
        QVERIFY2(invoice.contains(T("2 938,00")), qPrintable(invoice));
        // Norwegian number formatting separates thousands with a no-break space. It is replaced by
        // an ordinary one so that it can be compared with a literal as it is typed.
        QCOMPARE(w.ui->dbtSumInklMva->text().replace(QChar(0x00A0), QLatin1Char(' ')),
                 T("2 938,00"));
        grab(main.get(), "faktura");
    }

    // A second customer, saved without touching the discount agreement: the shop's only
    // one is given. The save says so in the status bar.
    void secondCustomerTakesTheOnlyAgreement()
    {
        prompt->clear();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        act("actiKunde")->trigger();
        QVERIFY(frmKunde && frmKunde->isVisible());
        act("actiInsert")->trigger();
        // The agreement is preselected on the new record. The slot never touches the box, and the
        // join further down shows that the choice was stored as well.
        QCOMPARE(child<QComboBox>(frmKunde, "dblcKundegr")->currentText(), T("Standard"));
        type(child(frmKunde, "dbeNavn"), T("Kari Hansen"));
        type(child(frmKunde, "dbeAdresse1"), T("Bryggen 3"));
        auto *lagret = main->findChild<QLabel *>(T("bsLagret"));
        QVERIFY(lagret);
        // A save refused says why, and not that it saved.
        act("actiPost")->trigger();
        QCOMPARE(prompt->texts(), QStringList{T("Du må fylle inn kundens postnummer.")});
        QCOMPARE(lagret->text(), QString());
        prompt->clear();
        // This code was registered with the first customer, so no question about an unknown
        // postcode comes this time.
        type(child(frmKunde, "dbePostnr"), T("3001"));
        act("actiPost")->trigger();
        grab(main.get(), "kunde_uten_rabattvalg");
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        QCOMPARE(read(T("select count(*) from kunde k join kundegruppe g on g.kg_id = k.ku_kg_id "
                        "where k.ku_navn = 'Kari Hansen' and g.kg_navn = 'Standard'"))
                     .toInt(),
                 1);
        QCOMPARE(lagret->text(), T("Lagret"));
        // The next change of the record takes the word away again.
        act("actiEdit")->trigger();
        QCOMPARE(lagret->text(), QString());
        act("actiCancel")->trigger();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
    }

    // A quote typed for the new customer and left with Esc: No keeps all of it, unsaved;
    // Yes throws it away and the window shows the order as stored, with nothing of the
    // quote left in the header, the totals or the status bar.
    void escOnATypedQuoteAsksFirst()
    {
        prompt->clear();
        act("actiOrdre")->trigger();
        TfrmOrdre &w = *frmOrdre;
        // The id shown before the new quote, to prove that the new one has an id of its own.
        const QString storedId = w.ui->dbtTilbudsnr->text();
        act("actiNewOrder")->trigger();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        // The quote has a number on the screen before it is stored. The queries below use it to
        // show that no such row reached the database.
        const QString quoteId = w.ui->dbtTilbudsnr->text();
        QVERIFY(quoteId != storedId);
        chooseCustomer(T("Kari Hansen"));
        line(w, 0, T("BK-100"), 2);
        // The line left, as the clerk moves on.
        OrdreDataModule->qryOrdrelinje->post();
        QTableView *grid = w.dbgOrdrelinjeNy();
        auto *kunde = child<QLineEdit>(frmOrdrekunde, "dblcOrdreKunde");
        auto status = [this](const char *name) { return child<QLabel>(main.get(), name)->text(); };
        auto sum = [&w] {
            return w.ui->dbtSumInklMva->text().replace(QChar(0x00A0), QLatin1Char(' '));
        };
        // Sends Esc to whichever control has the focus, as the keyboard would, and requires it to
        // lie in the main window. QVERIFY in this lambda returns from the lambda alone; the
        // failure is still recorded.
        auto esc = [this] {
            QWidget *f = QApplication::focusWidget();
            QVERIFY(f && main->isAncestorOf(f));
            QTest::keyClick(f, Qt::Key_Escape);
        };
        const QString question = T("Vil du forkaste endringene?");
        // 2 × 800 = 1600, and with 25 per cent VAT 2000.
        QCOMPARE(sum(), T("2 000,00"));

        // First round, answered No: the same question must have come, and the number, the
        // customer, the line and the total must all be as before it.
        prompt->answer(Button::No);
        esc();
        grab(main.get(), "tilbud_esc_nei");
        QCOMPARE(prompt->texts(), QStringList{question});
        // Still Insert means the header was neither stored nor cancelled.
        QCOMPARE(OrdreDataModule->tblOrdre->state(), platform::DatasetState::Insert);
        QCOMPARE(w.ui->dbtTilbudsnr->text(), quoteId);
        QCOMPARE(kunde->text(), T("Kari Hansen"));
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(sum(), T("2 000,00"));
        QCOMPARE(read(T("select count(*) from ordre where or_id = %1").arg(quoteId)).toInt(), 0);

        prompt->clear();
        // Second round, answered Yes: the quote is gone from the datasets and has left nothing in
        // the database.
        prompt->answer(Button::Yes);
        esc();
        grab(main.get(), "tilbud_esc_ja");
        QCOMPARE(prompt->texts(), QStringList{question});
        QVERIFY(!OrdreDataModule->tblOrdre->isEditing());
        QCOMPARE(read(T("select count(*) from ordre where or_id = %1").arg(quoteId)).toInt(), 0);
        // Looked up by customer as well as by number, so an order stored under another id would be
        // found too.
        QCOMPARE(read(T("select count(*) from ordre o join kunde k on k.ku_id = o.or_ku_id "
                        "where k.ku_navn = 'Kari Hansen'"))
                     .toInt(),
                 0);
        // The order shown is one that is stored, shown as stored.
        const QString shownId = w.ui->dbtTilbudsnr->text();
        // After discarding, the window stands on the newest stored order. Everything on the screen
        // is then compared with that row.
        QCOMPARE(shownId, read(T("select max(or_id) from ordre")).toString());
        auto stored = [&](const char *sql) { return read(T(sql).arg(shownId)); };
        const QString navn =
            stored("select ku_navn from ordre join kunde on ku_id = or_ku_id where or_id = %1")
                .toString();
        QCOMPARE(kunde->text(), navn);
        QCOMPARE(status("barbtnStatusbarCustomer"), navn);
        // The status bar shows the order number, or_ordrenummer, which is a different column from
        // the or_id used to find the order.
        QCOMPARE(status("statusbarOrdrenr"),
                 T("Ordre nr.: ") +
                     stored("select or_ordrenummer from ordre where or_id = %1").toString());
        QCOMPARE(grid->model()->rowCount(),
                 stored("select count(*) from ordrelinje where ol_or_id = %1").toInt());
        // The sum on the screen is the amount due, exact sum plus rounding, for example 2937.50 +
        // 0.50. It is formatted with the default locale set in initTestCase, and both sides have
        // their no-break spaces replaced.
        QCOMPARE(sum(),
                 QLocale()
                     .toString(stored("select or_sum_inkl_mva + or_sum_oreavr from ordre where "
                                      "or_id = %1")
                                   .toDouble(),
                               'f', 2)
                     .replace(QChar(0x00A0), QLatin1Char(' ')));

        // "Ny" then starts a new quote without a word.
        prompt->clear();
        act("actiNewOrder")->trigger();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        QCOMPARE(OrdreDataModule->tblOrdre->state(), platform::DatasetState::Insert);
        // Nothing has been typed into this new quote, so Esc must leave it without asking. No
        // answer is queued here.
        esc();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
    }

    // The invoice form opened in the print-form editor and closed untouched: not marked
    // as changed, no question to save it, the file as it was.
    void unchangedInvoiceFormClosesQuietly()
    {
        prompt->clear();
        // Both flags are set inside the nested handlers and checked when the windows are closed;
        // opened guards against a designer that never came up.
        bool unmarked = false;
        bool opened = false;
        QString file;
        QByteArray before;
        // Registered first, although it opens last: the designer is started by a click made inside
        // the handler of the other window.
        prompt->onDialog(T("frmRapportDesigner"), [&](QDialog &d) {
            opened = true;
            d.show();
            QApplication::processEvents();
            grab(&d, "formular_designer");
            auto &designer = static_cast<TfrmRapportDesigner &>(d);
            unmarked = !designer.design().isModified() && !d.isWindowModified();
            // Closed through its own Close action, the path on which the program would ask about
            // unsaved changes. A plain rejection from the handler would go round that question.
            d.findChild<QAction *>(T("actLukk"))->trigger();
            return d.result();
        });
        prompt->onDialog(T("frmRapportRedigering"), [&](QDialog &d) {
            auto &w = static_cast<TfrmRapportRedigering &>(d);
            d.show();
            // findItems() gives a list, and value(0) is null when the type is not there instead of
            // reading past the end.
            w.lbFormularType->setCurrentItem(
                w.lbFormularType->findItems(T("Faktura"), Qt::MatchExactly).value(0));
            // Lets the list of forms follow the chosen type before its first row is selected.
            QApplication::processEvents();
            w.FormularListBox->setCurrentRow(0);
            // The file name is made from the list's text and the ending of the invoice forms: the
            // entry "Faktura" becomes Faktura.FAK in the program's form folder.
            file = QDir(Installasjon().FormularPath)
                       .filePath(w.FormularListBox->currentItem()->text() + T(".FAK"));
            // The bytes are read before the editor is opened, so the comparison at the end covers
            // everything the editor does.
            QFile f(file);
            if (f.open(QIODevice::ReadOnly))
                before = f.readAll();
            w.btnEditForm->click();
            return int(QDialog::Rejected);
        });
        act("actiRapportRedigering")->trigger();
        QVERIFY(opened);
        QVERIFY(unmarked);
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        QFile f(file);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
        // Without this, a file that could not be read the first time would be compared as empty.
        QVERIFY(!before.isEmpty());
        // Byte for byte, which also reveals a file that was written again with the same content in
        // another layout.
        QCOMPARE(f.readAll(), before);
    }

    void cashSalePaidThroughThePaymentDialog()
    {
        prompt->clear();
        act("actiNewOrder")->trigger();
        TfrmOrdre &w = *frmOrdre;
        chooseCustomer(T("Ola Nordmann"));
        // Changes the payment terms from what the customer brought along to cash. That is what
        // makes invoicing open the payment dialog.
        choose(child<QComboBox>(frmOrdrekunde, "dblcOrdreBt"), T("Kontant"));
        line(w, 0, T("BK-100"), 1);
        act("actiPost")->trigger();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        const QString orId = w.ui->dbtTilbudsnr->text();
        auto order = [&](const char *column) {
            return read(QStringLiteral("select %1 from ordre where or_id = %2")
                            .arg(QLatin1String(column), orId));
        };
        // The cash terms have id 1, which the check of the receivables overview later uses to find
        // a cash sale.
        QCOMPARE(order("or_bt_id").toInt(), 1);
        printDialogPrints();
        // Starts as true, the wrong value, so the check below cannot pass by accident when the
        // dialog was never shown.
        bool vippsVist = true;
        prompt->onDialog(QStringLiteral("frmOrdrebetaling"), [this, &vippsVist](QDialog &d) {
            dialogs << d.objectName();
            d.show();
            vippsVist = child<QWidget>(&d, "gbVipps")->isVisible();
            auto *kontant = child<QLineEdit>(&d, "Bet2Belop");
            kontant->setFocus();
            kontant->selectAll();
            // One set of brake pads at 800 plus 25 per cent VAT is 1000, so the full amount is
            // paid.
            QTest::keyClicks(kontant, T("1000"));
            grab(&d, "betaling");
            QTest::keyClick(kontant, Qt::Key_Return);
            // Enter should close the dialog. If it is still visible, the amount was not accepted,
            // and Rejected stops the invoicing instead of letting the test pass.
            const int r = d.isVisible() ? int(QDialog::Rejected) : d.result();
            d.hide();
            return r;
        });
        // Taken just before the invoicing, so the check does not depend on how many printouts
        // earlier slots made.
        const int before = int(printer.texts.size());
        act("actiFaktura")->trigger();
        QVERIFY2(dialogs.contains(T("frmOrdrebetaling")), qPrintable(shown()));
        // No Vipps before its gateway is set up.
        QVERIFY(!vippsVist);
        QCOMPARE(order("or_status").toInt(), 4);
        QCOMPARE(
            read(QStringLiteral("select sum(be_belop) from betaling where be_or_id = %1").arg(orId))
                .toDouble(),
            1000.0);
        QCOMPARE(int(printer.texts.size()), before + 1);
        const QString receipt = printer.texts.last();
        QVERIFY2(receipt.contains(T("KVITTERING")), qPrintable(receipt));
        QVERIFY2(receipt.contains(T("1 000,00")), qPrintable(receipt));
        // 10 counted, less 1 on the first invoice and 1 here. The two sets on the discarded quote
        // must not have been taken from the stock.
        grab(main.get(), "kontantsalg");
        // Two brake pads sold of the ten counted.
        QCOMPARE(read(T("select bh_antall from beholdning b join innstill i on i.in_av_ku_id = "
                        "b.bh_av_ku_id where bh_va_id = 'BK-100'"))
                     .toDouble(),
                 8.0);
    }

    // The clerk types a line as the keys go: the article number and Enter, then the
    // quantity and Enter. The name the article gave stays, and the totals follow the
    // line before it is left.
    void enterOnTheArticleNumberGoesOnToTheQuantity()
    {
        prompt->clear();
        act("actiNewOrder")->trigger();
        TfrmOrdre &w = *frmOrdre;
        chooseCustomer(T("Ola Nordmann"));
        choose(child<QComboBox>(frmOrdrekunde, "dblcOrdreBt"), T("Kontant"));
        QTableView *grid = w.dbgOrdrelinjeNy();
        const QStringList kolonner = TfrmOrdre::ColumnNames();
        // The column numbers are looked up by name, as in cell(), because this slot has to compare
        // positions in the grid.
        const int nummer = int(kolonner.indexOf(T("OL_VA_ID1")));
        const int navn = int(kolonner.indexOf(T("OL_NAVN1")));
        const int antall = int(kolonner.indexOf(T("OL_LEVERT1")));
        // The cell being edited has its editor over it.
        auto editor = [grid] { return grid->indexWidget(grid->currentIndex()); };
        w.ui->sbNyOrdrelinje->click();
        // The editor may already be open on the new line. If not, it is opened here, so the keys
        // below reach a cell editor either way.
        if (!editor()) {
            grid->setFocus();
            grid->edit(grid->currentIndex());
        }
        // Waits, as the editor may first appear when the event loop runs.
        QTRY_VERIFY(editor());
        QCOMPARE(grid->currentIndex().column(), nummer);
        QTest::keyClicks(editor(), T("BK-100"));
        QTest::keyClick(editor(), Qt::Key_Return);
        // Enter in the article number skips the name, which the article has filled in, and lands
        // in the quantity.
        QTRY_COMPARE(grid->currentIndex().column(), antall);
        QCOMPARE(grid->currentIndex().row(), 0);
        const QString artikkel =
            read(T("select va_navn from vare where va_id = 'BK-100'")).toString();
        QVERIFY(!artikkel.isEmpty());
        QCOMPARE(grid->model()->index(0, navn).data().toString(), artikkel);

        // The quantity typed over the one the line was given; the name is not touched.
        QVERIFY(!editor());
        QTest::keyClicks(grid, T("3"));
        QTRY_VERIFY(editor());
        QCOMPARE(grid->currentIndex().column(), antall);
        QTest::keyClick(editor(), Qt::Key_Return);
        auto tekst = [](QLabel *l) { return l->text().replace(QChar(0x00A0), QLatin1Char(' ')); };
        // 3 × 800.00 with 25 % VAT, shown while the cursor is still on the line.
        QTRY_COMPARE(tekst(w.ui->dbtSumInklMva), T("3 000,00"));
        QCOMPARE(tekst(w.ui->dbtDeler), T("2 400,00"));
        QCOMPARE(tekst(w.ui->dbtMva), T("600,00"));
        // Enter on the quantity has not started a second line and the cursor has not moved down.
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(grid->model()->index(0, navn).data().toString(), artikkel);
        // The value has reached the dataset as well, not just the text in the cell.
        QCOMPARE(OrdreDataModule->qryOrdrelinje->fieldByName(T("OL_LEVERT")).asFloat(), 3.0);
        grab(main.get(), "linje_antall");
        // The order stays on the screen after saving. The next slot sells exactly this one.
        act("actiPost")->trigger();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        const QString orId = w.ui->dbtTilbudsnr->text();
        QCOMPARE(read(T("select ol_navn || '|' || ol_levert from ordrelinje where ol_or_id = %1")
                          .arg(orId))
                     .toString(),
                 artikkel + T("|3"));
    }

    // The order just typed is a counter sale with no car: sold for cash without a
    // question about its mileage. An order for a car without its mileage still asks.
    void counterSaleWithoutCarAsksNoMileage()
    {
        prompt->clear();
        TfrmOrdre &w = *frmOrdre;
        // Takes over the order left by the previous slot instead of typing a new one.
        const QString orId = w.ui->dbtTilbudsnr->text();
        // An empty registration number is the precondition of the test. coalesce makes null and
        // the empty text alike.
        QVERIFY(read(T("select coalesce(or_bilregnr, '') from ordre where or_id = %1").arg(orId))
                    .toString()
                    .isEmpty());
        const QString km = T("kilometerstand");
        printDialogPrints();
        // 3 × 800 with 25 per cent VAT comes to 3000, the full amount.
        betalKontant(T("3000"));
        act("actiFaktura")->trigger();
        // Only the word for the mileage is looked for, so another question would not fail this
        // check.
        QVERIFY2(!shown().contains(km), qPrintable(shown()));
        QCOMPARE(read(T("select or_status from ordre where or_id = %1").arg(orId)).toInt(), 4);
        QCOMPARE(
            read(T("select sum(be_belop) from betaling where be_or_id = %1").arg(orId)).toDouble(),
            3000.0);

        // The tyre-hotel customer's car, with no mileage.
        prompt->clear();
        act("actiNewOrder")->trigger();
        chooseCustomer(T("Ola Nordmann"));
        choose(child<QComboBox>(frmOrdrekunde, "dblcOrdreBt"), T("Kontant"));
        // The registration number is typed into the reference box, and the check below shows that
        // it ends in or_bilregnr.
        type(w.ui->dbedKundensRef->lineEdit(), T("DK12345"));
        line(w, 0, T("BK-100"), 1);
        act("actiPost")->trigger();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        const QString bil = w.ui->dbtTilbudsnr->text();
        QCOMPARE(read(T("select or_bilregnr from ordre where or_id = %1").arg(bil)).toString(),
                 T("DK12345"));
        // The dialog handlers are set up again for the second sale, whose amount is 1000.
        printDialogPrints();
        betalKontant(T("1000"));
        // Two answers are ready for this invoicing. The mileage question must be among those
        // asked, and after Yes the order is invoiced all the same.
        prompt->answer(Button::Yes);
        prompt->answer(Button::Yes);
        act("actiFaktura")->trigger();
        QVERIFY2(prompt->texts().contains(T("Du har ikke fylt ut kilometerstand på denne ordren! "
                                            "Vil du likevel fortsette å fakturere den?")),
                 qPrintable(shown()));
        QCOMPARE(read(T("select or_status from ordre where or_id = %1").arg(bil)).toInt(), 4);
        grab(main.get(), "kontantsalg_bil");
    }

    // "Oppdater hele reskontroen" with an order being typed: the clerk is asked to store
    // it first. Yes goes back to it with nothing lost; No discards it, and the run goes on.
    void receivablesRunKeepsTheOrderBeingTyped()
    {
        prompt->clear();
        const QString kjor = T("Denne rutinen vil re-kalkulere alle bilag i reskontroen i henhold "
                               "til fakturaregisteret. Dette kan ta lang tid!! Vil du fortsette?");
        const QString lagre = T("Du holder på med å redigere et tilbud/ordre! Vil du lagre det "
                                "først? (ukjent regnr., Ola Nordmann)");
        // The number of stored orders before the run, to prove later that exactly one was added.
        const int ordrer = read(T("select count(*) from ordre")).toInt();
        // A fingerprint of all invoiced orders: id and amount due, joined in id order, in the form
        // "1:2938.00". The same query is run again at the end.
        const QString fakturert =
            T("select string_agg(or_id || ':' || round((or_sum_inkl_mva + or_sum_oreavr)::numeric, "
              "2), ',' order by or_id) from ordre where or_fakturanr is not null");
        const QString forTotaler = read(fakturert).toString();
        // An empty string would make the comparison at the end worthless.
        QVERIFY(!forTotaler.isEmpty());
        act("actiNewOrder")->trigger();
        TfrmOrdre &w = *frmOrdre;
        chooseCustomer(T("Ola Nordmann"));
        line(w, 0, T("BK-100"), 2);
        prompt->clear();
        // The first Yes starts the run and the second one means that the order is to be stored
        // first. The expected texts below have the questions in the same order.
        prompt->answer(Button::Yes);
        prompt->answer(Button::Yes);
        act("actFiksReskontroFull")->trigger();
        QCOMPARE(prompt->texts(), (QStringList{kjor, lagre}));
        QVERIFY(frmOrdre && frmOrdre->isVisible());
        // Yes does not save on the clerk's behalf: the order is still in the Insert state with its
        // line in place, and the message about a finished run has not come.
        QCOMPARE(OrdreDataModule->tblOrdre->state(), platform::DatasetState::Insert);
        QTableView *grid = w.dbgOrdrelinjeNy();
        const int nummer = int(TfrmOrdre::ColumnNames().indexOf(T("OL_VA_ID1")));
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->index(0, nummer).data().toString(), T("BK-100"));
        prompt->clear();
        // The clerk can go on and save it normally, and it arrives in the database with both sets.
        act("actiPost")->trigger();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        const QString orId = w.ui->dbtTilbudsnr->text();
        QCOMPARE(read(T("select count(*) from ordre")).toInt(), ordrer + 1);
        QCOMPARE(read(T("select sum(ol_levert) from ordrelinje where ol_or_id = %1").arg(orId))
                     .toDouble(),
                 2.0);

        // A second order typed and discarded by choice: the run goes on to its end.
        act("actiNewOrder")->trigger();
        chooseCustomer(T("Ola Nordmann"));
        line(w, 0, T("BK-100"), 1);
        prompt->clear();
        prompt->answer(Button::Yes);
        // No to storing: the order being typed is given up, and now the run goes through to its
        // closing message.
        prompt->answer(Button::No);
        act("actFiksReskontroFull")->trigger();
        QCOMPARE(prompt->texts(), (QStringList{kjor, lagre, T("Oppdatering er ferdig!")}));
        // Still just the one order from the first half; the discarded one was never written.
        QCOMPARE(read(T("select count(*) from ordre")).toInt(), ordrer + 1);
        QVERIFY(OrdreDataModule->tblOrdre->state() != platform::DatasetState::Insert);
        // The invoices keep the figures they were charged.
        QCOMPARE(read(fakturert).toString(), forTotaler);
        grab(main.get(), "reskontro_oppdatert");
    }

    // Vipps set up in the settings window shows in the payment dialog of the next cash
    // sale, and goes again when the gateway is taken away: no restart in between.
    void vippsSetUpInTheSettingsShowsInThePaymentDialog()
    {
        // Sets the gateway's address and user in the settings window, or empties them when the
        // arguments are empty, and then returns to the order window. It clears the prompt first,
        // so its own check for questions covers just this visit.
        auto vipps = [this](const QString &url, const QString &user) {
            prompt->clear();
            // Back in the main window after the payment dialog.
            main->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(main.get()));
            act("actiInnstill")->trigger();
            QVERIFY2(frmInnstill && frmInnstill->isVisible(), qPrintable(shown()));
            frmInnstill->pcMain()->setCurrentWidget(child(frmInnstill, "tsBankterminal"));
            // The first pair is written out with its type so that the compiler can tell the type
            // of the whole list.
            for (const auto &[name, text] :
                 {std::pair{"edIN_VIPPS_URL", url}, {"edIN_VIPPS_USER", user}}) {
                auto *e = child<QLineEdit>(frmInnstill, name);
                if (!text.isEmpty()) {
                    type(e, text);
                    continue;
                }
                e->setFocus();
                e->selectAll();
                // type() cannot empty a field, since an empty text sends no keys. The content is
                // selected and deleted with Backspace, and the end of editing is announced by hand
                // as type() does.
                QTest::keyClick(e, Qt::Key_Backspace);
                QVERIFY(e->text().isEmpty());
                Q_EMIT e->editingFinished();
            }
            act("actiPost")->trigger();
            QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
            // An emptied address may be stored as null or as an empty text, and coalesce lets both
            // match the empty argument.
            QCOMPARE(read(T("select coalesce(in_vipps_url, '') from innstill")).toString(), url);
            // Back to the order window, as the clerk goes.
            act("actiOrdre")->trigger();
            QVERIFY(frmOrdre && frmOrdre->isVisible());
        };
        // Makes a complete cash sale and tells whether the Vipps box was visible in its payment
        // dialog. The order is invoiced both times, so the result comes from a dialog that really
        // worked.
        auto cashSale = [this]() -> bool {
            prompt->clear();
            act("actiNewOrder")->trigger();
            TfrmOrdre &w = *frmOrdre;
            chooseCustomer(T("Ola Nordmann"));
            choose(child<QComboBox>(frmOrdrekunde, "dblcOrdreBt"), T("Kontant"));
            line(w, 0, T("BK-100"), 1);
            act("actiPost")->trigger();
            printDialogPrints();
            // This local hides the method shown() for the rest of the lambda.
            bool shown = false;
            prompt->onDialog(QStringLiteral("frmOrdrebetaling"), [this, &shown](QDialog &d) {
                d.show();
                shown = child<QWidget>(&d, "gbVipps")->isVisible();
                grab(&d, shown ? "betaling_vipps" : "betaling_uten_vipps");
                // All in cash: nothing goes to the gateway.
                auto *v = child<QLineEdit>(&d, "BetVippsBelop");
                v->setFocus();
                v->selectAll();
                QTest::keyClicks(v, T("0"));
                auto *kontant = child<QLineEdit>(&d, "Bet2Belop");
                kontant->setFocus();
                kontant->selectAll();
                QTest::keyClicks(kontant, T("1000"));
                QTest::keyClick(kontant, Qt::Key_Return);
                const int r = d.isVisible() ? int(QDialog::Rejected) : d.result();
                d.hide();
                return r;
            });
            const QString orId = w.ui->dbtTilbudsnr->text();
            act("actiFaktura")->trigger();
            // QCOMPARE returns without a value, which this lambda with its bool result does not
            // allow, so it is wrapped in one that returns nothing.
            [&] {
                QCOMPARE(
                    read(QStringLiteral("select or_status from ordre where or_id = %1").arg(orId))
                        .toInt(),
                    4);
            }();
            return shown;
        };
        vipps(T("https://vipps.example.no/gateway"), T("butikk1"));
        const bool withGateway = cashSale();
        // The gateway is removed again before any result is checked, so a failure of the first
        // half does not leave it in the settings for the slots that follow.
        vipps(QString(), QString());
        const bool without = cashSale();
        QVERIFY(withGateway);
        QVERIFY(!without);
        prompt->clear();
    }

    // A customer on collective invoicing: two effectuated orders become one collective
    // invoice from the print dialog's "Samlefaktura for kunden du står på", which the run
    // then invoices and prints.
    void collectiveInvoiceFromThePrintDialog()
    {
        prompt->clear();
        // The customer is prepared directly in the database: collective invoicing on, and the
        // first payment terms that give days of credit. Cash terms would lead to the payment
        // dialog instead.
        Maindatamodule->dbMain->execScript(
            T("update kunde set ku_samlefaktura = 1, ku_bt_id = (select bt_id from "
              "betalingsbetingelse where bt_dagerkreditt > 0 order by bt_id limit 1) "
              "where ku_navn = 'Ola Nordmann'"));
        QStringList ordrer;
        // Two orders, one with a single set and one with two, each taken to status 3. An order has
        // to be effectuated before the collective run can take it.
        for (double antall : {1.0, 2.0}) {
            act("actiNewOrder")->trigger();
            TfrmOrdre &w = *frmOrdre;
            chooseCustomer(T("Ola Nordmann"));
            line(w, 0, T("BK-100"), antall);
            act("actiPost")->trigger();
            QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
            ordrer << w.ui->dbtTilbudsnr->text();
            prompt->answer(Button::Yes);
            prompt->answer(Button::Yes);
            act("actiEffektuer")->trigger();
            prompt->clear();
            QCOMPARE(
                read(T("select or_status from ordre where or_id = %1").arg(ordrer.last())).toInt(),
                3);
        }
        prompt->onDialog(QStringLiteral("frmPrintDialog"), [this](QDialog &d) {
            dialogs << d.objectName();
            d.show();
            auto *samle = child<QRadioButton>(&d, "cbSamleFakturaEn");
            // Chosen only when the dialog offers it. Otherwise the dialog is accepted as it
            // stands, and the missing reference below shows the failure.
            if (samle->isVisible() && samle->isEnabled())
                samle->click();
            grab(&d, "samlefaktura_dialog");
            d.hide();
            return int(QDialog::Accepted);
        });
        const int before = int(printer.texts.size());
        // The order shown is for no car: no mileage to ask for.
        act("actiFaktura")->trigger();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        // Each collected order refers to the collective one through or_fakt_ref. The value is an
        // order number, which is why the collective order is found by or_ordrenummer further down
        // and not by or_id.
        const QString samleNr =
            read(T("select or_fakt_ref from ordre where or_id = %1").arg(ordrer.first()))
                .toString();
        QVERIFY(!samleNr.isEmpty());
        for (const QString &o : ordrer) {
            // The two orders get status 8 and not the 4 of an ordinary invoice, and each keeps its
            // own line. The turnover query later leaves status 8 out, so they are not counted next
            // to the collective invoice.
            QCOMPARE(read(T("select or_status from ordre where or_id = %1").arg(o)).toInt(), 8);
            QCOMPARE(read(T("select count(*) from ordrelinje where ol_or_id = %1").arg(o)).toInt(),
                     1);
        }
        QCOMPARE(
            read(T("select or_status from ordre where or_ordrenummer = %1").arg(samleNr)).toInt(),
            4);
        // One sheet for both orders.
        QCOMPARE(int(printer.texts.size()), before + 1);
        const QString invoice = printer.texts.last();
        QVERIFY2(invoice.contains(T("FAKTURA")), qPrintable(invoice));
        // The invoice names the orders it was made from and gives a subtotal for each.
        QVERIFY2(invoice.contains(T("Fra ordrenr:")), qPrintable(invoice));
        QVERIFY2(invoice.contains(T("Delsum ordre")), qPrintable(invoice));
        grab(main.get(), "samlefaktura");
    }

    // The print-form editor lists the forms the program installed; the shop's own reports
    // take a new report from the designer and run it into the preview.
    void formEditorAndOwnReports()
    {
        prompt->clear();
        QStringList fakturaer;
        prompt->onDialog(T("frmRapportRedigering"), [&](QDialog &d) {
            auto &w = static_cast<TfrmRapportRedigering &>(d);
            d.show();
            w.lbFormularType->setCurrentItem(
                w.lbFormularType->findItems(T("Faktura"), Qt::MatchExactly).value(0));
            QApplication::processEvents();
            // The names are collected while the window is open and compared afterwards. The list
            // must match exactly, in order as well as in content.
            for (int i = 0; i < w.FormularListBox->count(); ++i)
                fakturaer << w.FormularListBox->item(i)->text();
            grab(&d, "formular_redigering");
            return int(QDialog::Rejected);
        });
        act("actiRapportRedigering")->trigger();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        QCOMPARE(fakturaer, (QStringList{T("Faktura"), T("Faktura_med_giro")}));

        QStringList rapporter;
        int forhandsvisninger = 0;
        // The designer is closed at once. Naming the new report is enough to have it in the list,
        // without drawing anything.
        prompt->onDialog(T("frmRapportDesigner"), [](QDialog &) { return int(QDialog::Rejected); });
        prompt->onDialog(T("frmRapport"), [&](QDialog &d) {
            auto &w = static_cast<TfrmRapport &>(d);
            d.show();
            // Queued right before the button that asks for the name. The caption of the input box
            // lands in texts() like a question, which is why "Rapportnavn" is expected below.
            prompt->answerInput(T("Kundeoversikt"));
            w.btnNyRapport->click();
            for (int i = 0; i < w.lbRapport->count(); ++i)
                rapporter << w.lbRapport->item(i)->text();
            w.lbRapport->setCurrentRow(0);
            w.btnKjor->click();
            // The preview is a child of the report window here, so it is counted there and not
            // among the top-level windows.
            forhandsvisninger = int(w.findChildren<TfrmCustomPreview *>().size());
            grab(&d, "egne_rapporter");
            return int(QDialog::Rejected);
        });
        act("actiRapport")->trigger();
        QCOMPARE(prompt->texts(), QStringList{T("Rapportnavn")});
        QCOMPARE(rapporter, QStringList{T("Kundeoversikt")});
        QCOMPARE(forhandsvisninger, 1);
    }

    // The invoice falls overdue: its reminder is printed from the receivables window and
    // Yes moves it on.
    void reminderFromTheReceivablesWindow()
    {
        prompt->clear();
        // The oldest invoice with more than one krone unpaid, that is amount due less the sum of
        // its payments. The cash sales are paid in full and fall out. coalesce is needed because
        // the sum is null for an invoice without payments.
        const QString orId =
            read(T("select min(o.or_id) from ordre o where o.or_status = 4 and o.or_fakturanr "
                   "is not null and round((o.or_sum_inkl_mva + o.or_sum_oreavr - coalesce(("
                   "select sum(b.be_belop) from betaling b where b.be_or_id = o.or_id), 0))"
                   "::numeric, 2) > 1"))
                .toString();
        QVERIFY(!orId.isEmpty());
        // The due date is moved 20 days back in the database, as the test cannot wait for it.
        // Other invoices keep their dates and must not get a reminder.
        Maindatamodule->dbMain->exec(T("update ordre set or_forfallsdato = localtimestamp - "
                                       "interval '20 days' where or_id = %1")
                                         .arg(orId));
        act("actiReskontro")->trigger();
        QVERIFY(frmReskontro && frmReskontro->isVisible());
        QAction *purringer = nullptr;
        // The action belongs to the window's own toolbar, not to the main window, so act() would
        // not find it.
        for (QAction *a : frmReskontro->verktoy()->actions())
            if (a->objectName() == T("actiUtskriftPurringer"))
                purringer = a;
        QVERIFY(purringer && purringer->isEnabled());
        prompt->onDialog(T("frmPurringer"), [this](QDialog &d) {
            dialogs << d.objectName();
            d.show();
            // The limit for the first reminder is set to 10 days, and the invoice at 20 days
            // overdue lies beyond it.
            static_cast<TfrmPurringer &>(d).form()->dbeForfall1Purring->setValue(10);
            grab(&d, "purringer");
            static_cast<TfrmPurringer &>(d).form()->btnOK->click();
            return d.result();
        });
        printDialogPrints();
        // Answers the question, which comes when the letters have been printed, of whether the
        // reminder status is to be updated.
        prompt->answer(Button::Yes);
        const int before = int(printer.texts.size());
        purringer->trigger();
        QCOMPARE(prompt->texts(), QStringList{T("Skal purrestatus oppdateres på utskrevne varsel?")});
        // One letter, for the one overdue invoice.
        QCOMPARE(int(printer.texts.size()), before + 1);
        const QString brev = printer.texts.last();
        QVERIFY2(brev.contains(T("PÅMINNELSE")), qPrintable(brev));
        QVERIFY2(brev.contains(T("Ola Nordmann")), qPrintable(brev));
        // The 2 938.00 of the invoice and the fee of 50.00.
        QVERIFY2(brev.contains(T("2 938,00")) && brev.contains(T("2 988,00")), qPrintable(brev));
        // The Yes has moved the invoice to the first reminder.
        QCOMPARE(read(T("select or_purrekode from ordre where or_id = %1").arg(orId)).toInt(), 1);
        grab(main.get(), "reskontro_purret");
    }

    // The cash receipt of the day's cash sale is due today and paid: the receivables
    // overview does not list it as overdue.
    void cashReceiptOfTodayIsNotOverdue()
    {
        prompt->clear();
        // The newest invoiced order on cash terms that falls due today. It is null when no such
        // sale exists, for instance if midnight passed during the run.
        const QVariant orId =
            read(T("select max(or_id) from ordre where or_status = 4 and or_bt_id = 1 and "
                   "or_forfallsdato::date = current_date"));
        QVERIFY(!orId.isNull());
        act("actiReskontro")->trigger();
        QVERIFY(frmReskontro && frmReskontro->isVisible());
        // The list is fetched by the search button; opening the window alone is not relied on.
        QTest::mouseClick(child<QPushButton>(frmReskontro, "btnSok"), Qt::LeftButton);
        platform::GroupedGrid &g = *frmReskontro->grid();
        // selectKey() fails when the order is not in the list, so the sale must be shown, and
        // under "Ikke forfalt".
        QVERIFY(g.selectKey(orId));
        QCOMPARE(g.currentValues().value(T("alder")).toString(), T("Ikke forfalt"));
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        grab(main.get(), "reskontro_kontantsalg");
    }

    // The supplier's file through "Import av data...": its two new articles carry VAT,
    // and an invoice of one of them charges 25 % on it.
    void importedArticleIsInvoicedWithVat()
    {
        prompt->clear();
        // The articles made in the article window this morning went into "Diverse", with VAT.
        QCOMPARE(read(T("select g.vg_navn || '/' || v.va_mvakode from vare v join varegruppe g "
                        "on g.vg_id = v.va_vg_id where v.va_id = 'BK-100'"))
                     .toString(),
                 T("Diverse/1"));
        // Removed with its content when the slot ends.
        QTemporaryDir files;
        {
            QFile f(files.filePath(T("filtre.txt")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Two lines in the supplier's format, separated by semicolons. They are written as
            // Latin-1 with CR LF, so the ø in the group name is one byte in the file.
            for (const char *l : {"FI-1;Filter;Filterleverandør;Oljefilter;80;200;0;0;STK;1;;0;",
                                  "FI-2;Filter;Filterleverandør;Luftfilter;100;300;0;0;STK;1;;0;"})
                f.write(T(l).toLatin1() + "\r\n");
        }
        // This dialog opens while the import window is working, so its handler must be known
        // before that one's button is pressed.
        prompt->onDialog(QStringLiteral("frmRomnesImport2"), [this](QDialog &d) {
            d.show();
            grab(&d, "import_faktorer");
            QTest::mouseClick(child<QPushButton>(&d, "btnOK"), Qt::LeftButton);
            return d.result();
        });
        prompt->onDialog(QStringLiteral("frmRomnesImport"), [&](QDialog &d) {
            d.show();
            type(child(&d, "edFilePath"), files.path());
            auto *list = child<QListWidget>(&d, "cblbFileList");
            // The file list must have been filled when the path was entered; each file found is
            // marked.
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setCheckState(Qt::Checked);
            auto *lev = child<QComboBox>(&d, "dblcLeverandor");
            // Takes the first supplier in the list, or types a name when the list is empty.
            lev->setEditText(lev->count() > 0 ? lev->itemText(0) : T("Diverse leverandør"));
            grab(&d, "import");
            prompt->answer(Button::Yes); // import the marked file
            // This press does the import and returns when it is done. The same button then reads
            // "Lukk", and the second press closes the window.
            QTest::mouseClick(child<QPushButton>(&d, "btnOK"), Qt::LeftButton);
            grab(&d, "import_ferdig");
            QTest::mouseClick(child<QPushButton>(&d, "btnOK"), Qt::LeftButton); // "Lukk"
            return d.result();
        });
        main->activateWindow();
        act("actiDataImport")->trigger();
        QVERIFY2(prompt->texts().contains(T("Importerte 2 varer")), qPrintable(shown()));
        // Both articles must have VAT code 1. With another code the invoice below would carry no
        // VAT, which is the case this slot guards.
        QCOMPARE(read(T("select string_agg(va_id || '=' || va_mvakode, ',' order by va_id) "
                        "from vare where va_id like 'FI-%'"))
                     .toString(),
                 T("FI-1=1,FI-2=1"));

        prompt->clear();
        main->activateWindow();
        act("actiOrdre")->trigger();
        act("actiNewOrder")->trigger();
        TfrmOrdre &w = *frmOrdre;
        chooseCustomer(T("Ola Nordmann"));
        line(w, 0, T("FI-1"), 2);
        act("actiPost")->trigger();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        const QString orId = w.ui->dbtTilbudsnr->text();
        QVERIFY(!orId.isEmpty());
        auto order = [&](const char *column) {
            return read(QStringLiteral("select %1 from ordre where or_id = %2")
                            .arg(QLatin1String(column), orId));
        };
        // Does the two steps from order to invoice, including the answers to the questions on the
        // way.
        effectuateAndInvoice(orId);
        grab(main.get(), "faktura_importert_vare");
        QCOMPARE(order("or_status").toInt(), 4);
        QVERIFY(order("or_fakturanr").toInt() > 0);
        QCOMPARE(read(QStringLiteral("select ol_mvakode from ordrelinje where ol_or_id = %1")
                          .arg(orId))
                     .toInt(),
                 1);
        // 2 × 200.00 with 25 % VAT.
        QCOMPARE(order("or_sum_eks_mva").toDouble(), 400.0);
        // 2 × 200 = 400 without VAT, of which 25 per cent is 100, and 500 in all.
        QCOMPARE(order("or_sum_mva").toDouble(), 100.0);
        QCOMPARE(order("or_sum_inkl_mva").toDouble(), 500.0);
        const QString invoice = printer.texts.last();
        QVERIFY2(invoice.contains(T("Oljefilter")), qPrintable(invoice));
        QVERIFY2(invoice.contains(T("500,00")), qPrintable(invoice));
    }

    // A free-text line sold and invoiced leaves every stock row as it was, and the line
    // shows nothing available.
    void freeTextLineLeavesTheStockAlone()
    {
        prompt->clear();
        // A checksum over all stock rows in a fixed order. Comparing it before and after reveals a
        // change in any row, also for articles this slot never mentions. Null counts as 0, so a
        // row that merely goes from null to 0 is no difference.
        const QString stockSql = T("select md5(string_agg(bh_va_id || '/' || bh_av_ku_id || '=' || "
                                   "coalesce(bh_antall, 0), ',' order by bh_va_id, bh_av_ku_id)) "
                                   "from beholdning");
        const QString before = read(stockSql).toString();
        // The free-text article is not stock-kept, which is why its sale must leave no trace.
        QCOMPARE(read(T("select va_lagerstyres from vare where va_id = '-'")).toInt(), 0);
        main->activateWindow();
        act("actiOrdre")->trigger();
        act("actiNewOrder")->trigger();
        TfrmOrdre &w = *frmOrdre;
        chooseCustomer(T("Ola Nordmann"));
        QTableView *grid = w.dbgOrdrelinjeNy();
        line(w, 0, T("-"), 1);
        cell(grid, 0, "OL_NAVN1", T("Montering av takboks"));
        cell(grid, 0, "OL_PRIS1", 300);
        act("actiPost")->trigger();
        // The column with the available quantity. The index is checked first, since -1 would give
        // an empty cell and let the next check pass for the wrong reason.
        const int disp = TfrmOrdre::ColumnNames().indexOf(T("Disponibelt1"));
        QVERIFY(disp >= 0);
        QCOMPARE(grid->model()->index(0, disp).data().toString(), QString());
        const QString orId = w.ui->dbtTilbudsnr->text();
        effectuateAndInvoice(orId);
        grab(main.get(), "faktura_fritekst");
        QCOMPARE(read(QStringLiteral("select or_status from ordre where or_id = %1").arg(orId))
                     .toInt(),
                 4);
        // Compared after invoicing, so both the effectuation and the invoice are covered.
        QCOMPARE(read(stockSql).toString(), before);
        QCOMPARE(read(T("select count(*) from beholdning where bh_va_id = '-' and bh_antall <> 0"))
                     .toInt(),
                 0);
    }

    // "Periodevis omsetning" from the reports menu: the day's invoices in the preview,
    // their turnover to the øre as the lines give it, and the spreadsheet of its rows.
    void turnoverReportOfTheDay()
    {
        prompt->clear();
        main->activateWindow();
        // The expected turnover, worked out straight from the lines: quantity × price less the
        // discount in per cent, summed exactly as numeric and rounded once at the end. One piece
        // at 800 with a 10 per cent discount would add 720. Orders with status 8 are left out,
        // since their collective invoice is already counted with status 4.
        const double omsetning =
            read(T("select round(sum(ol_levert::numeric * ol_pris::numeric * (100 - coalesce("
                   "ol_rabattprosent, 0))::numeric / 100), 2) from ordrelinje join ordre on "
                   "or_id = ol_or_id join vare on va_id = ol_va_id where or_status in (4, 5, 7) "
                   "and or_bt_id is not null and or_ku_id is not null and or_fakturadato::date = "
                   "current_date"))
                .toDouble();
        QVERIFY(omsetning > 0);
        prompt->onDialog(T("frmStdUtvalg"), [this](QDialog &d) {
            dialogs << d.objectName();
            d.show();
            auto *fra = child<QDateEdit>(&d, "dtpFraDato");
            // The period is narrowed to start today, by the shop's clock and not by the system
            // date directly.
            fra->setDate(platform::ShopClock::today());
            child<QCheckBox>(&d, "cbVisVareKost")->setChecked(true);
            child<QCheckBox>(&d, "cbDisp")->setChecked(true);
            grab(&d, "omsetning_utvalg");
            child<QPushButton>(&d, "btnOK")->click();
            return d.result();
        });
        prompt->answer(Button::Yes);
        // Lives until the end of the slot and notes the documents the program wants to open,
        // instead of starting a spreadsheet program. It has to exist before the report is run.
        testsupport::RecordingLauncher launcher;
        act("actiOmsetningIPeriode")->trigger();
        QCOMPARE(prompt->texts(), QStringList{T("Vil du ha rapportgrunnlaget over i Excel også?")});
        TfrmCustomPreview *preview = nullptr;
        // The preview is a window of its own, so it is searched for among the top-level windows.
        // Closed previews may still exist, hence the test for visibility.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TfrmCustomPreview *>(w); p && p->isVisible())
                preview = p;
        QVERIFY(preview);
        grab(preview, "omsetning_forhandsvisning");
        const QString pdf = QDir(pictures).filePath(T("omsetning.pdf"));
        // The preview's pages take the same way as a printout, out to a PDF and back as text, but
        // under a name of their own and outside printer.texts.
        preview->pages().exportPdf(pdf);
        const QString text = testsupport::pdfToText(pdf);
        QVERIFY2(text.contains(T("Omsetning i en periode")), qPrintable(text));
        QVERIFY2(text.contains(T("Ola Nordmann")), qPrintable(text));
        QVERIFY2(text.contains(T("Bremseklosser foran")), qPrintable(text));
        const QString total =
            QLocale().toString(omsetning, 'f', 2).replace(QChar(0x00A0), QLatin1Char(' '));
        // The total row has another figure between its label and the turnover, since the cost of
        // goods was ticked too. The pattern skips that figure and then demands the exact sum,
        // escaped so that its characters count literally.
        QVERIFY2(text.contains(QRegularExpression(T("Totalt alle varegrupper\\s+[-0-9, ]+\\s+") +
                                                  QRegularExpression::escape(total))),
                 qPrintable(total + T("\n") + text));
        // Closed here because the next slot searches for a visible preview and must not find this
        // one.
        preview->close();
        QCOMPARE(launcher.documents.size(), 1);
        QVERIFY(QFileInfo(launcher.documents.first()).fileName() == T("PeriodevisOmsetning.xlsx"));
        QVERIFY(QFileInfo::exists(launcher.documents.first()));
    }

    // The owner's reports from the reports menu: the key figures of the day's sales and
    // the day's purchases, each through the selection dialog into the preview.
    void keyFiguresAndPurchasesOfTheDay()
    {
        prompt->clear();
        main->activateWindow();
        // Gives the visible preview, or null when there is none. It depends on earlier previews
        // having been closed, as it returns the last one it meets.
        const auto visPreview = [] {
            TfrmCustomPreview *preview = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<TfrmCustomPreview *>(w); p && p->isVisible())
                    preview = p;
            return preview;
        };
        // Prepares the selection dialog for one report, with today as the first day. It is called
        // anew before each of the two reports; the argument names the picture.
        const auto velg = [this](const char *bilde) {
            prompt->onDialog(T("frmStdUtvalg"), [this, bilde](QDialog &d) {
                dialogs << d.objectName();
                d.show();
                child<QDateEdit>(&d, "dtpFraDato")->setDate(platform::ShopClock::today());
                grab(&d, bilde);
                child<QPushButton>(&d, "btnOK")->click();
                return d.result();
            });
        };
        // Makes sure that articles were invoiced today, as the report would otherwise be empty and
        // the row of sums without meaning.
        const int grupper =
            read(T("select count(distinct va_vg_id) from ordrelinje join ordre on or_id = "
                   "ol_or_id join vare on va_id = ol_va_id where or_fakturadato::date = "
                   "current_date"))
                .toInt();
        QVERIFY(grupper > 0);
        velg("nokkeltall_utvalg");
        QAction *nokkeltall = act("actiNokkeltall");
        QVERIFY(nokkeltall->isEnabled());
        nokkeltall->trigger();
        TfrmCustomPreview *preview = visPreview();
        QVERIFY2(preview, qPrintable(shown()));
        grab(preview, "nokkeltall_forhandsvisning");
        QString pdf = QDir(pictures).filePath(T("nokkeltall.pdf"));
        preview->pages().exportPdf(pdf);
        QString text = testsupport::pdfToText(pdf);
        QVERIFY2(text.contains(T("Nøkkeltallsrapport")), qPrintable(text));
        QVERIFY2(text.contains(T("Gjelder alt salg i perioden f.o.m. ")), qPrintable(text));
        // "Sum" must start a line and be followed by a number, so the word elsewhere in the text
        // is not enough.
        QVERIFY2(text.contains(QRegularExpression(T("\\nSum\\s+\\d+"))), qPrintable(text));
        // Must happen before the second report is run, or visPreview() could give this window
        // back.
        preview->close();

        velg("varekjop_utvalg");
        act("actiVarekjop")->trigger();
        preview = visPreview();
        QVERIFY2(preview, qPrintable(shown()));
        grab(preview, "varekjop_forhandsvisning");
        pdf = QDir(pictures).filePath(T("varekjop.pdf"));
        preview->pages().exportPdf(pdf);
        text = testsupport::pdfToText(pdf);
        QVERIFY2(text.contains(T("Gjelder varekjøp i perioden f.o.m. ")), qPrintable(text));
        QVERIFY(text.contains(T("Fra modul")));
        preview->close();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
    }

    // The mechanic report from its button on the "Buttons" bar: the button is put there
    // from the bar's right-click menu; Ok previews and hands the rows to a spreadsheet.
    void mechanicReportFromItsButton()
    {
        prompt->clear();
        main->activateWindow();
        QToolBar *bar = child<QToolBar>(main.get(), "bmMainButtons");
        // The signal that a right-click on the bar would cause is sent directly. It makes the
        // menu, which is why the menu is looked up after it.
        Q_EMIT bar->customContextMenuRequested(QPoint(5, 5));
        auto *menu = bar->findChild<QMenu *>(T("pmTilleggsknapper"));
        QAction *item = menu->findChild<QAction *>(T("pmiactiMekanikerRapp"));
        QVERIFY(item);
        // Puts the button on the bar. Before that, widgetForAction() would give null.
        item->trigger();
        menu->hide();
        auto *button =
            qobject_cast<QToolButton *>(bar->widgetForAction(act("actiMekanikerRapp")));
        QVERIFY(button);
        button->click();
        QWidget *d = nullptr;
        // The report window is not modal and so never reaches the prompt's handlers. It is found
        // by its object name and used from outside.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmMekanikerrapport") && w->isVisible())
                d = w;
        QVERIFY2(d, qPrintable(shown()));
        QCOMPARE(d->windowTitle(), T("Mekanikerrapporter"));
        child<QCheckBox>(d, "cbExcel")->setChecked(true);
        child<QAbstractButton>(d, "rbDetaljer")->click();
        grab(d, "mekaniker_vindu");
        // Created before Ok is pressed, as the spreadsheet is handed over during that click.
        testsupport::RecordingLauncher launcher;
        child<QPushButton>(d, "btnOk")->click();
        TfrmCustomPreview *preview = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TfrmCustomPreview *>(w); p && p->isVisible())
                preview = p;
        QVERIFY2(preview, qPrintable(shown()));
        grab(preview, "mekaniker_forhandsvisning");
        const QString pdf = QDir(pictures).filePath(T("mekaniker.pdf"));
        preview->pages().exportPdf(pdf);
        const QString text = testsupport::pdfToText(pdf);
        QVERIFY2(text.contains(T("Mekanikerrapport")), qPrintable(text));
        QVERIFY2(text.contains(T("Sum alle:")), qPrintable(text));
        preview->close();
        QCOMPARE(launcher.documents.size(), 1);
        QCOMPARE(QFileInfo(launcher.documents.first()).fileName(), T("Mekanikerrapport.xlsx"));
        QVERIFY(QFileInfo::exists(launcher.documents.first()));
        // The window may be deleted when it closes. QPointer turns null in that case, so the wait
        // accepts both a hidden and a deleted window without touching freed memory.
        QPointer<QWidget> vindu(d);
        child<QPushButton>(d, "btnAvslutt")->click();
        QTRY_VERIFY(!vindu || !vindu->isVisible());
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
    }

    // The bookkeeper takes the day's invoices from Administrator, Utskrift: "Ok" posts
    // them, tells the count, and Yes marks them and their payments as exported.
    void accountingExportMarksTheInvoices()
    {
        prompt->clear();
        // Counted before the export, as the number is part of the message that follows and nothing
        // is left to count afterwards.
        const int nye = read(T("select count(*) from ordre where or_status = 4 and "
                               "or_fakturanr > 0")).toInt();
        QVERIFY(nye > 0);
        QAction *a = act("actiEksportTilPelo9");
        QVERIFY(a->isEnabled());
        QCOMPARE(a->text(), T("Faktura- og posteringsjournal"));
        // The journals are previewed; the invoice journal goes to the export folder as PDF.
        QTemporaryDir eksport;
        prompt->onDialog(T("frmPelo9"), [this, &eksport](QDialog &d) {
            dialogs << d.objectName();
            d.show();
            // The name of the export file also decides the folder: the invoice journal is expected
            // next to it as journal.pdf.
            child<QLineEdit>(&d, "ExportFilEdit")->setText(eksport.filePath(T("eksport.txt")));
            child<QCheckBox>(&d, "cbPreview")->setChecked(true);
            grab(&d, "regnskapseksport");
            QTest::mouseClick(child<QPushButton>(&d, "OkBtn"), Qt::LeftButton);
            return d.result();
        });
        // Three answers in the order of the messages: Ok to the count, Yes to marking the
        // invoices, No to the spreadsheet.
        prompt->answer(Button::Ok);
        prompt->answer(Button::Yes);
        prompt->answer(Button::No);
        a->trigger();
        QCOMPARE(prompt->texts(),
                 (QStringList{T("Det er eksportert %1 fakturaer").arg(nye),
                              T("Vil du oppdatere status, slik at eksporterte fakturaer markeres "
                                "som journalført/eksportert til regnskap ?"),
                              T("Vil du ha grunnlaget for fakturajournalen og "
                                "posteringsjournalen over i Excel?")}));
        // None is left at status 4. The next line finds the same number at 5, so none was lost on
        // the way or exported earlier.
        QCOMPARE(read(T("select count(*) from ordre where or_status = 4 and or_fakturanr > 0"))
                     .toInt(),
                 0);
        QCOMPARE(read(T("select count(*) from ordre where or_status = 5")).toInt(), nye);
        // The payments of the exported invoices must be marked as well, which means no code 0 is
        // left among them.
        QCOMPARE(read(T("select count(*) from betaling b join ordre o on o.or_id = b.be_or_id "
                        "where o.or_status = 5 and b.be_statuskode = 0")).toInt(),
                 0);
        // The window has gone and cleared its global pointer, so the next export starts from a new
        // one.
        QVERIFY(!frmPelo9);
        QStringList journaler;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TfrmCustomPreview *>(w); p && p->isVisible()) {
                // Title and picture are taken before the window is closed.
                journaler << p->pages().title;
                grab(p, p->pages().title == T("Fakturajournal") ? "fakturajournal"
                                                                 : "posteringsjournal");
                p->close();
            }
        // The order of the top-level windows is not fixed, so the titles are sorted before they
        // are compared.
        journaler.sort();
        QCOMPARE(journaler, (QStringList{T("Fakturajournal"), T("Posteringsjournal")}));
        const QString pdf = eksport.filePath(T("journal.pdf"));
        QVERIFY(QFileInfo::exists(pdf));
        QVERIFY(testsupport::pdfToText(pdf).contains(T("Fakturajournal")));
    }

    // The same invoices once more to Visma Global, all of the period: one voucher per
    // invoice, each adding up to the øre, the customers' lines to the invoices' totals.
    void accountingExportToVismaGlobal()
    {
        prompt->clear();
        QTemporaryDir eksport;
        const QString fil = eksport.filePath(T("visma.txt"));
        // The first invoice date in the books. With the period starting there, the export takes in
        // every invoice that was marked in the previous slot.
        const QDate fra = read(T("select min(or_fakturadato)::date from ordre where "
                                 "or_fakturanr > 0 and or_status = 5")).toDate();
        QVERIFY(fra.isValid());
        prompt->onDialog(T("frmPelo9"), [&](QDialog &d) {
            dialogs << d.objectName();
            d.show();
            child<QLineEdit>(&d, "ExportFilEdit")->setText(fil);
            // Selects by period. The invoices are already marked as exported and would not be
            // found as new ones.
            child<QRadioButton>(&d, "FakturaRG_1")->setChecked(true);
            child<QDateEdit>(&d, "FakturaFraDato3")->setDate(fra);
            child<QDateEdit>(&d, "FakturaTilDato3")->setDate(platform::ShopClock::today());
            child<QCheckBox>(&d, "cbFakturajournal")->setChecked(false);
            QPushButton *b = child<QPushButton>(&d, "btnVismaGlobal");
            // A disabled button would swallow the click, so the dialog is rejected and the missing
            // message shows the fault.
            if (!b->isEnabled())
                return int(QDialog::Rejected);
            grab(&d, "regnskapseksport_visma");
            QTest::mouseClick(b, Qt::LeftButton);
            return d.result();
        });
        // Ok to the count, then No to the rest, so the status of the invoices does not change and
        // the next export can use the same selection.
        prompt->answer(Button::Ok);
        prompt->answer(Button::No);
        prompt->answer(Button::No);
        act("actiEksportTilPelo9")->trigger();
        const int antall = read(T("select count(*) from ordre where or_fakturanr > 0 and "
                                  "or_status = 5")).toInt();
        // value(0) gives an empty text when no message came, so the check fails with its own
        // explanation instead of reading outside the list.
        QVERIFY2(prompt->texts().value(0) == T("Det er eksportert %1 fakturaer").arg(antall),
                 qPrintable(shown()));
        QVERIFY(!frmPelo9);
        QFile f(fil);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray innhold = f.readAll();
        QVERIFY(innhold.endsWith("\r\n"));
        // As many line feeds as CR LF pairs, so no line ends in a bare line feed.
        QCOMPARE(innhold.count('\n'), innhold.count("\r\n"));
        // Per voucher: debit equals credit; customer lines summed against the invoices.
        QHash<QString, qint64> saldo;
        qint64 kunder = 0;
        QSet<QString> bilag;
        for (const QString &linje :
             QString::fromLatin1(innhold).split(T("\r\n"), Qt::SkipEmptyParts)) {
            QStringList felt;
            QString cur;
            bool inne = false;
            // Splits a line at its commas, except inside quotation marks, and drops the marks.
            // From 1,"a,b",2 come the three fields 1, a,b and 2. A plain split would break on a
            // comma in a customer's name.
            for (const QChar c : linje) {
                if (c == QLatin1Char('"'))
                    inne = !inne;
                else if (c == QLatin1Char(',') && !inne) {
                    felt << cur;
                    cur.clear();
                } else
                    cur += c;
            }
            // The last field has no comma after it and is added here.
            felt << cur;
            // A fixed number of fields in each line. It is checked before the fields are read by
            // position.
            QCOMPARE(felt.size(), 56);
            // Rounded rather than cut off, because an amount such as 2937.55 has no exact binary
            // form and could otherwise lose one øre.
            const qint64 ore = std::llround(felt.at(14).toDouble() * 100);
            const bool debet = felt.at(9) == T("0");
            // A voucher seen for the first time starts at 0, which is what the hash gives for a
            // new key.
            saldo[felt.at(2)] += debet ? ore : -ore;
            // Only the first line of each voucher enters the customers' sum. The sign is turned
            // when field 4 is 9300; the debit mark used for the balance plays no part here.
            if (!bilag.contains(felt.at(2))) {
                bilag.insert(felt.at(2));
                kunder += felt.at(4) == T("9300") ? -ore : ore;
            }
        }
        // One voucher per invoice, since the set holds each voucher number once.
        QCOMPARE(bilag.size(), antall);
        for (auto it = saldo.cbegin(); it != saldo.cend(); ++it)
            QVERIFY2(it.value() == 0, qPrintable(it.key()));
        // The amount due of the same invoices, in øre, so that it can be compared exactly with the
        // sum from the file.
        const qint64 fakturert = std::llround(
            read(T("select sum(or_sum_inkl_mva + or_sum_oreavr) from ordre "
                   "where or_fakturanr > 0 and or_status = 5")).toDouble() * 100);
        QCOMPARE(kunder, fakturert);
    }

    // And to Pelo9: lines of 191 characters, the customer lines first, the run's postings
    // summed after them; debit and credit agree to the øre, the customer lines to the
    // invoices' totals.
    void accountingExportToPelo9()
    {
        prompt->clear();
        QTemporaryDir eksport;
        const QString fil = eksport.filePath(T("pelo9.txt"));
        const QDate fra = read(T("select min(or_fakturadato)::date from ordre where "
                                 "or_fakturanr > 0 and or_status = 5")).toDate();
        QVERIFY(fra.isValid());
        prompt->onDialog(T("frmPelo9"), [&](QDialog &d) {
            dialogs << d.objectName();
            d.show();
            child<QLineEdit>(&d, "ExportFilEdit")->setText(fil);
            child<QRadioButton>(&d, "FakturaRG_1")->setChecked(true);
            child<QDateEdit>(&d, "FakturaFraDato3")->setDate(fra);
            child<QDateEdit>(&d, "FakturaTilDato3")->setDate(platform::ShopClock::today());
            child<QCheckBox>(&d, "cbFakturajournal")->setChecked(false);
            // The ledger accounts of the page "Konto oppsett", which the new shop has not
            // set yet.
            const std::pair<const char *, const char *> kontoer[] = {
                {"edDebitorHbok", "1500"},
                {"edKasseHbok", "1900"},
                {"edKortHbok", "1920"},
                {"edOreavrundingHbok", "3990"},
                {"dbeStdKontoPliktig", "3000"},
                {"dbeStdKontoFritt", "3100"},
                {"edPliktigVerkstedMateriellHbok", "3600"},
                {"edFrittVerkstedMateriellHbok", "3610"},
                {"edPliktigFraktHbok", "3700"},
                {"edFrittFraktHbok", "3710"},
                {"edPliktigRabattHbok", "3800"},
                {"edFrittRabattHbok", "3810"}};
            // The accounts are filled in from the table above by the fields' object names. A
            // misspelt name stops the run in child().
            for (const auto &[navn, konto] : kontoer)
                child<QLineEdit>(&d, navn)->setText(QString::fromLatin1(konto));
            QPushButton *b = child<QPushButton>(&d, "btnPelo9");
            if (!b->isEnabled())
                return int(QDialog::Rejected);
            QTest::mouseClick(b, Qt::LeftButton);
            return d.result();
        });
        prompt->answer(Button::Ok);
        prompt->answer(Button::No);
        prompt->answer(Button::No);
        act("actiEksportTilPelo9")->trigger();
        const int antall = read(T("select count(*) from ordre where or_fakturanr > 0 and "
                                  "or_status = 5")).toInt();
        QVERIFY2(prompt->texts().value(0) == T("Det er eksportert %1 fakturaer").arg(antall),
                 qPrintable(shown()));
        QVERIFY(!frmPelo9);
        QFile f(fil);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray innhold = f.readAll();
        QVERIFY(innhold.endsWith("\r\n"));
        QCOMPARE(innhold.count('\n'), innhold.count("\r\n"));
        qint64 saldo = 0, kunder = 0;
        QSet<QString> fakturaer;
        for (const QString &linje :
             QString::fromLatin1(innhold).split(T("\r\n"), Qt::SkipEmptyParts)) {
            // Each line has a fixed width, and the positions read below depend on it.
            QCOMPARE(linje.size(), 191);
            // The debit group at 24-42, the credit group at 43-61, the amount at 77-86.
            const bool debet = linje.mid(42, 19) == T("0000000000 00000000");
            // Exactly one of the two groups may be filled: a debit line must have a debit group
            // that is not all zeros, and a credit line one that is.
            QVERIFY2(debet != (linje.mid(23, 19) == T("0000000000 00000000")),
                     qPrintable(linje));
            // The amount stands in øre without a decimal sign, so it is read as a whole number:
            // 0000293800 is 2938.00.
            const qint64 ore = linje.mid(76, 10).toLongLong();
            saldo += debet ? ore : -ore;
            // A line belongs to a customer when the first five positions of either group are not
            // all zeros.
            const bool kunde = linje.mid(23, 5) != T("00000") || linje.mid(42, 5) != T("00000");
            // Positions 5 to 9 identify the invoice. Only its first customer line counts towards
            // the total, so further customer lines for the same invoice do not change the sum.
            if (kunde && !fakturaer.contains(linje.mid(4, 5))) {
                fakturaer.insert(linje.mid(4, 5));
                kunder += debet ? ore : -ore;
            }
        }
        // Balanced over the whole file and not per voucher as in the other export, because the
        // postings are summed for the run.
        QCOMPARE(saldo, 0);
        QCOMPARE(fakturaer.size(), antall);
        const qint64 fakturert = std::llround(
            read(T("select sum(or_sum_inkl_mva + or_sum_oreavr) from ordre "
                   "where or_fakturanr > 0 and or_status = 5")).toDouble() * 100);
        QCOMPARE(kunder, fakturert);
    }

    // A new order starts in the vehicle selection: the clerk types a number the register
    // does not know and is offered to enter the car by hand.
    void newOrderStartsInTheVehicleSelection()
    {
        prompt->clear();
        // Focus moves only inside the active window; the export's dialog was the last one.
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        act("actiOrdre")->trigger();
        act("actiNewOrder")->trigger();
        QVERIFY(frmVelgRomnes && frmVelgRomnes->isVisible());
        QCOMPARE(main->ActiveGenericWindow(), static_cast<TfrmGeneric *>(frmVelgRomnes));
        // The focus may arrive a little later than the window, so this waits for it. The keys go
        // to the box directly, but a clerk would type wherever the focus is.
        QTRY_VERIFY(frmVelgRomnes->cbRegnr()->lineEdit()->hasFocus());
        // Ready before typing starts, as the lookup runs while the keys are coming in and no
        // button is pressed for it.
        prompt->answer(Button::No);
        QTest::keyClicks(frmVelgRomnes->cbRegnr()->lineEdit(), T("zz98765"));
        // Typed in small letters and shown in capitals. The question below also has the number in
        // capitals.
        QCOMPARE(frmVelgRomnes->cbRegnr()->currentText(), T("ZZ98765"));
        QCOMPARE(shown(), T("Ingen bil ble funnet på reg nr. ZZ98765, vil du legge inn en "
                            "registrering på denne bilen manuelt?"));
        QCOMPARE(frmVelgRomnes->cbRegnrTag, -1);
        grab(main.get(), "velg_bil");
        prompt->clear();
        // Back to the order, which is still being typed.
        act("actiOrdre")->trigger();
        QCOMPARE(main->ActiveGenericWindow(), static_cast<TfrmGeneric *>(frmOrdre));
        // The new order is given up, so no unfinished one is left for the next slot.
        act("actiCancel")->trigger();
    }

    // In the Dekk working mode a new order starts in the tyre selection: the car's size
    // from the register, the shop's tyres of that size, and the chosen one into the order.
    void tyreSelectionPutsATyreIntoTheOrder()
    {
        prompt->clear();
        // The test data for the selection: a type approval with tyre size 205/55R16, the car
        // DK12345 that refers to it, and one tyre article of that size with 8 in the shop's own
        // department. "on conflict" keeps rows that are already there, and sets the stock to 8 in
        // any case.
        Maindatamodule->dbMain->execScript(T(R"(
insert into motorvogndb.typegodkjenning (tg_id, tg_merkekode, tg_modellnavn, tg_stddekkforan,
  tg_stddekkbak, tg_minhastforan, tg_minliforan, tg_minlibak) values
  ('TGDK1', 77, 'GOLF', '205/55R16', '205/55R16', 'V', '91', '91');
insert into motorvogndb.motorvogn (mv_regnr, mv_understellsnr, mv_reg1gang, mv_regaar, mv_tg_id)
  values ('DK12345', 'WVWZZZ1K', 20150101, 2015, 'TGDK1');
insert into varegruppe (vg_id, vg_navn) values (920, 'Sommerdekk') on conflict do nothing;
insert into leverandor (le_id, le_navn) values (920, 'Dekkgrossisten AS') on conflict do nothing;
insert into vare (va_id, va_navn, va_vg_id, va_le_id, va_lagerstyres, va_enhet, va_prisut,
  va_prisinn, va_stdpris_ut, va_aktiv) values
  ('ZZDEKK-2055516', 'MICHELIN PRIMACY 4 205/55R16 91V', 920, 920, 1, 'STK', 1000, 620, 1190, 1);
insert into dekk (de_va_id, de_sommer, de_vinter, de_bredde, de_profil, de_hoyde, de_dimensjon,
  de_loadindex, de_hastighet, de_pris, de_plyrating, de_monster) values
  ('ZZDEKK-2055516', 1, 0, 205, 55, 16, '205/55-16', '91', 'V', 0, 0, 'PRIMACY 4');
insert into beholdning (bh_va_id, bh_av_ku_id, bh_antall)
  select 'ZZDEKK-2055516', in_av_ku_id, 8 from innstill
  on conflict (bh_va_id, bh_av_ku_id) do update set bh_antall = excluded.bh_antall;
)"));
        // Remembered before the mode is changed, so the guard below puts back what was there and
        // not a fixed value.
        const bool standard = Driftsmodus().StandardInstalled;
        // The order on the screen, if there is one, so the window can be returned to it at the
        // end. An empty QVariant means there is nothing to return to.
        const QVariant forrige =
            OrdreDataModule->tblOrdre->isActive() && !OrdreDataModule->tblOrdre->isEmpty()
                ? OrdreDataModule->tblOrdre->fieldByName(T("OR_ID")).value()
                : QVariant();
        Driftsmodus().StandardInstalled = false;
        Driftsmodus().DekkInstalled = true;
        // Restores the mode on every way out, also when a check fails and returns early. The value
        // is copied into the guard.
        const auto tilbake = qScopeGuard([standard] {
            Driftsmodus().StandardInstalled = standard;
            Driftsmodus().DekkInstalled = false;
        });
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        act("actiOrdre")->trigger();
        act("actiNewOrder")->trigger();
        QVERIFY(frmVelgDekk && frmVelgDekk->isVisible());
        QCOMPARE(main->ActiveGenericWindow(), static_cast<TfrmGeneric *>(frmVelgDekk));
        TfrmVelgDekk &w = *frmVelgDekk;
        QTRY_VERIFY(w.cbRegnr()->lineEdit()->hasFocus());
        QTest::keyClicks(w.cbRegnr()->lineEdit(), T("dk12345"));
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        // The boxes are filled from the register: 205/55R16 gives width 205, profile 55 and height
        // 16, and the speed class V comes from the same row.
        QCOMPARE(w.cbWidth()->currentText(), T("205"));
        QCOMPARE(w.cbProfile()->currentText(), T("55"));
        QCOMPARE(w.cbHeight()->currentText(), T("16"));
        QCOMPARE(w.cbSpeed()->currentText(), T("V"));
        // Just the one tyre fits the car's size.
        QCOMPARE(w.dbgDekkNy()->rowsLoaded(), 1);
        QVERIFY(w.qryDekk->locate(T("de_va_id"), T("ZZDEKK-2055516")));
        QCOMPARE(w.qryDekk->fieldByName(T("BH_ANTALL")).asFloat(), 8.0);
        // The sales price of 1000 with 25 per cent VAT; the article gives no discount here.
        QCOMPARE(w.qryDekk->fieldByName(T("PrisInklMvaEtterRabatt")).asFloat(), 1250.0);
        // The tyre has the size the car is approved for, so its rolling circumference does not
        // deviate.
        QCOMPARE(w.qryDekk->fieldByName(T("RulleomkretsAvvik")).asFloat(), 0.0);
        grab(main.get(), "velg_dekk");
        QVERIFY(w.btnVelgDekk()->isEnabled());
        w.btnVelgDekk()->click();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        // A car without a known owner: the order's customer picker is open for the clerk.
        QWidget *velgKunde = QApplication::activePopupWidget();
        QVERIFY(velgKunde && velgKunde->inherits("TfrmVelgOrdrekunde"));
        velgKunde->close();
        QCOMPARE(main->ActiveGenericWindow(), static_cast<TfrmGeneric *>(frmOrdre));
        platform::Query &l = *OrdreDataModule->qryOrdrelinje;
        QVERIFY(l.locate(T("OL_VA_ID"), T("ZZDEKK-2055516")));
        QCOMPARE(l.fieldByName(T("OL_LEVERT")).asFloat(), 1.0);
        // The line carries the price without VAT, 1000, while the selection showed 1250.
        QCOMPARE(l.fieldByName(T("OL_PRIS")).asFloat(), 1000.0);
        QCOMPARE(OrdreDataModule->tblOrdre->fieldByName(T("OR_BILREGNR")).asString(),
                 T("DK12345"));
        // In this mode the new record is an order at once, status 2, and not a quote as in the
        // standard mode.
        QCOMPARE(OrdreDataModule->tblOrdre->fieldByName(T("OR_STATUS")).asInteger(), 2);
        grab(main.get(), "ordre_med_dekk");
        // The order is kept; the next new order starts from an empty tyre selection.
        act("actiPost")->trigger();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        act("actiNewOrder")->trigger();
        QVERIFY(frmVelgDekk->isVisible());
        // The registration number, the list and the sizes of the previous car must be gone, or the
        // next customer would be offered tyres for the wrong car.
        QVERIFY(w.cbRegnr()->currentText().isEmpty());
        QVERIFY(!w.qryDekk->isActive());
        QCOMPARE(w.cbWidth()->currentIndex(), -1);
        act("actiOrdre")->trigger();
        act("actiCancel")->trigger();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        // The day goes on with the order it had, and the customer picker closed.
        while (QWidget *p = QApplication::activePopupWidget())
            p->close();
        // Goes back to the order from before the slot, since later slots may take over the order
        // on the screen.
        if (forrige.isValid())
            OrdreDataModule->LocateOrder(T("OR_ID"), forrige.toInt());
        // Back in the Standard mode the parts catalogue is the vehicle selection.
        delete frmVelgDekk;
    }

    // With the parts catalogue switched on, the clerk lists the car's parts and labour
    // times, picks one of each and moves them into a new order.
    void catalogueItemsGoIntoAnOrder()
    {
        prompt->clear();
        // The HTTP client takes its certificate authority from the registry. With the test's own
        // authority there, it accepts the certificate of the local server below.
        platform::Registry().writeString(
            QString::fromLatin1(platform::net::HttpClient::CaFileKey),
            QString::fromLatin1(platform::net::HttpClient::CaFileName),
            testsupport::TestCa::trusted().caFile());
        // An article from the shop's own register, so that the part in the catalogue answer is one
        // the order can hold. Its number must consist of letters and digits alone, as it goes into
        // a semicolon-separated answer.
        const QString del = read(T("select va_id from vare where va_prisut > 0 and va_id ~ "
                                   "'^[A-Za-z0-9]+$' order by va_id limit 1"))
                                .toString();
        // A second article, different from the first, so that the part and the labour can be told
        // apart in the order.
        const QString arbeid = read(T("select va_id from vare where va_prisut > 0 and va_id <> '") +
                                    del + T("' order by va_id limit 1"))
                                   .toString();
        QVERIFY(!del.isEmpty() && !arbeid.isEmpty());
        testsupport::HttpsFake gateway;
        // One catalogue row of 23 fields, empty except for three: a group, a name and, in field 6,
        // the shop's article number.
        QStringList f;
        for (int i = 0; i < 23; ++i)
            f << QString();
        f[1] = T("filter");
        f[3] = T("Katalogdel");
        f[6] = del;
        gateway.answer("GET", T("/getregnr.asp"),
                       testsupport::FakeResponse::text(200, f.join(QLatin1Char(';')).toUtf8(),
                                                       "text/plain"));
        // An empty answer for this request, which the window has to cope with, so the list holds
        // just the part from the first answer.
        gateway.answer("GET", T("/gettecdocnr.asp"),
                       testsupport::FakeResponse::text(200, "", "text/plain"));
        // One labour time. The "1,5" in it is written with a decimal comma and must come out as a
        // quantity of 1.5 on the order line.
        gateway.answer("GET", T("/getarbtiderregnr_redir.asp"),
                       testsupport::FakeResponse::text(
                           200, "x;y;v70;1,5;12;3;7;BREMSER;Skiver;skiver foran;Alt;Jobb\r\n",
                           "text/plain"));
        // Points the catalogue at the local server. The settings are read again afterwards,
        // because the program works on values it has loaded earlier.
        Maindatamodule->dbMain->exec(T("update innstill set in_tecdoc_url = :u"),
                                     {{T("u"), gateway.url(T("/"))}});
        Maindatamodule->LesInnstill();
        Maindatamodule->bNewSearchEngineRomnes = true;
        // An existing selection window was made before the catalogue was switched on. Deleting it
        // makes the next action build a new one.
        delete frmVelgRomnes;
        act("actiVelgRomes")->trigger();
        QVERIFY(frmVelgRomnes && frmVelgRomnes->isVisible());
        TfrmVelgRomnes &w = *frmVelgRomnes;
        prompt->answer(Button::No);
        QTest::keyClicks(w.cbRegnr()->lineEdit(), T("zz98765"));
        w.pgcTecdoc()->setCurrentIndex(TfrmVelgRomnes::tsRomnesDeler);
        QCOMPARE(w.dbgDeler()->rowsLoaded(), 1);
        // The row's key is not known beforehand, so the one row's key is taken from the grid
        // itself.
        QVERIFY(w.dbgDeler()->selectKey(w.dbgDeler()->keys().first()));
        // A shop without a labour article names one when the first item is priced.
        int navngitt = 0;
        // The dialog comes in the middle of pricing an item and asks for the labour article. Its
        // handler therefore stands ready before the first item is chosen.
        prompt->onDialog(T("frmVelgMonteringsVare"), [&](QDialog &d) {
            ++navngitt;
            d.findChild<QLineEdit *>(T("dbedMO_VA_ID"))->setText(arbeid);
            d.findChild<QPushButton *>(T("btnOK"))->click();
            return d.result();
        });
        auto *velg = w.findChild<QPushButton *>(T("btnVelg"));
        QVERIFY(velg->isEnabled());
        velg->click();
        w.pgcTecdoc()->setCurrentIndex(TfrmVelgRomnes::tsArbeidstider);
        QCOMPARE(w.dbgArbTider()->rowsLoaded(), 1);
        QVERIFY(w.dbgArbTider()->selectKey(w.dbgArbTider()->keys().first()));
        velg->click();
        // One part and one labour time have been picked, from two different pages, and both are
        // kept side by side until they are moved.
        QCOMPARE(w.dxmemSelected->recordCount(), 2);
        QVERIFY(read(T("select count(*) from monteringsvare")).toInt() >= 1);
        grab(main.get(), "velg_bil_deler");
        w.findChild<QPushButton *>(T("bbtnLeggTilOrdre"))->click();
        QCOMPARE(main->ActiveGenericWindow(), static_cast<TfrmGeneric *>(frmOrdre));
        platform::Query &l = *OrdreDataModule->qryOrdrelinje;
        QCOMPARE(l.recordCount(), 2);
        QVERIFY(l.locate(T("OL_VA_ID"), del));
        QCOMPARE(l.fieldByName(T("OL_LEVERT")).asFloat(), 1.0);
        // The labour line carries the article named in the dialog, not anything from the
        // catalogue. It is read from the table so the check follows what was really stored.
        const QString mont = read(T("select mo_va_id from monteringsvare order by mo_nr limit 1")).toString();
        QVERIFY(l.locate(T("OL_VA_ID"), mont));
        // The 1,5 hours of the catalogue as a quantity.
        QCOMPARE(l.fieldByName(T("OL_LEVERT")).asFloat(), 1.5);
        grab(main.get(), "ordre_fra_katalog");
        // From here on the same dialog is turned down if it should appear again.
        prompt->onDialog(T("frmVelgMonteringsVare"), [](QDialog &) { return int(QDialog::Rejected); });
        // The clerk leaves the header's changes; the order and its lines are stored.
        prompt->answer(Button::Yes);
        // Cancels the order's header, for which the Yes is queued. The lines were checked before
        // this.
        act("actiCancel")->trigger();
        QVERIFY(!OrdreDataModule->tblOrdre->isEditing());
        // The switch, the address and the loaded settings go back, so later orders do not call a
        // server that has stopped.
        Maindatamodule->bNewSearchEngineRomnes = false;
        Maindatamodule->dbMain->exec(T("update innstill set in_tecdoc_url = null"));
        Maindatamodule->LesInnstill();
    }

    // The orders not invoiced, from the reports menu: every open quote and order of the
    // day is listed; Delete waits for rows, and "&Vis ordre" brings the order window.
    void openOrdersListFromTheReportsMenu()
    {
        prompt->clear();
        QAction *a = act("actiOrdreIkkeFakturert");
        QVERIFY(a->isEnabled());
        a->trigger();
        QVERIFY(frmOrdreIkkeFakturert && frmOrdreIkkeFakturert->isVisible());
        TfrmOrdreIkkeFakturert &w = *frmOrdreIkkeFakturert;
        // Takes the quotes into the list too; the count below therefore starts at status 1.
        w.cbVisTilbud()->click();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        // What the list should hold: quotes, orders and effectuated orders, without internal
        // invoices. The number depends on what earlier slots left, so it is counted and not
        // written down.
        const int open = read(T("select count(*) from ordre where or_status between 1 and 3 and "
                                "coalesce(or_internfaktura, 0) = 0"))
                             .toInt();
        QCOMPARE(w.dbgOrders()->model()->rowCount(), open);
        // Delete is enabled exactly when there is something to delete.
        QCOMPARE(act("actiDelete")->isEnabled(), open > 0);
        grab(main.get(), "ordrer_ikke_fakturert");
        if (open > 0) {
            w.btnVisOrdre()->click();
            QVERIFY(frmOrdre && frmOrdre->isVisible());
        }
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
    }

    // Kari clocks in and out on an open order from the "Stempling ansatt/ordre" button,
    // which the bar's right-click menu puts there; her hours go into the order's line of
    // her own labour article (numbered as she is).
    void timeClockOnAnOrderBooksTheHours()
    {
        prompt->clear();
        main->activateWindow();
        const QString anId =
            read(T("select an_id::text from ansatt where an_navn = 'Kari Mekaniker'")).toString();
        QVERIFY(!anId.isEmpty());
        act("actiVare")->trigger();
        QVERIFY(frmVare && frmVare->isVisible());
        Ui::frmVare &u = *frmVare->ui;
        act("actiInsert")->trigger();
        // The employee's id is used as the article number. That is how the time clock finds the
        // article and the price, 850, for her hours.
        type(u.dbedVa_Id, anId);
        type(u.dbeVarenavn, T("Arbeid Kari"));
        type(u.DBEdit5, T("0"));
        type(u.DBEdit6, T("850"));
        act("actiPost")->trigger();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));

        // The work order she works on.
        act("actiOrdre")->trigger();
        QVERIFY(frmOrdre && frmOrdre->isVisible());
        TfrmOrdre &w = *frmOrdre;
        act("actiNewOrder")->trigger();
        chooseCustomer(T("Ola Nordmann"));
        line(w, 0, T("BK-100"), 1);
        act("actiPost")->trigger();
        // Turns the quote into an order, so that it can be found among the orders to clock on.
        prompt->answer(Button::Yes);
        act("actiTilbutTilOrdre")->trigger();
        const QString orId = w.ui->dbtTilbudsnr->text();
        QCOMPARE(read(T("select or_status from ordre where or_id = %1").arg(orId)).toInt(), 2);
        // The clock's list is keyed by the order number, not by or_id, so both are kept.
        const QString ordrenr =
            read(T("select or_ordrenummer::text from ordre where or_id = %1").arg(orId)).toString();
        QVERIFY(!ordrenr.isEmpty());
        prompt->clear();

        QToolBar *bar = child<QToolBar>(main.get(), "bmMainButtons");
        Q_EMIT bar->customContextMenuRequested(QPoint(5, 5));
        auto *menu = bar->findChild<QMenu *>(T("pmTilleggsknapper"));
        QAction *item = menu->findChild<QAction *>(T("pmiactiStempling"));
        QVERIFY(item);
        item->trigger();
        menu->hide();
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(act("actiStempling")));
        QVERIFY(button);

        QString ordre;
        bool vist = false;
        prompt->onDialog(T("frmStempling"), [&](QDialog &d) {
            dialogs << d.objectName();
            vist = true;
            d.show();
            auto *s = static_cast<TfrmStempling *>(&d);
            // The server's clock, held by the test: in at 08:00, out at 08:45.
            QDateTime klokke(QDate(2027, 3, 1), QTime(8, 0));
            s->Regler().ServerTid = [&klokke] {
                const QDateTime t = klokke;
                klokke = klokke.addSecs(45 * 60);
                return t;
            };
            auto *ansatt = child<QComboBox>(&d, "lcAnsatt");
            auto *ordrer = child<QComboBox>(&d, "lcOrdre");
            // With no open order there is nothing to clock on. The dialog is closed, ordre stays
            // empty, and the check below tells why.
            if (ordrer->count() == 0)
                return int(QDialog::Rejected);
            ansatt->setCurrentIndex(ansatt->findText(T("Kari Mekaniker")));
            // Chosen by the number stored behind the item, so the item's text can change freely.
            ordrer->setCurrentIndex(ordrer->findData(ordrenr.toInt()));
            ordre = ordrer->currentData().toString();
            grab(&d, "stempling_valgt");
            child<QPushButton>(&d, "btnInn")->click();
            // The employee is chosen again after each stamp, so the buttons and the picture show
            // her new state.
            ansatt->setCurrentIndex(ansatt->findText(T("Kari Mekaniker")));
            grab(&d, "stempling_inne");
            child<QPushButton>(&d, "btnUt")->click();
            ansatt->setCurrentIndex(ansatt->findText(T("Kari Mekaniker")));
            grab(&d, "stempling_ute");
            child<QPushButton>(&d, "btnLukk")->click();
            return d.result();
        });
        button->click();
        QVERIFY(vist);
        QVERIFY2(!ordre.isEmpty(), "no open order to clock on");
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        // 45 minutes are 0.75 hours, which stand both as ordered and as delivered, at the 850 of
        // her own article.
        QCOMPARE(read(T("select concat_ws('|', ol_bestilt, ol_levert, ol_pris) from ordrelinje ol "
                        "join ordre o on o.or_id = ol.ol_or_id where o.or_ordrenummer = %1 "
                        "and ol.ol_va_id = '%2'")
                          .arg(ordre, anId))
                     .toString(),
                 T("0.75|0.75|850"));
        // One stamp, closed and marked as carried over to the order. A second row would mean that
        // clocking out had made a stamp of its own.
        QCOMPARE(read(T("select count(*) from stempling where st_an_id = %1 and st_oppdatert = 1 "
                        "and st_stopp is not null")
                          .arg(anId))
                     .toInt(),
                 1);
    }

    // Kari clocks in on the touch clock from the routines menu's time-clock item, typing
    // her number and her labour article, and finishes the day there.
    void touchClockFromTheRoutinesMenu()
    {
        prompt->clear();
        main->activateWindow();
        const QString anId =
            read(T("select an_id::text from ansatt where an_navn = 'Kari Mekaniker'")).toString();
        auto *rutiner = main->findChild<QMenu *>(T("mmiRutiner"));
        QVERIFY(rutiner);
        QAction *item = nullptr;
        for (QAction *a : rutiner->actions())
            if (a->objectName() == T("dxbbStemplingTouchOrdre"))
                item = a;
        QVERIFY(item);
        QVERIFY(item->isEnabled());
        bool vist = false;
        QString navn, jobb;
        prompt->onDialog(T("frmStemplingNy"), [&](QDialog &d) {
            dialogs << d.objectName();
            vist = true;
            auto &s = static_cast<TfrmStemplingNy &>(d);
            // The clock stands still at 07:30 until it is set to 15:30 below, so it does not
            // matter how often it is asked. The day is the one after the previous slot's, which
            // keeps the two slots' stamps apart.
            s.Regler().ServerTid = [] { return QDateTime(QDate(2027, 3, 2), QTime(7, 30)); };
            d.show();
            // type() also ends the editing, and that is when the name belonging to the number is
            // looked up. It is read right afterwards.
            type(s.ui->edAnsatt, anId);
            navn = s.ui->lAnsatt->text();
            type(s.ui->edJobb, anId);
            jobb = s.ui->lJobb->text();
            grab(&d, "stemplingny_valgt");
            s.ui->btnStempleInn->click();
            s.Regler().ServerTid = [] { return QDateTime(QDate(2027, 3, 2), QTime(15, 30)); };
            grab(&d, "stemplingny_inne");
            // Her number is typed again, as the clock is made for several people in turn.
            type(s.ui->edAnsatt, anId);
            s.ui->btnFerdigForDagen->click();
            // The touch clock stays open after a stamp and has to be closed explicitly.
            d.reject();
            return int(QDialog::Rejected);
        });
        QStringList sporsmal;
        prompt->onDialog(T("frmConfirmDialog"), [&](QDialog &d) {
            // The text of both controls is joined, so the check does not depend on which of them
            // the dialog uses for the message.
            sporsmal << static_cast<TfrmConfirmDialog &>(d).ui->mMessage->toPlainText() +
                            static_cast<TfrmConfirmDialog &>(d).ui->lblMessage->text();
            return int(QDialog::Accepted);
        });
        item->trigger();
        QVERIFY(vist);
        QCOMPARE(sporsmal.size(), 1);
        QVERIFY2(sporsmal.at(0).contains(T("Vil du stemple ut Kari Mekaniker for dagen?")),
                 qPrintable(sporsmal.at(0)));
        QCOMPARE(navn, T("Kari Mekaniker"));
        QCOMPARE(jobb, T("Arbeid Kari"));
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        // The day's stamp, found by employee and start time. It carries -1 in place of an order
        // id, since she typed an article and not an order, and it ends at 15:30.
        QCOMPARE(read(T("select concat_ws('|', st_or_id, st_type_id, st_stopp) from stempling "
                        "where st_an_id = %1 and st_start = '2027-03-02 07:30'")
                         .arg(anId))
                     .toString(),
                 T("-1|0|2027-03-02 15:30:00"));
    }

    // The manager prints what the time clock recorded that day from " Ra&pporter " →
    // "Rapporter fra stempling": Kari's hours per week, and the personnel list.
    void timeClockReportsShowTheDay()
    {
        prompt->clear();
        main->activateWindow();
        auto *menu = main->findChild<QMenu *>(T("mmiRapporter"));
        QVERIFY(menu);
        QCOMPARE(menu->title(), T(" Ra&pporter "));
        QAction *item = nullptr;
        for (QAction *a : menu->actions())
            if (a->text() == T("Rapporter fra stempling"))
                item = a;
        QVERIFY(item);
        // The day of the stamps on the order. The touch clock's stamps lie one day later, outside
        // the period, and would change the sum of 0,75 if they were included.
        const QDate dag(2027, 3, 1);
        // Two reports through the same steps: the radio button that selects the report, the name
        // for pictures and PDF, and a text that must be in it.
        for (const auto &[rapport, navn, har] :
             {std::tuple{"rbRapport0", "stempling_rapport", "Sum: Kari Mekaniker"},
              std::tuple{"rbRapport3", "stempling_personalliste", "08:00"}}) {
            bool vist = false;
            prompt->onDialog(T("frmStemplingRappUtv"), [&](QDialog &d) {
                dialogs << d.objectName();
                vist = true;
                d.show();
                child<QDateEdit>(&d, "deFra")->setDate(dag);
                child<QDateEdit>(&d, "deTil")->setDate(dag);
                child<QRadioButton>(&d, rapport)->click();
                // The joined name lives until the end of this statement, which is long enough
                // since grab() uses it before returning.
                grab(&d, QByteArray(navn).append("_utvalg").constData());
                child<QPushButton>(&d, "btnOK")->click();
                return d.result();
            });
            item->trigger();
            QVERIFY(vist);
            QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
            TfrmCustomPreview *preview = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<TfrmCustomPreview *>(w); p && p->isVisible())
                    preview = p;
            QVERIFY2(preview, qPrintable(shown()));
            const QString pdf = QDir(pictures).filePath(T(navn) + T(".pdf"));
            preview->pages().exportPdf(pdf);
            const QString text = testsupport::pdfToText(pdf);
            // Closed before the next round, which would otherwise find this preview as the visible
            // one.
            preview->close();
            QVERIFY2(text.contains(T("Kari Mekaniker")), qPrintable(text));
            QVERIFY2(text.contains(T(har)), qPrintable(text));
            // The weekly report must give 0,75 hours as the sum, with a decimal comma, and the
            // personnel list the date with the times 08:00 and 08:45.
            if (QLatin1String(rapport) == QLatin1String("rbRapport0"))
                QVERIFY2(text.contains(QRegularExpression(T("Sum: Kari Mekaniker\\s+0,75"))),
                         qPrintable(text));
            else
                QVERIFY2(text.contains(QRegularExpression(T("01.03.2027\\s+Kari Mekaniker.*08:00\\s+08:45"))),
                         qPrintable(text));
        }
    }

    // The workshop's service checklist on an order for a car, from the order window's
    // "Service skjema": the shop's template is copied, ticked and printed, and the next
    // service is booked as a service quote in the appointment book.
    void serviceChecklistBooksTheNextService()
    {
        prompt->clear();
        main->activateWindow();
        act("actiOrdre")->trigger();
        act("actiNewOrder")->trigger();
        // A new order may start in the vehicle selection. In that case the order window is brought
        // back, and from there on both ways are alike.
        if (frmVelgRomnes && frmVelgRomnes->isVisible())
            act("actiOrdre")->trigger();
        QVERIFY(frmOrdre && frmOrdre->isVisible());
        TfrmOrdre &w = *frmOrdre;
        chooseCustomer(T("Ola Nordmann"));
        // The register does not know this car, so the offer to enter it by hand is declined. The
        // order keeps the number all the same, which the service form needs.
        prompt->answer(Button::No); // no manual registration of the unknown car
        type(w.ui->dbedKundensRef->lineEdit(), T("SV12345"));
        prompt->clear();
        line(w, 0, T("BK-100"), 1);
        act("actiPost")->trigger();
        const QString orId = w.ui->dbtTilbudsnr->text();
        QVERIFY(!orId.isEmpty());
        // Whether a new order starts as a quote or as an order depends on the mode. It is turned
        // into an order only when it is a quote.
        if (read(T("select or_status from ordre where or_id = %1").arg(orId)).toInt() == 1) {
            prompt->answer(Button::Yes);
            act("actiTilbutTilOrdre")->trigger();
        }
        QCOMPARE(read(T("select or_status from ordre where or_id = %1").arg(orId)).toInt(), 2);
        prompt->clear();

        auto *knapp = child<QToolButton>(&w, "btnServiceMolvex");
        QVERIFY(knapp->isVisibleTo(&w));
        QCOMPARE(knapp->toolTip(), T("Service skjema"));
        // A date well ahead, kept in a variable because the same day is looked for in the
        // appointment book at the end.
        const QDate neste = QDate::currentDate().addMonths(11);
        int punkter = 0;
        bool booket = false;
        prompt->onDialog(T("frmServiceSvendsen"), [&](QDialog &d) {
            dialogs << d.objectName();
            auto &s = static_cast<TfrmServiceSvendsen &>(d);
            d.show();
            punkter = s.ui->dbgServiceLinjer->model()->rowCount();
            // The first point is not in order, with a remark.
            QAbstractItemModel *m = s.ui->dbgServiceLinjer->model();
            // Column 1 is the tick and column 2 the remark. The first row is the point "Lys",
            // which the query below looks up by name.
            m->setData(m->index(0, 1), Qt::Unchecked, Qt::CheckStateRole);
            m->setData(m->index(0, 2), T("Pære bak venstre skiftet"));
            s.ui->memSH_MERKNAD->setFocus();
            QTest::keyClicks(s.ui->memSH_MERKNAD, T("Bremseskiver bør skiftes neste gang"));
            grab(&d, "serviceskjema");
            // The print dialog opens from the button pressed next, inside this handler, so its own
            // handler is registered here.
            printDialogPrints();
            s.ui->cxButton3->click();
            prompt->answer(Button::Yes);
            // The calendar is prepared as if it had been opened, and the click on the day is then
            // sent by its signal.
            s.NesteServiceDatoPopup();
            Q_EMIT s.ui->NesteServiceDatoMolvex->calendarWidget()->clicked(neste);
            // The booking may come after the signal has returned, so the database is asked
            // repeatedly until the service quote, status 0, is there or the time runs out.
            booket = QTest::qWaitFor([&] {
                return read(T("select count(*) from ordre where or_status = 0 and "
                              "or_bilregnr = 'SV12345'"))
                           .toInt() == 1;
            });
            s.ui->cxButton4->click();
            d.hide();
            return d.result();
        });
        const int utskrifter = printer.texts.size();
        knapp->click();
        QVERIFY2(dialogs.contains(T("frmServiceSvendsen")), qPrintable(shown()));
        QCOMPARE(punkter, 20);
        QVERIFY2(booket, qPrintable(shown()));
        // A subquery that finds this order's checklist. It is placed into the queries below
        // instead of a number.
        const QString hode = T("(select sh_id from service_hode where sh_or_id = %1)").arg(orId);
        QCOMPARE(read(T("select count(*) from service_linjer where sl_sh_id = ") + hode).toInt(),
                 20);
        // Status 0 for the point that was unticked, together with its remark.
        QCOMPARE(read(T("select sl_status || ':' || sl_merknad from service_linjer where "
                        "sl_sh_id = %1 and sl_servicepunkt = 'Lys'")
                          .arg(hode))
                     .toString(),
                 T("0:Pære bak venstre skiftet"));
        QCOMPARE(read(T("select sh_merknad from service_hode where sh_or_id = %1").arg(orId))
                     .toString(),
                 T("Bremseskiver bør skiftes neste gang"));
        // Exactly one form was printed, counted from before the window was opened.
        QVERIFY2(printer.texts.size() == utskrifter + 1, qPrintable(shown()));
        const QString skjema = printer.texts.last();
        QVERIFY2(skjema.contains(T("SERVICESKJEMA")), qPrintable(skjema));
        QVERIFY2(skjema.contains(T("SV12345")), qPrintable(skjema));
        QVERIFY2(skjema.contains(T("Vindusvisker / spyler")), qPrintable(skjema));
        QVERIFY2(skjema.contains(T("Pære bak venstre skiftet")), qPrintable(skjema));
        // The appointment belongs to the service quote and lies on the chosen day.
        QCOMPARE(read(T("select ab_fra::date from avtalebok, ordre where ab_or_id = or_id and "
                        "or_status = 0 and or_bilregnr = 'SV12345'"))
                     .toDate(),
                 neste);
        QVERIFY2(prompt->texts().contains(T("Du har krysste av for at kunden vil ha innkalling "
                                            "til neste service. Det blir da opprettet et "
                                            "servicetilbud på angitt dato, eller eventuell "
                                            "eksisterende servicetilbud blir flyttet til "
                                            "angitt dato.")),
                 qPrintable(shown()));
    }

    // Ctrl+B docks the purchase orders on the new shop's empty list; an order to the
    // supplier with two articles picked in the article search is saved with its numbers
    // from the counters, and prints on the default form, its lines by article.
    void purchaseOrderFromCtrlB()
    {
        prompt->clear();
        main->activateWindow();
        QAction *b = act("actiBestilling");
        QCOMPARE(b->shortcut(), QKeySequence(QStringLiteral("Ctrl+B")));
        b->trigger();
        QVERIFY(frmBestilling && frmBestilling->isVisible());
        platform::Table *hode = BestillingDataModule->tblBestilling;
        QVERIFY(hode->isActive() && hode->isEmpty());
        act("actiInsert")->trigger();
        QCOMPARE(hode->state(), platform::DatasetState::Insert);
        choose(child<QComboBox>(frmBestilling, "dblcLeverandor"), T("Bildeler Engros AS"));
        auto *grid = child<QTableView>(frmBestilling, "dbgBestillingLinje");
        // Prepares the article search for one number. The action that opens the search is
        // triggered afterwards, so this is called once per line.
        auto pick = [this](const char *nr) {
            prompt->onDialog(QStringLiteral("frmVareSok"), [nr](QDialog &d) {
                d.show();
                d.findChild<QLineEdit *>(QStringLiteral("edVarenummer"))
                    ->setText(QString::fromLatin1(nr));
                auto *ok = d.findChild<QPushButton *>(QStringLiteral("bbtnOK"));
                ok->click();
                ok->click();
                return d.result();
            });
        };
        // Into the lines: the order is stored and its first line starts.
        grid->setFocus();
        // The first line appears when the focus has moved, so the count is waited for.
        QTRY_COMPARE(BestillingDataModule->tblBestillinglinje->rowCount(), 1);
        // The header has left Insert, so it is already stored with an id the lines can refer to.
        QCOMPARE(hode->state(), platform::DatasetState::Edit);
        pick("BK-100");
        act("actiFind")->trigger();
        // Column 4 holds the quantity; the article and the price came from the search.
        grid->model()->setData(grid->model()->index(0, 4), T("4"), Qt::EditRole);
        child<QToolButton>(frmBestilling, "btnNyLinje")->click();
        pick("ARB");
        act("actiFind")->trigger();
        grid->model()->setData(grid->model()->index(1, 4), T("2"), Qt::EditRole);
        act("actiPost")->trigger();
        grab(main.get(), "bestilling");
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        const QString beId = read(T("select max(be_id) from bestilling")).toString();
        QCOMPARE(read(T("select count(*) from bestilling b join leverandor l on l.le_id = "
                        "b.be_le_id where l.le_navn = 'Bildeler Engros AS' and be_status = 0"))
                     .toInt(),
                 1);
        // The price is the purchase price from the article window: 400 for the brake pads and 0
        // for the labour. The order by bl_id gives the lines as they were entered.
        QCOMPARE(read(T("select string_agg(bl_va_id || ':' || bl_bestilt || ':' || bl_pris, ',' "
                        "order by bl_id) from bestillinglinje where bl_be_id = %1")
                          .arg(beId))
                     .toString(),
                 T("BK-100:4:400,ARB:2:0"));
        // The counter holds the next free id, so one less must be the id just used. If the order
        // had taken its id in another way, the two would differ and a later order could collide.
        QCOMPARE(read(T("select li_nesteid - 1 from ledigid where li_navn = 'BE_ID'")).toString(),
                 beId);
        QCOMPARE(read(T("select li_nesteid - 1 from ledigid where li_navn = 'BL_ID'")).toInt(),
                 read(T("select max(bl_id) from bestillinglinje")).toInt());
        // 4 × 400 + 2 × 0 = 1600.
        QCOMPARE(frmBestilling->Bunntekst(1), T("TOTAL 1600,00"));

        // The print menu's "Bestilling" on the shop's default form.
        printDialogPrints();
        const int before = int(printer.texts.size());
        QVERIFY(act("barBtnBestilling")->isEnabled());
        act("barBtnBestilling")->trigger();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        QCOMPARE(int(printer.texts.size()), before + 1);
        const QString papir = printer.texts.last();
        QVERIFY2(papir.contains(T("BESTILLING")) && papir.contains(beId) &&
                     papir.contains(T("Bildeler Engros AS")) && papir.contains(T("1 600,00")),
                 qPrintable(papir));
        // On paper the lines are sorted by article, so ARB comes before BK-100, although BK-100
        // was entered first.
        QVERIFY2(papir.indexOf(T("ARB")) < papir.indexOf(T("BK-100")), qPrintable(papir));
    }

    // The goods of that order arrive: "Varemottak" presets every line as delivered and
    // saving books them; then Ctrl+E asks for a new goods receipt, which docks with the
    // focus in its lines, and "Oppdater beholdning" adds a free receipt to the stock.
    void goodsReceiptOfThePurchaseOrder()
    {
        prompt->clear();
        QVERIFY(frmBestilling);
        act("actiBestilling")->trigger();
        const QString beId = read(T("select max(be_id) from bestilling")).toString();
        // The stock of the brake pads over all departments. Only differences from a value taken
        // first are compared, so earlier sales do not matter.
        auto lager = [this] {
            return read(T("select coalesce(sum(bh_antall), 0) from beholdning where bh_va_id = "
                          "'BK-100'"))
                .toDouble();
        };
        const double foer = lager();
        auto *mottak = child<QPushButton>(frmBestilling, "sbtnMottak");
        QVERIFY(mottak->isEnabled());
        prompt->answer(platform::Button::Yes);
        mottak->click();
        QCOMPARE(prompt->texts(), QStringList{T("Har du fått varer fra Bildeler Engros AS")});
        QVERIFY(child<QLabel>(frmBestilling, "stMottakMessage")->isVisible());
        grab(main.get(), "varemottak_bestilling");
        // The button only fills in the delivered quantities. The stock changes when the order is
        // saved.
        QCOMPARE(lager(), foer);
        prompt->clear();
        act("actiPost")->trigger();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        // The four sets ordered are now in stock.
        QCOMPARE(lager(), foer + 4);
        // With all lines delivered, the purchase order has status 3 and no longer counts as being
        // on the way in the proposal of the next slot.
        QCOMPARE(read(T("select be_status from bestilling where be_id = %1").arg(beId)).toInt(), 3);

        QAction *e = act("actiVaremottak");
        QCOMPARE(e->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
        QVERIFY(e->isEnabled());
        prompt->answer(platform::Button::Yes);
        e->trigger();
        QCOMPARE(prompt->texts(), QStringList{T("Vil du opprette et nytt varemottak?")});
        QVERIFY(frmVareMottak && frmVareMottak->isVisible());
        auto *grid = child<QTableView>(frmVareMottak, "dbgTellelinjeNy");
        // The clerk can type at once, which is why the focus has to reach the lines without a
        // click.
        QTRY_VERIFY(grid->hasFocus());
        prompt->clear();
        // Column 0 takes the article number and column 5 the quantity.
        grid->model()->setData(grid->model()->index(0, 0), T("BK-100"), Qt::EditRole);
        grid->model()->setData(grid->model()->index(0, 5), T("2"), Qt::EditRole);
        grab(main.get(), "varemottak");
        auto *oppdater = child<QPushButton>(frmVareMottak, "btnOppdater");
        QCOMPARE(oppdater->text(), T("Oppdater beholdning"));
        oppdater->click();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        // The 4 from the purchase order and 2 from this free receipt.
        QCOMPARE(lager(), foer + 6);
        // The button is disabled once the receipt is booked, so the same goods cannot be added
        // twice.
        QVERIFY(!oppdater->isEnabled());
        QCOMPARE(child<QLabel>(frmVareMottak, "dbtVM_STATUS_TEKST")->text(), T("Oppdatert"));
    }

    // "Lag Bestillingsforslag" on a new order to the same supplier: the brake pads get a
    // minimum and a maximum from the order's line, and the proposal orders them up to
    // the maximum, counting what open orders still have on the way (the first order's
    // goods have arrived by now).
    void purchaseProposalFromCtrlB()
    {
        prompt->clear();
        QVERIFY(frmBestilling && frmBestilling->isVisible());
        platform::Table *linjer = BestillingDataModule->tblBestillinglinje;
        // The minimum and the maximum are set for the article of the current line, so the brake
        // pads' line is found first.
        QVERIFY(linjer->locate(QStringLiteral("BL_VA_ID"), T("BK-100")));
        prompt->answerInput(T("10"));
        // false asks for the minimum and true for the maximum. Both input boxes have the caption
        // "Antall", so the order of the queued answers decides.
        frmBestilling->MinMaksDblClick(false);
        prompt->answerInput(T("20"));
        frmBestilling->MinMaksDblClick(true);
        QVERIFY2(prompt->texts() == (QStringList{T("Antall"), T("Antall")}), qPrintable(shown()));
        prompt->clear();
        // Both limits are stored on the article itself, not on the purchase order.
        QCOMPARE(read(T("select va_minlager || '/' || va_makslager || '/' || va_lagerstyres from vare"
                        " where va_id = 'BK-100'"))
                     .toString(),
                 T("10/20/1"));
        // The pads come from this supplier: "Åpne vare" to the article, the supplier set.
        child<QAbstractButton>(frmBestilling, "btnAapneVare")->click();
        QVERIFY(frmVare && frmVare->isVisible());
        QCOMPARE(frmVare->ui->dbedVa_Id->text(), T("BK-100"));
        // The proposal is made for one supplier, so the article has to belong to this one to be
        // included.
        choose(frmVare->ui->DBLookupComboBox1, T("Bildeler Engros AS"));
        act("actiPost")->trigger();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        act("actiBestilling")->trigger();
        QVERIFY(frmBestilling->isVisible());
        act("actiInsert")->trigger();
        choose(child<QComboBox>(frmBestilling, "dblcLeverandor"), T("Bildeler Engros AS"));
        act("actiPost")->trigger();
        const QString beId = read(T("select max(be_id) from bestilling")).toString();
        QVERIFY(child<QPushButton>(frmBestilling, "btnForslag")->isVisible());
        prompt->onDialog(T("frmBestillingsforslag"), [](QDialog &d) {
            d.show();
            child<QPushButton>(&d, "btnOK")->click();
            return d.result();
        });
        prompt->answer(platform::Button::Yes);
        child<QPushButton>(frmBestilling, "btnForslag")->click();
        // The stock in the department the purchase order is for, not the total over all
        // departments.
        const double beholdning =
            read(T("select coalesce(sum(bh_antall), 0) from beholdning b join bestilling e on"
                   " e.be_av_ku_id = b.bh_av_ku_id where bh_va_id = 'BK-100' and be_id = %1")
                     .arg(beId))
                .toDouble();
        // What orders with status 2 or 3 still hold of the article. Quotes and invoiced orders are
        // left out.
        const double iOrdre =
            read(T("select coalesce(sum(ol_levert), 0) from ordrelinje join ordre on or_id ="
                   " ol_or_id where ol_va_id = 'BK-100' and or_status between 2 and 3"))
                .toDouble();
        // What other open purchase orders still lack, ordered less delivered. The new order itself
        // is excluded so its own proposed line does not count.
        const double underveis =
            read(T("select coalesce(sum(bl_bestilt - bl_levert), 0) from bestillinglinje join"
                   " bestilling on be_id = bl_be_id where bl_va_id = 'BK-100' and be_id <> %1"
                   " and be_status in (0, 1, 2, 42)")
                     .arg(beId))
                .toDouble();
        const int antall =
            read(T("select count(*) from bestillinglinje where bl_be_id = %1").arg(beId)).toInt();
        QVERIFY2(prompt->texts() ==
                     (QStringList{T("Vil du lage et bestillingsforslag til Bildeler Engros AS"),
                                  T("Det er lagt til %1 bestillingslinjer").arg(antall)}),
                 qPrintable(shown()));
        // The quantity that brings the article up to its maximum of 20. With 12 in stock, none on
        // the way and 3 on customers' orders it would be 20 - 12 + 3 = 11. The parts are read from
        // the database, since they depend on what earlier slots sold and received.
        QCOMPARE(read(T("select bl_bestilt from bestillinglinje where bl_be_id = %1 and"
                        " bl_va_id = 'BK-100'")
                          .arg(beId))
                     .toDouble(),
                 20 - (beholdning + underveis) + iOrdre);
        // The window shows the new lines at once, as many as the message said.
        QCOMPARE(linjer->recordCount(), antall);
        grab(main.get(), "bestillingsforslag");
    }

    // A customer letter by SMS: the shop's SMS account in the settings, then " Dokumenter "
    // → "DM/Kundebrev" selects the vehicle owners into the send list, where a number typed
    // in goes back to the customer.
    void customerLetterSmsList()
    {
        prompt->clear();
        act("actiInnstill")->trigger();
        QVERIFY2(frmInnstill && frmInnstill->isVisible(), qPrintable(shown()));
        frmInnstill->pcMain()->setCurrentWidget(child(frmInnstill, "tsDiverse"));
        type(child(frmInnstill, "edIn_SMSKundenr"), T("4711"));
        type(child(frmInnstill, "edIn_SMSBrukernavn"), T("verkstedet"));
        type(child(frmInnstill, "edIn_SMSPassord"), T("sms-passord"));
        act("actiPost")->trigger();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
        // The list is made from the owners of vehicles on orders, so there must be an order with
        // this customer as owner. Checked first, because an empty list would otherwise be hard to
        // explain.
        QVERIFY(read(T("select count(*) from ordre o join kunde k on k.ku_id = o.or_bileier_id "
                       "where k.ku_navn = 'Ola Nordmann'"))
                    .toInt() > 0);

        QStringList navn;
        QString mobil, lagTekst;
        bool kundebrev = false;
        prompt->onDialog(T("frmNyttDokument"), [&](QDialog &d) {
            d.show();
            kundebrev = child<QRadioButton>(&d, "rbKundebrev")->isChecked();
            type(child(&d, "BeskrivelseEdit"), T("Vårkampanje"));
            child<QCheckBox>(&d, "cbSendSMS")->click();
            child<QCheckBox>(&d, "cbSamtykke")->setChecked(false);
            auto *lag = child<QPushButton>(&d, "LagDokumentButton");
            lagTekst = lag->text();
            QTest::mouseClick(lag, Qt::LeftButton);
            auto *grid = child<QTableView>(&d, "dbgSMSUtsendelse");
            QAbstractItemModel *m = grid->model();
            // Stays -1 when the customer is not in the list. The edit is then skipped and the name
            // check after the dialog gives the reason.
            int ola = -1;
            for (int r = 0; r < m->rowCount(); ++r) {
                navn << m->index(r, 0).data().toString();
                if (navn.last() == T("Ola Nordmann"))
                    ola = r;
            }
            grab(&d, "kundebrev_sms_liste");
            if (ola >= 0) {
                grid->setCurrentIndex(m->index(ola, 1));
                // The number is entered in the list and saved with the list's own button. It is
                // then read back from the grid, and later from the customer.
                m->setData(m->index(ola, 1), T("91234567"));
                QTest::mouseClick(child<QPushButton>(&d, "btnLagreSMSListe"), Qt::LeftButton);
                mobil = m->index(ola, 1).data().toString();
            }
            d.hide();
            return int(QDialog::Rejected);
        });
        QAction *a = act("actiKundebrev");
        QVERIFY(a->isEnabled());
        a->trigger();
        QVERIFY(kundebrev);
        QCOMPARE(lagTekst, T("&Lag SMS liste"));
        QVERIFY2(navn.contains(T("Ola Nordmann")), qPrintable(navn.join(T(", ")) + shown()));
        QCOMPARE(mobil, T("91234567"));
        // The number goes into both columns of the customer, so the next letter finds it without
        // typing.
        QCOMPARE(read(T("select ku_mobil || '/' || ku_bruker_mobil from kunde where ku_navn = "
                        "'Ola Nordmann'"))
                     .toString(),
                 T("91234567/91234567"));
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(shown()));
    }

    // The appointment book of the new shop: an hour selected in the mechanic's column
    // becomes a free-text appointment, which is dragged to another time, stretched, cut
    // and pasted, and copied three days ahead.
    void appointmentsInTheBook()
    {
        prompt->clear();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        act("actiAvtale")->trigger();
        QVERIFY(frmAvtale && main->ActiveGenericWindow() == static_cast<TfrmGeneric *>(frmAvtale));
        TfrmAvtale &b = *frmAvtale;
        const int kari = read(T("select an_id from ansatt where an_navn = 'Kari Mekaniker'")).toInt();
        const QDate dag = b.ShownDate();
        platform::PlannerModel *m = b.Avtaler->model();
        // The planner on the screen counts its columns one higher than the model. An unknown
        // employee gives -1 from the model, thus 0 here, which the check catches.
        const int kol = m->columnOfCode(kari) + 1;
        QVERIFY2(kol >= 1, qPrintable(shown()));
        // Scrolled so that the day starts at 08:00, since the mouse events need points inside the
        // visible part.
        b.Avtaler->setTopTime(8 * 60);
        QWidget *vp = b.Avtaler->viewport();
        // Drags with the left button: press, four moves on the way and release. The moves go to a
        // quarter, half, three quarters and the full distance, because a single jump may not be
        // taken as a drag. Each event says that the button is held down.
        auto dra = [vp](const QPoint &fra, const QPoint &til) {
            QTest::mousePress(vp, Qt::LeftButton, {}, fra);
            for (int i = 1; i <= 4; ++i) {
                const QPoint p = fra + (til - fra) * i / 4;
                QMouseEvent mv(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                               Qt::NoModifier);
                QApplication::sendEvent(vp, &mv);
            }
            QTest::mouseRelease(vp, Qt::LeftButton, {}, til);
        };
        // 09:00 to 10:00 selected with the mouse: "Avtale" opens for free text.
        prompt->answer(Button::No); // not for the order on the screen, when there is one
        QString tider;
        prompt->onDialog(T("frmRedigerAvtale"), [&](QDialog &d) {
            dialogs << d.objectName();
            d.show();
            grab(&d, "ny_avtale");
            // The times proposed from the selection, read before anything is changed in the
            // dialog.
            tider = d.findChild<QLineEdit *>(T("edFraTid"))->text() + T("-") +
                    d.findChild<QLineEdit *>(T("edTilTid"))->text();
            QTest::keyClicks(d.findChild<QPlainTextEdit *>(T("mTekst")), T("Kurs hos leverandør"));
            d.findChild<QPushButton *>(T("btnOK"))->click();
            d.hide();
            return d.result();
        });
        // The drag ends in the cell that begins at 09:45. That cell is included in full, so the
        // appointment runs to 10:00.
        dra(b.Avtaler->pointAt(kol, 9 * 60), b.Avtaler->pointAt(kol, 9 * 60 + 45));
        QCOMPARE(tider, T("0900-1000"));
        // Finds the appointment by its text on the shown day and gives its times. The same query
        // is run again after each move.
        const QString sql = T("select to_char(ab_fra, 'HH24:MI') || '-' || to_char(ab_til, 'HH24:MI') from "
                              "avtalebok where ab_tekst = 'Kurs hos leverandør' and ab_fra::date = '%1'")
                                .arg(dag.toString(Qt::ISODate));
        QCOMPARE(read(sql).toString(), T("09:00-10:00"));
        const int abId = read(T("select ab_id from avtalebok where ab_tekst = 'Kurs hos leverandør'")).toInt();
        QVERIFY(abId > 0);
        grab(main.get(), "avtalebok_ny");

        // Dragged two hours later, then its end stretched by half an hour.
        int i = m->indexOfKey(QString::number(abId));
        QVERIFY(i > 0);
        QRect r = b.Avtaler->itemRect(i);
        // The distance is the height between 09:00 and 11:00 as drawn, so it does not depend on
        // the row height. Gripped in the middle, the appointment moves as a whole and keeps its
        // length.
        dra(r.center(), r.center() + QPoint(0, b.Avtaler->yOfMinute(11 * 60) - b.Avtaler->yOfMinute(9 * 60)));
        QCOMPARE(read(sql).toString(), T("11:00-12:00"));
        // The index and the rectangle are looked up again, since the move may have changed both.
        i = m->indexOfKey(QString::number(abId));
        r = b.Avtaler->itemRect(i);
        // One pixel inside the lower edge, where a drag changes the end time instead of moving the
        // appointment.
        const QPoint kant(r.center().x(), r.bottom() - 1);
        dra(kant, kant + QPoint(0, b.Avtaler->yOfMinute(12 * 60 + 30) - b.Avtaler->yOfMinute(12 * 60)));
        QCOMPARE(read(sql).toString(), T("11:00-12:30"));

        // Cut, and pasted at 14:00 with a double click.
        b.Avtaler->select(m->indexOfKey(QString::number(abId)));
        b.miKlippUt->trigger();
        prompt->answer(Button::Yes);
        // The double click gives the new start; the length of one and a half hours is kept, so
        // 14:00 becomes 14:00 to 15:30.
        QTest::mouseDClick(vp, Qt::LeftButton, {}, b.Avtaler->pointAt(kol, 14 * 60));
        QVERIFY2(prompt->texts().filter(T("Vil du flytte avtale: ")).size() == 1, qPrintable(shown()));
        QCOMPARE(read(sql).toString(), T("14:00-15:30"));

        // Copied three days ahead.
        b.Avtaler->select(m->indexOfKey(QString::number(abId)));
        prompt->answerInput(T("3"));
        b.miKopierFremover->trigger();
        // The number 3 gives a copy on each of the next three days, not one copy on the third. The
        // query lists the distance in days and the start, so it shows four rows from 0 to 3.
        QCOMPARE(read(T("select string_agg(ab_fra::date - '%1'::date || ' ' || to_char(ab_fra, 'HH24:MI'), ',' "
                        "order by ab_fra) from avtalebok where ab_tekst = 'Kurs hos leverandør'")
                         .arg(dag.toString(Qt::ISODate)))
                     .toString(),
                 T("0 14:00,1 14:00,2 14:00,3 14:00"));
        grab(main.get(), "avtalebok_kopiert");
        prompt->clear();
    }

    // The copies of the new shop's appointment: one coloured blue, one with its reminder
    // switched on, the book printed from "Avtaler", the last copy deleted with Ctrl+D.
    void appointmentCommandsInTheBook()
    {
        prompt->clear();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        act("actiAvtale")->trigger();
        TfrmAvtale &b = *frmAvtale;
        const QDate dag = b.ShownDate();
        platform::PlannerModel *m = b.Avtaler->model();
        // The date is needed here, because the copies carry the same text.
        const int abId = read(T("select ab_id from avtalebok where ab_tekst = 'Kurs hos leverandør' and "
                                "ab_fra::date = '%1'").arg(dag.toString(Qt::ISODate)))
                             .toInt();
        b.Avtaler->select(m->indexOfKey(QString::number(abId)));
        QAction *blaa = nullptr;
        // The entry is found by the colour value stored in the action, which is also the value
        // written to ab_farge.
        for (QAction *a : b.pmAvtaleFarger->actions())
            if (a->data().toInt() == 15780518)
                blaa = a;
        QVERIFY(blaa);
        blaa->trigger();
        QCOMPARE(read(T("select ab_farge from avtalebok where ab_id = %1").arg(abId)).toInt(), 15780518);
        // Read beforehand because the command is a switch: the expected result is the opposite of
        // this value.
        const int sms = read(T("select coalesce(ab_sms, 0) from avtalebok where ab_id = %1").arg(abId)).toInt();
        b.Avtaler->unselect();
        // Selected afresh, so the command works on the appointment as it is after the colour was
        // stored.
        b.Avtaler->select(m->indexOfKey(QString::number(abId)));
        b.miSmsVarsling->trigger();
        QCOMPARE(read(T("select ab_sms from avtalebok where ab_id = %1").arg(abId)).toInt(), sms != 0 ? 0 : 1);

        // "Avtaler" of the print menu: the planner in the preview.
        act("barBtnAvtalebok")->trigger();
        TfrmCustomPreview *p = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *v = qobject_cast<TfrmCustomPreview *>(w); v && v->isVisible())
                p = v;
        QVERIFY2(p, qPrintable(shown()));
        // The heading is searched among the texts of the first page. The date is written out in
        // Norwegian with a locale named here, so it does not depend on the default one.
        QVERIFY(p->pages().pages.first().texts().contains(T("Avtalebok for alle mekanikere ") +
            QLocale(QLocale::NorwegianBokmal, QLocale::Norway).toString(dag, T("dddd d MMMM yyyy"))));
        grab(p, "avtalebok_utskrift");
        p->close();

        // The last copy deleted with the main window's Delete.
        const int siste = read(T("select max(ab_id) from avtalebok where ab_tekst = 'Kurs hos leverandør'")).toInt();
        b.ui->dtpDato->setDate(dag.addDays(3));
        // The date field is set from code, so the appointments of that day are loaded explicitly
        // before one of them is looked up.
        b.LoadApps();
        b.Avtaler->unselect();
        b.Avtaler->select(m->indexOfKey(QString::number(siste)));
        prompt->answer(Button::Yes);
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        // The key combination is sent to the main window, so the test covers the way from the
        // shortcut to the planner's own delete.
        QTest::keySequence(main.get(), QKeySequence(T("Ctrl+D")));
        QVERIFY2(prompt->texts().contains(T("Vil du slette den markerte fritekstavtalen ?")), qPrintable(shown()));
        // Four appointments less the one deleted.
        QCOMPARE(read(T("select count(*) from avtalebok where ab_tekst = 'Kurs hos leverandør'")).toInt(), 3);
        // Leaves the book on the day it showed before.
        b.ui->dtpDato->setDate(dag);
        b.LoadApps();
        prompt->clear();
    }

private:
    // Pays the amount in cash in the payment dialog, as the clerk types it.
    void betalKontant(const QString &belop)
    {
        // The amount is copied into the handler, which runs long after this method has returned. A
        // reference to the parameter would no longer be valid by then.
        prompt->onDialog(QStringLiteral("frmOrdrebetaling"), [this, belop](QDialog &d) {
            dialogs << d.objectName();
            d.show();
            auto *kontant = child<QLineEdit>(&d, "Bet2Belop");
            kontant->setFocus();
            kontant->selectAll();
            QTest::keyClicks(kontant, belop);
            QTest::keyClick(kontant, Qt::Key_Return);
            // A dialog still open after Enter has not accepted the amount. Rejected is then
            // returned, and the caller's check of the order status fails.
            const int r = d.isVisible() ? int(QDialog::Rejected) : d.result();
            d.hide();
            return r;
        });
    }

    // Effectuates the order on the screen (whatever it asks answered Yes) and invoices it.
    void effectuateAndInvoice(const QString &orId)
    {
        // Up to three questions may come, depending on the order and the customer, so three
        // answers are made ready.
        for (int i = 0; i < 3; ++i)
            prompt->answer(Button::Yes);
        act("actiEffektuer")->trigger();
        // A failure here returns from this helper and not from the slot that called it. The slot
        // goes on, and its own checks on the status and the printout fail as well.
        QVERIFY2(read(QStringLiteral("select or_status from ordre where or_id = %1").arg(orId))
                         .toInt() == 3,
                 qPrintable(shown()));
        prompt->clear();
        // After the clearing and before the invoicing, which opens the print dialog.
        printDialogPrints();
        act("actiFaktura")->trigger();
    }
    // Picks the order's customer in the order-customer panel by typing the name.
    void chooseCustomer(const QString &name)
    {
        auto *field = child<QLineEdit>(frmOrdrekunde, "dblcOrdreKunde");
        field->setFocus();
        field->clear();
        // The first two letters open the picker. The rest must go to the picker's own name box, as
        // it now takes the input: "Ola Nordmann" is typed as "Ol" and "a Nordmann".
        QTest::keyClicks(field, name.left(2));
        TfrmVelgOrdrekunde *v = frmOrdrekunde->AVelgOrdrekunde();
        QVERIFY(v->isOpen());
        v->OverrideTimer = true;
        QTest::keyClicks(v->edNavn, name.mid(2));
        grab(v, "velg_kunde");
        // Enter takes the customer found and closes the picker. The field must then hold the full
        // name, which also shows that the right customer was first in the list.
        QTest::keyClick(v->edNavn, Qt::Key_Return);
        QVERIFY(!v->isOpen());
        QCOMPARE(field->text(), name);
    }
    // A new line with an article and a quantity, as typed in the line grid.
    void line(TfrmOrdre &w, int row, const QString &article, double quantity)
    {
        // Each call starts a new line, so the row passed in has to be the number of lines the
        // order already has.
        w.ui->sbNyOrdrelinje->click();
        QTableView *grid = w.dbgOrdrelinjeNy();
        cell(grid, row, "OL_VA_ID1", article);
        // A new line already has the quantity 1, so only another quantity is written. The article
        // goes in first, as it fills in the name and price of the line.
        if (quantity != 1)
            cell(grid, row, "OL_LEVERT1", quantity);
    }

};

// Makes the QApplication and runs the slots. The moc file is included after it because the test
// class, with its Q_OBJECT, is declared in this source file and not in a header.
QTEST_MAIN(tst_FirstDay)
#include "tst_firstday.moc"
