// Goods, supplier and customer lookups: the typed search text is a plain, case-blind substring of the
// code, name, short code or barcode; quotes and LIKE wildcards in it are ordinary characters.

#include "ProcFixture.h"

#include <QSet>

namespace {

using proctest::ProcTest;

class GoodsSearch : public ProcTest {
protected:
    void SetUp() override
    {
        ProcTest::SetUp();
        exec("insert into Part_Class (ID, Father_Num, Child_Num, NoteName, Folder, FileType)"
             " values (2, '00000001', '00000002', '西药', 0, 0), (3, '00000001', '00000003', '中成药', 0, 0)");
        addGoods("G001", "Vitamin C Tablets", "VCPT", "6901234567890", 0, 0, "00000002");
        addGoods("G002", "O'Brien's Cough Syrup", "OBCS", "6909876543210", 0, 0, "00000002");
        addGoods("G003", "Zinc 100% pure", "ZN_P", "AB12cd", 0, 0, "00000003");
        addGoods("G004", "阿莫西林胶囊", "AMXLJN", "6905555555555", 0, 0, "00000003");
        addGoods("G005", "Nasal Spray", "NXPS", "", 1, 0, "00000002");   // kept out of stock
        addGoods("G006", "Vitamin E", "VE", "6907777777777", 0, 1);     // disabled
        exec("update PartBasic set P_Type = '0.1g*100', P_Brand = '片剂' where P_ID = 'G001'");
        addStock("主仓", "G001", "10", "1.5");
        addStock("主仓", "G002", "5", "8");
        addStock("主仓", "G003", "3", "2");
        addStock("主仓", "G004", "7", "4");
        addStock("主仓", "G006", "2", "4");
    }
};

struct SearchCase {
    const char* text;
    QStringList expected;   // among every goods; each lookup lists only those it can
};

const QList<SearchCase>& SearchCases()
{
    static const QList<SearchCase> cases = {
        {"", {"G001", "G002", "G003", "G004", "G005", "G006"}},
        {"g00", {"G001", "G002", "G003", "G004", "G005", "G006"}},  // code, other case
        {"vitamin c", {"G001"}},                                  // name, other case
        {"vcpt", {"G001"}},                                       // short code
        {"ab12CD", {"G003"}},                                     // barcode, mixed case
        {"690987", {"G002"}},                                     // part of a barcode
        {"o'brien", {"G002"}},                                    // a quote in the text
        {"'", {"G002"}},
        {"''", {}},
        {"100%", {"G003"}},                                       // % is a character, not a wildcard
        {"n_p", {"G003"}},                                        // _ is a character (NXPS would match)
        {"%", {"G003"}},
        {"\\", {}},
        {"阿莫", {"G004"}},
        {"'; delete from PartBasic; --", {}},
    };
    return cases;
}

struct Lookup {
    const char* name;
    const char* sql;
    QSet<QString> universe;   // goods the procedure can list in this fixture
};

TEST_F(GoodsSearch, EveryGoodsLookupMatchesTheTextAsAPlainCaseBlindSubstring)
{
    const QSet<QString> stockKept{"G001", "G002", "G003", "G004"};
    const QList<Lookup> lookups = {
        {"p_SelectSpxx", "select * from p_SelectSpxx(0, '', :v0, 1)", stockKept + QSet<QString>{"G005"}},
        {"p_S_SelectSP1", "select * from p_S_SelectSP1('', :v0, '主仓', 1)", stockKept},
        {"p_S_SelectSP1_XS", "select * from p_S_SelectSP1_XS('', :v0, '主仓', 1)", stockKept + QSet<QString>{"G005"}},
        {"p_S_Stock1", "select * from p_S_Stock1(0, '主仓', :v0, '', '')", stockKept + QSet<QString>{"G006"}},
        {"p_SelectCFsp", "select * from p_SelectCFsp('主仓', :v0)", stockKept},
        {"p_SelectCFsp1", "select * from p_SelectCFsp1('主仓', :v0)", stockKept},
        {"p_POSOpenSp", "select * from p_POSOpenSp(:v0, 0, '主仓')", stockKept + QSet<QString>{"G006"}},
    };
    for (const Lookup& l : lookups) {
        for (const SearchCase& c : SearchCases()) {
            SCOPED_TRACE(QStringLiteral("%1 with \"%2\"").arg(l.name, c.text).toStdString());
            QStringList expected;
            for (const QString& g : c.expected)
                if (l.universe.contains(g)) expected << g;
            QStringList got = column(l.sql, {QString::fromUtf8(c.text)}, "P_ID");
            got.sort();
            EXPECT_EQ(got, expected);
        }
    }
    EXPECT_EQ(scalar("select count(*) from PartBasic").toInt(), 6);
}

TEST_F(GoodsSearch, GoodsListFiltersByStateStockKindAndCategoryList)
{
    // disabled goods only when asked for
    EXPECT_EQ(column("select * from p_SelectSpxx(1, '', 'vitamin', 1)", {}, "P_ID"),
              QStringList({"G001", "G006"}));
    EXPECT_EQ(column("select * from p_SelectSpxx(0, '', 'vitamin', 1)", {}, "P_ID"), QStringList({"G001"}));
    // goods kept out of stock only when asked for
    EXPECT_EQ(column("select * from p_SelectSpxx(0, '', 'spray', 0)", {}, "P_ID"), QStringList());
    // the category list as the category tree gives it; its name comes back as cx
    const QString cats = QStringLiteral("'00000003','00000009'");
    EXPECT_EQ(column("select * from p_SelectSpxx(0, :v0, '', 1)", {cats}, "P_ID"), QStringList({"G003", "G004"}));
    EXPECT_EQ(column("select * from p_SelectSpxx(0, :v0, '', 1)", {cats}, "cx"),
              QStringList({QStringLiteral("中成药"), QStringLiteral("中成药")}));
    // a list that names no category finds nothing, whatever it holds
    EXPECT_EQ(column("select * from p_SelectSpxx(0, :v0, '', 1)", {"'x') or (1=1"}, "P_ID"), QStringList());
    // goods with an empty code are never listed
    addGoods("", "no code", "", "");
    EXPECT_EQ(column("select * from p_SelectSpxx(1, '', 'no code', 1)", {}, "P_ID"), QStringList());
    // goods whose state and stock kind were never set count as in use and kept in stock
    exec("update PartBasic set P_StopUse = null, Kc_SP = null where P_ID = 'G001'");
    EXPECT_EQ(column("select * from p_SelectSpxx(0, '', 'vitamin', 0)", {}, "P_ID"), QStringList({"G001"}));
}

// The category list is read item by item (spaces, then quotes, around each item dropped; empty items
// left out), whatever the search text, and the goods come in code order however they were entered.
TEST_F(GoodsSearch, GoodsListReadsEachCategoryOfTheListAndListsByCode)
{
    addGoods("G000", "Vitamin B", "VB", "6900000000000", 0, 0, "00000003");
    const QList<std::tuple<const char*, const char*, QStringList>> cases = {
        {"'00000003'", "", {"G000", "G003", "G004"}},
        {"00000002", "vitamin", {"G001"}},
        {" '00000002' , '00000003' ", "vitamin", {"G000", "G001"}},
        {"'00000002',,'',' ' ", "", {"G001", "G002", "G005"}},
        {"' 00000002'", "", {}},   // a space inside the quotes is part of the code
        {"''", "", {}},            // names no category
        {",", "", {}},
        {"'00000003','00000009'", "100%", {"G003"}},
    };
    for (const auto& [cats, text, expected] : cases) {
        SCOPED_TRACE(QStringLiteral("categories \"%1\", text \"%2\"").arg(cats, text).toStdString());
        EXPECT_EQ(column("select * from p_SelectSpxx(0, :v0, :v1, 1)",
                         {QString::fromUtf8(cats), QString::fromUtf8(text)}, "P_ID"),
                  expected);
    }
}

// A search through the goods list may be shared among parallel workers wherever the same select typed
// by hand may (the server is told to plan every statement it can for workers): a function the server
// must keep in one process would make the search read every goods row alone.
TEST_F(GoodsSearch, GoodsListSearchCanBeReadByParallelWorkersAsTheBareSelectCan)
{
    const bool newer = scalar("select current_setting('server_version_num')::int >= 160000").toBool();
    exec(newer ? "set debug_parallel_query = on" : "set force_parallel_mode = on");
    const auto plan = [this](const char* sql) {
        return column(QStringLiteral("explain ") + QLatin1String(sql), {}, "QUERY PLAN").join(QLatin1Char('\n'));
    };
    const char* const statements[] = {
        "select b.P_ID from PartBasic b where coalesce(b.P_StopUse, 0) = 0 and b.P_Name ilike '%vitamin%'",
        "select * from p_SelectSpxx(0, '', 'vitamin', 1)",
        "select * from p_SelectSpxx(0, '', '', 1)",
    };
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        EXPECT_TRUE(plan(sql).contains(QLatin1String("Gather"))) << plan(sql).toStdString();
    }
    EXPECT_EQ(column("select * from p_SelectSpxx(0, '', 'vitamin', 1)", {}, "P_ID"), QStringList({"G001"}));
}

