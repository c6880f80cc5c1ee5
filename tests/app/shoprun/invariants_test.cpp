// The ledger invariants themselves: each finds the figure it guards when that figure alone is
// wrong, and the stock = lots rule explains stock that no lot carries.

#include "core/Kinds.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/docs/DocumentNumbers.h"
#include "core/docs/DocumentReversal.h"
#include "core/docs/Documents.h"
#include "purchasing/ReceiptPosting.h"
#include "sales/sale/SalePosting.h"
#include "sales/salesreturn/SalesReturnPosting.h"
#include "tests/app/shoprun/Shop.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/LedgerInvariants.h"
#include "tests/harness/Money.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using yytest::C;
const QDate kDay(2026, 3, 2);

class LedgerInvariantsTest : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ResetSessionState();
        shoprun::Shop(0).SetUp();
    }
    void TearDown() override
    {
        ResetSessionState();
        DbTest::TearDown();
    }

    struct L {
        const char* pId;
        const char* sl;
        const char* dj;
        const char* ph = "";
        int lot = 0;
        const char* unit = "盒";
    };
    void stage(const QString& id, const QList<L>& lines)
    {
        for (const L& l : lines) {
            docs::DocLine d;
            d.P_ID = QString::fromLatin1(l.pId);
            d.sl = C(l.sl);
            d.dj = C(l.dj);
            d.T_P_Unit = QString::fromUtf8(l.unit);
            d.ph = QString::fromLatin1(l.ph);
            d.t_id = l.lot;
            if (!d.ph.isEmpty()) d.Useful_Life = QStringLiteral("2028-06-30");
            docs::StageLine(id, CurrentUserName, d);
        }
    }
    QString receipt(const QString& w, const QList<L>& lines, const char* due)
    {
        const QString id = NextDocumentNumber(DocumentSeries::Receipt, kDay);
        stage(id, lines);
        purchasing::ReceiptHeader h;
        h.id = id;
        h.date = kDay;
        h.SupplierId = QStringLiteral("S1");
        h.SupplierName = QStringLiteral("供货商甲");
        h.W_Name = w;
        h.Personnel_Name = QStringLiteral("李四");
        h.Settlement = QStringLiteral("现金");
        h.due = C(due);
        purchasing::ReceiptPosting p(h);
        p.SetManualCostCallback([](const docs::ManualCostRequest& r) -> std::optional<Currency> { return r.preset; });
        const docs::PostingOutcome o = p.Post();
        EXPECT_TRUE(o.Ok()) << o.message.toStdString();
        return id;
    }
    QString sale(const QString& w, const QList<L>& lines, const char* due, const char* received)
    {
        const QString id = NextDocumentNumber(DocumentSeries::Sale, kDay);
        stage(id, lines);
        sale::SaleSheet s;
        s.id = id;
        s.date = kDay;
        s.customerId = QStringLiteral("K1");
        s.customerName = QStringLiteral("仁和诊所");
        s.warehouse = w;
        s.employee = QStringLiteral("王芳");
        s.settlement = QStringLiteral("现金");
        s.due = C(due);
        s.received = C(received);
        s.owed = s.due - s.received;
        s.userName = CurrentUserName;
        sale::SaleSettings settings;
        settings.allowNegativeStock = AllowNegativeStock;
        sale::SalePosting p(s, settings, [](const QString&) { return true; });
        p.SetManualCostCallback([](const docs::ManualCostRequest& r) -> std::optional<Currency> { return r.preset; });
        const docs::PostingOutcome o = p.Post();
        EXPECT_TRUE(o.Ok()) << o.message.toStdString();
        return id;
    }
    // Which invariants break, with their keys.
    QStringList broken()
    {
        QStringList out;
        for (const yytest::InvariantBreak& b : yytest::CheckLedgerBreaks(db())) out << b.name + QLatin1Char('@') + b.key;
        return out;
    }
    // A small shop with every figure in use: stock in two warehouses, lots used (also of F1, 1盒=12把,
    // in both units), a customer and a supplier owing, an account moved, a member's stored value and
    // points.
    void smallShop()
    {
        AllowNegativeStock = true;
        receipt(QStringLiteral("总仓"), {{"F2", "5", "2"}, {"A1", "4", "3"}, {"F1", "1", "12"}}, "34");
        receipt(QStringLiteral("总仓"), {{"F1", "5", "1", "", 0, "把"}}, "5");
        sale(QStringLiteral("总仓"), {{"F2", "2", "6"}, {"A1", "1", "7"}, {"F1", "1", "20"}}, "39", "5");
        exec("insert into M_Money (M_ID, M_DataTime, M_M_Money, M_Yh_Money, Settlement) values"
             " ('M1', '2026-03-02 10:00:00', 50, 5, '现金')");
        exec("update Member set M_Money = 55, M_Integral = 12 where M_ID = 'M1'");
        exec("insert into M_Integral (M_id, Date_Time, Integral) values ('M1', '2026-03-02 10:00:00', 12)");
    }
};

