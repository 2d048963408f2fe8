/*
 * Drives the article window `TfrmVare` as a user would, by typing, clicking and changing pages,
 * and checks the outcome on screen, in the datasets and in the database. A test builds a
 * `Fixture`, which fills a database of its own, opens the data modules over it and shows the
 * window. Questions, messages and dialogs go to a scripted prompt, and searches, printing and
 * passwords go through the window's replaceable `Tjenester` functions, so answers have to be set
 * before the action that asks. Values then travel from editor to dataset field when the editor is
 * left, and from dataset to table when the row is posted. The modules are also reached through
 * globals, which the fixture sets and clears, so only one fixture can live at a time.
 */
#include "articles/VareDatamodule.h"
#include "articles/frmVare.h"
#include "articles/frmVareRegler.h"
#include "foundation/Maindatamodule.h"
#include "mainwindow/frmMain.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "purchasing/LeverandorDataModule.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "ui_frmVare.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace platform;

namespace {

// Reads the literal as UTF-8, which text with Norwegian letters needs: `fromLatin1`, used for
// plain ASCII names, would turn the two bytes of "å" into two characters and the comparison with
// the window's text would fail.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// The shop that the expected figures are worked out from. VAT is 25 %, so OLJE-1 at 50 in and 80
// out shows 100 with VAT and a margin of (80 − 50) / 80 = 37.5 %; FRI-1 has VAT code 0. Department
// 200 is inactive. Stock is set with an update, not an insert, because the rows in `beholdning`
// already exist once the articles are stored. Several tests count exactly three articles, one tyre
// or one price row, so a row added here changes their expectations.
const char *shopRows = R"(
insert into kunde (ku_id, ku_navn, ku_adresse1) values (100, 'Avdeling Sentrum', 'Storgata 1'),
  (200, 'Avdeling Nord', 'Nordveien 2'), (500, 'Ola Kunde', 'Veien 5');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1), (200, 2, 0);
insert into varegruppe (vg_id, vg_navn, vg_mor_vg_id) values (5, 'Deler', null), (7, 'Arbeid', null),
  (8, 'Bremser', 5);
insert into leverandor (le_id, le_navn) values (3, 'Grossist'), (4, 'Annen');
insert into kundegruppe (kg_id, kg_navn) values (1, 'Verksted'), (2, 'Flåte');
update innstill set in_mvasats = 25;
insert into vare (va_id, va_vg_id, va_le_id, va_navn, va_prisinn, va_prisut, va_minlager,
  va_makslager, va_enhet, va_lagerstyres, va_aktiv, va_mvakode, va_id2, va_fritekst,
  va_monteringstid)
  values ('DEKK-1', 8, 4, 'Vinterdekk 205/55R16', 800, 1000, 2, 8, 'Stk', 1, 1, 1, 'EAN7001',
          'Piggfritt vinterdekk', 0.5),
         ('OLJE-1', 5, 3, 'Motorolje 5W30', 50, 80, 0, 0, 'Ltr', 1, 1, 1, null, null, 0),
         ('FRI-1', 5, 3, 'Avgiftsfri tjeneste', 60, 100, 0, 0, 'Stk', 0, 1, 0, null, null, 0);
insert into varealias (vr_va_id, vr_alias, vr_navn) values ('DEKK-1', 'ALT-205', 'Leverandør');
insert into delvare (dv_mor_va_id, dv_datter_va_id, dv_antall) values ('DEKK-1', 'OLJE-1', 2);
insert into dekk (de_va_id, de_bredde, de_profil, de_hoyde, de_dimensjon, de_pris, de_plyrating,
  de_vinter, de_personbil, de_pigg, de_monster, de_produsent)
  values ('DEKK-1', 205, 55, 16, '205/55R16', 1000, 4, 1, 1, 0, 'Nordic', 'Dekkmaker');
insert into felg (fe_va_id, fe_navn, fe_bredde, fe_hoyde, fe_bolter, fe_boltsirkel)
  values ('DEKK-1', 'Stålfelg', 6.5, 16, 5, '112');
update beholdning set bh_antall = 12, bh_lokasjon = 'A-01' where bh_va_id = 'DEKK-1'
  and bh_av_ku_id = 100;
insert into varepris_kundegruppe (vpkg_va_id, vpkg_kg_id, vpkg_pris) values ('DEKK-1', 1, 900);
insert into varepris_kunde (vpku_va_id, vpku_ku_id, vpku_pris) values ('DEKK-1', 500, 850);
)";

// Finds a widget by object name and type, with no null for the caller to handle: a missing widget
// ends the whole test program through `qFatal`, not just the running test.
template <typename W> W *child(QWidget &w, const char *name)
{
    W *c = w.findChild<W *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no widget %s", name);
    return c;
}

} // namespace

// Qt Test runs each private slot as a test, and calls a slot ending in `_data` first to get the
// rows for the test of the same name. Nothing but `env` is kept between tests, so they can run
// alone or in another order.
class tst_FrmVare : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // The article module on a database of its own, opened as the start-up opens it, and
    // the window over it.
    struct Fixture
    {
        // Declared first so that it is destroyed last: members go in reverse order, and `dm` holds
        // a connection to this database. `prompt`, further down, is still constructed before the
        // constructor body runs, so it is in place before the modules are opened.
        testsupport::TestDatabase db;
        TMaindatamodule dm;
        std::unique_ptr<TVareDatamodule> vm;
        std::unique_ptr<TfrmVare> w;
        testsupport::ScriptedPrompt prompt;
        QStringList sok; // the searches asked for
        // What the replaced search answers. It is read when the search is called, so a test may
        // change it after the fixture is built; "-1" stands for nothing chosen.
        QString sokSvar = QStringLiteral("-1");

        // With `medVindu` false only the modules are opened, for the test where the main window
        // creates the article window itself. With `egetSok` false the window keeps its own search
        // instead of the recording one. A test that passes its own `oppsett` declares it, and the
        // folders it names, before the fixture, so they outlive the window.
        explicit Fixture(const TVareVinduOppsett &oppsett = {}, bool medVindu = true,
                         bool egetSok = true)
        {
            dm.sServer = testsupport::TestDatabase::socketDir();
            dm.sDatabase = db.name();
            dm.dbMain->open();
            dm.dbMain->execScript(T(shopRows));
            // The global is set before the article module is created and cleared only after that
            // module is destroyed, so it is valid for the module's whole life. The same holds for
            // `VareDatamodule` and the window.
            Maindatamodule = &dm;
            vm = std::make_unique<TVareDatamodule>();
            VareDatamodule = vm.get();
            dm.tblKundegruppe->open();
            // The tables for sub-articles and tyres are left out on purpose of this list: their
            // pages open them when shown and close them when left, and tests check just that.
            for (Dataset *ds : std::initializer_list<Dataset *>{
                     vm->tblVare, vm->tblLeverandor, vm->tblVaregruppe, vm->qryBeholdning,
                     vm->tblVarePrisKunde, vm->tblVarePrisGruppe, vm->qryVaregruppeSok,
                     vm->qryVarealias})
                ds->open();
            // From here `w` stays null, so `ui()` and `side()` must not be called on such a
            // fixture.
            if (!medVindu)
                return;
            w = std::make_unique<TfrmVare>(nullptr, &oppsett);
            // Records which field the search was asked for and answers from `sokSvar`, so no
            // search dialog opens. The function holds a pointer to the fixture, which therefore
            // has to stay where it was built.
            if (egetSok)
                w->Tjenester.FindItem = [this](const QString &f) {
                    sok << f;
                    return sokSvar;
                };
            w->resize(1150, 720);
            w->show();
            // Focus moves only inside the active window.
            w->activateWindow();
            // Only a warning, so that tests that need no keyboard focus can still pass on a
            // display that never activates the window; those that do need it fail at their own
            // checks.
            if (!QTest::qWaitForWindowActive(w.get()))
                qWarning("the article window did not become active");
        }
        // The reverse of the constructor: the window goes before the datasets it shows, and each
        // global is cleared no later than its object is gone. A test may already have reset `w`;
        // resetting it again does nothing.
        ~Fixture()
        {
            w.reset();
            VareDatamodule = nullptr;
            vm.reset();
            Maindatamodule = nullptr;
        }
        Ui::frmVare &ui() { return *w->ui; }
        Dataset &vare() { return *vm->tblVare; }
        // Gives the field of the table's current record, not a copy, so the same call yields
        // another article's value once the table has moved.
        Field &f(const char *name) { return vm->tblVare->fieldByName(QString::fromLatin1(name)); }
        // Asks the database itself, past the datasets. That makes it the check for what has really
        // been stored, while `f()` also shows values that are still being edited.
        QVariant scalar(const QString &sql) { return dm.dbMain->scalar(sql); }
        // `LocateVare` answers 1 when the article was found. A failed `QCOMPARE` in a helper marks
        // the test as failed but returns only from the helper, so the test goes on; tests with the
        // article in a data row compare directly in their own body and stop there.
        void apne(const char *id) { QCOMPARE(vm->LocateVare(QString::fromLatin1(id)), 1); }
        void side(QWidget *page) { ui().pcBottom->setCurrentWidget(page); }
        // Typing into an editor and leaving it, as the user does.
        static void skriv(QWidget *editor, const QString &text)
        {
            editor->setFocus();
            // The old content is selected so that the keys replace it instead of being added to
            // it. With an empty `text` no key is pressed and the old content stays, so this helper
            // can't empty an editor.
            if (auto *e = qobject_cast<QLineEdit *>(editor))
                e->selectAll();
            if (auto *m = qobject_cast<QPlainTextEdit *>(editor))
                m->selectAll();
            QTest::keyClicks(editor, text);
            // Leaving the editor is what hands the typed text to the dataset field. Without this
            // step the text would remain in the box only, a state that
            // `closingWithTheCursorInAPriceBox` sets up deliberately.
            editor->clearFocus();
        }
        // Reads the text the cell displays, so looked-up names come out instead of ids. `col` is a
        // column of the model and counts hidden columns too, unlike positions in the list from
        // `overskrifter`.
        static QString celle(QTableView *v, int row, int col)
        {
            return v->model()->index(row, col).data().toString();
        }
        // Lists the captions of the columns that aren't hidden, in model order, so a test sees
        // both a missing column and one that should have been hidden.
        static QStringList overskrifter(QTableView *v)
        {
            QStringList out;
            for (int c = 0; c < v->model()->columnCount(); ++c)
                if (!v->isColumnHidden(c))
                    out << v->model()->headerData(c, Qt::Horizontal).toString();
            return out;
        }
    };

