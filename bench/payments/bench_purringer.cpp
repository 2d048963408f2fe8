// A dunning run over 100 000 open invoices with 200 000 payments: the letter selection
// beside a bare grouped sum of the same invoices' payments, and the status update of the
// printed invoices beside a bare UPDATE of the same rows by id. Runs against the test
// cluster, with the template already built; main() is bench_ocr.cpp's.
#include "foundation/Maindatamodule.h"
#include "orders/OrdreDataModule.h"
#include "ordretestcontext.h"
#include "platform/connection.h"
#include "platform/data/query.h"

#include <QSqlQuery>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

constexpr int kInvoices = 100000;

QString data()
{
    return QStringLiteral(R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into poststed (po_id, po_navn) values ('3015', 'DRAMMEN') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_po_id, ku_stopp_purring)
  select 500 + g, 'Kunde ' || g, '3015', 0 from generate_series(0, 9999) g;
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_fra_av_ku_id, or_dato, or_status,
  or_fakturanr, or_fakturadato, or_forfallsdato, or_sum_inkl_mva, or_sum_oreavr,
  or_internfaktura, or_purrekode)
select g, g, 500 + g % 10000, 100, localtimestamp - interval '90 days', 4, 100000 + g,
  localtimestamp - interval '90 days', localtimestamp - interval '1 day' * (11 + g % 40),
  1000 + g % 97, 0, 0, 0
from generate_series(1, %1) g;
insert into betaling (be_or_id, be_bf_id, be_belop, be_dato, be_statuskode)
select 1 + g % %1, case when g % 11 = 0 then 9 else 7 end, 100 + g % 50,
  localtimestamp - interval '5 days', 0
from generate_series(1, 2 * %1) g;
analyze ordre; analyze betaling; analyze kunde;
)")
        .arg(kInvoices);
}

struct Run : testsupport::OrdreTestModuler
{
    Run() { open(data()); }
    platform::Connection &c() { return *dm->dbMain; }
    TPurreUtvalg utvalg() { return PurreUtvalg(LesPurreparametere(c()), TVarseltype::Paaminnelse); }
};

Run &run()
{
    static Run r;
    return r;
}

// The letter selection: the invoices of the run with their balances, as the letters
// query picks them before it joins the wide columns of order and customer, every row read.
void BM_Brevutvalg(benchmark::State &state)
{
    Run &r = run();
    platform::Query &q = *r.om->qryPurringer;
    r.om->ApnePurringer(r.utvalg());
    const int letters = q.recordCount();
    const QString full = q.expandedSql();
    const QString start = QStringLiteral("with utvalg as materialized (");
    const qsizetype a = full.indexOf(start) + start.size();
    const QString sel = full.mid(a, full.indexOf(QStringLiteral("\n),\ng as")) - a);
    const QVariantMap params{{QStringLiteral("kode"), q.param(QStringLiteral("kode"))},
                             {QStringLiteral("dager"), q.param(QStringLiteral("dager"))}};
    q.close();
    for (auto _ : state) {
        QSqlQuery s = r.c().exec(sel, params);
        int n = 0;
        double sum = 0;
        while (s.next()) {
            sum += s.value(2).toDouble() - s.value(3).toDouble() + s.value(0).toInt();
            ++n;
        }
        benchmark::DoNotOptimize(sum);
        if (n != letters || n == 0)
            state.SkipWithError("the selection changed");
    }
    state.counters["letters"] = letters;
    state.counters["rows/s"] = benchmark::Counter(double(letters) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Brevutvalg)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The letters as the print reads them: the dataset opened with every column.
void BM_BrevDatasett(benchmark::State &state)
{
    Run &r = run();
    for (auto _ : state) {
        r.om->ApnePurringer(r.utvalg());
        benchmark::DoNotOptimize(r.om->qryPurringer->recordCount());
    }
}
BENCHMARK(BM_BrevDatasett)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The yardstick: the same invoices' payments summed per invoice, read forward-only.
void BM_BareBetalingssum(benchmark::State &state)
{
    Run &r = run();
    for (auto _ : state) {
        QSqlQuery s(r.c().database());
        s.setForwardOnly(true);
        s.exec(QStringLiteral("select b.be_or_id, sum(b.be_belop) from betaling b join ordre o "
                              "on o.or_id = b.be_or_id group by b.be_or_id"));
        int n = 0;
        double sum = 0;
        while (s.next()) {
            sum += s.value(1).toDouble() + s.value(0).toInt();
            ++n;
        }
        benchmark::DoNotOptimize(sum);
        if (n != kInvoices)
            state.SkipWithError("not every invoice came back");
    }
}
BENCHMARK(BM_BareBetalingssum)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

QVector<int> alleIder()
{
    QVector<int> ider;
    for (int i = 1; i <= kInvoices; ++i)
        ider << i;
    return ider;
}

void tilbake(Run &r)
{
    r.c().exec(QStringLiteral("update ordre set or_purrekode = 0, or_purredato = null"));
}

// The status update of every printed invoice, batch by batch in one transaction.
void BM_Statusoppdatering(benchmark::State &state)
{
    Run &r = run();
    const QVector<int> ider = alleIder();
    for (auto _ : state) {
        state.PauseTiming();
        tilbake(r);
        state.ResumeTiming();
        int steg = 0;
        if (r.om->OppdaterPurrestatus(ider, 0, [&](int, int) { ++steg; }) != kInvoices)
            state.SkipWithError("not every invoice moved on");
        benchmark::DoNotOptimize(steg);
    }
    state.counters["rows/s"] = benchmark::Counter(double(kInvoices) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Statusoppdatering)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The yardstick: one bare UPDATE of the same rows by id.
void BM_BareUpdate(benchmark::State &state)
{
    Run &r = run();
    QStringList tall;
    for (int i = 1; i <= kInvoices; ++i)
        tall << QString::number(i);
    const QString ider = QLatin1Char('{') + tall.join(QLatin1Char(',')) + QLatin1Char('}');
    for (auto _ : state) {
        state.PauseTiming();
        tilbake(r);
        state.ResumeTiming();
        r.c().exec(QStringLiteral("update ordre set or_purrekode = or_purrekode + 1 "
                                  "where or_id = any(:ider::int[])"),
                   {{QStringLiteral("ider"), ider}});
    }
    state.counters["rows/s"] = benchmark::Counter(double(kInvoices) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareUpdate)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
