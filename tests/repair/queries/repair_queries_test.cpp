// The repair queries: the posted orders and their filters (each text filter on its own, the owing
// orders whatever their dates, the order's profit), the service and part lines of posted orders
// kept apart from sales and from each other, the mechanics' sums; and the query window driven as
// the operator drives it: the filters typed, the drill-downs, the reprint through the print
// dispatch.

#include "appkit/PrintDispatch.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "platform/widgets/DataGrid.h"
#include "repair/RepairPosting.h"
#include "repair/RepairQueries.h"
#include "repair/TF_wx_cx.h"
#include "tests/harness/Keys.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/PopupMenu.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/Typing.h"
#include "tests/harness/Money.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using yytest::M;

// The query tests run on this fixed day so that order ids, dates and expected rows can be written
// as literals. The window tests use the current date instead, because the window opens with today
// as its period.
const QDate kDay(2026, 12, 14);

// Fixture with one shared set of master data and two ways to get an order. order() writes a header
// row directly, with freely chosen amounts and no lines. post() enters lines and runs the real
// posting, so it is the one to use where line pages, costs or mechanics matter.
class RepairQueriesTest : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp only returns from that function. Without this
        // wrapper the inserts below would still run on a session that was not set up.
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        UserWareList = {QStringLiteral("总仓")};
        // K03 is flagged stopped, so the customer list must offer K01 and K02 only.
        exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Stop, C_Money) values ('K01', '张三', 0, 0),"
                            " ('K02', '李四', 0, 0), ('K03', '停用客户', 1, 0)"));
        // The two flags cover the cases of the people lists: 01 is active but no mechanic, 02 and
        // 03 are active mechanics, and 04 is a mechanic who is stopped. That gives three handlers
        // and two mechanics.
        exec(QStringLiteral("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_Stop, Personnel_Repair)"
                            " values ('01', '王五', 0, 0), ('02', '李师傅', 0, 1), ('03', '赵师傅', 0, 1),"
                            " ('04', '离职师傅', 1, 1)"));
        exec(QStringLiteral("insert into Settlement (Settlement, S_Money) values ('现金', 0)"));
        // R01 is a goods code here and a repair item code further down. Lines looked up by code
        // alone, without regard to their kind, would therefore show up as wrong or extra rows in
        // the line tests.
        exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Costing, Kc_SP)"
                            " values ('P1', '机油滤芯', 'JYLX', '个', '加权平均法', 0),"
                            " ('R01', '同号配件', 'THPJ', '个', '加权平均法', 0)"));
        // The unit costs 8 and 3 are what the profit figures of the parts page rest on: P1 sold at
        // 15 earns 7 a piece, R01 sold at 12 earns 9.
        exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('总仓', 'P1', 100, 8),"
                            " ('总仓', 'R01', 100, 3)"));
        // The last column is the fixed commission, 5 for R01 and 8 for R02, which the staff sums
        // add up per line. The short names are stored in capitals, while the filter test types
        // them in small letters.
        exec(QStringLiteral("insert into RepairBasic (R_ID, R_Name, R_NameShort, Man_Haur, R_Expense, R_FetchMoney)"
                            " values ('R01', '更换机油', 'GHJY', 1, 30, 5), ('R02', '四轮定位', 'SLDW', 2, 40, 8)"));
    }

    // A posted repair order header as the posting leaves it (no lines).
    void order(const QString& id, const QString& date, const QString& customerId, const QString& customer,
               const QString& carNo, const char* ys, const char* ss, const char* yh, const char* cost = "0",
               const QString& handler = QStringLiteral("王五"), const QString& carType = QStringLiteral("朗逸"),
               const QString& invoice = QString())
    {
        // Amounts travel as text and are cast in the statement, so they never pass through a
        // floating point value. The binding list puts the car type before the handler, while the
        // function takes the handler first; keep the list in step with the placeholders, not with
        // the parameters. The literal 4 in dj_zt marks the row as a repair order, where sale()
        // writes 1.
        exec(QStringLiteral("insert into PJ_CK (id, Date_Time, C_id, C_Name, W_Name, YS_je, SS_je, YH_je, XS_CB, dj_zt,"
                            " CarNO, CType, Personnel_Name, InvoiceNO, Settlement) values (:v0, :v1, :v2, :v3, '总仓',"
                            " cast(:v4 as numeric), cast(:v5 as numeric), cast(:v6 as numeric), cast(:v7 as numeric), 4,"
                            " :v8, :v9, :v10, :v11, '现金')"),
             {id, date, customerId, customer, QString::fromLatin1(ys), QString::fromLatin1(ss), QString::fromLatin1(yh),
              QString::fromLatin1(cost), carNo, carType, handler, invoice});
    }

    // A repair order posted through the repair posting: part lines (code, quantity, price) and service
    // lines (code, hours, fee, mechanic).
    struct Line {
        // Looked up among the goods or among the repair items depending on the service flag, so
        // "R01" is valid for both kinds of line.
        QString code;
        const char* qty;
        // A unit price on a part line, but the fee for the whole line on a service line. {"P1",
        // "2", "15"} comes to 30, while {"R02", "2", "80", ...} comes to 80.
        const char* price;
        QString mechanic; // service lines only
        // Defaults to a part, so part lines can be written with four values and only service lines
        // need the trailing true.
        bool service = false;
    };
    // Writes the lines to T_Table, adds up their totals and posts a header with the same id. It
    // ends in an assertion that returns from this helper only, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void post(const QString& id, const QDate& date, const QString& customerId, const QString& customer,
              const QString& carNo, const QList<Line>& lines)
    {
        Currency parts, labour;
        for (const Line& l : lines) {
            if (l.service) {
                // A service row keeps its fee in ze and a zero in dj, while a part row fills dj
                // and the unit. An empty mechanic is bound as NULL, not as an empty string; the
                // staff page must then show such lines under an empty name.
                exec(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, ze, Personnel_Name, wx_zt, U_Name)"
                                    " values (:v0, :v1, cast(:v2 as numeric), 0, cast(:v3 as numeric), :v4, 1, 'admin')"),
                     {id, l.code, QString::fromLatin1(l.qty), QString::fromLatin1(l.price),
                      l.mechanic.isEmpty() ? QVariant() : QVariant(l.mechanic)});
                // The fee is not multiplied by the hours: 1.5 hours at 45 add 45 to the labour
                // total.
                labour += M(l.price);
            } else {
                exec(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, T_P_Unit, U_Name) values (:v0, :v1,"
                                    " cast(:v2 as numeric), cast(:v3 as numeric), '个', 'admin')"),
                     {id, l.code, QString::fromLatin1(l.qty), QString::fromLatin1(l.price)});
                // Parts do multiply: two P1 at 15 add 30.
                parts += M(l.price) * M(l.qty);
            }
        }
        // The header does not carry the lines. They are tied to it by the id alone, so the rows
        // above have to be in T_Table before Post() is called.
        repair::RepairOrderHeader h;
        h.id = id;
        h.date = date;
        h.customerId = customerId;
        h.customerName = customer;
        h.carNo = carNo;
        h.carType = QStringLiteral("朗逸");
        h.warehouse = QStringLiteral("总仓");
        h.employee = QStringLiteral("王五");
        h.settlement = QStringLiteral("现金");
        h.pickUpDate = date;
        // The parts and labour totals go in separately, and the header takes the complete set of
        // amounts derived from them.
        repair::RepairAmounts a;
        a.SetParts(parts);
        a.SetLabour(labour);
        h.amounts = a.Values();
        repair::RepairPosting p(h, repair::RepairSettings{true, false, false}, {});
        const docs::PostingOutcome o = p.Post();
        ASSERT_TRUE(o.Ok()) << o.message.toStdString();
    }
    // A sale of goods with its header, as the sales posting leaves it.
    void sale(const QString& id, const QString& date, const QString& goods)
    {
        // Dated by the caller so that it can fall on the same day as the repair orders. The period
        // then cannot hide it, and only the kind of document keeps it out of the repair queries.
        exec(QStringLiteral("insert into PJ_CK (id, Date_Time, C_id, C_Name, W_Name, YS_je, SS_je, YH_je, dj_zt)"
                            " values (:v0, :v1, 'K01', '张三', '总仓', 20, 20, 0, 1)"),
             {id, date});
        // The Zt of 4 is the kind of stock movement, described as 销售出库. It is a different column
        // from the dj_zt of the headers, so the same number does not make this a repair line.
        exec(QStringLiteral("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Cb, Date_Time, DW_ID, DW_Name,"
                            " Personnel_Name) values (:v0, 4, '销售出库', :v1, '总仓', 20, 1, 8, :v2, 'K01', '张三', '王五')"),
             {id, goods, date});
    }

    // Walks the query from first to last and leaves it past the last row. Anything that reads or
    // acts on a current row afterwards has to position the query again.
    static QStringList ids(TMyADOQuery& q, const char* field = "id")
    {
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName(field).AsString();
        return out;
    }
    // Opens a fresh query for each call, so no filter or parameter from an earlier case can carry
    // over. The prepare function is passed in, which lets one helper serve the order, line and
    // staff queries with their different filter types.
    template <class Filter, class Prepare> QStringList run(const Filter& f, Prepare prepare, const char* field = "id")
    {
        TMyADOQuery q;
        prepare(q, f);
        q.Open();
        return ids(q, field);
    }
};

