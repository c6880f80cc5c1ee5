#pragma once
// Shared fixture of the lookup, stock-query, split/bundle and counter procedure tests: a fresh account
// set with a few helpers that write master data and ledger rows with plain inserts.

#include "tests/harness/DbTest.h"

#include <QStringList>
#include <QVariant>

namespace proctest {

class ProcTest : public yytest::DbTest {
protected:
    // A goods record; the other columns keep their defaults or stay empty.
    void addGoods(const QString& id, const QString& name, const QString& shortName = QString(),
                  const QString& barcode = QString(), int kcSp = 0, int stopUse = 0,
                  const QString& category = QStringLiteral("00000001"))
    {
        exec("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Tm, P_Tm1, Kc_SP, P_StopUse, P_Specifications,"
             " P_Type, P_Brand, P_Unit, P_A_Unit, Unit_Connec, PH_YN, P_Useful_Life, P_RetailPrice,"
             " P_Member_Price, P_jf, P_jf_zt)"
             " values (:v0, :v1, :v2, :v3, '', :v4, :v5, :v6, '', '', '盒', '', 1, 0, 0, 0, 0, 0, 0)",
             {id, name, shortName, barcode, kcSp, stopUse, category});
    }

    void addStock(const QString& warehouse, const QString& goods, const QString& qty, const QString& cost = "0")
    {
        exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB, Begin_SL, Part_Costing)"
             " values (:v0, :v1, :v2, :v3, 0, '')",
             {warehouse, goods, qty, cost});
    }

    // One ledger row; returns its Auto_ID.
    int addMovement(const QString& doc, int kind, const QString& goods, const QString& warehouse,
                    const QString& dateTime, const QString& qty, const QString& price = "0",
                    const QString& cost = "0", const QString& remaining = "0", const QString& dwName = QString(),
                    const QString& discount = "1", const QString& batch = QString())
    {
        return scalar("insert into StockChange (id, Zt, P_ID, W_Name, Date_Time, Sl, Unit_SL, Dj, Cb, T_SL,"
                      " DW_Name, dzl, ph, Useful_Life, SC_Date, bz, wx_zt)"
                      " values (:v0, :v1, :v2, :v3, :v4, :v5, :v5, :v6, :v7, :v8, :v9, :v10, :v11, '', '', '', 0)"
                      " returning Auto_ID",
                      {doc, kind, goods, warehouse, dateTime, qty, price, cost, remaining, dwName, discount, batch})
            .toInt();
    }

    // The values of one column of a query, in the order returned.
    QStringList column(const QString& sql, const QVariantList& values, const QString& field)
    {
        auto q = open(sql, values);
        QStringList out;
        if (!q->Active()) return out;
        for (q->First(); !q->Eof(); q->Next()) out << q->FieldByName(field).AsString();
        return out;
    }
};

} // namespace proctest
