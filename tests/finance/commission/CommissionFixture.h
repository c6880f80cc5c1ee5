#pragma once
// Employees with their commission modes and tiers, and helpers that write sales documents and
// sales lines for them on a given day.

#include "core/db/Currency.h"
#include "tests/core/dm/DmFixture.h"

#include <QDate>

namespace commissiontest {

inline const QDate kDay(2026, 3, 10);

class CommissionTest : public yytest::DmTest {
protected:
    // mode as stored (any integer); pct: the profit percentage of mode 3.
    void employee(const char* id, const char* name, int mode, const char* pct = "0", int stop = 0)
    {
        exec("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop, Personnel_Tc, Personnel_Tc_Je)"
             " values (:v0, :v1, :v2, :v3, cast(:v4 as numeric))",
             {QString::fromUtf8(id), QString::fromUtf8(name), stop, mode, QString::fromUtf8(pct)});
    }
    void tier(const char* id, const char* name, const char* from, const char* to, const char* value, const char* remark)
    {
        exec("insert into Personnel_Tc (Personnel_id, Personnel_Name, Tc_SX, Tc_XX, Tc_zt, Tc_JE, Tc_bz)"
             " values (:v0, :v1, cast(:v2 as numeric), cast(:v3 as numeric), 0, cast(:v4 as numeric), :v5)",
             {QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(from), QString::fromUtf8(to),
              QString::fromUtf8(value), QString::fromUtf8(remark)});
    }
    // A sale (kind 1) or sales return (kind 2) header: receivable, discount, cost.
    void document(const char* name, int kind, const char* ys, const char* yh, const char* cost,
                  const QDate& day = kDay, const char* time = "10:00:00")
    {
        static int n = 0;
        exec("insert into PJ_CK (id, Personnel_Name, dj_zt, Date_Time, YS_je, YH_je, XS_CB)"
             " values (:v0, :v1, :v2, :v3, cast(:v4 as numeric), cast(:v5 as numeric), cast(:v6 as numeric))",
             {QStringLiteral("CK%1").arg(++n), QString::fromUtf8(name), kind,
              QString(day.toString(QStringLiteral("yyyy-MM-dd ")) + QString::fromLatin1(time)), QString::fromUtf8(ys),
              QString::fromUtf8(yh), QString::fromUtf8(cost)});
    }
    // A sales line (zt 4) or returned line (zt 5) with its own commission.
    void line(const char* name, int zt, const char* goods, const char* dj, const char* dzl, const char* sl,
              const char* tcje, const QDate& day = kDay)
    {
        exec("insert into StockChange (id, Zt, Ztsm, P_ID, Dj, dzl, Sl, Cb, tcje, Date_Time, Personnel_Name)"
             " values ('CK1', :v0, 'x', :v1, cast(:v2 as numeric), cast(:v3 as numeric), cast(:v4 as numeric), 1,"
             " cast(:v5 as numeric), :v6, :v7)",
             {zt, QString::fromUtf8(goods), QString::fromUtf8(dj), QString::fromUtf8(dzl), QString::fromUtf8(sl),
              QString::fromUtf8(tcje), day.toString(QStringLiteral("yyyy-MM-dd 11:00:00")), QString::fromUtf8(name)});
    }
    void goods(const char* id, const char* name, const char* unit = "盒")
    {
        exec("insert into PartBasic (P_ID, P_Name, P_Unit) values (:v0, :v1, :v2)",
             {QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(unit)});
    }
    static Currency C(const char* t) { return Currency::FromString(QString::fromLatin1(t)); }

    // Every mode once, 0..4 and one out of range, each with sales in the period:
    //   S = 1000 - 50 - (100 - 0) = 850, P = 850 - (600 - 60) = 310; L = 12.5 + 3 - 1.25 = 14.25.
    void everyMode()
    {
        const char* names[] = {"甲", "乙", "丙", "丁", "戊", "己"};
        const int modes[] = {0, 1, 2, 3, 4, 7};
        for (int i = 0; i < 6; ++i) {
            const QByteArray id = QByteArray::number(i + 1).rightJustified(3, '0');
            employee(id.constData(), names[i], modes[i], "12.5");
            document(names[i], 1, "1000", "50", "600");
            document(names[i], 2, "-100", "0", "-60");
            line(names[i], 4, "G1", "10", "1", "1", "12.5");
            line(names[i], 4, "G1", "10", "1", "1", "3");
            line(names[i], 5, "G1", "10", "1", "-1", "-1.25");
        }
        tier("003", "丙", "0", "1000", "2", "百分之二");
        tier("005", "戊", "0", "1000", "30", "固定三十");
    }
};

} // namespace commissiontest