TEST_F(LedgerInvariantsTest, EachInvariantFindsTheFigureItGuards)
{
    smallShop();
    ASSERT_EQ(yytest::CheckLedger(db()).toStdString(), "");
    const QString receiptId = scalar("select id from PJ_RK").toString();
    const QString saleId = scalar("select id from PJ_CK").toString();
    const int lot = scalar("select Auto_ID from StockChange where P_ID = 'F2' and Zt = 2").toInt();
    const int pieces = scalar("select Auto_ID from StockChange where P_ID = 'F1' and Zt = 2 order by Auto_ID desc limit 1").toInt();
    // The F2 sale row takes 1 less from its lot (the lot keeps it, the row records it as taken from
    // no lot): stock and lots still agree, but no lot was missing.
    const QString tooLittle = QStringLiteral(
        "update StockChange set T_SL = T_SL + 1 where Auto_ID = %1;"
        " update Lot_Taken set SL = SL - 1 where Lot_ID = %1;"
        " update StockChange set Lot_SL = Lot_SL - 1 where P_ID = 'F2' and Zt = 4").arg(lot);
    const QString tooMuch = QStringLiteral(
        "update StockChange set T_SL = T_SL - 4 where Auto_ID = %1;"
        " update Lot_Taken set SL = SL + 4 where Lot_ID = %1;"
        " update StockChange set Lot_SL = Lot_SL + 4 where P_ID = 'F2' and Zt = 4").arg(lot);
    struct Case {
        QString tamper;
        QString expected; // invariant@key
    };
    const QList<Case> cases{
        {QStringLiteral("update StockChange set T_SL = T_SL - 1 where Auto_ID = %1").arg(lot), "stock_lots@F2|总仓"},
        {QStringLiteral("update Stock set Part_SL = Part_SL + 1 where P_ID = 'A1'"), "stock_ledger@A1|总仓"},
        {QStringLiteral("delete from StockChange where P_ID = 'A1' and Zt = 4"), "stock_ledger@A1|总仓"},
        {QStringLiteral("update StockChange set T_SL = 6 where Auto_ID = %1").arg(lot), QStringLiteral("lot_received@%1").arg(lot)},
        {QStringLiteral("update Lot_Taken set SL = SL + 1 where Lot_ID = %1").arg(lot), QStringLiteral("lot_takes@")},
        {tooLittle, QStringLiteral("lot_skips@")},
        {tooMuch, QStringLiteral("lot_skips@")},
        // F1 in whole 把: one 把 off a lot, the stock or above what a lot received is found; the
        // 0.0001 by which four decimals round a 把 (a lot at 0.4166 for 5把, 0.41666…) is no 把.
        {QStringLiteral("update StockChange set T_SL = T_SL - 0.0833 where Auto_ID = %1").arg(pieces), "stock_lots@F1|总仓"},
        {QStringLiteral("update Stock set Part_SL = Part_SL + 0.0833 where P_ID = 'F1'"), "stock_ledger@F1|总仓"},
        {QStringLiteral("update StockChange set T_SL = Unit_SL + 0.0833 where Auto_ID = %1").arg(pieces),
         QStringLiteral("lot_received@%1").arg(pieces)},
        {QStringLiteral("update StockChange set T_SL = T_SL - 0.0001 where Auto_ID = %1").arg(pieces), QString()},
        {QStringLiteral("delete from StockChange where Auto_ID = %1").arg(lot), QStringLiteral("lot_takes@")},
        {QStringLiteral("update CustomerBasic set C_Money = C_Money + 0.01 where C_ID = 'K1'"), "customers@K1"},
        {QStringLiteral("update PJ_CK set SS_je = SS_je + 1 where id = '%1'").arg(saleId), "customers@K1"},
        {QStringLiteral("update ProvideBasic set Provide_Money = 0 where Provide_id = 'S1'"), "suppliers@S1"},
        {QStringLiteral("update Settlement_Balance set je = je + 1 where Settlement = '银行'"), "accounts@银行"},
        {QStringLiteral("update Member set M_Money = 50 where M_ID = 'M1'"), "member_value@M1"},
        {QStringLiteral("update Member set M_Integral = 13 where M_ID = 'M1'"), "member_points@M1"},
        {QStringLiteral("insert into PJ_RK (id, Provide_id, YF_je, SF_je, YH_je) values ('%1', 'S2', 0, 0, 0)").arg(saleId),
         QStringLiteral("numbers@") + saleId},
        {QStringLiteral("update StockChange set id = '%1' where id = '%2' and Zt = 4").arg(receiptId, saleId),
         QStringLiteral("numbers@") + receiptId},
        {QStringLiteral("insert into T_Table (id, P_ID, sl, dj, U_Name) values ('%1', 'F2', 1, 1, 'admin')").arg(saleId),
         QStringLiteral("staging@") + saleId},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(db().transaction());
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(c.tamper)) << c.tamper.toStdString();
        const QStringList found = broken();
        // A key ending in "@" names the invariant alone (its key is a row number).
        // An empty one names none: nothing may be found.
        const bool named = c.expected.isEmpty()                   ? found.isEmpty()
                           : c.expected.endsWith(QLatin1Char('@')) ? !found.filter(c.expected).isEmpty()
                                                                   : found.contains(c.expected);
        EXPECT_TRUE(named) << c.tamper.toStdString() << " -> "
                                                << found.join(QStringLiteral(", ")).toStdString();
        ASSERT_TRUE(db().rollback());
    }
    EXPECT_EQ(yytest::CheckLedger(db()).toStdString(), "");
}

