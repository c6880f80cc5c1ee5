// The goods import of 20,000 worksheet rows with opening stock, against the same statements run
// bare (one transaction per row on both sides: the category lookup, the goods row, the Stock row and
// the opening lot). The counters give the fastest run of each (bare_s, ours_s), their ratio and the
// median of the per-pair ratios; the import's own cost (the goods record, the per-row checks) should
// stay within half of the bare time.

#include "bench/common/PairedTiming.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "masterdata/goods/GoodsRecord.h"
#include "masterdata/goodsadmin/GoodsImport.h"
#include "tests/harness/TestCluster.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// Builds one in-memory worksheet and loads it into PartBasic, Stock and StockChange twice per
// iteration, first by runBare and then by runOurs, with emptyTables before each. The sheet, the
// column mapping and the database are set up once, before any clock starts, and both sides share
// them. kRows sizes the sheet, bounds the bare loop and is the count the import must report, so
// all three change together.
const int kRows = 20000;
const QString kWarehouse = QStringLiteral("总仓");

// The static initialiser runs on the first call only; later calls return the same connection. It
// also sets the globals RmoHelper and CurrentUserName, so it must run before either side does.
QSqlDatabase benchDb()
{
    static QSqlDatabase db = [] {
        auto& cluster = yytest::TestCluster::Instance();
        QSqlDatabase d = cluster.Connect(kMainConnection, cluster.CreateDatabase());
        QSqlQuery q(d);
        // Numbers run one ahead of names: g = 1 gives '类别1' the number 00000002, and g = 100 gives
        // '类别100' 00000101. 00000001 stays free for the parent, which runBare also uses as its
        // fallback category.
        q.exec(QStringLiteral("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType)"
                              " select '00000001', lpad((g + 1)::text, 8, '0'), '类别' || g, 0, 0"
                              " from generate_series(1, 100) g"));
        // Static because RmoHelper keeps its address after this initialiser has returned.
        static TRmoHelper helper(0);
        helper.Connection = d;
        RmoHelper = &helper;
        CurrentUserName = QStringLiteral("admin");
        return d;
    }();
    return db;
}

// Every field mapped, a number cell for the barcode and the quantity, as a shop's list has them.
const Sheet& bigSheet()
{
    static const Sheet sheet = [] {
        Sheet s;
        const QStringList& fields = GoodsImport::FieldCaptions();
        // Cells count from 1 and captions from 0, so fields[3] heads column 4. Row 1 holds the
        // captions, and goods i goes to row i + 1.
        for (int c = 0; c < fields.size(); ++c)
            s.SetCell(1, c + 1, {Sheet::CellType::Text, fields[c], 0});
        auto text = [&s](int r, int c, const QString& t) { s.SetCell(r, c, {Sheet::CellType::Text, t, 0}); };
        auto number = [&s](int r, int c, double v) { s.SetCell(r, c, {Sheet::CellType::Number, Sheet::NumberText(v), v}); };
        for (int i = 1; i <= kRows; ++i) {
            const int r = i + 1;
            // Zero-padded to six digits, so i = 1 gives IMP000001 and each row has a code of its
            // own. The names below repeat after 997 rows.
            text(r, 1, QStringLiteral("IMP%1").arg(i, 6, 10, QLatin1Char('0')));
            text(r, 2, QStringLiteral("感冒灵颗粒%1号").arg(i % 997));
            text(r, 3, QStringLiteral("盒"));
            // Stays within 1 to 100 (i = 99 gives 100, i = 100 gives 1), so each name exists among
            // the categories made in benchDb and the lookup finds a row.
            text(r, 4, QStringLiteral("类别%1").arg(i % 100 + 1));
            text(r, 5, QStringLiteral("10g*9袋"));
            text(r, 6, QStringLiteral("颗粒"));
            // A whole number of 13 digits is held exactly by a double, so neighbouring rows keep
            // different barcodes.
            number(r, 7, 6900000000000.0 + i);
            text(r, 8, QStringLiteral("加权平均法"));
            // Nine price columns as text: row i = 1 has 10 + 9 + 1 = 20, so "20.50", in column 9
            // and "28.50" in column 17.
            for (int c = 9; c <= 17; ++c)
                text(r, c, QStringLiteral("%1.50").arg(10 + c + i % 7));
            text(r, 18, QStringLiteral("某某制药厂"));
            text(r, 19, QString());
            text(r, 20, QStringLiteral("感冒灵"));
            text(r, 21, QStringLiteral("国药准字Z%1").arg(i));
            // Runs from 0 to 49, so every fiftieth goods has an opening quantity of zero; runBare
            // still writes its Stock row and lot.
            number(r, 22, i % 50);
            text(r, 23, QStringLiteral("3.25"));
        }
        return s;
    }();
    return sheet;
}

