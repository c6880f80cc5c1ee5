// The repair order without its window: numbers, amounts, the save's checks, the pending order and
// the quotation copied into the lines.

#include "core/docs/DocumentSheet.h"
#include "repair/RepairEntry.h"
#include "tests/repair/order/RepairFixture.h"

using namespace repairtest;

namespace {

class RepairOrderTest : public RepairTest {};

QDateTime At(int hour)
{
    return QDateTime(QDate(2026, 12, 14), QTime(hour, 5, 0));
}

TEST_F(RepairOrderTest, NumbersAscendPerDayAndAreNeverHandedOutTwice)
{
    const QDate day(2026, 12, 14);
    // The first of a day.
    EXPECT_EQ(repair::NextRepairOrderNumber(day, At(9)), QStringLiteral("WX2026121409-0001"));
    // A second window open at the same time gets a number of its own.
    EXPECT_EQ(repair::NextRepairOrderNumber(day, At(9)), QStringLiteral("WX2026121409-0002"));

    // Orders posted or parked that day, whatever the two digits after the date, count before the
    // counter of a day that had none: after WX2026121559-0007 the next is 0008, then 0009.
    const QDate next(2026, 12, 15);
    exec(QStringLiteral("insert into StockChange (id, Zt, P_ID, Date_Time, U_Name) values"
                        " ('WX2026121559-0007', 6, 'P1', '2026-12-15 23:59:59', 'other')"));
    exec(QStringLiteral("insert into TempSheet (id, Zt, P_ID, Date_Time) values ('WX2026121559-0003', 6, 'P1', '2026-12-15')"));
    EXPECT_EQ(repair::NextRepairOrderNumber(next, QDateTime(next, QTime(3, 0))), QStringLiteral("WX2026121503-0008"));
    EXPECT_EQ(repair::NextRepairOrderNumber(next, QDateTime(next, QTime(10, 0))), QStringLiteral("WX2026121510-0009"));

    // A pending order dated on another day counts for that day only.
    exec(QStringLiteral("insert into TempSheet (id, Zt, P_ID, Date_Time) values ('WX2026121608-0005', 6, 'P1', '2026-12-16')"));
    EXPECT_EQ(repair::NextRepairOrderNumber(QDate(2026, 12, 17), QDateTime(QDate(2026, 12, 17), QTime(8, 0))),
              QStringLiteral("WX2026121708-0001"));
    EXPECT_EQ(repair::NextRepairOrderNumber(QDate(2026, 12, 16), QDateTime(QDate(2026, 12, 17), QTime(8, 0))),
              QStringLiteral("WX2026121608-0006"));
}

TEST_F(RepairOrderTest, AmountsFollowEachOther)
{
    repair::RepairAmounts a;
    a.SetParts(M("60"));
    a.SetLabour(M("30"));
    a.SetOther(M("10"));
    EXPECT_EQ(a.Values().total, M("100"));
    EXPECT_EQ(a.Values().received, M("100"));
    EXPECT_EQ(a.Values().owed, M("0"));
    a.SetReceived(M("70"));
    a.SetDiscount(M("5"));
    EXPECT_EQ(a.Values().owed, M("25"));
    // An owed amount typed by hand: the money received follows, so debt and money add up.
    a.SetOwed(M("40"));
    EXPECT_EQ(a.Values().received, M("55"));
    EXPECT_EQ(a.Values().total - a.Values().received - a.Values().discount, a.Values().owed);
    // The lines read again with the same totals (a mechanic chosen, a remark typed): the total does
    // not change, and neither does the money received nor the debt.
    a.SetParts(M("60"));
    a.SetLabour(M("30"));
    a.SetOther(M("10"));
    EXPECT_EQ(a.Values().received, M("55"));
    EXPECT_EQ(a.Values().owed, M("40"));
    // The lines read again with a part's price raised by what a service's fee came down (both lists
    // at once): the total is the same, so is the money received.
    a.SetLines(M("70"), M("20"));
    EXPECT_EQ(a.Values().total, M("100"));
    EXPECT_EQ(a.Values().received, M("55"));
    EXPECT_EQ(a.Values().owed, M("40"));
    a.SetLines(M("60"), M("30"));
    // A change of the lines sets the received amount to the new total again.
    a.SetLabour(M("50"));
    EXPECT_EQ(a.Values().total, M("120"));
    EXPECT_EQ(a.Values().received, M("120"));
    EXPECT_EQ(a.Values().owed, M("-5"));
}

TEST_F(RepairOrderTest, TheSaveChecksInItsOrder)
{
    repair::RepairOrderHeader ok = m_h;
    struct Case {
        const char* what;
        std::function<void(repair::RepairOrderHeader&)> change;
        int parts, services;
        const char* message;
        repair::HeaderField field;
    };
    const Case cases[] = {
        {"no lines (and nothing else)", [](auto& h) { h = {}; }, 0, 0, "请选择待换配件或维修项目！",
         repair::HeaderField::PartList},
        {"no customer", [](auto& h) { h.customerId.clear(); h.warehouse.clear(); }, 0, 1, "请选择客户！",
         repair::HeaderField::CustomerName},
        {"no warehouse", [](auto& h) { h.warehouse.clear(); h.employee.clear(); }, 1, 0, "请选择出货仓库！",
         repair::HeaderField::Warehouse},
        {"no handler", [](auto& h) { h.employee.clear(); h.settlement.clear(); }, 1, 0, "请选择经办人！",
         repair::HeaderField::Employee},
        {"no settlement", [](auto& h) { h.settlement.clear(); h.amounts.owed = M("-1"); }, 1, 0, "请选择付款方式！",
         repair::HeaderField::Settlement},
        {"owed below zero", [](auto& h) { h.amounts.owed = M("-0.01"); }, 1, 1, "欠款金额不能为负数，请调整后再保存！",
         repair::HeaderField::Received},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        repair::RepairOrderHeader h = ok;
        c.change(h);
        const auto r = repair::CheckHeader(h, c.parts, c.services);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->message, QString::fromUtf8(c.message));
        EXPECT_EQ(r->field, c.field);
    }
    EXPECT_FALSE(repair::CheckHeader(ok, 0, 1).has_value());
}

