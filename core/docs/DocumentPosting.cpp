#include "core/docs/DocumentPosting.h"

#include "core/Kinds.h"
#include "core/db/CommitOutcome.h"
#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/dm/UseLog.h"
#include "core/docs/SheetClaim.h"
#include "core/stock/FifoCost.h"
#include "core/stock/SplitUnits.h"
#include "platform/ErrorClass.h"
#include "platform/ServerMessage.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTime>
#include <exception>

namespace docs {

namespace {

QString CostKey(const QString& pId, const QString& wName)
{
    return pId + QLatin1Char('\n') + wName;
}

// Reattaches the window's line handler on every way out of the posting.
class HandlerDetached {
public:
    explicit HandlerDetached(LineListHandler* h) : m_h(h)
    {
        if (m_h) m_h->Detach();
    }
    ~HandlerDetached()
    {
        if (m_h) m_h->Reattach();
    }
    HandlerDetached(const HandlerDetached&) = delete;
    HandlerDetached& operator=(const HandlerDetached&) = delete;

private:
    LineListHandler* m_h;
};

const QString kCancelled = QStringLiteral("用户取消操作！");

// A posting that found no stock row for a goods in a warehouse and made one, while another posting
// made the same row first: the other one's row is there now, and run again this posting adds to it.
bool LostTheNewStockRow(const QString& message)
{
    return message.contains(QLatin1String("stock_pkey")) &&
           (message.trimmed().endsWith(QLatin1String("(23505)")) || message.contains(QLatin1String("duplicate key")));
}

} // namespace

Currency BaseUnitValues::PerLineUnit(Currency perBase) const
{
    if (!splitOff) return perBase;
    if (factor == 0) return Currency();
    return perBase / Currency::FromInt(factor);
}

Currency BaseUnitValues::PerLineOfTotal(Currency total) const
{
    const Currency n = SplitFactor() > 0 ? count : splitOff ? Currency() : q;
    if (n.IsZero()) return Currency();
    return total / (n < Currency() ? -n : n);
}

Currency BaseUnitValues::PerLineOutOf(Currency held, Currency perBase) const
{
    const int u = SplitFactor();
    if (u == 0 || count.IsZero()) return PerLineUnit(perBase);
    const Currency n = held < Currency() ? -splitunits::CountOf(-held, u) : splitunits::CountOf(held, u);
    const Currency worth = StockLots::CostOf(n, perBase, u) - StockLots::CostOf(n - count, perBase, u);
    return worth / count;
}

Currency BaseUnitValues::MovedOn(Currency current, bool into) const
{
    const int u = SplitFactor();
    if (u == 0) return q;
    const Currency after = splitunits::OnGrid(current, into ? count : -count, u);
    return into ? after - current : current - after;
}

bool BaseUnitValues::Covers(Currency held) const
{
    const int u = SplitFactor();
    if (u == 0) return held >= q;
    return splitunits::CountOf(held, u) >= count;
}

BaseUnitValues ToBaseUnits(Currency sl, Currency dj, Currency dzl, const QString& lineUnit, const QString& baseUnit,
                           const QString& splitUnit, int unitConnec, const QString& goodsName)
{
    BaseUnitValues v;
    const Currency net = dj * dzl;
    const QString unit = lineUnit.trimmed();
    if (unit.isEmpty() || unit == baseUnit.trimmed()) {
        v.q = sl;
        v.T_DJ = net;
        return v;
    }
    if (!splitUnit.trimmed().isEmpty() && unit == splitUnit.trimmed()) {
        v.splitOff = true;
        v.factor = unitConnec;
        v.count = sl;
        if (unitConnec == 0) return v;  // no relation between the units: moves nothing
        v.q = sl / Currency::FromInt(unitConnec);
        v.T_DJ = net * int64_t(unitConnec);
        return v;
    }
    throw EDatabaseError(QStringLiteral("商品[%1]的单位[%2]既不是它的单位[%3]，也不是它的拆零单位[%4]，单据不能过账！")
                             .arg(goodsName, unit, baseUnit, splitUnit));
}

namespace {
// The refusal of a posting whose document is in the books already (the answer of its commit was
// lost, and the operator saves the same sheet again); nullopt when the number is free.
std::optional<QString> BookedAlready(const QString& docId)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select exists (select 1 from PJ_RK where id = :d) or exists (select 1 from PJ_CK where id = :d)"
                             " or exists (select 1 from StockChange where id = :d) as booked"));
    q.Param(QStringLiteral("d"), docId);
    q.Open();
    if (!q.FieldByName("booked").AsBoolean()) return std::nullopt;
    return SavedAlreadyMessage(QStringLiteral("单据 %1").arg(docId));
}
} // namespace

