#pragma once
// What the posting benchmarks share: the account set with their own rows added, their own goods,
// staged document lines, bare statements typed by hand, and one document posted ours and bare in
// pairs.

#include "bench/common/PairedTiming.h"
#include "bench/common/ShopScale.h"
#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/docs/DocumentPosting.h"
#include "core/docs/Documents.h"
#include "tests/harness/TestCluster.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace yybench {

// Runs the statements on db, one by one (a failing one is printed and the rest still run), then
// refreshes the planner's statistics.
inline void AddRows(QSqlDatabase db, std::initializer_list<QString> statements)
{
    QSqlQuery q(db);
    for (const QString& sql : statements)
        if (!q.exec(sql))
            std::fprintf(stderr, "bench rows: %s\n  %s\n", qPrintable(q.lastError().text()), qPrintable(sql.left(200)));
    q.exec(QStringLiteral("analyze"));
}

// The generated set itself as the main connection, with the benchmark's own rows, posting as the
// administrator.
inline QSqlDatabase OpenShopTemplateWith(const ShopScale& scale, std::initializer_list<QString> statements)
{
    QSqlDatabase d = OpenShopTemplate(kMainConnection, scale);
    AddRows(d, statements);
    PostAsAdministrator(d);
    return d;
}

// A copy of the generated set as the main connection, with the benchmark's own rows, posting as the
// administrator.
inline QSqlDatabase OpenShopCopyWith(const ShopScale& scale, std::initializer_list<QString> statements)
{
    QSqlDatabase d = OpenShopCopy(kMainConnection, scale);
    AddRows(d, statements);
    PostAsAdministrator(d);
    return d;
}

// A new, empty account set as the main connection, with the benchmark's own rows, posting as the
// administrator. Its scale is the benchmark's own (the table takes it from the targets file).
inline QSqlDatabase OpenEmptyWith(std::initializer_list<QString> statements)
{
    QSqlDatabase d = OpenEmptySet(kMainConnection);
    LastOpenedScale() = OpenedScale{};
    AddRows(d, statements);
    PostAsAdministrator(d);
    return d;
}

// A benchmark's own goods code: its prefix and the number i + 1 in two digits ("T01" for 0).
inline QString GoodsCode(const char* prefix, int i)
{
    return QLatin1String(prefix) + QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

// `lines` lines staged for document id, goods GoodsCode(prefix, 0 ..), each `quantity` boxes at
// `price`.
inline void StageLines(const QString& id, const char* prefix, int lines, int quantity, int price)
{
    for (int i = 0; i < lines; ++i) {
        docs::DocLine l;
        l.P_ID = GoodsCode(prefix, i);
        l.sl = Currency::FromInt(quantity);
        l.dj = Currency::FromInt(price);
        l.T_P_Unit = QStringLiteral("盒");
        docs::StageLine(id, CurrentUserName, l);
    }
}

// Stops the benchmark when a posting failed, with its message.
inline void RequirePosted(const docs::PostingOutcome& out, const char* what)
{
    if (out.Ok()) return;
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(out.message));
    throw EDatabaseError(out.message);
}

// A bare statement: run, or opened when it is a select.
inline void Exec(TMyADOQuery& q, bool open = false)
{
    open ? q.Open() : void(q.ExecSQL());
}

// A bare statement with its named parameters.
inline void Run(const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> params = {},
                bool open = false)
{
    TMyADOQuery q;
    q.SQL.Add(sql);
    for (const auto& p : params)
        q.Param(QLatin1String(p.first), p.second);
    Exec(q, open);
}

// One document ours against the bare statements, in pairs (RunPaired): each iteration numbers two
// documents, prefix + "O" or "B" + a serial, readies both by `ready(id)` outside the clock, then
// times `ours(oursId)` and `bare(bareId)`; `done(id)` clears up after both, outside the clock too.
inline int documentSerial = 0;

