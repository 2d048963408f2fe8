/*
 * Exercises TDatabaseUpgrade against a real PostgreSQL schema: which steps run from a given
 * version, what they do to data, and what happens on failure, refusal and ordinary login. A test
 * that upgrades builds its own SchemaFixture at the target version, takes it back with SQL (often
 * by lowering In_DbVersion), calls UpgradeDatabase and reads the result back with queries.
 * ScriptedPrompt collects the messages shown meanwhile, and RecordingView the notice calls. The
 * setup has to come before UpgradeDatabase, because the settings row, the flags on the upgrade
 * object and the queued answers steer that one call.
 */
#include "foundation/DatabaseUpgrade.h"
#include "platform/registry.h"
#include "schemafixture.h"
#include "scriptedprompt.h"
#include "testenv.h"

#include <QLocale>
#include <QSqlQuery>
#include <QTest>

using testsupport::ScriptedPrompt;

namespace {

// Keeps the notice calls in the order they come, so that a test can compare the whole sequence. A
// second show or a hide that comes too early then fails just as a missing call does.
struct RecordingView : TDatabaseUpgradeView
{
    QStringList calls;
    void showNotice() override { calls << QStringLiteral("show"); }
    void hideNotice() override { calls << QStringLiteral("hide"); }
};

// Compared character by character with the text the program shows, so a changed wording there must
// be changed here too. The compiler joins the pieces into one string; the blank that ends a piece
// keeps two words apart.
const QString kNewerText = QStringLiteral(
    "Du forsøker å logge inn med en Molvex programversjon som er eldre enn databaseversjonen. "
    "Dette tyder på at en eller flere av brukerene i nettverket kjører på en nyere versjon av "
    "Molvex. Du må oppdatere til samme versjon før du får fortsette!");
// The second question of the refusal, shown after the text above; the order counts, as the test
// compares both in one list.
const QString kAskText = QStringLiteral("Vil du oppgradere til siste versjon fra internett nå?");

// The numbers of every step after `version`, in their order.
QList<int> stepsAbove(int version)
{
    // The comparison is strict: a database at version 400 has step 400 behind it, so
    // stepsAbove(400) starts with the first number after it. The order is that of Steps(), which
    // stepListIsOrderedAndNamesItsScripts holds to be rising.
    QList<int> r;
    for (const auto &s : TDatabaseUpgrade::Steps())
        if (s.number > version)
            r << s.number;
    return r;
}

} // namespace