QString PostingOutcome::Title() const
{
    return kind == Refused ? QStringLiteral("系统信息") : QStringLiteral("保存失败");
}

QString AsShown(const QString& shown, Currency value)
{
    const QString text = shown.trimmed();
    const std::optional<Currency> read = Currency::Parse(text);
    return read && *read == value ? text : value.ToString(2);
}

QString PlainNumber(Currency value)
{
    QString s = value.ToString(4);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}

QString StagedLineColumns()
{
    return QStringLiteral(
        "t.Auto_ID, t.P_ID, t.sl, t.dj, coalesce(t.dzl, 1) as dzl, round(t.dj * t.sl * coalesce(t.dzl, 1), 2) as zje,"
        " t.bz, t.T_P_Unit, t.T_P_Tm, t.Useful_Life, t.SC_Date, t.ph, coalesce(t.t_id, 0) as t_id,"
        " g.P_Name, g.P_Unit, g.P_A_Unit, coalesce(g.Unit_Connec, 0) as Unit_Connec, g.P_Type, g.P_Costing,"
        " coalesce(g.PH_YN, 0) as PH_YN, g.P_ID as goods");
}

PostingLine StagedLineOf(const TMyADOQuery& q)
{
    PostingLine l;
    l.Auto_ID = q.FieldByName("Auto_ID").AsInteger();
    l.P_ID = q.FieldByName("P_ID").AsString();
    if (q.FieldByName("goods").IsNull())
        throw EDatabaseError(QStringLiteral("商品[%1]不存在，单据不能过账！").arg(l.P_ID));
    l.sl = q.FieldByName("sl").AsCurrency();
    l.dj = q.FieldByName("dj").AsCurrency();
    l.dzl = q.FieldByName("dzl").AsCurrency();
    l.zje = q.FieldByName("zje").AsCurrency();
    l.bz = NonNullText(q.FieldByName("bz").AsString());
    l.T_P_Unit = NonNullText(q.FieldByName("T_P_Unit").AsString());
    l.T_P_Tm = NonNullText(q.FieldByName("T_P_Tm").AsString());
    l.Useful_Life = NonNullText(q.FieldByName("Useful_Life").AsString());
    l.SC_Date = NonNullText(q.FieldByName("SC_Date").AsString());
    l.ph = NonNullText(q.FieldByName("ph").AsString());
    l.t_id = q.FieldByName("t_id").AsInteger();
    ReadGoodsColumns(q, l);
    return l;
}

void ReadGoodsColumns(const TMyADOQuery& q, PostingLine& l)
{
    l.P_Name = NonNullText(q.FieldByName("P_Name").AsString());
    l.P_Unit = NonNullText(q.FieldByName("P_Unit").AsString());
    l.P_A_Unit = NonNullText(q.FieldByName("P_A_Unit").AsString());
    l.Unit_Connec = q.FieldByName("Unit_Connec").AsInteger();
    l.P_Type = NonNullText(q.FieldByName("P_Type").AsString());
    l.P_Costing = NonNullText(q.FieldByName("P_Costing").AsString());
    l.PH_YN = q.FieldByName("PH_YN").AsInteger() != 0;
}

QList<PostingLine> StagedPostingLines(const QString& docId)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select ") + StagedLineColumns() +
              QStringLiteral(" from T_Table t left join PartBasic g on g.P_ID = t.P_ID"
                             " where t.id = :id order by t.Auto_ID"));
    q.Param(QStringLiteral("id"), docId);
    q.Open();
    QList<PostingLine> out;
    for (q.First(); !q.Eof(); q.Next())
        out << StagedLineOf(q);
    return out;
}