// Stock that no lot carries: batch goods sold with negative stock allowed from a warehouse where the
// batch never had a lot (the row's base quantity beyond Lot_SL: unplaced), goods costed by average
// without batches (no lot taken), and batch goods taken from their chosen lot.
TEST_F(LedgerInvariantsTest, StockBeyondTheLotsIsExplainedByWhatTheRowsDocument)
{
    AllowNegativeStock = true;
    receipt(QStringLiteral("总仓"), {{"B1", "5", "2", "P1"}, {"A1", "5", "3"}}, "25");
    const int lot = scalar("select Auto_ID from StockChange where P_ID = 'B1'").toInt();
    const QString unplaced = sale(QStringLiteral("门店"), {{"B1", "3", "6", "P1"}}, "18", "18");
    sale(QStringLiteral("总仓"), {{"B1", "2", "6", "P1", lot}, {"A1", "2", "7"}}, "26", "0");
    EXPECT_EQ(yytest::CheckLedger(db()).toStdString(), "");

    // A1 (1盒=7把) in 把.
    auto rule = open(QStringLiteral("select P_ID || '|' || W_Name as k, stock, explained from (%1) r order by 1")
                         .arg(yytest::StockLotsRuleSql()));
    QStringList rows;
    for (rule->First(); !rule->Eof(); rule->Next())
        rows << rule->FieldByName("k").AsString() + QLatin1Char(' ') + rule->FieldByName("stock").AsCurrency().ToString() +
                    QLatin1Char('=') + rule->FieldByName("explained").AsCurrency().ToString();
    EXPECT_EQ(rows.join(QStringLiteral(", ")).toStdString(), "A1|总仓 21.0000=21.0000, B1|总仓 3.0000=3.0000, B1|门店 -3.0000=-3.0000");
    EXPECT_EQ(Currency::FromVariant(scalar("select T_SL from StockChange where Auto_ID = :v0", {lot})), C("3"));
    EXPECT_EQ(Currency::FromVariant(scalar("select coalesce(Lot_SL, 0) from StockChange where id = :v0", {unplaced})), C("0"));

    // Un-posting a sale that found no lot gives nothing to any lot, and every figure comes back.
    const yytest::LedgerSnapshot before = yytest::TakeLedgerSnapshot(db());
    const QString again = sale(QStringLiteral("门店"), {{"B1", "2", "6", "P1"}}, "12", "12");
    EXPECT_NE(yytest::TakeLedgerSnapshot(db()).DifferenceFrom(before).toStdString(), "");
    docs::CustomerDocumentReversal().Unpost(again);
    EXPECT_EQ(yytest::TakeLedgerSnapshot(db()).DifferenceFrom(before).toStdString(), "");
    EXPECT_EQ(yytest::CheckLedger(db()).toStdString(), "");

    // A row claiming that lots gave what none did is found.
    exec("update StockChange set Lot_SL = 3 where id = :v0", {unplaced});
    EXPECT_EQ(broken().join(QStringLiteral(", ")).toStdString(), "stock_lots@B1|门店");
}

