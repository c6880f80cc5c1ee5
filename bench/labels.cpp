// A full label run: 1,000 labels (the most one run holds) through each shipped label template, laid
// out and written to PDF. Half the codes are EAN-13, half Code 128, alternating, so the label band is
// repeated for every label (the worst case of the symbology split).

#include "core/dm/Globals.h"
#include "platform/AppHome.h"
#include "platform/report/ReportEngine.h"
#include "printing/DocumentPrint.h"
#include "printing/LabelPrint.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir& home()
{
    static QTemporaryDir dir;
    static bool ready = [] {
        AppHome::SetPath(dir.path());
        Printing::InstallDefaultTemplates();
        for (int i = 1; i <= Printing::kMaxLabels; ++i) {
            TM_Record r;
            r.P_ID = QStringLiteral("YP%1").arg(i, 5, 10, QLatin1Char('0'));
            r.P_Name = QStringLiteral("阿莫西林胶囊%1").arg(i);
            r.P_Tm = i % 2 ? QStringLiteral("6901234567892") : r.P_ID;
            r.P_RetailPrice = QStringLiteral("12.50");
            r.P_Member_Price = QStringLiteral("11.00");
            r.P_Unit = QStringLiteral("盒");
            r.P_Type = QStringLiteral("0.25g*24粒");
            r.P_Address = QStringLiteral("石家庄");
            LabelBuffer[i] = r;
        }
        return true;
    }();
    (void)ready;
    return dir;
}

void run(benchmark::State& state, const QString& templ)
{
    const QString out = home().filePath("labels.pdf");
    int pages = 0;
    for (auto _ : state) {
        Report r;
        Printing::BuildLabelReport(Printing::kMaxLabels, r, nullptr, templ);
        const ReportDocument d = r.Render();
        d.WritePdf(out);
        pages = d.PageCount();
    }
    state.counters["pages"] = pages;
}

void BM_Labels1000_Price(benchmark::State& s) { run(s, Printing::ShippedLabelTemplates().value(0)); }
void BM_Labels1000_Shelf(benchmark::State& s) { run(s, Printing::ShippedLabelTemplates().value(1)); }

} // namespace

BENCHMARK(BM_Labels1000_Price)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Labels1000_Shelf)->Unit(benchmark::kMillisecond)->Iterations(3);
