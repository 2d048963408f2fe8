// The article search on a shop of 1,000,000 articles with stock in three departments:
// the three commonest searches (number prefix, name words, tyre dimension) through the
// search window's own statement, each beside the bare best-indexed query for the same
// first screen of rows. Runs against the test cluster (MOLVEX_TEST_PGSOCKET) with the
// template built. The generated shop (database bench_varesok_1m, a few minutes to make)
// is kept for the next run; MOLVEX_BENCH_FRESH=1 makes it again from the template.
#include "articles/frmVareSok.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "scriptedprompt.h"
#include "testdatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>

namespace {

using testsupport::TestDatabase;

constexpr int kScreen = 200; // rows of the first packet the grid shows

platform::Connection *g_shop = nullptr;
const QString kShop = QStringLiteral("bench_varesok_1m");

// 1,000,000 articles: a three-letter number prefix and a running number, a name of one
// of ten kinds and twenty makes, every fifth a tyre of one of 1,530 dimensions; stock
// rows in three departments, most of them with a quantity.
void generate(platform::Connection &c)
{
    c.execScript(QStringLiteral(
        "SET session_replication_role = replica;"
        "INSERT INTO kunde (ku_id, ku_navn) SELECT 9000 + d, 'Avdeling ' || d"
        "  FROM generate_series(1, 3) d ON CONFLICT DO NOTHING;"
        "DELETE FROM avdeling;"
        "INSERT INTO avdeling (av_ku_id, av_id, av_aktiv) SELECT 9000 + d, d, 1"
        "  FROM generate_series(1, 3) d;"
        "INSERT INTO leverandor (le_id, le_navn, le_skjul) SELECT 9000 + l, 'LEVERANDØR ' || l, 0"
        "  FROM generate_series(1, 20) l ON CONFLICT DO NOTHING;"
        "INSERT INTO varegruppe (vg_id, vg_navn, vg_skjul) SELECT 9000 + g, 'GRUPPE ' || g, 0"
        "  FROM generate_series(1, 50) g ON CONFLICT DO NOTHING;"
        "INSERT INTO vare (va_id, va_id2, va_navn, va_prisinn, va_prisut, va_lagerstyres,"
        "  va_aktiv, va_mvakode, va_le_id, va_vg_id)"
        " SELECT chr(65 + i % 26) || chr(65 + (i / 26) % 26) || chr(65 + (i / 676) % 26)"
        "  || lpad(i::text, 7, '0'), NULL,"
        "  CASE WHEN i % 5 = 0 THEN (155 + 10 * (i / 5 % 17)) || '/' || (35 + 5 * (i / 85 % 10))"
        "   || 'R' || (13 + i / 850 % 9) || ' ' || (ARRAY['NOKIAN','MICHELIN','CONTINENTAL',"
        "   'PIRELLI'])[1 + i % 4] || ' ' || i"
        "  ELSE (ARRAY['BREMSEKLOSS','OLJEFILTER','LUFTFILTER','TENNPLUGG','VISKERBLAD',"
        "   'LYSPÆRE','BATTERI','REIM','STØTDEMPER','BREMSESKIVE'])[1 + (i / 7) % 10] || ' '"
        "   || (ARRAY['BOSCH','VALEO','MANN','NGK','BREMBO','SACHS','GATES','VARTA','FEBI',"
        "   'SKF','ATE','TRW','MAHLE','HELLA','DENSO','KYB','LEMFORDER','MEYLE','BILSTEIN',"
        "   'CHAMPION'])[1 + (i / 3) % 20] || ' ' || i END,"
        "  100, 200, 1, 1, 1, 9001 + i % 20, 9001 + (i / 11) % 50"
        " FROM generate_series(1, 1000000) i;"
        "INSERT INTO dekk (de_va_id, de_dimensjon, de_pris, de_plyrating, de_bredde, de_profil,"
        "  de_hoyde, de_pigg, de_vinter, de_sommer)"
        " SELECT chr(65 + i % 26) || chr(65 + (i / 26) % 26) || chr(65 + (i / 676) % 26)"
        "  || lpad(i::text, 7, '0'), '', 0, 0, 155 + 10 * (i / 5 % 17), 35 + 5 * (i / 85 % 10),"
        "  13 + i / 850 % 9, 0, i % 2, 1 - i % 2"
        " FROM generate_series(5, 1000000, 5) i;"
        "INSERT INTO beholdning (bh_va_id, bh_av_ku_id, bh_antall)"
        " SELECT va_id, 9000 + d, (hashtext(va_id::text || d) & 7) FROM vare"
        "  CROSS JOIN generate_series(1, 3) d;"
        "SET session_replication_role = origin;"
        "ANALYZE;"));
}

// The window with its criteria; each iteration searches once and reads the first packet.
void searchThroughWindow(benchmark::State &state,
                         const QList<QPair<const char *, const char *>> &criteria,
                         bool supplierMarks = false)
{
    testsupport::ScriptedPrompt prompt;
    TfrmVareSok dlg;
    dlg.setConnection(&*g_shop);
    for (const auto &[name, value] : criteria) {
        QObject *o = dlg.findChild<QObject *>(QString::fromLatin1(name));
        if (auto *e = qobject_cast<QLineEdit *>(o))
            e->setText(QString::fromUtf8(value));
        else if (auto *b = qobject_cast<QCheckBox *>(o))
            b->setChecked(true);
    }
    // The column "Lev., Beh." as the grid draws it: every row of the first packet asks
    // whether its supplier (one of twenty) is among the integrated ones.
    const QSet<int> integrated{9003, 9011, 9100};
    if (supplierMarks)
        TfrmVareSok::IsIntegratedSupplier = [&integrated](int leId) {
            return integrated.contains(leId);
        };
    int rows = 0;
    int marked = 0;
    for (auto _ : state) {
        dlg.bbtnOK()->setText(QStringLiteral("&Søk"));
        dlg.Search();
        rows = dlg.qryFind->recordCount();
        if (supplierMarks) {
            platform::Field &lbeh = dlg.qryFind->fieldByName(QStringLiteral("LBeh"));
            marked = 0;
            for (int row = 0; row < dlg.qryFind->rowCount(); ++row)
                marked += dlg.qryFind->valueAt(row, lbeh).toBool() ? 1 : 0;
        }
    }
    TfrmVareSok::IsIntegratedSupplier = nullptr;
    if (supplierMarks)
        state.counters["marked"] = marked;
    if (!prompt.texts().isEmpty())
        state.SkipWithError(qPrintable(prompt.texts().join('\n')));
    state.counters["rows"] = rows;
}

// The window's own statement and parameters as its query builder makes them, sent as its
// reader sends its first packet (a cursor for the first page, in a transaction of its
// own) on the open connection: the first packet without the window's own costs (the
// dialog, the data set, the grid).
void searchOwnSql(benchmark::State &state, const QList<QPair<const char *, const char *>> &criteria)
{
    testsupport::ScriptedPrompt prompt;
    TfrmVareSok dlg;
    dlg.setConnection(g_shop);
    for (const auto &[name, value] : criteria) {
        QObject *o = dlg.findChild<QObject *>(QString::fromLatin1(name));
        if (auto *e = qobject_cast<QLineEdit *>(o))
            e->setText(QString::fromUtf8(value));
        else if (auto *b = qobject_cast<QCheckBox *>(o))
            b->setChecked(true);
    }
    dlg.PrepareSql();
    platform::Query &q = *dlg.qryFind;
    q.setSlot(QStringLiteral("packetafter"), QString());
    q.setSlot(QStringLiteral("packetlimit"), QStringLiteral("LIMIT %1").arg(kScreen));
    QStringList names;
    const QByteArray sql = "DECLARE bench_packets NO SCROLL CURSOR FOR\n" +
                           platform::positionalSql(q.expandedSql(), &names).toUtf8();
    std::vector<QByteArray> text;
    std::vector<const char *> values;
    for (const QString &n : names) {
        const QVariant v = platform::bindable(q.param(n));
        text.push_back(v.isNull() ? QByteArray() : v.toString().toUtf8());
    }
    for (size_t i = 0; i < text.size(); ++i)
        values.push_back(platform::bindable(q.param(names[int(i)])).isNull() ? nullptr
                                                                             : text[i].constData());
    PGconn *conn = g_shop->nativeHandle();
    auto run = [&](PGresult *r, ExecStatusType expected) {
        const bool ok = r && PQresultStatus(r) == expected;
        const int n = ok && expected == PGRES_TUPLES_OK ? PQntuples(r) : 0;
        if (!ok)
            state.SkipWithError(r ? PQresultErrorMessage(r) : PQerrorMessage(conn));
        PQclear(r);
        return n;
    };
    int rows = 0;
    for (auto _ : state) {
        run(PQexec(conn, "BEGIN"), PGRES_COMMAND_OK);
        run(PQexecParams(conn, sql.constData(), int(values.size()), nullptr, values.data(), nullptr,
                         nullptr, 0),
            PGRES_COMMAND_OK);
        rows = run(PQexec(conn, "FETCH FORWARD 200 FROM bench_packets"), PGRES_TUPLES_OK);
        run(PQexec(conn, "COMMIT"), PGRES_COMMAND_OK);
    }
    state.counters["rows"] = rows;
}

// The bare query: the same first screen of article and department rows by the best index,
// in the window's order (lower-case number) and with stock rows joined on the lower-case
// number, as the indexes hold it.
void bare(benchmark::State &state, const QString &sql, const QVariantMap &params)
{
    platform::Connection &c = *g_shop;
    int rows = 0;
    for (auto _ : state) {
        QSqlQuery q = c.exec(sql, params);
        rows = 0;
        while (rows < kScreen && q.next())
            ++rows;
    }
    state.counters["rows"] = rows;
}

const QString kBareJoin =
    QStringLiteral("SELECT v.va_id, v.va_navn, b.bh_av_ku_id, b.bh_antall FROM vare v"
                   " JOIN beholdning b ON lower(b.bh_va_id::text) = lower(v.va_id::text) WHERE ");

void BM_Search_NumberPrefix(benchmark::State &state)
{
    searchThroughWindow(state, {{"edVarenummer", "KQ"}});
}
// The same search with the supplier marks of every row of its first packet.
void BM_Search_NumberPrefix_SupplierMarks(benchmark::State &state)
{
    searchThroughWindow(state, {{"edVarenummer", "KQ"}}, true);
}
void BM_SearchSql_NumberPrefix(benchmark::State &state)
{
    searchOwnSql(state, {{"edVarenummer", "KQ"}});
}
void BM_Bare_NumberPrefix(benchmark::State &state)
{
    bare(state,
         kBareJoin + QStringLiteral("lower(v.va_id::text) LIKE lower(:nr)"
                                    " ORDER BY lower(v.va_id::text) LIMIT 200"),
         {{QStringLiteral("nr"), QStringLiteral("KQ%")}});
}
void BM_Search_NameWords(benchmark::State &state)
{
    searchThroughWindow(state, {{"edVarenavn", "BREMSEKLOSS BOSCH"}});
}
void BM_SearchSql_NameWords(benchmark::State &state)
{
    searchOwnSql(state, {{"edVarenavn", "BREMSEKLOSS BOSCH"}});
}
void BM_Bare_NameWords(benchmark::State &state)
{
    bare(state,
         kBareJoin + QStringLiteral("lower(v.va_navn::text) LIKE lower(:navn)"
                                    " ORDER BY lower(v.va_id::text) LIMIT 200"),
         {{QStringLiteral("navn"), QStringLiteral("BREMSEKLOSS BOSCH%")}});
}
void BM_Search_TyreDimension(benchmark::State &state)
{
    searchThroughWindow(state, {{"edBredde", "205"}, {"edProfil", "55"}, {"edHoyde", "16"}});
}
void BM_SearchSql_TyreDimension(benchmark::State &state)
{
    searchOwnSql(state, {{"edBredde", "205"}, {"edProfil", "55"}, {"edHoyde", "16"}});
}
void BM_Bare_TyreDimension(benchmark::State &state)
{
    bare(state,
         QStringLiteral("SELECT v.va_id, v.va_navn, b.bh_av_ku_id, b.bh_antall FROM dekk"
                        " JOIN vare v ON lower(v.va_id::text) = lower(de_va_id::text)"
                        " JOIN beholdning b ON lower(b.bh_va_id::text) = lower(v.va_id::text)"
                        " WHERE de_bredde = 205 AND de_profil = 55 AND de_hoyde = 16"
                        " ORDER BY lower(v.va_id::text) LIMIT 200"),
         {});
}

// The dimension also as free text in the name (the slower search the window warns of).
void BM_Search_TyreDimensionInName(benchmark::State &state)
{
    searchThroughWindow(state, {{"edBredde", "205"},
                                {"edProfil", "55"},
                                {"edHoyde", "16"},
                                {"cbSokFritekstVarenavn", "1"}});
}
void BM_SearchSql_TyreDimensionInName(benchmark::State &state)
{
    searchOwnSql(state, {{"edBredde", "205"},
                         {"edProfil", "55"},
                         {"edHoyde", "16"},
                         {"cbSokFritekstVarenavn", "1"}});
}
void BM_Bare_TyreDimensionInName(benchmark::State &state)
{
    bare(state,
         kBareJoin + QStringLiteral("lower(replace(v.va_navn::text, ' ', '')) LIKE '%205%55_16%'"
                                    " ORDER BY lower(v.va_id::text) LIMIT 200"),
         {});
}

// What a search paid before its statement when the window's reader signed in again for
// every search whose rows were not all read; it now signs in once per window.
void BM_OpenPacketConnection(benchmark::State &state)
{
    for (auto _ : state) {
        platform::Connection c(QStringLiteral("bench-varesok-packets"));
        c.setParameters(g_shop->parameters());
        c.open();
        c.close();
    }
}

// A clerk searches again and again in one window: each case runs long enough that its
// first search (the statement planned and the pages read from disk once) does not stand
// for the rest.
constexpr double kSteady = 2.0;

BENCHMARK(BM_OpenPacketConnection)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Search_NumberPrefix)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kSteady);
BENCHMARK(BM_Search_NumberPrefix_SupplierMarks)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(kSteady);
BENCHMARK(BM_SearchSql_NumberPrefix)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(kSteady);
BENCHMARK(BM_Bare_NumberPrefix)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kSteady);
BENCHMARK(BM_Search_NameWords)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kSteady);
BENCHMARK(BM_SearchSql_NameWords)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kSteady);
BENCHMARK(BM_Bare_NameWords)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kSteady);
BENCHMARK(BM_Search_TyreDimension)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kSteady);
BENCHMARK(BM_SearchSql_TyreDimension)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(kSteady);
BENCHMARK(BM_Bare_TyreDimension)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kSteady);
BENCHMARK(BM_Search_TyreDimensionInName)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(kSteady);
BENCHMARK(BM_SearchSql_TyreDimensionInName)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(kSteady);
BENCHMARK(BM_Bare_TyreDimensionInName)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(kSteady);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        auto admin = TestDatabase::admin(QStringLiteral("bench-varesok-admin"));
        const bool fresh = qEnvironmentVariableIntValue("MOLVEX_BENCH_FRESH") == 1;
        const bool exists =
            admin
                ->scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = :d"),
                         {{QStringLiteral("d"), kShop}})
                .toInt() > 0;
        if (fresh || !exists) {
            admin->execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kShop));
            admin->execScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2")
                                  .arg(kShop, TestDatabase::templateName()));
        }
        platform::Connection shop(QStringLiteral("bench-varesok-shop"));
        platform::ConnectionParameters p;
        p.host = TestDatabase::socketDir();
        p.database = kShop;
        shop.setParameters(p);
        shop.open();
        if (fresh || !exists)
            generate(shop);
        g_shop = &shop;
        benchmark::RunSpecifiedBenchmarks();
        g_shop = nullptr;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "the benchmark's shop failed: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
