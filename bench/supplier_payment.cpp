// A supplier payment over 500 open receipts, every one ticked, at shop scale: saved by the payment
// save (the receipts raised by their shares in one checked update, their allocation rows, the
// payment document, its unallocated rest, the supplier's balance and the log row), against the bare
// statements it needs (the same updates and inserts typed by hand as set statements over the list,
// without the check that each share still fits). Reported: milliseconds per
// payment of each and their ratio. Between payments the receipts are opened again and the sheet is
// filled (the open receipts read and ticked), off the clock.

#include "bench/common/BenchKit.h"
#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/docs/PaymentAllocation.h"
#include "purchasing/SupplierPayment.h"
#include "tests/harness/TestCluster.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const int kReceipts = 500;
// The shop-scale set the purchase return benchmark runs on (one template for both).
const yybench::ShopScale kScale{10000, 1000, 30000, 200000, 50000};

QSqlDatabase shop()
{
    static QSqlDatabase db = yybench::OpenShopCopyWith(kScale, {
        QStringLiteral("insert into ProvideBasic (Provide_id, Provide_Name, Provide_Money) values ('PS1', '付款供货商', 0)"),
        QStringLiteral("insert into PJ_RK (id, Date_Time, Provide_id, Provide_Name, YF_je, SF_je, YH_je, yfk_je, Dj_zt)"
                       " select 'RKP' || lpad(g::text, 4, '0'), '2026-01-01 08:00:00', 'PS1', '付款供货商', 100, 0, 0, 0, 1"
                       "   from generate_series(1, 500) g")
    });
    return db;
}

void reopen()
{
    QSqlQuery q(shop());
    q.exec(QStringLiteral("update PJ_RK set SF_je = 0, YH_je = 0 where Provide_id = 'PS1' and Dj_zt = 1"));
}

purchasing::PaymentHeader header()
{
    purchasing::PaymentHeader h;
    h.SupplierId = QStringLiteral("PS1");
    h.SupplierName = QStringLiteral("付款供货商");
    h.Settlement = QStringLiteral("现金");
    h.Personnel_Name = QStringLiteral("李娜");
    h.date = QDate(2026, 12, 14);
    return h;
}

// The sheet as the operator fills it: every open receipt ticked, paid in full, 10 left over.
docs::PaymentAllocation sheet()
{
    docs::PaymentAllocation a;
    a.SetDocuments(purchasing::OpenReceipts(QStringLiteral("PS1")));
    a.SetPayment(Currency::FromInt(100 * kReceipts + 10));
    a.TickAll(true);
    return a;
}

void payOurs(const docs::PaymentAllocation& a, int serial)
{
    purchasing::SavePayment(header(), a, QDateTime(QDate(2026, 12, 14), QTime(8, 0)).addSecs(serial * 10));
}

void payBare(int serial)
{
    const QString id = QStringLiteral("FKB%1").arg(serial, 6, 10, QLatin1Char('0'));
    const QString now = QStringLiteral("2026-12-14 10:00:00");
    RmoHelper->BeginTrans();
    // Every receipt raised by its share and its allocation row, each in one statement over the list.
    QStringList ids, shares;
    for (int i = 1; i <= kReceipts; ++i) {
        ids << QStringLiteral("RKP%1").arg(i, 4, 10, QLatin1Char('0'));
        shares << QStringLiteral("100");
    }
    TMyADOQuery u;
    u.SQL.Add(QStringLiteral("update PJ_RK d set SF_je = d.SF_je + v.sf, YH_je = d.YH_je + 0"
                             "  from unnest(cast(:ids as varchar[]), cast(:sf as numeric[])) as v(id, sf)"
                             " where d.id = v.id"));
    u.Param(QStringLiteral("ids"), SqlArrayOf(ids)).Param(QStringLiteral("sf"), SqlArrayOf(shares));
    u.ExecSQL();
    TMyADOQuery a;
    a.SQL.Add(QStringLiteral("insert into GhsFk (Fk_ID, Date_Time, Fk_je, Settlement, FkTo_ID, zt, Provide_id,"
                             " Provide_Name, Yh_je, Personnel_Name)"
                             " select :fk, :t, v.sf, '现金', v.id, 3, 'PS1', '付款供货商', 0, '李娜'"
                             "   from unnest(cast(:ids as varchar[]), cast(:sf as numeric[])) as v(id, sf)"));
    a.Param(QStringLiteral("fk"), id).Param(QStringLiteral("t"), now);
    a.Param(QStringLiteral("ids"), SqlArrayOf(ids)).Param(QStringLiteral("sf"), SqlArrayOf(shares));
    a.ExecSQL();
    TMyADOQuery d;
    d.SQL.Add(QStringLiteral("insert into PJ_RK (id, Date_Time, Provide_id, Provide_Name, W_Name, InvoiceNO, YF_je, SF_je,"
                             " YH_je, Personnel_Name, bz, Dj_zt, Settlement, SF, Sm, YH, U_Name, yfk_je, Chain_ID)"
                             " values (:id, :t, 'PS1', '付款供货商', '', '', 0, 10, 0, '李娜', '', 3, '现金', 50010, '', 0,"
                             " 'admin', 0, '')"));
    d.Param(QStringLiteral("id"), id).Param(QStringLiteral("t"), now);
    d.ExecSQL();
    TMyADOQuery b;
    b.SQL.Add(QStringLiteral("update ProvideBasic set Provide_Money = Provide_Money - 50010 where Provide_id = 'PS1'"));
    b.ExecSQL();
    TMyADOQuery f;
    f.SQL.Add(QStringLiteral("insert into GhsFk (Fk_ID, Date_Time, Fk_je, Settlement, FkTo_ID, zt, Provide_id,"
                             " Provide_Name, Yh_je, Personnel_Name) values (:fk, :t, 10, '现金', :fk, 3, 'PS1',"
                             " '付款供货商', 0, '李娜')"));
    f.Param(QStringLiteral("fk"), id).Param(QStringLiteral("t"), now);
    f.ExecSQL();
    TMyADOQuery g;
    g.SQL.Add(QStringLiteral("insert into UseLog (Date_Time, U_Name, Content) values (:t, 'admin', '操作员:admin;采购付款')"));
    g.Param(QStringLiteral("t"), now);
    g.ExecSQL();
    RmoHelper->CommitTrans();
}

// One payment each way, in pairs; the receipts are opened again before each (and the sheet filled for
// ours), off the clock.
void RunPayment(benchmark::State& state)
{
    shop();
    static int serial = 0;
    docs::PaymentAllocation a;
    RunPairedSides(
        state,
        [&](int) {
            reopen();
            a = sheet();
        },
        [&](int) { payOurs(a, ++serial); }, [&](int) { reopen(); }, [&](int) { payBare(++serial); });
    state.SetLabel("payment save against bare updates, 500 receipts");
}

} // namespace

BENCHMARK(RunPayment)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