TEST_F(RepairQueriesTest, OrdersShowOwingAndProfitAndEachFilterAppliesOnItsOwn)
{
    // The two orders of the day differ in number, invoice, car, customer, handler and car type, so
    // a filter on one of these can single out one of them. The earlier one is inserted first, so
    // insertion order cannot pass for the expected newest first.
    order("WX2026121410-0001", "2026-12-14 10:00:00", "K01", "张三", "浙A12345", "300", "250", "20", "120", "王五",
          "朗逸", "FP77");
    order("WX2026121411-0002", "2026-12-14 11:00:00", "K02", "李四", "浙B55555", "100", "100", "0", "40", "李师傅",
          "卡罗拉");
    // Shares the ending 0001, the customer and the 浙A prefix with the first order but lies a day
    // earlier. It must stay out of the cases below until the period is widened to two days.
    order("WX2026121312-0001", "2026-12-13 12:00:00", "K01", "张三", "浙A99999", "80", "80", "0");
    // Another kind of document never lists.
    sale(QStringLiteral("CK2026121400001"), QStringLiteral("2026-12-14 09:00:00"), QStringLiteral("P1"));

    repair::OrderFilter f;
    // Both ends are the same date, which has to cover the whole day: the orders were made at 10:00
    // and 11:00, not at midnight.
    f.from = f.to = kDay;
    TMyADOQuery q;
    repair::PrepareOrders(q, f);
    q.Open();
    ASSERT_EQ(ids(q), (QStringList{"WX2026121411-0002", "WX2026121410-0001"})); // newest first
    // Reading the ids left the query past its end. With the newest first, the last row is order
    // 0001, the one with an open amount and a cost.
    q.Last();
    EXPECT_EQ(q.FieldByName("qk").AsCurrency(), M("30"));  // 300 − 250 − 20
    EXPECT_EQ(q.FieldByName("lr").AsCurrency(), M("160")); // 300 − 120 − 20

    struct Case {
        const char* what;
        std::function<void(repair::OrderFilter&)> set;
        QStringList expected;
    };
    // Text filters match anywhere in the value: "FP7" finds invoice FP77 and "2" finds customer
    // K02. Filters combine with and: 0001 exists and 浙B exists, but not on one order, so that case
    // is empty. The percent sign must be taken literally; as a wildcard it would list both orders.
    const QList<Case> cases = {
        {"number alone", [](auto& f) { f.number = "0002"; }, {"WX2026121411-0002"}},
        {"number in the invoice", [](auto& f) { f.number = "FP7"; }, {"WX2026121410-0001"}},
        {"car number alone", [](auto& f) { f.carNo = "浙B"; }, {"WX2026121411-0002"}},
        {"number and car number", [](auto& f) { f.number = "0001"; f.carNo = "浙B"; }, {}},
        {"one character of the customer code", [](auto& f) { f.customer = "2"; }, {"WX2026121411-0002"}},
        {"one character of the customer name", [](auto& f) { f.customer = "张"; }, {"WX2026121410-0001"}},
        {"handler", [](auto& f) { f.handler = "李师傅"; }, {"WX2026121411-0002"}},
        {"car type", [](auto& f) { f.carType = "朗逸"; }, {"WX2026121410-0001"}},
        {"a percent sign matches itself", [](auto& f) { f.number = "%"; }, {}},
        {"two days", [](auto& f) { f.from = QDate(2026, 12, 13); },
         {"WX2026121411-0002", "WX2026121410-0001", "WX2026121312-0001"}},
    };
    for (const Case& c : cases) {
        // Each case changes its own copy of the one-day filter, so the cases do not add up and can
        // be reordered.
        repair::OrderFilter g = f;
        c.set(g);
        EXPECT_EQ(run(g, repair::PrepareOrders), c.expected) << c.what;
    }
}

