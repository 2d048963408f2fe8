// The chain master's price file "TilVisma.txt" over 500,000 articles (with 1,000
// customers and a discount row per article), beside a plain COPY of the articles'
// numbers and prices. Runs against the test cluster (MOLVEX_TEST_PGSOCKET), with the
// template already built. Goal: at least half the rows per second of the COPY, counting
// the file's data rows.
#include "../plaincopy.h"
#include "programtilstand.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "testdatabase.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <memory>

namespace {

constexpr int kArticles = 500000;
constexpr int kCustomers = 1000;
// Actor rows, two article sections, the group matrix (none) and a customer-group price
// for every tenth article.
constexpr int kFileRows = kCustomers + 2 * kArticles + kArticles / 10;

struct Shop
{
    testsupport::TestDatabase db;
    std::unique_ptr<TMaindatamodule> dm;
    testsupport::FriskProgramtilstand friskTilstand;
    QTemporaryDir dir;

    Shop()
    {
        Installasjon().VismaFilePath = dir.path() + QLatin1Char('/');
        dm = std::make_unique<TMaindatamodule>();
        Maindatamodule = dm.get();
        dm->sServer = testsupport::TestDatabase::socketDir();
        dm->sDatabase = db.name();
        dm->dbMain->open();
        dm->dbMain->execScript(QStringLiteral(R"(
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
update innstill set in_stdaccountsalesvat = '3000';
insert into varegruppe (vg_id, vg_navn, vg_salgskonto)
select g, 'Gruppe ' || g, case when g % 2 = 0 then '30' || g else null end
from generate_series(1, 50) g on conflict do nothing;
insert into kundegruppe (kg_id, kg_navn) values (900, 'Kjede') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_kg_id) select 8000000 + g, 'Kunde ' || g, 900
from generate_series(1, %2) g;
insert into vare (va_id, va_navn, va_vg_id, va_prisut)
select 'V' || lpad(g::text, 7, '0'), 'Dekk 205/55R16 "Vinter" æøå ' || g, 1 + g % 50, g * 1.37
from generate_series(1, %1) g;
insert into varepris_kundegruppe (vpkg_va_id, vpkg_kg_id, vpkg_pris)
select 'V' || lpad(g::text, 7, '0'), 900, g * 0.9 from generate_series(10, %1, 10) g;
analyze;
)")
                                   .arg(kArticles)
                                   .arg(kCustomers));
    }
    ~Shop()
    {
        Maindatamodule = nullptr;
        dm.reset();
    }
};

Shop *shop = nullptr;

void BM_MakeVismaFiles(benchmark::State &state)
{
    for (auto _ : state) {
        shop->dm->MakeVismaFiles();
        if (QFile(shop->dir.filePath(QStringLiteral("TilVisma.txt"))).size() < kArticles * 50)
            state.SkipWithError("no file");
    }
    state.SetItemsProcessed(state.iterations() * kFileRows);
}

void BM_PlainCopy(benchmark::State &state)
{
    for (auto _ : state)
        bench::plainCopyToFile(state, shop->dm->dbMain->nativeHandle(),
                               "select va_id, va_prisut from vare",
                               shop->dir.filePath(QStringLiteral("copy.txt")));
    state.SetItemsProcessed(state.iterations() * kArticles);
}

BENCHMARK(BM_MakeVismaFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Shop s;
    shop = &s;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shop = nullptr;
    return 0;
}
