#include "foundation/Maindatamodule.h"
#include "orders/OrdreDataModule.h"
#include "platform/data/query.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QTest>

using namespace platform;

namespace {

const char *shopRows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager', 14);
insert into kunde (ku_id, ku_navn, ku_bt_id) values (500, 'Ola Nordmann', 3);
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres) values ('A1', 'Dekk', 5, 1);
delete from ansatt;
insert into ansatt (an_id, an_navn) values (7, 'Kari');
update innstill set in_mvasats = 25, in_av_ku_id = 100, in_slette_ordrer = 0;
)";

const QString kIkkeEndres =
    QStringLiteral("Ordren er effektuert, fakturert eller slettet og kan ikke endres");

class TestContext : public TOrdreContext
{
public:
    bool ulmaro = false;
    bool passordOk = false;
    int grunn = -1;
    QStringList passordTekster;
    QVector<int> grunnOrdrer;
    int dirty = 0;
    bool StandardInstalled() const override { return true; }
    bool DekkInstalled() const override { return false; }
    bool TovrikInstalled() const override { return false; }
    bool UlmaroStyrt() const override { return ulmaro; }
    int LoginAnId() const override { return 7; }
    int LoginRaId() const override { return 0; }
    int LoginAvKuId() const override { return 100; }
    bool MakeSameOrder() const override { return false; }
    int LastOrKuId() const override { return -1; }
    int LastOrBileierId() const override { return -1; }
    QString DokPath() const override { return QString(); }
    bool KidEgenDef() const override { return false; }
    void SetAskQuestion(bool) override {}
    void ShowOrderWindow() override {}
    bool SystemPasswordOk(const QString &extra) override
    {
        passordTekster << extra;
        return passordOk;
    }
    int OppgiOrdreGrunnKanseller(int orId) override
    {
        grunnOrdrer << orId;
        return grunn;
    }
    void AvtalebokIsDirty() override { ++dirty; }
};

} // namespace

