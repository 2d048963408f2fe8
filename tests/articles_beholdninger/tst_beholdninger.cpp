/*
 * Runs the stock dialog against real databases and checks the rows it lists, the columns it shows
 * and the purchase orders it makes. A test fills one or more shop databases, sets the article
 * number, shows the dialog and reads Rader(); the ordering tests then select a row and start the
 * order from it. Answers to message and input boxes are queued in the scripted prompt before the
 * call that asks for them. The list of databases is kept in qryDatabases, so a test that creates
 * databases closes that query before the dialog is shown. The head office tests build on the same
 * fixture and add a central database and a department's own database.
 */
#include "articles/frmBeholdninger.h"
#include "centraldatabase.h"
#include "programtilstand.h"
#include "foundation/Driftsmodus.h"
#include "orders/OrdreDataModule.h"
#include "ordretestcontext.h"
#include "platform/data/table.h"
#include "purchasing/BestillingDataModule.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "ui_frmBeholdninger.h"

#include <QCheckBox>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QUuid>
#include <algorithm>

using testsupport::TestDatabase;

namespace {

// An article number no other test's database has: the dialog looks into every database
// of the cluster.
QString unikVare()
{
    // Id128 gives 32 hex digits without braces or dashes; 12 of them after "QB" make a number of
    // 14 characters in upper case.
    return QStringLiteral("QB") + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
}

// A shop: its name, and its stock of the article in two departments.
void butikk(platform::Connection &c, const QString &navn, const QString &va, double lager1,
            double lager2)
{
    // There is no where clause: the settings row must exist already, and an empty table would
    // leave the shop without a name. The name comes back as in_navn in the dialog's rows.
    c.exec(QStringLiteral("update innstill set in_navn = :n, in_telefon = '22 00 00 00'"),
           {{QStringLiteral("n"), navn}});
    // A department is a customer first, so kunde is filled before avdeling, which points to it
    // through av_ku_id. The conflict clauses let the rows be there from before.
    c.execScript(QStringLiteral(
        "insert into kunde (ku_id, ku_navn) values (8101, 'Lager 1'), (8102, 'Lager 2')"
        " on conflict do nothing;"
        "insert into avdeling (av_ku_id, av_id, av_aktiv) values (8101, 81, 1), (8102, 82, 1)"
        " on conflict do nothing;"));
    // The article goes in before its stock, and the shop's settings are already in place at that
    // point, which matters where the database itself gives a new article a stock row.
    c.exec(QStringLiteral("insert into vare (va_id, va_navn, va_prisut, va_prisinn) values"
                          " (:va, 'Vinterdekk', 100, 50)"),
           {{QStringLiteral("va"), va}});
    // A stock row may already exist for the new article, so a plain insert could collide. With the
    // update on conflict the quantities passed in win: 3 and 0 end as 3 and 0 whatever stood
    // there.
    c.exec(QStringLiteral(
               "insert into beholdning (bh_va_id, bh_av_ku_id, bh_antall) values"
               " (:va, 8101, :a1), (:va, 8102, :a2)"
               " on conflict (bh_va_id, bh_av_ku_id) do update set bh_antall = excluded.bh_antall"),
           {{QStringLiteral("va"), va},
            {QStringLiteral("a1"), lager1},
            {QStringLiteral("a2"), lager2}});
}

// One text per row, such as "Butikk A/Lager 1=3", in the order the dialog keeps them, so a
// comparison checks the sorting as well as the content.
QStringList firmaer(const TfrmBeholdninger &dlg)
{
    // Whole quantities print without decimals: 3.0 becomes "3" and -1.0 becomes "-1".
    QStringList out;
    for (const auto &r : dlg.Rader())
        out << r.in_navn + QLatin1Char('/') + r.ku_navn + QLatin1Char('=') +
                   QString::number(r.bh_antall);
    return out;
}

// The shop's own department, 100. The settings point to it through in_av_ku_id, and the ordering
// tests expect that number as the buying department.
const char *kButikk = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Egen avdeling') on conflict do nothing;
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1) on conflict do nothing;
update innstill set in_av_ku_id = 100, in_mvasats = 25;
)";

// The messages shown, without the input boxes' labels.
QStringList meldinger(const testsupport::ScriptedPrompt &p)
{
    // An input box is recognised by its label starting with "Angi ". A message beginning with the
    // same word would be dropped too, so such a text must be checked through texts() instead.
    QStringList out;
    for (const QString &t : p.texts())
        if (!t.startsWith(QLatin1String("Angi ")))
            out << t;
    return out;
}