// The money ledger of the rows written since a point: a row that takes goods costed first in, first
// out out of lots costs what its lots gave, and goods averaged come back from a customer at the
// stock's cost. Each finds the cost it guards when that cost alone is wrong; the cent a piece of a
// box costs by count (not by the step its lot moved) is no fault.
TEST_F(LedgerInvariantsTest, TheMoneyLedgerFindsACostThatIsNotWhatMoved)
{
    smallShop();
    const QString saleId = scalar("select id from PJ_CK").toString();
    // A1 (averaged, 1盒=7把) back from the sale at 7 a 盒: at the stock cost 3, in 盒 and in 把.
    salesreturn::ReturnSheet r;
    r.id = NextDocumentNumber(DocumentSeries::SalesReturn, kDay);
    r.date = kDay;
    r.customerId = QStringLiteral("K1");
    r.customerName = QStringLiteral("仁和诊所");
    r.warehouse = QStringLiteral("总仓");
    r.employee = QStringLiteral("王芳");
    r.settlement = QStringLiteral("现金");
    r.sourceSaleId = saleId;
    stage(r.id, {{"A1", "0.5", "7"}, {"A1", "2", "1", "", 0, "把"}});
    r.due = r.refunded = C("5.5");
    ASSERT_TRUE(salesreturn::SalesReturnPosting(r).Post().Ok());
    ASSERT_EQ(yytest::CheckCosts(db(), 0).toStdString(), "");
    ASSERT_EQ(yytest::CheckLedger(db()).toStdString(), "");

    const int f2 = scalar("select Auto_ID from StockChange where P_ID = 'F2' and Zt = 4").toInt();
    const int f1 = scalar("select Auto_ID from StockChange where P_ID = 'F1' and Zt = 4").toInt();
    const int a1 = scalar("select Auto_ID from StockChange where P_ID = 'A1' and Zt = 5 order by Auto_ID limit 1").toInt();
    const QList<QPair<QString, QString>> cases{
        {QStringLiteral("update StockChange set Cb = Cb + 0.01 where Auto_ID = %1").arg(f2),
         QStringLiteral("cost_from_lots@%1").arg(f2)},
        // A box of 12把 costed by the step of each 把 came to 0.0006 a 把 less.
        {QStringLiteral("update StockChange set Cb = Cb - 0.0072 where Auto_ID = %1").arg(f1),
         QStringLiteral("cost_from_lots@%1").arg(f1)},
        {QStringLiteral("update StockChange set Dj = Dj + 1 where P_ID = 'F2' and Zt = 2"),
         QStringLiteral("cost_from_lots@%1").arg(f2)},
        // Averaged goods back at what the sale took them out at, not at the stock's cost.
        {QStringLiteral("update StockChange set Cb = 2.5 where Auto_ID = %1").arg(a1), QStringLiteral("cost_at_stock@%1").arg(a1)},
        {QStringLiteral("update Stock set Part_CB = Part_CB + 0.01 where P_ID = 'A1'"),
         QStringLiteral("cost_at_stock@%1").arg(a1)},
        {QStringLiteral("update StockChange set Cb = Cb + 0.0001 where Auto_ID = %1").arg(f1), QString()},
    };
    for (const auto& [tamper, expected] : cases) {
        ASSERT_TRUE(db().transaction());
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(tamper)) << tamper.toStdString();
        QStringList found;
        for (const yytest::InvariantBreak& b : yytest::CheckCostBreaks(db(), 0)) found << b.name + QLatin1Char('@') + b.key;
        EXPECT_EQ(found.join(QStringLiteral(", ")), expected) << tamper.toStdString();
        ASSERT_TRUE(db().rollback());
    }
    // Only the rows written since the point are read.
    exec("update StockChange set Cb = Cb + 1 where Auto_ID = :v0", {f2});
    EXPECT_EQ(yytest::CheckCosts(db(), f2).toStdString(), "");
}

