// The direct-marketing file of partners 0, 2 and 3 for 100,000 customer-vehicle rows,
// beside a plain COPY of the same query to a file. Runs against the test cluster
// (MOLVEX_TEST_PGSOCKET), with the template already built. Goal: at least half the rows
// per second of the COPY.
#include "../plaincopy.h"
#include "programtilstand.h"
#include "foundation/Installasjon.h"
#include "foundation/EksportSporringer.h"
#include "foundation/Maindatamodule.h"
#include "orders/DirektMarkedsforing.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/net/fileclient.h"
#include "testdatabase.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <memory>

namespace {

// Weighs the application's own export of direct-marketing rows against a raw COPY of the same
// query. main() builds one Shop, which fills a test database, opens the data module and makes it
// reachable through globals; both benchmarks then share that connection and data set. The export
// runs through the data module with a stubbed upload and is checked by the file it leaves, while
// the copy goes straight through libpq.
constexpr int kRows = 100000;

// Nothing leaves the machine: the upload is not what is measured.
class NoUpload : public platform::net::FileClient
{
public:
    void upload(const platform::net::FileServer &, const QString &,
                const platform::net::UploadOptions &) override
    {}
};

struct Shop
{
    testsupport::TestDatabase db;
    std::unique_ptr<TMaindatamodule> dm;
    testsupport::FriskProgramtilstand friskTilstand;
    QTemporaryDir dok;

    Shop()
    {
        Installasjon().DokPath = dok.path() + QLatin1Char('/');
        dm = std::make_unique<TMaindatamodule>();
        Maindatamodule = dm.get();
        dm->sServer = testsupport::TestDatabase::socketDir();
        dm->sDatabase = db.name();
        dm->dbMain->open();
        // Ids run from 10 to 100009, clear of the id 1 stored in in_kontant_ku_id. Customer,
        // vehicle and order share the number g, which ties them together: g = 10 gives customer
        // 10, vehicle A000010 and an order dated 09:10.
        dm->dbMain->execScript(QStringLiteral(R"(
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
update innstill set in_navn = 'Berg Bil AS', in_orgnr = '987654321', in_kontant_ku_id = 1,
  in_dm_ftp_adr = 'ftp.partner.example', in_dm_ftp_bruker = 'b', in_dm_ftp_intervall = 0,
  in_dm_format = 2;
insert into poststed (po_id, po_navn) values ('0150', 'Oslo') on conflict do nothing;
insert into bilmerke (bm_navn, bm_typegodmerkeid) values ('Volkswagen', 10);
insert into motorvogndb.typegodkjenning (tg_id, tg_merkekode, tg_modellnavn) values ('TG1', 10, 'Golf');
insert into kunde (ku_id, ku_navn, ku_po_id, ku_adresse1, ku_mobil, ku_epost, ku_eier_id, ku_stop_dm)
select g, 'Kunde ' || g, '0150', 'Gate ' || g, '9' || lpad(g::text, 7, '0'), 'k' || g || '@example.no', g, 0
from generate_series(10, 10 + %1 - 1) g;
insert into motorvogndb.motorvogn (mv_regnr, mv_understellsnr, mv_reg1gang, mv_regaar, mv_tg_id)
select 'A' || lpad(g::text, 6, '0'), 'WVW' || g, 20150101, 2015, 'TG1' from generate_series(10, 10 + %1 - 1) g;
insert into ordre (or_id, or_ordrenummer, or_fra_av_ku_id, or_dato, or_status, or_ku_id,
  or_bileier_id, or_bilregnr)
select g, g, 1, timestamp '2026-03-01 09:00' + g * interval '1 minute', 1, g, g,
  'A' || lpad(g::text, 6, '0') from generate_series(10, 10 + %1 - 1) g;
analyze;
)")
                                   .arg(kRows));
        DirektMarkedsforing::clientFactory = [] { return std::make_unique<NoUpload>(); };
    }
    // The global is cleared before the module it points to is destroyed. The explicit reset also
    // destroys the module while friskTilstand and dok still exist; by member order they would go
    // first.
    ~Shop()
    {
        Maindatamodule = nullptr;
        dm.reset();
    }
};

Shop *shop = nullptr;

void BM_Partner2File(benchmark::State &state)
{
    for (auto _ : state) {
        // Puts the stored date back so that the iterations start from the same state. The update
        // is part of the timed work.
        shop->dm->dbMain->exec(
            QStringLiteral("update innstill set in_dm_ftp_sistedato = '1899-12-30'"));
        EksporterDmData();
        const QStringList files = DirektMarkedsforing::SkrevneFiler();
        // Less than 5,000,000 bytes, 50 per row, counts as a failed export, so an empty or cut-off
        // file can't pass as a fast one.
        if (files.size() != 1 || QFile(files.first()).size() < kRows * 50)
            state.SkipWithError("no file");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_PlainCopy(benchmark::State &state)
{
    QString sql = EksportSporringer::DirektMedia();
    // COPY takes no parameters, so the placeholder becomes a literal: the same id 1 that the
    // script stores in in_kontant_ku_id.
    sql.replace(QStringLiteral(":kontant::int"), QStringLiteral("1"));
    for (auto _ : state)
        bench::plainCopyToFile(state, shop->dm->dbMain->nativeHandle(), sql.toUtf8(),
                               shop->dok.filePath(QStringLiteral("copy.txt")));
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_Partner2File)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Declared after app and so destroyed before it.
    Shop s;
    shop = &s;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shop = nullptr;
    return 0;
}