DocumentPosting::DocumentPosting(QString docId, QDate date) : m_docId(std::move(docId)), m_date(date) {}

DocumentPosting::~DocumentPosting() = default;

QList<PostingLine> DocumentPosting::ReadLines()
{
    return StagedPostingLines(m_docId);
}

bool DocumentPosting::NeedsManualCost(const PostingLine&, const StockRow&) const
{
    return false;
}

QString DocumentPosting::ManualCostWarehouse(const PostingLine&) const
{
    return QString();
}

StockLots& DocumentPosting::Lots()
{
    if (!m_lots) {
        m_lots = std::make_unique<StockLots>();
        // Every line's goods moves a stock row and asks whether it is counted in split-off units:
        // their units are read for all the lines' goods at once.
        QStringList goods;
        goods.reserve(m_lines.size());
        for (const PostingLine& line : std::as_const(m_lines)) goods << line.P_ID;
        m_lots->LearnSplitUnits(goods);
    }
    return *m_lots;
}

std::optional<Currency> DocumentPosting::ManualCost(const QString& pId, const QString& wName) const
{
    const auto it = m_manualCosts.constFind(CostKey(pId, wName));
    if (it == m_manualCosts.constEnd()) return std::nullopt;
    return *it;
}

Currency DocumentPosting::NewStockRowCost(const PostingLine& line, const QString& wName) const
{
    if (line.P_Costing != QStringLiteral("手工指定法")) return line.base.T_DJ;
    const std::optional<Currency> asked = ManualCost(line.P_ID, wName);
    // The row was there when the costs were asked and is gone now: ask again.
    if (!asked) throw EDatabaseError(QStringLiteral("药品[%1]的库存在保存时被删除，请重新保存。").arg(line.P_Name));
    return *asked;
}

void DocumentPosting::LockStockRows(const QString& wName)
{
    if (m_lockedWarehouses.contains(wName)) return;
    m_lockedWarehouses << wName;
    QStringList goods;
    for (const PostingLine& line : std::as_const(m_lines))
        if (!goods.contains(line.P_ID)) goods << line.P_ID;
    // One goods: its row is locked by the read itself, there is no order to keep.
    if (goods.size() < 2) return;
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select P_ID, Part_SL, Part_CB from Stock where W_Name = :w and P_ID = any(cast(:p as varchar[]))"
                             " order by P_ID for update"));
    q.Param(QStringLiteral("w"), wName).Param(QStringLiteral("p"), SqlArrayOf(goods));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        StockRow r;
        r.exists = true;
        r.Part_SL = q.FieldByName("Part_SL").AsCurrency();
        r.Part_CB = q.FieldByName("Part_CB").AsCurrency();
        m_lockedStock.insert(CostKey(q.FieldByName("P_ID").AsString(), wName), r);
    }
}

StockRow DocumentPosting::ReadStock(const QString& pId, const QString& wName)
{
    LockStockRows(wName);
    // Read with its lock and not moved since: as the server would answer now.
    if (const auto it = m_lockedStock.find(CostKey(pId, wName)); it != m_lockedStock.end()) {
        const StockRow r = *it;
        m_lockedStock.erase(it);
        return r;
    }
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select Part_SL, Part_CB from p_S_Stock(:P_ID,:W_Name)"));
    q.Param(QStringLiteral("P_ID"), pId).Param(QStringLiteral("W_Name"), wName);
    q.Open();
    StockRow r;
    if (q.IsEmpty()) return r;
    r.exists = true;
    r.Part_SL = q.FieldByName("Part_SL").AsCurrency();
    r.Part_CB = q.FieldByName("Part_CB").AsCurrency();
    return r;
}