// Records what the input boxes propose.
struct Forslag : testsupport::ScriptedPrompt
{
    // One entry per input box, in the order they are opened.
    QStringList verdier;
    bool inputText(const QString &caption, const QString &label, QString &value,
                   bool password) override
    {
        // The value is passed by reference and serves both as proposal and as answer, so it must
        // be stored before the scripted answer can replace it.
        verdier << value;
        return ScriptedPrompt::inputText(caption, label, value, password);
    }
};

} // namespace

// The test environment is made once and shared, while each test builds its own fixture with its
// own databases. A stock row or an order left by one test is therefore not seen in the fixture
// database of the next.
class tst_Beholdninger : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // The shop as the dialog needs it: an open database, the settings table open and the
    // purchasing module reachable through its global pointer. The prompt is a member, so it is in
    // place before the constructor body opens anything.
    struct Fixture : testsupport::OrdreTestModuler
    {
        testsupport::ScriptedPrompt prompt;
        testsupport::FriskProgramtilstand friskTilstand;
        std::unique_ptr<TBestillingDataModule> bm;
        explicit Fixture(const QString &script = QString::fromUtf8(kButikk))
        {
            // The database must be open and filled before the settings are read, and the settings
            // are read before the purchasing module is created.
            open(script);
            dm->tblInnstill->open();
            bm = std::make_unique<TBestillingDataModule>();
            BestillingDataModule = bm.get();
        }
        ~Fixture()
        {
            // The global pointer is cleared before the module is deleted, so it never points at a
            // dead object, and the module is gone before the database it works on is closed.
            BestillingDataModule = nullptr;
            bm.reset();
            close();
            // The two hooks are static and outlive the dialog. The tests put lambdas in them that
            // refer to local variables, so a hook left in place would write to a dead variable
            // when a later test orders something.
            TfrmBeholdninger::VisBestilling = nullptr;
            TfrmBeholdninger::SendBestilling = nullptr;
        }
    };

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    void shopDatabasesOnly()
    {
        // Three shops, each in its own database. With the default filter only quantities above 0
        // are listed: 3 in A and 5 in B pass, while 0 and -1 do not, so C has no row at all.
        Fixture f;
        const QString va = unikVare();
        TestDatabase b, c;
        butikk(f.db.connection(), QStringLiteral("Butikk A"), va, 3, 0);
        butikk(b.connection(), QStringLiteral("Butikk B"), va, 5, -1);
        butikk(c.connection(), QStringLiteral("Butikk C"), va, 0, 0);
        // A database of another kind, without the shop's tables, is passed by silently.
        auto admin = TestDatabase::admin(QStringLiteral("beh-admin"));
        // The name is written without quotes in the SQL, and PostgreSQL folds such names to lower
        // case; making it lower case here keeps the text equal to the real name. The article
        // number makes it unique.
        const QString tom = QStringLiteral("mvx_tom_") + va.toLower();
        admin->execScript(QStringLiteral("create database %1").arg(tom));
        // A failed QCOMPARE returns from the test at once, and the guard still drops the database
        // then. It is declared after admin, so it runs while that connection is alive.
        const auto drop = qScopeGuard(
            [&] { admin->execScript(QStringLiteral("drop database if exists %1").arg(tom)); });
        // The list is kept from its first use: these databases are new.
        f.dm->qryDatabases->close();

        // The article number must be set before show(), which is what starts the search.
        TfrmBeholdninger dlg;
        dlg.sVa_id = va;
        dlg.show();
        QCOMPARE(firmaer(dlg), (QStringList{"Butikk A/Lager 1=3", "Butikk B/Lager 1=5"}));
        QVERIFY2(f.prompt.texts().isEmpty(), qPrintable(f.prompt.texts().join('\n')));

        // Without "Kun med beholdning" every stock row of the three shops shows.
        dlg.findChild<QCheckBox *>(QStringLiteral("cbKunMedBeholdning"))->click();
        // The own database's new article got a stock row in its department too.
        QCOMPARE(firmaer(dlg),
                 (QStringList{"Butikk A/Egen avdeling=0", "Butikk A/Lager 1=3",
                              "Butikk A/Lager 2=0", "Butikk B/Lager 1=5", "Butikk B/Lager 2=-1",
                              "Butikk C/Lager 1=0", "Butikk C/Lager 2=0"}));
        // The shop's own connection stayed in its own database.
        QCOMPARE(f.dm->dbMain->scalar(QStringLiteral("select current_database()")).toString(),
                 f.db.name());
        // Columns of a shop that is not centrally managed.
        auto *g = dlg.findChild<QTableView *>(QStringLiteral("grdBeholdninger"));
        // Hidden columns keep their index, so the numbers here are the same in a shop run on its
        // own and in a centrally managed one; headOffice checks the opposite pair of states.
        QVERIFY(g->isColumnHidden(7));  // I Best
        QVERIFY(!g->isColumnHidden(8)); // Lokasjon
    }

    // A shop database that should answer and does not is shown as not answering, so the
    // clerk does not read its silence as "none in stock".
    void departmentNotAnswering_data()
    {
        // The two faults differ in how much can still be read from shop C, and that decides the
        // name its row gets.
        QTest::addColumn<QString>("fault");
        QTest::newRow("refuses connections") << "connections";
        QTest::newRow("its stock cannot be read") << "tables";
    }
    void departmentNotAnswering()
    {
        // When C refuses connections its shop name cannot be read either, and the row carries the
        // database name. When only the stock table is gone the settings still answer, and the row
        // says "Butikk C". Shops A and B must be listed as usual in both cases.
        QFETCH(QString, fault);
        Fixture f;
        const QString va = unikVare();
        TestDatabase b, c;
        butikk(f.db.connection(), QStringLiteral("Butikk A"), va, 3, 0);
        butikk(b.connection(), QStringLiteral("Butikk B"), va, 5, 0);
        butikk(c.connection(), QStringLiteral("Butikk C"), va, 4, 0);
        auto admin = TestDatabase::admin(QStringLiteral("beh-svarer-ikke"));
        QString expected;
        if (fault == QLatin1String("connections")) {
            // This is set from the admin connection and hits new connections, which is what the
            // dialog has to make to look into C.
            admin->execScript(
                QStringLiteral("alter database %1 with allow_connections false").arg(c.name()));
            expected = c.name() + QStringLiteral("/svarer ikke=0");
        } else {
            // Renaming the table leaves the settings table alone, so the dialog can connect and
            // read the name before the stock query fails.
            c.connection().execScript(QStringLiteral("alter table beholdning rename to "
                                                     "beholdning_flyttet"));
            expected = QStringLiteral("Butikk C/svarer ikke=0");
        }
        // C must accept connections again however the test ends. Where only the table was renamed
        // this sets what is already set.
        const auto restore = qScopeGuard([&] {
            admin->execScript(
                QStringLiteral("alter database %1 with allow_connections true").arg(c.name()));
        });
        f.dm->qryDatabases->close();
        TfrmBeholdninger dlg;
        dlg.sVa_id = va;
        dlg.show();
        QStringList got;
        // Other databases in the cluster may fail to answer while this runs and get rows of their
        // own. Only rows of this article, of C by its database name, or of the three shops are
        // compared.
        for (const auto &r : dlg.Rader())
            if (r.va_id == va || r.in_navn == c.name() || r.in_navn.startsWith("Butikk"))
                got << r.in_navn + QLatin1Char('/') + r.ku_navn + QLatin1Char('=') +
                           QString::number(r.bh_antall);
        QStringList want{"Butikk A/Lager 1=3", "Butikk B/Lager 1=5", expected};
        // Both lists are sorted, since the row of C may stand under a database name whose place
        // among the shop names is not given.
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        QCOMPARE(got, want);
        QVERIFY2(f.prompt.texts().isEmpty(), qPrintable(f.prompt.texts().join('\n')));
        // The row shows no figures of its own.
        auto *g = dlg.findChild<QTableView *>(QStringLiteral("grdBeholdninger"));
        // Finds the grid row of C by its name before the slash in the expected text; -1 means it
        // was not found, and the check below stops the test before the index is used.
        int row = -1;
        for (int r = 0; r < dlg.Rader().size(); ++r)
            if (dlg.Rader().at(r).SvarerIkke && dlg.Rader().at(r).in_navn != QString())
                if (expected.startsWith(dlg.Rader().at(r).in_navn + QLatin1Char('/')))
                    row = r;
        QVERIFY(row >= 0);
        QCOMPARE(g->model()->index(row, 2).data().toString(), QStringLiteral("svarer ikke"));
        QCOMPARE(g->model()->index(row, 5).data().toString(), QString());
    }

    // Order 9001 has status 2 and holds 2 pieces, order 9002 has status 4 and holds 1. Only the
    // first counts as reserved, so the figure is 2 and not 3, and it stays 0 until
    // "cbVisDisponibelt" is ticked.
    void reservedQuantity()
    {
        Fixture f;
        const QString va = unikVare();
        butikk(f.db.connection(), QStringLiteral("Butikk A"), va, 6, 0);
        f.db.connection().exec(
            QStringLiteral("insert into ordre (or_id, or_status, or_fra_av_ku_id, or_dato) values"
                           " (9001, 2, 8101, localtimestamp), (9002, 4, 8101, localtimestamp)"));
        f.db.connection().exec(
            QStringLiteral("insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert) values"
                           " (90011, 9001, :va, 2), (90021, 9002, :va, 1)"),
            {{QStringLiteral("va"), va}});
        TfrmBeholdninger dlg;
        dlg.sVa_id = va;
        dlg.show();
        // The size is checked first because at(0) on an empty list would stop the program instead
        // of failing the test.
        QVERIFY2(dlg.Rader().size() == 1, qPrintable(firmaer(dlg).join('|')));
        QCOMPARE(dlg.Rader().at(0).IOrdre, 0.0);
        dlg.findChild<QCheckBox *>(QStringLiteral("cbVisDisponibelt"))->click();
        QCOMPARE(dlg.Rader().at(0).IOrdre, 2.0);
    }

    void emptyNumber()
    {
        Fixture f;
        TfrmBeholdninger dlg;
        // Blanks alone count as an empty number. The dialog then gives this one message and lists
        // nothing.
        dlg.sVa_id = QStringLiteral("  ");
        dlg.show();
        QCOMPARE(f.prompt.texts(), QStringList{"Du kan ikke spørre på et tomt varenummer!"});
        QVERIFY(dlg.Rader().isEmpty());
    }

    void noneFound()
    {
        Fixture f;
        TfrmBeholdninger dlg;
        // No database has this number, so the search ends without rows. The whole list of texts is
        // compared, so a second message would fail the test.
        dlg.sVa_id = unikVare();
        dlg.show();
        QCOMPARE(f.prompt.texts(),
                 QStringList{
                     "Ingen andre avdelinger/Molvex databaser med beholdninger på denne varen!"});
    }