TEST_F(RepairQueriesTest, OwingOrdersAreListedWhateverTheDates)
{
    // What counts as owing is due minus paid minus discount. The four orders come to 500 − 300 − 0
    // = 200, 500 − 500 − 0 = 0, 200 − 150 − 50 = 0 and 200 − 100 − 0 = 100. The third shows that a
    // discount settles an order just as a payment does.
    order("WX2019010110-0001", "2019-01-01 10:00:00", "K01", "张三", "浙A1", "500", "300", "0");
    order("WX2019010110-0002", "2019-01-01 11:00:00", "K01", "张三", "浙A1", "500", "500", "0");
    order("WX2026121410-0001", "2026-12-14 10:00:00", "K02", "李四", "浙B1", "200", "150", "50");
    order("WX2026121410-0002", "2026-12-14 11:00:00", "K02", "李四", "浙B1", "200", "100", "0");
    repair::OrderFilter f;
    f.from = f.to = kDay;
    // The one-day period stays set on purpose: with this flag on, the order of 2019 must be listed
    // all the same.
    f.owingOnly = true;
    EXPECT_EQ(run(f, repair::PrepareOrders), (QStringList{"WX2026121410-0002", "WX2019010110-0001"}));
    // The other filters still apply.
    f.customer = QStringLiteral("张三");
    // Both owing orders pass the flag, and the customer name drops the one of 李四.
    EXPECT_EQ(run(f, repair::PrepareOrders), QStringList{"WX2019010110-0001"});
}

TEST_F(RepairQueriesTest, ServiceAndPartPagesTakeTheRepairOrdersOwnLinesOnly)
{
    // R01 is a service code and a goods code at once; the order has it as a part and as a service.
    ASSERT_NO_FATAL_FAILURE(post("WX2026121410-0001", kDay, "K01", "张三", "浙A1",
                                 {{"P1", "2", "15", {}}, {"R01", "1", "12", {}},
                                  {"R01", "1.5", "45", "李师傅", true}, {"R02", "2", "80", {}, true}}));
    // A sale of the same goods with a header of its own stays off the parts page.
    sale(QStringLiteral("CK2026121400001"), QStringLiteral("2026-12-14 09:00:00"), QStringLiteral("P1"));

    repair::ServiceLineFilter s;
    s.from = s.to = kDay;
    TMyADOQuery q;
    repair::PrepareServiceLines(q, s);
    q.Open();
    // Exactly two rows: R01 as a part must not appear here, and its double use as goods and
    // service code must not multiply the service line. A count alone would not show which line is
    // wrong, so the contents are compared next.
    ASSERT_EQ(q.RecordCount(), 2);
    QStringList services;
    for (q.First(); !q.Eof(); q.Next())
        services << q.FieldByName("P_ID").AsString() + "/" + q.FieldByName("R_Name").AsString() + "/" +
                        q.FieldByName("ze").AsCurrency().ToString(2) + "/" + q.FieldByName("Personnel_Name_wx").AsString() +
                        "/" + q.FieldByName("CarNO").AsString();
    // Sorted because the row order of this page is not what is being checked. The R02 line has no
    // mechanic, which shows as the empty field between two slashes.
    services.sort();
    EXPECT_EQ(services, (QStringList{"R01/更换机油/45.00/李师傅/浙A1", "R02/四轮定位/80.00//浙A1"}));

    repair::PartLineFilter p;
    p.from = p.to = kDay;
    TMyADOQuery parts;
    repair::PrepareParts(parts, p);
    parts.Open();
    // The sale has P1 on the same day and the order has R01 as a service too; either one leaking
    // in would make this three or more.
    ASSERT_EQ(parts.RecordCount(), 2);
    QStringList rows;
    for (parts.First(); !parts.Eof(); parts.Next())
        rows << parts.FieldByName("P_ID").AsString() + "/" + parts.FieldByName("zje").AsCurrency().ToString(2) + "/" +
                    parts.FieldByName("lr").AsCurrency().ToString(2);
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"P1/30.00/14.00", "R01/12.00/9.00"})); // (15 − 8) × 2, (12 − 3) × 1

    // The filters of both pages.
    struct Case {
        const char* what;
        // A closure instead of a filter setter, since the service and part pages use different
        // filter types. Each one copies s or p before changing it, so the base filters stay as
        // they are.
        std::function<QStringList()> rows;
        QStringList expected;
    };
    // "sldw" has to find the stored SLDW, so the short code is matched without regard to case. The
    // car number case also pins the order of the rows: R01 comes before P1, the reverse of how
    // they were entered.
    const QList<Case> cases = {
        {"service by short code", [&] { auto f = s; f.item = "sldw"; return run(f, repair::PrepareServiceLines, "P_ID"); },
         {"R02"}},
        {"service by mechanic", [&] { auto f = s; f.mechanic = "李师傅"; return run(f, repair::PrepareServiceLines, "P_ID"); },
         {"R01"}},
        {"service by number", [&] { auto f = s; f.number = "0002"; return run(f, repair::PrepareServiceLines, "P_ID"); }, {}},
        {"service by car type", [&] { auto f = s; f.carType = "卡罗拉"; return run(f, repair::PrepareServiceLines, "P_ID"); },
         {}},
        {"part by name", [&] { auto f = p; f.part = "滤芯"; return run(f, repair::PrepareParts, "P_ID"); }, {"P1"}},
        {"part by car number", [&] { auto f = p; f.carNo = "A1"; return run(f, repair::PrepareParts, "P_ID"); },
         {"R01", "P1"}},
        {"part by handler", [&] { auto f = p; f.handler = "李师傅"; return run(f, repair::PrepareParts, "P_ID"); }, {}},
        {"part on another day", [&] { auto f = p; f.from = f.to = kDay.addDays(1); return run(f, repair::PrepareParts, "P_ID"); },
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rows(), c.expected) << c.what;
}