void DocumentPosting::InsertStock(const QString& wName, const QString& pId, Currency qty, Currency cost)
{
    m_lockedStock.remove(CostKey(pId, wName));
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select * from p_Insert_Stock(:W_Name,:P_ID,:Part_SL,:Part_CB)"));
    q.Param(QStringLiteral("W_Name"), wName)
        .Param(QStringLiteral("P_ID"), pId)
        .Param(QStringLiteral("Part_SL"), qty)
        .Param(QStringLiteral("Part_CB"), cost);
    q.ExecSQL();
}

void DocumentPosting::UpdateStock(const QString& wName, const QString& pId, Currency addQty, Currency cost)
{
    m_lockedStock.remove(CostKey(pId, wName));
    // A goods counted in split-off units: the row moves by the count addQty stands for and stays on
    // their grid, whatever base quantity the caller worked out (a stocktaking's difference to the
    // lots of a batch, say).
    if (const int u = SplitUnitsOf(pId); u > 0 && !addQty.IsZero()) {
        TMyADOQuery held;
        held.SQL.Add(QStringLiteral("select Part_SL from Stock where P_ID = :p and W_Name = :w"));
        held.Param(QStringLiteral("p"), pId).Param(QStringLiteral("w"), wName);
        held.Open();
        if (!held.IsEmpty()) {
            const Currency now = held.FieldByName("Part_SL").AsCurrency();
            addQty = splitunits::OnGrid(now, splitunits::CountOf(addQty, u), u) - now;
        }
    }
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select * from p_Update_Stock(:W_Name,:P_ID,:Part_SL,:Part_CB)"));
    q.Param(QStringLiteral("W_Name"), wName)
        .Param(QStringLiteral("P_ID"), pId)
        .Param(QStringLiteral("Part_SL"), addQty)
        .Param(QStringLiteral("Part_CB"), cost);
    q.ExecSQL();
}

QStringList DocumentPosting::GoodsMovedAs(int) const
{
    QStringList goods;
    for (const PostingLine& line : std::as_const(m_lines))
        if (!goods.contains(line.P_ID)) goods << line.P_ID;
    return goods;
}

void DocumentPosting::LockKeptFigures(const Movement& m)
{
    const bool sale = m.Zt == int(StockMovementKind::Sale);
    const bool salesReturn = m.Zt == int(StockMovementKind::SalesReturn);
    const bool receipt = m.Zt == int(StockMovementKind::PurchaseReceipt);
    if ((!sale && !salesReturn && !receipt) || m_keptFiguresLocked.contains(m.Zt)) return;
    m_keptFiguresLocked << m.Zt;
    QStringList goods = GoodsMovedAs(m.Zt);
    goods.removeDuplicates();
    if (!goods.contains(m.P_ID)) goods << m.P_ID;
    // One goods: the movement's own upsert takes it, there is no order to keep.
    if (goods.size() < 2) return;
    TMyADOQuery q;
    if (receipt) {
        q.SQL.Add(QStringLiteral("select 1 from PartBasic where P_ID = any(cast(:p as varchar[]))"
                                 " order by P_ID for no key update"));
    } else {
        // The placeholder of a new pair is replaced by the movement of its line in this transaction.
        q.SQL.Add(QStringLiteral("insert into %1 as k (C_id, P_id, je, dzl)"
                                 " select :c, g.p, 0, 1 from (select distinct unnest(cast(:p as varchar[])) as p) g"
                                 " order by g.p"
                                 " on conflict (C_id, P_id) do update set je = k.je")
                      .arg(sale ? QStringLiteral("khxsje") : QStringLiteral("khxsthje")));
        q.Param(QStringLiteral("c"), NonNullText(m.DW_ID));
    }
    q.Param(QStringLiteral("p"), SqlArrayOf(goods));
    q.ExecSQL();
}

