// The OCR import of 100 000 payments on 100 000 invoices (reading, matching and storing),
// beside a plain COPY of the same rows into BETALING. Runs against the test cluster
// (MOLVEX_TEST_PGSOCKET), with the template already built.
#include "ocrfile.h"
#include "orders/OrdreBeregning.h"
#include "payments/Ocr.h"
#include "payments/OcrInnlesing.h"
#include "platform/connection.h"
#include "testdatabase.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

using platform::Connection;
using testsupport::TestDatabase;

// Compares a full import of an OCR file, from text to stored payments, with a bulk load of
// equivalent rows. Both sides start from the same prepared invoices and an emptied payment table,
// and their input is built before the timed loop. The import parses the file into a TOcr, then
// stores its Forsendelse with a callback that turns each KID back into an invoice number; the bulk
// load sends ready-made text over libpq.
constexpr int kRows = 100000;
constexpr int kFirstInvoice = 100001;

// Order g gets invoice number kFirstInvoice + g - 1, so order 1 has 100001 and order 100000 has
// 200000. transactions() relies on this unbroken range.
void prepareInvoices(Connection &c)
{
    c.execScript(QStringLiteral(R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into kunde (ku_id, ku_navn) values (500, 'Kunde');
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_fra_av_ku_id, or_dato, or_status,
  or_fakturanr, or_sum_inkl_mva)
select g, g, 500, 100, localtimestamp, 4, %2 + g - 1, 100 from generate_series(1, %1) g;
analyze ordre;
)")
                     .arg(kRows)
                     .arg(kFirstInvoice));
}

QList<testsupport::OcrTrans> transactions()
{
    QList<testsupport::OcrTrans> t;
    t.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        testsupport::OcrTrans x;
        x.kid = BeregnKID(kFirstInvoice + i);
        // Amounts are in øre and differ from payment to payment: 10000 is 100.00, the invoice's
        // own sum, and the last one, 109999, is 1099.99.
        x.ore = 10000 + i;
        x.ref = testsupport::digits(i + 1, 10);
        t.append(x);
    }
    return t;
}

void empty(Connection &c)
{
    c.execScript(QStringLiteral("truncate betaling"));
    // Sent on its own because VACUUM can't run in a transaction block, and statements sent
    // together in one string share a transaction.
    c.execScript(QStringLiteral("vacuum analyze betaling"));
}

void BM_OcrImport(benchmark::State &state)
{
    TestDatabase db(QStringLiteral("bench_ocr"));
    prepareInvoices(db.connection());
    const QByteArray file = testsupport::ocrText(testsupport::ocrLines(transactions()));
    for (auto _ : state) {
        state.PauseTiming();
        empty(db.connection());
        state.ResumeTiming();
        // A new reader each round, so nothing parsed earlier is carried along.
        TOcr ocr;
        ocr.Les(file);
        const TOcrResultat r =
            LagreOcrBetalinger(db.connection(), ocr.Forsendelse,
                               [](const QString &kid) { return FakturanrFraKid(kid, false, {}); });
        // A payment whose KID found no invoice must not make the import look faster.
        if (r.antallLagret != kRows)
            state.SkipWithError("not every payment was stored");
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(kRows) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OcrImport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The yardstick: the same rows, made beforehand, copied straight in through libpq.
void BM_PlainCopy(benchmark::State &state)
{
    TestDatabase db(QStringLiteral("bench_ocr_copy"));
    prepareInvoices(db.connection());
    QByteArray rows;
    // Fields follow the column list of the COPY below. The amount is put together from whole and
    // hundredth parts: i = 5 gives 10005, so 100 and 5, padded to 100.05.
    for (int i = 0; i < kRows; ++i)
        rows += QByteArray::number(i + 1) + "\t10\t" + QByteArray::number((10000 + i) / 100) + '.' +
                QByteArray::number((10000 + i) % 100).rightJustified(2, '0') + "\t2019-01-31\t0\t" +
                testsupport::digits(i + 1, 10).toLatin1() + '\n';
    pg_conn *c = db.connection().nativeHandle();
    for (auto _ : state) {
        state.PauseTiming();
        empty(db.connection());
        state.ResumeTiming();
        PGresult *r = PQexec(c, "copy betaling (be_or_id, be_bf_id, be_belop, be_dato, "
                                "be_statuskode, be_tekst) from stdin");
        if (PQresultStatus(r) != PGRES_COPY_IN)
            state.SkipWithError(PQerrorMessage(c));
        PQclear(r);
        PQputCopyData(c, rows.constData(), int(rows.size()));
        PQputCopyEnd(c, nullptr);
        // Errors in the rows first show up here, after the data is sent. Reading on until null is
        // also what frees the connection for the next command, the truncate of the next round.
        while ((r = PQgetResult(c)) != nullptr) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                state.SkipWithError(PQerrorMessage(c));
            PQclear(r);
        }
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(kRows) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

// The BENCHMARK macros register before main() starts, so this also runs the benchmarks of the
// other files linked into the program.
int main(int argc, char **argv)
{
    QApplication app(argc, argv); // the receivables grid is a widget
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
