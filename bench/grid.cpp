// A 100,000-row list in the data grid: opening the query, building the model and the grid
// (columns, footer sums over every row) and the first paint; then going to the last row,
// sorting by a Chinese name column, and exporting the whole list to .xlsx.

#include "core/db/DataSetModel.h"
#include "core/db/TMyADOQuery.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/GridExport.h"
#include "tests/harness/TestCluster.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

// Reads one generated table through a query, a model over it and a grid over the model, and times
// a different stretch of that chain in each benchmark. Whatever a benchmark sets up before its
// loop is not timed. The table is only read once made, so the benchmarks can run in any order.
// Each one declares query, model and grid in that order, so that they are destroyed in reverse and
// nothing outlives what it points to.
const char* kSelect =
    "select p_id, p_name, p_unit, p_type, sl, dj, zje, date_time, flag, bz from bench_grid order by p_id";

// Makes the database and its table on the first call only. Each benchmark calls it before its
// loop, so that the cost never reaches a timing.
void benchDb()
{
    static bool ready = [] {
        auto& cluster = yytest::TestCluster::Instance();
        const QString name = cluster.CreateDatabase();
        QSqlDatabase d = cluster.Connect(kMainConnection, name);
        QSqlQuery q(d);
        // The codes are padded to eight digits so that text order equals number order. For g = 1
        // the row is 00000001, 维生素C片1, with sl 1.5, dj 1.1234 and zje 1.1234 * 1.
        q.exec("create table bench_grid as select lpad(g::text, 8, '0') as p_id, "
               "(array['阿莫西林胶囊','维生素C片','板蓝根颗粒','感冒灵','布洛芬缓释胶囊'])[1 + g % 5] || g as p_name, "
               "'盒'::text as p_unit, '10粒'::text as p_type, (g % 13)::double precision + 0.5 as sl, "
               "(g % 97)::numeric(19,4) + 0.1234 as dj, ((g % 97)::numeric(19,4) + 0.1234) * (g % 13) as zje, "
               "'2024-01-01 10:00:00'::text as date_time, (g % 2 = 0) as flag, '备注' || g as bz "
               "from generate_series(1, 100000) g");
        return true;
    }();
    (void)ready;
}

// Column positions follow the order of these calls and are used as plain numbers elsewhere: 1 is
// p_name in the sort and 6 is zje in the footer read. Inserting a column earlier shifts both.
std::unique_ptr<DataGrid> makeGrid()
{
    auto grid = std::make_unique<DataGrid>();
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->AddColumn("p_id", QStringLiteral("药品编码"), 80).FooterText(QStringLiteral("记录数："));
    grid->AddColumn("p_name", QStringLiteral("药品名称"), 150).FooterCount();
    grid->AddColumn("p_unit", QStringLiteral("单位"), 40);
    grid->AddColumn("p_type", QStringLiteral("规格"), 60);
    grid->AddColumn("sl", QStringLiteral("数量"), 60, ColumnKind::Number).Decimals(2).FooterSum();
    grid->AddColumn("dj", QStringLiteral("单价"), 70, ColumnKind::Money);
    grid->AddColumn("zje", QStringLiteral("总金额"), 80, ColumnKind::Money).FooterSum();
    grid->AddColumn("date_time", QStringLiteral("日期"), 130, ColumnKind::Date);
    grid->AddColumn("flag", QStringLiteral("禁用"), 40, ColumnKind::Check);
    grid->AddColumn("bz", QStringLiteral("备注"), 100);
    grid->SetFrozenColumns(2);
    // A fixed size makes each paint cover the same area.
    grid->resize(1000, 600);
    return grid;
}

std::unique_ptr<TMyADOQuery> openQuery()
{
    auto q = std::make_unique<TMyADOQuery>();
    q->SQL.Add(kSelect);
    q->Open();
    return q;
}

// Query open + model + grid + first paint.
void BM_OpenAndFirstPaint(benchmark::State& state)
{
    benchDb();
    for (auto _ : state) {
        // All of these are locals of the loop body, so tearing them down is timed as well as
        // building them.
        auto q = openQuery();
        TDataSetModel model(q.get());
        auto grid = makeGrid();
        grid->SetDataModel(&model);
        grid->show();
        // grab renders the widget at once, without waiting for the event loop, so the paint falls
        // inside the iteration.
        const QPixmap shot = grid->grab();
        benchmark::DoNotOptimize(shot.cacheKey());
        // Reads the footer of column 6, the sum of zje, so that the total is part of the measured
        // work.
        benchmark::DoNotOptimize(grid->FooterValue(6));
    }
}

// Model + grid + first paint over a dataset already open (the part the grid adds).
void BM_ModelAndFirstPaint(benchmark::State& state)
{
    benchDb();
    // Opened once outside the loop; each iteration then builds a new model and grid over the same
    // rows.
    auto q = openQuery();
    for (auto _ : state) {
        TDataSetModel model(q.get());
        auto grid = makeGrid();
        grid->SetDataModel(&model);
        grid->show();
        const QPixmap shot = grid->grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
}

// Ctrl+End to the last row and the paint that follows.
void BM_ScrollToEnd(benchmark::State& state)
{
    benchDb();
    auto q = openQuery();
    TDataSetModel model(q.get());
    auto grid = makeGrid();
    grid->SetDataModel(&model);
    grid->show();
    // One paint before the loop keeps the first-paint cost out of the scrolling figure.
    grid->grab();
    for (auto _ : state) {
        // Goes back to the top first; otherwise every iteration after the first would already
        // stand on the last row. This jump is timed too, but no paint is forced until after
        // Ctrl+End.
        QTest::keyClick(grid->View(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(grid->View(), Qt::Key_End, Qt::ControlModifier);
        const QPixmap shot = grid->grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
    // Source rows count from 0, so the last of 100,000 is 99999. A lost key press would otherwise
    // give a fast but meaningless time.
    if (grid->CurrentSourceRow() != 99999) state.SkipWithError("not at the last row");
}

// A click on the name title: 100,000 Chinese names in collation order.
void BM_SortByName(benchmark::State& state)
{
    benchDb();
    auto q = openQuery();
    TDataSetModel model(q.get());
    auto grid = makeGrid();
    grid->SetDataModel(&model);
    grid->show();
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        grid->SortByColumn(1, order);
        // Turning the order round each time means that no iteration asks for the order the grid
        // already has.
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        const QPixmap shot = grid->grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
}

// The grid is never shown, so no painting is asked for. Each iteration writes to the same path,
// and the temporary directory removes the file at the end.
void BM_ExportXlsx(benchmark::State& state)
{
    benchDb();
    auto q = openQuery();
    TDataSetModel model(q.get());
    auto grid = makeGrid();
    grid->SetDataModel(&model);
    QTemporaryDir dir;
    for (auto _ : state) {
        QString error;
        if (!ExportGridToXlsx(grid.get(), dir.filePath(QStringLiteral("bench.xlsx")), &error))
            state.SkipWithError(error.toUtf8().constData());
    }
}

BENCHMARK(BM_OpenAndFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ModelAndFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(20);
// An even count gives two ascending and two descending sorts, so the average weighs both alike.
BENCHMARK(BM_SortByName)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

