// The goods search of the goods list and the pickers (p_SelectSpxx) over 100,000 goods, against the
// bare SELECT with the same predicates: by code, barcode, short code and a name fragment. The
// procedure's own cost is the difference; it should stay within half of the bare query's time. Both
// are timed in pairs, in turn first; the counters give the milliseconds of each and their ratio.
// The goods are vacuumed once made, and each side runs once before the clock: the first read of new
// rows (marking each row's state on its page, the index pages read from disk) and a statement's first
// planning cost once, not a search, and with a single timed pair they fell on whichever side ran
// first. Twenty pairs are timed.

#include "bench/common/PairedTiming.h"
#include "core/db/TMyADOQuery.h"
#include "tests/harness/TestCluster.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

const int kGoods = 100000;

QSqlDatabase benchDb()
{
    static QSqlDatabase db = [] {
        auto& cluster = yytest::TestCluster::Instance();
        const QString name = cluster.CreateDatabase();
        QSqlDatabase d = cluster.Connect(kMainConnection, name);
        QSqlQuery q(d);
        // Codes 000001.., barcodes 69..., short codes of the names, names from a few dozen words, a
        // category per 1,000 goods.
        q.exec(QStringLiteral(
            "insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType)"
            " select '00000001', lpad((g + 1)::text, 8, '0'), '类别' || g, 0, 0 from generate_series(1, 100) g"));
        q.exec(QStringLiteral(
                   "insert into PartBasic (P_ID, P_Name, P_NameShort, P_Type, P_Brand, P_Tm, P_Specifications,"
                   "                       P_StopUse, Kc_SP, P_RetailPrice)"
                   " select lpad(g::text, 6, '0'),"
                   "        (array['感冒灵','板蓝根','阿莫西林','布洛芬','维生素C','复方甘草','头孢克肟','六味地黄'])"
                   "            [g % 8 + 1] || (g % 997) || '号',"
                   "        (array['GML','BLG','AMXL','BLF','WSSC','FFGC','TBKW','LWDH'])[g % 8 + 1] || (g % 997),"
                   "        (g % 50) || '粒', (array['片剂','胶囊','颗粒','口服液'])[g % 4 + 1],"
                   "        '69' || lpad(g::text, 11, '0'), lpad((g % 100 + 2)::text, 8, '0'), 0, 0, 1 + g % 90"
                   "   from generate_series(1, %1) g")
                   .arg(kGoods));
        q.exec(QStringLiteral("vacuum analyze PartBasic"));
        q.exec(QStringLiteral("analyze Part_Class"));
        return d;
    }();
    return db;
}

// The search texts: what a cashier types.
const char* const kTexts[] = {"054321", "6900000054321", "AMXL55", "感冒灵9"};
const char* const kWhat[] = {"code", "barcode", "short code", "name fragment"};

// The procedure and the bare select in pairs (RunPaired); rows: what the procedure finds.
void RunSearch(benchmark::State& state)
{
    const QString text = QString::fromUtf8(kTexts[state.range(0)]);
    int rows = 0, bareRows = 0;
    benchDb(); // the goods are made before the clock runs
    const auto ours = [&](int) {
        TMyADOQuery q(benchDb());
        q.SQL.Add(QStringLiteral("select * from p_SelectSpxx(:v0, :v1, :v2, :v3)"));
        q.Param(QStringLiteral("v0"), 0);
        q.Param(QStringLiteral("v1"), QStringLiteral(""));
        q.Param(QStringLiteral("v2"), text);
        q.Param(QStringLiteral("v3"), 1);
        q.Open();
        rows = q.RecordCount();
    };
    const auto bare = [&](int) {
        TMyADOQuery q(benchDb());
        q.SQL.Add(QStringLiteral(
            "select c.NoteName as cx, b.P_ID, b.P_Name, b.P_NameShort, b.P_Type, b.P_Specifications, b.P_Tm,"
            "       b.P_Brand, b.P_Unit, b.P_Tm1, b.Kc_SP, b.P_A_Unit, b.Unit_Connec, b.Unit_Connec_BZ, b.P_Costing,"
            "       b.P_StockUp, b.P_StockDown, b.P_Useful_Life, b.P_Address, b.P_BZ, b.P_StopUse,"
            "       b.P_PurchasePrice1, b.P_PurchasePrice2, b.P_PurchasePrice3, b.P_TradePrice1, b.P_TradePrice2,"
            "       b.P_TradePrice3, b.P_RetailPrice, b.P_MinimumPrice, b.P_Member_Price, b.Lately_PurchasePrice,"
            "       b.tc, b.Tc_Money, b.P_Pzyh, b.P_A_RetailPrice, b.P_A_Member_Price, b.PH_YN, b.TY_Name,"
            "       b.P_Useful_Life_zt, b.P_Useful_Life_bz"
            "  from PartBasic b left join Part_Class c on c.Child_Num = b.P_Specifications"
            " where b.P_ID <> '' and coalesce(b.P_StopUse, 0) = 0"
            "   and (b.P_ID ilike :v0 or b.P_Name ilike :v0 or b.P_NameShort ilike :v0 or b.P_Type ilike :v0"
            "        or b.P_Brand ilike :v0 or b.P_Tm ilike :v0)"
            " order by b.P_ID"));
        q.Param(QStringLiteral("v0"), QString(QLatin1Char('%') + text + QLatin1Char('%')));
        q.Open();
        bareRows = q.RecordCount();
    };
    ours(0);
    bare(0);
    RunPaired(state, [](int) {}, ours, bare);
    if (rows == 0 || bareRows == 0) state.SkipWithError("nothing found");
    state.counters["rows"] = rows;
    state.SetLabel(kWhat[state.range(0)]);
}

} // namespace

BENCHMARK(RunSearch)->DenseRange(0, 3)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
