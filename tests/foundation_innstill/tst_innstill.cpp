/*
 * Drives the settings window against a PostgreSQL database made for the case, and checks both what
 * the window shows and what reaches the tables. A case builds a Fixture, prepares rows with
 * exec(), opens the window, turns to a page by its object name, and then types, clicks or sets
 * grid cells. Values pass from an editor or grid model into a dataset and reach the table when
 * that is posted, after which scalar() reads them back. Questions and notices go to the fixture's
 * ScriptedPrompt, so an answer has to be queued before the action that asks.
 */
#include "quiethost.h"
#include "articles/VareDatamodule.h"
#include "articles/frmVareSok.h"
#include "foundation/Credentials.h"
#include "foundation/Filserver.h"
#include "foundation/SecretFieldBinder.h"
#include "foundation/Maindatamodule.h"
#include "foundation/frmInnstill.h"
#include "foundation/frmInnstillFields.h"
#include "foundation/frmInnstillGrid.h"
#include "foundation/frmInnstillVaregruppe.h"
#include "orders/OrdreBeregning.h"
#include "platform/clock.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

namespace {

// Asks the tab and not the page widget, because a page that is not the current one is hidden in
// any case. isTabVisible() takes an index, so the page is looked up by name and turned into one
// first.
bool tabShown(TfrmInnstill &w, const char *name)
{
    return w.pcMain()->isTabVisible(
        w.pcMain()->indexOf(w.findChild<QWidget *>(QString::fromLatin1(name))));
}

// Gives the model behind a grid. Its dataset() is what the cases append to, position and post, so
// the grid and the test work on the same current row.
InnstillUi::GridModel *grid(TfrmInnstill &w, const char *name)
{
    return InnstillUi::gridModel(w.findChild<QTableView *>(QString::fromLatin1(name)));
}

// Changing the page is more than looks: datasets are opened when their page is shown, and the
// mounting articles are posted and closed when theirs is left. Cases therefore turn to a page
// before they use its grid.
void showPage(TfrmInnstill &w, const char *name)
{
    w.pcMain()->setCurrentWidget(w.findChild<QWidget *>(QString::fromLatin1(name)));
}

// Types a value into a grid cell of the current row, as the grid's editor does.
bool setCell(InnstillUi::GridModel *m, const char *field, const QVariant &v)
{
    // recNo() counts from 0 and serves directly as the model row, so the dataset must already
    // stand on the row to change. False comes back when the model refuses the value, as it does
    // for the number of a department.
    const int row = m->dataset()->recNo();
    return m->setData(m->index(row, m->columnOf(QString::fromLatin1(field))), v);
}

// Posts as the main window's post action does: a refusal ends quietly or with its text.
QString post(platform::Dataset *ds)
{
    // Packs the outcome into one text that a case can compare: empty for a row that was stored,
    // <abort> for a quiet refusal, and otherwise the message of the error. Exceptions of other
    // types pass through.
    try {
        ds->post();
    } catch (const platform::SilentAbort &) {
        return QStringLiteral("<abort>");
    } catch (const platform::Error &e) {
        return e.message();
    }
    return {};
}

} // namespace

// The settings window over the settings row of a database of its own.
class tst_Innstill : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // What one case works with. Members are destroyed in reverse order, so db, which stands first,
    // outlives the data module connected to it. The destructor takes down the window and the
    // article module before that.
    struct Fixture
    {
        testsupport::TestDatabase db;
        TMaindatamodule dm;
        testsupport::ScriptedPrompt prompt;
        std::unique_ptr<TfrmInnstill> form;
        Fixture()
        {
            // Server and database have to be set before dbMain is opened, since they say where it
            // connects: the socket directory of the test server and the database just made.
            dm.sServer = testsupport::TestDatabase::socketDir();
            dm.sDatabase = db.name();
            dm.dbMain->open();
            // The window and the article module are created without arguments and find the data
            // module through this global. It must point at dm before open() is called.
            Maindatamodule = &dm;
        }
        ~Fixture()
        {
            // The order matters: the window shows data of the article module, and both use the
            // data module, so they go in that order while the global still points at dm.
            form.reset();
            vm.reset();
            Maindatamodule = nullptr;
        }
        // Created by the first open() and then kept, so a case that closes the window and opens it
        // again meets the same article module.
        std::unique_ptr<TVareDatamodule> vm;
        TfrmInnstill &open()
        {
            if (!vm) {
                vm = std::make_unique<TVareDatamodule>();
                VareDatamodule = vm.get();
            }
            // The new window is built before the assignment deletes an old one. Cases that open
            // the window a second time therefore call form.reset() first, so that two windows
            // never exist side by side.
            form = std::make_unique<TfrmInnstill>();
            form->resize(1000, 700);
            form->show();
            return *form;
        }
        // Reads over the connection of the test database, not over dbMain. It sees only what is
        // stored; a value still waiting in a dataset that has not been posted does not show up
        // here.
        QVariant scalar(const QString &s) { return db.connection().scalar(s); }
        void exec(const QString &s) { db.connection().exec(s); }
    };