TEST_F(RepairQueriesTest, StaffSumsPerMechanicWithLinesWithoutOneUnderAnEmptyName)
{
    // 李师傅 has two lines: 1 + 2 = 3 hours, 30 + 80 = 110 in fees and 5 + 8 = 13 in commission, the
    // 8 counted once despite the two hours. The part line has no mechanic either, but must not
    // count in the group with the empty name.
    ASSERT_NO_FATAL_FAILURE(post("WX2026121410-0001", kDay, "K01", "张三", "浙A1",
                                 {{"R01", "1", "30", "李师傅", true}, {"R02", "2", "80", "李师傅", true},
                                  {"R01", "1.5", "45", "赵师傅", true}, {"R02", "1", "40", {}, true},
                                  {"P1", "1", "15", {}}}));
    // Lies four days before the first period, so it must not add to the sums of the day. It comes
    // in only when the period is widened at the end of the test.
    ASSERT_NO_FATAL_FAILURE(post("WX2026121010-0001", QDate(2026, 12, 10), "K02", "李四", "浙B1",
                                 {{"R01", "1", "30", "李师傅", true}}));
    repair::StaffFilter f;
    f.from = f.to = kDay;
    TMyADOQuery q;
    repair::PrepareStaff(q, f);
    q.Open();
    // Left unsorted on purpose: the empty name comes first, followed by the mechanics in the
    // query's own order.
    QStringList rows;
    for (q.First(); !q.Eof(); q.Next())
        rows << QStringLiteral("%1:%2/%3/%4/%5")
                    .arg(q.FieldByName("Personnel_Name_wx").AsString())
                    .arg(q.FieldByName("cs").AsInteger())
                    .arg(q.FieldByName("zsl").AsCurrency().ToString(2), q.FieldByName("zje").AsCurrency().ToString(2),
                         q.FieldByName("tcje").AsCurrency().ToString(2));
    // Commission: the item's fixed amount per performed line (R01 5.00, R02 8.00).
    EXPECT_EQ(rows, (QStringList{":1/1.00/40.00/8.00", "李师傅:2/3.00/110.00/13.00", "赵师傅:1/1.50/45.00/5.00"}));
    f.mechanic = QStringLiteral("李师傅");
    // Two lines on the 14th and one on the 10th make a single row with a count of 3.
    f.from = QDate(2026, 12, 1);
    EXPECT_EQ(run(f, repair::PrepareStaff, "cs"), QStringList{"3"});
}

TEST_F(RepairQueriesTest, FilterListsOfferActivePeopleCustomersAndCarTypes)
{
    // The same car type on two orders must be offered once, and the empty one of the third order
    // not at all.
    order("WX2026121410-0001", "2026-12-14 10:00:00", "K01", "张三", "浙A1", "1", "1", "0", "0", "王五", "朗逸");
    order("WX2026121410-0002", "2026-12-14 10:00:00", "K01", "张三", "浙A1", "1", "1", "0", "0", "王五", "朗逸");
    order("WX2026121410-0003", "2026-12-14 10:00:00", "K01", "张三", "浙A1", "1", "1", "0", "0", "王五", "");
    EXPECT_EQ(repair::HandlerNames().size(), 3);
    EXPECT_EQ(repair::MechanicNames(), (QStringList{"李师傅", "赵师傅"}));
    EXPECT_EQ(repair::CustomerNames(), (QStringList{"张三", "李四"}));
    EXPECT_EQ(repair::CarTypes(), QStringList{"朗逸"});
}

// ---- The window.

class QueryPrints : public PrintDispatch {
public:
    // Records the call as kind, colon and id, with an exclamation mark added when the mode is not
    // a preview. An expected entry without the mark thus proves both the document and the mode. It
    // reports success without printing anything.
    PrintResult PrintDocument(const QString& kind, const QString& id, PrintMode mode, QWidget*) override
    {
        printed << kind + QLatin1Char(':') + id + (mode == PrintMode::Preview ? "" : "!");
        return PrintResult::Printed;
    }
    // This and the two calls below report failure and leave no trace in the list, since the repair
    // window is expected to reprint through PrintDocument.
    PrintResult PrintSheet(const SheetPrint&, QWidget*) override { return PrintResult::Failed; }
    PrintResult PrintLabels(const LabelRun&, QWidget*) override { return PrintResult::Failed; }
    PrintResult OpenReportDesigner(const QString&, QWidget*) override { return PrintResult::Failed; }
    QStringList printed;
};

