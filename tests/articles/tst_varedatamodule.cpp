/*
 * Runs an article data module against databases made anew for each test, and checks both what the
 * module answers and what ends up in the tables. A fixture connects, seeds a small shop, publishes
 * the main module through a global pointer and then builds the article module, which takes its
 * connection from there; teardown goes the opposite way. The tests mostly drive the datasets as a
 * window would, with append, edit, post, cancel and delete, and read the result back with plain
 * SQL. Calls to the window and questions to the user are caught by a recording window and a
 * scripted prompt. Many expected numbers rest on the seed rows: two departments, for instance,
 * give two stock rows per article.
 */
#include "articles/VareDatamodule.h"
#include "foundation/Maindatamodule.h"
#include "orders/OrdreFakturaAksjoner.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

using namespace platform;

namespace {

// The expected values below depend on these rows. Group 5 has the lowest id but a name outside
// "Arb", so a default of 7 proves a match on the name and not just the lowest id; 9 matches too
// and must lose to 7. A VAT rate of 25 turns a price of 100 into 125.
const char *shopRows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum'), (200, 'Avdeling Nord');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1), (200, 2, 1);
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler'), (7, 'Arbeid'), (9, 'Arbeid ekstra');
insert into leverandor (le_id, le_navn) values (3, 'Grossist'), (4, 'Annen');
update innstill set in_mvasats = 25;
)";

// Decodes as UTF-8 because the messages hold letters such as å and ø, which take two bytes each
// and would come out garbled if read as Latin-1.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Records what the module asks of the article window.
struct VareVindu : IVareVindu
{
    bool aktiv = true;
    // Kept in call order, since the tests look at which call came first and last and not only at
    // which were made.
    QStringList calls;
    bool ErAktivtVindu() const override { return aktiv; }
    void VisNyVare() override { calls << QStringLiteral("VisNyVare"); }
    void SettVarenummerRedigerbart(bool on) override
    {
        // The two values get separate words, so that a test can see when the number field was
        // opened and when it was locked again.
        calls << (on ? QStringLiteral("redigerbart") : QStringLiteral("skrivebeskyttet"));
    }
    void pcBottomChange() override { calls << QStringLiteral("pcBottomChange"); }
    // These three leave no trace in the list; a test that compares the whole list therefore does
    // not see them.
    void VisVaredata(const QString &, bool, bool, bool) override {}
    void tblVareAfterScroll() override {}
    void SettDekkFelgKnapper(bool, bool) override {}
};

} // namespace

// Each test builds its own database, so rows and settings changed in one cannot reach the next. A
// slot ending in _data supplies the rows for the slot of the same name, which then runs once per
// row.
class tst_VareDatamodule : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // An article module on a main module signed in to a database of its own.
    struct Fixture
    {
        // Declared first so that it is destroyed last, after the main module that holds a
        // connection to it.
        testsupport::TestDatabase db;
        TMaindatamodule dm;
        // Held by pointer because it can be built only when the connection and the global are
        // ready, and must be gone before either is taken away.
        std::unique_ptr<TVareDatamodule> vm;
        explicit Fixture(bool rows = true)
        {
            dm.sServer = testsupport::TestDatabase::socketDir();
            // The name points the connection at this fixture's own database, which is why several
            // tests can store an article under the same number.
            dm.sDatabase = db.name();
            dm.dbMain->open();
            if (rows)
                dm.dbMain->execScript(T(shopRows));
            // Must come before the article module is made: its constructor finds the database
            // connection through this global.
            Maindatamodule = &dm;
            vm = std::make_unique<TVareDatamodule>();
            vm->tblVare->open();
        }
        ~Fixture()
        {
            // Destroyed by hand while the global still points to a living main module; as a plain
            // member it would go only after the global had been cleared.
            vm.reset();
            Maindatamodule = nullptr;
        }
        // A result that is null or not a number reads as 0, so a test that expects 0 should rest
        // on a count and not on a value that may be missing.
        int count(const QString &sql) { return dm.dbMain->scalar(sql).toInt(); }
        // Gives the field of the current record. The same call therefore reads another article
        // after a locate or an append.
        Field &f(const char *name) { return vm->tblVare->fieldByName(QString::fromLatin1(name)); }
        // A stored article through the dataset, as the article window stores one.
        void nyVare(const QString &id, double prisInn = 80, double prisUt = 100)
        {
            // The append also fills in group, supplier, unit and VAT code, so only number, name
            // and prices are needed here. The default prices 80 and 100 give a margin of 20 per
            // cent.
            vm->tblVare->append();
            f("VA_ID").setValue(id);
            f("VA_NAVN").setValue(QStringLiteral("Vare ") + id);
            f("VA_PRISINN").setValue(prisInn);
            f("VA_PRISUT").setValue(prisUt);
            // A failed check throws from here, and a test that does not catch it fails at once.
            vm->tblVare->post();
        }
        void delvare(const QString &mor, const QString &datter)
        {
            // Written straight to the table, past the dataset and its checks for self-reference
            // and loops, so that a test can lay out a chain before it tries the last link through
            // the module.
            dm.dbMain->exec(QStringLiteral("insert into delvare (dv_mor_va_id, dv_datter_va_id, "
                                           "dv_antall) values (:m, :d, 1)"),
                            {{QStringLiteral("m"), mor}, {QStringLiteral("d"), datter}});
        }
    };

