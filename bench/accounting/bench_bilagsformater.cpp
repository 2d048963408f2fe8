// The Visma Global voucher file of 100,000 invoices of two article groups each, written by
// the export dialog's run without journals, beside a plain COPY of the same selection
// rows to a file. Runs against the test cluster (MOLVEX_TEST_PGSOCKET), with the template
// already built. Goal: at least half the rows per second of the COPY.
#include "../plaincopy.h"
#include "accounting/EksportJournal.h"
#include "accounting/EksportKjoring.h"
#include "accounting/frmPelo9.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "programtilstand.h"
#include "scriptedprompt.h"
#include "testdatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <memory>

namespace {

// Times a voucher export driven through the real dialog against a raw COPY of the rows it selects.
// main builds one Shop, which seeds a test database and publishes the main data module, and hands
// it to both benchmarks through the global pointer shop, so that pointer must be set before they
// run. The dialog run fills the widgets with velg, queues its answers and clicks; the COPY run
// takes its SQL from BuildExportSelection with the same dates. Both report kRows items per round,
// so their items per second compare directly.
constexpr int kInvoices = 100000;
constexpr int kRows = 2 * kInvoices;

// Members are destroyed in reverse order, so db, declared first, outlives everything that may
// still be connected to it.
struct Shop
{
    testsupport::TestDatabase db;
    std::unique_ptr<TMaindatamodule> dm;
    testsupport::FriskProgramtilstand friskTilstand;
    testsupport::ScriptedPrompt prompt;
    QTemporaryDir dir;

    Shop()
    {
        Installasjon().ProgramPath = dir.path() + QLatin1Char('/');
        dm = std::make_unique<TMaindatamodule>();
        Maindatamodule = dm.get();
        dm->sServer = testsupport::TestDatabase::socketDir();
        dm->sDatabase = db.name();
        dm->dbMain->open();
        dm->dbMain->execScript(QStringLiteral(R"(
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
update innstill set in_stddebitorer = '1500', in_stdcash = '1900', in_stdcard = '1920',
  in_stddesrounding = '3990', in_stdutgmva = '2700', in_stdaccountsalesvat = '3100',
  in_stdaccountsalesvatfree = '3200', in_stdverksted = '3600', in_stdverkstedfritt = '3610',
  in_stdfrakt = '3700', in_stdfraktfritt = '3710', in_stdrabatt = '3800',
  in_stdrabattfritt = '3810', in_mailtouser = '';
insert into regnskapsavdeling (ra_id, ra_navn) values (2, 'Verksted') on conflict do nothing;
insert into poststed (po_id, po_navn) values ('0150', 'Oslo') on conflict do nothing;
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt, bt_oppkrav) values
  (2, '14 dager', 14, 0) on conflict (bt_id) do update set bt_dagerkreditt = 14;
insert into varegruppe (vg_id, vg_navn, vg_salgskonto, vg_salgskonto_fritt) values
  (10, 'Deler', '3000', '3050'), (20, 'Dekk', '3010', '3060');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_mvakode, va_enhet, va_aktiv) values
  ('A1', 'Olje', 10, 0, 1, 'L', 1), ('B1', 'Vinterdekk', 20, 0, 1, 'STK', 1);
insert into kunde (ku_id, ku_navn, ku_po_id, ku_adresse1, ku_tilregnskap, ku_ny_endret)
select g, 'Kunde ' || g, '0150', 'Gate ' || g, 1, 0 from generate_series(100, 1099) g;
insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status, or_ku_id, or_bt_id, or_fakturanr,
  or_fakturadato, or_forfallsdato, or_mvasats, or_mvaberegnes, or_sum_oreavr, or_arbeid,
  or_frakt, or_rabatt, or_ra_id)
select g, 100, '2026-03-05', 4, 100 + g % 1000, 2, g, '2026-03-05 10:00', '2026-03-19', 25, 1,
  0, 0, 0, 0, 2 from generate_series(1, %1) g;
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert, ol_pris,
  ol_rabattprosent, ol_kostpris, ol_mvakode, ol_linjenr)
select 2 * g, g, 'A1', 'Olje', 2, 100 + g % 7, 0, 60, 1, 1 from generate_series(1, %1) g
union all
select 2 * g + 1, g, 'B1', 'Vinterdekk', 1, 400.33, 10, 250, 1, 2 from generate_series(1, %1) g;
analyze;
)")
                                   .arg(kInvoices));
        Driftsmodus().StandardInstalled = false;
        Driftsmodus().DekkInstalled = false;
        JournalSkriver() = [](const platform::report::PageModel &) {};
    }
    ~Shop()
    {
        // The globals are cleared before the module is deleted, so neither is left pointing at
        // something gone.
        JournalSkriver() = nullptr;
        Maindatamodule = nullptr;
        dm.reset();
    }
    QString fil() const { return dir.filePath(QStringLiteral("visma.txt")); }
    // The widgets are found by object name, and findChild gives null for an unknown one, so
    // renaming a widget in the dialog breaks this. The range must include 5 March, the date of
    // every seeded invoice, and match the dates in BM_PlainCopy.
    void velg(TfrmPelo9 &d) const
    {
        d.findChild<QLineEdit *>(QStringLiteral("ExportFilEdit"))->setText(fil());
        d.findChild<QDateEdit *>(QStringLiteral("FakturaFraDato2"))->setDate(QDate(2026, 3, 1));
        d.findChild<QDateEdit *>(QStringLiteral("FakturaTilDato2"))->setDate(QDate(2026, 3, 10));
        d.findChild<QCheckBox *>(QStringLiteral("cbFakturajournal"))->setChecked(false);
    }
};

Shop *shop = nullptr;

void BM_VismaGlobalFile(benchmark::State &state)
{
    // The dialog is built anew inside the timed loop, so its construction counts in the result.
    for (auto _ : state) {
        TfrmPelo9 d;
        shop->velg(d);
        // The count is confirmed; the invoices are not marked, so every round has them.
        shop->prompt.clear();
        shop->prompt.answer(platform::Button::Ok);
        shop->prompt.answer(platform::Button::No);
        d.btnVismaGlobalClick();
        // A floor of 60,000,000 bytes, not an exact size. A missing file has size 0 and fails it
        // as well.
        if (QFile(shop->fil()).size() < qint64(kInvoices) * 3 * 200)
            state.SkipWithError("no file");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_PlainCopy(benchmark::State &state)
{
    // The same rows of the same selection, the dates written into the text.
    TEksportValg v;
    v.FakturaFraDato2 = QDate(2026, 3, 1);
    v.FakturaTilDato2 = QDate(2026, 3, 10);
    platform::Query q(shop->dm->dbMain.get());
    BuildExportSelection(v, true, q, nullptr);
    QString sql = q.expandedSql();
    // COPY takes no bound parameters, so the placeholders become literals. The upper one is 11
    // March, the day after FakturaTilDato2; change these together with the dates above.
    sql.replace(QStringLiteral(":til_neste_dag"), QStringLiteral("timestamp '2026-03-11'"));
    sql.replace(QStringLiteral(":fra"), QStringLiteral("timestamp '2026-03-01'"));
    for (auto _ : state)
        bench::plainCopyToFile(state, shop->dm->dbMain->nativeHandle(), sql.toUtf8(),
                               shop->dir.filePath(QStringLiteral("copy.txt")));
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Wall time is used because much of the work happens in the server process, which this process's
// CPU time leaves out.
BENCHMARK(BM_VismaGlobalFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Built after the QApplication, which must exist before any widget, and destroyed before it.
    Shop s;
    shop = &s;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shop = nullptr;
    return 0;
}
