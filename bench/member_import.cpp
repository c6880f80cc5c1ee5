// The member import of 20,000 worksheet rows, every field mapped, each row with an opening stored
// value and opening points (a transaction of three inserts per row). Reports the seconds of the
// fastest run (import_s); the target is under 60 s.

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "members/MemberImport.h"
#include "tests/harness/TestCluster.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

const int kRows = 20000;

// Opens the database on the first call only, since the static initializer runs once; later calls
// return the same connection, so the member types and the globals are set a single time.
QSqlDatabase benchDb()
{
    static QSqlDatabase db = [] {
        auto& cluster = yytest::TestCluster::Instance();
        QSqlDatabase d = cluster.Connect(kMainConnection, cluster.CreateDatabase());
        QSqlQuery q(d);
        q.exec(QStringLiteral("insert into Member_Type(M_T_Name,Dzl,M_T_Jf,sx,xx,sjbz) values"
                              "('普通会员',1,10,0,0,'无'),('金卡会员',0.9,5,0,0,'无')"));
        // Static because RmoHelper keeps a pointer to it after this lambda has returned.
        static TRmoHelper helper(0);
        helper.Connection = d;
        RmoHelper = &helper;
        CurrentUserName = QStringLiteral("admin");
        return d;
    }();
    return db;
}

// Built once and kept; the benchmark first asks for it when loading the headers, so filling the
// cells stays outside the timed part.
const Sheet& bigSheet()
{
    static const Sheet sheet = [] {
        Sheet s;
        // Row 1 carries the importer's own captions in their order, so the fixed column numbers
        // below follow that order, counted from 1.
        const QStringList& fields = MemberImport::FieldCaptions();
        for (int c = 0; c < fields.size(); ++c)
            s.SetCell(1, c + 1, {Sheet::CellType::Text, fields[c], 0});
        auto text = [&s](int r, int c, const QString& t) { s.SetCell(r, c, {Sheet::CellType::Text, t, 0}); };
        auto number = [&s](int r, int c, double v) {
            s.SetCell(r, c, {Sheet::CellType::Number, Sheet::NumberText(v), v});
        };
        for (int i = 1; i <= kRows; ++i) {
            // Row 1 is the header, so member 1 lands in row 2 and member 20,000 in row 20,001.
            const int r = i + 1;
            text(r, 1, QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
            text(r, 2, QStringLiteral("会员%1号").arg(i));
            text(r, 3, i % 3 ? QStringLiteral("普通会员") : QStringLiteral("金卡会员"));
            number(r, 4, i % 500);
            number(r, 5, 100 + i % 900);
            number(r, 6, i % 3000);
            // Months run 1 to 12 and days 1 to 28, so each date exists, February included: i = 30
            // gives 2023-07-03.
            s.SetCell(r, 7, {Sheet::CellType::Date, QStringLiteral("2023-%1-%2").arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                                                        .arg(i % 28 + 1, 2, 10, QLatin1Char('0')), 0});
            text(r, 8, i % 2 ? QStringLiteral("男") : QStringLiteral("女"));
            s.SetCell(r, 9, {Sheet::CellType::Date, QStringLiteral("1980-03-15"), 0});
            text(r, 10, QString());
            // Too large for a 32-bit integer, but a double holds it exactly.
            number(r, 11, 13800000000.0 + i);
            text(r, 12, QStringLiteral("1101011980031500%1").arg(i % 100, 2, 10, QLatin1Char('0')));
            text(r, 13, QStringLiteral("某某市某某路%1号").arg(i % 300));
            text(r, 14, QString());
        }
        return s;
    }();
    return sheet;
}

// Runs before the clock starts, so each run imports the same codes into empty tables and the
// cleanup isn't counted.
void emptyTables()
{
    QSqlQuery q(benchDb());
    q.exec(QStringLiteral("truncate Member, M_Money, M_Integral"));
    q.exec(QStringLiteral("vacuum analyze Member"));
}

void BM_MemberImport20000Rows(benchmark::State& state)
{
    benchDb();
    ExcelColumnMapping map(MemberImport::FieldCaptions());
    map.LoadHeaders(bigSheet());
    std::vector<double> runs;
    for (auto _ : state) {
        emptyTables();
        QElapsedTimer clock;
        clock.start();
        const MemberImport::Result r = MemberImport::Run(bigSheet(), map);
        runs.push_back(clock.nsecsElapsed() / 1e9);
        if (r.imported != kRows) {
            // Only the first failure is printed; value(0) gives an empty string when no log line
            // matches.
            const QStringList failed = r.log.filter(QStringLiteral("失败，"));
            qWarning("%s", qPrintable(failed.value(0)));
            state.SkipWithError("not every row was imported");
        }
        state.SetIterationTime(runs.back());
    }
    // Safe to dereference because the fixed two iterations leave at least one entry in runs.
    state.counters["import_s"] = *std::min_element(runs.begin(), runs.end());
}

} // namespace

BENCHMARK(BM_MemberImport20000Rows)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(2);
