// Stocktaking at shop scale (100,000 goods, 1,000,000 movement rows), with a warehouse of its own
// holding 20,000 goods: 10,000 plain goods and 10,000 batch goods, each with one open lot:
//   - building the count sheet of the warehouse (BuildCountLines: the goods lines from Stock, the
//     lot lines from the open lots, each with its goods and category) against the same two
//     statements run bare (opened and walked, nothing built); milliseconds of each and the ratio;
//   - posting a 1,000-line sheet (half gains, half losses of first-in-first-out goods) by the
//     stocktaking posting against the bare statements it needs (stock row locked and written, the
//     oldest lot of a loss, the movement row, the posted count row, the saved rows deleted);
//   - 1,000 postings of 10 lines in a row: the first 100 against the last 100 (flat means a posting
//     costs the same however many came before).
// YY_BENCH_GOODS and YY_BENCH_SALES set a smaller shop set (a quick look on a small disk).

#include "bench/common/BenchKit.h"
#include "bench/common/PostingSeries.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "inventory/CountSheet.h"
#include "inventory/StocktakePosting.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace inventory;

namespace {

const QString kWare = QStringLiteral("盘点仓");
const int kGoods = 20000;
const int kSheetLines = 1000;
const int kSeries = 1000;
const int kSeriesLines = 10;
const int kWindow = 100;

QString goodsId(int i)
{
    return QStringLiteral("PD%1").arg(i + 1, 5, 10, QLatin1Char('0'));
}

QSqlDatabase shop()
{
    static QSqlDatabase db = [] {
        const yybench::ShopScale scale = yybench::ScaleFromEnvironment();
        QSqlDatabase d = yybench::OpenShopCopyWith(scale, {
            // Odd goods plain (first in, first out), even goods kept by batch.
            QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Specifications, P_Costing, PH_YN,"
                           " P_Useful_Life, Kc_SP, P_NameShort, P_Tm, P_Address)"
                           " select 'PD' || lpad(g::text, 5, '0'), '盘点药' || g, '盒',"
                           "        (select Child_Num from Part_Class order by Child_Num offset 1 limit 1),"
                           "        '先进先出法', case when g % 2 = 0 then 1 else 0 end, 0, 0, 'PDY' || g, '69' || g, '某厂'"
                           "   from generate_series(1, %1) g")
                .arg(kGoods),
            QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB)"
                           " select '盘点仓', 'PD' || lpad(g::text, 5, '0'), 50, 2 from generate_series(1, %1) g")
                .arg(kGoods),
            QStringLiteral("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL, ph,"
                           " Useful_Life, Date_Time)"
                           " select 'PRK', 2, '商品进货', 'PD' || lpad(g::text, 5, '0'), '盘点仓', 2, 2, 50, 50, 50,"
                           "        case when g % 2 = 0 then 'P' || g else '' end, '', '2026-01-01 08:00:00'"
                           "   from generate_series(1, %1) g")
                .arg(kGoods),
        });
        AllowNegativeStock = false;
        return d;
    }();
    return db;
}

CountFilter wholeWarehouse()
{
    CountFilter f;
    f.W_Name = kWare;
    f.category = kRootCategory;
    return f;
}

// The two statements of the build, as text, run and walked.
void buildBare()
{
    const QString goods = QStringLiteral(
        "select s.P_ID, s.Part_SL, s.Part_CB, g.P_Name, g.P_Unit, c.NoteName, g.P_NameShort, g.P_Tm, g.P_Address"
        " from Stock s join PartBasic g on g.P_ID = s.P_ID left join Part_Class c on c.Child_Num = g.P_Specifications"
        " where s.W_Name = :w and coalesce(g.PH_YN, 0) <> 1 and coalesce(g.Kc_SP, 0) = 0"
        " and coalesce(g.P_Useful_Life, 0) = 0 order by s.P_ID");
    const QString lots = QStringLiteral(
        "select m.Auto_ID, m.P_ID, m.T_SL, m.Cb, m.ph, m.Useful_Life, g.P_Name, g.P_Unit, c.NoteName, g.P_NameShort,"
        " g.P_Tm, g.P_Address from StockChange m join PartBasic g on g.P_ID = m.P_ID"
        " left join Part_Class c on c.Child_Num = g.P_Specifications"
        " where m.W_Name = :w and ((m.T_SL > 0 and m.Zt in (1,2,5,8,10,12)) or (m.T_SL < 0 and m.Zt in (1,2,5,8,10,12)))"
        " and (g.PH_YN = 1 or coalesce(g.P_Useful_Life, 0) <> 0) and coalesce(g.Kc_SP, 0) = 0 order by m.P_ID, m.Auto_ID");
    for (const QString& sql : {goods, lots}) {
        TMyADOQuery q;
        q.SQL.Add(sql);
        q.Param(QStringLiteral("w"), kWare);
        q.Open();
        int n = 0;
        for (q.First(); !q.Eof(); q.Next())
            ++n;
        benchmark::DoNotOptimize(n);
    }
}

// Both ways in pairs (RunPaired).
void RunBuild(benchmark::State& state)
{
    shop();
    RunPaired(
        state, [](int) {},
        [](int) {
            CountLinesModel m;
            m.SetLines(BuildCountLines(wholeWarehouse()));
            if (m.Count() != kGoods) std::fprintf(stderr, "build: %d lines\n", m.Count());
        },
        [](int) { buildBare(); });
    state.SetLabel("count sheet of 20,000 goods against bare statements");
}

