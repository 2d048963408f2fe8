// The supplier file import with 500,000-line files in windows-1252: the loader (read,
// decode, check every line, stream by COPY) of a price file (PRISIMPORT_NY) and an article
// file (VAREIMPORT), each beside a plain COPY of the same rows into the same table, and
// the new price file's merge into 500,000 articles beside a bare UPDATE … FROM. Runs
// against the test cluster with the template built, in a database of its own.
#include "articles/RomnesImport.h"
#include "articles/RomnesImportFormat.h"
#include "articles/RomnesImportLoader.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "testdatabase.h"

#include <QApplication>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sys/resource.h>

namespace {

using RomnesImportFormat::Linjetype;
// Times loading supplier files and merging their prices, with plain PostgreSQL statements as
// yardsticks. main first writes an import file and a COPY twin for each line type, then fills a
// shop whose article numbers, groups and supplier name match those files. load and plainCopy empty
// the target table before each round and send it the same rows by two routes. priceMerge instead
// loads the price file once and rolls each round back, so every round meets the same articles. The
// benchmarks reach the database and the directory through g_db and g_dir, which main sets before
// they run.
constexpr int kRows = 500000;

testsupport::TestDatabase *g_db = nullptr;
QTemporaryDir *g_dir = nullptr;

// The name for the import file; its COPY twin is the same path with .copy added, in makeFiles and
// plainCopy alike.
QString file(Linjetype t)
{
    return g_dir->filePath(t == Linjetype::PrisimportNy ? "priser.txt" : "varer.txt");
}

// The file in windows-1252, and the same rows as COPY's text, for the yardstick.
void makeFiles()
{
    // In windows-1252 the letter Ø is one byte, in the UTF-8 of the twin file it is two, so the
    // loader has real decoding to do while the plain COPY has none.
    QStringEncoder enc("windows-1252");
    for (Linjetype t : {Linjetype::PrisimportNy, Linjetype::Vareimport}) {
        QFile f(file(t));
        f.open(QIODevice::WriteOnly);
        QFile plain(file(t) + ".copy");
        plain.open(QIODevice::WriteOnly);
        QString buf, pbuf;
        for (int i = 1; i <= kRows; ++i) {
            QString line;
            if (t == Linjetype::PrisimportNy)
                line = QStringLiteral("PRISFIL;LEVERANDØR AS;V%1;%2.50").arg(i).arg(i % 9000);
            else
                line = QStringLiteral("V%1;GRUPPE %2;LEVERANDØR AS;BREMSEKLOSS FORAN ØKONOMI %1;"
                                      "%3.25;%4.90;0;0;STK;1;Passer de fleste;0;")
                           .arg(i)
                           .arg(i % 50)
                           .arg(i % 5000)
                           .arg(i % 9000);
            buf += line + QStringLiteral("\r\n");
            pbuf += line + QLatin1Char('\n');
            // Both buffers are flushed together at about a million characters. Testing buf is
            // enough, because its lines are one character longer than those in pbuf.
            if (buf.size() > (1 << 20)) {
                f.write(enc.encode(buf));
                plain.write(pbuf.toUtf8());
                buf.clear();
                pbuf.clear();
            }
        }
        // Writes what the last flush left behind; without this the end of each file would be lost.
        f.write(enc.encode(buf));
        plain.write(pbuf.toUtf8());
    }
}

// The peak memory of the process so far, in kilobytes on Linux. It never falls, so a difference of
// two readings shows growth beyond the earlier peak, and 0 when a run stays below it.
long maxRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void load(benchmark::State &state, Linjetype t)
{
    platform::Connection &c = g_db->connection();
    const QString table = RomnesImportFormat::Tabell(t);
    // The columns are read once, outside the timed loop, here and in plainCopy, so neither side
    // pays for the lookup.
    const auto cols = RomnesImportLoader::LesKolonner(c, table, RomnesImportFormat::Kolonner(t));
    const long before = maxRssKb();
    for (auto _ : state) {
        state.PauseTiming();
        c.execScript(QStringLiteral("TRUNCATE ") + table);
        state.ResumeTiming();
        QFile f(file(t));
        f.open(QIODevice::ReadOnly);
        // A decoder keeps state between calls, so each round starts with a new one.
        QStringDecoder d("windows-1252");
        const qint64 n = RomnesImportLoader::LastFil(c, f, file(t), table, cols, d);
        if (n != kRows)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["rss_growth_kb"] = double(maxRssKb() - before);
}

void plainCopy(benchmark::State &state, Linjetype t)
{
    platform::Connection &c = g_db->connection();
    const QString table = RomnesImportFormat::Tabell(t);
    const auto cols = RomnesImportLoader::LesKolonner(c, table, RomnesImportFormat::Kolonner(t));
    const QByteArray sql = RomnesImportLoader::CopySql(table, cols).toUtf8();
    PGconn *pg = c.nativeHandle();
    for (auto _ : state) {
        state.PauseTiming();
        c.execScript(QStringLiteral("TRUNCATE ") + table);
        state.ResumeTiming();
        QFile f(file(t) + ".copy");
        f.open(QIODevice::ReadOnly);
        // Puts the connection in COPY mode; from here until the results are drained it accepts
        // nothing but COPY data.
        PGresult *r = PQexec(pg, sql.constData());
        PQclear(r);
        QByteArray chunk;
        // The chunks are cut at 1 MiB without regard to line ends, which the COPY protocol allows.
        while (!(chunk = f.read(1 << 20)).isEmpty())
            PQputCopyData(pg, chunk.constData(), int(chunk.size()));
        PQputCopyEnd(pg, nullptr);
        // libpq needs the results read until null before the connection takes another command,
        // such as the TRUNCATE of the next round.
        while ((r = PQgetResult(pg)) != nullptr)
            PQclear(r);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Load_PrisimportNy(benchmark::State &s) { load(s, Linjetype::PrisimportNy); }
void BM_PlainCopy_PrisimportNy(benchmark::State &s) { plainCopy(s, Linjetype::PrisimportNy); }
void BM_Load_Vareimport(benchmark::State &s) { load(s, Linjetype::Vareimport); }
void BM_PlainCopy_Vareimport(benchmark::State &s) { plainCopy(s, Linjetype::Vareimport); }

// The batch of the main merge that begins with `marker`, and the helpers' batch.
QString batch(const QString &marker)
{
    const QStringList b =
        TMaindatamodule::SplitSqlBatches(TRomnesImportKjoring::Skript(QStringLiteral("lbOppdater")));
    // The marker may stand anywhere in a batch, and the first batch holding it is returned; with
    // no match the result is an empty string.
    for (const QString &s : b)
        if (s.contains(marker))
            return s;
    return {};
}

void priceMerge(benchmark::State &state, bool bare)
{
    platform::Connection &c = g_db->connection();
    c.execScript(QStringLiteral("TRUNCATE prisimport_ny"));
    {
        QFile f(file(Linjetype::PrisimportNy));
        f.open(QIODevice::ReadOnly);
        QStringDecoder d("windows-1252");
        const auto cols = RomnesImportLoader::LesKolonner(
            c, "prisimport_ny", RomnesImportFormat::Kolonner(Linjetype::PrisimportNy));
        RomnesImportLoader::LastFil(c, f, "priser.txt", "prisimport_ny", cols, d);
        c.execScript("ANALYZE prisimport_ny");
    }
    // What is created in pg_temp belongs to the session, so the step has to run on this same
    // connection.
    c.execScript(batch(QStringLiteral("CREATE OR REPLACE FUNCTION pg_temp.mvx_tall")));
    const QString step = batch(QStringLiteral("-- 25."));
    // An error set before the loop keeps the loop from running at all, for the bare variant too.
    if (step.isEmpty())
        state.SkipWithError("no step 25");
    // The factors 1.2 and 0.9 are those generateShop gives its groups. V1, with file price 1.50,
    // gets 1.80 as va_prisut and 1.35 as va_prisinn.
    const QString bareSql = QStringLiteral(
        "UPDATE vare v SET va_prisut = p.pri2_pris * 1.2, va_prisinn = p.pri2_pris * 0.9,"
        " va_stdpris = p.pri2_pris, va_stdpris_ut = p.pri2_pris"
        " FROM prisimport_ny p WHERE v.va_id = p.pri2_va_id");
    for (auto _ : state) {
        c.execScript(QStringLiteral("BEGIN"));
        c.execScript(bare ? bareSql : step);
        // The rollback is left out of the time and puts the old prices back; no commit is measured
        // on either side.
        state.PauseTiming();
        c.execScript(QStringLiteral("ROLLBACK"));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Merge_PrisimportNy(benchmark::State &s) { priceMerge(s, false); }
void BM_Bare_PriceUpdate(benchmark::State &s) { priceMerge(s, true); }

// The replica role switches off ordinary triggers, foreign key checks among them, so the rows go
// in quickly but must be consistent by themselves. That is why beholdning is filled by hand,
// 500,000 articles in three departments, 1,500,000 rows. The role is set back at the end, so the
// benchmarks run with triggers on.
void generateShop(platform::Connection &c)
{
    c.execScript(QStringLiteral(
        "SET session_replication_role = replica;"
        "DELETE FROM avdeling;"
        "INSERT INTO kunde (ku_id, ku_navn) SELECT 9000 + d, 'Avdeling ' || d"
        "  FROM generate_series(1, 3) d ON CONFLICT DO NOTHING;"
        "INSERT INTO avdeling (av_ku_id, av_id, av_aktiv) SELECT 9000 + d, d, 1 FROM generate_series(1, 3) d;"
        "INSERT INTO leverandor (le_id, le_navn) VALUES (9001, 'LEVERANDØR AS') ON CONFLICT DO NOTHING;"
        "INSERT INTO varegruppe (vg_id, vg_navn, vg_innprisfaktor, vg_utprisfaktor)"
        " SELECT 9000 + g, 'GRUPPE ' || g, 0.9, 1.2 FROM generate_series(0, 49) g ON CONFLICT DO NOTHING;"
        "INSERT INTO vare (va_id, va_navn, va_prisinn, va_prisut, va_le_id, va_vg_id, va_aktiv)"
        " SELECT 'V' || i, 'VARE ' || i, 1, 2, 9001, 9000 + i % 50, 1 FROM generate_series(1, 500000) i;"
        "INSERT INTO beholdning (bh_va_id, bh_av_ku_id, bh_antall)"
        " SELECT 'V' || i, 9000 + d, i % 3 FROM generate_series(1, 500000) i, generate_series(1, 3) d;"
        "SET session_replication_role = origin;"
        "ANALYZE vare; ANALYZE beholdning;"));
}

} // namespace

// Benchmarks run in the order registered, so the article load reads its memory growth against a
// peak the price load may already have raised.
BENCHMARK(BM_Load_PrisimportNy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PlainCopy_PrisimportNy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Load_Vareimport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PlainCopy_Vareimport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Merge_PrisimportNy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Bare_PriceUpdate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    // Done before any benchmark starts, so writing the files costs start-up time and is not part
    // of a result.
    makeFiles();
    testsupport::TestDatabase db(QStringLiteral("bench_import"));
    g_db = &db;
    generateShop(db.connection());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