TEST_F(GoodsSearch, SaleSpecialisedPickerListsAGoodsKeptOutOfStockOnce)
{
    // The goods kept out of stock has stock rows in two other warehouses and none in 主仓.
    addStock("分店", "G005", "4", "1");
    addStock("仓库二", "G005", "9", "1");
    exec("update Stock set Part_SL = 0 where W_Name = '主仓' and P_ID = 'G003'");

    for (int yckc : {1, 0}) {
        SCOPED_TRACE(yckc);
        auto q = open("select * from p_S_SelectSP1_XS('', '', '主仓', :v0)", {yckc});
        QStringList ids;
        for (q->First(); !q->Eof(); q->Next()) ids << q->FieldByName("P_ID").AsString();
        EXPECT_EQ(ids.count("G005"), 1);
        // the goods kept out of stock follow the stock rows
        EXPECT_EQ(ids.last(), "G005");
        ASSERT_TRUE(q->Locate("P_ID", "G005"));
        EXPECT_EQ(q->FieldByName("Part_SL").AsCurrency(), Currency());
        EXPECT_EQ(q->FieldByName("Part_CB").AsCurrency(), Currency());
        EXPECT_EQ(q->FieldByName("Kc_SP").AsInteger(), 1);
        // hiding empty stock hides G003 but not the goods kept out of stock
        EXPECT_EQ(ids.contains("G003"), yckc == 1);
    }
    // the plain picker never lists it
    EXPECT_FALSE(column("select * from p_S_SelectSP1('', '', '分店', 1)", {}, "P_ID").contains("G005"));
    // the category filter applies to both parts
    EXPECT_EQ(column("select * from p_S_SelectSP1_XS(:v0, '', '主仓', 1)", {"'00000002'"}, "P_ID"),
              QStringList({"G001", "G002", "G005"}));
    // a disabled goods kept out of stock is not listed
    exec("update PartBasic set P_StopUse = 1 where P_ID = 'G005'");
    EXPECT_FALSE(column("select * from p_S_SelectSP1_XS('', '', '主仓', 1)", {}, "P_ID").contains("G005"));
}