// The environment is shared by the whole run, while the database belongs to a single test through
// its local SchemaFixture. A test may therefore drop tables or delete the settings row without
// putting them back.
class tst_Upgrade : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    // Qt Test calls this once, before the first test and before the first init(), so env is set
    // wherever it is used.
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }
    // Qt Test calls this before each test function and again before each of its data rows, so that
    // the settings are cleared between rows as well.
    void init() { env->clearSettings(); }

    void stepListIsOrderedAndNamesItsScripts()
    {
        // The list has to begin with 33 and end with TargetVersion. A new step therefore goes at
        // the end together with a raised TargetVersion; changing only one of the two fails here.
        const auto &steps = TDatabaseUpgrade::Steps();
        QCOMPARE(steps.front().number, 33);
        QCOMPARE(steps.back().number, TDatabaseUpgrade::TargetVersion);
        // Starting at 0 makes the first number positive too. Since the test below is strict, it
        // catches a duplicate as well as a step in the wrong place: 401 followed by 401 fails.
        int last = 0;
        for (const auto &s : steps) {
            QVERIFY2(s.number > last, qPrintable(QString::number(s.number)));
            last = s.number;
            // The comparison with needsScript works both ways: a step of these four kinds must
            // name a script, and a step of another kind must leave it null. A new kind that reads
            // a script has to be added to this list.
            const bool needsScript = s.kind == TDatabaseUpgrade::StepKind::Script ||
                                     s.kind == TDatabaseUpgrade::StepKind::SingleStatement ||
                                     s.kind == TDatabaseUpgrade::StepKind::ScriptThenView ||
                                     s.kind == TDatabaseUpgrade::StepKind::RegistryThenScript;
            QCOMPARE(s.script != nullptr, needsScript);
        }
        // The number is padded to three digits in the file name, so step 33 is looked up as 033.
        QCOMPARE(TDatabaseUpgrade::ScriptPath(steps.front()),
                 QStringLiteral(":/db/steps/033_lbTempView.sql"));
    }

    void missingScriptNamesTheFile()
    {
        try {
            TDatabaseUpgrade::ReadScript(QStringLiteral(":/db/steps/999_lbFinnesIkke.sql"));
            // QFAIL records the failure and returns from the test; it is not an exception that the
            // catch below could swallow. Another type of exception passes the catch by and fails
            // the test as well.
            QFAIL("no error");
        } catch (const platform::Error &e) {
            // Only the part after the resource prefix is looked for, so the message may word the
            // rest as it likes as long as the reader can tell which file was wanted.
            QVERIFY(e.message().contains(QStringLiteral("db/steps/999_lbFinnesIkke.sql")));
        }
    }

    void freshDatabaseIsAtTargetVersion()
    {
        SchemaFixture f;
        // The version is read as a double throughout, as CurrentDbVersion is one. The other tests
        // build on this result: without a lowered In_DbVersion, a fixture has no step left to run.
        QCOMPARE(f.scalar(QStringLiteral("select In_DbVersion from innstill")).toDouble(), double(TDatabaseUpgrade::TargetVersion));
        // A single settings row is what lets the tests write "update innstill set ..." with no
        // condition and read a column back as one value.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from innstill")).toInt(), 1);
        QCOMPARE(f.scalar(QStringLiteral("select in_id from innstill")).toInt(), 1);
    }

    void atTargetVersionRunsNoStepButTheLoginScripts()
    {
        SchemaFixture f;
        // The link without a sort order is a probe. The scripts run at login number such links, so
        // a count of 0 afterwards shows that they ran, and a count of 1 that they did not.
        f.exec(QStringLiteral(
            "insert into link (li_url, li_friendlyname, li_sortorder) values ('x', 'y', null)"));
        // The prompt is not handed to the upgrade object, yet it receives what UpgradeDatabase
        // shows. It must therefore exist before that call and stay alive until the texts are
        // compared.
        ScriptedPrompt prompt;
        RecordingView view;
        TDatabaseUpgrade up(*f.dm, &view);
        up.UpgradeDatabase();
        QVERIFY(up.StepsRun().isEmpty());
        QCOMPARE(up.CurrentDbVersion, double(TDatabaseUpgrade::TargetVersion));
        // The value -2 means that no step has set ResetMenues; 0 and 3 are values that steps give
        // it.
        QCOMPARE(up.ResetMenues, -2);
        QCOMPARE(view.calls, QStringList{QStringLiteral("hide")}); // never shown
        // The upgrade has to end the transaction it works in. One left open would hold back the
        // changes and carry the caller's next statements along with it.
        QVERIFY(!f.dm->dbMain->inTransaction());
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from link where li_sortorder is null"))
                     .toInt(),
                 0);
        QVERIFY(prompt.texts().isEmpty());
    }

    void loweredDatabaseRunsExactlyTheMissingSteps()
    {
        SchemaFixture f;
        // Undo what steps 401 and 408 made, so that their re-run shows.
        f.exec(QStringLiteral(
            "alter table innstill drop column in_mamut_bilagsnr_type; "
            "drop table falck; update innstill set In_DbVersion = 400; "
            "insert into link (li_url, li_friendlyname, li_sortorder) values ('x', 'y', null)"));
        // Step 239 deletes this stored layout: it must stay, since 239 is not run.
        platform::Registry().writeString(QStringLiteral("Windows\\frmRomnesImport"),
                                         QStringLiteral("x"), QStringLiteral("1"));
        ScriptedPrompt prompt;
        RecordingView view;
        TDatabaseUpgrade up(*f.dm, &view);
        up.UpgradeDatabase();
        // Compares the full list, so a skipped step, an extra one or two in the wrong order fails.
        QCOMPARE(up.StepsRun(), stepsAbove(400));
        // CurrentDbVersion keeps the version found at the start, 400, even after the steps have
        // run. The version reached stands in the settings row, which the next check reads.
        QCOMPARE(up.CurrentDbVersion, 400.0);
        QCOMPARE(f.scalar(QStringLiteral("select In_DbVersion from innstill")).toDouble(), double(TDatabaseUpgrade::TargetVersion));
        // The column was dropped above, so the value 1 can only come from the step that was run
        // again. A column brought back without a value would read as 0 here.
        QCOMPARE(f.scalar(QStringLiteral("select in_mamut_bilagsnr_type from innstill")).toInt(),
                 1);
        // to_regclass gives null for a relation that does not exist instead of raising an error,
        // so a missing table fails the check and not the query.
        QVERIFY(f.scalar(QStringLiteral("select to_regclass('falck') is not null")).toBool());
        QVERIFY(platform::Registry().keyExists(QStringLiteral("Windows\\frmRomnesImport")));
        // The every-login scripts ran after the steps.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from link where li_sortorder is null"))
                     .toInt(),
                 0);
        // The notice goes up once for the whole run and not once per step, and it is taken down
        // again at the end.
        QCOMPARE(view.calls, (QStringList{QStringLiteral("show"), QStringLiteral("hide")}));
        QVERIFY(!f.dm->dbMain->inTransaction());
        QVERIFY(prompt.texts().isEmpty());
    }

    // Every payment form the program posts has its row in a new database, with the name
    // the receipt, the settlement and the journal print.
    void newDatabaseHasEveryPostedPaymentForm_data()
    {
        // Qt Test calls the test once per row below, so each payment form is checked against a
        // database of its own. The column names and types here must match the QFETCH lines in the
        // test.
        QTest::addColumn<int>("bf");
        QTest::addColumn<QString>("navn");
        QTest::newRow("kontant") << 1 << QStringLiteral("Kontant");
        QTest::newRow("bankkort") << 2 << QStringLiteral("Bankkort");
        QTest::newRow("bank") << 7 << QStringLiteral("Bank/Post");
        QTest::newRow("gebyr") << 9 << QStringLiteral("Gebyr");
        QTest::newRow("ocr") << 10 << QStringLiteral("OCR/Kid");
        QTest::newRow("renter") << 12 << QStringLiteral("Renteintekter");
        QTest::newRow("vipps") << 100 << QStringLiteral("Vipps");
        QTest::newRow("finansiert salg") << 120 << QStringLiteral("Instabank");
        QTest::newRow("nøkkelskap") << 200 << QStringLiteral("Betales via Sharebox");
    }
    void newDatabaseHasEveryPostedPaymentForm()
    {
        QFETCH(int, bf);
        QFETCH(QString, navn);
        SchemaFixture f;
        QCOMPARE(
            f.scalar(QStringLiteral("select bf_navn from betalingsform where bf_id = %1").arg(bf))
                .toString(),
            navn);
        // ledigid holds the next number to hand out. Form 200 is in the table, so the next number
        // must be at least 201, or the first form a shop adds would collide with one that is
        // shipped. A missing BF_ID row gives no value, which reads as false and fails too.
        QVERIFY(f.scalar(QStringLiteral("select li_nesteid > (select max(bf_id) from "
                                        "betalingsform) from ledigid where li_navn = 'BF_ID'"))
                    .toBool());
    }

    // A database made before the rows were shipped gets the missing ones from its next
    // upgrade, on the card account with their names as posting texts; a row the shop made
    // itself under the same number stays as the shop left it.
    void upgradeAddsTheMissingPaymentForms_data()
    {
        // The first column is SQL that shapes the table before the upgrade. The second holds the
        // expected rows as number, name, account and posting text with a bar between them.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("both missing")
            << QStringLiteral("delete from betalingsform where bf_id in (120, 200)")
            << QStringList{QStringLiteral("120|Instabank|1920|Instabank"),
                           QStringLiteral("200|Betales via Sharebox|1920|Betales via Sharebox")};
        QTest::newRow("the shop's own 120 stays")
            << QStringLiteral("delete from betalingsform where bf_id in (120, 200); "
                              "insert into betalingsform (bf_id, bf_navn, bf_konto, "
                              "bf_konto_tekst) values (120, 'Delbetaling', '1580', 'Finans')")
            << QStringList{QStringLiteral("120|Delbetaling|1580|Finans"),
                           QStringLiteral("200|Betales via Sharebox|1920|Betales via Sharebox")};
        // The shop's row 200 has neither account nor posting text, and the step must not fill them
        // in: the expected text ends in two bars with nothing after them. Form 120 is missing here
        // and still gets its full row.
        QTest::newRow("200 made at the first key-cabinet payment stays")
            << QStringLiteral("delete from betalingsform where bf_id in (120, 200); "
                              "insert into betalingsform (bf_id, bf_navn) values "
                              "(200, 'Betales via Sharebox')")
            << QStringList{QStringLiteral("120|Instabank|1920|Instabank"),
                           QStringLiteral("200|Betales via Sharebox||")};
    }
    void upgradeAddsTheMissingPaymentForms()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, after);
        SchemaFixture f;
        f.exec(before);
        // The version before the step that ships the rows.
        f.exec(QStringLiteral("update innstill set In_StdCard = '1920', In_DbVersion = 409"));
        // Counted after the row's own SQL has run and before the upgrade, so that a difference at
        // the end can only come from the upgrade.
        const int andre =
            f.scalar(QStringLiteral("select count(*) from betalingsform where bf_id not in "
                                    "(120, 200)"))
                .toInt();
        ScriptedPrompt prompt;
        TDatabaseUpgrade up(*f.dm, nullptr);
        up.UpgradeDatabase();
        // Asks for step 410 alone and not for the exact list, so steps added later do not disturb
        // this test.
        QVERIFY(up.StepsRun().contains(410));
        QStringList rows;
        QSqlQuery q = f.dm->dbMain->exec(QStringLiteral(
            "select bf_id, bf_navn, coalesce(bf_konto, ''), coalesce(bf_konto_tekst, '') "
            "from betalingsform where bf_id in (120, 200) order by bf_id"));
        // The number fills the first place marker, and the three texts then go in with one call. A
        // name that itself held a percent sign and a digit is thus not taken for a marker.
        while (q.next())
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(q.value(0).toInt())
                        .arg(q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
        QCOMPARE(rows, after);
        // No other payment form changed.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from betalingsform where bf_id not in "
                                         "(120, 200)"))
                     .toInt(),
                 andre);
        // The next form added in the settings window gets a number no form has.
        QVERIFY(f.scalar(QStringLiteral("select li_nesteid > (select max(bf_id) from "
                                        "betalingsform) from ledigid where li_navn = 'BF_ID'"))
                    .toBool());
        QVERIFY(prompt.texts().isEmpty());
    }

    // A database made before new articles had a VAT code of their own and before the
    // free-text article was kept out of stock: the step mends both and leaves the rest.
    void articleStepOnAnOlderDatabase()
    {
        SchemaFixture f;
        // Takes the schema back to before the step: both triggers and the default VAT code go, and
        // the free-text article '-' is set to keep stock, with -3 on hand. GML is an ordinary
        // article in the same state, there to show that the step tells the two apart. The conflict
        // clauses are needed because the fixture may already hold these rows, and a plain insert
        // would then fail.
        f.exec(QStringLiteral(
            "drop trigger tb_vare_fritekst on vare; drop trigger tb_beholdning_fritekst on "
            "beholdning; alter table vare alter column va_mvakode drop default; "
            "insert into vare (va_id, va_navn, va_lagerstyres) values ('-', 'Fritekst', 1) "
            "on conflict (va_id) do update set va_lagerstyres = 1; "
            "insert into vare (va_id, va_navn, va_lagerstyres) values ('GML', 'Gammel', 1); "
            "insert into beholdning (bh_va_id, bh_av_ku_id, bh_antall) values ('-', 901, -3), "
            "('GML', 901, -3) on conflict (bh_va_id, bh_av_ku_id) do update set bh_antall = -3; "
            "update innstill set In_DbVersion = 409"));
        // Makes sure there is a stock row to mend. Without one, the count of non-zero rows further
        // down would be 0 even if the step did nothing.
        QVERIFY(f.scalar(QStringLiteral("select count(*) from beholdning where bh_va_id = '-'"))
                    .toInt() > 0);
        ScriptedPrompt prompt;
        TDatabaseUpgrade up(*f.dm, nullptr);
        up.UpgradeDatabase();
        QCOMPARE(up.StepsRun(), stepsAbove(409));
        QVERIFY2(prompt.texts().isEmpty(), qPrintable(prompt.texts().join(QLatin1Char('\n'))));
        QCOMPARE(f.scalar(QStringLiteral("select va_lagerstyres from vare where va_id = '-'"))
                     .toInt(),
                 0);
        // Counts only rows that are not zero, so the step may either delete the stock rows of '-'
        // or set them to 0.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from beholdning where bh_va_id = '-' "
                                         "and bh_antall <> 0"))
                     .toInt(),
                 0);
        // An ordinary article keeps its stock, its flag and its missing code.
        QVERIFY(f.scalar(QStringLiteral("select bool_and(bh_antall = -3) from beholdning "
                                        "where bh_va_id = 'GML'"))
                    .toBool());
        QCOMPARE(f.scalar(QStringLiteral("select va_lagerstyres from vare where va_id = 'GML'"))
                     .toInt(),
                 1);
        // A new column default does not touch rows that already exist, so GML still has no code. A
        // step that also filled old rows would change articles the shop has left open, and fails
        // here.
        QVERIFY(f.scalar(QStringLiteral("select va_mvakode from vare where va_id = 'GML'"))
                    .isNull());
        // Leaves va_mvakode out on purpose: only the default, dropped above and put back by the
        // step, can give the new article its code 1.
        f.exec(QStringLiteral("insert into vare (va_id, va_navn) values ('NY', 'Ny')"));
        QCOMPARE(f.scalar(QStringLiteral("select va_mvakode from vare where va_id = 'NY'")).toInt(),
                 1);
        // Shows that the trigger is back and not only that the old figures were mended: the
        // statement asks for 5, and the stock must still read 0 afterwards.
        f.exec(QStringLiteral("update beholdning set bh_antall = 5 where bh_va_id = '-'"));
        QCOMPARE(f.scalar(QStringLiteral("select max(bh_antall) from beholdning "
                                         "where bh_va_id = '-'"))
                     .toDouble(),
                 0.0);
    }

    // A database made before the reminder-queue indexes, the wide type-approval key, the
    // central-invoicing marks and the dealer of a received line (at step 409, past steps
    // 107 and 299 as they first shipped) gets them all; one that got the indexes through
    // those steps ends the same.
    void olderDatabaseGetsTheIndexesKeyWidthAndMarks_data()
    {
        QTest::addColumn<bool>("hadIndexes");
        QTest::newRow("without the queue indexes") << false;
        QTest::newRow("with the queue indexes already") << true;
    }
    void olderDatabaseGetsTheIndexesKeyWidthAndMarks()
    {
        QFETCH(bool, hadIndexes);
        SchemaFixture f;
        // The schema as it stood at step 409.
        f.exec(QStringLiteral(
            "drop view motorvogn; drop view if exists typegodkjenning; "
            "alter table motorvogndb.motorvogn alter column mv_tg_id type vc11; "
            "alter table motorvogndb.typegodkjenning alter column tg_id type vc11; "
            "alter table typegod_tillegg alter column tt_tg_id type vc11; "
            "create view motorvogn as select * from motorvogndb.motorvogn; "
            "create view typegodkjenning as select * from motorvogndb.typegodkjenning; "
            "drop table sentralfaktura_sendt; "
            "alter table ordrelinjeimport drop column oli_forhandler; "
            "update innstill set In_DbVersion = 409, "
            "  in_sist_oppdatert = timestamp '2026-03-08 08:00';"));
        // The one difference between the two data rows. With the indexes left in place, the step
        // must cope with names that already exist; without them it has to make both.
        if (!hadIndexes)
            f.exec(QStringLiteral("drop index ix_avtalebok_sms; "
                                  "drop index ix_dekkhotellreservasjon_sms;"));
        // Proves that the narrowing above took hold. If a tg_id column were still vc80, the width
        // check after the upgrade would pass without the step having done anything.
        QVERIFY(!f.scalar(QStringLiteral("select exists (select 1 from information_schema.columns "
                                         "where column_name = 'tg_id' and domain_name = 'vc80')"))
                     .toBool());
        // Two invoices for other customers' vehicles, one dated before the last sending
        // and one after; received lines of a number one dealer has and of one two share.
        f.exec(QStringLiteral(
            "insert into kunde (ku_id, ku_navn, ku_eier_id) values (7001, 'Mottak', 7001), "
            "  (7002, 'Eier', 7002); "
            "insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status, or_ku_id, "
            "  or_bileier_id, or_fakturanr, or_fakturadato) values "
            "  (7101, 100, '2026-03-07 09:00', 4, 7001, 7002, 71001, '2026-03-07 10:00'), "
            "  (7102, 100, '2026-03-08 09:00', 4, 7001, 7002, 71002, '2026-03-08 09:00'); "
            "insert into ordreimport (ori_ordrenummer, ori_ku_navn, ori_forhandler) values "
            "  (500, 'Kunde A', 'Nord Bil AS 00000001'), (600, 'Kunde B', 'Nord Bil AS 00000001'), "
            "  (600, 'Kunde C', 'Sør Bil AS 00000002'); "
            "insert into ordrelinjeimport (oli_ordrenummer, oli_va_id) values "
            "  (500, 'A1'), (600, 'B1');"));

        ScriptedPrompt prompt;
        TDatabaseUpgrade up(*f.dm, nullptr);
        up.UpgradeDatabase();
        QCOMPARE(up.StepsRun(), stepsAbove(409));
        QVERIFY(prompt.texts().isEmpty());

        // A missing index makes to_regclass give null, and the definition is then an empty text,
        // so one check covers both a missing index and one that was made without its condition.
        for (const char *ix : {"ix_avtalebok_sms", "ix_dekkhotellreservasjon_sms"}) {
            const QString def = f.c()
                                    .scalar(QStringLiteral("select pg_get_indexdef(to_regclass(:ix))"),
                                            {{QStringLiteral("ix"), QString::fromLatin1(ix)}})
                                    .toString();
            QVERIFY2(def.contains(QStringLiteral(" WHERE ")), qPrintable(ix));
        }
        // Holds the exact definition, because an index of the right name on another column or with
        // another condition would slip through the loop above.
        QCOMPARE(f.scalar(QStringLiteral("select pg_get_indexdef('ix_avtalebok_sms'::regclass)"))
                     .toString(),
                 QStringLiteral("CREATE INDEX ix_avtalebok_sms ON public.avtalebok USING btree "
                                "(ab_fra) WHERE (ab_sms = 1)"));

        // Every type-approval key column is wide, through the views as well, and a key
        // of a long database name fits.
        QCOMPARE(f.scalar(QStringLiteral(
                              "select string_agg(table_schema || '.' || table_name || '.' || "
                              "column_name || ':' || coalesce(domain_name, data_type), ' ' "
                              "order by table_schema, table_name) from information_schema.columns "
                              "where column_name in ('tg_id', 'mv_tg_id', 'tt_tg_id') "
                              "and table_schema in ('public', 'motorvogndb')"))
                     .toString(),
                 QStringLiteral("motorvogndb.motorvogn.mv_tg_id:vc80 "
                                "motorvogndb.typegodkjenning.tg_id:vc80 "
                                "public.motorvogn.mv_tg_id:vc80 public.typegod_tillegg.tt_tg_id:vc80 "
                                "public.typegodkjenning.tg_id:vc80"));
        // The key is 34 characters long. It is written to the two base tables and read back by a
        // join of the two views, so it has to survive whole on both sides.
        const QString key = QStringLiteral("molvex_verksted_bergen_sentrum1234");
        f.c().exec(QStringLiteral("insert into motorvogndb.typegodkjenning (tg_id) values (:k)"),
                   {{QStringLiteral("k"), key}});
        f.c().exec(QStringLiteral("insert into motorvogndb.motorvogn (mv_regnr, mv_tg_id) "
                                  "values ('SE12345', :k)"),
                   {{QStringLiteral("k"), key}});
        QCOMPARE(f.scalar(QStringLiteral("select t.tg_id from motorvogn m join typegodkjenning t "
                                         "on t.tg_id = m.mv_tg_id where m.mv_regnr = 'SE12345'"))
                     .toString(),
                 key);

        // The invoice the date rule has sent is marked sent; the later one is not.
        QCOMPARE(f.scalar(QStringLiteral("select string_agg(sfs_or_id || '@' || "
                                         "to_char(sfs_sendt, 'YYYY-MM-DD HH24:MI'), ',') "
                                         "from sentralfaktura_sendt where sfs_or_id > 7100"))
                     .toString(),
                 QStringLiteral("7101@2026-03-08 08:00"));
        // A line of a number one dealer has is that dealer's; a shared number stays open.
        QCOMPARE(f.scalar(QStringLiteral("select string_agg(oli_ordrenummer || '=' || "
                                         "coalesce(oli_forhandler::text, '-'), ',' order by "
                                         "oli_ordrenummer) from ordrelinjeimport"))
                     .toString(),
                 QStringLiteral("500=Nord Bil AS 00000001,600=-"));
    }

    void stepsSetResetMenuesAndDeleteStoredLayouts()
    {
        SchemaFixture f;
        // One version below step 239, so that the step which deletes the stored layout is the
        // first that can run. The test that starts at 400 checks the opposite, that the layout
        // stays.
        f.exec(QStringLiteral("update innstill set In_DbVersion = 238"));
        platform::Registry().writeString(QStringLiteral("Windows\\frmRomnesImport\\grid"),
                                         QStringLiteral("x"), QStringLiteral("1"));
        ScriptedPrompt prompt;
        TDatabaseUpgrade up(*f.dm, nullptr);
        // Re-running the later steps on their own schema must be harmless.
        up.UpgradeDatabase();
        QCOMPARE(up.StepsRun(), [] {
            QList<int> r;
            for (const auto &s : TDatabaseUpgrade::Steps())
                if (s.number > 238)
                    r << s.number;
            return r;
        }());
        // The value was written one level down, under grid, while the check is on the key above
        // it. Deleting must therefore take the subkeys along.
        QVERIFY(!platform::Registry().keyExists(QStringLiteral("Windows\\frmRomnesImport")));
        QCOMPARE(up.ResetMenues, -2); // no step after 165 touches it
        QCOMPARE(f.scalar(QStringLiteral("select In_DbVersion from innstill")).toDouble(), double(TDatabaseUpgrade::TargetVersion));
        QVERIFY(prompt.texts().isEmpty());
    }

    void resetMenuesTakesTheLastValueSet_data()
    {
        // The expected value depends on which steps lie above the start. From 148 both 149 and 165
        // run, and the later 0 replaces the 3. From 164 only 165 sets it. From 165 that step is
        // already behind the database, so -2 is left.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("expected");
        QTest::newRow("fra 148: 149 gir 3, 165 gir 0") << 148 << 0;
        QTest::newRow("fra 164: 165 gir 0") << 164 << 0;
        QTest::newRow("fra 165: ingen") << 165 << -2;
    }
    void resetMenuesTakesTheLastValueSet()
    {
        QFETCH(int, from);
        QFETCH(int, expected);
        SchemaFixture f;
        f.exec(QStringLiteral("update innstill set In_DbVersion = %1").arg(from));
        ScriptedPrompt prompt;
        TDatabaseUpgrade up(*f.dm, nullptr);
        up.UpgradeDatabase();
        QCOMPARE(up.ResetMenues, expected);
        QCOMPARE(f.scalar(QStringLiteral("select In_DbVersion from innstill")).toDouble(), double(TDatabaseUpgrade::TargetVersion));
        // Prints the messages if there are any, since the text of a failed step says far more than
        // the bare fact that the list was not empty.
        QVERIFY2(prompt.texts().isEmpty(), qPrintable(prompt.texts().join(QLatin1Char('\n'))));
    }

    void aFailingStepRollsEverythingBack()
    {
        SchemaFixture f;
        // The trigger lets the version be written until it would become 405 and then raises an
        // error. The failure thus comes in the middle of the run, after step 401 has put its
        // column back, which gives the rollback something to undo.
        f.exec(QStringLiteral(
            "alter table innstill drop column in_mamut_bilagsnr_type; "
            "update innstill set In_DbVersion = 400; "
            "create function mvx_test_refuse() returns trigger language plpgsql as $$ begin "
            "  if new.in_dbversion = 405 then raise exception 'trinn 405 feilet'; end if; "
            "  return new; end $$; "
            "create trigger mvx_test_refuse before update on innstill for each row "
            "execute function mvx_test_refuse()"));
        ScriptedPrompt prompt;
        RecordingView view;
        TDatabaseUpgrade up(*f.dm, &view);
        // Needed because a call that raised nothing would skip the catch and its check altogether;
        // the flag turns that into a failure.
        bool raised = false;
        try {
            up.UpgradeDatabase();
        } catch (const std::exception &e) {
            raised = true;
            // The error reaches the caller with the text from the trigger and nothing around it,
            // even though the user has already been shown a message.
            QCOMPARE(platform::errorText(e), QStringLiteral("trinn 405 feilet"));
        }
        QVERIFY(raised);
        // The message names the version aimed at and not step 405, where it stopped. The number
        // has two decimals in the default locale, so the expected text is built with QLocale and
        // not written out with a fixed decimal sign.
        QCOMPARE(prompt.texts(),
                 QStringList{
                     QStringLiteral("En feil oppstod ved oppgradering av databasen til versjon ") +
                     QLocale().toString(double(TDatabaseUpgrade::TargetVersion), 'f', 2) + QStringLiteral("\r\ntrinn 405 feilet")});
        QVERIFY(!f.dm->dbMain->inTransaction());
        // The version is back at the starting 400 and not at the last step that succeeded: the
        // steps stand or fall together, and the next attempt begins from the same place.
        QCOMPARE(f.scalar(QStringLiteral("select In_DbVersion from innstill")).toDouble(), 400.0);
        // Step 401 ran before the failure and is undone with it.
        QVERIFY(!f.scalar(QStringLiteral("select exists (select 1 from information_schema.columns "
                                         "where table_name = 'innstill' and column_name = "
                                         "'in_mamut_bilagsnr_type')"))
                     .toBool());
        // The notice must come down on the failing path too, or it would stay on the screen after
        // the error.
        QCOMPARE(view.calls, (QStringList{QStringLiteral("show"), QStringLiteral("hide")}));
    }

    void newerDatabaseIsRefusedBeforeTheLoginScripts_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Ja: programoppdatering") << true;
        QTest::newRow("Nei: programmet avsluttes") << false;
    }
    void newerDatabaseIsRefusedBeforeTheLoginScripts()
    {
        QFETCH(bool, yes);
        SchemaFixture f;
        // Derived from TargetVersion, so that the database is still one version ahead when new
        // steps are added.
        const int newer = TDatabaseUpgrade::TargetVersion + 1;
        f.exec(QStringLiteral(
                   "update innstill set In_DbVersion = %1; "
                   "insert into link (li_url, li_friendlyname, li_sortorder) values ('x', 'y', null)")
                   .arg(newer));
        ScriptedPrompt prompt;
        // The answers are used in the order they are queued: Ok for the notice about the newer
        // version, then Yes or No for the question about updating.
        prompt.answer(platform::Button::Ok);
        prompt.answer(yes ? platform::Button::Yes : platform::Button::No);
        TDatabaseUpgrade up(*f.dm, nullptr);
        up.UpgradeDatabase();
        QCOMPARE(prompt.texts(), (QStringList{kNewerText, kAskText}));
        // UpgradeDatabase returns normally here, so the caller must look at these two flags to
        // learn that it may not go on. Exactly one of them is set: Yes asks for the download, No
        // asks for the program to end.
        QCOMPARE(up.AskForDownload, yes);
        QCOMPARE(up.TerminateRequested, !yes);
        QVERIFY(up.StepsRun().isEmpty());
        // The higher version must be left as it is. Writing this program's own number over it
        // would make the newer program run its steps a second time.
        QCOMPARE(f.scalar(QStringLiteral("select In_DbVersion from innstill")).toDouble(), double(newer));
        // The newer program's every-login scripts are not this program's to run.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from link where li_sortorder is null"))
                     .toInt(),
                 1);
    }

    void databaseWithoutSettingsRowIsRefused()
    {
        SchemaFixture f;
        // With no row there is no version to start from. Treating that as version 0 would run the
        // steps from 33 on over a schema that already has them.
        f.exec(QStringLiteral("delete from innstill"));
        // Counted before the attempt, so that the comparison below shows whether a table was made
        // or dropped on the way to the error.
        const int tables =
            f.scalar(QStringLiteral("select count(*) from pg_tables where schemaname = 'public'"))
                .toInt();
        ScriptedPrompt prompt;
        TDatabaseUpgrade up(*f.dm, nullptr);
        // Passes only if a platform::Error comes out; a normal return or an exception of another
        // type fails.
        QVERIFY_THROWS_EXCEPTION(platform::Error, up.UpgradeDatabase());
        QVERIFY(up.StepsRun().isEmpty());
        QCOMPARE(
            f.scalar(QStringLiteral("select count(*) from pg_tables where schemaname = 'public'"))
                .toInt(),
            tables);
        // The refusal must not repair the table by adding a row either, as a made-up version would
        // let the next start pass.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from innstill")).toInt(), 0);
    }

    void importPathsFromTheProgramFolder_data()
    {
        QTest::addColumn<bool>("dekk");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("lokale");
        QTest::addColumn<QString>("sentrale");
        // The apostrophe is there on purpose: a path pasted straight into the SQL text would end
        // the literal at that point and break the statement.
        const QString p = QStringLiteral("C:\\Molvex's\\");
        QTest::newRow("standard, tom") << false << QString() << p << p;
        QTest::newRow("standard, blank tekst") << false << QStringLiteral("") << p << p;
        QTest::newRow("standard, satt")
            << false << QStringLiteral("X:\\") << QStringLiteral("X:\\") << QStringLiteral("X:\\");
        // With DekkInstalled the local path gets the importfiler folder below the program folder,
        // while the central path is the program folder itself. In the standard case both are the
        // same.
        QTest::newRow("dekk, tom") << true << QString() << p + QStringLiteral("importfiler\\") << p;
        QTest::newRow("dekk, blank tekst")
            << true << QStringLiteral("") << QString("") << QString("");
    }
    void importPathsFromTheProgramFolder()
    {
        QFETCH(bool, dekk);
        QFETCH(QString, before);
        QFETCH(QString, lokale);
        QFETCH(QString, sentrale);
        SchemaFixture f;
        // isNull decides here and not isEmpty, so that a column without a value and a column with
        // a blank text remain two separate cases. The null carries the type QString so that the
        // driver knows what it is binding.
        f.c().exec(QStringLiteral(
                       "update innstill set IN_STI_LOKALE_VARER = :v, IN_STI_SENTRALE_VARER = :v"),
                   {{QStringLiteral("v"), before.isNull() ? QVariant(QMetaType(QMetaType::QString))
                                                          : QVariant(before)}});
        ScriptedPrompt prompt;
        TDatabaseUpgrade up(*f.dm, nullptr);
        // Both settings are public members that UpgradeDatabase works from, so they have to be set
        // before the call.
        up.DekkInstalled = dekk;
        up.ProgramFolder = QStringLiteral("C:\\Molvex's\\");
        up.UpgradeDatabase();
        QCOMPARE(f.scalar(QStringLiteral("select IN_STI_LOKALE_VARER from innstill")).toString(),
                 lokale);
        QCOMPARE(f.scalar(QStringLiteral("select IN_STI_SENTRALE_VARER from innstill")).toString(),
                 sentrale);
        QVERIFY(prompt.texts().isEmpty());
    }

    void standardShopGetsItsFeeArticles()
    {
        SchemaFixture f;
        // Two departments and two suppliers give the counts below something to show. Supplier 3 is
        // inserted after supplier 7, so taking the first one entered and taking the lowest number
        // give different results.
        f.exec(QStringLiteral(
            "insert into kunde (ku_id, ku_navn) values (501, 'Avd 1'), (502, 'Avd 2'); "
            "insert into avdeling (av_ku_id, av_id) values (501, 1), (502, 2); "
            "insert into leverandor (le_id, le_navn) values (7, 'B'), (3, 'A')"));
        ScriptedPrompt prompt;
        // The second run meets the articles of the first. The counts below are those of a single
        // run, so the fee script must not add a row twice.
        for (int run = 0; run < 2; ++run) {
            TDatabaseUpgrade up(*f.dm, nullptr);
            up.StandardInstalled = true;
            up.UpgradeDatabase();
        }
        QCOMPARE(
            f.scalar(QStringLiteral("select vg_navn from varegruppe where vg_id = 70")).toString(),
            QStringLiteral("AVGIFTER"));
        QCOMPARE(
            f.scalar(QStringLiteral(
                         "select count(*) from vare where va_vg_id = 70 and va_id like 'AVG-%'"))
                .toInt(),
            29);
        QCOMPARE(
            f.scalar(QStringLiteral("select va_navn from vare where va_id = 'AVG-Å'")).toString(),
            QStringLiteral("ADR 1300-3,31C 4"));
        // Reads as the number of different suppliers, a colon and the lowest supplier number: 1:3
        // says that the fee articles share supplier 3.
        QCOMPARE(f.scalar(QStringLiteral("select count(distinct va_le_id) || ':' || min(va_le_id) "
                                         "from vare where va_vg_id = 70"))
                     .toString(),
                 QStringLiteral("1:3"));
        // The 29 articles times the two departments give 58 stock rows; a second set from the
        // second run would give 116.
        QCOMPARE(
            f.scalar(QStringLiteral("select count(*) from beholdning where bh_va_id like 'AVG-%'"))
                .toInt(),
            58);
        QVERIFY(prompt.texts().isEmpty());
    }

    void centrallyManagedShopRunsOnlyItsScript_data()
    {
        // An empty ikKuId is bound as null further down, which leaves only two of the three
        // central settings filled. That is not enough for the shop to count as centrally managed.
        QTest::addColumn<QString>("ikKuId");
        QTest::addColumn<bool>("central");
        QTest::newRow("alle tre satt") << QStringLiteral("17") << true;
        QTest::newRow("bare to satt") << QString() << false;
    }
    void centrallyManagedShopRunsOnlyItsScript()
    {
        QFETCH(QString, ikKuId);
        QFETCH(bool, central);
        SchemaFixture f;
        // The server name has blanks around it and still counts as set. In_StdCard is set here as
        // well, since the payment form restored below takes its account from it.
        f.c().exec(
            QStringLiteral(
                "update innstill set IN_SENTRAL_SERVER = ' hk ', IN_SENTRAL_DATABASE = 'Ulmaro', "
                "IN_SENTRAL_IK_KU_ID = :k, In_StdCard = '1920'"),
            {{QStringLiteral("k"),
              ikKuId.isEmpty() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(ikKuId.toInt())}});
        f.exec(QStringLiteral(
            "delete from betalingsform where bf_id = 100; "
            "insert into link (li_url, li_friendlyname, li_sortorder) values ('x', 'y', null)"));
        ScriptedPrompt prompt;
        TDatabaseUpgrade up(*f.dm, nullptr);
        up.UpgradeDatabase();
        // Form 100 comes back in both data rows, so a centrally managed shop gets it too. A null
        // in one of the three columns would make the joined text null and fail the comparison.
        QCOMPARE(f.scalar(QStringLiteral("select bf_navn || '/' || bf_konto || '/' || "
                                         "bf_konto_tekst from betalingsform where bf_id = 100"))
                     .toString(),
                 QStringLiteral("Vipps/1920/Vipps"));
        // This is where the two cases part: the unsorted link is left alone in the centrally
        // managed shop, which skips the ordinary login scripts, and is numbered in the other.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from link where li_sortorder is null"))
                     .toInt(),
                 central ? 1 : 0);
    }

    void everyLoginFillsTheReminderTemplate_data()
    {
        // The ending of the template depends on two settings. A filled IN_SMSPrefix is used as the
        // greeting; otherwise it is Hilsen followed by IN_NAVN. With hideRef 1, the part from v/
        // with the ANSATT placeholder is left out.
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("hideRef");
        QTest::addColumn<QString>("expected");
        const QString head =
            QStringLiteral("Vi minner om din timeavtale <FOR_REGNR> hos oss <TIDSPUNKT>. ");
        QTest::newRow("med suffiks") << QStringLiteral("Mvh Dekk AS") << 0
                                     << head + QStringLiteral("Mvh Dekk AS v/<ANSATT>");
        QTest::newRow("uten suffiks")
            << QString() << 0 << head + QStringLiteral("Hilsen Verkstedet v/<ANSATT>");
        QTest::newRow("skjult referanse")
            << QString() << 1 << head + QStringLiteral("Hilsen Verkstedet");
    }
    void everyLoginFillsTheReminderTemplate()
    {
        QFETCH(QString, prefix);
        QFETCH(int, hideRef);
        QFETCH(QString, expected);
        SchemaFixture f;
        // IN_AUTO_SMS_TEKST is set to null so that there is a template to fill in. The version is
        // not lowered, so the text has to come from the login scripts and not from a step.
        f.c().exec(
            QStringLiteral("update innstill set IN_AUTO_SMS_TEKST = null, IN_NAVN = 'Verkstedet', "
                           "IN_SMSPrefix = :p, IN_SMS_SKJULREFERANSE = :h"),
            {{QStringLiteral("p"),
              prefix.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(prefix)},
             {QStringLiteral("h"), hideRef}});
        ScriptedPrompt prompt;
        TDatabaseUpgrade up(*f.dm, nullptr);
        up.UpgradeDatabase();
        QCOMPARE(f.scalar(QStringLiteral("select IN_AUTO_SMS_TEKST from innstill")).toString(),
                 expected);
    }

    void everyLoginRepairsTheData()
    {
        SchemaFixture f;
        // Sets up one fault for each repair checked below. The customer columns are cleared before
        // customer 500 is added, so 500 keeps what its insert gave it, and the order flag is
        // cleared after the three orders are in. Emptying salgskonto makes the accounts found
        // afterwards the work of the login scripts.
        f.exec(QStringLiteral(
            "insert into kunde (ku_id, ku_navn) values (1, 'A'); "
            "update kunde set ku_stopp_purring = null, ku_status = null; "
            "insert into kunde (ku_id, ku_navn) values (500, 'Avd'); "
            "insert into leverandor (le_id, le_navn) values (40, 'Gs Bildeler Oslo'), (41, 'GS "
            "BILDELER AS'); "
            "insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status) values "
            "  (1, 500, now(), 7), (2, 500, now(), 4), (3, 500, now(), 2); "
            "update ordre set or_internfaktura = null; "
            "insert into varegruppe (vg_id, vg_navn, vg_salgskonto, vg_salgskonto_fritt) values "
            "  (1, 'a', '3000', '3100'), (2, 'b', '3100', ''), (3, 'c', '3000', null); "
            "update innstill set in_mvasats = 25, In_StdAccountSalesVat = '3000', "
            "In_StdDesRounding = '7990'; "
            "delete from salgskonto"));
        ScriptedPrompt prompt;
        TDatabaseUpgrade up(*f.dm, nullptr);
        up.UpgradeDatabase();
        QCOMPARE(
            f.scalar(QStringLiteral(
                         "select ku_stopp_purring || '/' || ku_status from kunde where ku_id = 1"))
                .toString(),
            QStringLiteral("0/1"));
        // The flag follows the order's status: status 7 gives 1, status 4 gives 0, and status 2 is
        // left null, shown as a dash.
        QCOMPARE(f.scalar(QStringLiteral(
                              "select string_agg(or_id || ':' || coalesce(or_internfaktura::text, "
                              "'-'), ',' order by or_id) from ordre"))
                     .toString(),
                 QStringLiteral("1:1,2:0,3:-"));
        // Both suppliers begin with the wanted name, but 40 spells it Gs, so it is found only if
        // case is ignored. Of the two, the lower number is the one linked.
        QCOMPARE(f.scalar(QStringLiteral("select adl_le_id || '/' || adl_molvex_le_id from "
                                         "autodata_leverandor where adl_navn = 'GS Bildeler'"))
                     .toString(),
                 QStringLiteral("2999/40"));
        // The accounts come from the product groups and the settings, one row per number. 3000 is
        // used by two groups and is listed once, with the 25 percent from in_mvasats. 3100 is the
        // free account of group 1 and the ordinary account of group 2, and the free one wins, with
        // 0 percent. 7990 comes from In_StdDesRounding, and the null free account of group 3 gives
        // no row.
        QCOMPARE(f.scalar(QStringLiteral("select string_agg(sk_konto || ' ' || sk_navn || ' ' || "
                                         "sk_vatpercent, ', ' order by sk_konto) from salgskonto"))
                     .toString(),
                 QStringLiteral("3000 Salg 25, 3100 Salg fritt 0, 7990 Øreavrunding 0"));
        QVERIFY(!f.scalar(QStringLiteral(
                              "select exists (select 1 from pg_trigger where tgname = 'i_vare')"))
                     .toBool());
        QVERIFY(prompt.texts().isEmpty());
    }

    void newSearchEngineFlagFollowsTheSettings()
    {
        SchemaFixture f;
        ScriptedPrompt prompt;
        f.exec(QStringLiteral("update innstill set in_use_tecdoc = 1"));
        TDatabaseUpgrade up(*f.dm, nullptr);
        up.UpgradeDatabase();
        // The flag is read from the data module and not from the upgrade object, so it is still
        // there for the program once the upgrade object is gone.
        QVERIFY(f.dm->bNewSearchEngineRomnes);
    }
};

// Supplies main() with an application object and runs the test slots. The moc file has to be
// included after the class, because a class with Q_OBJECT that is declared in a source file has no
// header for its generated code to include.
QTEST_MAIN(tst_Upgrade)
#include "tst_upgrade.moc"