// The money ledger over a step: a cost written wrong in the step's own rows, a lot's price or the
// stock's cost changed between steps, each is found at its goods and warehouse (or its row); the
// step as posted is not.
TEST_F(LedgerInvariantsTest, TheMoneyLedgerFindsWorthThatMovedByNoRow)
{
    smallShop();
    const yytest::MoneyLedger before(db());
    // The step: A1 (averaged) bought at another price and sold, F2 (first in, first out) sold.
    receipt(QStringLiteral("总仓"), {{"A1", "2", "4.5"}}, "9");
    sale(QStringLiteral("总仓"), {{"A1", "1", "7"}, {"F2", "2", "6"}}, "19", "19");
    const int f2Out = scalar("select max(Auto_ID) from StockChange where P_ID = 'F2' and Zt = 4").toInt();
    const int a1Out = scalar("select max(Auto_ID) from StockChange where P_ID = 'A1' and Zt = 4").toInt();
    const int f2Lot = scalar("select min(Auto_ID) from StockChange where P_ID = 'F2' and Zt = 2").toInt();
    const yytest::MoneyLedger after(db());

    struct Case {
        bool inStep; // checked as part of the step (else between steps, after it)
        QString tamper;
        QString expected; // invariant@key, "" for none
    };
    const QList<Case> cases{
        {true, QString(), QString()},
        {true, QStringLiteral("update StockChange set Cb = Cb + 0.01 where Auto_ID = %1").arg(a1Out), "money@A1|总仓"},
        {true, QStringLiteral("update StockChange set Cb = Cb + 0.01 where Auto_ID = %1").arg(f2Out),
         QStringLiteral("money_cost@%1").arg(f2Out)},
        // The receipt's averaging off by one in the fourth decimal: more than it rounds.
        {true, QStringLiteral("update Stock set Part_CB = Part_CB + 0.0001 where P_ID = 'A1' and W_Name = '总仓'"),
         "money@A1|总仓"},
        // The lots gave more than the lots' worth lost.
        {true, QStringLiteral("update Lot_Taken set SL = SL - 1 where Auto_ID = %1").arg(f2Out), "money@F2|总仓"},
        {false, QString(), QString()},
        {false, QStringLiteral("update StockChange set Dj = Dj + 0.5 where Auto_ID = %1").arg(f2Lot), "money@F2|总仓"},
        {false, QStringLiteral("update Stock set Part_CB = Part_CB + 0.0001 where P_ID = 'A1' and W_Name = '总仓'"),
         "money@A1|总仓"},
        {false, QStringLiteral("update Stock set Part_SL = Part_SL + 1 where P_ID = 'A1' and W_Name = '总仓'"),
         "money@A1|总仓"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(db().transaction());
        QSqlQuery q(db());
        if (!c.tamper.isEmpty()) {
            ASSERT_TRUE(q.exec(c.tamper)) << c.tamper.toStdString();
        }
        yytest::MoneyLedger ledger = c.inStep ? before : after;
        QStringList found;
        for (const yytest::InvariantBreak& b : ledger.StepBreaks()) found << b.name + QLatin1Char('@') + b.key;
        if (c.expected.isEmpty()) {
            EXPECT_EQ(found.join(QStringLiteral(", ")), QString()) << c.tamper.toStdString();
        } else {
            EXPECT_TRUE(found.contains(c.expected))
                << c.tamper.toStdString() << " -> " << found.join(QStringLiteral(", ")).toStdString();
        }
        ASSERT_TRUE(db().rollback());
    }
}

// A receipt into averaged stock below zero: the rule weighs the stock's cost by |quantity|, which
// revalues what was below zero. The ledger names that effect with its exact figure.
TEST_F(LedgerInvariantsTest, TheMoneyLedgerNamesTheRevaluationOfStockBelowZero)
{
    AllowNegativeStock = true;
    receipt(QStringLiteral("总仓"), {{"A1", "4", "3"}}, "12");
    sale(QStringLiteral("总仓"), {{"A1", "6", "7"}}, "42", "42");
    yytest::MoneyLedger ledger(db());
    // −2 at 3.00, then 4 bought for 20.00: (2 × 3 + 20) ÷ 6 = 4.3333…; 2 left worth 8.6667 where
    // −6 + 20 = 14 came in: −16/3 revalued, and the four decimals of the cost.
    receipt(QStringLiteral("总仓"), {{"A1", "4", "5"}}, "20");
    EXPECT_EQ(ledger.Step().toStdString(), "");
    EXPECT_NEAR(double(ledger.Totals().negativeStock), -16.0 / 3, 1e-9);
    EXPECT_NEAR(double(ledger.Totals().reaverage), 2 * (4.3333 - 26.0 / 6), 1e-9);
    EXPECT_EQ(Currency::FromVariant(scalar("select Part_CB from Stock where P_ID = 'A1' and W_Name = '总仓'")), C("4.3333"));
}

// A receipt of averaged goods taken back after another moved the cost: the stock's worth gives back
// the receipt's amount and the cost is what is left over the quantity left. The ledger follows it,
// and finds the cost left where the two receipts had put it.
TEST_F(LedgerInvariantsTest, TheMoneyLedgerFollowsTheWorthAReversalGivesBack)
{
    const QString first = receipt(QStringLiteral("总仓"), {{"A1", "7", "3"}}, "21");
    receipt(QStringLiteral("总仓"), {{"A1", "7", "5"}}, "35");
    const yytest::MoneyLedger before(db());
    docs::SupplierDocumentReversal().Delete(first, QStringLiteral("录错了"));
    EXPECT_EQ(Currency::FromVariant(scalar("select Part_CB from Stock where P_ID = 'A1' and W_Name = '总仓'")), C("5"));

    for (const auto& [tamper, expected] :
         QList<QPair<QString, QString>>{{QString(), QString()},
                                        {QStringLiteral("update Stock set Part_CB = 4 where P_ID = 'A1'"),
                                         QStringLiteral("money@A1|总仓")}}) {
        ASSERT_TRUE(db().transaction());
        QSqlQuery q(db());
        if (!tamper.isEmpty()) {
            ASSERT_TRUE(q.exec(tamper)) << tamper.toStdString();
        }
        yytest::MoneyLedger ledger = before;
        QStringList found;
        for (const yytest::InvariantBreak& b : ledger.StepBreaks()) found << b.name + QLatin1Char('@') + b.key;
        EXPECT_EQ(found.join(QStringLiteral(", ")), expected) << tamper.toStdString();
        ASSERT_TRUE(db().rollback());
    }
}

} // namespace

