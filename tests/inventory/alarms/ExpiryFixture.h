/*
 * Shared ground for the expiry and lot-repair tests. SetUp signs in admin with no branch and two
 * warehouses and adds goods G1 and G2; each test then writes its own lots with lot() and reads
 * results back through ids() and money(). Stock rows are not made here, so a test that needs stock
 * inserts it itself.
 */
#pragma once
// Two goods, the operator's two warehouses and lots put straight into the stock ledger.

#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "tests/harness/SessionTest.h"

#include <QDate>
#include <QStringList>

namespace alarms {

inline const QString kMain = QStringLiteral("总仓");
inline const QString kShop = QStringLiteral("门店");

class ExpiryAndLotRepair : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        CurrentUserName = QStringLiteral("admin");
        CurrentChainID = QString();
        UserWareList = {kMain, kShop};
        exec("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Tm) values"
             " ('G1', '阿莫西林', 'AMXL', '盒', '6901'), ('G2', '布洛芬', 'BLF', '盒', '6902')");
    }
    void TearDown() override
    {
        SessionTest::TearDown();
    }
    // The one quantity fills Sl, Unit_SL and T_SL, so a new lot has everything left. The bound
    // list follows :v0 to :v8, not the parameter order: chain comes last there.
    int lot(const QString& id, int zt, const QString& goods, const QString& ware, const char* tsl,
            const QVariant& expiry, const QVariant& chain = QString(), const QVariant& made = QVariant(),
            const QString& ph = QStringLiteral("P1"))
    {
        return scalar("insert into StockChange (id, Zt, P_ID, W_Name, Dj, dzl, Sl, Unit_SL, T_SL, Useful_Life, SC_Date,"
                      " ph, Chain_ID, Date_Time) values (:v0, :v1, :v2, :v3, 2, 1, cast(:v4 as numeric),"
                      " cast(:v4 as numeric), cast(:v4 as numeric), :v5, :v6, :v7, :v8, '2026-01-02 08:00:00')"
                      " returning Auto_ID",
                      {id, zt, goods, ware, QString::fromLatin1(tsl), expiry, made, ph, chain})
            .toInt();
    }
    static QString day(int offset) { return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); }
    static QStringList ids(TMyADOQuery& q)
    {
        QStringList out;
        // Keeps the query's own order, so comparing the result checks the sorting too.
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName("id").AsString();
        return out;
    }
    Currency money(const QString& sql) { return Currency::FromVariant(scalar(sql)); }
};

} // namespace alarms