// Called before each side so that both start from empty tables and neither meets the other's
// codes. Part_Class is left alone because both need its categories. The vacuum has to run outside
// a transaction, as PostgreSQL refuses it inside one.
void emptyTables()
{
    QSqlQuery q(benchDb());
    q.exec(QStringLiteral("truncate PartBasic, Stock, StockChange"));
    q.exec(QStringLiteral("vacuum analyze PartBasic"));
}

// The statements of the import, each row in its own transaction, without the goods record.
double runBare(const ExcelColumnMapping& map)
{
    const Sheet& s = bigSheet();
    QSqlDatabase db = benchDb();
    QElapsedTimer clock;
    clock.start();
    // The four queries are built once and only their parameters change from row to row. Their
    // setup falls inside the timed span.
    TMyADOQuery cat(db), goods(db), stock(db), lot(db);
    cat.SQL.Add(QStringLiteral("select Child_Num from Part_Class where NoteName=:v0 order by ID limit 1"));
    QStringList names, values;
    // The order matters: entries 0 to 8 are filled by position from texts, and entries 9 to 17 sit
    // at the index equal to their worksheet column. Moving a name sends values to the wrong field.
    names << QStringLiteral("P_ID") << QStringLiteral("P_Name") << QStringLiteral("P_NameShort")
          << QStringLiteral("P_Type") << QStringLiteral("P_Specifications") << QStringLiteral("P_Tm")
          << QStringLiteral("P_Brand") << QStringLiteral("P_Unit") << QStringLiteral("P_Costing")
          << QStringLiteral("P_PurchasePrice1") << QStringLiteral("P_PurchasePrice2") << QStringLiteral("P_PurchasePrice3")
          << QStringLiteral("P_TradePrice1") << QStringLiteral("P_TradePrice2") << QStringLiteral("P_TradePrice3")
          << QStringLiteral("P_RetailPrice") << QStringLiteral("P_MinimumPrice") << QStringLiteral("P_Member_Price")
          << QStringLiteral("P_Address") << QStringLiteral("P_BZ") << QStringLiteral("TY_Name") << QStringLiteral("P_Pzyh");
    for (const QString& n : names)
        values << QLatin1Char(':') + n;
    goods.SQL.Add(QStringLiteral("insert into PartBasic(") + names.join(QLatin1Char(',')) +
                  QStringLiteral(",P_A_Unit,Unit_Connec,Unit_Connec_BZ,P_StockUp,P_StockDown,P_Useful_Life,"
                                 "P_Useful_Life_zt,P_Useful_Life_bz,P_StopUse,Lately_PurchasePrice,tc,Tc_Money,"
                                 "P_A_RetailPrice,P_A_Member_Price,PH_YN,Kc_SP,P_Tm1) values(") +
                  values.join(QLatin1Char(',')) + QStringLiteral(",'',1,'',0,0,1095,3,'3年',0,0,0,0,0,0,1,0,'')"));
    // v2 is the quantity, used for both the current and the opening stock; v3 is the cost.
    stock.SQL.Add(QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL,Part_Costing) "
                                 "values(:v0,:v1,:v2,:v3,:v2,'0')"));
    // Here v2 is the cost (price and cost alike) and v3 the quantity, the reverse of the Stock
    // statement above.
    lot.SQL.Add(QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,sl,cb,Date_Time,U_Name,W_Name,KC_sl,"
                               "T_P_Unit,T_P_Tm,Useful_Life,T_SL,Unit_SL,Chain_ID,SC_Date,ph) "
                               "values(:v0,1,'期初建账',:v1,:v2,:v3,:v2,:v4,:v5,:v6,:v3,:v7,:v8,'',:v3,:v3,'','','')"));
    const QStringList& fields = GoodsImport::FieldCaptions();
    for (int r = 2; r <= kRows + 1; ++r) {
        const QString code = s.Text(r, 1).trimmed();
        db.transaction();
        cat.Param(QStringLiteral("v0"), map.Text(s, r, fields[3]));
        cat.Open();
        // A category name that is not found falls back to the parent 00000001.
        const QString category = cat.IsEmpty() ? QStringLiteral("00000001") : cat.Fields(0).AsString();
        // Must follow the first nine entries of names. Column 2 appears twice because the name
        // also fills P_NameShort.
        const QStringList texts = {code, s.Text(r, 2), s.Text(r, 2), s.Text(r, 5), category, s.Text(r, 7),
                                   s.Text(r, 6), s.Text(r, 3), s.Text(r, 8)};
        for (int i = 0; i < texts.size(); ++i)
            goods.Param(names[i], texts[i]);
        // c is both the worksheet column and the index in names. A price that gives no amount is
        // stored as a default Currency.
        for (int c = 9; c <= 17; ++c)
            goods.Param(names[c], s.Money(r, c).value_or(Currency()));
        goods.Param(QStringLiteral("P_Address"), s.Text(r, 18));
        goods.Param(QStringLiteral("P_BZ"), s.Text(r, 19));
        goods.Param(QStringLiteral("TY_Name"), s.Text(r, 20));
        goods.Param(QStringLiteral("P_Pzyh"), s.Text(r, 21));
        goods.ExecSQL();
        // Dereferenced without a check: columns 22 and 23 must hold an amount in every row, as
        // bigSheet fills them.
        const Currency quantity = *s.Money(r, 22), cost = *s.Money(r, 23);
        stock.Param(QStringLiteral("v0"), kWarehouse);
        stock.Param(QStringLiteral("v1"), code);
        stock.Param(QStringLiteral("v2"), quantity);
        stock.Param(QStringLiteral("v3"), cost);
        stock.ExecSQL();
        // One reading of the clock serves both the lot's id and its time, so the two agree. The id
        // goes down to seconds, so rows written within the same second share it.
        const QDateTime now = QDateTime::currentDateTime();
        lot.Param(QStringLiteral("v0"), now.toString(QStringLiteral("yyyyMMddhhmmss")));
        lot.Param(QStringLiteral("v1"), code);
        lot.Param(QStringLiteral("v2"), cost);
        lot.Param(QStringLiteral("v3"), quantity);
        lot.Param(QStringLiteral("v4"), now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        lot.Param(QStringLiteral("v5"), CurrentUserName);
        lot.Param(QStringLiteral("v6"), kWarehouse);
        lot.Param(QStringLiteral("v7"), s.Text(r, 3));
        lot.Param(QStringLiteral("v8"), s.Text(r, 7));
        lot.ExecSQL();
        db.commit();
    }
    return clock.nsecsElapsed() / 1e9;
}