class tst_OrdreLagring : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    struct Fixture
    {
        testsupport::TestDatabase db;
        TMaindatamodule dm;
        TestContext ctx;
        std::unique_ptr<TOrdreDataModule> om;
        testsupport::ScriptedPrompt prompt;
        Fixture()
        {
            dm.sServer = testsupport::TestDatabase::socketDir();
            dm.sDatabase = db.name();
            dm.dbMain->open();
            dm.dbMain->execScript(QString::fromUtf8(shopRows));
            Maindatamodule = &dm;
            om = std::make_unique<TOrdreDataModule>();
            om->SetContext(&ctx);
            OrdreDataModule = om.get();
        }
        ~Fixture()
        {
            om.reset();
            OrdreDataModule = nullptr;
            Maindatamodule = nullptr;
        }
        int count(const QString &sql) { return dm.dbMain->scalar(sql).toInt(); }
        // An order with two lines, one with mechanics' time, two appointments and,
        // when asked, a payment.
        void ordre(int id, int status, bool betaling = false)
        {
            QString sql =
                QStringLiteral(
                    "insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bt_id, "
                    "or_fra_av_ku_id, or_dato, or_status, or_mvasats) values "
                    "(%1, %2, 500, 3, 100, localtimestamp, %3, 25);"
                    "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_pris, "
                    "ol_linjenr) values (%1 * 10 + 1, %1, 'A1', 1, 100, 1), "
                    "(%1 * 10 + 2, %1, 'A1', 2, 50, 2);"
                    "insert into ordrelinjemekaniker (olm_ol_id, olm_an_id, olm_antall) "
                    "values (%1 * 10 + 1, 7, 1);"
                    "insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til) values "
                    "(%1 * 10 + 1, 7, %1, localtimestamp, localtimestamp), "
                    "(%1 * 10 + 2, 7, %1, localtimestamp, localtimestamp);")
                    .arg(id)
                    .arg(status >= 2 ? QString::number(1000 + id) : QStringLiteral("null"))
                    .arg(status);
            if (betaling)
                sql += QStringLiteral("insert into betaling (be_or_id, be_belop, be_dato) "
                                      "values (%1, 100, localtimestamp);")
                           .arg(id);
            dm.dbMain->execScript(sql);
        }
        // What the order has in each table.
        QVector<int> rader(int id)
        {
            const QString n = QString::number(id);
            return {count("select count(*) from ordre where or_id = " + n),
                    count("select count(*) from ordrelinje where ol_or_id = " + n),
                    count("select count(*) from ordrelinjemekaniker where olm_ol_id in "
                          "(select ol_id from ordrelinje where ol_or_id = " +
                          n + ")"),
                    count("select count(*) from avtalebok where ab_or_id = " + n),
                    count("select count(*) from betaling where be_or_id = " + n)};
        }
        int status(int id)
        {
            return count(QStringLiteral("select or_status from ordre where or_id = %1").arg(id));
        }
        // Deletes the current order as the window does; the handler always aborts.
        void slett(int id)
        {
            QVERIFY(om->LocateOrder(QStringLiteral("OR_ID"), id));
            QVERIFY_THROWS_EXCEPTION(SilentAbort, om->tblOrdre->deleteRecord());
        }
    };

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }
    void cleanupTestCase() { env.reset(); }

    void softDelete_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("question");
        QTest::newRow("quote by its id") << 1 << QStringLiteral("Vil du slette tilbud nr. 41");
        QTest::newRow("order by its number")
            << 2 << QStringLiteral("Vil du slette ordre nr. 1041");
    }
    void softDelete()
    {
        QFETCH(int, status);
        QFETCH(QString, question);
        Fixture f;
        f.ordre(41, status);
        f.prompt.answer(Button::Yes);
        f.slett(41);
        QCOMPARE(f.prompt.texts(), QStringList{question});
        QCOMPARE(f.status(41), 6);
        // The row and its lines stay; only the appointments go.
        QCOMPARE(f.rader(41), (QVector<int>{1, 2, 1, 0, 0}));
        QCOMPARE(f.om->tblOrdre->fieldByName(QStringLiteral("OR_STATUS")).asInteger(), 6);
        QVERIFY(f.ctx.dirty > 0);
    }

    void softDeleteAnsweredNo()
    {
        Fixture f;
        f.ordre(42, 2);
        f.prompt.answer(Button::No);
        f.slett(42);
        QCOMPARE(f.status(42), 2);
        QCOMPARE(f.rader(42), (QVector<int>{1, 2, 1, 2, 0}));
    }

    void invoicedRefused_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("effectuated") << 3;
        QTest::newRow("invoiced") << 4;
        QTest::newRow("deleted") << 6;
    }
    void invoicedRefused()
    {
        QFETCH(int, status);
        Fixture f;
        f.ordre(43, status);
        QVERIFY(f.om->LocateOrder(QStringLiteral("OR_ID"), 43));
        try {
            f.om->tblOrdre->deleteRecord();
            QFAIL("the delete was not refused");
        } catch (const SilentAbort &) {
            QFAIL("refused silently");
        } catch (const Error &e) {
            QCOMPARE(e.message(), kIkkeEndres);
        }
        QVERIFY(f.prompt.texts().isEmpty());
        QCOMPARE(f.status(43), status);
        QCOMPARE(f.rader(43), (QVector<int>{1, 2, 1, 2, 0}));
    }

    void passwordGuardsOrderDelete_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("passwordOk");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("asked");
        QTest::newRow("order, wrong password") << 2 << false << 2 << true;
        QTest::newRow("order, right password") << 2 << true << 6 << true;
        QTest::newRow("quote needs none") << 1 << false << 6 << false;
    }
    void passwordGuardsOrderDelete()
    {
        QFETCH(int, status);
        QFETCH(bool, passwordOk);
        QFETCH(int, expected);
        QFETCH(bool, asked);
        Fixture f;
        f.dm.dbMain->execScript(QStringLiteral("update innstill set in_slette_ordrer = 1;"));
        f.ctx.passordOk = passwordOk;
        f.ordre(44, status);
        f.prompt.answer(Button::Yes);
        f.slett(44);
        QCOMPARE(f.ctx.passordTekster,
                 asked ? QStringList{QStringLiteral(" for å slette ordre")} : QStringList{});
        QCOMPARE(f.status(44), expected);
    }

    void centralModeAsksReason_data()
    {
        QTest::addColumn<int>("grunn");
        QTest::addColumn<int>("expected");
        QTest::newRow("reason given") << 3 << 6;
        QTest::newRow("reason cancelled") << -1 << 2;
    }
    void centralModeAsksReason()
    {
        QFETCH(int, grunn);
        QFETCH(int, expected);
        Fixture f;
        f.ctx.ulmaro = true;
        f.ctx.grunn = grunn;
        f.ordre(45, 2);
        f.slett(45);
        QCOMPARE(f.ctx.grunnOrdrer, QVector<int>{45});
        QVERIFY(f.prompt.texts().isEmpty());
        QCOMPARE(f.status(45), expected);
    }

    void changedMeanwhile()
    {
        Fixture f;
        f.ordre(46, 2);
        QVERIFY(f.om->LocateOrder(QStringLiteral("OR_ID"), 46));
        f.dm.dbMain->execScript(QStringLiteral("update ordre set or_status = 4 where or_id = 46;"));
        QVERIFY_THROWS_EXCEPTION(SilentAbort, f.om->tblOrdre->deleteRecord());
        QCOMPARE(f.status(46), 4);
        QCOMPARE(f.rader(46), (QVector<int>{1, 2, 1, 2, 0}));
    }

    void hardDelete_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("betaling");
        QTest::addColumn<QVector<int>>("expected");
        QTest::newRow("yes") << true << false << QVector<int>{0, 0, 0, 0, 0};
        QTest::newRow("yes, with a payment") << true << true << QVector<int>{0, 0, 0, 0, 0};
        QTest::newRow("no") << false << true << QVector<int>{1, 2, 1, 2, 1};
    }
    void hardDelete()
    {
        QFETCH(bool, answer);
        QFETCH(bool, betaling);
        QFETCH(QVector<int>, expected);
        Fixture f;
        f.ordre(47, 0, betaling);
        f.prompt.answer(answer ? Button::Yes : Button::No);
        f.slett(47);
        QCOMPARE(f.prompt.texts(), QStringList{QStringLiteral("Vil du slette servicetilbud nr. 47")});
        QCOMPARE(f.rader(47), expected);
        QCOMPARE(f.om->tblOrdre->isEmpty(), answer);
    }

    void directDelete_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<unsigned>("tables");
        QTest::addColumn<QVector<int>>("expected");
        QTest::newRow("appointments only")
            << 2 << unsigned(mtAvtalebok) << QVector<int>{1, 2, 1, 0, 1};
        QTest::newRow("payments only") << 2 << unsigned(mtBetaling) << QVector<int>{1, 2, 1, 2, 0};
        QTest::newRow("order of status 3 stays")
            << 3 << unsigned(mtOrdre | mtOrdrelinje) << QVector<int>{1, 2, 1, 2, 1};
        QTest::newRow("order with payments stays whole")
            << 2 << unsigned(mtOrdrelinje | mtOrdre) << QVector<int>{1, 2, 1, 2, 1};
    }
    void directDelete()
    {
        QFETCH(int, status);
        QFETCH(unsigned, tables);
        QFETCH(QVector<int>, expected);
        Fixture f;
        f.ordre(48, status, true);
        f.ordre(49, status, true);
        const bool failed = expected == QVector<int>{1, 2, 1, 2, 1} && status < 3;
        QCOMPARE(f.om->DoDirectDelete(tables, 48), !failed);
        QCOMPARE(f.prompt.texts().isEmpty(), !failed);
        QCOMPARE(f.rader(48), expected);
        QCOMPARE(f.rader(49), (QVector<int>{1, 2, 1, 2, 1}));
    }

    // A statement that fails part-way leaves every row of the order in place.
    void directDeleteFailureRollsBack()
    {
        Fixture f;
        f.ordre(50, 0, true);
        f.dm.dbMain->execScript(QStringLiteral(
            "create function test_stopp() returns trigger language plpgsql as $$ begin "
            "raise exception 'Stoppet av testen'; end $$;"
            "create trigger test_stopp before delete on avtalebok "
            "for each row execute function test_stopp();"));
        QVERIFY(!f.om->DoDirectDelete(
            mtBetaling | mtOrdrelinjemekaniker | mtOrdrelinje | mtAvtalebok | mtOrdre, 50));
        QCOMPARE(f.prompt.texts().size(), 1);
        QVERIFY(f.prompt.texts().constFirst().contains(QStringLiteral("Stoppet av testen")));
        QCOMPARE(f.rader(50), (QVector<int>{1, 2, 1, 2, 1}));
    }
};

QTEST_MAIN(tst_OrdreLagring)
#include "tst_ordrelagring.moc"