// Adds the open window to the data fixture. The orders are posted before the window is shown, so
// its first query already finds them.
class RepairQueryWindowTest : public RepairQueriesTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RepairQueriesTest::SetUp());
        // Read once and reused for the ids, the posting dates and the expected periods, so these
        // agree with each other.
        m_today = QDate::currentDate();
        const QString d = m_today.toString(QStringLiteral("yyyyMMdd"));
        m_a = QStringLiteral("WX") + d + QStringLiteral("10-0001");
        m_b = QStringLiteral("WX") + d + QStringLiteral("11-0002");
        // The two orders of today share no service item, mechanic, customer or car. A drill-down
        // that lands on the wrong order or mechanic therefore shows a different value.
        ASSERT_NO_FATAL_FAILURE(post(m_a, m_today, "K01", "张三", "浙A12345",
                                     {{"P1", "2", "15", {}}, {"R01", "1", "30", "李师傅", true}}));
        ASSERT_NO_FATAL_FAILURE(post(m_b, m_today, "K02", "李四", "浙B55555",
                                     {{"P1", "1", "15", {}}, {"R02", "2", "80", "赵师傅", true}}));
        // An order of years ago, still owing: its lines are dated with it.
        ASSERT_NO_FATAL_FAILURE(post("WX2019010110-0001", QDate(2019, 1, 1), "K01", "张三", "浙A12345",
                                     {{"R02", "1", "40", "赵师傅", true}}));
        // Orders posted by the helper do not come out as owing. Clearing the paid amount
        // afterwards leaves the 40 of this order open, which makes it the only one on the owing
        // list.
        exec(QStringLiteral("update PJ_CK set SS_je = 0 where id = 'WX2019010110-0001'"));
        SetPrintDispatch(&m_prints);
        m_w = yytest::showWindow<TF_wx_cx>();
        m_pages = yytest::child<QTabWidget>(*m_w, "PageControl1");
    }
    void TearDown() override
    {
        // The window goes first, while the print dispatch and the session it was opened with still
        // exist. The dispatch pointer is cleared next, because it refers to a member of this
        // fixture.
        m_w.reset();
        SetPrintDispatch(nullptr);
        RepairQueriesTest::TearDown();
    }
    // Reads the page's live query rather than the cells of the grid, and moves it past the end. A
    // test that needs a current row afterwards must call select().
    QStringList shown(int page, const char* field = "id") { return ids(*m_w->Page(page).query, field); }
    // A double click on the current row of the page's grid.
    void doubleClick(int page)
    {
        // Takes the row from the view's current index, so a row has to be selected before; without
        // one the index is invalid and the click hits no cell. The click goes to the viewport
        // because visualRect() is in viewport coordinates.
        QTableView* view = m_w->Page(page).grid->View();
        const QRect cell = view->visualRect(view->model()->index(view->currentIndex().row(), 0));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Counts rows while walking the query, because the grid is told its current row by source row
    // number and not by value. A missing value is a non-fatal failure: the test goes on with
    // whatever row is current.
    void select(int page, const QString& value, const char* field = "id")
    {
        TMyADOQuery& q = *m_w->Page(page).query;
        int r = 0;
        for (q.First(); !q.Eof(); q.Next(), ++r)
            if (q.FieldByName(field).AsString() == value) {
                m_w->Page(page).grid->SetCurrentSourceRow(r);
                return;
            }
        ADD_FAILURE() << "no row " << value.toStdString();
    }

    QDate m_today;
    QString m_a, m_b;
    QueryPrints m_prints;
    std::unique_ptr<TF_wx_cx> m_w;
    // Belongs to the window and is dangling once m_w is reset.
    QTabWidget* m_pages = nullptr;
};

TEST_F(RepairQueryWindowTest, OrderFiltersTypedAsTheOperatorTypesThem)
{
    // The state on opening: the order page in front, the car number box ready for typing, and the
    // query for today already run with the newest order first.
    EXPECT_EQ(m_pages->currentIndex(), TF_wx_cx::Orders);
    EXPECT_EQ(QApplication::focusWidget(), yytest::child<QWidget>(*m_w, "CarNo_0"));
    EXPECT_EQ(shown(TF_wx_cx::Orders), (QStringList{m_b, m_a}));

    // A number alone narrows the orders.
    yytest::type(*m_w, "Number_0", QStringLiteral("0002"));
    QTest::keyClick(yytest::child<QLineEdit>(*m_w, "Number_0"), Qt::Key_Return);
    EXPECT_EQ(shown(TF_wx_cx::Orders), QStringList{m_b});
    // With a car number that no listed order has, nothing.
    yytest::type(*m_w, "CarNo_0", QStringLiteral("浙A"), yytest::Input::InputMethod);
    // The number 0002 is still in its box and belongs to the order of 浙B55555, so the two filters
    // together match nothing.
    QTest::keyClick(yytest::child<QLineEdit>(*m_w, "CarNo_0"), Qt::Key_Return);
    EXPECT_TRUE(shown(TF_wx_cx::Orders).isEmpty());
    yytest::type(*m_w, "Number_0", QString());
    yytest::click(*m_w, "BitBtn_0");
    EXPECT_EQ(shown(TF_wx_cx::Orders), QStringList{m_a});

    // The owing orders, whatever the dates.
    yytest::type(*m_w, "CarNo_0", QString());
    // The click on the box runs the query by itself, both when it is checked and when it is
    // cleared. Clearing it brings back the period of today, which the owing list had only set
    // aside.
    yytest::click(*m_w, "CheckBox1");
    EXPECT_EQ(shown(TF_wx_cx::Orders), QStringList{"WX2019010110-0001"});
    yytest::click(*m_w, "CheckBox1");
    EXPECT_EQ(shown(TF_wx_cx::Orders), (QStringList{m_b, m_a}));

    // 本年 is the last 365 days, on this page only.
    m_w->ChoosePagePeriod(TF_wx_cx::Orders, Period::ThisYear);
    // Counted back from today, not from the first of January. The service page keeps its own
    // period, so choosing one here must not move it.
    EXPECT_EQ(m_w->PageFrom(TF_wx_cx::Orders), m_today.addDays(-365));
    EXPECT_EQ(m_w->PageFrom(TF_wx_cx::Services), m_today);
    m_w->ChoosePagePeriod(TF_wx_cx::Orders, Period::All);
    EXPECT_EQ(shown(TF_wx_cx::Orders).size(), 3);
}