private:
    // Centrally managed: the head office's stock view, and the departments' own databases
    // for what their open orders hold.
    struct Sentralt : Fixture
    {
        // The head office: stock per department in mvx_lagerstatus, and in internkundekasse the
        // name of the database each department uses.
        testsupport::CentralDatabase hk;
        // The own database of department 11, from which its open orders are read.
        TestDatabase avd;
        // Set before the constructor body runs, since the same number goes into the shop, the
        // department and the head office. Tests pass it on to the dialog.
        QString va = unikVare();
        Sentralt()
        {
            // The base fixture has already opened the settings, so the table is closed and opened
            // again to pick up what was changed for the head office.
            hk.pointShop(*dm->dbMain);
            dm->tblInnstill->close();
            dm->tblInnstill->open();
            // The mode is set before the connection is made. A QVERIFY in a constructor would only
            // leave the constructor and let the test go on without a head office, hence the
            // qFatal.
            Driftsmodus().UlmaroStyrt = true;
            dm->ConnectUlmaro();
            if (!dm->dbUlmaro->isOpen())
                qFatal("no head office");
            // Department 11 has 5 in stock and 2 on an open order of its own database.
            avd.connection().execScript(QStringLiteral(
                "insert into kunde (ku_id, ku_navn) values (8101, 'Lager 1') on conflict do "
                "nothing;"
                "insert into avdeling (av_ku_id, av_id, av_aktiv) values (8101, 81, 1)"
                " on conflict do nothing;"));
            avd.connection().exec(
                QStringLiteral("insert into vare (va_id, va_navn) values (:va, 'Dekk')"),
                {{QStringLiteral("va"), va}});
            // The shop orders an article of its own register.
            dm->dbMain->exec(
                QStringLiteral("insert into vare (va_id, va_navn) values (:va, 'Dekk')"),
                {{QStringLiteral("va"), va}});
            // Order 7001 has status 2 and holds 2 pieces; order 7002 has status 1, a quote, and
            // its 3 pieces hold nothing back. Available in Bergen is therefore 5 - 2 = 3.
            avd.connection().exec(QStringLiteral(
                "insert into ordre (or_id, or_status, or_dato, or_fra_av_ku_id) values"
                " (7001, 2, localtimestamp, 8101), (7002, 1, localtimestamp, 8101)"));
            avd.connection().exec(
                QStringLiteral("insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert)"
                               " values (70011, 7001, :va, 2), (70021, 7002, :va, 3)"),
                {{QStringLiteral("va"), va}});
            // Each department stands for one case: 100 is the shop itself, 11 has stock and 7 on
            // the way with a date, 12 has stock only, and 13 has neither.
            hk.connection().exec(
                QStringLiteral(
                    "insert into mvx_lagerstatus (departmentid, departmentname, phonenumber,"
                    " email, storename, regionname, skuid, skuname, qty, vendororderqty,"
                    " firstexpecteddeliverydate) values"
                    " (100, 'Egen', '1', 'egen@x.no', 'Egen', 'Øst', :va, 'Dekk', 4, 0, null),"
                    " (11, 'Bergen', '2', 'b@x.no', 'Bergen', 'Vest', :va, 'Dekk', 5, 7,"
                    "  '2026-12-24 00:00'),"
                    " (12, 'Ålesund', '3', 'a@x.no', 'Ålesund', 'Vest', :va, 'Dekk', 9, 0, null),"
                    " (13, 'Tromsø', '4', 't@x.no', 'Tromsø', 'Nord', :va, 'Dekk', 0, 0, null)"),
                {{QStringLiteral("va"), va}});
            // Department 11 points to a real database, 12 to one that does not exist and 100 to
            // none. Their availability is known, unknown and unknown in that order.
            hk.connection().exec(QStringLiteral("insert into internkundekasse values (11, 1, :db),"
                                                " (12, 1, 'finnes_ikke_db'), (100, 1, null)"),
                                 {{QStringLiteral("db"), avd.name()}});
            dm->qryDatabases->close();
        }
    };

