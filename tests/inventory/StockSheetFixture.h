#pragma once
// Goods, stock rows, lots and staged lines for the tests of the postings that move stock out of a
// warehouse (transfer, loss): one goods shape (base unit 盒, split-off unit 把, 1盒=10把) in each
// kind, lots as receipts leave them, and the readings the tests compare.

#include "core/dm/Globals.h"
#include "core/docs/Documents.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/Money.h"
#include "tests/harness/CostingMethods.h"

#include <gtest/gtest.h>

namespace stocksheettest {

using yytest::C;

using yytest::kFifo;
using yytest::kAverage;

enum class LotKind { Batch, ShelfLife, Plain };

class StockSheetTest : public yytest::DbTest {
protected:
    // The number under which the test stages its lines.
    explicit StockSheetTest(QString sheet) : sheet_(std::move(sheet)) {}

    void SetUp() override
    {
        DbTest::SetUp();
        CurrentUserName = QStringLiteral("张三");
        CurrentUserCode = QStringLiteral("03");
        CurrentChainID = QStringLiteral("");
        AllowNegativeStock = false;
        WarnStockShortage = true;
    }
    void TearDown() override
    {
        AllowNegativeStock = false;
        DbTest::TearDown();
    }

    // A goods of base unit 盒 with the split-off unit 把, 1盒=10把.
    void goods(const QString& pId, const QString& costing, LotKind kind = LotKind::Plain)
    {
        exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec, P_Costing, PH_YN, P_Useful_Life,"
             " Lately_PurchasePrice) values (:v0, :v1, '盒', '把', 10, :v2, :v3, :v4, 3.5)",
             {pId, QString(QStringLiteral("药品") + pId), costing, kind == LotKind::Batch ? 1 : 0,
              kind == LotKind::Plain ? 0 : 365});
    }
    void stock(const QString& pId, const QString& w, const char* sl, const char* cb)
    {
        exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values (:v0, :v1, cast(:v2 as numeric),"
             " cast(:v3 as numeric))",
             {w, pId, QString::fromLatin1(sl), QString::fromLatin1(cb)});
    }
    // A lot of base quantity qty at dj per base unit.
    int lot(const QString& pId, const QString& w, const char* dj, const char* qty, const QString& ph = QString())
    {
        return scalar("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Unit_SL, T_SL, ph, Useful_Life)"
                      " values ('RK-1', 2, '商品进货', :v0, :v1, cast(:v2 as numeric), cast(:v3 as numeric),"
                      " cast(:v3 as numeric), cast(:v3 as numeric), :v4, '2027-06-30') returning Auto_ID",
                      {pId, w, QString::fromLatin1(dj), QString::fromLatin1(qty), ph.isNull() ? QVariant() : QVariant(ph)})
            .toInt();
    }
    void stage(const QString& pId, const char* sl, const char* dj, const QString& unit = QStringLiteral("盒"),
               int tId = 0, const QString& ph = QString())
    {
        docs::DocLine l;
        l.P_ID = pId;
        l.sl = C(sl);
        l.dj = C(dj);
        l.T_P_Unit = unit;
        l.t_id = tId;
        l.ph = ph;
        if (tId) {
            l.Useful_Life = QStringLiteral("2027-06-30");
            l.SC_Date = QStringLiteral("2025-06-30");
        }
        docs::StageLine(sheet_, CurrentUserName, l);
    }
    Currency money(const QString& sql, const QVariantList& values = {})
    {
        return Currency::FromVariant(scalar(sql, values));
    }
    Currency partSl(const QString& pId, const QString& w)
    {
        return money("select Part_SL from Stock where P_ID = :v0 and W_Name = :v1", {pId, w});
    }
    Currency openLots(const QString& pId, const QString& w)
    {
        return money("select coalesce(sum(T_SL), 0) from StockChange where P_ID = :v0 and W_Name = :v1"
                     " and Zt in (1, 2, 5, 8, 10, 12)",
                     {pId, w});
    }
    int count(const QString& sql, const QVariantList& values = {}) { return scalar(sql, values).toInt(); }

    const QString sheet_;
};

} // namespace stocksheettest
