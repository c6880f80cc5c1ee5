/*
 * Fills a test database by direct SQL and reads single figures back as money or whole numbers. A
 * test puts in goods, gives them a stock row, lots or both, and runs the stocktaking code on the
 * result. Stock rows and lots are separate inserts and nothing here keeps them equal, so a test
 * that needs the two to agree must choose figures that add up. The operator and the negative-stock
 * switch are globals, set again in SetUp because a test may change them.
 */
#pragma once
// A warehouse with goods of each kind a count sheet meets: plain goods (goods lines), batch and
// shelf-life goods (lot lines), and the helpers the stocktaking tests share.

#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "inventory/CountSheet.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/Money.h"

#include <gtest/gtest.h>

namespace stocktaketest {

using yytest::C;

inline const QString kWare = QStringLiteral("总仓");
inline const QString kOther = QStringLiteral("门店");

enum class CountedKind { Plain, Batch, ShelfLife };

class StocktakeTest : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        CurrentUserName = QStringLiteral("张三");
        CurrentUserCode = QStringLiteral("03");
        CurrentChainID = QStringLiteral("");
        AllowNegativeStock = false;
        exec("insert into Part_Class (Father_Num, Child_Num, NoteName) values"
             " ('00000001', '00000002', '西药'), ('00000001', '00000003', '中药')");
    }

    // PH_YN and P_Useful_Life carry the kind: Plain writes 0 and 0, ShelfLife 0 and 365, Batch 1
    // and 365, so batch goods have a shelf life too. A null category becomes SQL null. Name, short
    // code and barcode derive from pId, and the search test matches on them.
    void goods(const QString& pId, CountedKind kind = CountedKind::Plain, const QString& category = QStringLiteral("00000002"),
               const QString& costing = QStringLiteral("先进先出法"))
    {
        exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_Specifications, P_Costing, PH_YN, P_Useful_Life, Kc_SP,"
             " P_NameShort, P_Tm, P_Address) values (:v0, :v1, '盒', :v2, :v3, :v4, :v5, 0, :v6, :v7, '北京')",
             {pId, QString(QStringLiteral("药品") + pId), category.isNull() ? QVariant() : QVariant(category), costing,
              kind == CountedKind::Batch ? 1 : 0, kind == CountedKind::Plain ? 0 : 365, QString(QStringLiteral("YP") + pId),
              QString(QStringLiteral("69") + pId)});
    }
    void stock(const QString& pId, const char* sl, const char* cb, const QString& w = kWare)
    {
        exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values (:v0, :v1, cast(:v2 as numeric),"
             " cast(:v3 as numeric))",
             {w, pId, QString::fromLatin1(sl), QString::fromLatin1(cb)});
    }
    // A lot of qty at cost cb.
    int lot(const QString& pId, const char* qty, const char* cb, const QString& ph = QString(),
            const QString& w = kWare, int zt = 2)
    {
        // T_SL, what is left of the lot, starts equal to the quantity received.
        return scalar("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL, ph, Useful_Life)"
                      " values ('RK-1', :v5, '商品进货', :v0, :v1, cast(:v2 as numeric), cast(:v2 as numeric),"
                      " cast(:v3 as numeric), cast(:v3 as numeric), cast(:v3 as numeric), :v4, '2027-06-30')"
                      " returning Auto_ID",
                      {pId, w, QString::fromLatin1(cb), QString::fromLatin1(qty), ph.isNull() ? QVariant() : QVariant(ph), zt})
            .toInt();
    }
    Currency money(const QString& sql, const QVariantList& values = {})
    {
        return Currency::FromVariant(scalar(sql, values));
    }
    int count(const QString& sql, const QVariantList& values = {}) { return scalar(sql, values).toInt(); }
    Currency partSl(const QString& pId, const QString& w = kWare)
    {
        return money("select Part_SL from Stock where P_ID = :v0 and W_Name = :v1", {pId, w});
    }
    // Sums only the listed Zt values, so a loss row written with Zt 9 stays out; without lots the
    // sum is zero, not null.
    Currency openLots(const QString& pId, const QString& w = kWare)
    {
        return money("select coalesce(sum(T_SL), 0) from StockChange where P_ID = :v0 and W_Name = :v1"
                     " and Zt in (1, 2, 5, 8, 10, 12)",
                     {pId, w});
    }
    Currency lotLeft(int autoId) { return money("select T_SL from StockChange where Auto_ID = :v0", {autoId}); }

    static inventory::CountFilter all(bool asBook = true)
    {
        inventory::CountFilter f;
        f.W_Name = kWare;
        f.category = inventory::kRootCategory;
        f.countAsBook = asBook;
        return f;
    }
    // With tId left at -1 the first line of the goods matches, which for batch goods is its first
    // lot. No match gives -1, so a caller that indexes with the result must know the line is
    // there.
    static int find(const QList<inventory::CountLine>& lines, const QString& pId, int tId = -1)
    {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].spid == pId && (tId < 0 || lines[i].t_id == tId)) return i;
        return -1;
    }
};

} // namespace stocktaketest