TEST_F(RepairOrderTest, ATemporarySaveIsReopenedUnderItsOwnNumber)
{
    goods(QStringLiteral("P1"));
    part(QStringLiteral("P1"), "2", "15");
    service(QStringLiteral("R01"), "1.5", "30", "45");
    repair::SaveRepairOrderTemp(m_h);
    auto t = open(QStringLiteral("select * from TempSheet where id = :v0 order by wx_zt"), {m_h.id});
    ASSERT_EQ(t->RecordCount(), 2);
    EXPECT_EQ(t->FieldByName("Zt").AsInteger(), 6);
    EXPECT_EQ(t->FieldByName("SaveZT").AsInteger(), 0);
    EXPECT_EQ(t->FieldByName("Provide_id").AsString(), QStringLiteral("K001"));
    EXPECT_EQ(t->FieldByName("Provide_Name").AsString(), QStringLiteral("张三"));
    EXPECT_EQ(t->FieldByName("Date_Time").AsString(), QStringLiteral("2026-12-14"));
    EXPECT_EQ(t->FieldByName("W_Name").AsString(), kW);
    EXPECT_EQ(t->FieldByName("CarNO").AsString(), QStringLiteral("浙A12345"));
    EXPECT_EQ(t->FieldByName("Personnel_Name").AsString(), QStringLiteral("王芳"));
    EXPECT_EQ(t->FieldByName("InvoiceNO").AsString(), QStringLiteral("FP01"));
    t->Next();
    EXPECT_EQ(t->FieldByName("wx_zt").AsInteger(), 1);
    EXPECT_EQ(t->FieldByName("ze").AsCurrency(), M("45"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_Table where id = :v0"), {m_h.id}).toInt(), 0);

    // Saved again under the same number: replaced, not added.
    part(QStringLiteral("P1"), "3", "15");
    repair::SaveRepairOrderTemp(m_h);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TempSheet where id = :v0"), {m_h.id}).toInt(), 1);
    part(QStringLiteral("P1"), "3", "15");
    service(QStringLiteral("R01"), "1.5", "30", "45");
    repair::SaveRepairOrderTemp(m_h);

    // Reopened from another window's number: that number's lines are dropped, the sheet's come
    // back under the sheet's number; the pending order stays as it was.
    exec(QStringLiteral("insert into T_Table (id, P_ID, sl, dj) values ('WX-NEW', 'P1', 9, 9)"));
    docs::PrepareTakeOver(QStringLiteral("admin"), m_h.id, docs::TakeOverSource::PendingSheet);
    const repair::OpenedSheet o = repair::OpenPendingRepairOrder(QStringLiteral("WX-NEW"), m_h.id, QStringLiteral("admin"));
    EXPECT_EQ(o.id, m_h.id);
    EXPECT_EQ(o.customerId, QStringLiteral("K001"));
    EXPECT_EQ(o.date, QDate(2026, 12, 14));
    EXPECT_EQ(o.warehouse, kW);
    EXPECT_EQ(o.employee, QStringLiteral("王芳"));
    EXPECT_EQ(o.invoice, QStringLiteral("FP01"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_Table where id = 'WX-NEW'")).toInt(), 0);
    auto parts = open(QStringLiteral("select 1"));
    repair::OpenPartLines(*parts, m_h.id);
    ASSERT_EQ(parts->RecordCount(), 1);
    EXPECT_EQ(parts->FieldByName("sl").AsCurrency(), M("3"));
    auto services = open(QStringLiteral("select 1"));
    repair::OpenServiceLines(*services, m_h.id);
    ASSERT_EQ(services->RecordCount(), 1);
    EXPECT_EQ(services->FieldByName("ze").AsCurrency(), M("45"));
    EXPECT_EQ(services->FieldByName("Personnel_Name").AsString(), QString());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TempSheet where id = :v0 and SaveZT = 0"), {m_h.id}).toInt(), 2);
}

TEST_F(RepairOrderTest, AQuotationsLinesComeUnderTheNewNumber)
{
    goods(QStringLiteral("P1"));
    exec(QStringLiteral("insert into Quotations (id, C_ID, C_Name, P_ID, dj, sl, zje, P_bz, WX_ZT) values"
                        " ('GJ1', 'K001', '张三', 'P1', 15, 2, 30, '左前', 0),"
                        " ('GJ1', 'K001', '张三', 'R01', 30, 1.5, 45, '', 1)"));
    exec(QStringLiteral("insert into T_Table (id, P_ID, sl, dj) values ('WX-OLD', 'P1', 9, 9)"));
    const repair::OpenedSheet o =
        repair::CopyQuotationLines(QStringLiteral("WX-OLD"), m_h.id, QStringLiteral("GJ1"), QStringLiteral("admin"));
    EXPECT_EQ(o.customerId, QStringLiteral("K001"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_Table where id = 'WX-OLD'")).toInt(), 0);
    EXPECT_EQ(repair::PartsTotal(m_h.id), M("30"));
    EXPECT_EQ(repair::LabourTotal(m_h.id), M("45"));
    EXPECT_EQ(scalar(QStringLiteral("select bz from T_Table where id = :v0 and wx_zt = 0"), {m_h.id}).toString(),
              QStringLiteral("左前"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Quotations where id = 'GJ1'")).toInt(), 2);
}

} // namespace