TEST_F(RepairQueryWindowTest, DrillDownsCarryThePeriodAndOneValueToTheTargetPage)
{
    using W = TF_wx_cx;
    // A drill-down hands the period of its source page to the target. Setting the staff page to
    // today lets its case expect the same start date as the others.
    m_w->ChoosePagePeriod(W::Staff, Period::Today);
    struct Case {
        const char* what;
        int from;
        QString row;
        const char* rowField;
        // The drill-down is a member function of the window, called on the row chosen in the
        // source page; the rest of the case tells where it must lead.
        void (W::*action)();
        int to;
        const char* filter; // the target's control and the value put in it
        QString value;
        const char* shownField;
        QStringList expected;
    };
    // The last case also proves the period: 赵师傅 has a line in the order of 2019 as well, and only
    // the one of today may be listed.
    const QList<Case> cases = {
        {"order -> its service lines", W::Orders, m_a, "id", &W::OrderServicesClick, W::Services, "Number_1", m_a, "P_ID", {"R01"}},
        {"order -> its parts", W::Orders, m_b, "id", &W::OrderPartsClick, W::Parts, "Number_2", m_b, "id", {m_b}},
        {"service line -> its order's parts", W::Services, m_b, "id", &W::ServicePartsClick, W::Parts, "Number_2", m_b, "id",
         {m_b}},
        {"part line -> its order's service lines", W::Parts, m_a, "id", &W::PartServicesClick, W::Services, "Number_1", m_a,
         "P_ID", {"R01"}},
        {"mechanic -> the mechanic's service lines", W::Staff, "赵师傅", "Personnel_Name_wx", &W::StaffServicesClick,
         W::Services, "Mechanic_1", "赵师傅", "id", {m_b}},
    };
    for (const Case& c : cases) {
        // The source page as the operator left it: its own query run, the row chosen.
        yytest::type(*m_w, "Number_1", QString());
        // A drill-down leaves its value in the target's filter, and that target is the source of a
        // later case. The first case puts m_a in Number_1; left there, it would hide the m_b row
        // that the third case has to select.
        yytest::type(*m_w, "Number_2", QString());
        qobject_cast<QComboBox*>(yytest::child<QWidget>(*m_w, "Mechanic_1"))->setCurrentIndex(0);
        m_pages->setCurrentIndex(c.from);
        // Changing the tab does not stand in for running the query here. The run after the reset
        // filters makes sure the wanted row is listed before it is selected.
        m_w->RunPage(c.from);
        select(c.from, c.row, c.rowField);
        (m_w.get()->*c.action)();
        EXPECT_EQ(m_pages->currentIndex(), c.to) << c.what;
        QWidget* f = yytest::child<QWidget>(*m_w, c.filter);
        // The filter is a line edit for a number but a combo box for a mechanic, so the value is
        // read from whichever it is.
        const QString value = qobject_cast<QLineEdit*>(f) ? qobject_cast<QLineEdit*>(f)->text()
                                                          : qobject_cast<QComboBox*>(f)->currentText();
        EXPECT_EQ(value, c.value) << c.what;
        EXPECT_EQ(m_w->PageFrom(c.to), m_today) << c.what;
        EXPECT_EQ(shown(c.to, c.shownField), c.expected) << c.what;
    }

    // An owing order from years ago: its service lines are found although the period is today's.
    yytest::type(*m_w, "Number_1", QString());
    m_pages->setCurrentIndex(W::Orders);
    yytest::click(*m_w, "CheckBox1");
    select(W::Orders, "WX2019010110-0001");
    m_w->OrderServicesClick();
    EXPECT_EQ(shown(W::Services, "P_ID"), QStringList{"R02"});
    // The start is moved back to the date of the order while the end stays at today. With the
    // period copied unchanged, the lines of 2019 would not be found.
    EXPECT_EQ(m_w->PageFrom(W::Services), QDate(2019, 1, 1));
    EXPECT_EQ(m_w->PageTo(W::Services), m_today);

    // On an empty list nothing happens.
    yytest::type(*m_w, "Number_2", QStringLiteral("无此单"));
    m_w->RunPage(W::Parts);
    m_pages->setCurrentIndex(W::Parts);
    // There is no current row to take an order number from, so the page must stay where it is
    // instead of opening the service page with an empty filter.
    m_w->PartServicesClick();
    EXPECT_EQ(m_pages->currentIndex(), W::Parts);
}

