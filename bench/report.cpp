// The report engine against bare QPainter calls: a 20-line sale and a 1,000-line purchase receipt,
// each laid out from the shipped template and written to PDF; beside them the same cells painted
// straight onto a QPdfWriter (same page, same fonts, same frames).

#include "platform/AppHome.h"
#include "platform/report/ReportEngine.h"
#include "printing/DocumentPrint.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Four timed cases share two bodies, engine() and bare(), which both feed on rows() and differ
// only in how the cells reach the PDF. Both bodies call home() before their timing loop, so the
// first call creates the temporary directory, points AppHome at it and installs the templates
// outside the measured time. Later calls return the same directory, which lasts until the process
// exits and takes the PDFs with it.
QTemporaryDir& home()
{
    static QTemporaryDir dir;
    static bool ready = [] {
        AppHome::SetPath(dir.path());
        Printing::InstallDefaultTemplates();
        return true;
    }();
    (void)ready;
    return dir;
}

const QStringList kFields = {"P_ID", "P_Name", "P_Type", "P_Unit", "ph", "Useful_Life", "sl", "dj", "dzl", "zje"};

std::shared_ptr<ReportTable> rows(int n)
{
    auto t = std::make_shared<ReportTable>(kFields);
    for (int i = 1; i <= n; ++i)
        t->AddRow({QStringLiteral("YP%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("阿莫西林胶囊%1").arg(i),
                   QStringLiteral("0.25g*24粒"), QStringLiteral("盒"), QStringLiteral("B2026%1").arg(i),
                   QStringLiteral("2028-06-30"), QStringLiteral("%1.0000").arg(i % 17 + 1), QStringLiteral("12.5000"),
                   QStringLiteral("1.0000"), QStringLiteral("%1.5000").arg((i % 17 + 1) * 12)});
    return t;
}

void engine(benchmark::State& state, const char* templ, int lines)
{
    const QString out = home().filePath("engine.pdf");
    Report r;
    r.LoadFromFile(Printing::ReportTemplatePath(QString::fromLatin1(templ)));
    // Loading and data binding stay ahead of the loop, so only Render and WritePdf are timed.
    r.SetLink("1", rows(lines));
    r.SetVariable("客户", "康民大药房");
    r.SetCapitalFormatter([](const QString& s) { return s; });
    int pages = 0;
    for (auto _ : state) {
        const ReportDocument d = r.Render();
        d.WritePdf(out);
        pages = d.PageCount();
    }
    state.counters["pages"] = pages;
}

// The same cells painted directly: ten framed cells a line, the page header on every page.
void bare(benchmark::State& state, int lines)
{
    const QString out = home().filePath("bare.pdf");
    const auto data = rows(lines);
    const double widths[] = {10, 24, 46, 24, 12, 20, 20, 17, 17, 35};
    for (auto _ : state) {
        QPdfWriter w(out);
        w.setResolution(600);
        w.setPageLayout(QPageLayout(QPageSize(QSizeF(140, 241), QPageSize::Millimeter), QPageLayout::Landscape, QMarginsF()));
        // Declared after the writer, so it is destroyed first and ends the PDF while the writer
        // still exists, inside each timed pass.
        QPainter p(&w);
        const double k = 600 / 25.4;
        QFont f(QStringLiteral("WenQuanYi Micro Hei"));
        f.setPointSizeF(9);
        p.setFont(f);
        double y = 8;
        for (int i = 0; i < data->RowCount(); ++i) {
            // Rows start at 8 mm and must end by 126 mm, which fits 19 to a page: 20 lines take 2
            // pages.
            if (y + 6 > 140 - 14) {
                w.newPage();
                y = 8;
            }
            double x = 8;
            for (int c = 0; c < 10; ++c) {
                const QRectF cell(x * k, y * k, widths[c] * k, 6 * k);
                // Column 0 is the running line number, so column c reads field c - 1.
                p.drawText(cell, Qt::AlignVCenter | Qt::AlignLeft, c == 0 ? QString::number(i + 1) : data->Value(i, c - 1).toString());
                p.drawRect(cell);
                x += widths[c];
            }
            y += 6;
        }
    }
}

// Both cases of a pair must pass the same line count for their times to be comparable.
void BM_Engine_Sale20(benchmark::State& s) { engine(s, "xsd.rmf", 20); }
void BM_Bare_Sale20(benchmark::State& s) { bare(s, 20); }
void BM_Engine_Receipt1000(benchmark::State& s) { engine(s, "rkd.rmf", 1000); }
void BM_Bare_Receipt1000(benchmark::State& s) { bare(s, 1000); }

} // namespace

BENCHMARK(BM_Engine_Sale20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare_Sale20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_Receipt1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare_Receipt1000)->Unit(benchmark::kMillisecond);