// Counted lines of the first `count` plain goods: even positions one more, odd ones one less.
QList<CountLine> countedLines(int count, int offset = 0)
{
    QList<CountLine> out;
    for (int i = 0; i < count; ++i) {
        CountLine l;
        l.spid = goodsId(2 * ((offset + i) % (kGoods / 2)));  // PD00001, PD00003, ...: plain goods
        l.spmc = QStringLiteral("盘点药");
        l.dw = QStringLiteral("盒");
        l.kcsl = Currency::FromInt(50);
        l.dj = Currency::FromInt(2);
        l.pdsl = Currency::FromInt(i % 2 == 0 ? 51 : 49);
        l.zt = true;
        l.Recompute();
        out << l;
    }
    return out;
}

int serial = 0;

void postOurs(const QList<CountLine>& lines)
{
    const CountHeader h{kWare, QStringLiteral("2026-12-14"), QStringLiteral("PDB%1").arg(++serial, 8, 10, QLatin1Char('0')),
                        QStringLiteral("李娜")};
    StocktakePosting p(h, lines, StocktakeMode::CountedOnly);
    const docs::PostingOutcome o = p.Post();
    yybench::RequirePosted(o, "stocktake");
}

void postBare(const QList<CountLine>& lines)
{
    const QString pd = QStringLiteral("PDR%1").arg(++serial, 8, 10, QLatin1Char('0'));
    const QString now = QStringLiteral("2026-12-14 10:00");
    RmoHelper->BeginTrans();
    for (const CountLine& l : lines) {
        TMyADOQuery s;
        s.SQL.Add(QStringLiteral("select Part_SL, Part_CB from Stock where P_ID = :p and W_Name = :w for update"));
        s.Param(QStringLiteral("p"), l.spid).Param(QStringLiteral("w"), kWare);
        s.Open();
        TMyADOQuery u;
        u.SQL.Add(QStringLiteral("update Stock set Part_SL = Part_SL + :d where W_Name = :w and P_ID = :p"));
        u.Param(QStringLiteral("p"), l.spid).Param(QStringLiteral("w"), kWare).Param(QStringLiteral("d"), l.yksl);
        u.ExecSQL();
        const bool gain = l.yksl > Currency();
        if (!gain) {
            TMyADOQuery lot;
            lot.SQL.Add(QStringLiteral("update StockChange set T_SL = T_SL - 1 where Auto_ID = (select Auto_ID from StockChange"
                                       " where P_ID = :p and W_Name = :w and T_SL > 0 and Zt in (1, 2, 5, 8, 10, 12)"
                                       " order by Auto_ID limit 1 for update)"));
            lot.Param(QStringLiteral("p"), l.spid).Param(QStringLiteral("w"), kWare);
            lot.ExecSQL();
        }
        TMyADOQuery m;
        m.SQL.Add(QStringLiteral("insert into StockChange (id, Zt, Ztsm, P_ID, Dj, Sl, Cb, Date_Time, U_Name, W_Name,"
                                 " DW_Name, bz, Settlement, DW_ID, Personnel_Name, KC_sl, InvoiceNO, T_P_Unit, T_P_Tm,"
                                 " Useful_Life, T_SL, Unit_SL, Chain_ID, tcje, dzl, SC_Date, ph)"
                                 " values (:id, :zt, '盘点', :p, 2, :sl, 2, :t, 'admin', :w, '', '', '', '', '李娜', 50,"
                                 " '', '', '', '', :sl, :sl, '', 0, 1, '', '') returning Auto_ID"));
        m.Param(QStringLiteral("id"), QString((gain ? QStringLiteral("BYR") : QStringLiteral("BSR")) + pd))
            .Param(QStringLiteral("zt"), gain ? 10 : 9)
            .Param(QStringLiteral("p"), l.spid)
            .Param(QStringLiteral("sl"), l.yksl)
            .Param(QStringLiteral("t"), now)
            .Param(QStringLiteral("w"), kWare);
        m.Open();
        Save_PD({kWare, QString(), pd, QStringLiteral("李娜")}, l, 1, now);
    }
    TMyADOQuery d;
    d.SQL.Add(QStringLiteral("delete from StockPD where PD_ID = :id and PDZT = 0"));
    d.Param(QStringLiteral("id"), pd);
    d.ExecSQL();
    RmoHelper->CommitTrans();
}

// Both ways in pairs (RunPaired), the same counted lines each time.
void RunPosting(benchmark::State& state)
{
    shop();
    const QList<CountLine> lines = countedLines(kSheetLines);
    RunPaired(state, [](int) {}, [&](int) { postOurs(lines); }, [&](int) { postBare(lines); });
    state.SetLabel("stocktaking posting against bare statements, 1,000 lines");
}

void RunStocktakeSeries(benchmark::State& state)
{
    shop();
    int k = 0;
    RunPostingSeries(state, kSeries, kWindow, "posting", [&k] { postOurs(countedLines(kSeriesLines, (k++) * kSeriesLines)); });
    state.SetLabel("1,000 stocktaking postings of 10 lines");
}

} // namespace

BENCHMARK(RunBuild)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RunPosting)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RunStocktakeSeries)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
