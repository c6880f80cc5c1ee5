// Pending sheets and orders consumed by a posting: p_SaveCK takes the posted quantities off the
// sheet Temp_ID and the sales order XSDD_ID, p_SaveRK off Temp_ID and the purchase order CGDD_ID.

#include "tests/core/proc_save/ProcSaveTest.h"

#include <gtest/gtest.h>

namespace proc_save {
namespace {

// How a document refers to the sheet it was taken from.
enum class Link { SaleFromPendingSheet, SaleFromSalesOrder, ReceiptFromPendingSheet, ReceiptFromPurchaseOrder };

struct LinkCase {
    Link link;
    int sheetKind;
    const char* name;
    friend void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }
};

const LinkCase kLinks[] = {
    {Link::SaleFromPendingSheet, 4, "SaleFromPendingSheet"},
    {Link::SaleFromSalesOrder, 44, "SaleFromSalesOrder"},
    {Link::ReceiptFromPendingSheet, 2, "ReceiptFromPendingSheet"},
    {Link::ReceiptFromPurchaseOrder, 22, "ReceiptFromPurchaseOrder"},
};

class SheetTakeOver : public ProcSaveTest, public ::testing::WithParamInterface<LinkCase> {
protected:
    const QString sheet = QStringLiteral("T-20240105093000");

    void SetUp() override
    {
        ProcSaveTest::SetUp();
        addCustomer("K001", "0");
        addSupplier("G001", "0");
    }

    // Posts document number `seq` of the day with the given staged lines {goods, qty, batch}.
    void post(int seq, const QList<QStringList>& lines)
    {
        const bool sale = GetParam().link == Link::SaleFromPendingSheet || GetParam().link == Link::SaleFromSalesOrder;
        const QString id = QStringLiteral("%120240105AA-%2").arg(sale ? "CK" : "RK").arg(seq, 4, 10, QLatin1Char('0'));
        for (const QStringList& l : lines) stage(id, l.value(0), l.value(1), l.size() > 2 ? QVariant(l[2]) : QVariant(""));
        if (sale) {
            CkDoc d;
            d.id = id;
            (GetParam().link == Link::SaleFromPendingSheet ? d.Temp_ID : d.XSDD_ID) = sheet;
            postCK(d);
        } else {
            RkDoc d;
            d.id = id;
            (GetParam().link == Link::ReceiptFromPendingSheet ? d.Temp_ID : d.CGDD_ID) = sheet;
            postRK(d);
        }
    }
    void line(const QString& goods, const QString& qty, const QVariant& batch = QString(""))
    {
        sheetLine(sheet, GetParam().sheetKind, goods, qty, batch);
    }
};

TEST_P(SheetTakeOver, PartialThenFullTakeOver)
{
    line("A", "10");
    line("B", "5");
    sheetLine("T-20240105093100", GetParam().sheetKind, "A", "10", "");   // another sheet, untouched

    post(1, {{"A", "4"}, {"B", "5"}});
    EXPECT_EQ(sheetQuantities(sheet), "A:6.0 B:0.0");
    EXPECT_EQ(sheetStates(sheet), "0");

    post(2, {{"A", "6"}});
    EXPECT_EQ(sheetQuantities(sheet), "A:0.0 B:0.0");
    EXPECT_EQ(sheetStates(sheet), "1");
    EXPECT_EQ(sheetQuantities("T-20240105093100"), "A:10.0");
    EXPECT_EQ(sheetStates("T-20240105093100"), "0");
}

// A remainder below one unit keeps the sheet open: the open quantity is summed as a quantity.
TEST_P(SheetTakeOver, FractionalRemainderKeepsTheSheetOpen)
{
    line("A", "10");
    line("B", "0.3");
    post(1, {{"A", "9.6"}, {"B", "0.3"}});
    EXPECT_EQ(sheetQuantities(sheet), "A:0.4 B:0.0");
    EXPECT_EQ(sheetStates(sheet), "0");
    post(2, {{"A", "0.4"}});
    EXPECT_EQ(sheetStates(sheet), "1");
}

// Two staged lines of one goods and batch both count against the sheet line.
TEST_P(SheetTakeOver, RepeatedStagedLinesAllLowerTheSheet)
{
    line("A", "10", "L1");
    post(1, {{"A", "3", "L1"}, {"A", "4", "L1"}});
    EXPECT_EQ(sheetQuantities(sheet), "A:3.0");
    EXPECT_EQ(sheetStates(sheet), "0");
    post(2, {{"A", "1", "L1"}, {"A", "2", "L1"}});
    EXPECT_EQ(sheetQuantities(sheet), "A:0.0");
    EXPECT_EQ(sheetStates(sheet), "1");
}

// A sheet that lists one goods and batch twice gives its quantity line by line.
TEST_P(SheetTakeOver, RepeatedSheetLinesAreTakenOneAfterTheOther)
{
    line("A", "5");
    line("A", "5");
    post(1, {{"A", "6"}});
    EXPECT_EQ(sheetQuantities(sheet), "A:0.0 A:4.0");
    EXPECT_EQ(sheetStates(sheet), "0");
    post(2, {{"A", "4"}});
    EXPECT_EQ(sheetQuantities(sheet), "A:0.0 A:0.0");
    EXPECT_EQ(sheetStates(sheet), "1");
}

TEST_P(SheetTakeOver, LinesMatchOnGoodsAndBatch)
{
    line("A", "5", "L1");
    line("A", "5", "L2");
    line("B", "2", QVariant());   // a sheet line without batch matches a staged line with an empty one
    post(1, {{"A", "5", "L1"}, {"B", "2", ""}, {"C", "9"}});
    EXPECT_EQ(sheetQuantities(sheet), "A:0.0 A:5.0 B:0.0");
    EXPECT_EQ(sheetStates(sheet), "0");
}

TEST_P(SheetTakeOver, TakingMoreThanALineHeldLeavesItAtZero)
{
    line("A", "5");
    line("B", "5");
    post(1, {{"A", "8"}});
    EXPECT_EQ(sheetQuantities(sheet), "A:0.0 B:5.0");
    EXPECT_EQ(sheetStates(sheet), "0");
    post(2, {{"B", "5"}});
    EXPECT_EQ(sheetStates(sheet), "1");
}

TEST_P(SheetTakeOver, ASheetWithoutLinesIsLeftAlone)
{
    post(1, {{"A", "1"}});
    EXPECT_EQ(scalar("select count(*) from TempSheet").toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Links, SheetTakeOver, ::testing::ValuesIn(kLinks),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

using SheetBoth = ProcSaveTest;

// A sale taken over from an order and parked in between carries both links; both are consumed.
TEST_F(SheetBoth, SaleConsumesPendingSheetAndSalesOrder)
{
    addCustomer("K001", "0");
    sheetLine("T-20240105093000", 4, "A", "3");
    sheetLine("XD20240104AA-0001", 44, "A", "5");
    CkDoc d;
    d.Temp_ID = "T-20240105093000";
    d.XSDD_ID = "XD20240104AA-0001";
    stage(d.id, "A", "3");
    postCK(d);
    EXPECT_EQ(sheetQuantities(d.Temp_ID), "A:0.0");
    EXPECT_EQ(sheetStates(d.Temp_ID), "1");
    EXPECT_EQ(sheetQuantities(d.XSDD_ID), "A:2.0");
    EXPECT_EQ(sheetStates(d.XSDD_ID), "0");
}

} // namespace
} // namespace proc_save