TEST_F(GoodsSearch, StockPickerGivesTheWarehouseQuantityAndCost)
{
    auto q = open("select * from p_S_SelectSP1('', 'g002', '主仓', 0)");
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("Part_SL").AsCurrency(), Currency::FromInt(5));
    EXPECT_EQ(q->FieldByName("Part_CB").AsCurrency(), Currency::FromInt(8));
    EXPECT_EQ(q->FieldByName("cx").AsString(), QStringLiteral("西药"));
    // no stock row in that warehouse: not listed
    EXPECT_EQ(open("select * from p_S_SelectSP1('', '', '分店', 1)")->RecordCount(), 0);
}

TEST_F(GoodsSearch, SupplierAndCustomerLookupsMatchCaseBlindAndTakeQuotesLiterally)
{
    exec("insert into ProvideBasic (Provide_id, Provide_Name, Provide_NameShort, Provide_Tel, Provide_Stop,"
         " Provide_Qcje, Provide_Money) values"
         " ('S01', 'Huaxia Pharma', 'HXYY', '010-5550001', 0, 0, 0),"
         " ('S02', 'O''Neil & Co', 'ONC', '021-5550002', 0, 0, 0),"
         " ('S03', 'Huaxia Old', 'HXJ', '010-5550003', 1, 0, 0)");
    const QList<std::pair<const char*, QStringList>> suppliers = {
        {"", {"S01", "S02"}},
        {"huaxia", {"S01"}},          // name; the disabled one is left out
        {"hxyy", {"S01"}},            // short name
        {"s02", {"S02"}},             // code
        {"021-555", {"S02"}},         // telephone
        {"o'neil", {"S02"}},
        {"%", {}},
        {"'; delete from ProvideBasic; --", {}},
    };
    for (const auto& [text, expected] : suppliers) {
        SCOPED_TRACE(text);
        EXPECT_EQ(column("select * from p_S_SelectGhs(:v0)", {QString::fromUtf8(text)}, "Provide_id"), expected);
    }
    EXPECT_EQ(scalar("select count(*) from ProvideBasic").toInt(), 3);

    exec("insert into Customer_Type (ID, Father_Num, Child_Num, NoteName, Folder, FileType)"
         " values (2, '00000001', '00000002', '批发客户', 0, 0)");
    exec("insert into CustomerBasic (C_ID, C_Name, C_NameShort, C_Type, C_Stop, Customer_Qcje, C_Money) values"
         " ('K01', 'D''Arcy Clinic', 'DAC', '00000002', 0, 0, 0),"
         " ('K02', 'Renmin Hospital', 'RMYY', '00000001', 0, 0, 0)");
    const QList<std::tuple<const char*, const char*, QStringList>> customers = {
        {"", "", {"K01", "K02"}},
        {"d'arcy", "", {"K01"}},
        {"rmyy", "", {"K02"}},
        {"k0", "'00000002'", {"K01"}},
        {"_", "", {}},
    };
    for (const auto& [text, cats, expected] : customers) {
        SCOPED_TRACE(text);
        EXPECT_EQ(column("select * from p_S_Customer(:v0, :v1)", {QString::fromUtf8(text), QString::fromUtf8(cats)},
                         "C_ID"),
                  expected);
    }
    EXPECT_EQ(column("select * from p_S_Customer('k01', '')", {}, "NoteName"), QStringList({QStringLiteral("批发客户")}));
}

} // namespace