int DocumentPosting::InsertMovement(Movement m)
{
    if (m.id.isEmpty()) m.id = m_docId;
    m_movedStock.insert(m.P_ID + QLatin1Char('|') + m.W_Name);
    if (m.Date_Time.isEmpty()) m.Date_Time = m_dateTime;
    if (m.U_Name.isEmpty()) m.U_Name = CurrentUserName;
    if (m.Chain_ID.isEmpty()) m.Chain_ID = CurrentChainID;
    // Every quantity a row of a goods counted in split-off units stores is its own count of them
    // (the base quantity rounded once), not the step by which the stock row moved: a new lot holds
    // its count, Unit_SL is the count the line moved, KC_sl the count the stock holds after it.
    PutOnGrid(m);
    LockKeptFigures(m);
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select Auto_ID from p_Insert_StockSP(:id,:Zt,:Ztsm,:P_ID,:Dj,:Sl,:Cb,:Date_Time,:U_Name,"
                             ":W_Name,:DW_Name,:bz,:Settlement,:DW_ID,:Personnel_Name,:KC_sl,:InvoiceNO,:T_P_Unit,"
                             ":T_P_Tm,:Useful_Life,:T_SL,:Unit_SL,:Chain_ID,:T_DJ,:tcje,:dzl,:SC_Date,:ph)"));
    q.Param(QStringLiteral("id"), m.id)
        .Param(QStringLiteral("Zt"), m.Zt)
        .Param(QStringLiteral("Ztsm"), NonNullText(m.Ztsm))
        .Param(QStringLiteral("P_ID"), m.P_ID)
        .Param(QStringLiteral("Dj"), m.Dj)
        .Param(QStringLiteral("Sl"), m.Sl)
        .Param(QStringLiteral("Cb"), m.Cb)
        .Param(QStringLiteral("Date_Time"), m.Date_Time)
        .Param(QStringLiteral("U_Name"), NonNullText(m.U_Name))
        .Param(QStringLiteral("W_Name"), NonNullText(m.W_Name))
        .Param(QStringLiteral("DW_Name"), NonNullText(m.DW_Name))
        .Param(QStringLiteral("bz"), NonNullText(m.bz))
        .Param(QStringLiteral("Settlement"), NonNullText(m.Settlement))
        .Param(QStringLiteral("DW_ID"), NonNullText(m.DW_ID))
        .Param(QStringLiteral("Personnel_Name"), NonNullText(m.Personnel_Name))
        .Param(QStringLiteral("KC_sl"), m.KC_sl)
        .Param(QStringLiteral("InvoiceNO"), NonNullText(m.InvoiceNO))
        .Param(QStringLiteral("T_P_Unit"), NonNullText(m.T_P_Unit))
        .Param(QStringLiteral("T_P_Tm"), NonNullText(m.T_P_Tm))
        .Param(QStringLiteral("Useful_Life"), NonNullText(m.Useful_Life))
        .Param(QStringLiteral("T_SL"), m.T_SL)
        .Param(QStringLiteral("Unit_SL"), m.Unit_SL)
        .Param(QStringLiteral("Chain_ID"), NonNullText(m.Chain_ID))
        .Param(QStringLiteral("T_DJ"), m.T_DJ)
        .Param(QStringLiteral("tcje"), m.tcje)
        .Param(QStringLiteral("dzl"), m.dzl)
        .Param(QStringLiteral("SC_Date"), NonNullText(m.SC_Date))
        .Param(QStringLiteral("ph"), NonNullText(m.ph));
    q.Open();
    return q.FieldByName("Auto_ID").AsInteger();
}

void DocumentPosting::PutOnGrid(Movement& m)
{
    if (const int u = SplitUnitsOf(m.P_ID); u > 0) {
        m.T_SL = splitunits::OnItsGrid(m.T_SL, u);
        m.Unit_SL = splitunits::OnItsGrid(m.Unit_SL, u);
        m.KC_sl = splitunits::OnItsGrid(m.KC_sl, u);
    }
}

int DocumentPosting::SplitUnitsOf(const QString& pId)
{
    // From the goods' own record (once per goods and posting): not every posting's lines carry the
    // goods' units (a stocktaking's count lines do not).
    return Lots().SplitUnitsOf(pId);
}

