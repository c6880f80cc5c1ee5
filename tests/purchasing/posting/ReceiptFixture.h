/*
 * Gives a posting test its supplier, with a balance of 100, and the helpers to build a case: goods
 * first, then stock if wanted, then staged lines, then the header. The lines and the header meet
 * only through the document number, so stage() and header() must get the same one. Nothing is
 * posted here; a test passes the header to ReceiptPosting and reads the result back with money()
 * and count().
 */
#pragma once
// A small shop for the receipt posting tests: one supplier, goods written with plain inserts, staged
// lines through the document calls, and a receipt header ready to post.

#include "core/dm/Globals.h"
#include "core/docs/Documents.h"
#include "purchasing/ReceiptPosting.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/Money.h"

#include <QString>
#include <gtest/gtest.h>

namespace receipttest {

using yytest::C;

inline const QString kWarehouse = QStringLiteral("总仓");

class ReceiptTest : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        CurrentUserName = QStringLiteral("张三");
        CurrentUserCode = QStringLiteral("03");
        CurrentChainID = QStringLiteral("");
        // A global that a test may switch, so it is set again before each one.
        AllowNegativeStock = false;
        exec("insert into ProvideBasic (Provide_id, Provide_Name, Provide_Money) values ('S1', '供货商甲', 100)");
    }

    // A goods of base unit 盒 with the split-off unit 把, 1盒=10把.
    void goods(const QString& pId, const QString& costing, bool batches = false, int unitConnec = 10)
    {
        exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec, P_Type, P_Costing, PH_YN,"
             " Lately_PurchasePrice) values (:v0, :v1, '盒', '把', :v2, '10片', :v3, :v4, 0)",
             {pId, QString(QStringLiteral("药品") + pId), unitConnec, costing, batches ? 1 : 0});
    }

    void stock(const QString& pId, const char* sl, const char* cb)
    {
        // Writes the stock row alone, without a movement behind it.
        exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values (:v0, :v1, cast(:v2 as numeric),"
             " cast(:v3 as numeric))",
             {kWarehouse, pId, QString::fromLatin1(sl), QString::fromLatin1(cb)});
    }

    void stage(const QString& docId, const QString& pId, const char* sl, const char* dj,
               const QString& unit = QStringLiteral("盒"), const QString& ph = QString())
    {
        docs::DocLine l;
        l.P_ID = pId;
        l.sl = C(sl);
        l.dj = C(dj);
        l.T_P_Unit = unit;
        l.ph = ph;
        // The two dates go only with a lot number; a line without one is staged with them empty.
        if (!ph.isEmpty()) {
            l.Useful_Life = QStringLiteral("2027-06-30");
            l.SC_Date = QStringLiteral("2025-06-30");
        }
        docs::StageLine(docId, CurrentUserName, l);
    }

    // The due amount is whatever the caller passes and is not added up from the staged lines.
    purchasing::ReceiptHeader header(const QString& docId, const char* due, const char* paid = "0",
                                     const char* discount = "0")
    {
        purchasing::ReceiptHeader h;
        h.id = docId;
        h.date = QDate(2026, 12, 14);
        h.SupplierId = QStringLiteral("S1");
        h.SupplierName = QStringLiteral("供货商甲");
        h.W_Name = kWarehouse;
        h.Personnel_Name = QStringLiteral("李四");
        h.Settlement = QStringLiteral("现金");
        h.due = C(due);
        h.paid = C(paid);
        h.discount = C(discount);
        return h;
    }

    Currency money(const QString& sql, const QVariantList& values = {})
    {
        return Currency::FromVariant(scalar(sql, values));
    }

    int count(const QString& sql, const QVariantList& values = {}) { return scalar(sql, values).toInt(); }
};

} // namespace receipttest
