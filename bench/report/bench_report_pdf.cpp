// Renders a 10 000-row list (200 pages) and writes it as PDF.
#include "platform/data/memorytable.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace platform;
using namespace platform::report;

namespace {

// Builds a list of 10,000 rows in memory once, then times laying it out and writing it to a PDF
// file. The template's expressions name the fields NR, NAVN and BELOP, and its detail name L is
// the name the table is attached under, so these must change together. The 200 pages come from 50
// detail rows a page, which the band heights and margins decide.
const char *listReport = R"xml(<report name="Liste" detail="L" margins="15,12,15,12" size="9">
  <band type="pageheader" height="7">
    <label x="0" y="0" w="120" h="6" size="12" bold="1">Vareliste</label>
  </band>
  <band type="columnheader" height="6">
    <rect x="0" y="0" w="180" h="6" fill="#E6E6E6" style="none"/>
    <label x="1" y="0" w="30" h="6" bold="1">Varenr.</label>
    <label x="32" y="0" w="100" h="6" bold="1">Beskrivelse</label>
    <label x="140" y="0" w="40" h="6" bold="1" align="right">Beløp</label>
  </band>
  <band type="detail" height="5">
    <field x="1" y="0" w="30" h="5" expr="NR"/>
    <field x="32" y="0" w="100" h="5" expr="NAVN"/>
    <field x="140" y="0" w="40" h="5" align="right" expr="BELOP" format="#,##0.00"/>
  </band>
  <band type="summary" height="4">
    <expr x="100" y="0" w="80" h="4" align="right" bold="1" expr="'Sum: ' &amp; FORMAT(SUM(BELOP), '#,##0.00')"/>
  </band>
  <band type="pagefooter" height="6">
    <pagenumber x="150" y="1" w="30" h="5" align="right" prefix="Side "/>
  </band>
</report>)xml";

void BM_Render200PagesToPdf(benchmark::State &state)
{
    MemoryTable t;
    t.addField(QStringLiteral("NR"), QMetaType(QMetaType::QString));
    t.addField(QStringLiteral("NAVN"), QMetaType(QMetaType::QString));
    t.addField(QStringLiteral("BELOP"), QMetaType(QMetaType::Double));
    t.open();
    for (int i = 0; i < 10000; ++i) {
        t.append();
        // Padded to six digits: row 42 becomes V000042.
        t.fieldByName(QStringLiteral("NR"))
            .setValue(QStringLiteral("V%1").arg(i, 6, 10, QLatin1Char('0')));
        t.fieldByName(QStringLiteral("NAVN")).setValue(QStringLiteral("Vare nummer %1").arg(i));
        // Multiples of 0.25 are exact in a double, so the summary adds up without rounding, to
        // 49,995,000 * 1.25 = 62,493,750.
        t.fieldByName(QStringLiteral("BELOP")).setValue(i * 1.25);
        t.post();
    }
    auto r = Report::fromXml(listReport, QStringLiteral("liste"));
    // The report is given the table's address, and the table is declared first so that it outlives
    // the report.
    r->setDataset(QStringLiteral("L"), &t);
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        // Layout and PDF export are timed together, and each iteration writes to the same file
        // name in the temporary directory.
        const PageModel m = r->render();
        m.exportPdf(dir.filePath(QStringLiteral("liste.pdf")));
        pages = m.pageCount();
    }
    state.counters["pages"] = pages;
    // The count is multiplied by the iterations here because kIsRate only divides by time: 200
    // pages in 10 iterations over 5 seconds give 400.
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
// No iteration count is fixed, so the library repeats the loop until the timing is long enough.
BENCHMARK(BM_Render200PagesToPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which reads it when choosing its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