private Q_SLOTS:
    // One environment serves the whole class, and unlike the database its settings are not renewed
    // for a case. A case that depends on empty registry settings clears them itself.
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    void fieldTableMatchesSchema()
    {
        Fixture f;
        // PostgreSQL keeps unquoted column names in lower case, hence the toLower() on the names
        // of the field table before they are looked up.
        const QSqlRecord rec = f.db.connection().database().record(QStringLiteral("innstill"));
        for (const InnstillFields::Def &def : InnstillFields::All()) {
            const QString column = QString::fromLatin1(def.column);
            QVERIFY2(rec.indexOf(column.toLower()) >= 0, qPrintable(column));
            // Checked in both directions: a field marked secret must be a secret column for
            // Credentials, and a secret column must be marked so. Otherwise the editor and the
            // storage would disagree on whether the value is encrypted.
            QCOMPARE(def.kind == InnstillFields::Kind::Secret, Credentials::IsSecretColumn(column));
        }
    }

    void emptyTableGetsRowOne()
    {
        Fixture f;
        // The row is deleted before the window exists, so the one counted below was made by
        // opening it. It has id 1 and a placeholder for the firm's name, which the editor shows at
        // once.
        f.exec(QStringLiteral("delete from innstill"));
        TfrmInnstill &w = f.open();
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from innstill")).toInt(), 1);
        QCOMPARE(f.scalar(QStringLiteral("select in_id from innstill")).toInt(), 1);
        QCOMPARE(f.scalar(QStringLiteral("select in_navn from innstill")).toString(),
                 QStringLiteral("Ditt firmanavn"));
        auto *name = w.findChild<QLineEdit *>(QStringLiteral("edIN_NAVN"));
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("Ditt firmanavn"));
        QCOMPARE(w.pcMain()->currentWidget()->objectName(), QStringLiteral("tsGenerelt"));
    }

    void everyFieldIsBuilt()
    {
        Fixture f;
        TfrmInnstill &w = f.open();
        QSet<QString> names;
        for (const InnstillFields::Def &def : InnstillFields::All()) {
            const QString name = InnstillFields::EditorName(def);
            // Editors are found by name and findChild() returns a single match, so with two of the
            // same name one would never be reached.
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.insert(name);
            QWidget *ed = w.findChild<QWidget *>(name);
            QVERIFY2(ed, qPrintable(name));
            // The editor has to be a direct child of the group box named in its definition, and
            // that box has to stand on the page the definition names. A definition moved to
            // another group without its page being changed fails here.
            QCOMPARE(ed->parentWidget()->objectName(), QString::fromLatin1(def.group));
            QVERIFY2(!static_cast<QGroupBox *>(ed->parentWidget())->title().isEmpty(), def.group);
            QVERIFY(
                w.pcMain()->findChild<QWidget *>(QString::fromLatin1(def.tab))->isAncestorOf(ed));
            // Three kinds hide what is typed. The check by column name further down catches a
            // password column that was given some other kind.
            const bool masked = def.kind == InnstillFields::Kind::Secret ||
                                def.kind == InnstillFields::Kind::Masked ||
                                def.kind == InnstillFields::Kind::AdminPassword;
            if (masked)
                QCOMPARE(static_cast<QLineEdit *>(ed)->echoMode(), QLineEdit::Password);
            // Every field whose name says it holds a password is masked.
            if (QByteArray(def.column).toUpper().contains("PASS"))
                QVERIFY2(masked, def.column);
        }
        // Every plain column of the row has its editor.
        QSet<QString> columns;
        for (const InnstillFields::Def &def : InnstillFields::All())
            columns.insert(QString::fromLatin1(def.column).toLower());
        // The set merges definitions that share a column, so 265 is a number of columns and not of
        // editors. It has to be raised when a definition for a new column is added.
        QCOMPARE(columns.size(), 265);
        // The pictures land in a folder below the working directory. A page is made current and
        // its events are run before it is grabbed, since a page that was never shown has not been
        // laid out.
        QDir().mkpath(QStringLiteral("shots"));
        for (int i = 0; i < w.pcMain()->count(); ++i) {
            w.pcMain()->setCurrentIndex(i);
            QCoreApplication::processEvents(); // lays the page out
            QVERIFY(w.grab().save(QStringLiteral("shots/frmInnstill-%1.png")
                                      .arg(w.pcMain()->widget(i)->objectName())));
        }
    }

    void typedFieldIsPosted()
    {
        Fixture f;
        TfrmInnstill &w = f.open();
        auto *ed = w.findChild<QLineEdit *>(QStringLiteral("edIN_TELEFON"));
        ed->setFocus();
        QTest::keyClicks(ed, QStringLiteral("22334455"));
        auto *box = w.findChild<QCheckBox *>(QStringLiteral("edIN_SJEKK_KREDITT"));
        box->setFocus();
        box->click();
        ed->setFocus();
        // The post comes while the phone editor still has the focus and no editingFinished was
        // sent by hand, so the typed number has to reach the row without the clerk leaving the
        // field first.
        f.dm.tblInnstill->post();
        QCOMPARE(f.scalar(QStringLiteral("select in_telefon from innstill")).toString(),
                 QStringLiteral("22334455"));
        QCOMPARE(f.scalar(QStringLiteral("select in_sjekk_kreditt from innstill")).toInt(), 1);
    }

    // "Avbryt" works on the focused control's data, the settings row or a grid's row: a
    // record with nothing typed is cancelled silently, typed changes only after Yes.
    void escapeAsksBeforeTypedChangesAreLost_data()
    {
        QTest::addColumn<QString>("where"); // "row": the settings row, "grid": a new payment term
        QTest::addColumn<bool>("typed");
        // The answer doubles as the expected result: CancelChanges() must return true for -1 and 1
        // and false for 0, which is what the comparison with answer != 0 below says.
        QTest::addColumn<int>("answer"); // -1: no question, 0: No, 1: Yes
        QTest::newRow("settings row untouched") << "row" << false << -1;
        QTest::newRow("settings row typed, No") << "row" << true << 0;
        QTest::newRow("settings row typed, Yes") << "row" << true << 1;
        QTest::newRow("new payment term, nothing typed") << "grid" << false << -1;
        QTest::newRow("new payment term typed, No") << "grid" << true << 0;
        QTest::newRow("new payment term typed, Yes") << "grid" << true << 1;
    }
    void escapeAsksBeforeTypedChangesAreLost()
    {
        QFETCH(QString, where);
        QFETCH(bool, typed);
        QFETCH(int, answer);
        Fixture f;
        f.exec(QStringLiteral("update innstill set in_telefon = '11111111'"));
        TfrmInnstill &w = f.open();
        w.activateWindow();
        // Keyboard focus needs an active window, and CancelChanges() chooses its dataset by the
        // focused control. Without this wait the case could ask about the wrong record.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *ed = w.findChild<QLineEdit *>(QStringLiteral("edIN_TELEFON"));
        InnstillUi::GridModel *m = nullptr;
        int rows = 0;
        platform::Dataset *ds = f.dm.tblInnstill;
        if (where == QLatin1String("row")) {
            ed->setFocus();
            if (typed) {
                // The old number is selected so that typing replaces it; otherwise the new digits
                // would be added to 11111111.
                ed->selectAll();
                QTest::keyClicks(ed, QStringLiteral("22334455"));
            }
        } else {
            showPage(w, "tsBetalingsbetingelse");
            m = grid(w, "dbgBetalingsbetingelse");
            auto *view = w.findChild<QTableView *>(QStringLiteral("dbgBetalingsbetingelse"));
            view->setFocus();
            ds = m->dataset();
            rows = m->rowCount();
            // The new row is in the dataset and counted by the grid from here on, even when
            // nothing is typed into it. That is the record which may be dropped without a
            // question.
            ds->append();
            if (typed)
                QVERIFY(setCell(m, "BT_NAVN", QStringLiteral("Ny betingelse")));
        }
        // Proves that the focus set above leads to the intended dataset before its changes are put
        // at stake: the settings row for an editor, the payment terms for the grid.
        QCOMPARE(w.ActionDataset(), ds);
        f.prompt.clear();
        // An answer is queued only where a question is expected. The texts compared below then
        // show that a row with nothing typed was cancelled without asking.
        if (answer >= 0)
            f.prompt.answer(answer ? platform::Button::Yes : platform::Button::No);
        QCOMPARE(w.CancelChanges(), answer != 0);
        QCOMPARE(f.prompt.texts(), answer >= 0
                                       ? QStringList{QStringLiteral("Vil du forkaste endringene?")}
                                       : QStringList());
        // After No the record must be exactly as it was: still being edited, with the new row in
        // the grid or the typed number in the editor. After Yes, or with nothing typed, the edit
        // is over and the stored state is shown.
        if (answer == 0) {
            QVERIFY(ds->isEditing());
            if (m)
                QCOMPARE(m->rowCount(), rows + 1);
            else
                QCOMPARE(ed->text(), QStringLiteral("22334455"));
        } else {
            QVERIFY(!ds->isEditing());
            if (m)
                QCOMPARE(m->rowCount(), rows);
            else
                QCOMPARE(ed->text(), QStringLiteral("11111111"));
        }
        // The table is the same whatever the answer, because cancelling or keeping an edit never
        // posts it.
        QCOMPARE(f.scalar(QStringLiteral("select in_telefon from innstill")).toString(),
                 QStringLiteral("11111111"));
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from betalingsbetingelse where bt_navn "
                                         "= 'Ny betingelse'"))
                     .toInt(),
                 0);
    }

    // The question takes the focus away from the control the clerk typed into, and a
    // window manager gives it back only later: Ja still throws away what was typed.
    void discardWhenTheQuestionTookTheFocus()
    {
        Fixture f;
        f.exec(QStringLiteral("update innstill set in_telefon = '11111111'"));
        TfrmInnstill &w = f.open();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *ed = w.findChild<QLineEdit *>(QStringLiteral("edIN_TELEFON"));
        ed->setFocus();
        ed->selectAll();
        QTest::keyClicks(ed, QStringLiteral("22334455"));
        // A prompt that first takes the focus from the current control, then passes the call on to
        // the scripted prompt. The queued answer and the recorded texts thus stay with f.prompt.
        struct FocusTaking : platform::PromptService
        {
            testsupport::ScriptedPrompt &inner;
            explicit FocusTaking(testsupport::ScriptedPrompt &p) : inner(p) {}
            platform::Button message(platform::MessageKind kind, const QString &text,
                                     platform::Buttons buttons, platform::Button def,
                                     const QString &caption) override
            {
                // Happens before the question is answered, so the window finds no focused control
                // when it goes on to cancel. It has to remember from before the question which
                // record was meant.
                if (QWidget *fw = QApplication::focusWidget())
                    fw->clearFocus();
                return inner.message(kind, text, buttons, def, caption);
            }
            bool inputText(const QString &c, const QString &l, QString &v, bool pw) override
            {
                return inner.inputText(c, l, v, pw);
            }
            int execDialog(QDialog &d) override { return inner.execDialog(d); }
        } taking(f.prompt);
        platform::setPromptService(&taking);
        // Puts the fixture's prompt back however the case ends, since a failed check returns
        // early. The guard is declared after taking and runs before it is destroyed, so the
        // service never points at a dead object.
        const auto back = qScopeGuard([&] { platform::setPromptService(&f.prompt); });
        f.prompt.answer(platform::Button::Yes);
        QVERIFY(w.CancelChanges());
        QCOMPARE(f.prompt.texts(), QStringList{QStringLiteral("Vil du forkaste endringene?")});
        QVERIFY(!f.dm.tblInnstill->isEditing());
        // The editor had lost the focus but must still show the stored number, not the text typed
        // before the question.
        QCOMPARE(ed->text(), QStringLiteral("11111111"));
    }

    void credentialIsStoredEncrypted()
    {
        Fixture f;
        TfrmInnstill &w = f.open();
        auto *ed = w.findChild<QLineEdit *>(QStringLiteral("edIN_PASSORD_BILVISION"));
        QCOMPARE(ed->text(), QString());
        ed->setFocus();
        QTest::keyClicks(ed, QStringLiteral("hemmelig"));
        // Typing alone leaves the editor unfinished. The signal a user causes by leaving the field
        // is sent by hand, so that the value is handed to the row before the post.
        Q_EMIT ed->editingFinished();
        f.dm.tblInnstill->post();
        const QString stored =
            f.scalar(QStringLiteral("select in_passord_bilvision from innstill")).toString();
        // The column must not hold the typed text in any readable form, while GetCredential()
        // below has to give back exactly what was typed.
        QVERIFY(Credentials::IsEncrypted(stored));
        QVERIFY(!stored.contains(QStringLiteral("hemmelig")));
        QCOMPARE(f.dm.GetCredential(QStringLiteral("IN_PASSORD_BILVISION")),
                 QStringLiteral("hemmelig"));

        // Shown again masked, in clear only to the editor.
        f.form.reset();
        TfrmInnstill &again = f.open();
        auto *ed2 = again.findChild<QLineEdit *>(QStringLiteral("edIN_PASSORD_BILVISION"));
        QCOMPARE(ed2->echoMode(), QLineEdit::Password);
        QCOMPARE(ed2->text(), QStringLiteral("hemmelig"));
    }

    // One notice for those that keep copies: the settings row saved, and a row of a
    // reference table stored through the window's grids.
    void noticeAfterSettingsAndReferenceTables_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("table");
        // The last value is the table name the notice has to carry. It is in upper case, as the
        // listener receives it and as the comparison below expects it.
        QTest::newRow("payment form") << "tsBetalingsform"
                                      << "dbgBetalingsform"
                                      << "BF_NAVN"
                                      << "BETALINGSFORM";
        QTest::newRow("payment terms") << "tsBetalingsbetingelse"
                                       << "dbgBetalingsbetingelse"
                                       << "BT_NAVN"
                                       << "BETALINGSBETINGELSE";
        QTest::newRow("delivery terms") << "tsLeveringsbetingelse"
                                        << "dbgLeveringsbetingelse"
                                        << "LB_NAVN"
                                        << "LEVERINGSBETINGELSE";
        QTest::newRow("discount agreement") << "tsKundegruppe"
                                            << "dbgKundegruppe"
                                            << "KG_NAVN"
                                            << "KUNDEGRUPPE";
    }
    void noticeAfterSettingsAndReferenceTables()
    {
        QFETCH(QString, page);
        QFETCH(QString, grid);
        QFETCH(QString, field);
        QFETCH(QString, table);
        Fixture f;
        TfrmInnstill &w = f.open();
        // The spies start after the window is open, so that whatever opening it may send is not
        // counted.
        QSignalSpy settings(&f.dm, &TMaindatamodule::settingsChanged);
        QSignalSpy tables(&f.dm, &TMaindatamodule::referenceTableChanged);
        showPage(w, qPrintable(page));
        auto *m = InnstillUi::gridModel(w.findChild<QTableView *>(grid));
        QVERIFY(m && m->dataset()->isActive());
        m->dataset()->append();
        QVERIFY(setCell(m, qPrintable(field), QStringLiteral("Ny rad")));
        QCOMPARE(post(m->dataset()), QString());
        QCOMPARE(tables.count(), 1);
        QCOMPARE(tables.at(0).at(0).toString(), table);
        // Deleting a row tells it too.
        QVERIFY(m->dataset()->locate(field, QStringLiteral("Ny rad")));
        m->dataset()->deleteRecord();
        QCOMPARE(tables.count(), 2);
        QCOMPARE(tables.at(1).at(0).toString(), table);
        // The two kinds of notice are kept apart: an insert and a delete in a reference table give
        // two table notices and no settings notice.
        QCOMPARE(settings.count(), 0);

        // The settings row saved: the settings notice, once.
        auto *ed = w.findChild<QLineEdit *>(QStringLiteral("edIN_TELEFON"));
        ed->setFocus();
        QTest::keyClicks(ed, QStringLiteral("22334455"));
        QCOMPARE(post(f.dm.tblInnstill), QString());
        QCOMPARE(settings.count(), 1);
    }

    // A group added in the settings window is at once in the lists of the article module
    // that other windows choose from.
    void groupAddedInTheSettingsIsListedAtOnce()
    {
        Fixture f;
        TfrmInnstill &w = f.open();
        QSignalSpy tables(&f.dm, &TMaindatamodule::referenceTableChanged);
        showPage(w, "tsVaregruppe");
        // The list is opened before the group is added. The row it must find at the end can then
        // only come from the list being refreshed after the post, not from its being opened later.
        f.vm->qryVaregruppeSok->open();
        f.vm->tblVaregruppe->append();
        auto *navn = w.findChild<QLineEdit *>(QStringLiteral("edVG_NAVN"));
        QVERIFY(navn);
        navn->setFocus();
        QTest::keyClicks(navn, QStringLiteral("Bremser"));
        Q_EMIT navn->editingFinished();
        QCOMPARE(post(f.vm->tblVaregruppe), QString());
        // One post gives one notice, with the table's name, although this group is entered through
        // an editor beside the tree and not through a grid.
        QCOMPARE(tables.count(), 1);
        QCOMPARE(tables.at(0).at(0).toString(), QStringLiteral("VAREGRUPPE"));
        QVERIFY(
            f.vm->qryVaregruppeSok->locate(QStringLiteral("VG_NAVN"), QStringLiteral("Bremser")));
    }

    // The fields a shop could not reach before: chain synchronisation, time zone and the
    // file server, saved from the window and read back; the password never in clear.
    void newFieldsAreSavedAndReadBack()
    {
        Fixture f;
        TfrmInnstill &w = f.open();
        // Replaces the whole content of an editor and finishes the edit. Selecting first matters
        // for fields that already show a value, and the signal hands the text to the settings row.
        auto typeIn = [&w](const char *name, const QString &text) {
            auto *e = w.findChild<QLineEdit *>(QString::fromLatin1(name));
            QVERIFY2(e, name);
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, text);
            Q_EMIT e->editingFinished();
        };
        showPage(w, "tsGenerelt");
        auto *synk = w.findChild<QCheckBox *>(QStringLiteral("edIN_SYNK_AKTIV"));
        QVERIFY(synk);
        QCOMPARE(synk->text(), QStringLiteral("Synkroniser daglig fra masterdatabasen"));
        synk->setFocus();
        synk->click();
        typeIn("edIN_TIDSSONE", QStringLiteral("Europe/Stockholm"));
        showPage(w, "tsProxy");
        auto *gruppe = w.findChild<QGroupBox *>(QStringLiteral("gbFilserver"));
        QVERIFY(gruppe &&
                gruppe->isAncestorOf(w.findChild<QWidget *>(QStringLiteral("edIN_FILSERVER_ADR"))));
        auto *protokoll = w.findChild<QComboBox *>(QStringLiteral("edIN_FILSERVER_PROTOKOLL"));
        QVERIFY(protokoll);
        protokoll->setFocus();
        // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the
        // user. It is sent by hand below, so that the choice counts as one and reaches the row.
        protokoll->setCurrentIndex(protokoll->findText(QStringLiteral("https")));
        Q_EMIT protokoll->activated(protokoll->currentIndex());
        typeIn("edIN_FILSERVER_ADR", QStringLiteral("speil.example.no"));
        typeIn("edIN_FILSERVER_PORT", QStringLiteral("8443"));
        typeIn("edIN_FILSERVER_BRUKER", QStringLiteral("butikk"));
        typeIn("edIN_FILSERVER_PASSORD", QStringLiteral("filhemmelig"));
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("edIN_FILSERVER_PASSORD"))->echoMode(),
                 QLineEdit::Password);
        auto *tls = w.findChild<QCheckBox *>(QStringLiteral("edIN_FILSERVER_TLS"));
        tls->setFocus();
        tls->click();
        typeIn("edIN_FILSERVER_CAFIL", QStringLiteral("/etc/ssl/speil.pem"));
        // Moves the focus out of the last field typed into, so that no editor of the file server
        // group is in use when the row is posted.
        w.findChild<QLineEdit *>(QStringLiteral("edIN_TELEFON"))->setFocus();
        QCOMPARE(post(f.dm.tblInnstill), QString());
        QVERIFY2(f.prompt.texts().isEmpty(), qPrintable(f.prompt.texts().join(QLatin1Char('|'))));

        QCOMPARE(f.scalar(QStringLiteral("select in_synk_aktiv from innstill")).toInt(), 1);
        QCOMPARE(f.scalar(QStringLiteral("select in_tidssone from innstill")).toString(),
                 QStringLiteral("Europe/Stockholm"));
        // Joins six columns into one text, so a single comparison covers them. A null in one of
        // them would make the whole text null and fail it. The protocol is stored as a number, 1
        // for https.
        QCOMPARE(
            f.scalar(QStringLiteral("select in_filserver_protokoll || ' ' || in_filserver_adr "
                                    "|| ' ' || in_filserver_port || ' ' || in_filserver_bruker "
                                    "|| ' ' || in_filserver_tls || ' ' || in_filserver_cafil "
                                    "from innstill"))
                .toString(),
            QStringLiteral("1 speil.example.no 8443 butikk 1 /etc/ssl/speil.pem"));
        const QString lagret =
            f.scalar(QStringLiteral("select in_filserver_passord from innstill")).toString();
        QVERIFY(Credentials::IsEncrypted(lagret));
        // to_jsonb turns the whole row into text, so the password would be found in whichever
        // column it had ended up, not just in its own.
        QVERIFY(!f.scalar(QStringLiteral("select to_jsonb(i)::text from innstill i"))
                     .toString()
                     .contains(QStringLiteral("filhemmelig")));
        // Nor in any file of the workstation's settings.
        QDirIterator filer(env->settingsFolder(), QDir::Files, QDirIterator::Subdirectories);
        while (filer.hasNext()) {
            QFile fil(filer.next());
            QVERIFY(fil.open(QIODevice::ReadOnly));
            QVERIFY2(!fil.readAll().contains("filhemmelig"), qPrintable(fil.fileName()));
        }

        // Every download from the file server takes the shop's settings.
        const platform::net::FileServer s = Filserver::FraInnstillinger();
        // The settings are taken from the row just posted, and the stored protocol number comes
        // back as the enum value. The password is in clear here, since a download has to log in
        // with it.
        QCOMPARE(s.protocol, platform::net::FileServer::Protocol::Https);
        QCOMPARE(s.host, QStringLiteral("speil.example.no"));
        QCOMPARE(s.port, 8443);
        QCOMPARE(s.user, QStringLiteral("butikk"));
        QCOMPARE(s.password, QStringLiteral("filhemmelig"));
        QVERIFY(s.tls);
        QCOMPARE(s.caFile, QStringLiteral("/etc/ssl/speil.pem"));
        // The one clock and the session run in the zone saved.
        QCOMPARE(platform::ShopClock::zone().id(), QByteArray("Europe/Stockholm"));
        // The time zone belongs to a database session, so it has to be asked over dbMain. The
        // test's own connection would report a zone of its own.
        QCOMPARE(f.dm.dbMain->scalar(QStringLiteral("show timezone")).toString(),
                 QStringLiteral("Europe/Stockholm"));
        // Read back in the window, the secret masked.
        f.form.reset();
        TfrmInnstill &again = f.open();
        QCOMPARE(again.findChild<QLineEdit *>(QStringLiteral("edIN_FILSERVER_PASSORD"))->text(),
                 QStringLiteral("filhemmelig"));
        QCOMPARE(again.findChild<QLineEdit *>(QStringLiteral("edIN_TIDSSONE"))->text(),
                 QStringLiteral("Europe/Stockholm"));
        QVERIFY(again.findChild<QCheckBox *>(QStringLiteral("edIN_SYNK_AKTIV"))->isChecked());
        // The shop's clock is shared by the whole process and not part of the fixture. An empty
        // name brings back the default zone, so that later cases do not run in the Swedish one.
        f.dm.BrukTidssone(QString());
        QCOMPARE(platform::ShopClock::zone().id(), platform::ShopClock::defaultZoneId());
    }

    // Without an address in the settings row the workstation's registry settings hold,
    // as they did before.
    void fileServerFromTheRegistryWithoutAnAddress()
    {
        Fixture f;
        // Settings from earlier cases are still in the shared environment. They are removed so
        // that the three values written below are the only ones for the file server.
        env->clearSettings();
        platform::Registry r;
        r.writeString(QStringLiteral("FileServer"), QStringLiteral("Host"),
                      QStringLiteral("127.0.0.1"));
        r.writeInteger(QStringLiteral("FileServer"), QStringLiteral("Port"), 2121);
        r.writeString(QStringLiteral("FileServer"), QStringLiteral("User"),
                      QStringLiteral("molvex"));
        // The settings row is open but has no file server address, and it is the address that
        // decides. With one, the row's values would be used, as the case before shows.
        f.dm.tblInnstill->open();
        const platform::net::FileServer s = Filserver::FraInnstillinger();
        QCOMPARE(s.host, QStringLiteral("127.0.0.1"));
        QCOMPARE(s.port, 2121);
        QCOMPARE(s.user, QStringLiteral("molvex"));
        // The registry values name no protocol, and the result is then ftp.
        QCOMPARE(s.protocol, platform::net::FileServer::Protocol::Ftp);
        // Leaves no file server behind for later cases, which use the same settings store.
        env->clearSettings();
    }

    void timeZoneIsChecked_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<bool>("taken");
        QTest::newRow("empty: the default") << "" << true;
        QTest::newRow("Oslo") << "Europe/Oslo" << true;
        QTest::newRow("Helsinki") << "Europe/Helsinki" << true;
        QTest::newRow("UTC") << "UTC" << true;
        QTest::newRow("misspelt") << "Europe/Olso" << false;
        // A zone has to be given by name. An offset is refused although it could be read as a time
        // difference, since it says nothing about summer time.
        QTest::newRow("an offset") << "UTC+01:00" << false;
        QTest::newRow("a word") << "Norge" << false;
    }
    void timeZoneIsChecked()
    {
        QFETCH(QString, zone);
        QFETCH(bool, taken);
        Fixture f;
        TfrmInnstill &w = f.open();
        showPage(w, "tsGenerelt");
        auto *e = w.findChild<QLineEdit *>(QStringLiteral("edIN_TIDSSONE"));
        QVERIFY(e);
        e->setFocus();
        e->selectAll();
        // keyClicks() with an empty text sends no key at all, so the selected content is removed
        // with Delete instead.
        if (zone.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, zone);
        Q_EMIT e->editingFinished();
        const QString refused = post(f.dm.tblInnstill);
        if (taken) {
            // An empty zone may be stored as null or as an empty text; coalesce makes both compare
            // equal to the empty entry.
            QCOMPARE(refused, QString());
            QCOMPARE(f.scalar(QStringLiteral("select coalesce(in_tidssone, '') from innstill"))
                         .toString(),
                     zone);
            // An empty entry means the default zone, so the clock and the session are expected to
            // run in that one, while the column itself stays empty.
            const QByteArray id =
                zone.isEmpty() ? platform::ShopClock::defaultZoneId() : zone.toLatin1();
            QCOMPARE(platform::ShopClock::zone().id(), id);
            QCOMPARE(f.dm.dbMain->scalar(QStringLiteral("show timezone")).toString(),
                     QString::fromLatin1(id));
        } else {
            // The refusal comes from the post and quotes what was typed. With "Europe/Olso" the
            // message names just that, so that the clerk sees the slip.
            QCOMPARE(refused, QStringLiteral("Tidssonen \"%1\" er ukjent. Skriv navnet på en "
                                             "tidssone, for eksempel \"Europe/Oslo\".")
                                  .arg(zone));
            // Nothing stored; what was typed stays to be mended.
            QVERIFY(f.scalar(QStringLiteral("select in_tidssone from innstill")).isNull());
            QCOMPARE(e->text(), zone);
            QCOMPARE(platform::ShopClock::zone().id(), platform::ShopClock::defaultZoneId());
        }
        // A refused row is still being edited, so the edit is dropped before the fixture goes. The
        // clock is put back as well, since it outlives the case.
        f.dm.tblInnstill->cancel();
        f.dm.BrukTidssone(QString());
    }

    void settingValueFromOpenRowOrStored()
    {
        Fixture f;
        f.exec(QStringLiteral("update innstill set in_mvasats = 25, in_landkode = null"));
        // Not open yet: the stored row.
        QCOMPARE(f.dm.Innstilling(QStringLiteral("IN_MVASATS")).doubleOr(0), 25.0);
        f.dm.tblInnstill->open();
        // Changes the stored row behind the back of the open one. From here on the two differ, 25
        // in the open row and 15 in the table, so each reading below shows where it got its value.
        f.exec(QStringLiteral("update innstill set in_mvasats = 15"));
        // The open row as this workstation holds it; the stored one when asked for.
        QCOMPARE(f.dm.Innstilling(QStringLiteral("IN_MVASATS")).doubleOr(0), 25.0);
        QCOMPARE(f.dm.LagretInnstilling(QStringLiteral("IN_MVASATS")).doubleOr(0), 15.0);
        QCOMPARE(TMaindatamodule::LagretInnstilling(f.db.connection(), QStringLiteral("IN_MVASATS"))
                     .intOr(0),
                 15);
        // A null column gives the fallback.
        QVERIFY(f.dm.Innstilling(QStringLiteral("IN_LANDKODE")).isNull());
        // A null takes the fallback the caller gives, here 7, while text() turns it into an empty
        // text. InnstillingSatt() says whether there is a value at all.
        QCOMPARE(f.dm.Innstilling(QStringLiteral("IN_LANDKODE")).intOr(7), 7);
        QCOMPARE(f.dm.Innstilling(QStringLiteral("IN_LANDKODE")).text(), QString());
        QVERIFY(!f.dm.InnstillingSatt(QStringLiteral("IN_LANDKODE")));

        // Secrets only through GetCredential; whether one is set is told without opening it.
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 f.dm.Innstilling(QStringLiteral("IN_PASSORD_BILVISION")));
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 f.dm.LagretInnstilling(QStringLiteral("IN_PASSORD_BILVISION")));
        QVERIFY(!f.dm.InnstillingSatt(QStringLiteral("IN_PASSORD_BILVISION")));
        // Goes into the open row and needs the post that follows. Afterwards InnstillingSatt()
        // answers true, where it said false just above.
        f.dm.SetCredential(QStringLiteral("IN_PASSORD_BILVISION"), QStringLiteral("hemmelig"));
        f.dm.tblInnstill->post();
        QVERIFY(f.dm.InnstillingSatt(QStringLiteral("IN_PASSORD_BILVISION")));
        QCOMPARE(f.dm.GetCredential(QStringLiteral("IN_PASSORD_BILVISION")),
                 QStringLiteral("hemmelig"));

        // Only a column name goes into the statement.
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 f.dm.LagretInnstilling(QStringLiteral("in_navn; delete from innstill")));
        // The settings row is still there, so the second statement hidden in the column name was
        // never run.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from innstill")).toInt(), 1);
    }

    void newPaymentTerms_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("notice");
        // Only the value 0 brings the notice. It informs and does not refuse: in both rows of this
        // table the post succeeds and the term is stored with its days.
        QTest::newRow("0 days is cash") << 0 << true;
        QTest::newRow("14 days credit") << 14 << false;
    }

    void newPaymentTerms()
    {
        QFETCH(int, days);
        QFETCH(bool, notice);
        Fixture f;
        TfrmInnstill &w = f.open();
        showPage(w, "tsBetalingsbetingelse");
        auto *m = grid(w, "dbgBetalingsbetingelse");
        QVERIFY(m && m->dataset()->isActive());
        const int before = m->rowCount();
        m->dataset()->append();
        QVERIFY(setCell(m, "BT_NAVN", QStringLiteral("Ny betingelse")));
        QVERIFY(setCell(m, "BT_DAGERKREDITT", days));
        f.prompt.clear();
        QCOMPARE(post(m->dataset()), QString());
        const QString text = QStringLiteral("Denne betalingsbetingelsen blir betraktet som "
                                            "kontant betaling, fordi antall dager kreditt er 0.");
        // Looks for this one text among those shown, so other messages do not disturb the result.
        QCOMPARE(f.prompt.texts().contains(text), notice);
        QCOMPARE(m->rowCount(), before + 1);
        QCOMPARE(f.scalar(QStringLiteral("select bt_dagerkreditt from betalingsbetingelse "
                                         "where bt_navn = 'Ny betingelse'"))
                     .toInt(),
                 days);

        // Changing an existing one says nothing.
        f.prompt.clear();
        // The notice belongs to a new term. Here the row already exists, and setting it to 0 days
        // must pass without a word, also when it had 14 before.
        m->dataset()->edit();
        QVERIFY(setCell(m, "BT_DAGERKREDITT", 0));
        QCOMPARE(post(m->dataset()), QString());
        QVERIFY(!f.prompt.texts().contains(text));
    }

    void newEmployeeGetsWorkingHours()
    {
        Fixture f;
        TfrmInnstill &w = f.open();
        showPage(w, "tsAnsatt");
        auto *m = grid(w, "dbgAnsatt");
        QVERIFY(m && m->dataset()->isActive());
        m->dataset()->append();
        // The name is typed into the editor beside the grid, which works on the same row as the
        // grid's dataset. The post of the new employee also creates the working hours.
        auto *navn = w.findChild<QLineEdit *>(QStringLiteral("edAN_NAVN"));
        QVERIFY(navn);
        navn->setFocus();
        QTest::keyClicks(navn, QStringLiteral("Ola Mekaniker"));
        QCOMPARE(post(m->dataset()), QString());
        const int id =
            f.scalar(QStringLiteral("select an_id from ansatt where an_navn = 'Ola Mekaniker'"))
                .toInt();
        QVERIFY(id > 0);
        // Seven rows together with seven different days, counted below, prove one row for each day
        // of the week: no day is missing and none is there twice.
        QCOMPARE(
            f.scalar(QStringLiteral("select count(*) from arbeidstid where at_an_id = %1").arg(id))
                .toInt(),
            7);
        QCOMPARE(f.scalar(QStringLiteral(
                              "select count(distinct at_dag) from arbeidstid where at_an_id = %1")
                              .arg(id))
                     .toInt(),
                 7);
        // Shown at once in the working-hours grid, Sunday first.
        auto *hours = grid(w, "dbgArbeidstid");
        // The hours grid has to follow the new employee without being opened again. Row 0 is
        // Sunday, and row 1, Monday, starts at 08:00 in the column beside the day.
        QCOMPARE(hours->rowCount(), 7);
        QCOMPARE(hours->data(hours->index(0, 0)).toString(), QStringLiteral("søndag"));
        QCOMPARE(hours->data(hours->index(1, 1)).toString(), QStringLiteral("08:00"));
    }

    // The passwords an employee keeps for the suppliers' shops are stored encrypted and
    // shown (masked) in clear; a value an older installation stored in clear still reads.
    void employeeSupplierPasswordStoredEncrypted()
    {
        Fixture f;
        // The second password is put in as plain text, as an older row has it. The editor must
        // show it as it stands, without taking it for an encrypted value.
        f.exec(QStringLiteral("insert into ansatt (an_id, an_navn, an_meca_passord) "
                              "values (701, 'Kari Lager', 'gammelt-i-klartekst')"));
        TfrmInnstill &w = f.open();
        showPage(w, "tsAnsatt");
        auto *m = grid(w, "dbgAnsatt");
        QVERIFY(m && m->dataset()->isActive());
        QVERIFY(m->dataset()->locate(QStringLiteral("AN_ID"), 701));
        auto *nbk = w.findChild<QLineEdit *>(QStringLiteral("edAN_NBK_PASSORD"));
        auto *meca = w.findChild<QLineEdit *>(QStringLiteral("edAN_MECA_PASSORD"));
        QVERIFY(nbk && meca);
        QCOMPARE(nbk->echoMode(), QLineEdit::Password);
        QCOMPARE(meca->text(), QStringLiteral("gammelt-i-klartekst"));

        nbk->setFocus();
        // The apostrophe is part of the test: put into an SQL text without care it would end the
        // literal and spoil the statement.
        QTest::keyClicks(nbk, QStringLiteral("hemmelig'1"));
        // Moving on to the next field leaves the first one, as a clerk would do; no signal is sent
        // by hand here.
        meca->setFocus();
        QCOMPARE(post(m->dataset()), QString());
        const QString stored =
            f.scalar(QStringLiteral("select an_nbk_passord from ansatt where an_id = 701"))
                .toString();
        QVERIFY(Credentials::IsEncrypted(stored));
        QVERIFY(!stored.contains(QStringLiteral("hemmelig")));
        // The column name goes along with the stored text, and the result has to be the password
        // with its apostrophe.
        QCOMPARE(Credentials::EmployeeSecret(QStringLiteral("AN_NBK_PASSORD"), stored),
                 QStringLiteral("hemmelig'1"));
        // Read again from the database, the editor shows the clear value.
        m->dataset()->refresh();
        // After the refresh the position is looked up again, so that the editor shows this
        // employee and not whichever row came first.
        QVERIFY(m->dataset()->locate(QStringLiteral("AN_ID"), 701));
        QCOMPARE(nbk->text(), QStringLiteral("hemmelig'1"));
    }

    // A stock location (department) tied to a customer, and an article to stock.
    static void addDepartmentCustomer(Fixture &f)
    {
        // Department rows refer to this customer by av_ku_id, so it has to exist first. The cases
        // below use 900 as the key throughout.
        f.exec(QStringLiteral("insert into kunde (ku_id, ku_navn) values (900, 'Lager Nord')"));
    }

    void newDepartment_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }

    void newDepartment()
    {
        QFETCH(bool, yes);
        Fixture f;
        addDepartmentCustomer(f);
        TfrmInnstill &w = f.open();
        showPage(w, "tsLager");
        auto *m = grid(w, "dbgAvdeling");
        QVERIFY(m && m->dataset()->isActive());
        // Counted before the department is made, because it gives the expected number of stock
        // rows: a confirmed department gets one for each article.
        const int articles = f.scalar(QStringLiteral("select count(*) from vare")).toInt();
        m->dataset()->append();
        QVERIFY(setCell(m, "AV_KU_ID", 900));
        f.prompt.clear();
        f.prompt.answer(yes ? platform::Button::Yes : platform::Button::No);
        // A No is a quiet refusal: the post ends with SilentAbort and not with an error text,
        // because the clerk made the choice.
        QCOMPARE(post(m->dataset()), yes ? QString() : QStringLiteral("<abort>"));
        QVERIFY(f.prompt.texts().join(QString()).startsWith(
            QStringLiteral("Vil du opprette et nytt lager?")));
        // Holds after Yes and after No. A declined department is not left behind as a row still
        // being edited.
        QVERIFY(!m->dataset()->isEditing());
        QCOMPARE(
            f.scalar(QStringLiteral("select count(*) from avdeling where av_ku_id = 900")).toInt(),
            yes ? 1 : 0);
        // Declining must leave no stock rows for the customer, and confirming as many as there are
        // articles. A department without them would have articles with no stock record.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from beholdning where bh_av_ku_id = 900"))
                     .toInt(),
                 yes ? articles : 0);
        if (yes)
            QCOMPARE(f.scalar(QStringLiteral("select av_aktiv from avdeling where av_ku_id = 900"))
                         .toInt(),
                     1);
    }

    void departmentRefusals_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("deactivate with an employee")
            << "deactivate"
            << "Du kan ikke de-aktivere et lager når det fortsatt er ansatte knyttet mot dette "
               "lageret. Flytt de ansatte til et annet lager først!";
        QTest::newRow("change its number")
            << "renumber"
            << "Du kan ikke endre på et lager, bortsett fra å sette det inaktivt eller gå i "
               "kundebilde og endre navn osv.!";
        QTest::newRow("delete")
            << "delete"
            << "Du kan ikke slette et lager, du kan fjerne krysset for \"Aktiv\" dersom du vil at "
               "lageret ikke skal vise i systemet!";
    }

    void departmentRefusals()
    {
        QFETCH(QString, action);
        QFETCH(QString, message);
        Fixture f;
        addDepartmentCustomer(f);
        // Department 900 is active, has number 77 and one employee. Its being active and having an
        // employee sets up the first refusal; the two values 1 and 77 are what the end of the case
        // expects unchanged.
        f.exec(
            QStringLiteral("insert into avdeling (av_ku_id, av_id, av_aktiv) values (900, 77, 1)"));
        f.exec(QStringLiteral(
            "insert into ansatt (an_id, an_navn, an_av_ku_id) values (900, 'Kari', 900)"));
        TfrmInnstill &w = f.open();
        showPage(w, "tsLager");
        auto *m = grid(w, "dbgAvdeling");
        QVERIFY(m->dataset()->locate(QStringLiteral("AV_KU_ID"), 900));
        f.prompt.clear();
        if (action == QLatin1String("deactivate")) {
            const QModelIndex cell =
                m->index(m->dataset()->recNo(), m->columnOf(QStringLiteral("AV_AKTIV")));
            // The active column is a tick box in the grid, so it is changed through the check
            // state role and not as text like the other cells.
            QVERIFY(m->flags(cell) & Qt::ItemIsUserCheckable);
            // The model refuses and the reason goes to the prompt. Without the employee this
            // change would be the allowed way to take a department out of use.
            QVERIFY(!m->setData(cell, Qt::Unchecked, Qt::CheckStateRole));
            QVERIFY(f.prompt.texts().contains(message));
        } else if (action == QLatin1String("renumber")) {
            QVERIFY(!setCell(m, "AV_ID", 78));
            QVERIFY(f.prompt.texts().contains(message));
        } else {
            QString refused;
            // Deleting has no cell to refuse: the dataset throws, and the message is read from the
            // exception and not from the prompt.
            try {
                m->dataset()->deleteRecord();
            } catch (const platform::Error &e) {
                refused = e.message();
            }
            QCOMPARE(refused, message);
        }
        QVERIFY(!m->dataset()->isEditing());
        // Read from the table, to show that a refusal changed nothing there: still active, and
        // below still number 77.
        QCOMPARE(
            f.scalar(QStringLiteral("select av_aktiv from avdeling where av_ku_id = 900")).toInt(),
            1);
        QCOMPARE(
            f.scalar(QStringLiteral("select av_id from avdeling where av_ku_id = 900")).toInt(),
            77);
    }

    void inactiveDepartmentsShownOnRequest()
    {
        Fixture f;
        addDepartmentCustomer(f);
        f.exec(
            QStringLiteral("insert into avdeling (av_ku_id, av_id, av_aktiv) values (900, 77, 0)"));
        TfrmInnstill &w = f.open();
        showPage(w, "tsLager");
        auto *m = grid(w, "dbgAvdeling");
        auto *box = w.findChild<QCheckBox *>(QStringLiteral("cbVisInaktiveLager"));
        QVERIFY(!box->isChecked());
        // locate() only finds rows the dataset holds, so it serves as the test of what the grid
        // lists. The department is in the table all the time.
        QVERIFY(!m->dataset()->locate(QStringLiteral("AV_KU_ID"), 900));
        box->click();
        QVERIFY(m->dataset()->locate(QStringLiteral("AV_KU_ID"), 900));
        // The second click shows that the box works both ways, and the inactive department leaves
        // the list again.
        box->click();
        QVERIFY(!m->dataset()->locate(QStringLiteral("AV_KU_ID"), 900));
    }

    void visibilityByMode_data()
    {
        QTest::addColumn<bool>("dekk");
        QTest::addColumn<bool>("standard");
        QTest::addColumn<bool>("sokemotor");
        QTest::addColumn<bool>("sentral");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        // A row lists the pages and groups the mode is checked for, not the complete window. Names
        // that begin with ts are tabs, the others are groups and buttons on the pages.
        QTest::newRow("standard") << false << true << false << false
                                  << QStringList{"tsAutodata",       "tsLager",
                                                 "tsProsjektObjekt", "tsVerkstedmeny",
                                                 "tsServicePunkter", "tsBestilling",
                                                 "gbHellanor",       "gbAnsattLeverandorLogin"}
                                  << QStringList{"tsSentralstyring", "tsBilvision", "gbMichelin",
                                                 "gbValvoline", "btnVarenrAvgift"};
        QTest::newRow("tyre") << true << false << false << false
                              << QStringList{"tsLager", "tsProsjektObjekt", "tsBestilling",
                                             "gbMichelin", "btnVarenrAvgift"}
                              << QStringList{"tsAutodata",       "tsVerkstedmeny",
                                             "tsServicePunkter", "tsSentralstyring",
                                             "gbHellanor",       "gbAnsattLeverandorLogin",
                                             "gbValvoline"};
        // Tyre mode alone hides this page, as the row above shows; it takes the chain flag as
        // well.
        QTest::newRow("tyre chain")
            << true << false << false << true << QStringList{"tsSentralstyring"} << QStringList{};
        QTest::newRow("search engine")
            << false << false << true << false
            << QStringList{"tsAutodata", "tsBestilling", "gbHellanor", "gbAnsattLeverandorLogin"}
            << QStringList{"tsLager", "tsProsjektObjekt", "tsVerkstedmeny", "tsServicePunkter",
                           "gbMichelin"};
    }

    void visibilityByMode()
    {
        QFETCH(bool, dekk);
        QFETCH(bool, standard);
        QFETCH(bool, sokemotor);
        QFETCH(bool, sentral);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        Fixture f;
        TfrmInnstill &w = f.open();
        TfrmInnstill::Modus mode;
        mode.dekk = dekk;
        mode.standard = standard;
        mode.sokemotor = sokemotor;
        mode.sentralstyrtDekk = sentral;
        // The mode is set on a window that is already open, so it has to show and hide what is
        // there and cannot rely on how the window was built.
        w.SettModus(mode);
        // Tells whether the window has switched a page or control on. A name that does not exist
        // stops the test run, since it would otherwise pass for something hidden.
        auto isShown = [&](const QString &name) {
            QWidget *x = w.findChild<QWidget *>(name);
            if (!x)
                qFatal("no %s", qPrintable(name));
            if (name.startsWith(QLatin1String("ts")))
                return w.pcMain()->isTabVisible(w.pcMain()->indexOf(x));
            // Asks for the control's own hidden flag. isVisible() would be false for everything on
            // a page that is not the current one.
            return !x->isHidden();
        };
        for (const QString &name : shown)
            QVERIFY2(isShown(name), qPrintable(name));
        for (const QString &name : hidden)
            QVERIFY2(!isShown(name), qPrintable(name));
    }

    void bilvisionOnlyInSweden_data()
    {
        QTest::addColumn<QString>("land");
        QTest::addColumn<bool>("shown");
        QTest::newRow("SE") << "SE" << true;
        QTest::newRow("NO") << "NO" << false;
    }

    void bilvisionOnlyInSweden()
    {
        QFETCH(QString, land);
        QFETCH(bool, shown);
        Fixture f;
        // The country is stored before the window opens, so it is part of the row from which the
        // page is decided.
        f.exec(QStringLiteral("update innstill set in_landkode = '%1'").arg(land));
        TfrmInnstill &w = f.open();
        TfrmInnstill::Modus mode;
        // Tyre mode is set in both rows. The standard mode hides the page by itself, and the
        // country would then make no difference.
        mode.dekk = true;
        mode.standard = false;
        w.SettModus(mode);
        QCOMPARE(tabShown(w, "tsBilvision"), shown);
    }

    void cashCustomerOnlyWithExternalTill()
    {
        Fixture f;
        TfrmInnstill &w = f.open();
        TfrmInnstill::Modus mode;
        w.SettModus(mode);
        auto *ed = w.findChild<QWidget *>(QStringLiteral("edIN_KONTANT_KU_ID"));
        // Either the editor or something around it may be what is hidden. isVisibleTo() covers
        // both, as it takes the parents up to the given widget into account.
        QVERIFY(ed->isHidden() || !ed->isVisibleTo(w.pcMain()));
        mode.eksternKasseType = 1;
        w.SettModus(mode);
        // Asked relative to its page, so the answer does not depend on whether that page is the
        // one shown.
        QVERIFY(ed->isVisibleTo(w.findChild<QWidget *>(QStringLiteral("tsGenerelt"))));
    }

    void gridsPostedWithTheRow()
    {
        Fixture f;
        TfrmInnstill &w = f.open();
        showPage(w, "tsSalgskontoer");
        auto *m = grid(w, "dbgSalgskonto");
        QVERIFY(m->dataset()->isActive());
        m->dataset()->append();
        QVERIFY(setCell(m, "SK_KONTO", QStringLiteral("3999")));
        QVERIFY(setCell(m, "SK_NAVN", QStringLiteral("Salg diverse")));
        // The row is still only in the dataset at this point, which makes the call below the one
        // that stores it.
        QVERIFY(m->dataset()->isEditing());
        // Saving the window must also post rows begun in its grids. Otherwise a line typed just
        // before would be lost without a word.
        w.DoSaveAllTables();
        QVERIFY(!m->dataset()->isEditing());
        QCOMPARE(f.scalar(QStringLiteral("select sk_navn from salgskonto where sk_konto = '3999'"))
                     .toString(),
                 QStringLiteral("Salg diverse"));
    }

    void postCodeSearch_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        // The beginning of the name is enough and case does not matter, so berg finds BERGEN. A
        // post code is found by its first digits in the same way: 70 leads to 7010.
        QTest::newRow("town, any case") << "edSokPoststed"
                                        << "berg"
                                        << "5003";
        QTest::newRow("post code") << "edSokPostnr"
                                   << "70"
                                   << "7010";
    }

    void postCodeSearch()
    {
        QFETCH(QString, editor);
        QFETCH(QString, typed);
        QFETCH(QString, found);
        Fixture f;
        // A place may already be in the table; such a row is kept as it is and the insert goes on
        // with the rest.
        f.exec(QStringLiteral("insert into poststed (po_id, po_navn) values ('0150', 'OSLO'), "
                              "('5003', 'BERGEN'), ('7010', 'TRONDHEIM') on conflict do nothing"));
        TfrmInnstill &w = f.open();
        showPage(w, "tsPoststed");
        auto *ed = w.findChild<QLineEdit *>(editor);
        ed->setFocus();
        QTest::keyClicks(ed, typed);
        w.findChild<QPushButton *>(QStringLiteral("btnSokPoststed"))->click();
        // The search moves the table to the place found, so the result is read from its current
        // record.
        QCOMPARE(f.dm.tblPoststed->fieldByName(QStringLiteral("PO_ID")).asString(), found);
    }

    void cashDrawerInRegistry()
    {
        Fixture f;
        {
            TfrmInnstill &w = f.open();
            auto *port = w.findChild<QLineEdit *>(QStringLiteral("edComPort"));
            // What the field shows when the workstation has no port stored, so the case relies on
            // no earlier one having saved a port.
            QCOMPARE(port->text(), QStringLiteral("ingen"));
            port->clear();
            port->setFocus();
            QTest::keyClicks(port, QStringLiteral("COM3"));
        }
        platform::Registry reg;
        // The port belongs to the workstation and not to the settings row. It is in the registry
        // as soon as it is typed, without a post and with the window still open.
        QCOMPARE(
            reg.stringOr(QStringLiteral("Windows\\frmInnstill"), QStringLiteral("edComPort"), {}),
            QStringLiteral("COM3"));
        f.form.reset();
        TfrmInnstill &again = f.open();
        QCOMPARE(again.findChild<QLineEdit *>(QStringLiteral("edComPort"))->text(),
                 QStringLiteral("COM3"));
    }

    void reminderStart_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // The time is typed as four digits without the colon, and the field makes 07:30 of them.
        QTest::newRow("07:30") << "0730"
                               << "07:30";
        QTest::newRow("empty leaves it") << ""
                                         << "06:00";
    }

    void reminderStart()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Fixture f;
        // A known time is stored first, so that the row with nothing typed has something to keep:
        // an empty field must not wipe it out.
        f.exec(
            QStringLiteral("update innstill set in_auto_sms_start = timestamp '2020-01-01 06:00'"));
        TfrmInnstill &w = f.open();
        showPage(w, "tsDiverse");
        auto *ed = w.findChild<QLineEdit *>(QStringLiteral("edAutoSmsStart"));
        QCOMPARE(ed->text(), QStringLiteral("06:00"));
        ed->clear();
        ed->setFocus();
        QTest::keyClicks(ed, typed);
        Q_EMIT ed->editingFinished();
        // Leaving the field empty need not start an edit, and there is then nothing to post.
        if (f.dm.tblInnstill->isEditing())
            QCOMPARE(post(f.dm.tblInnstill), QString());
        // Only hours and minutes are compared; the date in the column plays no part in the result.
        QCOMPARE(
            f.scalar(QStringLiteral("select to_char(in_auto_sms_start, 'HH24:MI') from innstill"))
                .toString(),
            stored);
    }

    void factoringShowsTheChosenFirm()
    {
        Fixture f;
        TfrmInnstill &w = f.open();
        showPage(w, "tsFactoring");
        // The order is that of the radio buttons: the name at index 1 is the group for
        // rbFactoring1. A firm added here needs the same place in both.
        const char *const groups[] = {"gbNordea",     "gbHokas", "gbSGFinans",
                                      "gbSparebank1", "gbSvea",  "gbDnbNor"};
        for (const char *g : groups)
            QVERIFY(w.findChild<QWidget *>(QString::fromLatin1(g))->isHidden());
        w.findChild<QRadioButton *>(QStringLiteral("rbFactoring1"))->click();
        // Exactly one group may show, so the loop also checks that the five others stayed hidden.
        for (int i = 0; i < 6; ++i)
            QCOMPARE(!w.findChild<QWidget *>(QString::fromLatin1(groups[i]))->isHidden(), i == 1);
    }

    // Groups 10 > 11 > 12 and 20, a tree of their own.
    static void addGroups(Fixture &f)
    {
        f.exec(QStringLiteral("insert into varegruppe (vg_id, vg_navn, vg_mor_vg_id) values "
                              "(10, 'Dekk', null), (11, 'Sommerdekk', 10), (12, 'Pigg', 11), "
                              "(20, 'Olje', null)"));
    }

    // Walks the whole tree, since a group may stand at any depth, and gives null for a group it
    // does not hold.
    static QTreeWidgetItem *groupItem(QTreeWidget *tree, int id)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, TVaregruppeTre::IdRole).toInt() == id)
                return *it;
        return nullptr;
    }

    // Drops the selected groups of the tree on the item of group `target`.
    static void dropOn(QTreeWidget *tree, const QList<int> &dragged, int target)
    {
        tree->clearSelection();
        QModelIndexList indexes;
        for (int id : dragged) {
            QTreeWidgetItem *item = groupItem(tree, id);
            // The drop is to act on several groups at once, so each item is selected as well as
            // put in the drag data, just as when a user drags a selection.
            item->setSelected(true);
            indexes << tree->indexFromItem(item);
        }
        // mimeData() hands the object over to the caller. It has to live until the last of the
        // three events has been handled, as the events only point to it.
        std::unique_ptr<QMimeData> mime(tree->model()->mimeData(indexes));
        // The centre of the item means a drop on the group itself. Near its upper or lower edge
        // the view could take it as a drop between two items.
        const QRect r = tree->visualItemRect(groupItem(tree, target));
        // As the drag manager does: enter, move over the target, drop.
        QDragEnterEvent enter(r.center(), Qt::MoveAction, mime.get(), Qt::LeftButton,
                              Qt::NoModifier);
        // Item views receive drag events through their viewport, and the positions are relative to
        // it. The move and the drop only make sense once this first event was accepted.
        QCoreApplication::sendEvent(tree->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(r.center(), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &move);
        QVERIFY(move.isAccepted());
        QDropEvent ev(QPointF(r.center()), Qt::MoveAction, mime.get(), Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &ev);
    }

    void groupTreeDrop_data()
    {
        QTest::addColumn<QList<int>>("dragged");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("parents"); // vg_id:parent of 10, 11, 12, 20 after the drop
        // In the expected text a dash stands for no parent: group 20 dropped on 12 gives 20:12,
        // while the three others keep theirs.
        QTest::newRow("top group under another top group")
            << QList<int>{20} << 12 << false << "10:-,11:10,12:11,20:12";
        QTest::newRow("subgroup to another tree")
            << QList<int>{12} << 20 << false << "10:-,11:10,12:20,20:-";
        // This is no refusal: nothing changes and no message is shown, unlike a drop on a group
        // further down.
        QTest::newRow("onto itself changes nothing")
            << QList<int>{11} << 11 << false << "10:-,11:10,12:11,20:-";
        QTest::newRow("under its own child")
            << QList<int>{10} << 11 << true << "10:-,11:10,12:11,20:-";
        QTest::newRow("under its grandchild")
            << QList<int>{10} << 12 << true << "10:-,11:10,12:11,20:-";
        // Group 20 alone could go under 12, but 12 lies below 11. The drop is refused as a whole,
        // so 20 stays a top group as well.
        QTest::newRow("two groups, one would circle")
            << QList<int>{20, 11} << 12 << true << "10:-,11:10,12:11,20:-";
    }

    void groupTreeDrop()
    {
        QFETCH(QList<int>, dragged);
        QFETCH(int, target);
        QFETCH(bool, refused);
        QFETCH(QString, parents);
        Fixture f;
        addGroups(f);
        TfrmInnstill &w = f.open();
        showPage(w, "tsVaregruppe");
        // Lets the page lay out its tree; the drop needs the position of the target item on the
        // screen.
        QCoreApplication::processEvents();
        auto *tree = w.findChild<QTreeWidget *>(QStringLiteral("tvVaregruppe"));
        QVERIFY(tree && groupItem(tree, 12));
        QCOMPARE(groupItem(tree, 12)->parent(), groupItem(tree, 11));
        f.prompt.clear();
        dropOn(tree, dragged, target);
        // The refusal is recognised by a part of its text that speaks of a group's own subgroups.
        const bool shown =
            f.prompt.texts().join(QString()).contains(QStringLiteral("egne undergrupper"));
        QCOMPARE(shown, refused);
        QStringList got;
        // The parents are read from the table, in the order in which the expected text lists them.
        for (int id : {10, 11, 12, 20}) {
            const QVariant mor = f.scalar(
                QStringLiteral("select vg_mor_vg_id from varegruppe where vg_id = %1").arg(id));
            got << QStringLiteral("%1:%2").arg(id).arg(mor.isNull() ? QStringLiteral("-")
                                                                    : mor.toString());
        }
        QCOMPARE(got.join(QLatin1Char(',')), parents);
        // The tree shows the table as it now stands.
        for (const QString &pair : got) {
            const int id = pair.section(QLatin1Char(':'), 0, 0).toInt();
            const QString mor = pair.section(QLatin1Char(':'), 1, 1);
            // An item without a parent is a top group and is compared as a dash, so the tree has
            // to agree with the table in the refused cases too.
            QTreeWidgetItem *p = groupItem(tree, id)->parent();
            QCOMPARE(p ? p->data(0, TVaregruppeTre::IdRole).toString() : QStringLiteral("-"), mor);
        }
    }

    void groupCircleAlreadyStoredStaysReachable()
    {
        Fixture f;
        // Group 30 has 31 as its parent and 31 has 30. Neither is a top group, so a tree built
        // only from the top downwards would leave both out.
        f.exec(QStringLiteral("insert into varegruppe (vg_id, vg_navn, vg_mor_vg_id) values "
                              "(30, 'A', 31), (31, 'B', 30)"));
        // Following the parents here never reaches an end, so the function has to stop by itself.
        // 31 lies under 30, and the answer is yes.
        QVERIFY(InnstillVaregruppe::ErSelvEllerUnder(f.dm.dbMain.operator*(), 30, 31));
        TfrmInnstill &w = f.open();
        showPage(w, "tsVaregruppe");
        auto *tree = w.findChild<QTreeWidget *>(QStringLiteral("tvVaregruppe"));
        QVERIFY(groupItem(tree, 30) && groupItem(tree, 31));
    }

    void notASubgroup()
    {
        Fixture f;
        addGroups(f);
        TfrmInnstill &w = f.open();
        showPage(w, "tsVaregruppe");
        auto *tree = w.findChild<QTreeWidget *>(QStringLiteral("tvVaregruppe"));
        // Choosing an item also moves the group table to that group. The button further down works
        // on the table's current record.
        tree->setCurrentItem(groupItem(tree, 11));
        QCOMPARE(f.vm->tblVaregruppe->fieldByName(QStringLiteral("VG_ID")).asInteger(), 11);
        w.findChild<QPushButton *>(QStringLiteral("btnIkkeUndergruppe"))->click();
        QVERIFY(f.scalar(QStringLiteral("select vg_mor_vg_id from varegruppe where vg_id = 11"))
                    .isNull());
        // The group becomes a top item and takes its own subgroup along: only the parent of 11 was
        // changed, and 12 still hangs under it.
        QCOMPARE(groupItem(tree, 11)->parent(), nullptr);
        QCOMPARE(groupItem(tree, 12)->parent(), groupItem(tree, 11));
        QDir().mkpath(QStringLiteral("shots"));
        QVERIFY(w.grab().save(QStringLiteral("shots/frmInnstill-varegrupper.png")));
    }

    // "Lag statistikk" shows the sales of the current group's articles and its subgroups'.
    void groupStatisticsIncludeSubgroups()
    {
        Fixture f;
        // Group 41 lies under 40 and holds article B1; D1 belongs to the unrelated group 42. One
        // invoiced order sells both, so what is counted for group 40 shows whether the articles
        // were told apart.
        f.db.connection().execScript(QStringLiteral(
            "insert into varegruppe (vg_id, vg_navn, vg_mor_vg_id) values (40, 'Deler', null), "
            "(41, 'Bremser', 40), (42, 'Dekk', null);"
            "insert into vare (va_id, va_navn, va_vg_id) values ('B1', 'Bremsekloss', 41), "
            "('D1', 'Dekk', 42);"
            "insert into kunde (ku_id, ku_navn) values (100, 'Avdeling') on conflict do nothing;"
            "insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1) "
            "on conflict do nothing;"
            "insert into ordre (or_id, or_fra_av_ku_id, or_status, or_dato, or_fakturadato) "
            "values (1, 100, 4, '2026-05-04', '2026-05-04');"
            "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris, ol_kostpris) "
            "values (1, 1, 'B1', 2, 300, 100), (2, 1, 'D1', 4, 1000, 500)"));
        TfrmInnstill &w = f.open();
        showPage(w, "tsVaregruppe");
        auto *tree = w.findChild<QTreeWidget *>(QStringLiteral("tvVaregruppe"));
        tree->setCurrentItem(groupItem(tree, 40));
        QCOMPARE(f.vm->tblVaregruppe->fieldByName(QStringLiteral("VG_ID")).asInteger(), 40);
        QAction *lag = nullptr;
        // The command is looked up among the actions of the tree itself, which is where its menu
        // gets them.
        for (QAction *a : tree->actions())
            if (a->objectName() == QLatin1String("pmLagStatistikk"))
                lag = a;
        QVERIFY(lag);
        lag->trigger();
        auto *frame = w.findChild<QWidget *>(QStringLiteral("frmVaregruppeStatistikk"));
        QVERIFY(frame && frame->isVisible());
        auto *grid = frame->findChild<QTreeWidget *>(QStringLiteral("StatGrid"));
        // One line for a year with sales, and the only invoice is from 2026.
        QCOMPARE(grid->topLevelItemCount(), 1);
        QCOMPARE(grid->topLevelItem(0)->text(0), QStringLiteral("2026"));
        // B1 was delivered twice at 300, which makes 600. The cost is 2 times 100, so the next
        // column shows 400. The 4000 for D1 must not be in it.
        QCOMPARE(grid->topLevelItem(0)->text(1), QStringLiteral("600"));
        QCOMPARE(grid->topLevelItem(0)->text(2), QStringLiteral("400"));
    }

    static QStringList kidLines()
    {
        QFile file(TfrmInnstill::KidFil());
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<none>")};
        return QString::fromLatin1(file.readAll())
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    // Adds one element as the clerk does. Kind 0 is a fixed value and is typed into edKIDVerdi;
    // the other kinds take a number of positions in edKIDAnt.
    static void addKid(TfrmInnstill &w, int kind, const QString &text)
    {
        auto *felt = w.findChild<QComboBox *>(QStringLiteral("cbKIDFelt"));
        felt->setCurrentIndex(kind);
        auto *ed = w.findChild<QLineEdit *>(kind == 0 ? QStringLiteral("edKIDVerdi")
                                                      : QStringLiteral("edKIDAnt"));
        // The choice of kind alone must have switched the fields, since no activated() was sent:
        // the one that applies can be used and the other cannot.
        QVERIFY(ed->isEnabled());
        QVERIFY(!w.findChild<QLineEdit *>(kind == 0 ? QStringLiteral("edKIDAnt")
                                                    : QStringLiteral("edKIDVerdi"))
                     ->isEnabled());
        ed->setText(text);
        w.findChild<QPushButton *>(QStringLiteral("btnKIDLeggTil"))->click();
    }

    void kidLayout()
    {
        Fixture f;
        // The file is not part of the fixture and may be left from an earlier case, so it is
        // removed before the window reads it.
        QFile::remove(TfrmInnstill::KidFil());
        TfrmInnstill &w = f.open();
        showPage(w, "tsKidOppsett");
        addKid(w, 0, QStringLiteral("12"));
        addKid(w, 1, QStringLiteral("6"));
        addKid(w, 2, QStringLiteral("7"));
        // An element takes three lines: field, value and number of positions. A fixed value has 0
        // positions and the others have a blank value. Blank lines are dropped from both sides, so
        // the nine lines compare as seven.
        QCOMPARE(kidLines(), (QStringList{"<Fast verdi>", "12", "0", "Kundenummer", "", "6",
                                          "Fakturanummer", "", "7"}
                                  .filter(QRegularExpression(QStringLiteral(".+")))));
        // Read back by the order side as the same layout.
        const QVector<TKidElement> read = LesKidOppsett(TfrmInnstill::KidFil());
        // The three elements come back in the order in which they were added, the invoice number
        // with its 7 positions last.
        QCOMPARE(read.size(), 3);
        QCOMPARE(read[1].Felt, QStringLiteral("Kundenummer"));
        QCOMPARE(read[2].Antall, 7);

        // A row chosen in one list is chosen in all three; "<<" removes it.
        auto *verdi = w.findChild<QListWidget *>(QStringLiteral("KIDOppsettVerdi"));
        // The layout is shown in three lists side by side, one part of an element in each. They
        // must move together, or the button would remove parts of different elements.
        verdi->setCurrentRow(1);
        QCOMPARE(w.findChild<QListWidget *>(QStringLiteral("KIDOppsettFelt"))->currentRow(), 1);
        QCOMPARE(w.findChild<QListWidget *>(QStringLiteral("KIDOppsettAnt"))->currentRow(), 1);
        w.findChild<QPushButton *>(QStringLiteral("btnKIDFjern"))->click();
        // The file is written again at once when an element is removed; no other saving is needed.
        QCOMPARE(LesKidOppsett(TfrmInnstill::KidFil()).size(), 2);

        // Opening the tab again shows the file's layout; removing the last empties it.
        showPage(w, "tsGenerelt");
        showPage(w, "tsKidOppsett");
        auto *felt = w.findChild<QListWidget *>(QStringLiteral("KIDOppsettFelt"));
        QCOMPARE(felt->count(), 2);
        for (int i = 0; i < 2; ++i) {
            // Always the first row, because the next element moves up when one is removed. The
            // selection is set again for each round.
            felt->setCurrentRow(0);
            w.findChild<QPushButton *>(QStringLiteral("btnKIDFjern"))->click();
        }
        // An empty layout is a file of size 0 and not a missing file.
        QVERIFY(QFileInfo::exists(TfrmInnstill::KidFil()));
        QCOMPARE(QFileInfo(TfrmInnstill::KidFil()).size(), 0);
    }

    void kidBadInput_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // A fixed value has to consist of digits and may not be empty, and the positions have to
        // be a number within the limit; 26 is beyond it.
        QTest::newRow("letters as a fixed value") << 0 << "12A";
        QTest::newRow("empty fixed value") << 0 << "";
        QTest::newRow("no positions") << 1 << "";
        QTest::newRow("too many positions") << 2 << "26";
    }

    void kidBadInput()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        Fixture f;
        QFile::remove(TfrmInnstill::KidFil());
        TfrmInnstill &w = f.open();
        showPage(w, "tsKidOppsett");
        f.prompt.clear();
        addKid(w, kind, text);
        // One message and nothing in the list: the entry is refused before it becomes an element,
        // so the other checks do not add messages of their own.
        QCOMPARE(f.prompt.texts().size(), 1);
        QCOMPARE(w.findChild<QListWidget *>(QStringLiteral("KIDOppsettFelt"))->count(), 0);
    }

    void kidFileNotWritable()
    {
        Fixture f;
        QFile::remove(TfrmInnstill::KidFil());
        QVERIFY(QDir().mkpath(TfrmInnstill::KidFil())); // a folder in the file's place
        TfrmInnstill &w = f.open();
        showPage(w, "tsKidOppsett");
        f.prompt.clear();
        addKid(w, 1, QStringLiteral("6"));
        // The message begins with the reason, and the rest of it is left open here.
        QVERIFY(
            f.prompt.texts().join(QString()).startsWith(QStringLiteral("Kan ikke skrive filen")));
        // The failure concerns the file only. The element stays in the list, so what the clerk
        // entered is still there.
        QCOMPARE(w.findChild<QListWidget *>(QStringLiteral("KIDOppsettFelt"))->count(), 1);
        // The folder would keep every later case from writing its layout, so it is cleared away.
        QDir(TfrmInnstill::KidFil()).removeRecursively();
    }

    // Hours of two mechanics on invoiced orders: split per mechanic, through an
    // appointment, and by the order's own employee; and a line of a quote not invoiced.
    static void addHours(Fixture &f, int year)
    {
        // Order 9001, last year in March, has 4 hours split into 2.5 for 801 and 1.5 for 802. This
        // year 9002 gives 801 one hour in January, and 9003 gives 802 three in February through
        // the appointment, though 803 is on the order. The 9 hours of 9004 have no invoice date.
        // The unit is written in three ways, and each has to count as hours.
        f.db.connection().execScript(
            QStringLiteral(
                "insert into ansatt (an_id, an_navn, an_mekaniker, an_sluttet) values "
                "(801, 'Per', 1, 0), (802, 'Pål', 1, 0), (803, 'Kontor', 0, 0);"
                "insert into vare (va_id, va_navn) values ('ARB', 'Arbeid');"
                "insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status, or_fakturadato, "
                "or_an_id) values "
                "(9001, 1, now(), 1, make_timestamp(%1, 3, 10, 0, 0, 0), 803),"
                "(9002, 1, now(), 1, make_timestamp(%2, 1, 5, 0, 0, 0), 801),"
                "(9003, 1, now(), 1, make_timestamp(%2, 2, 5, 0, 0, 0), 803),"
                "(9004, 1, now(), 1, null, 801);"
                "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris, ol_enhet) "
                "values "
                "(9101, 9001, 'ARB', 4, 500, 'TIME'), (9102, 9002, 'ARB', 1, 500, 'TIM'),"
                "(9103, 9003, 'ARB', 3, 500, 'tim'), (9104, 9004, 'ARB', 9, 500, 'TIM');"
                "insert into ordrelinjemekaniker (olm_ol_id, olm_an_id, olm_antall) values "
                "(9101, 801, 2.5), (9101, 802, 1.5);"
                "insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra) values (9201, 802, "
                "9003, now())")
                .arg(year - 1)
                .arg(year));
    }

    // Gives the values of each series by its name, an empty map when there is no chart. Only the
    // heights are kept, so the month follows from the position: index 0 is January.
    static QMap<QString, QList<qreal>> chartSeries(TfrmInnstill &w, QString *title = nullptr)
    {
        auto *view = w.findChild<QChartView *>(QStringLiteral("chAnsattStatistikk"));
        QMap<QString, QList<qreal>> got;
        if (!view)
            return got;
        if (title)
            *title = view->chart()->title();
        for (QAbstractSeries *s : view->chart()->series()) {
            QList<qreal> ys;
            for (const QPointF &p : static_cast<QLineSeries *>(s)->points())
                ys << p.y();
            got[s->name()] = ys;
        }
        return got;
    }

    void employeeChart()
    {
        Fixture f;
        // The chart goes by today's date, so the test data is placed relative to the current year
        // instead of fixed ones.
        const int year = QDate::currentDate().year();
        addHours(f, year);
        TfrmInnstill &w = f.open();
        showPage(w, "tsAnsatt");
        QVERIFY(f.dm.tblAnsatt->locate(QStringLiteral("AN_ID"), 801));
        w.LagGrafikk();
        QString title;
        auto got = chartSeries(w, &title);
        QCOMPARE(title, QStringLiteral("Antall timer pr. mnd pr. år. for Per"));
        // The current year and the three before it. The map sorts its keys, which gives the years
        // in rising order whatever the order of the series.
        QCOMPARE(got.keys(), (QStringList{QString::number(year - 3), QString::number(year - 2),
                                          QString::number(year - 1), QString::number(year)}));
        QList<qreal> last(12, 0), now(12, 0);
        last[2] = 2.5; // March, his share of the split line
        now[0] = 1;    // January, his own order without an appointment
        QCOMPARE(got[QString::number(year - 1)], last);
        QCOMPARE(got[QString::number(year)], now);
        // A year without hours still has its series, with twelve zeros, so the chart keeps all
        // four years.
        QCOMPARE(got[QString::number(year - 3)], QList<qreal>(12, 0));

        // Every mechanic for one year: Pål has the appointment's order and his share.
        auto *alle = w.findChild<QCheckBox *>(QStringLiteral("cbVisAlleAnsatte"));
        auto *aar = w.findChild<QComboBox *>(QStringLiteral("cbStatistikkAar"));
        // The year can only be chosen when the chart shows the mechanics side by side; for one
        // employee the years are the series themselves.
        QVERIFY(!aar->isEnabled());
        alle->click();
        QVERIFY(aar->isEnabled());
        got = chartSeries(w, &title);
        QCOMPARE(title, QStringLiteral("Antall timer pr. måned pr. ansatt for år %1").arg(year));
        QVERIFY(got.contains(QStringLiteral("Per")) && got.contains(QStringLiteral("Pål")));
        // The office employee is no mechanic. The order in his name must not bring him into the
        // chart either, as its hours went to the appointment's mechanic.
        QVERIFY(!got.contains(QStringLiteral("Kontor")));
        QList<qreal> paal(12, 0);
        paal[1] = 3;
        QCOMPARE(got[QStringLiteral("Pål")], paal);
        // Entry 1 is the year before the current one. The signal is sent by hand, because setting
        // the index does not count as a choice by the user.
        aar->setCurrentIndex(1);
        Q_EMIT aar->activated(1);
        got = chartSeries(w);
        QList<qreal> paalLast(12, 0);
        // Pål's part of the split line from March last year; the other 2.5 hours belong to Per.
        paalLast[2] = 1.5;
        QCOMPARE(got[QStringLiteral("Pål")], paalLast);
        w.findChild<QTabWidget *>(QStringLiteral("pcAnsatt"))
            ->setCurrentWidget(w.findChild<QWidget *>(QStringLiteral("tsAnsattStatistikk")));
        QCoreApplication::processEvents();
        QDir().mkpath(QStringLiteral("shots"));
        QVERIFY(w.grab().save(QStringLiteral("shots/frmInnstill-statistikk.png")));
    }

    void clearedArticleStoresNull_data()
    {
        QTest::addColumn<QString>("column");
        QTest::newRow("always on the order") << "IN_FAST_VA_ID";
        QTest::newRow("miscellaneous article") << "IN_DIVERSE_VA_ID";
    }

    void clearedArticleStoresNull()
    {
        QFETCH(QString, column);
        Fixture f;
        f.exec(QStringLiteral("update innstill set %1 = 'GEBYR'").arg(column));
        TfrmInnstill &w = f.open();
        TfrmInnstill::Modus mode;
        mode.masterDatabase = true;
        w.SettModus(mode);
        auto *ed = w.findChild<QLineEdit *>(QStringLiteral("ed") + column);
        QCOMPARE(ed->text(), QStringLiteral("GEBYR"));
        ed->setFocus();
        ed->selectAll();
        QTest::keyClick(ed, Qt::Key_Delete);
        Q_EMIT ed->editingFinished();
        QCOMPARE(post(f.dm.tblInnstill), QString());
        // PostgreSQL tells an empty text from null, so this makes sure that a cleared article
        // number is stored as no article at all.
        QVERIFY(f.scalar(QStringLiteral("select %1 from innstill").arg(column)).isNull());
    }

    void mySqlName()
    {
        Fixture f;
        TfrmInnstill &w = f.open();
        showPage(w, "tsAnsatt");
        QVERIFY(!f.dm.tblAnsatt->isEmpty());
        // The employee on whom the table stands after the page is opened is the one who gets the
        // name, so the id is noted before the click.
        const int id = f.dm.tblAnsatt->fieldByName(QStringLiteral("AN_ID")).asInteger();
        w.findChild<QPushButton *>(QStringLiteral("btnMittSqlNavn"))->click();
        // Both connections log in as the same database user, so the test can ask its own session
        // for the name it expects.
        QCOMPARE(
            f.scalar(QStringLiteral("select an_sql_login from ansatt where an_id = %1").arg(id))
                .toString(),
            f.scalar(QStringLiteral("select session_user::text")).toString());
    }

    void articlesOfAGroup()
    {
        Fixture f;
        addGroups(f);
        TfrmInnstill &w = f.open();
        showPage(w, "tsVaregruppe");
        auto *tree = w.findChild<QTreeWidget *>(QStringLiteral("tvVaregruppe"));
        tree->setCurrentItem(groupItem(tree, 11));
        w.findChild<QAction *>(QStringLiteral("pmVisVarer"))->trigger();
        // The search window is found as a child of the settings window, which shows that it was
        // opened from there.
        auto *sok = w.findChild<TfrmVareSok *>();
        QVERIFY(sok);
        // The group chosen in the tree is passed on, so the search is limited to its articles from
        // the start.
        QCOMPARE(sok->ChosenGroup(), 11);
        QVERIFY(sok->isVisible());
        sok->close();
    }

    void messageTree()
    {
        Fixture f;
        // The data shows how the columns are used: bs_mor_id is the message's own key and
        // bs_datter_id the key of the message above it, null for a top one. Both others thus hang
        // under 9100.
        f.exec(QStringLiteral("insert into beskjed (bs_mor_id, bs_beskjed, bs_datter_id) values "
                              "(9100, 'Bremser', null), (9101, 'Skift klosser', 9100), "
                              "(9102, 'Sjekk skiver', 9100)"));
        TfrmInnstill &w = f.open();
        showPage(w, "tsBeskjeder");
        auto *tree = w.findChild<QTreeWidget *>(QStringLiteral("tvBeskjeder"));
        QTreeWidgetItem *top = nullptr;
        // The item is looked for by its text, since the tree may hold other messages and the order
        // is not known.
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0) == QLatin1String("Bremser"))
                top = tree->topLevelItem(i);
        QVERIFY(top);
        QCOMPARE(top->childCount(), 2);
        tree->setCurrentItem(top->child(0));
        // Selecting an item moves the message table to the same record. The text of the item
        // serves as the expected value, so the order of the two does not matter.
        QCOMPARE(f.dm.tblBeskjeder->fieldByName(QStringLiteral("BS_BESKJED")).asString(),
                 top->child(0)->text(0));
        QCoreApplication::processEvents();
        QDir().mkpath(QStringLiteral("shots"));
        QVERIFY(w.grab().save(QStringLiteral("shots/frmInnstill-beskjeder-tre.png")));
    }

    void workingHoursAsTimeOfDay_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // The column is a full timestamp, and only the time in it means anything. It is kept on
        // the fixed date 1899-12-30, so a new time must not bring in today's date.
        QTest::newRow("07:30") << "07:30"
                               << "1899-12-30 07:30";
        QTest::newRow("7:05") << "7:05"
                              << "1899-12-30 07:05";
        // No such time exists: the old 08:00 stays and the clerk is told, while the two valid
        // entries pass without a message.
        QTest::newRow("not a time") << "25:99"
                                    << "1899-12-30 08:00";
    }

    void workingHoursAsTimeOfDay()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Fixture f;
        f.exec(QStringLiteral(
            "insert into ansatt (an_id, an_navn, an_mekaniker, an_sluttet, an_sortering) "
            "values (700, 'Aase', 1, 0, -1)"));
        // Makes the seven rows before the window is opened, with 08:00 as the start, which is the
        // value a refused entry has to leave in place.
        f.dm.CreateAnsattArbeidstid(700);
        TfrmInnstill &w = f.open();
        showPage(w, "tsAnsatt");
        QVERIFY(f.dm.tblAnsatt->locate(QStringLiteral("AN_ID"), 700));
        auto *m = grid(w, "dbgArbeidstid");
        QCOMPARE(m->rowCount(), 7);
        m->dataset()->setRecNo(1); // Monday
        // Row 1 is Monday because the week begins with Sunday in row 0. In the table that day has
        // at_dag 2, as the query below shows.
        const QModelIndex start = m->index(1, m->columnOf(QStringLiteral("AT_START")));
        QCOMPARE(m->data(start, Qt::EditRole).toString(), QStringLiteral("08:00"));
        f.prompt.clear();
        m->setData(start, typed);
        // An entry that was refused leaves the row unedited, and there is nothing to post then.
        if (m->dataset()->isEditing())
            QCOMPARE(post(m->dataset()), QString());
        QCOMPARE(f.scalar(QStringLiteral(
                              "select to_char(at_start, 'YYYY-MM-DD HH24:MI') from arbeidstid "
                              "where at_an_id = 700 and at_dag = 2"))
                     .toString(),
                 stored);
        QCOMPARE(f.prompt.texts().isEmpty(), typed != QLatin1String("25:99"));
    }

    void lookupColumnsShowNames()
    {
        Fixture f;
        f.exec(QStringLiteral("insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) "
                              "values (7001, '30 dager netto', 30);"));
        f.exec(QStringLiteral("insert into kundegruppe (kg_id, kg_navn, kg_bt_id) values (7001, "
                              "'Storkunder', 7001)"));
        TfrmInnstill &w = f.open();
        showPage(w, "tsKundegruppe");
        auto *m = grid(w, "dbgKundegruppe");
        QVERIFY(m->dataset()->locate(QStringLiteral("KG_ID"), 7001));
        const int row = m->dataset()->recNo();
        // The cell shows the name of the payment term, while the column behind it holds the key
        // 7001.
        QCOMPARE(m->data(m->index(row, m->columnOf(QStringLiteral("KG_BT_ID")))).toString(),
                 QStringLiteral("30 dager netto"));
        // Picked in the list: the key is stored.
        auto *view = w.findChild<QTableView *>(QStringLiteral("dbgKundegruppe"));
        const QModelIndex cell = m->index(row, m->columnOf(QStringLiteral("KG_BT_ID")));
        // Asks the grid's delegate for an editor as the view does when a cell is opened. The
        // caller owns the widget it gets, hence the unique_ptr.
        std::unique_ptr<QWidget> editor(
            view->itemDelegate()->createEditor(view->viewport(), {}, cell));
        auto *combo = qobject_cast<QComboBox *>(editor.get());
        QVERIFY(combo);
        view->itemDelegate()->setEditorData(combo, cell);
        QCOMPARE(combo->currentText(), QStringLiteral("30 dager netto"));
        // The first entry is the empty choice. Writing it back has to clear the key, which the
        // query at the end sees as null.
        combo->setCurrentIndex(0);
        view->itemDelegate()->setModelData(combo, m, cell);
        QCOMPARE(post(m->dataset()), QString());
        QVERIFY(f.scalar(QStringLiteral("select kg_bt_id from kundegruppe where kg_id = 7001"))
                    .isNull());
    }

    void backgroundColour()
    {
        Fixture f;
        TfrmInnstill &w = f.open();
        showPage(w, "tsAvtalefarger");
        auto *b = w.findChild<QPushButton *>(QStringLiteral("cbBakgrunnsfarge"));
        // The button carries the colour as its text; this is what it says while none is stored.
        QCOMPARE(b->text(), QStringLiteral("Standard bakgrunnsfarge"));
        w.SettBakgrunnsfarge(255); // red, in the colour value's low byte
        QCOMPARE(
            f.scalar(QStringLiteral("select in_avtalebok_bakgrunnsfarge from innstill")).toInt(),
            255);
        // The stored number has red in its low byte, while the text puts red first: 255 is
        // hexadecimal 0000FF and is shown as #ff0000.
        QCOMPARE(b->text(), QStringLiteral("#ff0000"));
        // The open row has to carry the colour too, and not only the table, so that the window and
        // the stored row agree.
        QCOMPARE(f.dm.tblInnstill->fieldByName(QStringLiteral("IN_AVTALEBOK_BAKGRUNNSFARGE"))
                     .asInteger(),
                 255);
    }

    void dependentControls_data()
    {
        QTest::addColumn<int>("terminal");
        QTest::addColumn<bool>("flexTicked");
        QTest::addColumn<bool>("flexShown");
        QTest::addColumn<bool>("addressShown");
        // Two conditions build on each other: terminal 1 shows the box for IP, and only when that
        // box is ticked as well does the address group appear.
        QTest::newRow("Point Flex over IP") << 1 << true << true << true;
        QTest::newRow("Point Flex, no IP") << 1 << false << true << false;
        // A tick left from an earlier choice does not count: with another terminal both the box
        // and the address stay hidden.
        QTest::newRow("another terminal") << 3 << true << false << false;
        QTest::newRow("none") << 0 << false << false << false;
    }

    void dependentControls()
    {
        QFETCH(int, terminal);
        QFETCH(bool, flexTicked);
        QFETCH(bool, flexShown);
        QFETCH(bool, addressShown);
        Fixture f;
        f.exec(QStringLiteral("update innstill set in_bankterminal = %1, in_flexip = %2")
                   .arg(terminal)
                   .arg(flexTicked ? 1 : 0));
        TfrmInnstill &w = f.open();
        showPage(w, "tsBankterminal");
        QWidget *page = w.findChild<QWidget *>(QStringLiteral("tsBankterminal"));
        // Asked relative to the page, so a hidden group around the control counts but the state of
        // the window does not.
        QCOMPARE(w.findChild<QWidget *>(QStringLiteral("edIN_FLEXIP"))->isVisibleTo(page),
                 flexShown);
        QCOMPARE(w.findChild<QWidget *>(QStringLiteral("gbFlexIP"))->isVisibleTo(page),
                 addressShown);
    }

    void mamutCodesFollowTheFormat()
    {
        Fixture f;
        TfrmInnstill &w = f.open();
        auto *old = w.findChild<QCheckBox *>(QStringLiteral("edIN_MAMUT_FORMAT"));
        auto *code = w.findChild<QWidget *>(QStringLiteral("edIN_MAMUT_MVAKODE"));
        QVERIFY(!old->isChecked());
        QVERIFY(code->isEnabled());
        // The click takes effect at once, before anything is posted: with the box ticked the code
        // fields no longer apply and are locked.
        old->click();
        QVERIFY(!code->isEnabled());
        QVERIFY(!w.findChild<QWidget *>(QStringLiteral("edIN_MAMUT_MVAKODE_FRI"))->isEnabled());
    }

    void duellGroupFollowsTheTill_data()
    {
        QTest::addColumn<int>("till");
        QTest::addColumn<bool>("shown");
        // Only the value 1 shows the group. Another external till hides it just as having none
        // does.
        QTest::newRow("Duell") << 1 << true;
        QTest::newRow("none") << 0 << false;
        QTest::newRow("Ulmaro.Pay") << 2 << false;
    }

    void duellGroupFollowsTheTill()
    {
        QFETCH(int, till);
        QFETCH(bool, shown);
        Fixture f;
        f.exec(QStringLiteral("update innstill set in_kassasystem = %1").arg(till));
        TfrmInnstill &w = f.open();
        showPage(w, "tsEksternKasse");
        // The stored number is at the same time the position in the list, so the entries cannot be
        // put in another order without changing what stored rows mean.
        QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("rgKassasystem"))->currentIndex(), till);
        QCOMPARE(!w.findChild<QWidget *>(QStringLiteral("gbDuell"))->isHidden(), shown);
    }

    void servicePointGridStartsARow()
    {
        Fixture f;
        f.exec(
            QStringLiteral("insert into servicer (se_id, se_navn) values (9300, 'EU-kontroll')"));
        TfrmInnstill &w = f.open();
        TfrmInnstill::Modus mode;
        w.SettModus(mode);
        showPage(w, "tsServicePunkter");
        auto *servicer = grid(w, "dbgServicer");
        // The points shown belong to the chosen service, so the service is chosen first. It has
        // none yet, which is what makes the grid start a row.
        QVERIFY(servicer->dataset()->locate(QStringLiteral("SE_ID"), 9300));
        auto *punkter = grid(w, "dbgServicePunkter");
        QVERIFY(punkter->dataset()->isEmpty());
        // Entering the empty grid is enough to begin a new row, so that the clerk can type at
        // once. The events are run before the state is checked.
        w.findChild<QTableView *>(QStringLiteral("dbgServicePunkter"))->setFocus();
        QCoreApplication::processEvents();
        QVERIFY(punkter->dataset()->state() == platform::DatasetState::Insert);
    }

    void mountingEditKeptWhenThePageIsLeft()
    {
        Fixture f;
        f.exec(QStringLiteral("insert into vare (va_id, va_navn) values ('MONT1', 'Montering')"));
        TfrmInnstill &w = f.open();
        showPage(w, "tsMonteringsvare");
        auto *m = grid(w, "dbgMonteringsvare");
        QVERIFY(m->dataset()->isActive());
        m->dataset()->append();
        QVERIFY(setCell(m, "MO_VA_ID", QStringLiteral("MONT1")));
        QVERIFY(setCell(m, "MO_NAVN", QStringLiteral("Hjulskift")));
        // Leaving the page is the only thing done with the row, which is still being edited. It
        // has to be posted before its query is closed, or the typed values would be gone.
        showPage(w, "tsGenerelt");
        // The query is closed once its page is left, so its data is read again on the next visit.
        QVERIFY(!f.dm.qryMonteringsvare->isActive());
        QCOMPARE(
            f.scalar(QStringLiteral("select mo_navn from monteringsvare where mo_va_id = 'MONT1'"))
                .toString(),
            QStringLiteral("Hjulskift"));
    }

    void buttonsOfOtherWindows()
    {
        Fixture f;
        {
            // Without the windows they open, the buttons cannot be pressed.
            TfrmInnstill &without = f.open();
            QVERIFY(!without.findChild<QPushButton *>(QStringLiteral("btnFlereInnstillinger"))
                         ->isEnabled());
            QVERIFY(
                !without.findChild<QPushButton *>(QStringLiteral("btnVisSMSKonto"))->isEnabled());
            f.form.reset();
        }
        int hotel = 0;
        QList<int> sms;
        // The hooks are static and set before the second window is built, since a window built
        // without them has its buttons locked, as the block above shows.
        TfrmInnstill::VisDekkhotellOppsett = [&] { ++hotel; };
        TfrmInnstill::SmsShow = [&](int a, int b) { sms = {a, b}; };
        TfrmInnstill &w = f.open();
        w.findChild<QPushButton *>(QStringLiteral("btnFlereInnstillinger"))->click();
        w.findChild<QPushButton *>(QStringLiteral("btnVisSMSKonto"))->click();
        // Both hooks refer to local variables of this case and would outlive them, so they are
        // cleared before it ends.
        TfrmInnstill::VisDekkhotellOppsett = nullptr;
        TfrmInnstill::SmsShow = nullptr;
        QCOMPARE(hotel, 1);
        QCOMPARE(sms, (QList<int>{0, -1}));
    }

    void adminPasswordStoredAsHash()
    {
        Fixture f;
        TfrmInnstill &w = f.open();
        auto *ed = w.findChild<QLineEdit *>(QStringLiteral("edIN_ADM_PASSORD"));
        QCOMPARE(ed->echoMode(), QLineEdit::Password);
        ed->setFocus();
        QTest::keyClicks(ed, QStringLiteral("sjef123"));
        Q_EMIT ed->editingFinished();
        QCOMPARE(post(f.dm.tblInnstill), QString());
        const QString stored =
            f.scalar(QStringLiteral("select in_adm_passord from innstill")).toString();
        // A hash can be checked against a password but not turned back into it, unlike the
        // encrypted credentials, so the test compares with AdminPasswordMatches().
        QVERIFY(Credentials::IsAdminPasswordHash(stored));
        QVERIFY(Credentials::AdminPasswordMatches(QStringLiteral("sjef123"), stored));
        // The hash is never put in the editor.
        f.form.reset();
        TfrmInnstill &again = f.open();
        QCOMPARE(again.findChild<QLineEdit *>(QStringLiteral("edIN_ADM_PASSORD"))->text(),
                 QString());
    }

    void centralView()
    {
        Fixture f;
        testsupport::QuietHost host;
        // Set before the window is opened, so that it finds a centrally managed shop from the
        // start and opens in the restricted view.
        host.central = true;
        setGenericHost(&host);
        TfrmInnstill &w = f.open();
        auto *name = w.findChild<QLineEdit *>(QStringLiteral("edIN_NAVN"));
        QVERIFY(name->isReadOnly());
        const QString before = name->text();
        name->setReadOnly(false); // as a refresh of its binder leaves it
        // The editor can be written to at this moment, so only the window itself can hold the key
        // back. The text must stay as it was.
        QTest::keyClicks(name, QStringLiteral("x"));
        QCOMPARE(name->text(), before);
        QVERIFY(!w.findChild<QWidget *>(QStringLiteral("edIN_TELEFON"))->isEnabled());
        QVERIFY(!w.findChild<QWidget *>(QStringLiteral("gbtilleggsinfo1"))->isVisible());
        // These groups and buttons are hidden one by one on pages that remain, whereas the SMS
        // group beside them stays in view.
        for (const char *hidden : {"gbRegnskap", "gbUniMicro", "gbVisma", "gbMamut", "gbKasseskuff",
                                   "btnVisStandardBeskjedstruktur", "BitBtn1"})
            QVERIFY2(w.findChild<QWidget *>(QString::fromLatin1(hidden))->isHidden(), hidden);
        QVERIFY(!w.findChild<QWidget *>(QStringLiteral("gbSMS"))->isHidden());
        QVERIFY(!tabShown(w, "tsAnsatt"));
        QVERIFY(!tabShown(w, "tsSentralstyring"));
        QVERIFY(tabShown(w, "tsDiverse"));
        // This page is hidden in the restricted view and stays so in the full one, as the check
        // after the key shows; it does not depend on the switch.
        QVERIFY(!tabShown(w, "tsLinker"));

        // Ctrl+Shift+F12 switches to the full view. The key goes to an editor and not to the
        // window, so it has to work wherever the focus is.
        QTest::keyClick(name, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(w.bUlmaroStyrtVisning);
        QVERIFY(!name->isReadOnly());
        QVERIFY(w.findChild<QWidget *>(QStringLiteral("edIN_TELEFON"))->isEnabled());
        QVERIFY(w.findChild<QWidget *>(QStringLiteral("gbtilleggsinfo1"))->isVisible());
        QVERIFY(tabShown(w, "tsAnsatt"));
        QVERIFY(!tabShown(w, "tsLinker"));
        QVERIFY(!w.findChild<QWidget *>(QStringLiteral("gbKasseskuff"))->isHidden());
        // Secrets stay masked in the full view.
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("edIN_SENTRAL_PASSORD"))->echoMode(),
                 QLineEdit::Password);

        // The next activation hides them again.
        w.BeforeActivate(nullptr);
        // The full view lasts only until the window is activated again, so nobody finds it left
        // open by the one before.
        QVERIFY(!w.bUlmaroStyrtVisning);
        QVERIFY(!tabShown(w, "tsAnsatt"));
        // host is declared after f and destroyed before it. The window therefore has to be closed
        // by hand while the host still exists, and the global is cleared after that.
        f.form.reset();
        setGenericHost(nullptr);
    }

    void notCentralShowsAll()
    {
        Fixture f;
        testsupport::QuietHost host;
        setGenericHost(&host);
        TfrmInnstill &w = f.open();
        auto *name = w.findChild<QLineEdit *>(QStringLiteral("edIN_NAVN"));
        QVERIFY(!name->isReadOnly());
        QVERIFY(tabShown(w, "tsAnsatt"));
        // Without central management nothing is locked, and the key has no view to switch: the
        // flag stays false.
        QTest::keyClick(name, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!w.bUlmaroStyrtVisning);
        f.form.reset();
        setGenericHost(nullptr);
    }

    void terminalChoice_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("button");
        QTest::newRow("Nets (Baxi)") << 3 << 0 << 1 << true;
        QTest::newRow("PointWare (Flex)") << 1 << 0 << 1 << true;
        // Choosing a terminal switches the order payment on, but choosing none does not switch it
        // off. The two last rows start from 0 and from 1 and keep what they had.
        QTest::newRow("Ingen keeps off") << 0 << 0 << 0 << false;
        QTest::newRow("Ingen keeps on") << 0 << 1 << 1 << false;
    }

    void terminalChoice()
    {
        QFETCH(int, entry);
        QFETCH(int, before);
        QFETCH(int, shown);
        QFETCH(bool, button);
        Fixture f;
        f.exec(QStringLiteral("update innstill set in_vis_ordrebetaling = %1").arg(before));
        TfrmInnstill &w = f.open();
        auto *rg = w.findChild<QComboBox *>(QStringLiteral("rgIntegrertBankterminal"));
        QVERIFY(rg);
        rg->setFocus();
        rg->setCurrentIndex(entry);
        // The list reacts to a choice by the user, which setCurrentIndex() alone is not, so the
        // signal is sent by hand.
        Q_EMIT rg->activated(entry);
        QCOMPARE(w.findChild<QWidget *>(QStringLiteral("btnAvstemBankterminal"))->isEnabled(),
                 button);
        w.pcMain()->setCurrentWidget(w.findChild<QWidget *>(QStringLiteral("tsBankterminal")));
        QDir().mkpath(QStringLiteral("shots"));
        QVERIFY(w.grab().save(QStringLiteral("shots/frmInnstill-bankterminal.png")));
        QCOMPARE(w.findChild<QCheckBox *>(QStringLiteral("edIN_VIS_ORDREBETALING"))->isChecked(),
                 shown == 1);
        w.findChild<QWidget *>(QStringLiteral("edIN_NAVN"))->setFocus();
        // The choice may have left the row unedited, and a post needs one that is being edited.
        if (!f.dm.tblInnstill->isEditing())
            f.dm.tblInnstill->edit();
        f.dm.tblInnstill->post();
        QCOMPARE(f.scalar(QStringLiteral("select in_vis_ordrebetaling from innstill")).toInt(),
                 shown);
        // The position in the list is stored as it is, so the entries have fixed numbers.
        QCOMPARE(f.scalar(QStringLiteral("select in_bankterminal from innstill")).toInt(), entry);
    }

    void mainHours_data()
    {
        QTest::addColumn<bool>("end");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("stored");
        // The times are stored as minutes after midnight: 5:00 is 5 times 60, or 300, and 23:30 is
        // 23 times 60 plus 30, or 1410.
        QTest::newRow("start 5:00") << false << "5:00" << 300;
        QTest::newRow("start 9:30") << false << "9:30" << 570;
        QTest::newRow("end 15:00") << true << "15:00" << 900;
        QTest::newRow("end 23:30") << true << "23:30" << 1410;
    }

    void mainHours()
    {
        QFETCH(bool, end);
        QFETCH(QString, entry);
        QFETCH(int, stored);
        Fixture f;
        TfrmInnstill &w = f.open();
        auto *cb = w.findChild<QComboBox *>(end ? QStringLiteral("cbPrimeTimeEnd")
                                                : QStringLiteral("cbPrimeTimeStart"));
        const int i = cb->findText(entry);
        QVERIFY(i >= 0);
        // The handlers are called directly with the position in the list. They store at once; the
        // query below finds the value without a post.
        if (end)
            w.cbPrimeTimeEndChange(i);
        else
            w.cbPrimeTimeStartChange(i);
        const QString col =
            end ? QStringLiteral("in_primetime_end") : QStringLiteral("in_primetime_start");
        QCOMPARE(
            f.scalar(QStringLiteral("select ") + col + QStringLiteral(" from innstill")).toInt(),
            stored);

        // The page shows it back; clearing stores 0 and leaves the other list alone.
        auto *other = w.findChild<QComboBox *>(end ? QStringLiteral("cbPrimeTimeStart")
                                                   : QStringLiteral("cbPrimeTimeEnd"));
        w.pcMain()->setCurrentWidget(w.findChild<QWidget *>(QStringLiteral("tsAvtalefarger")));
        QCOMPARE(cb->currentText(), entry);
        // Remembered before the clearing, so that the check at the end can show that emptying one
        // list did not touch the other.
        const int otherIndex = other->currentIndex();
        // Position -1 means that nothing is chosen and is stored as 0, which therefore stands for
        // no time set.
        if (end)
            w.cbPrimeTimeEndChange(-1);
        else
            w.cbPrimeTimeStartChange(-1);
        QCOMPARE(
            f.scalar(QStringLiteral("select ") + col + QStringLiteral(" from innstill")).toInt(),
            0);
        // Fills the page again from the settings row. The stored 0 must come back as an empty list
        // and not as a time.
        w.pcMainChange();
        QCOMPARE(cb->currentIndex(), -1);
        QCOMPARE(other->currentIndex(), otherIndex);
    }
};

QTEST_MAIN(tst_Innstill)
#include "tst_innstill.moc"
