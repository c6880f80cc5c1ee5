#pragma once
// Small fixture for the lot tests: goods, lots and movement rows written with plain inserts.

#include "core/stock/StockLots.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/Money.h"

#include <QString>
#include <gtest/gtest.h>

namespace stocktest {

using yytest::C;

class LotTest : public yytest::DbTest {
protected:
    // A goods; costing "先进先出法" unless told otherwise.
    void goods(const QString& pId, const QString& costing = kCostingFifo, bool batches = false,
               const QString& name = QString())
    {
        exec("insert into PartBasic (P_ID, P_Name, P_Costing, PH_YN) values (:v0, :v1, :v2, :v3)",
             {pId, name.isEmpty() ? QStringLiteral("药品") + pId : name, costing, batches ? 1 : 0});
    }

    // An inbound row of kind zt holding qty, all of it still open. Returns its Auto_ID.
    int lot(const QString& pId, const QString& wName, const char* dj, const char* qty, const QString& ph = QString(),
            int zt = 2, const QString& docId = QStringLiteral("RK-1"))
    {
        // Received at dj, which is also its cost (Cb, what a transfer's lot is costed at).
        return scalar("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL, ph)"
                      " values (:v0, :v1, :v2, :v3, cast(:v4 as numeric), cast(:v4 as numeric), cast(:v5 as numeric),"
                      "         cast(:v5 as numeric), cast(:v5 as numeric), :v6) returning Auto_ID",
                      {docId, zt, pId, wName, QString::fromLatin1(dj), QString::fromLatin1(qty),
                       ph.isNull() ? QVariant() : QVariant(ph)})
            .toInt();
    }

    // An out-going movement row of a document (a sale line: kind 4, Sl = qty, T_SL = qty).
    int moveOut(const QString& docId, int zt, const QString& pId, const QString& wName, const char* sl,
                const QString& ph = QString())
    {
        return scalar("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Sl, Unit_SL, T_SL, ph)"
                      " values (:v0, :v1, :v2, :v3, 1, cast(:v4 as numeric), cast(:v4 as numeric),"
                      "         abs(cast(:v4 as numeric)), :v5) returning Auto_ID",
                      {docId, zt, pId, wName, QString::fromLatin1(sl), ph.isNull() ? QVariant() : QVariant(ph)})
            .toInt();
    }

    Currency tsl(int autoId)
    {
        return Currency::FromVariant(scalar("select T_SL from StockChange where Auto_ID = :v0", {autoId}));
    }
};

} // namespace stocktest
