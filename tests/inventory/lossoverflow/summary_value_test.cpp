// What a loss and an overflow of weighted-average goods at a price other than the stock cost do to
// the stock movement summary of a new set: the rows move the stock's worth, not the typed price, so
// every warehouse (and all of them) opens at nothing and opening + in - out = closing, before and
// after a red reversal of the loss.

#include "core/dm/Globals.h"
#include "core/docs/RedReversal.h"
#include "core/stock/StockMovementSummary.h"
#include "inventory/LossPosting.h"
#include "inventory/OverflowPosting.h"
#include "tests/inventory/StockSheetFixture.h"

#include <gtest/gtest.h>

using namespace inventory;

namespace {

using namespace stocksheettest;

const QString kMain = QStringLiteral("总仓");
const QString kShop = QStringLiteral("门店");

class SummaryValueTest : public StockSheetTest {
protected:
    SummaryValueTest() : StockSheetTest(QString()) {}

    // A purchase of today, the only history of the goods in the warehouse.
    void bought(const QString& w, const char* qty, const char* price)
    {
        exec("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, dzl, Sl, Unit_SL, T_SL, Cb, Date_Time)"
             " values ('RK' || :v0, 2, '商品进货', 'C001', :v0, cast(:v1 as numeric), 1, cast(:v2 as numeric),"
             " cast(:v2 as numeric), cast(:v2 as numeric), cast(:v1 as numeric), :v3)",
             {w, QString::fromLatin1(price), QString::fromLatin1(qty), QString(today() + QStringLiteral(" 08:00:00"))});
        stock(QStringLiteral("C001"), w, qty, price);
    }
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
    void staged(const QString& sheet, const char* qty, const char* price)
    {
        docs::DocLine l;
        l.P_ID = QStringLiteral("C001");
        l.sl = C(qty);
        l.dj = C(price);
        l.T_P_Unit = QStringLiteral("盒");
        docs::StageLine(sheet, CurrentUserName, l);
    }
    // The summary's row of C001 for today: "qcsl qcje | rkzje ckzje | bsje byje | qmsl qmje".
    QString summary(const QString& w)
    {
        TMyADOQuery q;
        StockMovementSummary(q, {today(), today(), w, QString(), {}});
        if (!q.Locate(QStringLiteral("spid"), QStringLiteral("C001"))) return QStringLiteral("(none)");
        const auto f = [&q](const char* name) { return q.FieldByName(name).AsCurrency().ToString(2); };
        // Opening + in - out = closing, in quantities and amounts.
        for (const char* s : {"sl", "je"}) {
            const auto at = [&q, s](const char* c) { return q.FieldByName(QLatin1String(c) + QLatin1String(s)).AsCurrency(); };
            EXPECT_EQ(at("qc") + at("rkz") - at("ckz"), at("qm")) << w.toStdString() << " " << s;
        }
        return QStringList{f("qcsl"), f("qcje"), QStringLiteral("|"), f("rkzje"), f("ckzje"), QStringLiteral("|"),
                           f("bsje"), f("byje"), QStringLiteral("|"), f("qmsl"), f("qmje")}
            .join(QLatin1Char(' '));
    }
};

TEST_F(SummaryValueTest, ALossAndAnOverflowAtAnotherPriceLeaveANewSetOpeningAtNothing)
{
    goods(QStringLiteral("C001"), kAverage);
    bought(kMain, "10", "5.5");
    bought(kShop, "6", "6.25");

    // One box lost at the retail price 9.00 (it cost 5.50); two found at 3.00 (the stock costs 6.25).
    const QString loss = NextLossNo(QDate::currentDate());
    staged(loss, "1", "9");
    ASSERT_TRUE(LossPosting({loss, QDate::currentDate(), kMain, QStringLiteral("李四")}).Post().Ok());
    const QString overflow = QStringLiteral("BY") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                             CurrentUserCode + QStringLiteral("-0001");
    staged(overflow, "2", "3");
    ASSERT_TRUE(OverflowPosting({overflow, QDate::currentDate(), kShop, QStringLiteral("李四")}).Post().Ok());

    // The rows keep the typed price and carry the worth they moved.
    auto rows = open("select Zt, Dj, Cb from StockChange where Zt in (9, 10) order by Zt");
    ASSERT_EQ(rows->RecordCount(), 2);
    EXPECT_EQ(rows->FieldByName("Dj").AsCurrency(), C("9"));
    EXPECT_EQ(rows->FieldByName("Cb").AsCurrency(), C("5.5"));
    rows->Next();
    EXPECT_EQ(rows->FieldByName("Dj").AsCurrency(), C("3"));
    EXPECT_EQ(rows->FieldByName("Cb").AsCurrency(), C("6.25"));

    // Per warehouse and for all: (9 x 5.50 + 8 x 6.25) / 17 a box, 99.50 in all.
    EXPECT_EQ(summary(kMain), QStringLiteral("0.00 0.00 | 55.00 5.50 | 5.50 0.00 | 9.00 49.50"));
    EXPECT_EQ(summary(kShop), QStringLiteral("0.00 0.00 | 50.00 0.00 | 0.00 12.50 | 8.00 50.00"));
    EXPECT_EQ(summary(QString()), QStringLiteral("0.00 0.00 | 105.00 5.50 | 5.50 12.50 | 17.00 99.50"));

    // The loss reversed in red: its row goes, the box comes back at its cost.
    docs::RedReversal red(loss, 9);
    ASSERT_TRUE(red.Refusal().isEmpty());
    red.Run(red.Shortages());
    EXPECT_EQ(summary(kMain), QStringLiteral("0.00 0.00 | 55.00 0.00 | 0.00 0.00 | 10.00 55.00"));
    EXPECT_EQ(summary(QString()), QStringLiteral("0.00 0.00 | 105.00 0.00 | 0.00 12.50 | 18.00 105.00"));
}

} // namespace