private Q_SLOTS:
    // Runs once before the first test. The Norwegian locale has to be the default before any
    // window is built, because the tests type and expect a decimal comma, as in "99,5", and
    // `QLocale()` in the checks picks up the same default.
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
    }

    // The figures page: invoiced, exported and internally invoiced lines of the article,
    // by invoice year, month and week; quotes, open orders and other articles stay out.
    void statisticsPageShowsTheArticlesSales()
    {
        Fixture fx;
        // The rows are chosen so that a wrong filter shows. Order 4 has status 2 and no invoice
        // date; counted in, its 9 units would lift 2026 from 5 units to 14. Order 1 also carries a
        // DEKK-1 line, so choosing by order instead of by line would add 1000 to the oil's sales.
        fx.dm.dbMain->execScript(T(R"(
insert into ordre (or_id, or_fra_av_ku_id, or_ku_id, or_status, or_dato, or_fakturadato) values
  (1, 100, 500, 4, '2026-03-02', '2026-03-02'), (2, 100, 500, 7, '2026-03-04', '2026-03-04'),
  (3, 100, 500, 5, '2025-11-10', '2025-11-10'), (4, 100, 500, 2, '2026-03-02', null);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris, ol_rabattprosent, ol_kostpris)
  values (1, 1, 'OLJE-1', 4, 80, 25, 50), (2, 2, 'OLJE-1', 1, 80, 0, 50),
         (3, 3, 'OLJE-1', 2, 80, 0, 50), (4, 4, 'OLJE-1', 9, 80, 0, 50), (5, 1, 'DEKK-1', 1, 1000, 0, 800);
)"));
        // The article is opened before the page is shown, since the figures are read for the
        // article that is current when the page comes up.
        fx.apne("OLJE-1");
        fx.side(fx.ui().tsStatistikk1);
        auto *tree = child<QTreeWidget>(*fx.w, "StatGrid");
        QCOMPARE(tree->topLevelItemCount(), 2);
        QTreeWidgetItem *y2025 = tree->topLevelItem(0), *y2026 = tree->topLevelItem(1);
        QCOMPARE(y2025->text(0), QStringLiteral("2025"));
        // 2 units at 80 without discount. The years are listed in rising order, so 2025 comes
        // first although its order was inserted third.
        QCOMPARE(y2025->text(1), QStringLiteral("160"));
        // 4 × 80 less 25 % and 1 × 80: 320; contribution 320 − 5 × 50.
        QCOMPARE(y2026->text(0), QStringLiteral("2026"));
        QCOMPARE(y2026->text(1), QStringLiteral("320"));
        QCOMPARE(y2026->text(2), QStringLiteral("70"));
        // The 4 units of order 1 and the 1 unit of order 2, with two decimals and the locale's
        // comma.
        QCOMPARE(y2026->text(3), QStringLiteral("5,00"));
        // Months hang below their year. Both invoices of 2026 fall in March, so the first child
        // has to be that month.
        QCOMPARE(y2026->child(0)->text(0), QStringLiteral("Mar"));
        // Another article shows its own figures when the page is shown again.
        fx.side(fx.ui().tsBeholdning);
        fx.apne("DEKK-1");
        fx.side(fx.ui().tsStatistikk1);
        // DEKK-1 was sold only once, 1 unit at 1000 in 2026. The items are fetched from the tree
        // again, because `y2025` and `y2026` belong to the earlier filling.
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(tree->topLevelItem(0)->text(1), QStringLiteral("1000"));
    }

    void numberTypedInLowerCaseShowsUpperCase_data()
    {
        // The column holds the editor's object name. Both editors follow the same rule, but the
        // second can be typed in only while a new article is being written.
        QTest::addColumn<QString>("editor");
        QTest::newRow("search edit") << "edVa_Id_Find";
        QTest::newRow("article number of a new article") << "dbedVa_Id";
    }
    void numberTypedInLowerCaseShowsUpperCase()
    {
        QFETCH(QString, editor);
        Fixture fx;
        // The number of a stored article is read-only, so a new one has to be started before
        // anything can be typed there.
        if (editor == QLatin1String("dbedVa_Id"))
            fx.vare().append();
        auto *e = fx.w->findChild<QLineEdit *>(editor);
        QVERIFY(e && !e->isReadOnly());
        e->setFocus();
        QTest::keyClicks(e, QStringLiteral("abc1"));
        QCOMPARE(e->text(), QStringLiteral("ABC1"));
        // The upper case has to reach the field too, not only the screen, and the field takes the
        // text when the editor loses focus.
        if (editor == QLatin1String("dbedVa_Id")) {
            e->clearFocus();
            QCOMPARE(fx.f("VA_ID").asString(), QStringLiteral("ABC1"));
        }
    }

    void storesANewArticleFromTheWindow()
    {
        Fixture fx;
        // Read-only while no new article is being written; the append below opens it, and the post
        // closes it again. The three checks in this test follow that change of state.
        QVERIFY(fx.ui().dbedVa_Id->isReadOnly());
        // The main window's New and Save act on the window's data source.
        QCOMPARE(fx.w->dsourceMain, fx.vm->dsVare);
        fx.w->dsourceMain->dataset()->append();
        QVERIFY(!fx.ui().dbedVa_Id->isReadOnly());
        QCOMPARE(fx.ui().pcBottom->currentWidget(), fx.ui().tsBeholdning);
        // Typed in lower case and looked up below as "NY-1", so the test also covers that the
        // number is stored in upper case.
        Fixture::skriv(fx.ui().dbedVa_Id, QStringLiteral("ny-1"));
        Fixture::skriv(fx.ui().dbeVarenavn, QStringLiteral("Bremseklosser foran"));
        Fixture::skriv(fx.ui().DBEdit5, QStringLiteral("80"));
        Fixture::skriv(fx.ui().DBEdit6, QStringLiteral("100"));
        fx.ui().cbLagerstyres->click();
        // The search edit and its button are hidden while the article is being written.
        QVERIFY(!fx.ui().edVa_Id_Find->isVisible());
        QVERIFY(!fx.ui().bBtnFind->isVisible());
        // `guarded` answers false when the call throws and passes the message on to the prompt.
        // That is why a successful post is checked twice, by its answer and by an empty list of
        // texts.
        QVERIFY(guarded([&] { fx.w->dsourceMain->dataset()->post(); }));
        QCOMPARE(fx.prompt.texts(), QStringList());
        QCOMPARE(
            fx.scalar(QStringLiteral("select va_navn from vare where va_id = 'NY-1'")).toString(),
            QStringLiteral("Bremseklosser foran"));
        QCOMPARE(fx.scalar(QStringLiteral("select va_lagerstyres from vare where va_id = 'NY-1'"))
                     .toInt(),
                 1);
        // Storing an article gives it one stock row per department. The shop has two, and the
        // inactive one counts as well.
        QCOMPARE(
            fx.scalar(QStringLiteral("select count(*) from beholdning where bh_va_id = 'NY-1'"))
                .toInt(),
            2);
        QVERIFY(fx.ui().dbedVa_Id->isReadOnly());
        QVERIFY(fx.ui().edVa_Id_Find->isVisible());
        // The search edit follows the current article, so after the post it holds the new number
        // in its stored form.
        QCOMPARE(fx.ui().edVa_Id_Find->text(), QStringLiteral("NY-1"));
        // A stock-controlled article shows its stock per department.
        QVERIFY(fx.ui().dbgBeholdning->isVisible());
        QCOMPARE(fx.ui().dbgBeholdning->model()->rowCount(), 2);
    }

    // What changes a statement or a pattern, typed as a new article's number and name:
    // stored as typed (the number in upper case), nothing else written or gone.
    void hostileTextIsStoredAsTyped_data()
    {
        // Each row holds characters that mean something to SQL: an apostrophe ends a string, a
        // backslash may escape the next character, `%` and `_` match other text in a `like`, and
        // `--` starts a comment. The expected number is the typed one in upper case, so "o'1" is
        // looked up as "O'1", while the name must come back character for character.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("apostrophe") << "o'1" << "O'Brien'; delete from vare; --";
        QTest::newRow("backslash") << "c\\2" << "c:\\temp\\'";
        QTest::newRow("wildcards") << "50%_3" << "50% a_b";
        QTest::newRow("comment") << "a--4" << "a -- b /* c";
    }
    void hostileTextIsStoredAsTyped()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        Fixture fx;
        // Counted beforehand so that the later `varer + 1` shows both that one article was added
        // and that none disappeared.
        const int varer = fx.scalar(QStringLiteral("select count(*) from vare")).toInt();
        fx.w->dsourceMain->dataset()->append();
        Fixture::skriv(fx.ui().dbedVa_Id, number);
        Fixture::skriv(fx.ui().dbeVarenavn, name);
        Fixture::skriv(fx.ui().DBEdit5, QStringLiteral("80"));
        Fixture::skriv(fx.ui().DBEdit6, QStringLiteral("100"));
        QVERIFY(guarded([&] { fx.w->dsourceMain->dataset()->post(); }));
        QCOMPARE(fx.prompt.texts(), QStringList());
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from vare")).toInt(), varer + 1);
        // Read through the test database's own connection, not the one the window writes on, and
        // with the number as a bound parameter, so the check doesn't depend on how quotes in the
        // number would be written into a statement.
        QCOMPARE(fx.db.connection()
                     .scalar(QStringLiteral("select va_navn from vare where va_id = :id"),
                             {{QStringLiteral("id"), number.toUpper()}})
                     .toString(),
                 name);
    }

    // "Avbryt" on the article: nothing typed cancels silently, typed changes are asked
    // for; No keeps them, Yes shows the article as stored.
    void escapeAsksBeforeTypedChangesAreLost_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer"); // -1: no question, 0: No, 1: Yes
        // `typed` is a small script for the test: the prefix "new" starts a new article, and the
        // full texts "new typed" and "stored price" decide what is written. Any other wording
        // types nothing.
        QTest::newRow("new, nothing typed") << "new" << -1;
        QTest::newRow("new, number and name, No") << "new typed" << 0;
        QTest::newRow("new, number and name, Yes") << "new typed" << 1;
        QTest::newRow("stored, unchanged") << "stored" << -1;
        QTest::newRow("stored, price typed, No") << "stored price" << 0;
        QTest::newRow("stored, price typed, Yes") << "stored price" << 1;
    }
    void escapeAsksBeforeTypedChangesAreLost()
    {
        QFETCH(QString, typed);
        QFETCH(int, answer);
        Fixture fx;
        fx.apne("OLJE-1");
        const bool isNew = typed.startsWith(QLatin1String("new"));
        if (isNew)
            fx.w->dsourceMain->dataset()->append();
        // `skriv` leaves each editor, so here the changes are already in the dataset when the
        // cancel comes.
        if (typed == QLatin1String("new typed")) {
            Fixture::skriv(fx.ui().dbedVa_Id, QStringLiteral("ny-2"));
            Fixture::skriv(fx.ui().dbeVarenavn, QStringLiteral("Viskerblad"));
        }
        // Typed without leaving the box, unlike the case above. The cancel has to notice text that
        // has not yet reached the field, or the question would be skipped and the price lost
        // without a word.
        if (typed == QLatin1String("stored price")) {
            fx.ui().DBEdit6->setFocus();
            fx.ui().DBEdit6->selectAll();
            QTest::keyClicks(fx.ui().DBEdit6, QStringLiteral("95"));
        }
        // An answer is put in line only when a question is expected; for -1 the list of texts
        // below has to stay empty.
        if (answer >= 0)
            fx.prompt.answer(answer ? platform::Button::Yes : platform::Button::No);
        // The result tells whether the window may go on, for instance to close. It is false only
        // when the user answered No; with nothing to ask (-1) and with Yes (1) it is true.
        QCOMPARE(fx.w->CancelChanges(), answer != 0);
        QCOMPARE(fx.prompt.texts(),
                 answer >= 0 ? QStringList{T("Vil du forkaste endringene?")} : QStringList());
        // After No the dataset must be in the state it was in, Insert or Edit, with the typed text
        // still in the editors, as if Esc had not been pressed.
        if (answer == 0) {
            QCOMPARE(fx.vare().state(),
                     isNew ? platform::DatasetState::Insert : platform::DatasetState::Edit);
            if (isNew)
                QCOMPARE(fx.ui().dbeVarenavn->toPlainText(), QStringLiteral("Viskerblad"));
            else
                QCOMPARE(fx.ui().DBEdit6->text(), QStringLiteral("95"));
            // The kept changes go with a second Esc, before the window closes.
            fx.prompt.answer(platform::Button::Yes);
            QVERIFY(fx.w->CancelChanges());
            QVERIFY(!fx.vare().isEditing());
        } else {
            // Cancelling a new article goes back to the one that was open before it, so both kinds
            // of rows end on OLJE-1 with its stored name and price.
            QVERIFY(!fx.vare().isEditing());
            QCOMPARE(fx.f("VA_ID").asString(), QStringLiteral("OLJE-1"));
            QCOMPARE(fx.ui().dbeVarenavn->toPlainText(), QStringLiteral("Motorolje 5W30"));
            QCOMPARE(fx.ui().DBEdit6->text(), fx.f("VA_PRISUT").displayText());
        }
        // Whatever was answered, nothing has been posted, so the table still has its three
        // articles and the old price of 80.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from vare")).toInt(), 3);
        QCOMPARE(fx.scalar(QStringLiteral("select va_prisut from vare where va_id = 'OLJE-1'"))
                     .toDouble(),
                 80.0);
    }

    void theNameANewArticleStartsWithIsTypedOver()
    {
        Fixture fx;
        fx.w->dsourceMain->dataset()->append();
        QCOMPARE(fx.ui().dbeVarenavn->toPlainText(), QStringLiteral("<Ukjent>"));
        fx.ui().dbeVarenavn->setFocus();
        // Lets pending events run before the first key, so that a selection the box makes after it
        // has received focus is in place. Otherwise the keys could be added to "<Ukjent>" instead
        // of replacing it.
        QApplication::processEvents();
        QTest::keyClicks(fx.ui().dbeVarenavn, QStringLiteral("Bremseklosser"));
        QCOMPARE(fx.ui().dbeVarenavn->toPlainText(), QStringLiteral("Bremseklosser"));
        // A name of its own is not selected when the box is entered again.
        fx.ui().dbedVa_Id->setFocus();
        fx.ui().dbeVarenavn->setFocus();
        QApplication::processEvents();
        // Only the starting name is selected on entry. If a real name were selected too, the first
        // key pressed after returning to the box would wipe it out.
        QVERIFY(!fx.ui().dbeVarenavn->textCursor().hasSelection());
    }

    void refusesByTheRulesOfTheModule_data()
    {
        // `text` is typed after the editor has been emptied, so an empty string means the field is
        // left without a value. Blanks alone count as missing, for the number as well as for the
        // name.
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("no number") << "dbedVa_Id"
                                   << "" << T("Varen mangler varenummer");
        QTest::newRow("blank number") << "dbedVa_Id"
                                      << "   " << T("Varen mangler varenummer");
        QTest::newRow("no name") << "dbeVarenavn"
                                 << " " << T("Varen må ha et navn");
        // Only the minimum is typed. The refusal rests on the maximum a new article starts with
        // being lower than 5.
        QTest::newRow("min above max")
            << "DBEdit7"
            << "5" << T("Minimumslager kan ikke være større enn maksimumslager");
        QTest::newRow("no purchase price")
            << "DBEdit5"
            << "" << T("Varen må ha pris inn. Dette skal være innkjøpspris eks. mva.");
        QTest::newRow("no sales price")
            << "DBEdit6"
            << "" << T("Varen må ha en utsalgspris. Dette skal være eks. mva.");
    }
    void refusesByTheRulesOfTheModule()
    {
        QFETCH(QString, editor);
        QFETCH(QString, text);
        QFETCH(QString, message);
        Fixture fx;
        fx.vare().append();
        // All rows but those about the number itself need a valid one first; without it the post
        // would stop at the missing number and the rule under test would not be reached.
        if (editor != QLatin1String("dbedVa_Id"))
            Fixture::skriv(fx.ui().dbedVa_Id, QStringLiteral("R-1"));
        auto *e = fx.w->findChild<QWidget *>(editor);
        QVERIFY(e);
        e->setFocus();
        // The content is removed with the Delete key, since typing an empty text presses no key.
        // The cast in the other branch relies on the data naming only line edits and plain text
        // edits.
        if (auto *l = qobject_cast<QLineEdit *>(e)) {
            l->selectAll();
            QTest::keyClick(l, Qt::Key_Delete);
        } else {
            static_cast<QPlainTextEdit *>(e)->selectAll();
            QTest::keyClick(e, Qt::Key_Delete);
        }
        QTest::keyClicks(e, text);
        e->clearFocus();
        // The post has to fail with exactly one message. The article stays in Insert with what was
        // typed, so the user can correct it and save again, and the count of 3 shows that nothing
        // reached the table.
        QVERIFY(!guarded([&] { fx.w->dsourceMain->dataset()->post(); }));
        QCOMPARE(fx.prompt.texts(), QStringList{message});
        QCOMPARE(fx.vare().state(), DatasetState::Insert);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from vare")).toInt(), 3);
        // Still being written: the number stays editable.
        QVERIFY(!fx.ui().dbedVa_Id->isReadOnly());
    }

    // "olje-1" becomes "OLJE-1" before it is compared with the stored numbers, so a difference in
    // case can't create a second article. The message quotes the number in its upper-case form.
    void aNumberTakenInAnotherCaseIsRefused()
    {
        Fixture fx;
        fx.vare().append();
        Fixture::skriv(fx.ui().dbedVa_Id, QStringLiteral("olje-1"));
        QVERIFY(!guarded([&] { fx.vare().post(); }));
        QCOMPARE(fx.prompt.texts(),
                 QStringList{T("Det finnes allerede en vare med varenummer OLJE-1")});
        QCOMPARE(fx.vare().state(), DatasetState::Insert);
    }

    // The answer to the price question is a price with VAT, whichever of the two boxes was
    // clicked. 125 / 1.25 gives 100, 250 / 1.25 gives 200, and 99,5 / 1.25 gives 79.6, which is
    // kept without rounding to whole kroner. FRI-1 has no VAT, so 125 stays 125. "12x" is refused,
    // and "100,00" is what the box shows already; both leave the price at 80.
    void editingPricesRecomputes_data()
    {
        QTest::addColumn<QString>("article");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<double>("prisUt");
        QTest::addColumn<QString>("message");
        QTest::newRow("with VAT") << "OLJE-1"
                                  << "dbeInklMva"
                                  << "125" << 100.0 << QString();
        QTest::newRow("with VAT, not rounded") << "OLJE-1"
                                               << "dbeInklMva"
                                               << "99,5" << 79.6 << QString();
        QTest::newRow("from the margin") << "OLJE-1"
                                         << "DBEdit18"
                                         << "250" << 200.0 << QString();
        QTest::newRow("without VAT") << "FRI-1"
                                     << "dbeInklMva"
                                     << "125" << 125.0 << QString();
        QTest::newRow("no number") << "OLJE-1"
                                   << "dbeInklMva"
                                   << "12x" << 80.0 << T("Ugyldig tegn i angitt ny utpris.");
        QTest::newRow("unchanged") << "OLJE-1"
                                   << "dbeInklMva"
                                   << "100,00" << 80.0 << QString();
    }
    void editingPricesRecomputes()
    {
        QFETCH(QString, article);
        QFETCH(QString, clicked);
        QFETCH(QString, answer);
        QFETCH(double, prisUt);
        QFETCH(QString, message);
        Fixture fx;
        QCOMPARE(fx.vm->LocateVare(article), 1);
        // Has to be in place before the click, because the click itself opens the question and
        // waits for the answer.
        fx.prompt.answerInput(answer);
        QTest::mouseClick(fx.w->findChild<QLineEdit *>(clicked), Qt::LeftButton);
        QStringList shown{T("Ny pris: ")};
        if (!message.isEmpty())
            shown << message;
        QCOMPARE(fx.prompt.texts(), shown);
        // Compared within a small tolerance, since a value such as 79.6 has no exact form as a
        // double.
        QVERIFY(qAbs(fx.f("VA_PRISUT").asFloat() - prisUt) < 1e-9);
        // An answer equal to the shown price must not put the article in Edit, or the user would
        // later be asked about changes never made. The test knows that case by its text "100,00",
        // which fits as long as the article shows that price.
        const bool endret = answer != QLatin1String("100,00") && message.isEmpty();
        QCOMPARE(fx.vare().state(), endret ? DatasetState::Edit : DatasetState::Browse);
        if (endret) {
            fx.vare().post();
            QVERIFY(qAbs(fx.scalar(QStringLiteral("select va_prisut from vare where va_id = '%1'")
                                       .arg(article))
                             .toDouble() -
                         prisUt) < 1e-9);
        }
    }

    // Follows the calculated boxes while prices are typed. At 50 in and 80 out they show 100,00
    // and 37.5 %. With 0 in and 100 out the margin is (100 − 0) / 100, thus 100 %; the purchase
    // price of 0 must not upset the calculation.
    void typedPricesRecomputeTheVatAndMargin()
    {
        Fixture fx;
        fx.apne("OLJE-1");
        QCOMPARE(fx.ui().dbeInklMva->text(), QStringLiteral("100,00"));
        QCOMPARE(QLocale().toDouble(fx.ui().DBEdit18->text()), 37.5);
        Fixture::skriv(fx.ui().DBEdit6, QStringLiteral("99,9"));
        // 124.875 to the øre.
        QCOMPARE(fx.ui().dbeInklMva->text(), QStringLiteral("124,88"));
        Fixture::skriv(fx.ui().DBEdit5, QStringLiteral("0"));
        Fixture::skriv(fx.ui().DBEdit6, QStringLiteral("100"));
        QCOMPARE(fx.ui().DBEdit18->text(), QStringLiteral("100"));
        // The calculated boxes can't be typed in. Their prices are changed by clicking them and
        // answering the question, as in `editingPricesRecomputes`.
        QVERIFY(fx.ui().dbeInklMva->isReadOnly());
        QVERIFY(fx.ui().DBEdit18->isReadOnly());
    }

    // The window closing (or the program ending) with the cursor in a price box, with or
    // without typed text, leaves the stored article as it was.
    void closingWithTheCursorInAPriceBox_data()
    {
        // Four boxes times four ways of arriving there give 16 rows, named like "DBEdit5, typed".
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("before"); // "", "typed", "Esc", "saved"
        const char *boxes[] = {"DBEdit5", "DBEdit6", "dbeInklMva", "DBEdit18"};
        const char *befores[] = {"no typing", "typed", "after Esc", "after a save"};
        for (const char *b : boxes)
            for (const char *p : befores)
                QTest::addRow("%s, %s", b, p) << QString::fromLatin1(b) << QString::fromLatin1(p);
    }
    void closingWithTheCursorInAPriceBox()
    {
        QFETCH(QString, box);
        QFETCH(QString, before);
        Fixture fx;
        fx.apne("OLJE-1");
        auto *e = fx.w->findChild<QLineEdit *>(box);
        QVERIFY(e);
        // The calculated boxes are read-only: typing there changes nothing.
        const bool skrivbar = !e->isReadOnly();
        // Unlike `Fixture::skriv` this does not leave the box, so the text is still waiting in the
        // editor when the window is destroyed. An empty text only selects the content.
        const auto skrivInn = [&](const QString &text) {
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, text);
        };
        // The prices expected in the table at the end. They change only in the rows that really
        // save something.
        double lagret = 80.0, lagretInn = 50.0;
        if (before == QLatin1String("after a save")) {
            // The post comes while the cursor is still in the box, so it has to take in the
            // waiting text itself. 90 is then the new stored value, as sales price for `DBEdit6`
            // and otherwise as purchase price.
            skrivInn(QStringLiteral("90"));
            if (skrivbar) {
                QVERIFY(guarded([&] { fx.vare().post(); }));
                (box == QLatin1String("DBEdit6") ? lagret : lagretInn) = 90.0;
            }
        } else if (before == QLatin1String("after Esc")) {
            // In a read-only box the keys change nothing, so `CancelChanges` has nothing to ask
            // and an answer is scripted for the writable boxes only.
            skrivInn(QStringLiteral("90"));
            if (skrivbar)
                fx.prompt.answer(platform::Button::Yes);
            QVERIFY(fx.w->CancelChanges());
        }
        // The box keeps the cursor, with text typed and not taken in.
        skrivInn(before == QLatin1String("no typing") ? QString() : QStringLiteral("95"));
        QVERIFY(e->hasFocus());
        // The first key already puts the dataset in Edit, although the text reaches the field only
        // when the box is left. A read-only box, or no typing, leaves it in Browse.
        QCOMPARE(fx.vare().isEditing(), skrivbar && before != QLatin1String("no typing"));
        // Destroys the window while one of its editors has the focus. The editor losing focus on
        // the way down must not post the text or write it into the dataset.
        fx.w.reset();
        // The dataset outlives the window: its changes reach no part of the window.
        QVERIFY(guarded([&] {
            // The window may have left the dataset editing or not, and `edit()` is called only in
            // the second case. Setting a value and cancelling both send notifications, which would
            // reach destroyed widgets if the window were still connected.
            if (!fx.vare().isEditing())
                fx.vare().edit();
            fx.f("VA_PRISUT").setValue(70.0);
            fx.vare().cancel();
        }));
        // After the cancel the field is back at the stored price, 80, or 90 where that was saved,
        // and not at the 95 that was typed or the 70 set above.
        QCOMPARE(fx.f("VA_PRISUT").asFloat(), lagret);
        QCOMPARE(fx.scalar(QStringLiteral("select va_prisut from vare where va_id = 'OLJE-1'"))
                     .toDouble(),
                 lagret);
        QCOMPARE(fx.scalar(QStringLiteral("select va_prisinn from vare where va_id = 'OLJE-1'"))
                     .toDouble(),
                 lagretInn);
    }

    // "Inkl." shows the stored sales price with VAT to the øre, as an order line charges it.
    void inklShowsTheOre_data()
    {
        // The typed price is without VAT. 450 × 1.25 is 562.50; 99.9 × 1.25 is 124.875 and goes up
        // to 124.88; 80.01 × 1.25 is 100.0125 and goes down to 100.01. FRI-1 shows its own price,
        // with two decimals.
        QTest::addColumn<QString>("article");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("562,50") << "OLJE-1" << "450" << "562,50";
        QTest::newRow("a half øre up") << "OLJE-1" << "99,9" << "124,88";
        QTest::newRow("one øre") << "OLJE-1" << "80,01" << "100,01";
        QTest::newRow("whole kroner") << "OLJE-1" << "100" << "125,00";
        QTest::newRow("exempt: the price itself") << "FRI-1" << "99,9" << "99,90";
    }
    void inklShowsTheOre()
    {
        QFETCH(QString, article);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Fixture fx;
        QCOMPARE(fx.vm->LocateVare(article), 1);
        Fixture::skriv(fx.ui().DBEdit6, typed);
        QCOMPARE(fx.ui().dbeInklMva->text(), shown);
        // Stored and opened again, so the second comparison shows what the saved price gives and
        // not just what was calculated during typing.
        fx.vare().post();
        QCOMPARE(fx.vm->LocateVare(article), 1);
        QCOMPARE(fx.ui().dbeInklMva->text(), shown);
        // The same figure as the stored price and rate give, rounded to the øre.
        const double stored =
            fx.scalar(QStringLiteral("select round((va_prisut * case when va_mvakode = 1 then "
                                     "1 + in_mvasats / 100 else 1 end)::numeric, 2) from vare, "
                                     "innstill where va_id = '%1'")
                          .arg(article))
                .toDouble();
        // PostgreSQL rounds a half in a `numeric` away from zero, so 124.875 becomes 124.88 there
        // too. Formatting with two decimals in the default locale gives the same form as the box.
        QCOMPARE(QLocale().toString(stored, 'f', 2), shown);
    }

    void vatExemptArticleShowsEqualPrices()
    {
        Fixture fx;
        fx.apne("FRI-1");
        // The box mirrors the article's VAT code, 0 for FRI-1, and with that code the two prices
        // are equal.
        QVERIFY(!fx.ui().cbMoms->isChecked());
        QCOMPARE(QLocale().toDouble(fx.ui().DBEdit6->text()),
                 QLocale().toDouble(fx.ui().dbeInklMva->text()));
        QCOMPARE(fx.ui().dbeInklMva->text(), QStringLiteral("100,00"));
        // Made subject to VAT, the price including VAT follows.
        fx.ui().cbMoms->click();
        // Ticking changes only the code; the stored price without VAT stays 100. The box goes to
        // 100 × 1.25 = 125 and back to 100 when the tick is removed, at once and without a save.
        QCOMPARE(fx.f("VA_MVAKODE").asInteger(), 1);
        QCOMPARE(fx.ui().dbeInklMva->text(), QStringLiteral("125,00"));
        fx.ui().cbMoms->click();
        QCOMPARE(fx.f("VA_MVAKODE").asInteger(), 0);
        QCOMPARE(fx.ui().dbeInklMva->text(), QStringLiteral("100,00"));
    }

    void topPanelShowsTheArticle_data()
    {
        // `expected` is the text on screen, not the stored value: group 8 and supplier 4 appear by
        // name, 1000 × 1.25 as "1250,00", and the margin (1000 − 800) / 1000 as "20". No colour is
        // set for the article, which the list shows as "Ingen".
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("expected");
        QTest::newRow("search edit") << "edVa_Id_Find"
                                     << "DEKK-1";
        QTest::newRow("number") << "dbedVa_Id"
                                << "DEKK-1";
        QTest::newRow("name") << "dbeVarenavn"
                              << "Vinterdekk 205/55R16";
        QTest::newRow("group by name") << "cxDBPopupEdit1"
                                       << "Bremser";
        QTest::newRow("supplier by name") << "DBLookupComboBox1"
                                          << "Annen";
        QTest::newRow("second number") << "dbeVarenr2"
                                       << "EAN7001";
        QTest::newRow("unit") << "DBEdit9"
                              << "Stk";
        QTest::newRow("mounting time") << "DBEdit11"
                                       << "0,5";
        QTest::newRow("purchase price") << "DBEdit5"
                                        << "800";
        QTest::newRow("sales price") << "DBEdit6"
                                     << "1000";
        QTest::newRow("including VAT") << "dbeInklMva"
                                       << "1250,00";
        QTest::newRow("margin") << "DBEdit18"
                                << "20";
        QTest::newRow("min stock") << "DBEdit7"
                                   << "2";
        QTest::newRow("max stock") << "DBEdit8"
                                   << "8";
        QTest::newRow("free text") << "DBMemo1"
                                   << "Piggfritt vinterdekk";
        QTest::newRow("colour") << "cxDBColorComboBox1"
                                << "Ingen";
    }
    void topPanelShowsTheArticle()
    {
        QFETCH(QString, editor);
        QFETCH(QString, expected);
        Fixture fx;
        fx.apne("DEKK-1");
        QWidget *e = fx.w->findChild<QWidget *>(editor);
        QVERIFY(e);
        QString shown;
        // Three kinds of editors are read, each in its own way. An editor of another kind leaves
        // `shown` empty, and the comparison below fails.
        if (auto *l = qobject_cast<QLineEdit *>(e))
            shown = l->text();
        else if (auto *m = qobject_cast<QPlainTextEdit *>(e))
            shown = m->toPlainText();
        else if (auto *c = qobject_cast<QComboBox *>(e))
            shown = c->currentText();
        QCOMPARE(shown, expected);
        QVERIFY(fx.ui().cbLagerstyres->isChecked());
        QVERIFY(fx.ui().cbAktiv->isChecked());
        QVERIFY(fx.ui().cbMoms->isChecked());
        QVERIFY(!fx.ui().cbIkkeRabatt->isChecked());
    }

    void pagesAndTheirCaptions()
    {
        Fixture fx;
        QStringList shown;
        // Hidden tabs are skipped, so the list checks which pages are shown as well as their order
        // and captions.
        for (int i = 0; i < fx.ui().pcBottom->count(); ++i)
            if (fx.ui().pcBottom->isTabVisible(i))
                shown << fx.ui().pcBottom->tabText(i);
        QCOMPARE(shown, (QStringList{T("Beholdning"), T("Statistikk (tall)"),
                                     T("Statistikk (grafikk)"), T("Flere varenummer"),
                                     T("Undervarer"), T("Dekk"), T("Felg"), T("Hvem har kjøpt"),
                                     T("Kundepriser"), T("Bestillinger"), T("Alle bevegelser")}));
        QCOMPARE(fx.ui().pcBottom->currentWidget(), fx.ui().tsBeholdning);
        // No print form: no label button.
        QVERIFY(!fx.ui().btnEtikett->isVisible());
        QVERIFY(fx.ui().dbeVarenr2->isVisible());
    }

    void stockPageShowsEveryDepartment()
    {
        Fixture fx;
        fx.apne("DEKK-1");
        QTableView *g = fx.ui().dbgBeholdning;
        QCOMPARE(Fixture::overskrifter(g),
                 (QStringList{T("Avdeling"), T("Avdelingsadresse"), T("Lokasjon"), T("Beholdning"),
                              T("I bestilling"), T("I ordre"), T("Disponibelt"), T("Telt dato"),
                              T("Telt ant.")}));
        QCOMPARE(g->model()->rowCount(), 2);
        QCOMPARE(Fixture::celle(g, 0, 0), QStringLiteral("Avdeling Sentrum"));
        QCOMPARE(Fixture::celle(g, 0, 1), QStringLiteral("Storgata 1"));
        QCOMPARE(Fixture::celle(g, 0, 2), QStringLiteral("A-01"));
        QCOMPARE(Fixture::celle(g, 0, 3).toDouble(), 12.0);
        // The inactive department is drawn in the colour of inactive captions.
        QVERIFY(!g->model()->index(0, 0).data(Qt::ForegroundRole).isValid());
        // Row 1 is department 200, stored as inactive. A normal row has no colour of its own,
        // which is why row 0 must answer with an invalid value.
        QVERIFY(g->model()->index(1, 0).data(Qt::ForegroundRole).isValid());
        // An article not stock-controlled shows no stock grid.
        fx.apne("FRI-1");
        QVERIFY(!g->isVisible());
    }

    void changingStockOfAnInactiveDepartmentIsRefused()
    {
        Fixture fx;
        QStringList asked;
        // Notes the text the password question is asked with, and approves it. Together with the
        // counter below this shows how far each attempt got.
        fx.w->Tjenester.SystemPasswordOk = [&](const QString &s) {
            asked << s;
            return true;
        };
        int dialogs = 0;
        QVariantList row;
        // Stands in for the stock dialog. The values are copied during the call, since the fields
        // follow the current record and could show another row afterwards.
        fx.w->Tjenester.ManuellBeholdning = [&](Field &va, Field &av, Field &antall,
                                                Field &lok) -> bool {
            ++dialogs;
            row = {va.value(), av.value(), antall.value(), lok.value()};
            return true;
        };
        fx.apne("DEKK-1");
        QVERIFY(fx.w->pmiEndrebeholdning->isEnabled());
        // Record numbers start at 0 here, so 1 is the second row, the inactive department.
        fx.vm->qryBeholdning->setRecNo(1);
        fx.w->pmiEndrebeholdning->trigger();
        QCOMPARE(
            fx.prompt.texts(),
            QStringList{T("Du kan ikke endre beholdning eller lokasjon på et in-aktivt lager!")});
        QCOMPARE(dialogs, 0);
        fx.vm->qryBeholdning->setRecNo(0);
        fx.w->pmiEndrebeholdning->trigger();
        // The list covers both attempts and holds one entry, so the refused attempt was stopped
        // before the password was asked for.
        QCOMPARE(asked, QStringList{T(" for å endre beholdning og lokasjon")});
        QCOMPARE(dialogs, 1);
        QCOMPARE(row.value(0).toString(), QStringLiteral("DEKK-1"));
        QCOMPARE(row.value(1).toInt(), 100);
        QCOMPARE(row.value(2).toDouble(), 12.0);
        QCOMPARE(row.value(3).toString(), QStringLiteral("A-01"));
    }

    // Through the stock dialog itself: the changed row is read again.
    void changedStockIsShownAtOnce()
    {
        Fixture fx;
        fx.w->Tjenester.SystemPasswordOk = [](const QString &) { return true; };
        // Registered before the menu choice, which opens the dialog and waits for it. Only the
        // password is replaced in this test, so the real dialog does the storing. If an edit isn't
        // found the dialog is rejected, and the comparisons with "B-07" fail.
        fx.prompt.onDialog(QStringLiteral("frmManuellBeholdning"), [](QDialog &d) {
            auto *lok = d.findChild<QLineEdit *>(QStringLiteral("edLokasjon"));
            auto *antall = d.findChild<QLineEdit *>(QStringLiteral("edBeholdning"));
            if (!lok || !antall)
                return int(QDialog::Rejected);
            lok->setText(QStringLiteral("B-07"));
            antall->setText(QStringLiteral("7"));
            return int(QDialog::Accepted);
        });
        fx.apne("DEKK-1");
        QVERIFY(fx.w->pmiEndrebeholdning->isEnabled());
        fx.w->pmiEndrebeholdning->trigger();
        QCOMPARE(fx.scalar(QStringLiteral("select bh_lokasjon from beholdning where bh_va_id = "
                                          "'DEKK-1' and bh_av_ku_id = 100"))
                     .toString(),
                 QStringLiteral("B-07"));
        QCOMPARE(Fixture::celle(fx.ui().dbgBeholdning, 0, 2), QStringLiteral("B-07"));
    }

    void aliasAndSubArticlePages()
    {
        Fixture fx;
        fx.apne("DEKK-1");
        fx.side(fx.ui().tsVarealias);
        QTableView *a = fx.ui().dbgVarealias;
        QCOMPARE(Fixture::overskrifter(a),
                 (QStringList{T("Alternativt varenummer"), T("Type varenummer")}));
        QCOMPARE(Fixture::celle(a, 0, 0), QStringLiteral("ALT-205"));
        fx.side(fx.ui().tsDelVare);
        // The table of sub-articles is open only while its page is shown; the page opens it here,
        // and the last check of this test sees it closed.
        QVERIFY(fx.vm->tblDelvare->isActive());
        QTableView *u = fx.ui().dbgDelvare;
        QCOMPARE(Fixture::overskrifter(u),
                 (QStringList{T("Varenummer"), T("Varenavn"), T("Antall"), T("Pris")}));
        QCOMPARE(Fixture::celle(u, 0, 0), QStringLiteral("OLJE-1"));
        QCOMPARE(Fixture::celle(u, 0, 1), QStringLiteral("Motorolje 5W30"));
        QCOMPARE(Fixture::celle(u, 0, 2).toDouble(), 2.0);
        // Another page closes the sub-articles again.
        fx.side(fx.ui().tsBeholdning);
        QVERIFY(!fx.vm->tblDelvare->isActive());
    }

    void enteringTheAliasListOfAnArticleWithoutAliasesStartsOne()
    {
        Fixture fx;
        fx.apne("OLJE-1");
        fx.side(fx.ui().tsVarealias);
        // Focus alone starts the new row when the article has no aliases, and the row already
        // carries the article's number. The user has only the alias left to type.
        fx.ui().dbgVarealias->setFocus();
        QCOMPARE(fx.vm->qryVarealias->state(), DatasetState::Insert);
        QCOMPARE(fx.vm->qryVarealias->fieldByName(QStringLiteral("VR_VA_ID")).asString(),
                 QStringLiteral("OLJE-1"));
        QAbstractItemModel *m = fx.ui().dbgVarealias->model();
        QVERIFY(m->setData(m->index(0, 0), QStringLiteral("EAN-99"), Qt::EditRole));
        // Leaving the grid for another control stores the row.
        fx.ui().dbeVarenavn->setFocus();
        QCOMPARE(fx.vm->qryVarealias->state(), DatasetState::Browse);
        QCOMPARE(fx.scalar(QStringLiteral("select vr_alias from varealias where vr_va_id = "
                                          "'OLJE-1'"))
                     .toString(),
                 QStringLiteral("EAN-99"));
    }

    void subArticleFromTheSearchPassesTheChecks_data()
    {
        // DEKK-1 starts with one sub-article. Choosing FRI-1 makes it two; choosing itself or
        // nothing leaves one.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rows");
        QTest::newRow("another article") << "FRI-1" << QString() << 2;
        QTest::newRow("itself") << "DEKK-1" << T("En vare kan ikke inneholde seg selv.") << 1;
        QTest::newRow("nothing chosen") << "-1" << QString() << 1;
    }
    void subArticleFromTheSearchPassesTheChecks()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, message);
        QFETCH(int, rows);
        Fixture fx;
        fx.apne("DEKK-1");
        fx.side(fx.ui().tsDelVare);
        // Starts the empty row that the search then fills in. `FinnUndervare` asks the replaced
        // search, which answers with the number set in `sokSvar`.
        fx.w->actiLeggTilUndervare->trigger();
        fx.sokSvar = chosen;
        fx.w->FinnUndervare();
        QCOMPARE(fx.sok, QStringList{QStringLiteral("va_id")});
        QCOMPARE(fx.prompt.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // Brings the different outcomes to an end so the rows can be counted. A row without an
        // article is cancelled; a chosen article leaves the row in Insert, where it gets a
        // quantity of 1 and is posted through the module's own checks.
        Dataset &dv = *fx.vm->tblDelvare;
        if (dv.fieldByName(QStringLiteral("DV_DATTER_VA_ID")).isNull()) {
            // Nothing chosen: the new row waits, empty, for the user.
            if (dv.isEditing())
                dv.cancel();
        } else if (dv.isEditing()) {
            QCOMPARE(dv.state(), DatasetState::Insert);
            dv.fieldByName(QStringLiteral("DV_ANTALL")).setValue(1);
            dv.post();
        }
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from delvare where dv_mor_va_id = "
                                          "'DEKK-1'"))
                     .toInt(),
                 rows);
    }

    void subArticleForTheWholeGroup()
    {
        Fixture fx;
        // Two more articles in group 8 make three together with DEKK-1, the number quoted in the
        // question. They are inserted before the article is opened.
        fx.dm.dbMain->execScript(QStringLiteral(
            "insert into vare (va_id, va_vg_id, va_le_id, va_navn, va_prisinn, va_prisut, "
            "va_lagerstyres) values ('DEKK-2', 8, 3, 'Sommerdekk', 1, 2, 0),"
            " ('DEKK-3', 8, 3, 'Helårsdekk', 1, 2, 0)"));
        fx.apne("DEKK-1");
        fx.side(fx.ui().tsDelVare);
        fx.prompt.answer(Button::Yes);
        fx.w->actiSettUndervareGruppe->trigger();
        QCOMPARE(fx.prompt.texts(),
                 QStringList{T("Vil du sette OLJE-1 som undervare for hele varegruppen: Bremser? "
                               "Du vil i så fall oppdatere 3 varer!")});
        // Three rows with quantity 2: the quantity is taken over from the current sub-article row,
        // and DEKK-1, which had that row already, has not got a second one.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from delvare where dv_datter_va_id = "
                                          "'OLJE-1' and dv_antall = 2"))
                     .toInt(),
                 3);
        // Forgets the earlier question, so that the texts read below belong to the deletion. It is
        // asked twice, first with No and then with Yes, hence `last()`.
        fx.prompt.clear();
        fx.prompt.answer(Button::No);
        fx.w->actiSlettUndervareGruppe->trigger();
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from delvare")).toInt(), 3);
        fx.prompt.answer(Button::Yes);
        fx.w->actiSlettUndervareGruppe->trigger();
        QCOMPARE(fx.prompt.texts().last(),
                 T("Vil du slette OLJE-1 som undervare for hele varegruppen: Bremser? Du vil i "
                   "så fall oppdatere 3 varer!"));
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from delvare")).toInt(), 0);
        // The dataset behind the grid has to be empty as well as the table, or the page would go
        // on showing a row that is gone.
        QCOMPARE(fx.vm->tblDelvare->recordCount(), 0);
    }

    void tyreAndRimPages()
    {
        Fixture fx;
        fx.apne("DEKK-1");
        fx.side(fx.ui().tsDekk);
        QVERIFY(fx.vm->tblDekk->isActive());
        QCOMPARE(fx.ui().dbeDeDimensjon->text(), QStringLiteral("205/55R16"));
        QCOMPARE(fx.ui().dbeDeMonster->text(), QStringLiteral("Nordic"));
        QCOMPARE(fx.ui().dbeDePlyrating->text(), QStringLiteral("4"));
        QVERIFY(fx.ui().cbDeVinter->isChecked());
        QVERIFY(fx.ui().cbDePersonbil->isChecked());
        QVERIFY(!fx.ui().cbDeSommer->isChecked());
        QVERIFY(fx.ui().rbPiggfritt->isChecked());
        QVERIFY(fx.ui().btnDelteDekkRecord->isEnabled());
        // Studded: stored as 1, with the article.
        fx.ui().rbPigg->click();
        QCOMPARE(fx.vm->tblDekk->fieldByName(QStringLiteral("DE_PIGG")).asInteger(), 1);
        // Changing the tyre row puts the article in Edit too, so the main window's Save and
        // Cancel, which work on the article's dataset, become relevant for tyre data.
        QCOMPARE(fx.vare().state(), DatasetState::Edit);
        // Changing page stores the waiting tyre row and closes its table. The query below needs no
        // condition, as the shop has a single tyre row.
        fx.side(fx.ui().tsFelg);
        QVERIFY(!fx.vm->tblDekk->isActive());
        QCOMPARE(fx.scalar(QStringLiteral("select de_pigg from dekk")).toInt(), 1);
        QCOMPARE(fx.ui().dbeFeNavn->text(), T("Stålfelg"));
        QCOMPARE(fx.ui().dbeFeBoltsirkel->text(), QStringLiteral("112"));
        QCOMPARE(fx.ui().dbeFeBolter->text(), QStringLiteral("5"));
        QVERIFY(fx.ui().btnDeleteFelgRecord->isEnabled());
    }

    void tyreAndRimPictures_data()
    {
        // Without a picture name the tyre page looks for a file called after the pattern,
        // "Nordic", as jpg or bmp, and the rim page shows nothing. With "eget.jpg" both pages use
        // that file. If only "eget.bmp" exists, the tyre page finds it and the rim page does not,
        // which is the one row with a download request.
        QTest::addColumn<QString>("bildefil");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("dekkBilde");
        QTest::addColumn<bool>("felgBilde");
        QTest::newRow("pattern as jpg") << "" << QStringList{"Nordic.jpg"} << true << false;
        QTest::newRow("pattern as bmp") << "" << QStringList{"Nordic.bmp"} << true << false;
        QTest::newRow("no picture") << "" << QStringList{"Annet.jpg"} << false << false;
        QTest::newRow("own picture") << "eget.jpg" << QStringList{"eget.jpg"} << true << true;
        QTest::newRow("own picture as bmp")
            << "eget.jpg" << QStringList{"eget.bmp"} << true << false;
    }
    void tyreAndRimPictures()
    {
        QFETCH(QString, bildefil);
        QFETCH(QStringList, files);
        QFETCH(bool, dekkBilde);
        QFETCH(bool, felgBilde);
        QTemporaryDir bilder;
        for (const QString &f : files) {
            QImage img(8, 8, QImage::Format_RGB32);
            img.fill(Qt::darkGreen);
            // Saved in the format its ending promises, so that each file is a real picture that
            // can be loaded.
            const QString format = f.endsWith(QLatin1String(".bmp")) ? "BMP" : "JPG";
            QVERIFY(img.save(bilder.filePath(f), qPrintable(format)));
        }
        TVareVinduOppsett oppsett;
        // The path is given with a slash at the end, as the form path is in
        // `centrallyManagedWindowIsReadOnly`.
        oppsett.ImagePath = bilder.path() + QLatin1Char('/');
        Fixture fx(oppsett);
        QStringList hentet;
        fx.w->Tjenester.SjekkOmFinnesFtpOgLastNed = [&](const QString &f) { hentet << f; };
        // An empty name is stored as null, meaning no picture of its own. The update comes before
        // the article is opened, so the window reads the new value.
        fx.dm.dbMain->exec(
            QStringLiteral("update vare set va_bildefil = :f where va_id = 'DEKK-1'"),
            {{QStringLiteral("f"), bildefil.isEmpty() ? QVariant() : bildefil}});
        fx.apne("DEKK-1");
        fx.side(fx.ui().tsDekk);
        QCOMPARE(!fx.ui().imgBilde->pixmap().isNull(), dekkBilde);
        fx.side(fx.ui().tsFelg);
        QCOMPARE(!fx.ui().imgFelg->pixmap().isNull(), felgBilde);
        // A rim picture that is named but missing is asked of the picture server.
        QCOMPARE(hentet.size(), !bildefil.isEmpty() && !felgBilde ? 1 : 0);
    }

    void refusedTyreRowKeepsItsPage()
    {
        Fixture fx;
        fx.apne("DEKK-1");
        fx.side(fx.ui().tsDekk);
        fx.ui().dbeDeDimensjon->setFocus();
        fx.ui().dbeDeDimensjon->selectAll();
        QTest::keyClick(fx.ui().dbeDeDimensjon, Qt::Key_Delete);
        fx.ui().dbeDeDimensjon->clearFocus();
        // Sets the field to null directly, so the missing size doesn't depend on what the emptied
        // editor hands over.
        fx.vm->tblDekk->fieldByName(QStringLiteral("DE_DIMENSJON")).setValue(QVariant());
        fx.side(fx.ui().tsFelg);
        QCOMPARE(fx.prompt.texts(),
                 QStringList{T("Du må minimum fylle ut følgende felt før du får lagret: "
                               "Dimensjon, Pris, Plyrating!")});
        // The page change tries to store the tyre row. When that is refused the window has to go
        // back to the tyre page with the row still in editing, or the user would be left on
        // another page with an unsaved row out of sight. The message names the three required
        // fields, though only the size is empty here.
        QCOMPARE(fx.ui().pcBottom->currentWidget(), fx.ui().tsDekk);
        QVERIFY(fx.vm->tblDekk->isEditing());
    }

    void deletingTyreData_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void deletingTyreData()
    {
        QFETCH(bool, yes);
        Fixture fx;
        fx.apne("DEKK-1");
        fx.side(fx.ui().tsDekk);
        fx.prompt.answer(yes ? Button::Yes : Button::No);
        fx.ui().btnDelteDekkRecord->click();
        QCOMPARE(fx.prompt.texts(),
                 QStringList{T("Vil du slette dekk informasjonen på denne varen ?\n(Varen blir da "
                               "ikke tilgjengelig i Dekk søkemotoren)")});
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from dekk")).toInt(), yes ? 0 : 1);
        // The delete button is enabled only while there is a tyre row to delete, so it follows the
        // answer.
        QCOMPARE(fx.ui().btnDelteDekkRecord->isEnabled(), !yes);
    }

    void customerPricesPage()
    {
        Fixture fx;
        fx.apne("DEKK-1");
        fx.side(fx.ui().tsPriser);
        QTableView *g = fx.ui().dbgVarePrisGruppe;
        QTableView *k = fx.ui().dbgVarePrisKunde;
        QCOMPARE(Fixture::overskrifter(g), (QStringList{T("Rabattavtale"), T("Pris")}));
        QCOMPARE(Fixture::overskrifter(k), (QStringList{T("Kunde"), T("Pris")}));
        QCOMPARE(Fixture::celle(g, 0, 0), QStringLiteral("Verksted"));
        QCOMPARE(Fixture::celle(k, 0, 0), QStringLiteral("Ola Kunde"));
        // A customer chosen for a new row takes the article's price.
        fx.dm.dbMain->execScript(
            QStringLiteral("insert into kunde (ku_id, ku_navn) values (600, 'Kari Kunde')"));
        fx.vm->tblVarePrisKunde->append();
        // Answers with the new customer only when asked for "KU_ID"; a request for any other field
        // gets -1, and the row would not be given customer 600.
        fx.w->Tjenester.FindCustomer = [](const QString &f) {
            return f == QLatin1String("KU_ID") ? QVariant(600) : QVariant(-1);
        };
        fx.w->FinnKundeForPris();
        // The price starts at the article's own 1000, not at the 850 of the customer price that
        // exists already.
        QCOMPARE(fx.vm->tblVarePrisKunde->fieldByName(QStringLiteral("VPKU_PRIS")).asFloat(),
                 1000.0);
        fx.vm->tblVarePrisKunde->post();
        QCOMPARE(fx.scalar(QStringLiteral("select vpku_pris from varepris_kunde where vpku_ku_id = "
                                          "600"))
                     .toDouble(),
                 1000.0);
        // The group column chooses the group behind the name.
        QVERIFY(g->model()->flags(g->model()->index(0, 0)) & Qt::ItemIsEditable);
        // The cell is written with the group's id, 2, although it shows a name. After the post the
        // table holds the id and the cell displays "Flåte".
        QVERIFY(g->model()->setData(g->model()->index(0, 0), 2, Qt::EditRole));
        fx.vm->tblVarePrisGruppe->post();
        QCOMPARE(fx.scalar(QStringLiteral("select vpkg_kg_id from varepris_kundegruppe")).toInt(),
                 2);
        QCOMPARE(Fixture::celle(g, 0, 0), T("Flåte"));
    }

    void findingByNumber_data()
    {
        // A typed number is tried as article number, as second number and as alias, in upper case.
        // `opened` is empty where nothing is found: then no article is shown, and the message
        // quotes the number as it was searched for.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("message");
        QTest::newRow("number") << "olje-1"
                                << "OLJE-1" << QString();
        QTest::newRow("second number") << "ean7001"
                                       << "DEKK-1" << QString();
        QTest::newRow("alias of another article") << "alt-205"
                                                  << "DEKK-1" << QString();
        QTest::newRow("unknown") << "finnes-ikke"
                                 << "" << T("Finner ikke varenummer FINNES-IKKE");
        QTest::newRow("apostrophe") << "o'1"
                                    << "" << T("Finner ikke varenummer O'1");
    }
    void findingByNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        QFETCH(QString, message);
        Fixture fx;
        fx.ui().edVa_Id_Find->setFocus();
        QTest::keyClicks(fx.ui().edVa_Id_Find, typed);
        QTest::keyClick(fx.ui().edVa_Id_Find, Qt::Key_Return);
        QCOMPARE(fx.prompt.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // An empty table has no current record to read a number from, so it is treated as an empty
        // text.
        QCOMPARE(fx.vare().isEmpty() ? QString() : fx.f("VA_ID").asString(), opened);
        QCOMPARE(fx.ui().edVa_Id_Find->text(), opened);
        QCOMPARE(fx.ui().dbedVa_Id->text(), opened);
        // A failed search must not leave a new or changed article behind.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from vare")).toInt(), 3);
    }

    void findWhileEditing_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("searched");
        QTest::addColumn<QString>("storedName");
        // Cancel stops everything: no search, and the change is still being edited. Yes posts the
        // new name before the search, and No drops it, so the stored name stays "Motorolje 5W30".
        QTest::newRow("cancel keeps the edit") << int(Button::Cancel) << false << "Motorolje 5W30";
        QTest::newRow("yes stores first") << int(Button::Yes) << true << "Endret olje";
        QTest::newRow("no drops the change") << int(Button::No) << true << "Motorolje 5W30";
    }
    void findWhileEditing()
    {
        QFETCH(int, answer);
        QFETCH(bool, searched);
        QFETCH(QString, storedName);
        Fixture fx;
        fx.apne("OLJE-1");
        Fixture::skriv(fx.ui().dbeVarenavn, QStringLiteral("Endret olje"));
        QCOMPARE(fx.vare().state(), DatasetState::Edit);
        fx.sokSvar = QStringLiteral("DEKK-1");
        fx.prompt.answer(Button(answer));
        fx.w->Find();
        QCOMPARE(fx.prompt.texts(),
                 QStringList{T("Vil du lagre endringene på varen før du søker frem en ny ?")});
        QCOMPARE(fx.prompt.shown().at(0).buttons, Button::Yes | Button::No | Button::Cancel);
        QCOMPARE(fx.sok.size(), searched ? 1 : 0);
        // The search answers DEKK-1, which is opened if the search was made at all. The stored
        // name is then read from the database, since the window has moved to another article.
        QCOMPARE(fx.f("VA_ID").asString(),
                 searched ? QStringLiteral("DEKK-1") : QStringLiteral("OLJE-1"));
        if (!searched)
            QCOMPARE(fx.vare().state(), DatasetState::Edit);
        QCOMPARE(
            fx.scalar(QStringLiteral("select va_navn from vare where va_id = 'OLJE-1'")).toString(),
            storedName);
    }

    void groupChosenInTheTreeIsStoredAtOnce()
    {
        Fixture fx;
        fx.apne("OLJE-1");
        fx.w->VisVaregruppePopup();
        auto *tree = qobject_cast<QTreeWidget *>(fx.w->popupVaregruppe());
        QVERIFY(tree);
        QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Varegruppe"));
        QCOMPARE(tree->headerItem()->text(1), QStringLiteral("Id"));
        // "Bremser" hangs below "Deler", the article's current group.
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Deler"));
        QCOMPARE(tree->currentItem()->child(0)->text(0), QStringLiteral("Bremser"));
        tree->setCurrentItem(tree->currentItem()->child(0));
        // Sends the tree's own signal instead of a mouse double-click, so the test doesn't depend
        // on where the row is drawn. The choice is posted at once: the dataset is back in Browse
        // and the group is 8 in the table.
        Q_EMIT tree->itemDoubleClicked(tree->currentItem(), 0);
        QCOMPARE(fx.vare().state(), DatasetState::Browse);
        QCOMPARE(
            fx.scalar(QStringLiteral("select va_vg_id from vare where va_id = 'OLJE-1'")).toInt(),
            8);
        QCOMPARE(fx.ui().cxDBPopupEdit1->text(), QStringLiteral("Bremser"));
    }

    // A group or a supplier stored elsewhere (the settings window, the supplier window)
    // is in the window's lists at once, the article's own choice kept.
    void groupAndSupplierAddedElsewhereAreListedAtOnce()
    {
        Fixture fx;
        fx.apne("OLJE-1");
        // The settings window's group tree stores through the article module's table.
        Dataset &g = *fx.vm->tblVaregruppe;
        // Only the name is set; the group's id is left to be given when the row is stored.
        g.append();
        g.fieldByName(QStringLiteral("VG_NAVN")).setValue(QStringLiteral("Filtre"));
        g.post();
        fx.w->VisVaregruppePopup();
        auto *tree = qobject_cast<QTreeWidget *>(fx.w->popupVaregruppe());
        QVERIFY(tree);
        // Searched through all levels of the tree, with exactly one hit, so a list filled twice
        // would fail as well.
        QCOMPARE(
            tree->findItems(QStringLiteral("Filtre"), Qt::MatchExactly | Qt::MatchRecursive).size(),
            1);
        QCOMPARE(fx.ui().cxDBPopupEdit1->text(), QStringLiteral("Deler"));
        tree->parentWidget()->hide();

        // The supplier window's own table.
        TLeverandorDataModule lev;
        // A second module with a table of its own, so the row does not pass through the article
        // module's supplier table. The window's list has to hear of it anyway. It is destroyed
        // before the fixture, whose database it uses.
        lev.tblLeverandor->open();
        lev.tblLeverandor->append();
        lev.tblLeverandor->fieldByName(QStringLiteral("LE_ID")).setValue(9);
        lev.tblLeverandor->fieldByName(QStringLiteral("LE_NAVN"))
            .setValue(QStringLiteral("Ny grossist"));
        lev.tblLeverandor->post();
        QComboBox *liste = fx.ui().DBLookupComboBox1;
        QVERIFY(liste->findText(QStringLiteral("Ny grossist")) >= 0);
        // Refilling the list must keep the article's supplier selected. Otherwise the box would
        // show another name than the one stored.
        QCOMPARE(liste->currentText(), QStringLiteral("Grossist"));
        QVERIFY2(fx.prompt.texts().isEmpty(), qPrintable(fx.prompt.texts().join(QLatin1Char('|'))));
    }

    void copyingAnArticle_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("created");
        QTest::newRow("new number in lower case") << "kopi-1" << QString() << "KOPI-1";
        QTest::newRow("taken number")
            << "olje-1"
            << T("Det finnes allerede et varenummer med de angitte nye varenummeret. Du må bruke "
                 "et annet varenummer!")
            << QString();
        QTest::newRow("apostrophe in the number") << "o'kopi" << QString() << "O'KOPI";
        QTest::newRow("empty answer") << "" << QString() << QString();
        // 31 characters, one more than a number may have. An empty answer, in the row above,
        // counts as a change of mind: no message and no copy.
        QTest::newRow("too long") << QString(31, QLatin1Char('x'))
                                  << T("Varenummeret kan ikke være lengre enn 30 tegn")
                                  << QString();
    }
    void copyingAnArticle()
    {
        QFETCH(QString, answer);
        QFETCH(QString, message);
        QFETCH(QString, created);
        Fixture fx;
        fx.apne("DEKK-1");
        fx.prompt.answerInput(answer);
        fx.w->pmiOpprettNyVare->trigger();
        QStringList shown{T("Oppgi nytt varenummer")};
        if (!message.isEmpty())
            shown << message;
        QCOMPARE(fx.prompt.texts(), shown);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from vare")).toInt(),
                 created.isEmpty() ? 3 : 4);
        // The checks below read the copy, so the rows that create none end here.
        if (created.isEmpty())
            return;
        const QVariantMap p{{QStringLiteral("id"), created}};
        auto count = [&](const char *sql) {
            return fx.dm.dbMain->scalar(QString::fromLatin1(sql), p).toInt();
        };
        // Reads the stored spelling as text and compares it letter by letter, so a number kept in
        // another case than "KOPI-1" would be noticed.
        QCOMPARE(fx.dm.dbMain
                     ->scalar(QStringLiteral("select va_id::text from vare where va_id = "
                                             ":id"),
                              p)
                     .toString(),
                 created);
        // The copy takes sub-articles with their quantities, the tyre and the rim along, and gets
        // new stock rows, one for each of the two departments.
        QCOMPARE(count("select count(*) from delvare where dv_mor_va_id = :id and "
                       "dv_datter_va_id = 'OLJE-1' and dv_antall = 2"),
                 1);
        QCOMPARE(count("select count(*) from dekk where de_va_id = :id and de_dimensjon = "
                       "'205/55R16'"),
                 1);
        QCOMPARE(count("select count(*) from felg where fe_va_id = :id"), 1);
        QCOMPARE(count("select count(*) from beholdning where bh_va_id = :id"), 2);
        // Aliases and customer prices stay with the original.
        QCOMPARE(count("select count(*) from varealias where vr_va_id = :id"), 0);
        QCOMPARE(count("select count(*) from varepris_kunde where vpku_va_id = :id"), 0);
        // The window moves on to the copy, ready to be changed, and nothing is left unsaved.
        QCOMPARE(fx.f("VA_ID").asString(), created);
        QCOMPARE(fx.vare().state(), DatasetState::Browse);
    }

    // A copy is made by the clerk from an article: it keeps that article's VAT code, the
    // exempt one's too, and the new article in the window gets the shop's.
    void copiesKeepTheirVatCodeNewArticlesGetTheShops_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("mvakode");
        QTest::newRow("copy of an exempt article") << "FRI-1" << 0;
        QTest::newRow("copy of an article with VAT") << "OLJE-1" << 1;
    }
    void copiesKeepTheirVatCodeNewArticlesGetTheShops()
    {
        QFETCH(QString, source);
        QFETCH(int, mvakode);
        Fixture fx;
        QCOMPARE(fx.vm->LocateVare(source), 1);
        fx.prompt.answerInput(QStringLiteral("KOPI-9"));
        fx.w->pmiOpprettNyVare->trigger();
        QCOMPARE(fx.scalar(QStringLiteral("select va_mvakode from vare where va_id = 'KOPI-9'"))
                     .toInt(),
                 mvakode);
        // After the copy of FRI-1 the current article has code 0, and the new article must still
        // get 1, the shop's. This shows that the code isn't carried over from the article last
        // shown.
        fx.vare().append();
        QCOMPARE(fx.f("VA_MVAKODE").asInteger(), 1);
        QVERIFY(fx.ui().cbMoms->isChecked());
        // "Diverse" is not among this shop's groups: the labour group.
        QCOMPARE(fx.f("VA_VG_ID").asInteger(), 7);
        fx.vare().cancel();
    }

    void centrallyManagedWindowIsReadOnly()
    {
        QTemporaryDir formularer;
        // An empty file is enough: the label button depends on the form being there, and the
        // printing itself is replaced below.
        QFile fil(formularer.filePath(QStringLiteral("Vareetikett.VET")));
        QVERIFY(fil.open(QIODevice::WriteOnly));
        fil.close();
        TVareVinduOppsett oppsett;
        oppsett.UlmaroStyrt = true;
        oppsett.FormularPath = formularer.path() + QLatin1Char('/');
        Fixture fx(oppsett);
        QStringList printed;
        fx.w->Tjenester.PrintFormularet = [&](const QString &f, const QString &jobb) {
            printed << QFileInfo(f).fileName() << jobb;
        };
        // The switch exists in two places, in the window's setup above and here in the module, and
        // the test turns on both.
        fx.vm->UlmaroStyrt = [] { return true; };
        fx.apne("DEKK-1");
        // Editors for the article's data, and the search edit with them, are disabled. `QVERIFY2`
        // adds the object name, since the line alone wouldn't tell which editor failed.
        for (QWidget *e : std::initializer_list<QWidget *>{
                 fx.ui().dbeVarenavn, fx.ui().DBEdit6, fx.ui().cbMoms, fx.ui().cxDBPopupEdit1,
                 fx.ui().DBLookupComboBox1, fx.ui().edVa_Id_Find})
            QVERIFY2(!e->isEnabled(), qPrintable(e->objectName()));
        QVERIFY(!fx.ui().bBtnFind->isVisible());
        QVERIFY(fx.ui().btnEtikett->isVisible());
        QVERIFY(fx.ui().btnEtikett->isEnabled());
        fx.ui().btnEtikett->click();
        QCOMPARE(printed,
                 (QStringList{QStringLiteral("Vareetikett.VET"), QStringLiteral("Vareetikett")}));
        QVERIFY(!fx.ui().pcBottom->isTabVisible(fx.ui().pcBottom->indexOf(fx.ui().tsPriser)));
        QVERIFY(!fx.ui().pcBottom->isTabVisible(fx.ui().pcBottom->indexOf(fx.ui().tsBevegelser)));
        QVERIFY(fx.ui().pcBottom->isTabVisible(fx.ui().pcBottom->indexOf(fx.ui().tsVaresalg)));
        // Two columns fewer than the nine in `stockPageShowsEveryDepartment`; the menu item also
        // changes its text, to setting the location.
        QCOMPARE(Fixture::overskrifter(fx.ui().dbgBeholdning).size(), 7);
        QCOMPARE(fx.w->pmiEndrebeholdning->text(), QStringLiteral("Angi lokasjon"));
        fx.side(fx.ui().tsDekk);
        QVERIFY(!fx.ui().btnDelteDekkRecord->isVisible());
        QVERIFY(!fx.ui().gbPasserTil->isVisible());
        QVERIFY(!fx.ui().gbDekkDetaljer->isEnabled());
        // The text of the disabled editors is kept black, so the data stays readable although it
        // can't be changed.
        QCOMPARE(fx.ui().dbeFeNavn->palette().color(QPalette::Disabled, QPalette::Text),
                 QColor(Qt::black));
        fx.side(fx.ui().tsDelVare);
        QVERIFY(!(fx.ui().dbgDelvare->model()->flags(fx.ui().dbgDelvare->model()->index(0, 0)) &
                  Qt::ItemIsEditable));
        QVERIFY(!fx.w->actiLeggTilUndervare->isEnabled());
    }

    void labelWithoutItsFormIsReported()
    {
        Fixture fx;
        // `QFAIL` returns only from this function, but it marks the running test as failed, which
        // is enough to show that printing was attempted.
        fx.w->Tjenester.PrintFormularet = [](const QString &, const QString &) {
            QFAIL("printed without a form");
        };
        // The slot is called directly, as the button is hidden when there is no form. The
        // exception therefore arrives here, where its message can be compared.
        try {
            fx.w->btnEtikettClick();
            QFAIL("no error");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Finner ikke filen Vareetikett.VET"));
        }
    }

    // Without a main window of its own the window searches with the article search.
    void findShowsTheArticleSearch()
    {
        Fixture fx({}, true, false);
        fx.apne("OLJE-1");
        QStringList dialogs;
        // Rejecting the dialog plays a user who closes the search without choosing. The title is
        // noted to show that the dialog was really opened, and once only.
        fx.prompt.onDialog(QStringLiteral("frmVareSok"), [&](QDialog &d) {
            dialogs << d.windowTitle();
            return int(QDialog::Rejected);
        });
        fx.w->Find();
        QCOMPARE(dialogs, QStringList{T("Søk etter vare")});
        // Nothing chosen: the article stays.
        QCOMPARE(fx.f("VA_ID").asString(), QStringLiteral("OLJE-1"));
    }

    // "Varer" of the main window docks the one article window, and the main window's New,
    // Cancel and Find act on it.
    void mainWindowRoutesToTheArticleWindow()
    {
        Fixture fx({}, false);
        // Written before `FormCreate`, so the mode is set when the main window is built and a
        // value already in the registry doesn't decide the course of the test.
        Registry().writeInteger(QStringLiteral("Windows\\frmMain"), QStringLiteral("ModeIndex"), 0);
        auto main = std::make_unique<TfrmMain>();
        frmMain = main.get();
        // Replaced with a function that does nothing, so that the main window can't end the test
        // program.
        main->onTerminate = [] {};
        main->FormCreate();
        QAction *varer = main->action(QStringLiteral("actiVare"));
        QVERIFY(varer && varer->isEnabled());
        varer->trigger();
        QVERIFY(frmVare);
        TfrmVare *vindu = frmVare;
        QCOMPARE(vindu->parentWidget(), main->pnlMainDock);
        QCOMPARE(main->ActiveGenericWindow(), vindu);
        QCOMPARE(main->DatasetActionsSource(), fx.vm->dsVare);
        QVERIFY(vindu->ErAktivtVindu());
        // Choosing the menu item again has to bring back the same window. Both the global and the
        // number of docked children are checked, since a second window could exist beside an
        // unchanged global.
        varer->trigger();
        QCOMPARE(frmVare, vindu);
        QCOMPARE(main->pnlMainDock->findChildren<TfrmVare *>().size(), 1);
        main->action(QStringLiteral("actiInsert"))->trigger();
        QCOMPARE(fx.vare().state(), DatasetState::Insert);
        QVERIFY(!vindu->ui->dbedVa_Id->isReadOnly());
        // Nothing has been typed in the new article, so the cancel goes through without a question
        // and no answer is scripted.
        main->action(QStringLiteral("actiCancel"))->trigger();
        QCOMPARE(fx.vare().state(), DatasetState::Browse);
        QVERIFY(vindu->ui->dbedVa_Id->isReadOnly());
        QStringList sok;
        vindu->Tjenester.FindItem = [&sok](const QString &f) {
            sok << f;
            return QStringLiteral("OLJE-1");
        };
        main->action(QStringLiteral("actiFind"))->trigger();
        QCOMPARE(sok, QStringList{QStringLiteral("va_id")});
        QCOMPARE(fx.f("VA_ID").asString(), QStringLiteral("OLJE-1"));
        QCOMPARE(vindu->ui->edVa_Id_Find->text(), QStringLiteral("OLJE-1"));
        // The window clears both pointers to itself when destroyed, the global and the one in the
        // article module, so neither is left dangling. `vindu` must not be used after this, and
        // the main window goes before the modules of the fixture.
        delete vindu;
        QVERIFY(!frmVare);
        QVERIFY(!fx.vm->frmVare);
        main.reset();
        frmMain = nullptr;
    }

    // Every page as the user sees it, with a real article (written next to the test).
    void grabsEveryPage()
    {
        Fixture fx;
        fx.apne("DEKK-1");
        const QString dir = QDir::current().filePath(QStringLiteral("frmVare_bilder"));
        QDir().mkpath(dir);
        for (int i = 0; i < fx.ui().pcBottom->count(); ++i) {
            if (!fx.ui().pcBottom->isTabVisible(i))
                continue;
            fx.ui().pcBottom->setCurrentIndex(i);
            // Lets the page be laid out and painted after the change of tab, before its picture is
            // taken.
            QCoreApplication::processEvents();
            const QString name = fx.ui().pcBottom->widget(i)->objectName();
            // The pictures are for people to look at; the test fails only if a page can't be
            // saved. Each is named after the page's object name, so a new run replaces the old
            // ones.
            QVERIFY(fx.w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
        }
    }
};

// Provides `main` with a `QApplication`, which widgets need. The class is declared in a source
// file, so the code moc generates for its slots has to be included below it.
QTEST_MAIN(tst_FrmVare)
#include "tst_frmvare.moc"
