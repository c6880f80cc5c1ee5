// The goods pickers' search at shop scale (100,000 goods, each with a Stock row in 总仓, two years of
// movements): for each picker's list, a full barcode, a code, a short code and name fragments of 1 to
// 4 characters, timed as the picker runs it: the query, the dataset read into memory and the grid's
// model over it (rows mapped, footers computed): the first page of the list, which is what the
// user waits for. When the list holds more rows, the picker counts them for its footers a moment
// later, once the page is on the screen: that count is timed on its own (Count/...). Beside each,
// the bare SELECT with the same predicates, read and counted the same way. And the list opened
// without a filter: its first page, and the later count.
//
// Target: the first page under 50 ms for every text, 1 and 2 characters too (an answer per
// keystroke), each procedure within 1.5 times its bare SELECT. The later count of a 1-2 character
// text reads every goods row (a trigram index needs 3 characters) and has no such target.
//
// The shop-scale set is generated once per cluster (set YY_TEST_CLUSTER to keep the cluster between runs).

#include "bench/common/ShopScale.h"
#include "core/db/DataSetModel.h"
#include "core/db/TMyADOQuery.h"
#include "core/stock/GoodsPicking.h"
#include "platform/widgets/GridModel.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

const QString kWarehouse = QStringLiteral("总仓");

QSqlDatabase shop()
{
    static QSqlDatabase db = [] {
        QSqlDatabase d = yybench::OpenShopCopy(kMainConnection);
        QSqlQuery q(d);
        q.exec(QStringLiteral("analyze"));
        return d;
    }();
    return db;
}

// What a cashier types: a full barcode (of goods 12345), a code, a short code, name fragments.
struct Text {
    const char* what;
    QString text;
};
const Text& TextAt(int i)
{
    static const Text texts[] = {
        {"barcode", QString()}, // read from the set
        {"code", QStringLiteral("012345")},
        {"short code", QStringLiteral("amxlab")},
        {"name 1", QStringLiteral("阿")},
        {"name 2", QStringLiteral("阿莫")},
        {"name 3", QStringLiteral("阿莫西")},
        {"name 4", QStringLiteral("阿莫西林")},
    };
    static bool filled = false;
    if (!filled) {
        QSqlQuery q(shop());
        q.exec(QStringLiteral("select P_Tm from PartBasic where P_ID = '012345'"));
        if (q.next()) const_cast<Text&>(texts[0]).text = q.value(0).toString();
        filled = true;
    }
    return texts[i];
}

using List = GoodsPicking::GoodsList;

const char* ListName(List l)
{
    switch (l) {
    case List::Outgoing: return "TF_SelectSP1";
    case List::Sale: return "TF_SelectSPck sale";
    case List::Return: return "TF_SelectSPck return";
    case List::Incoming: return "TF_SelectSP";
    }
    return "";
}

// The grid's model over the dataset, as a picker's grid holds it; rows and footers computed.
int ShowInGrid(TMyADOQuery& q)
{
    TDataSetModel rows(&q);
    GridModel grid;
    GridColumn code;
    code.fieldName = QStringLiteral("P_ID");
    code.footer = FooterKind::Text;
    code.footerText = QStringLiteral("记录数：");
    GridColumn name;
    name.fieldName = QStringLiteral("P_Name");
    name.footer = FooterKind::Count;
    GridColumn price;
    price.fieldName = QStringLiteral("P_RetailPrice");
    price.kind = ColumnKind::Money;
    grid.SetColumns({code, name, price});
    grid.SetSourceModel(&rows);
    benchmark::DoNotOptimize(grid.FooterValue(1));
    return grid.rowCount();
}