// Times the whole import call and hands back its row count, which the caller compares with kRows.
double runOurs(const ExcelColumnMapping& map, int* imported)
{
    QElapsedTimer clock;
    clock.start();
    *imported = GoodsImport::Run(bigSheet(), map, kWarehouse).imported;
    return clock.nsecsElapsed() / 1e9;
}

void BM_Import20000RowsBesideBareStatements(benchmark::State& state)
{
    benchDb();
    ExcelColumnMapping map(GoodsImport::FieldCaptions());
    // This first call to bigSheet also builds the sheet, which keeps that work out of both
    // timings.
    map.LoadHeaders(bigSheet());
    std::vector<double> bare, ours;
    for (auto _ : state) {
        emptyTables();
        bare.push_back(runBare(map));
        emptyTables();
        int imported = 0;
        ours.push_back(runOurs(map, &imported));
        // SkipWithError does not leave the loop body, so the iteration time is still set below.
        if (imported != kRows) state.SkipWithError("not every row was imported");
        // Only the import's time becomes the benchmark's own figure; the bare time shows up
        // through the counters of BestOfPairs.
        state.SetIterationTime(ours.back());
    }
    BestOfPairs(state, "bare_s", bare, ours);
}

} // namespace

// Three iterations give three pairs. UseManualTime makes the library take the time set in the
// loop, which leaves out the bare run and the emptying.
BENCHMARK(BM_Import20000RowsBesideBareStatements)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);