std::optional<LotConsumption> DocumentPosting::ConsumeLots(const PostingLine& line, const QString& wName,
                                                           bool allowNegativeStock, UnusableLot unusable,
                                                           std::optional<Currency> stockBefore)
{
    // A split-off line takes its count of split-off units, each lot moving by its own count.
    const int split = line.base.SplitFactor();
    const Currency q = split > 0 ? line.base.count : line.base.q;
    if (line.PH_YN) {
        if (unusable == UnusableLot::Refuse) {
            TMyADOQuery check;
            check.SQL.Add(QStringLiteral("select 1 from StockChange where Auto_ID = :id and P_ID = :p and W_Name = :w"
                                         " and Zt in (%1)")
                              .arg(LotMovementKindsSql()));
            check.Param(QStringLiteral("id"), line.t_id)
                .Param(QStringLiteral("p"), line.P_ID)
                .Param(QStringLiteral("w"), wName);
            check.Open();
            if (check.IsEmpty())
                throw EDatabaseError(QStringLiteral("药品[%1]批号[%2]没有选择它在仓库[%3]的库存批次，单据不能过账！")
                                         .arg(line.P_Name, line.ph, wName));
        }
        return Lots().ConsumeFromLot(line.P_ID, wName, q, 0, line.t_id, line.ph, allowNegativeStock, split,
                                     stockBefore);
    }
    if (line.P_Costing == kCostingFifo)
        return Lots().ConsumeFifo(line.P_ID, wName, q, 0, allowNegativeStock, split, stockBefore);
    return std::nullopt;
}

std::optional<QString> DocumentPosting::AskManualCosts()
{
    m_manualCosts.clear();
    // The goods and warehouses whose stock decides whether a cost is asked, each once, in the order
    // of their first line. A line without a warehouse never needs a manual cost.
    QStringList goods, warehouses;
    QList<const PostingLine*> firstLines;
    QSet<QString> listed;
    for (const PostingLine& line : std::as_const(m_lines)) {
        const QString wName = ManualCostWarehouse(line);
        if (wName.isEmpty()) continue;
        const QString key = CostKey(line.P_ID, wName);
        if (listed.contains(key)) continue;
        listed.insert(key);
        goods << line.P_ID;
        warehouses << wName;
        firstLines << &line;
    }
    if (firstLines.isEmpty()) return std::nullopt;

    // Their stock rows in one read, without a lock: nothing is held while the operator answers.
    QHash<QString, StockRow> rows;
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select s.P_ID, s.W_Name, s.Part_SL, s.Part_CB from Stock s"
                             " join unnest(cast(:p as varchar[]), cast(:w as varchar[])) as k(p, w)"
                             "   on s.P_ID = k.p and s.W_Name = k.w"));
    q.Param(QStringLiteral("p"), SqlArrayOf(goods)).Param(QStringLiteral("w"), SqlArrayOf(warehouses));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        StockRow row;
        row.exists = true;
        row.Part_SL = q.FieldByName("Part_SL").AsCurrency();
        row.Part_CB = q.FieldByName("Part_CB").AsCurrency();
        rows.insert(CostKey(q.FieldByName("P_ID").AsString(), q.FieldByName("W_Name").AsString()), row);
    }

    for (int i = 0; i < firstLines.size(); ++i) {
        const PostingLine& line = *firstLines[i];
        const QString& wName = warehouses[i];
        const QString key = CostKey(line.P_ID, wName);
        if (!NeedsManualCost(line, rows.value(key))) continue;
        ManualCostRequest r;
        r.P_ID = line.P_ID;
        r.P_Name = line.P_Name;
        r.P_Unit = line.P_Unit;
        r.P_Type = line.P_Type;
        r.W_Name = wName;
        r.preset = line.base.T_DJ;
        const std::optional<Currency> cost = m_askCost ? m_askCost(r) : std::nullopt;
        if (!cost) return kCancelled;
        m_manualCosts.insert(key, cost->Rounded(4));
    }
    return std::nullopt;
}

