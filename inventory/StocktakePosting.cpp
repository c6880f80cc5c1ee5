#include "inventory/StocktakePosting.h"

#include "core/Kinds.h"
#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/docs/DocumentNumbers.h"
#include "core/stock/StockLots.h"

#include <QDateTime>

namespace inventory {

StocktakePosting::StocktakePosting(CountHeader header, QList<CountLine> lines, StocktakeMode mode)
    : DocumentPosting(header.pd_id, QDate::currentDate()), m_h(std::move(header)), m_count(std::move(lines)),
      m_mode(mode)
{
}

QString StocktakePosting::Question()
{
    return QStringLiteral("是否确认要修正库存?\r建议修正库存前先备份数据库！\r修正库存后系统会自动产生报损报溢单，可以到报损报溢查询中查看。");
}

QList<docs::PostingLine> StocktakePosting::ReadLines()
{
    m_numbered = false;
    m_bs.clear();
    m_by.clear();
    m_taken.clear();
    // One posting line per count line; Auto_ID is its place on the sheet. Counts are in the base unit.
    QList<docs::PostingLine> out;
    out.reserve(m_count.size());
    for (int i = 0; i < m_count.size(); ++i) {
        const CountLine& c = m_count[i];
        docs::PostingLine l;
        l.Auto_ID = i;
        l.P_ID = c.spid;
        l.P_Name = c.spmc;
        l.P_Unit = c.dw;
        l.sl = c.yksl;
        l.dj = c.dj;
        l.ph = c.ph;
        l.Useful_Life = c.yxq;
        l.t_id = c.t_id;
        out << l;
    }
    // Which of them are costed first in, first out (their worth is their lots').
    QStringList ids;
    for (const CountLine& c : std::as_const(m_count))
        if (!ids.contains(c.spid)) ids << c.spid;
    m_fifo.clear();
    TMyADOQuery fifo;
    fifo.SQL.Add(QStringLiteral("select P_ID from PartBasic where P_ID = any(cast(:ids as varchar[])) and P_Costing = :fifo"));
    fifo.Param(QStringLiteral("ids"), SqlArrayOf(ids));
    fifo.Param(QStringLiteral("fifo"), kCostingFifo);
    fifo.Open();
    for (fifo.First(); !fifo.Eof(); fifo.Next())
        m_fifo.insert(fifo.FieldByName("P_ID").AsString());
    return out;
}

std::optional<QString> StocktakePosting::Precheck()
{
    if (m_h.W_Name.trimmed().isEmpty()) return QStringLiteral("盘点仓库不能为空，请先新建盘点单！");
    if (m_h.pd_id.trimmed().isEmpty()) return QStringLiteral("请先新建盘点单！");
    if (m_h.handler.trimmed().isEmpty()) return QStringLiteral("请选择经办人！");
    if (m_count.isEmpty()) return QStringLiteral("请选择要盘点的商品信息！");
    // Only a count somebody entered can be below zero; an uncounted line posts nothing of its own
    // (or 0, uncounted as zero).
    for (const CountLine& c : std::as_const(m_count))
        if (c.zt && c.pdsl < Currency()) return QStringLiteral("商品[%1]的").arg(c.spid) + NegativeCountMessage();
    TMyADOQuery posted;
    posted.SQL.Add(QStringLiteral("select 1 from StockPD where PD_ID = :id and PDZT <> 0 limit 1"));
    posted.Param(QStringLiteral("id"), m_h.pd_id);
    posted.Open();
    if (!posted.IsEmpty()) return QStringLiteral("盘点单[%1]已经修正过库存，不能再次修正！").arg(m_h.pd_id);
    return std::nullopt;
}

void StocktakePosting::TakeNumbers()
{
    if (m_numbered) return;
    m_numbered = true;
    // Stocktakes are numbered one at a time: the lock is held until this posting ends, so a posting
    // at another counter in the same second waits, then finds these numbers in the ledger and moves
    // on to the next second. It is taken after the sheet's stock rows, as every stocktake takes them.
    TMyADOQuery lock;
    lock.SQL.Add(QStringLiteral("select pg_advisory_xact_lock(hashtext('StockChange.BS/BY'))"));
    lock.Open();
    m_bs = StampDocumentNumber(QStringLiteral("BS"));
    m_by = StampDocumentNumber(QStringLiteral("BY"));
}

void StocktakePosting::PostLine(const docs::PostingLine& pl)
{
    CountLine& c = m_count[pl.Auto_ID];
    if (m_mode == StocktakeMode::CountedOnly && (!c.zt || c.yksl.IsZero())) return;
    // The stock row first (the rows of all the sheet's goods, in goods order): the book read below
    // and the lots taken are read under it, so no posting moves them in between.
    const docs::StockRow row = ReadStock(c.spid, m_h.W_Name);
    if (!c.zt) {
        // An uncounted line counts 0 against its book at this moment.
        ReadBook(c, m_h.W_Name);
        c.pdsl = Currency();
        c.Recompute();
    }
    if (c.yksl.IsZero()) return;
    // The count stands as it was entered: what moved since then moves the result with it.
    const Currency before = row.exists ? row.Part_SL : Currency();
    if (!AllowNegativeStock && c.yksl < Currency() && before + c.yksl < Currency())
        throw EDatabaseError(LossBeyondStockText(c, before));
    TakeNumbers();

    Currency after = c.yksl;
    const Currency stockCost = row.exists ? row.Part_CB : c.dj;
    if (row.exists) {
        after = row.Part_SL + c.yksl;
        UpdateStock(m_h.W_Name, c.spid, c.yksl, stockCost);
    } else {
        InsertStock(m_h.W_Name, c.spid, c.yksl, stockCost);
    }
    c.dj = c.yksl > Currency() ? Save_BY(c, after, stockCost) : Save_BS(c, after, stockCost);
    c.Recompute();
    Save_PD(m_h, c, 1, PostingTime());
}

QString StocktakePosting::LossBeyondStockText(const CountLine& c, Currency held)
{
    const QString subject = c.IsLotLine() ? QStringLiteral("商品[%1]批号[%2]").arg(c.spid, c.ph)
                                          : QStringLiteral("商品[%1]").arg(c.spid);
    return subject + QStringLiteral("的库存数量小于盘亏数量，盘点以后库存已经变动，请重新盘点！\n库存数量：[") +
           docs::PlainNumber(held) + QStringLiteral("]；盘亏数量：[") + docs::PlainNumber(-c.yksl) +
           QStringLiteral("]");
}

docs::Movement StocktakePosting::CountMovement(const CountLine& c, Currency stockAfter, Currency worth) const
{
    docs::Movement m;
    m.P_ID = c.spid;
    m.Dj = worth;
    m.Cb = worth;
    m.Sl = c.yksl;
    m.T_SL = c.yksl;
    m.Unit_SL = c.yksl;
    m.KC_sl = stockAfter;
    m.Date_Time = PostingTime();
    m.W_Name = m_h.W_Name;
    m.Personnel_Name = m_h.handler;
    m.ph = c.ph;
    m.T_DJ = worth;
    return m;
}

Currency StocktakePosting::Save_BY(const CountLine& c, Currency stockAfter, Currency stockCost)
{
    docs::Movement m = CountMovement(c, stockAfter, m_fifo.contains(c.spid) ? c.dj : stockCost);
    m.id = m_by;
    m.Zt = int(StockMovementKind::Overflow);
    m.Ztsm = Ztsm::StocktakeOverflow;
    m.Useful_Life = c.yxq;
    InsertMovement(m);
    return m.Cb;
}

Currency StocktakePosting::Save_BS(const CountLine& c, Currency stockAfter, Currency stockCost)
{
    // The count is a fact: the lots give what they hold and, where negative stock is allowed, the
    // rest is charged below zero, so they keep summing to the stock. Where it is refused, a lot
    // line's batch that no longer holds the loss is refused with its figures.
    const Currency q = -c.yksl;
    LotConsumption taken;
    try {
        taken = c.IsLotLine() ? Lots().ConsumeFromLot(c.spid, m_h.W_Name, q, 0, c.t_id, c.ph, AllowNegativeStock, 0,
                                                      stockAfter - c.yksl)
                              : Lots().ConsumeFifo(c.spid, m_h.W_Name, q, 0, AllowNegativeStock, 0, stockAfter - c.yksl);
    } catch (const EStockShortage& e) {
        throw EDatabaseError(LossBeyondStockText(c, e.Available()));
    }
    docs::Movement m =
        CountMovement(c, stockAfter, m_fifo.contains(c.spid) && !q.IsZero() ? taken.cost / q : stockCost);
    m.id = m_bs;
    m.Zt = int(StockMovementKind::Loss);
    m.Ztsm = Ztsm::StocktakeLoss;
    m_taken.emplace_back(InsertMovement(m), std::move(taken));
    return m.Cb;
}

void StocktakePosting::WriteHeader()
{
    Lots().RecordTaken(m_taken);
    m_taken.clear();
    // No header: the sheet's saved rows go, the posted rows stay for the history.
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("delete from StockPD where PD_ID = :id and PDZT = 0"));
    q.Param(QStringLiteral("id"), m_h.pd_id);
    q.ExecSQL();
}

} // namespace inventory