// A receipt of one goods on two lines (two batches) into no stock: the first line opens the stock
// at its own price, the second averages from there; the ledger follows the same chain.
TEST_F(LedgerInvariantsTest, TheMoneyLedgerFollowsOneGoodsOnTwoLinesIntoNoStock)
{
    smallShop();
    yytest::MoneyLedger ledger(db());
    receipt(QStringLiteral("总仓"), {{"B1", "7", "3.3333", "P1"}, {"B1", "8", "4.1111", "P2"}}, "56.22");
    // 7 × 3.3333 (the first line's price, not 23.33 / 7) and 32.89 over 15.
    EXPECT_EQ(scalar("select Part_CB from Stock where P_ID = 'B1' and W_Name = '总仓'").toString(), QStringLiteral("3.7482"));
    QStringList found;
    for (const yytest::InvariantBreak& b : ledger.StepBreaks()) found << b.name + QLatin1Char('@') + b.key + QLatin1Char(' ') + b.detail;
    EXPECT_EQ(found.join(QLatin1Char('\n')).toStdString(), "");
}

// A receipt of one goods on several lines into stock it has: each line re-averages from the cost
// the line before left, rounded half away from zero to four decimals, which is not the whole
// receipt's average. The ledger follows that chain exactly: a cost one ten-thousandth off is found.
TEST_F(LedgerInvariantsTest, TheMoneyLedgerFollowsOneGoodsOnSeveralLinesIntoItsStock)
{
    struct Case {
        const char* what;
        const char* w;
        QList<L> opening;
        const char* openingDue;
        QList<L> lines;
        const char* due;
        const char* cost; // Part_CB after the lines
    };
    const QList<Case> cases{
        // 72 at 4.8225, then 8 for 50.80: 398.02 / 80 = 4.97525 exactly, which rounds up to
        // 4.9753; from there (398.024 + 58.17) / 87 = 5.24361.
        {"a tie in the fifth decimal", "总仓", {{"B1", "72", "4.8225", "P1"}}, "347.22",
         {{"B1", "8", "6.35", "P2"}, {"B1", "7", "8.31", "P3"}}, "108.97", "5.2436"},
        // 3.1572, 3.736, then 4.1202, where the whole receipt averages 86.523 / 21 = 4.12014.
        {"three lines, not the whole average", "门店", {{"B1", "10", "3.3333", "P1"}}, "33.33",
         {{"B1", "3", "2.57", "P2"}, {"B1", "6", "4.99", "P3"}, {"B1", "2", "7.77", "P4"}}, "53.19", "4.1202"},
        // 1盒 = 7把: the stock moves by counts (3.7143, 5.7143, 6.2857) and averages 7.175, 7.0787, 7.0525.
        {"split-off units on its grid", "分店", {{"A1", "3", "7"}}, "21",
         {{"A1", "5", "1.13", "", 0, "把"}, {"A1", "2", "6.90"}, {"A1", "4", "0.97", "", 0, "把"}}, "23.33", "7.0525"},
    };
    for (const Case& c : cases) {
        const QString w = QString::fromUtf8(c.w);
        const QString goods = QString::fromLatin1(c.lines.first().pId);
        const QString key = goods + QLatin1Char('|') + w;
        receipt(w, c.opening, c.openingDue);
        const yytest::MoneyLedger before(db());
        receipt(w, c.lines, c.due);
        EXPECT_EQ(scalar("select Part_CB from Stock where P_ID = :v0 and W_Name = :v1", {goods, w}).toString(),
                  QString::fromLatin1(c.cost))
            << c.what;
        for (const char* tamper : {"", "+ 0.0001", "- 0.0001"}) {
            ASSERT_TRUE(db().transaction());
            if (*tamper) {
                exec(QStringLiteral("update Stock set Part_CB = Part_CB %1 where P_ID = :v0 and W_Name = :v1")
                         .arg(QString::fromLatin1(tamper)),
                     {goods, w});
            }
            yytest::MoneyLedger ledger = before;
            QStringList found;
            for (const yytest::InvariantBreak& b : ledger.StepBreaks())
                found << b.name + QLatin1Char('@') + b.key + QLatin1Char(' ') + b.detail;
            if (*tamper) {
                EXPECT_TRUE(found.join(QLatin1Char('\n')).startsWith(QStringLiteral("money@") + key))
                    << c.what << " " << tamper << " -> " << found.join(QLatin1Char('\n')).toStdString();
            } else {
                EXPECT_EQ(found.join(QLatin1Char('\n')).toStdString(), "") << c.what;
            }
            ASSERT_TRUE(db().rollback());
        }
    }
}