private Q_SLOTS:
    // The framework runs this once before the other slots, so the environment is in place before
    // the first database is made.
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    // A module built on another thread must end up on the main thread together with its datasets,
    // with nothing opened on the way. The fixture is not used because it opens the connection
    // itself.
    void createdOnAWorkerOpensNothing()
    {
        testsupport::TestDatabase db;
        TMaindatamodule dm;
        Maindatamodule = &dm;
        TVareDatamodule *vm = nullptr;
        std::unique_ptr<QThread> worker(QThread::create([&vm] {
            vm = new TVareDatamodule();
            // An object can only be pushed away by the thread it lives in, so the worker hands it
            // over before it ends. Child objects move along with their parent.
            vm->moveToThread(QCoreApplication::instance()->thread());
        }));
        worker->start();
        // Only after the worker has finished may vm be read here; the wait also makes the pointer
        // it wrote visible to this thread.
        QVERIFY(worker->wait());
        std::unique_ptr<TVareDatamodule> owner(vm);
        // Cleared ahead of the checks below, because a failing check returns at once and would
        // leave the global pointing to a local that no longer exists.
        Maindatamodule = nullptr;
        QVERIFY(!dm.dbMain->isOpen());
        QCOMPARE(vm->thread(), QThread::currentThread());
        QCOMPARE(vm->tblVare->thread(), QThread::currentThread());
        // Searches through the children at all depths; the object name in the message tells which
        // dataset was open.
        for (auto *d : vm->findChildren<Dataset *>())
            QVERIFY2(!d->isActive(), qPrintable(d->objectName()));
        // The datasets are tied to the connection even though it has not been opened.
        QCOMPARE(vm->tblVare->connection(), dm.dbMain.get());
    }

    // Follows the window calls through one new article and then one cancelled edit, to see which
    // steps open or lock the number and which reload the bottom page.
    void articleWindowFollowsTheArticle()
    {
        Fixture fx;
        VareVindu vindu;
        fx.vm->frmVare = &vindu;
        fx.nyVare(QStringLiteral("W-1"));
        QVERIFY(vindu.calls.contains(QStringLiteral("VisNyVare")));
        // Exactly one: the append opens the number for typing, and storing must not open it again.
        QCOMPARE(vindu.calls.count(QStringLiteral("redigerbart")), 1);
        QCOMPARE(vindu.calls.last(), QStringLiteral("pcBottomChange"));
        // A call that never came has index -1, so this also proves that the number was locked at
        // all, and not only that it happened after it was opened.
        QVERIFY(vindu.calls.indexOf(QStringLiteral("skrivebeskyttet")) >
                vindu.calls.indexOf(QStringLiteral("redigerbart")));
        vindu.calls.clear();
        // The same article again: the bottom page is not reloaded.
        fx.vm->tblVare->edit();
        fx.vm->tblVare->cancel();
        // The full list is compared: edit opens the number and cancel locks it, with no
        // new-article call and no pcBottomChange in between.
        QCOMPARE(vindu.calls,
                 (QStringList{QStringLiteral("redigerbart"), QStringLiteral("skrivebeskyttet")}));
        // The window is destroyed before the fixture, being declared after it, so the module must
        // let go of it while it still exists.
        fx.vm->frmVare = nullptr;
    }

    // Looks at the record straight after the append, before anything is typed or stored.
    void newArticleDefaults()
    {
        Fixture fx;
        fx.vm->tblVare->append();
        QCOMPARE(fx.f("VA_AKTIV").asInteger(), 1);
        QCOMPARE(fx.f("VA_MVAKODE").asInteger(), 1);
        QCOMPARE(fx.f("VA_ENHET").asString(), QStringLiteral("Stk"));
        QCOMPARE(fx.f("VA_LAGERSTYRES").asInteger(), 0);
        // This placeholder counts as a name: an article that keeps it can be stored.
        QCOMPARE(fx.f("VA_NAVN").asString(), QStringLiteral("<Ukjent>"));
        QCOMPARE(fx.f("VA_PRISUT").asFloat(), 0.0);
        // Tells a real zero from an empty field. The difference matters at post, where a price of
        // 0 is accepted and a missing one is refused.
        QVERIFY(!fx.f("VA_PRISUT").isNull());
        // The lowest group whose name begins with "Arb", the lowest supplier.
        QCOMPARE(fx.f("VA_VG_ID").asInteger(), 7);
        QCOMPARE(fx.f("VA_LE_ID").asInteger(), 3);
        // The number is the one default that is held back; posting without it is refused, so the
        // user has to give one.
        QVERIFY(fx.f("VA_ID").isNull());
    }

    // A new article goes into "Diverse"; without that group into the labour group.
    void newArticleGroup_data()
    {
        QTest::addColumn<QString>("groups");
        QTest::addColumn<QVariant>("expected");
        // Both 11 and 12 carry the name and the lower id wins. Group 7 is lower still, so the name
        // "Diverse" goes before the labour group whatever the ids are.
        QTest::newRow("Diverse before Arbeid")
            << T("(11, 'Diverse'), (12, 'Diverse')") << QVariant(11);
        QTest::newRow("in any letter case") << T("(13, 'DIVERSE')") << QVariant(13);
        // "Diverse" must be the whole name, while the labour group is found by how its name
        // begins.
        QTest::newRow("a name that only begins so is not it")
            << T("(14, 'Diverse deler')") << QVariant(7);
        QTest::newRow("no Diverse: the labour group") << QString() << QVariant(7);
    }
    void newArticleGroup()
    {
        QFETCH(QString, groups);
        QFETCH(QVariant, expected);
        Fixture fx;
        // The column holds only the value list, so an empty one would leave an insert without
        // values.
        if (!groups.isEmpty())
            fx.dm.dbMain->execScript(
                QStringLiteral("insert into varegruppe (vg_id, vg_navn) values ") + groups);
        fx.vm->tblVare->append();
        QCOMPARE(fx.f("VA_VG_ID").value().toInt(), expected.toInt());
    }

    // Every way an article comes into being gives it the shop's VAT code, unless the one
    // who makes it names another.
    void vatCodeOfEveryCreationPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("article");
        QTest::addColumn<int>("expected");
        QTest::newRow("article window") << T("window") << T("NY-1") << 1;
        QTest::newRow("insert naming no code") << T("sql") << T("NY-2") << 1;
        QTest::newRow("insert naming exempt") << T("sql exempt") << T("NY-3") << 0;
        // The free-text article is stored under the number "-", which is what the check at the end
        // looks up.
        QTest::newRow("free-text article made at start") << T("fritekst") << T("-") << 1;
    }
    // Makes one article by the given path and reads the code from the stored row, so that a
    // default filled in by the module and one filled in by the database are judged alike.
    void vatCodeOfEveryCreationPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, article);
        QFETCH(int, expected);
        Fixture fx;
        testsupport::ScriptedPrompt prompt;
        const QVariantMap p{{QStringLiteral("id"), article}};
        if (path == QLatin1String("window")) {
            fx.nyVare(article);
        } else if (path == QLatin1String("fritekst")) {
            // Takes no arguments; it works on the main module that the fixture has published in
            // the global.
            OpprettFritekstVare();
        } else {
            // These inserts go past the module. Where the statement leaves out va_mvakode, the 1
            // must come from the database itself, and where it names 0 that value must survive.
            fx.dm.dbMain->exec(
                path == QLatin1String("sql")
                    ? T("insert into vare (va_id, va_navn, va_vg_id, va_le_id) "
                        "values (:id, 'Ny', 5, 3)")
                    : T("insert into vare (va_id, va_navn, va_vg_id, va_le_id, va_mvakode) "
                        "values (:id, 'Ny', 5, 3, 0)"),
                p);
        }
        // None of the paths may put a question or a warning to the user.
        QVERIFY2(prompt.texts().isEmpty(), qPrintable(prompt.texts().join('\n')));
        QCOMPARE(fx.dm.dbMain->scalar(T("select va_mvakode from vare where va_id = :id"), p)
                     .toInt(),
                 expected);
    }

    // The free-text article never carries stock, whoever tries to give it some.
    void freeTextArticleCarriesNoStock()
    {
        Fixture fx;
        testsupport::ScriptedPrompt prompt;
        OpprettFritekstVare();
        // Plain SQL reaches the tables without the module, so whatever holds the figures at zero
        // must sit in the database. The updates go through without an error but leave nothing
        // behind.
        fx.dm.dbMain->execScript(T("update vare set va_lagerstyres = 1 where va_id = '-';"
                                   "update beholdning set bh_antall = bh_antall - 1 "
                                   "where bh_va_id = '-'"));
        QCOMPARE(fx.count(T("select va_lagerstyres from vare where va_id = '-'")), 0);
        // The rows must be there, one per department, or the check for quantities other than zero
        // would pass on an empty table.
        QCOMPARE(fx.count(T("select count(*) from beholdning where bh_va_id = '-'")), 2);
        QCOMPARE(fx.count(T("select count(*) from beholdning where bh_va_id = '-' "
                            "and bh_antall <> 0")),
                 0);
        // Other articles keep what they are given.
        fx.nyVare(T("L-1"));
        // The same two updates on an ordinary article do take effect, and a negative quantity is
        // kept as given. This shows that the rule above is tied to the free-text article alone.
        fx.dm.dbMain->execScript(T("update vare set va_lagerstyres = 1 where va_id = 'L-1';"
                                   "update beholdning set bh_antall = -1 where bh_va_id = 'L-1'"));
        QCOMPARE(fx.count(T("select va_lagerstyres from vare where va_id = 'L-1'")), 1);
        QCOMPARE(fx.count(T("select count(*) from beholdning where bh_va_id = 'L-1' "
                            "and bh_antall = -1")),
                 2);
    }

    // With no group to choose by name, the field stays empty and the user is stopped at post.
    void withoutWorkGroupTheGroupIsAskedFor()
    {
        Fixture fx;
        // Removes 7 and 9 and leaves 5, "Deler". That group must not be picked just because it is
        // the only one left.
        fx.dm.dbMain->execScript(
            QStringLiteral("delete from varegruppe where vg_navn like 'Arb%'"));
        fx.vm->tblVare->append();
        QVERIFY(fx.f("VA_VG_ID").isNull());
        fx.f("VA_ID").setValue(QStringLiteral("X1"));
        try {
            fx.vm->tblVare->post();
            // Reached only when post did not throw.
            QFAIL("stored without a group");
        } catch (const Error &e) {
            QCOMPARE(e.message(), T("Varen må tilhøre en varegruppe"));
        }
        // A refused post keeps the new record open, so the user can choose a group and try again.
        QCOMPARE(fx.vm->tblVare->state(), DatasetState::Insert);
    }

    // When articles are managed centrally, the append itself is stopped, before there is a record
    // to fill in.
    void centrallyManagedRefusesNewArticles()
    {
        Fixture fx;
        testsupport::ScriptedPrompt prompt;
        // The setting is a replaceable function, so a test can switch it without touching stored
        // data.
        fx.vm->UlmaroStyrt = [] { return true; };
        // A silent abort carries no message to show, because the user has already been told
        // through the prompt checked below.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, fx.vm->tblVare->append());
        // The half-started record is withdrawn, and the dataset does not stay in insert.
        QCOMPARE(fx.vm->tblVare->state(), DatasetState::Browse);
        QCOMPARE(prompt.texts(), QStringList{T("Varer kan kun opprettes sentralt. Ta kontakt med "
                                               "hovedkontor for oppretting av nye varer.")});
    }

    // Each row spoils a single field of an otherwise valid article, so the message can be tied to
    // that field. An empty message means that the article must be stored.
    void checksBeforeStoring_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        const QVariant null;
        QTest::newRow("valid") << QString() << null << QString();
        // Paired with the "no cost price" row: zero passes, empty does not.
        QTest::newRow("price 0 is a price") << "VA_PRISINN" << QVariant(0.0) << QString();
        QTest::newRow("no number") << "VA_ID" << null << T("Varen mangler varenummer");
        // Blanks alone count as a missing number; the blank name further down is treated likewise.
        QTest::newRow("blank number")
            << "VA_ID" << QVariant("   ") << T("Varen mangler varenummer");
        QTest::newRow("no group") << "VA_VG_ID" << null << T("Varen må tilhøre en varegruppe");
        QTest::newRow("no supplier") << "VA_LE_ID" << null << T("Varen må ha en leverandør");
        QTest::newRow("blank name") << "VA_NAVN" << QVariant(" ") << T("Varen må ha et navn");
        QTest::newRow("no cost price")
            << "VA_PRISINN" << null
            << T("Varen må ha pris inn. Dette skal være innkjøpspris eks. mva.");
        QTest::newRow("no sales price")
            << "VA_PRISUT" << null << T("Varen må ha en utsalgspris. Dette skal være eks. mva.");
        QTest::newRow("stock control unset")
            << "VA_LAGERSTYRES" << null << T("Du må oppgi om varen skal lagerstyres eller ikke");
        // One character over the limit of 30, as the name below is one over 100.
        QTest::newRow("number too long") << "VA_ID" << QVariant(QString(31, QLatin1Char('X')))
                                         << T("Varenummeret kan ikke være lengre enn 30 tegn");
        QTest::newRow("name too long") << "VA_NAVN" << QVariant(QString(101, QLatin1Char('n')))
                                       << T("Varenavnet kan ikke være lengre enn 100 tegn");
        // Only the minimum is set. An article given a minimum of 5 and no maximum is thus refused
        // as well.
        QTest::newRow("minimum above maximum")
            << "VA_MINLAGER" << QVariant(5.0)
            << T("Minimumslager kan ikke være større enn maksimumslager");
    }
    void checksBeforeStoring()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        Fixture fx;
        // The append supplies group, supplier, prices and stock control, so number and name are
        // enough to make the article valid before one field is spoiled.
        fx.vm->tblVare->append();
        fx.f("VA_ID").setValue(QStringLiteral("V-1"));
        fx.f("VA_NAVN").setValue(QStringLiteral("Bremsekloss"));
        if (!field.isEmpty())
            fx.vm->tblVare->fieldByName(field).setValue(value);
        // Stays empty when post succeeds, which lets one comparison cover both the stored and the
        // refused cases.
        QString raised;
        try {
            fx.vm->tblVare->post();
        } catch (const Error &e) {
            raised = e.message();
        }
        QCOMPARE(raised, message);
        if (message.isEmpty()) {
            QCOMPARE(fx.vm->tblVare->state(), DatasetState::Browse);
            QCOMPARE(fx.vm->tblVare->fieldByName(QStringLiteral("VA_ID")).asString(),
                     QStringLiteral("V-1"));
            // One stock row per department, and the module shows them.
            QCOMPARE(
                fx.count(QStringLiteral("select count(*) from beholdning where bh_va_id = 'V-1'")),
                2);
            // The module's own stock query has been refreshed by the post; no new lookup is needed
            // to see the rows.
            QCOMPARE(fx.vm->qryBeholdning->recordCount(), 2);
            QCOMPARE(fx.vm->qryBeholdning->fieldByName(QStringLiteral("av_id")).asInteger(), 1);
            QCOMPARE(fx.vm->qryBeholdning->fieldByName(QStringLiteral("ku_navn")).asString(),
                     QStringLiteral("Avdeling Sentrum"));
        } else {
            // Nothing is half stored: the record is still in insert and the table is still empty,
            // as the seed rows hold no articles.
            QCOMPARE(fx.vm->tblVare->state(), DatasetState::Insert);
            QCOMPARE(fx.count(QStringLiteral("select count(*) from vare")), 0);
        }
    }

    // Price with VAT is the sales price times 1.25, rounded to two decimals. The margin is the
    // sales price less the cost price, in per cent of the sales price: for 80 and 100 that is 20 *
    // 100 / 100 = 20.
    void calculatedFields_data()
    {
        QTest::addColumn<double>("prisInn");
        QTest::addColumn<double>("prisUt");
        QTest::addColumn<int>("mvaKode");
        QTest::addColumn<double>("inklMva");
        QTest::addColumn<double>("db");
        QTest::newRow("100 with VAT") << 80.0 << 100.0 << 1 << 125.0 << 20.0;
        // 99.9 * 1.25 is 124.875, halfway between two øre, and must go up to 124.88. With a cost
        // of 0 the whole price is margin, hence 100.
        QTest::newRow("124.875 to the øre, half up") << 0.0 << 99.9 << 1 << 124.88 << 100.0;
        QTest::newRow("112.5 keeps its øre") << 45.0 << 90.0 << 1 << 112.5 << 50.0;
        // The margin is 33.333 and so on, written as a formula because it is not rounded to two
        // decimals as the price is.
        QTest::newRow("562.50 keeps its øre") << 300.0 << 450.0 << 1 << 562.5
                                              << (450.0 - 300) * 100 / 450;
        // 80.01 * 1.25 is 100.0125, which must become 100.01 and not a whole 100.
        QTest::newRow("0.01 more than a whole") << 0.0 << 80.01 << 1 << 100.01 << 100.0;
        // Code 0 leaves the price as it is, with no VAT added.
        QTest::newRow("exempt keeps the price")
            << 50.0 << 99.9 << 0 << 99.9 << (99.9 - 50) * 100 / 99.9;
        // A sales price of 0 would be a division by zero in the margin; the result must be 0.
        QTest::newRow("no sales price, no margin") << 80.0 << 0.0 << 1 << 0.0 << 0.0;
        QTest::newRow("sold below cost") << 150.0 << 100.0 << 1 << 125.0 << -50.0;
    }
    void calculatedFields()
    {
        QFETCH(double, prisInn);
        QFETCH(double, prisUt);
        QFETCH(int, mvaKode);
        QFETCH(double, inklMva);
        QFETCH(double, db);
        Fixture fx;
        fx.vm->tblVare->append();
        fx.f("VA_ID").setValue(QStringLiteral("K-1"));
        fx.f("VA_MVAKODE").setValue(mvaKode);
        fx.f("VA_PRISINN").setValue(prisInn);
        fx.f("VA_PRISUT").setValue(prisUt);
        fx.vm->tblVare->post();
        // Read back from the stored row, with the settings row's rate.
        QCOMPARE(fx.vm->LocateVare(QStringLiteral("K-1")), 1);
        QCOMPARE(fx.f("VA_PRIS_INKL_MVA").asFloat(), inklMva);
        QCOMPARE(fx.f("VA_DB").asFloat(), db);
    }

    // Shows where the rate comes from: the settings row in memory while that table is open,
    // otherwise the database.
    void vatRateOfTheSettingsRow()
    {
        Fixture fx;
        fx.nyVare(QStringLiteral("M-1"), 0, 100);
        // From here the row with rate 25 is held in memory, before the update below changes the
        // stored one.
        fx.dm.tblInnstill->open();
        // The row as the program read it counts, not a change made behind its back.
        fx.dm.dbMain->execScript(QStringLiteral("update innstill set in_mvasats = 15"));
        // Looking the article up again reads it and calculates anew, yet the price stays 125 as
        // long as the settings table is open.
        QCOMPARE(fx.vm->LocateVare(QStringLiteral("M-1")), 1);
        QCOMPARE(fx.f("VA_PRIS_INKL_MVA").asFloat(), 125.0);
        fx.dm.tblInnstill->close();
        QCOMPARE(fx.vm->LocateVare(QStringLiteral("M-1")), 1);
        // With the table closed the stored rate counts: 100 * 1.15 = 115.
        QCOMPARE(fx.f("VA_PRIS_INKL_MVA").asFloat(), 115.0);
    }

    // The number is the key of the article, so changing it must still find the old row, update it
    // and take the stock rows along.
    void numberChangeStoresUnderTheNewNumber()
    {
        Fixture fx;
        fx.nyVare(QStringLiteral("GAMMEL-1"));
        QCOMPARE(fx.vm->LocateVare(QStringLiteral("GAMMEL-1")), 1);
        // No edit is called first; giving a field of the located record a new value is enough to
        // start the change that post stores.
        fx.f("VA_ID").setValue(QStringLiteral("NY-1"));
        fx.f("VA_NAVN").setValue(QStringLiteral("Nytt navn"));
        fx.vm->tblVare->post();
        // One row proves that the article was renamed and not stored a second time.
        QCOMPARE(fx.count(QStringLiteral("select count(*) from vare")), 1);
        QCOMPARE(
            fx.dm.dbMain->scalar(QStringLiteral("select va_navn from vare where va_id = 'NY-1'"))
                .toString(),
            QStringLiteral("Nytt navn"));
        QCOMPARE(
            fx.count(QStringLiteral("select count(*) from beholdning where bh_va_id = 'NY-1'")), 2);
        QCOMPARE(fx.f("VA_ID").asString(), QStringLiteral("NY-1"));
        // The old number is free again and leads nowhere.
        QCOMPARE(fx.vm->LocateVare(QStringLiteral("GAMMEL-1")), 0);
    }

    // Two numbers that differ only in letter case count as the same article.
    void numberTakenInAnyCase()
    {
        Fixture fx;
        fx.nyVare(QStringLiteral("ABC1"));
        fx.vm->tblVare->append();
        fx.f("VA_ID").setValue(QStringLiteral("abc1"));
        try {
            fx.vm->tblVare->post();
            QFAIL("stored twice");
        } catch (const Error &e) {
            // The message quotes the number as it was typed, not as the existing article has it.
            QCOMPARE(e.message(), T("Det finnes allerede en vare med varenummer abc1"));
        }
        // What the user typed is still there to correct.
        QCOMPARE(fx.vm->tblVare->state(), DatasetState::Insert);
        QCOMPARE(fx.f("VA_NAVN").asString(), QStringLiteral("<Ukjent>"));
        // The same record is corrected and posted again, without a new append.
        fx.f("VA_ID").setValue(QStringLiteral("ABC2"));
        fx.vm->tblVare->post();
        QCOMPARE(fx.count(QStringLiteral("select count(*) from vare")), 2);
    }

    // A refusal by the database must reach the user as a sentence that can be understood.
    void refusedDeleteSaysWhy()
    {
        Fixture fx;
        testsupport::ScriptedPrompt prompt;
        fx.nyVare(QStringLiteral("F-1"));
        // The rim row refers to the article and is not removed along with it, so the database
        // turns the delete down.
        fx.dm.dbMain->execScript(QStringLiteral("insert into felg (fe_va_id, fe_navn, fe_bredde, "
                                                "fe_hoyde) values ('F-1', 'F', 7, 16)"));
        QCOMPARE(fx.vm->LocateVare(QStringLiteral("F-1")), 1);
        try {
            fx.vm->tblVare->deleteRecord();
            QFAIL("deleted");
        } catch (const Error &e) {
            QCOMPARE(e.message(),
                     T("Varen kan ikke fjernes fordi den har relasjoner i andre tabeller."));
        }
        // The article stays in the dataset too, and does not only remain in the table.
        QCOMPARE(fx.vm->tblVare->recordCount(), 1);
    }

    // Covers the three ways to an article: its number, its second number and its aliases.
    void lookupsIgnoreLetterCase()
    {
        Fixture fx;
        fx.nyVare(QStringLiteral("ABC1"));
        fx.nyVare(QStringLiteral("EAN-VARE"));
        fx.nyVare(QStringLiteral("ALIAS-VARE"));
        // EAN700X is deliberately used twice, as the second number of one article and as an alias
        // of another, to see which goes first.
        fx.dm.dbMain->execScript(
            QStringLiteral("update vare set va_id2 = 'EAN700X' where va_id = 'EAN-VARE';"
                           "insert into varealias (vr_va_id, vr_alias, vr_navn) values "
                           "('ALIAS-VARE', 'EAN700X', 'EAN'),"
                           " ('ALIAS-VARE', 'Alt9Z', 'Alternativ')"));
        QCOMPARE(fx.vm->LocateVare(QStringLiteral("abc1")), 1);
        QCOMPARE(fx.f("VA_ID").asString(), QStringLiteral("ABC1"));
        // The stock rows follow a lookup made in another letter case as well.
        QCOMPARE(fx.vm->qryBeholdning->recordCount(), 2);
        // A second number that is also another article's alias finds the second number only.
        QCOMPARE(fx.vm->LocateVareId2(QStringLiteral("ean700x")), 1);
        QCOMPARE(fx.f("VA_ID").asString(), QStringLiteral("EAN-VARE"));
        // No article has this as its second number, so the search goes on to the aliases and lands
        // on the article that owns the alias.
        QCOMPARE(fx.vm->LocateVareId2(QStringLiteral("ALT9z")), 1);
        QCOMPARE(fx.f("VA_ID").asString(), QStringLiteral("ALIAS-VARE"));
        QCOMPARE(fx.vm->LocateVareId2(QStringLiteral("finnes ikke")), 0);
        // The next LocateVare reads by article number again.
        QCOMPARE(fx.vm->LocateVare(QStringLiteral("ean-vare")), 1);
    }

    // A department added later may lack stock rows for older articles; saving the article fills
    // the gap.
    void stockRowForNewDepartmentOnSave()
    {
        Fixture fx;
        fx.nyVare(QStringLiteral("L-1"));
        // With the user triggers off, the new department arrives without stock rows, which is the
        // state to be repaired. The quantity 4 marks the rows that existed before the save.
        fx.dm.dbMain->execScript(
            QStringLiteral("alter table avdeling disable trigger user;"
                           "insert into kunde (ku_id, ku_navn) values (300, 'Avdeling Sør');"
                           "insert into avdeling (av_ku_id, av_id, av_aktiv) values (300, 3, 1);"
                           "alter table avdeling enable trigger user;"
                           "update beholdning set bh_antall = 4 where bh_va_id = 'L-1'"));
        QCOMPARE(fx.vm->LocateVare(QStringLiteral("L-1")), 1);
        // Still 2: looking the article up does not add what is missing.
        QCOMPARE(fx.vm->qryBeholdning->recordCount(), 2);
        fx.vm->tblVare->edit();
        // The save does its work even though no field was changed.
        fx.vm->tblVare->post();
        QCOMPARE(fx.vm->qryBeholdning->recordCount(), 3);
        // The rows that were there keep their quantity.
        QCOMPARE(fx.count(QStringLiteral("select count(*) from beholdning where bh_va_id = 'L-1' "
                                         "and bh_antall = 4")),
                 2);
    }

    // When an article is stored, the fee article of its group is added as a sub-article with
    // quantity 1.
    void feeArticleOfTheGroupIsAttached()
    {
        Fixture fx;
        fx.nyVare(QStringLiteral("MILJO"));
        // Done after MILJO was stored, so MILJO itself was saved while the group had no fee. The
        // lower-case spelling must still lead to that article.
        fx.dm.dbMain->execScript(
            QStringLiteral("update varegruppe set vg_va_avgift_id = 'miljo' where vg_id = 7"));
        // Lands in group 7 by default, the group that has just been given the fee.
        fx.nyVare(QStringLiteral("D-1"));
        QCOMPARE(fx.count(QStringLiteral("select count(*) from delvare where dv_mor_va_id = 'D-1' "
                                         "and dv_datter_va_id = 'MILJO' and dv_antall = 1")),
                 1);
        // Saving again adds no second row; the fee article itself gets no fee.
        fx.vm->tblVare->edit();
        fx.vm->tblVare->post();
        QCOMPARE(fx.count(QStringLiteral("select count(*) from delvare")), 1);
    }

    // Each row tries to add datter under mor on top of the stored links. An empty warning means
    // that the link is accepted.
    void subArticles_data()
    {
        QTest::addColumn<QStringList>("links"); // stored "mor>datter"
        QTest::addColumn<QString>("mor");
        QTest::addColumn<QString>("datter");
        QTest::addColumn<QString>("warning");
        const QString self = T("En vare kan ikke inneholde seg selv.");
        const QString loop =
            T("Dette nummeret fører til en uendelig undervaregruppe kjede.\n(Rekursjon)");
        QTest::newRow("itself") << QStringList{} << "A"
                                << "A" << self;
        QTest::newRow("itself in lower case") << QStringList{} << "A"
                                              << "a" << self;
        QTest::newRow("two-way loop") << QStringList{"B>A"} << "A"
                                      << "B" << loop;
        // Adding A>B would close the ring A, B, C, D, A. The search must follow the chain down
        // from B through C and D to meet A again.
        QTest::newRow("loop further down") << QStringList{"B>C", "C>D", "D>A"} << "A"
                                           << "B" << loop;
        QTest::newRow("loop in other case") << QStringList{"B>C", "C>a"} << "A"
                                            << "B" << loop;
        // With A>B added, D can be reached both by way of B and by way of C, but no path leads
        // back to A. Meeting an article twice is therefore not enough to call it a loop.
        QTest::newRow("diamond is no loop") << QStringList{"B>D", "C>D", "A>C"} << "A"
                                            << "B" << QString();
        QTest::newRow("plain") << QStringList{} << "A"
                               << "B" << QString();
    }
    // Builds the links, makes mor the current article and then adds datter through the dataset,
    // where the check takes place.
    void subArticles()
    {
        QFETCH(QStringList, links);
        QFETCH(QString, mor);
        QFETCH(QString, datter);
        QFETCH(QString, warning);
        Fixture fx;
        testsupport::ScriptedPrompt prompt;
        for (const char *id : {"A", "B", "C", "D"})
            fx.nyVare(QString::fromLatin1(id));
        for (const QString &l : links)
            fx.delvare(l.section(QLatin1Char('>'), 0, 0), l.section(QLatin1Char('>'), 1, 1));
        // The number of links differs from row to row, so the result is measured against this
        // count.
        const int before = fx.count(QStringLiteral("select count(*) from delvare"));
        QCOMPARE(fx.vm->LocateVare(mor), 1);
        // The article window opens the sub-articles; they follow the article from then on.
        Dataset &dv = *fx.vm->tblDelvare;
        dv.open();
        // Opening the sub-articles also opens the lookup that supplies their names.
        QVERIFY(fx.vm->tblDelvareOppslag->isActive());
        dv.append();
        // The quantity goes in first, because giving the sub-article number sets off the check and
        // a refused number cancels the row at once.
        dv.fieldByName(QStringLiteral("DV_ANTALL")).setValue(2);
        dv.fieldByName(QStringLiteral("DV_DATTER_VA_ID")).setValue(datter);
        if (warning.isEmpty()) {
            QVERIFY(prompt.texts().isEmpty());
            QCOMPARE(dv.state(), DatasetState::Insert);
            dv.post();
            QCOMPARE(fx.count(QStringLiteral("select count(*) from delvare")), before + 1);
            // The name is fetched from the sub-article and not typed: for B it is "Vare B".
            QCOMPARE(dv.fieldByName(QStringLiteral("Navn")).asString(),
                     QStringLiteral("Vare ") + datter);
        } else {
            QCOMPARE(prompt.texts(), QStringList{warning});
            QCOMPARE(prompt.shown().first().kind, MessageKind::Warning);
            // The warning comes when the number is given, without waiting for post, and the new
            // row is dropped.
            QCOMPARE(dv.state(), DatasetState::Browse);
            QCOMPARE(fx.count(QStringLiteral("select count(*) from delvare")), before);
        }
    }

    // The last two columns split the failures: refused means that the database said no, and
    // neither deleted nor refused means that the delete was given up silently.
    void deleteArticle_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("refused"); // the database said no
        QTest::newRow("deleted with its rows") << QString() << true << true << false;
        QTest::newRow("answered no") << QString() << false << false << false;
        // The user answers yes, but an article on an order line is left alone without an error.
        // The number is in lower case there and must still be recognised as SLETT-1.
        QTest::newRow("on an order line")
            << "insert into ordre (or_id, or_status, or_fra_av_ku_id, or_dato) values (1, 1, 100, "
               "localtimestamp);"
               "insert into ordrelinje (ol_id, ol_or_id, ol_va_id) values (1, 1, 'slett-1')"
            << true << false << false;
        // The database refuses because of the rim row, and the rows that are otherwise deleted
        // with the article must then all be kept.
        QTest::newRow("rim data refuses, nothing goes")
            << "insert into felg (fe_va_id, fe_navn, fe_bredde, fe_hoyde) values ('SLETT-1', 'F', "
               "7, 16)"
            << true << false << true;
    }
    void deleteArticle()
    {
        QFETCH(QString, setup);
        QFETCH(bool, yes);
        QFETCH(bool, deleted);
        QFETCH(bool, refused);
        Fixture fx;
        testsupport::ScriptedPrompt prompt;
        fx.nyVare(QStringLiteral("DEL-1"));
        fx.nyVare(QStringLiteral("SLETT-1"));
        fx.delvare(QStringLiteral("SLETT-1"), QStringLiteral("DEL-1"));
        // Together with the stock rows and the sub-article link, these are the rows that must go
        // with the article or stay with it.
        fx.dm.dbMain->execScript(
            QStringLiteral("insert into dekk (de_va_id, de_dimensjon, de_pris, de_plyrating) "
                           "values ('SLETT-1', '205/55R16', 1, 4);"
                           "insert into varealias (vr_va_id, vr_alias) values ('SLETT-1', 'S1')"));
        if (!setup.isEmpty())
            fx.dm.dbMain->execScript(setup);
        QCOMPARE(fx.vm->LocateVare(QStringLiteral("SLETT-1")), 1);
        // The answer has to be ready before the delete, which asks its question while it runs.
        prompt.answer(yes ? Button::Yes : Button::No);
        bool silent = false, error = false;
        try {
            fx.vm->tblVare->deleteRecord();
        } catch (const SilentAbort &) {
            silent = true;
        } catch (const Error &) {
            error = true;
        }
        // The question is asked once in each case, also when the article turns out to be in use.
        QCOMPARE(prompt.texts(), QStringList{T("Vil du fjerne varen ?\nDette er ikke mulig hvis "
                                               "varen har relasjoner i andre tabeller)")});
        QCOMPARE(error, refused);
        // True for the "no" answer and for the order line, the two cases that end without an error
        // to show.
        QCOMPARE(silent, !deleted && !refused);
        // Multiplies the counts below: 1 tyre row, 1 link, 1 alias and 2 stock rows, or none of
        // them. A partial delete would fail at least one check.
        const int rest = deleted ? 0 : 1;
        QCOMPARE(fx.count(QStringLiteral("select count(*) from vare where va_id = 'SLETT-1'")),
                 rest);
        QCOMPARE(
            fx.count(QStringLiteral("select count(*) from beholdning where bh_va_id = 'SLETT-1'")),
            2 * rest);
        QCOMPARE(fx.count(QStringLiteral("select count(*) from dekk")), rest);
        QCOMPARE(fx.count(QStringLiteral("select count(*) from delvare")), rest);
        QCOMPARE(fx.count(QStringLiteral("select count(*) from varealias")), rest);
        // The other article is untouched.
        QCOMPARE(
            fx.count(QStringLiteral("select count(*) from beholdning where bh_va_id = 'DEL-1'")),
            2);
    }

    // The name "alle varegrupper", in either letter case tried here, is stored under the fixed id
    // -1.
    void newGroups_data()
    {
        QTest::addColumn<QString>("navn");
        QTest::addColumn<bool>("alle");
        QTest::newRow("all groups, lower case") << "alle varegrupper" << true;
        QTest::newRow("all groups") << "ALLE VAREGRUPPER" << true;
        QTest::newRow("ordinary") << "Bremser" << false;
    }
    void newGroups()
    {
        QFETCH(QString, navn);
        QFETCH(bool, alle);
        Fixture fx;
        // Opens the group table, which the fixture leaves to the tests that need it.
        fx.vm->InitiateDM();
        Dataset &g = *fx.vm->tblVaregruppe;
        QVERIFY(g.isActive());
        g.append();
        // The id is handed out at the append, before the name is known, so it can only be replaced
        // when the row is stored.
        const int counted = g.fieldByName(QStringLiteral("VG_ID")).asInteger();
        QCOMPARE(g.fieldByName(QStringLiteral("VG_BESKYTTET")).asInteger(), 0);
        g.fieldByName(QStringLiteral("VG_NAVN")).setValue(navn);
        g.post();
        // An ordinary group keeps the id it was given at the append.
        const int expected = alle ? -1 : counted;
        QCOMPARE(fx.dm.dbMain
                     ->scalar(QStringLiteral("select vg_navn from varegruppe where vg_id = :id"),
                              {{QStringLiteral("id"), expected}})
                     .toString(),
                 navn);
    }

    // Moving a group under a parent copies the parent's accounts and fee to it and reports the new
    // fee through a callback.
    void groupMovedUnderParentTakesItsAccounts()
    {
        Fixture fx;
        fx.nyVare(QStringLiteral("MILJO"));
        // The parent, 7, has sales account 3000, an empty free account and a fee; the group to be
        // moved, 5, has 3100 and 3150. This separates a value that is copied from one that is
        // kept.
        fx.dm.dbMain->execScript(
            QStringLiteral("update varegruppe set vg_salgskonto = '3000', vg_salgskonto_fritt = '',"
                           " vg_va_avgift_id = 'MILJO' where vg_id = 7;"
                           "update varegruppe set vg_salgskonto = '3100', vg_salgskonto_fritt = "
                           "'3150' where vg_id = 5"));
        QList<QPair<int, QVariant>> calls;
        // Notes the group and the fee it is told of, so that both the number of calls and their
        // contents can be checked.
        fx.vm->SettNyAvgiftId = [&](int vgId, const QVariant &avgift) {
            calls << qMakePair(vgId, avgift);
        };
        fx.vm->InitiateDM();
        fx.vm->qryVaregruppeSok->open();
        Dataset &g = *fx.vm->tblVaregruppe;
        QVERIFY(g.locate(QStringLiteral("VG_ID"), 5));
        g.edit();
        // The accounts are remembered when the edit begins, since the post is going to overwrite
        // them.
        QCOMPARE(fx.vm->gmlKonto, QStringLiteral("3100"));
        QCOMPARE(fx.vm->gmlKontoFritt, QStringLiteral("3150"));
        g.fieldByName(QStringLiteral("VG_MOR_VG_ID")).setValue(7);
        g.post();
        // The empty free account of the parent leaves the group's own.
        QSqlQuery q =
            fx.dm.dbMain->exec(QStringLiteral("select vg_salgskonto, vg_salgskonto_fritt, "
                                              "vg_va_avgift_id from varegruppe where vg_id = 5"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("3000"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("3150"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("MILJO"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().first, 5);
        QCOMPARE(calls.first().second.toString(), QStringLiteral("MILJO"));
        // An edit that leaves the parent alone is no move.
        g.edit();
        g.fieldByName(QStringLiteral("VG_NAVN")).setValue(QStringLiteral("Deler og utstyr"));
        g.post();
        // Still the one call from the move; a change of name sets off nothing.
        QCOMPARE(calls.size(), 1);
        // The search list is refreshed by the post, or it would still show the old name.
        QVERIFY(fx.vm->qryVaregruppeSok->locate(QStringLiteral("VG_NAVN"),
                                                QStringLiteral("Deler og utstyr")));
    }

    // Runs the three statements that change a whole branch of groups, one after another on the
    // same rows.
    void groupWideFeeAndAccounts()
    {
        Fixture fx;
        // The branch is 20, 21, 22, each below the one before, and 30 stands outside. O1 sits at
        // the top and O2 two levels down, so the statements must follow the tree all the way; X1
        // in 30 must stay untouched.
        fx.dm.dbMain->execScript(QStringLiteral(
            "insert into varegruppe (vg_id, vg_navn, vg_mor_vg_id, vg_salgskonto) values"
            " (20, 'Olje', null, '3000'), (21, 'Motorolje', 20, '3000'), (22, 'Girolje', 21, "
            "'3999'),"
            " (30, 'Annet', null, '3000');"
            "insert into vare (va_id, va_vg_id, va_navn) values ('GML', 30, 'Gammel avgift'),"
            " ('NY', 30, 'Ny avgift'), ('O1', 20, 'a'), ('O2', 22, 'b'), ('X1', 30, 'c'), ('DEL', "
            "30, 'd');"
            "update varegruppe set vg_va_avgift_id = 'GML' where vg_id in (20, 21, 22);"
            "insert into delvare values ('O1', 'GML', 1), ('O2', 'gml', 1), ('O2', 'DEL', 1), "
            "('X1', 'GML', 1)"));
        Query &slett = *fx.vm->qrySlettMiljoavgift;
        slett.setParam(QStringLiteral("NyAvgift"), QStringLiteral("NY"));
        slett.setParam(QStringLiteral("vg_id"), 20);
        slett.execSql();
        // The old fee goes from the groups below 20 only; other sub-articles stay.
        QCOMPARE(fx.count(QStringLiteral("select count(*) from delvare")), 2);
        QCOMPARE(fx.count(QStringLiteral(
                     "select count(*) from varegruppe where vg_va_avgift_id = 'NY'")),
                 3);
        Query &oppdater = *fx.vm->qryOppdaterMiljoavgift;
        oppdater.setParam(QStringLiteral("NyAvgift"), QStringLiteral("ny"));
        oppdater.setParam(QStringLiteral("vg_id"), 20);
        oppdater.execSql();
        // Run twice to prove that a fee already attached is not added again: O1 and O2 end with
        // one link each.
        oppdater.execSql();
        QCOMPARE(
            fx.count(QStringLiteral("select count(*) from delvare where dv_datter_va_id = 'NY'")),
            2);
        // An account is replaced only where it equals the old one, so 22 keeps 3999. The free
        // accounts were empty and do not equal 3001, yet they are filled with 3011.
        Query &kontoer = *fx.vm->qryOppdaterKontoer;
        kontoer.setParam(QStringLiteral("NyKonto"), QStringLiteral("3010"));
        kontoer.setParam(QStringLiteral("GmlKonto"), QStringLiteral("3000"));
        kontoer.setParam(QStringLiteral("NyKontoFritt"), QStringLiteral("3011"));
        kontoer.setParam(QStringLiteral("GmlKontoFritt"), QStringLiteral("3001"));
        kontoer.setParam(QStringLiteral("vg_id"), 20);
        kontoer.execSql();
        // Puts the groups on one line to compare them at once. An empty free account must become
        // an empty text, since joining with null gives null and the group would drop out of the
        // result.
        QCOMPARE(fx.dm.dbMain
                     ->scalar(QStringLiteral("select string_agg(vg_id || ':' || vg_salgskonto || "
                                             "'/' || coalesce(vg_salgskonto_fritt, ''), ' '"
                                             " order by vg_id) from varegruppe where vg_id >= 20"))
                     .toString(),
                 QStringLiteral("20:3010/3011 21:3010/3011 22:3999/3011 30:3000/"));
    }

    // Tyre and rim rows hang on the current article: they take its number and their editing is
    // tied to the article's own.
    void tyreAndRimRows()
    {
        Fixture fx;
        testsupport::ScriptedPrompt prompt;
        fx.nyVare(QStringLiteral("DEKK-1"));
        Dataset &dekk = *fx.vm->tblDekk;
        Dataset &felg = *fx.vm->tblFelg;
        dekk.open();
        felg.open();
        dekk.append();
        // The article is saved and cancelled with its tyre data.
        QCOMPARE(fx.vm->tblVare->state(), DatasetState::Edit);
        QCOMPARE(dekk.fieldByName(QStringLiteral("DE_VA_ID")).asString(), QStringLiteral("DEKK-1"));
        QCOMPARE(dekk.fieldByName(QStringLiteral("DE_VINTER")).asInteger(), 0);
        QCOMPARE(dekk.fieldByName(QStringLiteral("DE_PIGG")).asInteger(), 0);
        // Size, price and ply rating have no defaults that count as filled in, so a fresh tyre row
        // cannot be stored as it is.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, dekk.post());
        QCOMPARE(prompt.texts(), QStringList{T("Du må minimum fylle ut følgende felt før du får "
                                               "lagret: Dimensjon, Pris, Plyrating!")});
        // The refused row stays open and can still be completed.
        QCOMPARE(dekk.state(), DatasetState::Insert);
        // Cancelling the article takes the unfinished tyre row with it, which is why the table is
        // empty afterwards.
        fx.vm->tblVare->cancel();
        QCOMPARE(dekk.state(), DatasetState::Browse);
        QVERIFY(dekk.isEmpty());
        // Clears the tyre message, so that the checks for the rim see only what the rim row
        // causes.
        prompt.clear();
        felg.append();
        QCOMPARE(felg.fieldByName(QStringLiteral("FE_NAVN")).asString(),
                 QStringLiteral("<Felgnavn>"));
        QCOMPARE(felg.fieldByName(QStringLiteral("FE_BOLTER")).asInteger(), 0);
        // Unlike the tyre row, the rim row can be stored with its defaults alone.
        felg.post();
        QVERIFY(prompt.texts().isEmpty());
        QCOMPARE(fx.count(QStringLiteral("select count(*) from felg where fe_va_id = 'DEKK-1'")),
                 1);
        felg.edit();
        // Removing the default name is enough to bring the check to life.
        felg.fieldByName(QStringLiteral("FE_NAVN")).clear();
        QVERIFY_THROWS_EXCEPTION(SilentAbort, felg.post());
        QCOMPARE(prompt.texts(), QStringList{T("Du må minimum fylle ut følgende felt før du får "
                                               "lagret: Navn, Høyde og Bredde!")});
    }

    void monteringsvare()
    {
        Fixture fx;
        fx.nyVare(QStringLiteral("ARB-1"));
        fx.dm.dbMain->execScript(
            QStringLiteral("insert into monteringsvare (mo_va_id, mo_nr) values ('ARB-1', 1)"));
        // The lookup ignores letter case; ARB-2 has no row in the table and gives false.
        QVERIFY(fx.vm->IsMonteringsvare(QStringLiteral("arb-1")));
        QVERIFY(!fx.vm->IsMonteringsvare(QStringLiteral("ARB-2")));
    }

    // Checks what is reserved by orders, what is still to come from purchases and what is left to
    // dispose of, for each department by itself.
    void stockFiguresPerDepartment()
    {
        Fixture fx;
        fx.nyVare(QStringLiteral("S-1"));
        // Department 100 has order lines of 2, 3 and 50 on orders with status 2, 3 and 4, and
        // department 200 has 1 with status 2. On purchase, department 100 lacks 6 - 2 = 4, while
        // the 3 for department 200 have all arrived.
        fx.dm.dbMain->execScript(QStringLiteral(
            "update beholdning set bh_antall = 10 where bh_va_id = 'S-1';"
            "insert into ordre (or_id, or_status, or_fra_av_ku_id, or_dato) values (1, 2, 100, "
            "localtimestamp),"
            " (2, 3, 100, localtimestamp), (3, 4, 100, localtimestamp), (4, 2, 200, "
            "localtimestamp);"
            "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert) values"
            " (1, 1, 'S-1', 2), (2, 2, 'S-1', 3), (3, 3, 'S-1', 50), (4, 4, 'S-1', 1);"
            "insert into bestilling (be_id, be_av_ku_id, be_le_id, be_dato, be_status) values"
            " (1, 100, 3, localtimestamp, 1), (2, 200, 3, localtimestamp, 1);"
            "insert into bestillinglinje (bl_id, bl_be_id, bl_va_id, bl_bestilt, bl_levert) values"
            " (1, 1, 'S-1', 6, 2), (2, 2, 'S-1', 3, 3)"));
        struct Case
        {
            bool sentral;
            double iordre1;
        };
        // Locally managed, status 2 and 3 count, so 2 + 3 = 5 are on order; centrally managed,
        // only status 2 counts, which gives 2. The 50 with status 4 stay out both times.
        for (const Case c : {Case{false, 5}, Case{true, 2}}) {
            // Set before the lookup, because that is when the figures are calculated. The lambda
            // holds a copy of the case and does not depend on the loop variable.
            fx.vm->UlmaroStyrt = [c] { return c.sentral; };
            QCOMPARE(fx.vm->LocateVare(QStringLiteral("S-1")), 1);
            Dataset &b = *fx.vm->qryBeholdning;
            b.first();
            QCOMPARE(b.fieldByName(QStringLiteral("IOrdre")).asFloat(), c.iordre1);
            QCOMPARE(b.fieldByName(QStringLiteral("IBestilling")).asFloat(), 4.0);
            // The stock of 10 less what is on order: 5 in the first case, 8 in the second. The 4
            // still to come are not added.
            QCOMPARE(b.fieldByName(QStringLiteral("Disponibelt")).asFloat(), 10 - c.iordre1);
            b.next();
            QCOMPARE(b.fieldByName(QStringLiteral("IOrdre")).asFloat(), 1.0);
            // Nothing outstanding gives an empty field and not 0.
            QVERIFY(b.fieldByName(QStringLiteral("IBestilling")).isNull());
        }
    }
};

// Creates the application object and runs the slots, so the worker test has a main thread to hand
// its module to. The include below brings in the generated code for the test class, which is
// needed here because the class is declared in a source file.
QTEST_MAIN(tst_VareDatamodule)
#include "tst_varedatamodule.moc"