void DocumentPosting::RunInTransaction()
{
    m_lockedWarehouses.clear();
    m_keptFiguresLocked.clear();
    m_lockedStock.clear();
    m_movedStock.clear();
    RmoHelper->BeginTrans();
    if (RmoHelper->Level() == 1) SetCommitSubject(QStringLiteral("单据 %1").arg(m_docId));
    try {
        m_dateTime = m_date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                     QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
        {
            HandlerDetached detached(m_handler);
            for (const PostingLine& line : std::as_const(m_lines))
                PostLine(line);
        }
        WriteHeader();
        // The stock cost of goods costed first in, first out follows their lots (FifoCost.h): of
        // the goods and warehouses its rows moved (a stocktaking's under numbers of their own).
        QStringList moved = fifocost::PairsOf(m_docId);
        for (const QString& pair : std::as_const(m_movedStock))
            if (!moved.contains(pair)) moved << pair;
        fifocost::Settle(moved);
        const QString log = UseLogText();
        if (!log.isEmpty()) WriteUseLog(log);
        RmoHelper->CommitTrans();
    } catch (...) {
        try {
            RmoHelper->RollbackTrans();
        } catch (...) {
            // the connection is gone; the server rolled back
        }
        throw;
    }
}

std::optional<PostingOutcome> DocumentPosting::PrepareLines()
{
    PostingOutcome out;
    out.kind = PostingOutcome::Refused;
    try {
        if (std::optional<QString> booked = BookedAlready(m_docId)) {
            out.message = *booked;
            return out;
        }
        m_lines = ReadLines();
        for (PostingLine& l : m_lines)
            l.base = ToBaseUnits(l.sl, l.dj, l.dzl, l.T_P_Unit, l.P_Unit, l.P_A_Unit, l.Unit_Connec, l.P_Name);
        if (std::optional<QString> refusal = Precheck()) {
            out.message = *refusal;
            return out;
        }
    } catch (const EDatabaseError& e) {
        // A lost connection is told as at any other step of the posting: not a refusal.
        // So is a trouble of the machine (a full disk, no right on a file, too little memory).
        if (IsConnectionLossMessage(e.Message()) || ErrorClass::Classify(e.Message()) != ErrorClass::Kind::None)
            out.kind = PostingOutcome::Failed;
        out.message = ServerMessage::Readable(e.Message());
        return out;
    }
    return std::nullopt;
}

PostingOutcome DocumentPosting::Post()
{
    if (std::optional<PostingOutcome> ended = PrepareLines()) return *ended;
    PostingOutcome out;
    try {
        if (std::optional<QString> cancelled = AskManualCosts()) {
            out.kind = PostingOutcome::Cancelled;
            out.message = *cancelled;
            return out;
        }
        const bool outermost = !RmoHelper->InTransaction();
        try {
            RunInTransaction();
        } catch (const EDatabaseError& e) {
            if (!outermost || !(IsTransactionConflict(e.Message()) || LostTheNewStockRow(e.Message()))) throw;
            // Lost a race with another posting: the server rolled this one back and let the other go
            // on. Once more from the lines as they are now (waiting for the other one's locks), with
            // what this posting kept from its first run dropped.
            m_lots.reset();
            if (std::optional<PostingOutcome> ended = PrepareLines()) return *ended;
            RunInTransaction();
        }
    } catch (const EDatabaseError& e) {
        out.kind = PostingOutcome::Failed;
        out.message = ServerMessage::Readable(e.Message());
        return out;
    } catch (const std::exception& e) {
        out.kind = PostingOutcome::Failed;
        out.message = ServerMessage::Readable(QString::fromUtf8(e.what()));
        return out;
    }
    out.kind = PostingOutcome::Posted;
    try {
        AfterCommit();
    } catch (...) {
        // the document is posted; what follows the commit cannot undo it
    }
    return out;
}

bool SaleLineNamesLot(const QString& pId)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select coalesce(PH_YN, 0) as PH_YN, coalesce(P_Useful_Life, 0) as P_Useful_Life,"
                             " P_Costing from PartBasic where P_ID = :p"));
    q.Param(QStringLiteral("p"), pId);
    q.Open();
    if (q.IsEmpty()) return false;
    if (q.FieldByName("PH_YN").AsInteger() != 0) return true;
    return q.FieldByName("P_Useful_Life").AsInteger() != 0 && q.FieldByName("P_Costing").AsString() != kCostingFifo;
}

} // namespace docs