TEST_F(RepairQueryWindowTest, TheStaffRowWithoutAMechanicDrillsIntoTheLinesWithoutOne)
{
    using W = TF_wx_cx;
    const QString c = QStringLiteral("WX") + m_today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("12-0003");
    // The third order of today differs in one point: its service line has no mechanic. It is
    // posted after the window opened, so the staff page has to be run again to show it.
    ASSERT_NO_FATAL_FAILURE(post(c, m_today, "K01", "张三", "浙A12345", {{"R02", "1", "40", {}, true}}));
    m_pages->setCurrentIndex(W::Staff);
    m_w->RunPage(W::Staff);
    EXPECT_EQ(shown(W::Staff, "Personnel_Name_wx"), (QStringList{"", "李师傅", "赵师傅"}));
    select(W::Staff, QString(), "Personnel_Name_wx");
    m_w->StaffServicesClick();
    EXPECT_EQ(m_pages->currentIndex(), W::Services);
    auto* mechanic = qobject_cast<QComboBox*>(yytest::child<QWidget>(*m_w, "Mechanic_1"));
    // The empty text is a filter of its own, meaning lines without a mechanic. It must not fall
    // back to the first entry of the list, which lists the lines of everyone.
    EXPECT_EQ(mechanic->currentText(), QString());
    EXPECT_EQ(shown(W::Services), QStringList{c});
    EXPECT_EQ(shown(W::Services, "Personnel_Name_wx"), QStringList{""});
    // A mechanic's row afterwards lists that mechanic's lines; "所有员工" every line.
    m_pages->setCurrentIndex(W::Staff);
    select(W::Staff, QStringLiteral("李师傅"), "Personnel_Name_wx");
    m_w->StaffServicesClick();
    EXPECT_EQ(shown(W::Services), QStringList{m_a});
    mechanic->setCurrentIndex(0);
    // Setting the index from code does not emit activated(), the signal of a pick by the user, so
    // it is sent by hand. The three rows are the service lines of m_a, m_b and the order without a
    // mechanic.
    Q_EMIT mechanic->activated(0);
    EXPECT_EQ(shown(W::Services).size(), 3);
}

TEST_F(RepairQueryWindowTest, ReprintPreviewsTheRowsRepairOrderOnThreePagesAndNothingOnStaff)
{
    using W = TF_wx_cx;
    // The first reprint uses the key, the next two the double click, so both ways are driven.
    // Choosing m_a here and m_b there shows that the id comes from the current row.
    select(W::Orders, m_a);
    yytest::press(m_w.get(), Qt::Key_F4);
    for (int page : {W::Services, W::Parts}) {
        m_pages->setCurrentIndex(page);
        yytest::click(*m_w, page == W::Services ? "BitBtn_1" : "BitBtn_2");
        select(page, m_b);
        doubleClick(page);
    }
    m_pages->setCurrentIndex(W::Staff);
    yytest::click(*m_w, "BitBtn_3");
    ASSERT_EQ(shown(W::Staff, "Personnel_Name_wx"), (QStringList{"李师傅", "赵师傅"}));
    yytest::press(m_w.get(), Qt::Key_F4);
    // Three entries for four requests: F4 on the staff page adds none, since its row is a mechanic
    // and not an order. None ends in an exclamation mark, so these are previews.
    EXPECT_EQ(m_prints.printed, (QStringList{"WX:" + m_a, "WX:" + m_b, "WX:" + m_b}));
    // A double click on a mechanic shows the mechanic's lines.
    select(W::Staff, "赵师傅", "Personnel_Name_wx");
    doubleClick(W::Staff);
    EXPECT_EQ(m_pages->currentIndex(), W::Services);
    EXPECT_EQ(shown(W::Services), QStringList{m_b});
}