private Q_SLOTS:
    // The rows come by region and then by name, with Ålesund after Bergen. "I Best" is the head
    // office's vendororderqty, and the available figure is stock less open orders: 5 - 2 = 3 for
    // Bergen.
    void headOffice()
    {
        Sentralt f;
        TfrmBeholdninger dlg;
        dlg.sVa_id = f.va;
        dlg.show();
        QStringList got;
        // A null availability is written as "<ukjent>" so that a department that could not be
        // asked is not mixed up with one that has 0 available.
        for (const auto &r : dlg.Rader())
            got << QStringLiteral("%1 %2 IBest=%3 HK=%4")
                       .arg(r.Region, r.in_navn)
                       .arg(r.IOrdre)
                       .arg(r.HK_Disponibelt.isNull() ? QStringLiteral("<ukjent>")
                                                      : r.HK_Disponibelt.toString());
        // Tromsø has neither stock nor orders from suppliers: left out.
        QCOMPARE(got, (QStringList{"Vest Bergen IBest=7 HK=3", "Vest Ålesund IBest=0 HK=<ukjent>",
                                   "Øst Egen IBest=0 HK=<ukjent>"}));
        auto *g = dlg.findChild<QTableView *>(QStringLiteral("grdBeholdninger"));
        QVERIFY(!g->isColumnHidden(7)); // I Best
        QVERIFY(g->isColumnHidden(8));  // Lokasjon
        QCOMPARE(g->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("E-post"));
        // Row 1 is Ålesund, whose database does not exist; row 0 is Bergen, the one with an
        // expected delivery date.
        QCOMPARE(g->model()->index(1, 9).data().toString(), QStringLiteral("<ukjent>"));
        QCOMPARE(g->model()->index(0, 10).data().toString(), QStringLiteral("24.12.2026"));
        // isVisible() is false for a child of a window that is not shown, so this check says
        // something only because the dialog is shown above.
        QVERIFY(!dlg.findChild<QCheckBox *>(QStringLiteral("cbVisDisponibelt"))->isVisible());
        dlg.findChild<QCheckBox *>(QStringLiteral("cbKunMedBeholdning"))->click();
        // Without the filter Tromsø joins the three others.
        QCOMPARE(dlg.Rader().size(), 4);
    }

    // Ordering from a department, row by row: what is refused, what is ordered.
    void ordering_data()
    {
        // The quantity column is what is typed in the box: an empty text queues no answer, and
        // "<avbryt>" cancels the box. In the last column 0 and -1 differ: 0 is a purchase order
        // with quantity 0, -1 is none at all.
        QTest::addColumn<QString>("avdeling");
        QTest::addColumn<QString>("antall");
        QTest::addColumn<QString>("melding");
        QTest::addColumn<int>("bestilt"); // -1: no purchase order
        QTest::newRow("own department refused")
            << "Egen"
            << ""
            << "Du kan ikke bestille varer fra egen avdeling!" << -1;
        // Bergen has 5 in stock but only 3 available, so 5 is refused although the stock would
        // cover it. The next row shows that the limit itself, 3, is accepted.
        QTest::newRow("5 when 3 available refused")
            << "Bergen"
            << "5"
            << "Avdelingen du bestiller fra har ikke nok disponibelt av varen du forsøker å "
               "bestille. Bestillingen avbrytes!"
            << -1;
        QTest::newRow("3 when 3 available") << "Bergen"
                                            << "3"
                                            << "" << 3;
        // Ålesund has 9 in stock and an unknown availability. Without a known figure there is no
        // limit to test against, so even 12 goes through.
        QTest::newRow("unknown availability allowed") << "Ålesund"
                                                      << "12"
                                                      << "" << 12;
        // A quantity that is not a whole number is read as 0, not cut to 2, and the purchase order
        // is still stored. Plain text gives the same result.
        QTest::newRow("2.5 orders 0") << "Ålesund"
                                      << "2.5"
                                      << "" << 0;
        QTest::newRow("text orders 0") << "Ålesund"
                                       << "fire"
                                       << "" << 0;
        QTest::newRow("cancelled") << "Ålesund"
                                   << "<avbryt>"
                                   << "" << -1;
    }
    void ordering()
    {
        QFETCH(QString, avdeling);
        QFETCH(QString, antall);
        QFETCH(QString, melding);
        QFETCH(int, bestilt);
        Sentralt f;
        TfrmBeholdninger dlg;
        dlg.sVa_id = f.va;
        // Module 2 is the article window, so no work order is involved here.
        dlg.iFraModul = 2;
        dlg.show();
        // The row is found by name and not by a fixed index, as its place follows from the
        // sorting.
        int rad = -1;
        for (int i = 0; i < dlg.Rader().size(); ++i)
            if (dlg.Rader().at(i).in_navn == avdeling)
                rad = i;
        QVERIFY(rad >= 0);
        // The selected row decides which department is ordered from.
        dlg.ui->grdBeholdninger->selectRow(rad);
        // Stays -1 unless the dialog asks for a purchase order to be shown, and then holds its
        // number.
        int vist = -1;
        TfrmBeholdninger::VisBestilling = [&vist](int beId) { vist = beId; };
        // Removes what was shown while the dialog opened, so that only texts from the ordering are
        // compared.
        f.prompt.clear();
        // The boxes come in a fixed order, first the quantity and then the marking text.
        // Cancelling the first needs one answer only; when 5 is refused the marking text is never
        // asked for.
        if (antall == QLatin1String("<avbryt>"))
            f.prompt.answerInput(QString(), false);
        else if (!antall.isEmpty()) {
            f.prompt.answerInput(antall);
            f.prompt.answerInput(QStringLiteral("Til kunde"));
        }
        // Counting before and after shows both that a refusal stores nothing and that an accepted
        // order stores exactly one.
        const int før =
            f.db.connection().scalar(QStringLiteral("select count(*) from bestilling")).toInt();
        dlg.BestillFraDenneAvdelingen();
        QCOMPARE(meldinger(f.prompt), melding.isEmpty() ? QStringList{} : QStringList{melding});
        const int etter =
            f.db.connection().scalar(QStringLiteral("select count(*) from bestilling")).toInt();
        // Nothing was ordered, so there is no purchase order to read and the hook must not have
        // been called.
        if (bestilt < 0) {
            QCOMPARE(etter, før);
            QCOMPARE(vist, -1);
            return;
        }
        QCOMPARE(etter, før + 1);
        // The highest be_id is the order just made, and the join brings in its line.
        QSqlQuery q = f.db.connection().exec(QStringLiteral(
            "select be_id, be_av_ku_id, be_le_id, be_fritekst, be_status, bl_va_id, bl_bestilt,"
            " bl_levert, bl_navn from bestilling join bestillinglinje on bl_be_id = be_id"
            " order by be_id desc limit 1"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), vist);
        QCOMPARE(q.value(1).toInt(), 100);
        // The department's number at the head office is stored as the supplier: 11 for Bergen, 12
        // for Ålesund. The buyer is the shop's own department, 100.
        QCOMPARE(q.value(2).toInt(), avdeling == QLatin1String("Bergen") ? 11 : 12);
        QCOMPARE(q.value(3).toString(), QStringLiteral("Til kunde"));
        QCOMPARE(q.value(4).toInt(), 0);
        QCOMPARE(q.value(5).toString(), f.va);
        QCOMPARE(q.value(6).toInt(), bestilt);
        QCOMPARE(q.value(7).toInt(), 0);
        // The dialog closes itself once the order is stored.
        QVERIFY(!dlg.isVisible());
    }

    // The work order: a quote stays a quote from the article window; from the order
    // window it becomes an order marked with the purchase order, once that is stored.
    void workOrder_data()
    {
        // Module 2 is the article window and 0 the order window. The last two columns are what the
        // work order should look like afterwards; it starts as status 1, a quote, without a mark.
        QTest::addColumn<int>("modul");
        QTest::addColumn<bool>("avbryt");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("merket");
        QTest::newRow("article window") << 2 << false << 1 << false;
        QTest::newRow("order window") << 0 << false << 2 << true;
        QTest::newRow("order window, cancelled") << 0 << true << 1 << false;
    }
    void workOrder()
    {
        QFETCH(int, modul);
        QFETCH(bool, avbryt);
        QFETCH(int, status);
        QFETCH(bool, merket);
        Sentralt f;
        // The order needs both payment and delivery terms to be stored again;
        // failedWorkOrderPostIsShown leaves the delivery terms out to see it refused. The terms
        // and the customer go in before the order that points to them.
        f.db.connection().execScript(QStringLiteral(
            "insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values"
            " (3, '14 dager', 14) on conflict do nothing;"
            "insert into leveringsbetingelse (lb_id, lb_navn) values (2, 'Hentes')"
            " on conflict do nothing;"
            "insert into kunde (ku_id, ku_navn, ku_bt_id, ku_lb_id) values (10, 'Ola', 3, 2)"
            " on conflict do nothing;"
            "insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,"
            " or_fra_av_ku_id, or_dato, or_status, or_bilregnr, or_fritekst, or_mvasats,"
            " or_mvaberegnes) values"
            " (20, 2020, 10, 10, 3, 2, 100, localtimestamp, 1, 'AB12345', 'Ring kunden', 25, 1);"));
        // Makes order 20 the current one in the order module, which is where the dialog finds the
        // work order.
        QVERIFY(f.om->LocateOrder(QStringLiteral("OR_ID"), 20));
        TfrmBeholdninger dlg;
        dlg.sVa_id = f.va;
        dlg.iFraModul = modul;
        dlg.show();
        for (int i = 0; i < dlg.Rader().size(); ++i)
            if (dlg.Rader().at(i).in_navn == QLatin1String("Bergen"))
                dlg.ui->grdBeholdninger->selectRow(i);
        bool sendt = false;
        TfrmBeholdninger::SendBestilling = [&sendt] { sendt = true; };
        // The quantity comes first, then the marking text, then the question about sending.
        // Cancelling at the marking text ends the run before the question.
        f.prompt.answerInput(QStringLiteral("1"));
        if (avbryt) {
            f.prompt.answerInput(QString(), false);
        } else {
            f.prompt.answerInput(QStringLiteral("Ordrenr.: 2020 - AB12345"));
            f.prompt.answer(platform::Button::Yes);
        }
        dlg.BestillFraDenneAvdelingen();
        QSqlQuery q = f.db.connection().exec(
            QStringLiteral("select or_status, or_fritekst from ordre where or_id = 20"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), status);
        // At most one message is allowed, the question about sending; an error message would make
        // it two.
        QVERIFY2(meldinger(f.prompt).size() <= 1, qPrintable(f.prompt.texts().join('\n')));
        const QString fri = q.value(1).toString();
        if (merket) {
            // The number is given by the database, so it is read back to build the expected text.
            const int beId = f.db.connection()
                                 .scalar(QStringLiteral("select max(be_id) from bestilling"))
                                 .toInt();
            // The mark goes on a line of its own in front, and the text that was there is kept
            // after it.
            QCOMPARE(fri, QStringLiteral(
                              "Internbestilt fra: Bergen via Bestillingsnr.: %1\r\nRing kunden")
                              .arg(beId));
        } else {
            QCOMPARE(fri, QStringLiteral("Ring kunden"));
        }
        // Sending does not depend on the window: a stored purchase order is offered for sending in
        // both, and a cancelled one in neither.
        QCOMPARE(sendt, !avbryt);
        if (!avbryt)
            QVERIFY(f.prompt.texts().contains(
                QStringLiteral("Vil du sende bestillingen med en gang?")));
    }

    // The work order cannot be stored (no delivery terms): the purchase order stands,
    // and the clerk is told.
    void failedWorkOrderPostIsShown()
    {
        Sentralt f;
        // Neither the customer nor the order has delivery terms, so the order has none to fall
        // back on when it is stored.
        f.db.connection().execScript(QStringLiteral(
            "insert into kunde (ku_id, ku_navn) values (10, 'Ola') on conflict do nothing;"
            "insert into ordre (or_id, or_ordrenummer, or_ku_id, or_fra_av_ku_id, or_dato,"
            " or_status, or_bilregnr, or_mvasats) values"
            " (20, 2020, 10, 100, localtimestamp, 1, 'AB12345', 25);"));
        QVERIFY(f.om->LocateOrder(QStringLiteral("OR_ID"), 20));
        TfrmBeholdninger dlg;
        dlg.sVa_id = f.va;
        dlg.show();
        // Bergen is first because of the sorting by region and name, see headOffice.
        dlg.ui->grdBeholdninger->selectRow(0); // Bergen
        f.prompt.answerInput(QStringLiteral("1"));
        f.prompt.answerInput(QStringLiteral("Til kunde"));
        dlg.BestillFraDenneAvdelingen();
        // The purchase order is stored before the work order is changed and is not taken back when
        // that fails. The work order keeps status 1.
        QCOMPARE(
            f.db.connection().scalar(QStringLiteral("select count(*) from bestilling")).toInt(), 1);
        QCOMPARE(f.db.connection()
                     .scalar(QStringLiteral("select or_status from ordre where or_id = 20"))
                     .toInt(),
                 1);
        // Exactly one message, and it must carry the reason, so that the clerk knows what to fill
        // in.
        const QStringList m = meldinger(f.prompt);
        QVERIFY2(m.size() == 1, qPrintable(m.join('|')));
        QVERIFY2(m.at(0).contains(QStringLiteral("leveringsbetingelse mangler")),
                 qPrintable(m.at(0)));
    }

    // The marking text proposed from the order window.
    void markingProposed()
    {
        Sentralt f;
        f.db.connection().execScript(QStringLiteral(
            "insert into kunde (ku_id, ku_navn) values (10, 'Ola') on conflict do nothing;"
            "insert into ordre (or_id, or_ordrenummer, or_ku_id, or_fra_av_ku_id, or_dato,"
            " or_status, or_bilregnr) values (20, 2020, 10, 100, localtimestamp, 2, 'AB12345');"));
        QVERIFY(f.om->LocateOrder(QStringLiteral("OR_ID"), 20));
        TfrmBeholdninger dlg;
        dlg.sVa_id = f.va;
        dlg.show();
        dlg.ui->grdBeholdninger->selectRow(0); // Bergen
        // Created after the fixture's own prompt and takes over the boxes from it, so the answers
        // are queued here and not in f.prompt.
        Forslag forslag;
        forslag.answerInput(QStringLiteral("1"));
        forslag.answerInput(QString(), false);
        dlg.BestillFraDenneAvdelingen();
        // The first value was proposed for the quantity, and is recorded although 1 was answered.
        // The second is built from the order number 2020 and the registration AB12345 of the
        // current order.
        QCOMPARE(forslag.verdier, (QStringList{"4", "Ordrenr.: 2020 - AB12345"}));
        // Cancelled at the marking: nothing is ordered and the order is as it was.
        QCOMPARE(
            f.db.connection().scalar(QStringLiteral("select count(*) from bestilling")).toInt(), 0);
    }
};

// The class is declared in this source file with Q_OBJECT, so the generated moc code has to be
// included at the end, after the class.
QTEST_MAIN(tst_Beholdninger)
#include "tst_beholdninger.moc"