// The same predicates written out as one plain statement.
void OpenBare(List list, TMyADOQuery& q, const QString& text)
{
    const QString six = QStringLiteral(
        " and (b.P_ID ilike :t or b.P_Name ilike :t or b.P_NameShort ilike :t or b.P_Type ilike :t"
        " or b.P_Brand ilike :t or b.P_Tm ilike :t)");
    const QString stockKept = QStringLiteral(
        "select c.NoteName as cx, b.*, s.Part_SL, s.Part_CB from PartBasic b"
        " join Stock s on s.P_ID = b.P_ID and s.W_Name = :w"
        " left join Part_Class c on c.Child_Num = b.P_Specifications"
        " where b.P_ID <> '' and (b.P_StopUse = 0 or b.P_StopUse is null) and (b.Kc_SP = 0 or b.Kc_SP is null)");
    q.Close();
    q.SQL.Clear();
    switch (list) {
    case List::Outgoing:
        q.SQL.Add(stockKept + six + QStringLiteral(" order by b.P_ID"));
        q.Param(QStringLiteral("w"), kWarehouse);
        break;
    case List::Sale:
        q.SQL.Add(QStringLiteral("(") + stockKept + six + QStringLiteral(" order by b.P_ID) union all (")
                  + QStringLiteral("select c.NoteName as cx, b.*, 0::numeric, 0::numeric from PartBasic b"
                                   " left join Part_Class c on c.Child_Num = b.P_Specifications"
                                   " where b.P_ID <> '' and (b.P_StopUse = 0 or b.P_StopUse is null) and b.Kc_SP <> 0")
                  + six + QStringLiteral(" order by b.P_ID)"));
        q.Param(QStringLiteral("w"), kWarehouse);
        break;
    case List::Return:
        q.SQL.Add(QStringLiteral("select c.NoteName as cx, b.* from PartBasic b"
                                 " left join Part_Class c on c.Child_Num = b.P_Specifications"
                                 " where b.P_ID <> '' and (b.P_StopUse = 0 or b.P_StopUse is null)")
                  + six + QStringLiteral(" order by b.P_ID"));
        break;
    case List::Incoming:
        q.SQL.Add(QStringLiteral(
            "select c.NoteName as cx, b.*, coalesce((select sum(s.Part_SL) from Stock s where s.P_ID = b.P_ID), 0) as kcsl"
            " from PartBasic b left join Part_Class c on c.Child_Num = b.P_Specifications"
            " where b.P_ID <> '' and (b.P_StopUse = 0 or b.P_StopUse is null) and (b.Kc_SP = 0 or b.Kc_SP is null)"
            " and (b.P_ID ilike :t or b.P_Name ilike :t or b.P_NameShort ilike :t or b.P_Tm ilike :t"
            " or b.P_Tm1 ilike :t) order by b.P_ID"));
        break;
    }
    q.Param(QStringLiteral("t"), QString(QLatin1Char('%') + text + QLatin1Char('%')));
    q.PageSize = GoodsPicking::kFirstPage;
    q.Open();
}

// The bare count of every row of the bare statement.
int BareCount(const TMyADOQuery& list)
{
    TMyADOQuery q(shop());
    q.SQL.Add(QStringLiteral("select count(*) as n from (%1) g").arg(list.SQL.Text()));
    for (int i = 0; i < list.Parameters.Count(); ++i)
        q.Param(list.Parameters.Items(i).Name, list.Parameters.Items(i).Value);
    q.Open();
    return q.FieldByName("n").AsInteger();
}

// Search/...: the first page as the grid shows it. Count/...: the footers' later count of a list
// that holds more than its first page (the page is read outside the timing).
void Search(benchmark::State& state, List list, bool bare, bool count)
{
    const Text& t = TextAt(int(state.range(0)));
    int rows = 0;
    int total = 0;
    GoodsPicking::GoodsFilter f;
    f.text = t.text;
    f.warehouse = kWarehouse;
    f.pageSize = GoodsPicking::kFirstPage;
    for (auto _ : state) {
        TMyADOQuery q(shop());
        if (count) state.PauseTiming();
        if (bare)
            OpenBare(list, q, t.text);
        else
            GoodsPicking::OpenGoods(list, q, f);
        if (count) {
            rows = q.RecordCount();
            state.ResumeTiming();
            if (q.CanFetchMore()) total = bare ? BareCount(q) : GoodsPicking::CountGoods(list, f, shop()).rows;
        } else {
            rows = ShowInGrid(q);
        }
    }
    if (rows == 0) state.SkipWithError("nothing found");
    state.counters["rows"] = rows;
    if (total > 0) state.counters["counted"] = total;
    state.SetLabel(std::string(ListName(list)) + (bare ? " bare: " : ": ") + t.what + (count ? ", later count" : ""));
}

// The list opened with no filter: the first page read, then (Unfiltered/.../count) the footers'
// later count of every row.
void Unfiltered(benchmark::State& state, List list, bool count)
{
    int rows = 0;
    int total = 0;
    GoodsPicking::GoodsFilter f;
    f.warehouse = kWarehouse;
    f.pageSize = GoodsPicking::kFirstPage;
    for (auto _ : state) {
        if (count) {
            total = GoodsPicking::CountGoods(list, f, shop()).rows;
            continue;
        }
        TMyADOQuery q(shop());
        GoodsPicking::OpenGoods(list, q, f);
        rows = ShowInGrid(q);
    }
    if (rows > 0) state.counters["rows"] = rows;
    if (total > 0) state.counters["counted"] = total;
    state.SetLabel(std::string(ListName(list)) + (count ? ": no filter, later count" : ": no filter, first page"));
}

void Register()
{
    for (List list : {List::Outgoing, List::Sale, List::Return, List::Incoming}) {
        for (bool count : {false, true})
            for (bool bare : {false, true})
                benchmark::RegisterBenchmark(
                    (std::string(count ? "Count/" : "Search/") + ListName(list) + (bare ? "/bare" : "")).c_str(),
                    [list, bare, count](benchmark::State& s) { Search(s, list, bare, count); })
                    ->DenseRange(count ? 3 : 0, 6)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
        for (bool count : {false, true})
            benchmark::RegisterBenchmark(
                (std::string("Unfiltered/") + ListName(list) + (count ? "/count" : "")).c_str(),
                [list, count](benchmark::State& s) { Unfiltered(s, list, count); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
}

const int registered = (Register(), 0);

} // namespace