template <typename Ready, typename Ours, typename Bare, typename Done>
void RunPairedDocuments(benchmark::State& state, const QString& prefix, Ready ready, Ours ours, Bare bare, Done done)
{
    QString oursId, bareId;
    auto clear = [&] {
        if (oursId.isEmpty()) return;
        done(oursId);
        done(bareId);
    };
    RunPaired(
        state,
        [&](int) {
            clear();
            const int serial = ++documentSerial;
            oursId = prefix + QStringLiteral("O%1").arg(serial, 5, 10, QLatin1Char('0'));
            bareId = prefix + QStringLiteral("B%1").arg(serial, 5, 10, QLatin1Char('0'));
            ready(oursId);
            ready(bareId);
        },
        [&](int) { ours(oursId); }, [&](int) { bare(bareId); });
    clear();
}

template <typename Ready, typename Ours, typename Bare>
void RunPairedDocuments(benchmark::State& state, const QString& prefix, Ready ready, Ours ours, Bare bare)
{
    RunPairedDocuments(state, prefix, ready, ours, bare, [](const QString&) {});
}

// What the lots gave to the out-going rows, kept on them (Lot_SL) and per lot (Lot_Taken) for a
// reversal, as ours keeps it: one statement for the document. Add(row, lot, quantity) per out-going
// row; a row with lot 0 gave nothing.
struct LotRecord {
    QStringList rows, placed, takeRows, lots, quantities;
    void Add(int row, int lot, const QString& quantity)
    {
        rows << QString::number(row);
        placed << (lot ? quantity : QStringLiteral("0"));
        if (!lot) return;
        takeRows << QString::number(row);
        lots << QString::number(lot);
        quantities << quantity;
    }
    void Write() const
    {
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("with total as (update StockChange s set Lot_SL = v.q"
                                 "   from unnest(cast(:rows as integer[]), cast(:placed as numeric[])) as v(id, q)"
                                 "  where s.Auto_ID = v.id)"
                                 " insert into Lot_Taken (Auto_ID, Lot_ID, SL)"
                                 " select * from unnest(cast(:takeRows as integer[]), cast(:lots as integer[]),"
                                 "                      cast(:sls as numeric[]))"));
        q.Param(QStringLiteral("rows"), SqlArrayOf(rows)).Param(QStringLiteral("placed"), SqlArrayOf(placed));
        q.Param(QStringLiteral("takeRows"), SqlArrayOf(takeRows)).Param(QStringLiteral("lots"), SqlArrayOf(lots));
        q.Param(QStringLiteral("sls"), SqlArrayOf(quantities));
        q.ExecSQL();
    }
};

// The oldest open lot of goods p in warehouse w gives `quantity` (first in, first out), bare: one
// statement through the open-lot index. Returns the lot's Auto_ID (0 when none is open).
inline int TakeOldestLot(const QString& p, const QString& w, int quantity = 1)
{
    TMyADOQuery l;
    l.SQL.Add(QStringLiteral("update StockChange set T_SL = T_SL - :q where Auto_ID = (select Auto_ID from StockChange"
                             " where P_ID = :p and W_Name = :w and T_SL >= :q and Zt in (1, 2, 5, 8, 10, 12)"
                             " order by Auto_ID limit 1 for update) returning Auto_ID"));
    l.Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), w).Param(QStringLiteral("q"), quantity);
    Exec(l, true);
    return l.IsEmpty() ? 0 : l.FieldByName("Auto_ID").AsInteger();
}

// The stock cost of goods `goods` (costed first in, first out) in warehouse w set to their open lots'
// worth over what the lots hold, bare: one statement through the open-lot index, the lots' price
// being the row's own (Dj, Cb for a return or a transfer's lot).
inline void SettleBare(const QStringList& goods, const QString& w)
{
    if (goods.isEmpty()) return;
    Run(QStringLiteral("update Stock s set Part_CB = round(l.w / l.q, 4)"
                       "  from (select P_ID, sum(T_SL) as q, sum(T_SL * case when Zt in (5, 8) then Cb else Dj end) as w"
                       "          from StockChange where P_ID = any(cast(:ps as varchar[])) and W_Name = :w and T_SL > 0"
                       "           and Zt in (1, 2, 5, 8, 10, 12) group by P_ID) l"
                       " where s.P_ID = l.P_ID and s.W_Name = :w and l.q > 0"
                       "   and s.Part_CB is distinct from round(l.w / l.q, 4)"),
        {{"ps", SqlArrayOf(goods)}, {"w", w}});
}

} // namespace yybench