// The window's bar and keys, each page's captions, menu (a drill-down run from it), "更多查询" with
// its six periods, Enter in a list (to the customer box on the order and service pages, the query
// on the parts page), export with "导出完成！", print under each page's title, and Esc.
TEST_F(RepairQueryWindowTest, BarPagesMenusPeriodsListsExportPrintAndEsc)
{
    using W = TF_wx_cx;
    EXPECT_EQ(m_w->windowTitle(), QStringLiteral("维修查询"));
    // Caption and key hint are joined into one text for each button, so a mismatch shows which
    // button and which half is off.
    QStringList bar;
    for (const char* n : {"SpeedButton10", "SpeedButton12", "SpeedButton3", "SpeedButton7"}) {
        auto* b = yytest::child<QAbstractButton>(*m_w, n);
        bar << b->text() + QLatin1Char('|') + b->toolTip();
    }
    EXPECT_EQ(bar, (QStringList{"导出|快捷键是：F2", "打印|快捷键是：F3", "查看单据|快捷键是：F4", "退出|快捷键是：Esc"}));
    QStringList tabs;
    for (int i = 0; i < m_pages->count(); ++i)
        tabs << m_pages->tabText(i);
    // The tab order has to follow the page numbers of the window, as those are used as tab indexes
    // throughout these tests.
    EXPECT_EQ(tabs, (QStringList{"维修单查询", "维修项目查询", "维修用料查询", "维修员工业绩"}));
    EXPECT_EQ(yytest::child<QLineEdit>(*m_w, "Item_1")->toolTip(), QStringLiteral("可以输入维修项目编码、名称、名称简码查询"));
    EXPECT_EQ(yytest::child<QLineEdit>(*m_w, "Part_2")->toolTip(), QStringLiteral("可以输入配件编码、名称、名称简码查询"));

    const QStringList common{"设置显示列", "", "导    出", "打    印", "查看单据"};
    // Indexed by page number, so the rows must stay in the order orders, services, parts, staff.
    // The empty entry in the common list is the separator.
    const QStringList extra[] = {{"查看该单的维修项目", "查看该单的用料"}, {"查看该单的用料"}, {"查看该单的维修项目"}, {"查看该员工的维修项目"}};
    for (int page : {W::Orders, W::Services, W::Parts, W::Staff}) {
        m_pages->setCurrentIndex(page);
        m_w->RunPage(page);
        EXPECT_EQ(yytest::captions(yytest::openContextMenu(m_w->Page(page).grid->View(), QPoint(5, 5))), common + extra[page])
            << page;
    }
    // 查看该单的用料 from the order page's menu.
    m_pages->setCurrentIndex(W::Orders);
    select(W::Orders, m_a);
    // With a caption given, the helper picks that entry from the menu, so this checks that the
    // entry is connected to the drill-down and not just present.
    yytest::openContextMenu(m_w->Page(W::Orders).grid->View(), QPoint(5, 5), QStringLiteral("查看该单的用料"));
    EXPECT_EQ(m_pages->currentIndex(), W::Parts);
    EXPECT_EQ(yytest::child<QLineEdit>(*m_w, "Number_2")->text(), m_a);
    // Cleared so that the parts page is not held to this one order in the rest of the test.
    yytest::type(*m_w, "Number_2", QString());

    // 更多查询 on each page: the six periods; 所有 reaches the order of 2019.
    for (int page : {W::Orders, W::Services, W::Parts, W::Staff}) {
        // The name is built from the page number. The temporary byte array lives until the end of
        // the whole expression, so its pointer stays valid during the call.
        auto* more = yytest::child<QPushButton>(*m_w, QStringLiteral("SpeedButton_%1").arg(page).toLatin1().constData());
        ASSERT_NE(more->menu(), nullptr);
        QStringList periods;
        QAction* all = nullptr;
        for (QAction* a : more->menu()->actions()) {
            periods << a->text();
            if (a->text() == QStringLiteral("所有")) all = a;
        }
        EXPECT_EQ(periods, (QStringList{"今天", "昨天", "本周", "本月", "本年", "所有"})) << page;
        ASSERT_NE(all, nullptr);
        // Triggering the entry sets the start of the period to the first day of 2000, early enough
        // to take in the order of 2019.
        all->trigger();
        EXPECT_EQ(m_w->PageFrom(page), QDate(2000, 1, 1)) << page;
    }
    EXPECT_EQ(shown(W::Orders).size(), 3);

    // Enter in a list: to the customer box on the order and service pages, the query on the parts page.
    for (int page : {W::Orders, W::Services}) {
        m_pages->setCurrentIndex(page);
        auto* list = qobject_cast<QComboBox*>(
            yytest::child<QWidget>(*m_w, QString::fromLatin1(page == W::Orders ? "Handler_%1" : "Mechanic_%1").arg(page).toLatin1().constData()));
        ASSERT_NE(list, nullptr);
        // Taken before the key press, so the check below can prove that Enter only moved the focus
        // and did not run the query.
        const int runs = m_w->QueryRuns();
        list->lineEdit()->setFocus();
        QTest::keyClick(list->lineEdit(), Qt::Key_Return);
        auto* customer = yytest::child<QComboBox>(*m_w, QStringLiteral("Customer_%1").arg(page).toLatin1().constData());
        // An editable combo box may hold the focus itself or through its line edit, so either is
        // accepted. The window is asked rather than the application, which does not depend on the
        // window being active.
        EXPECT_TRUE(m_w->focusWidget() == customer || m_w->focusWidget() == customer->lineEdit()) << page;
        EXPECT_EQ(m_w->QueryRuns(), runs) << page;
    }
    m_pages->setCurrentIndex(W::Parts);
    auto* carType = qobject_cast<QComboBox*>(yytest::child<QWidget>(*m_w, "CarType_2"));
    carType->lineEdit()->setFocus();
    // Selects the present text so that typing replaces it instead of adding to it.
    carType->lineEdit()->selectAll();
    yytest::typeText(carType->lineEdit(), QStringLiteral("无此车型"));
    QTest::keyClick(carType->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(shown(W::Parts).isEmpty()) << "a typed car type not in the list applies";
    carType->setCurrentIndex(0);
    Q_EMIT carType->activated(0);
    EXPECT_FALSE(shown(W::Parts).isEmpty()) << "a pick in a list runs the query";

    // Export (the save dialog, "导出完成！") and print under each page's title.
    QTemporaryDir dir;
    {
        yytest::ModalScript modals;
        // Registered before F2 is pressed, because the press does not return until the modal
        // dialog is closed; the handler has to fill it in and accept it meanwhile.
        modals.on(QStringLiteral("SaveDialog1"), [&](QWidget* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(dir.filePath(QStringLiteral("用料")));
            // accept() is protected in QFileDialog but public in QDialog, so the call goes through
            // the base class and still reaches the override.
            static_cast<QDialog*>(dialog)->accept();
        });
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        yytest::press(m_w.get(), Qt::Key_F2);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("导出完成！")});
        EXPECT_EQ(boxes.shown().value(0).caption, QStringLiteral("系统信息"));
    }
    // The name was given without an extension, so the export adds one; the pattern takes .xls as
    // well as .xlsx.
    EXPECT_FALSE(QDir(dir.path()).entryList({QStringLiteral("用料.xls*")}, QDir::Files).isEmpty());
    const char* titles[] = {"维修单查询", "维修项目查询", "维修用料查询", "维修员工业绩"};
    for (int page : {W::Orders, W::Services, W::Parts, W::Staff}) {
        m_pages->setCurrentIndex(page);
        yytest::ModalScript modals;
        QString title;
        // Reads the title and closes the preview with Esc, which lets the F3 press return. If no
        // preview opens, the title stays empty and the comparison fails.
        modals.on(QStringLiteral("PrintPreview"), [&](QWidget* d) {
            title = d->windowTitle();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        yytest::press(m_w.get(), Qt::Key_F3);
        EXPECT_EQ(title, QString::fromUtf8(titles[page])) << page;
    }
    // Esc on an open list closes the list only; the next Esc closes the window.
    QApplication::setActiveWindow(m_w.get());
    carType->setFocus();
    carType->showPopup();
    ASSERT_TRUE(carType->view()->window()->isVisible());
    // Sent to the popup, which has the keyboard while it is open. The window must still be there
    // afterwards, or one Esc would have closed both.
    QTest::keyClick(carType->view(), Qt::Key_Escape);
    EXPECT_FALSE(carType->view()->window()->isVisible());
    EXPECT_TRUE(m_w->isVisible());
    yytest::press(m_w.get(), Qt::Key_Escape);
    // Only hidden at this point: the fixture still owns the window and deletes it in TearDown.
    EXPECT_FALSE(m_w->isVisible());
}

} // namespace
