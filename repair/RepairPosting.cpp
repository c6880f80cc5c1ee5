#include "repair/RepairPosting.h"

#include "core/Kinds.h"
#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/docs/Documents.h"
#include "core/stock/StockLots.h"

#include <QMap>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace repair {

RepairSettings RepairSettings::Current()
{
    RepairSettings s;
    s.allowNegativeStock = AllowNegativeStock;
    s.warnStockShortage = WarnStockShortage;
    s.warnBelowMinimumPrice = WarnBelowMinimumPrice;
    return s;
}

QString RepairPaymentText(const RepairOrderHeader& h)
{
    return QStringLiteral("维修销售:[%1]收款于[%2]%3元")
        .arg(h.settlement, h.customerName, h.amounts.received.ToString(2));
}

RepairPosting::RepairPosting(RepairOrderHeader header, RepairSettings settings, RepairQuestion ask)
    : DocumentPosting(header.id, header.date), m_h(std::move(header)), m_settings(settings), m_ask(std::move(ask))
{
    if (m_h.userName.isEmpty()) m_h.userName = CurrentUserName;
}

QList<docs::PostingLine> RepairPosting::ReadLines()
{
    // A posting run again after losing a race with another one starts here: nothing of the first run.
    m_extra.clear();
    m_pendingOrder = false;
    m_stockHeld = false;
    m_stock.clear();
    m_stockOrder.clear();
    m_rows.clear();
    m_costOfSales = Currency();
    QList<docs::PostingLine> out;
    // Part lines first, then the service lines, each in staging order; a part whose code has no
    // goods and a service whose code has no service item are not posted. A part's stock row in the
    // warehouse comes along for the shortage list.
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral(
        "select t.Auto_ID, t.P_ID, t.sl, t.dj, t.ze, t.bz, t.T_P_Unit, t.T_P_Tm, t.Useful_Life, t.SC_Date, t.ph,"
        " coalesce(t.t_id, 0) as t_id, t.Personnel_Name, r.R_ID is not null as service,"
        " g.P_Name, g.P_Unit, g.P_A_Unit, coalesce(g.Unit_Connec, 0) as Unit_Connec, g.P_Type, g.P_Costing,"
        " coalesce(g.PH_YN, 0) as PH_YN, coalesce(g.Kc_SP, 0) as Kc_SP,"
        " coalesce(g.P_MinimumPrice, 0) as P_MinimumPrice, r.R_Name, coalesce(r.R_FetchMoney, 0) as R_FetchMoney,"
        " s.P_ID is not null as stock_row, coalesce(s.Part_SL, 0) as Part_SL,"
        " exists (select 1 from TempSheet p where p.id = :id) as pending"
        " from T_Table t"
        " left join PartBasic g on coalesce(t.wx_zt, 0) = 0 and g.P_ID = t.P_ID"
        " left join RepairBasic r on t.wx_zt = 1 and r.R_ID = t.P_ID"
        " left join Stock s on g.P_ID is not null and s.W_Name = :w and s.P_ID = t.P_ID"
        " where t.id = :id and (g.P_ID is not null or r.R_ID is not null)"
        " order by r.R_ID is not null, t.Auto_ID"));
    q.Param(QStringLiteral("w"), m_h.warehouse).Param(QStringLiteral("id"), DocId());
    q.Open();
    m_pendingOrder = !q.IsEmpty() && q.FieldByName("pending").AsBoolean();
    for (q.First(); !q.Eof(); q.Next()) {
        docs::PostingLine l;
        Extra x;
        l.Auto_ID = q.FieldByName("Auto_ID").AsInteger();
        l.P_ID = q.FieldByName("P_ID").AsString();
        l.sl = q.FieldByName("sl").AsCurrency();
        l.dj = q.FieldByName("dj").AsCurrency();
        l.bz = q.FieldByName("bz").AsString();
        if (q.FieldByName("service").AsBoolean()) {
            l.P_Name = q.FieldByName("R_Name").AsString();
            x.service = true;
            x.keptInStock = false;
            x.fee = q.FieldByName("ze").AsCurrency();
            x.mechanic = q.FieldByName("Personnel_Name").AsString();
            x.commission = q.FieldByName("R_FetchMoney").AsCurrency();
            l.zje = x.fee;
        } else {
            l.zje = (l.dj * l.sl).Rounded(2);
            l.T_P_Unit = q.FieldByName("T_P_Unit").AsString();
            l.T_P_Tm = q.FieldByName("T_P_Tm").AsString();
            l.Useful_Life = q.FieldByName("Useful_Life").AsString();
            l.SC_Date = q.FieldByName("SC_Date").AsString();
            l.ph = q.FieldByName("ph").AsString();
            l.t_id = q.FieldByName("t_id").AsInteger();
            docs::ReadGoodsColumns(q, l);
            x.keptInStock = q.FieldByName("Kc_SP").AsInteger() == 0;
            x.minimumPrice = q.FieldByName("P_MinimumPrice").AsCurrency();
            x.stockRow = q.FieldByName("stock_row").AsBoolean();
            x.stockHeld = q.FieldByName("Part_SL").AsCurrency();
        }
        m_extra.insert(l.Auto_ID, x);
        out << l;
    }
    return out;
}

QString RepairPosting::ShortageList() const
{
    // Per goods kept in stock, in the order the goods first appear.
    QStringList order;
    QMap<QString, Currency> total;
    QHash<QString, Currency> stock; // the goods' stock row in the warehouse, as the lines were read
    for (const docs::PostingLine& l : Lines()) {
        const Extra x = m_extra.value(l.Auto_ID);
        if (x.service || !x.keptInStock) continue;
        if (!total.contains(l.P_ID)) order << l.P_ID;
        total[l.P_ID] += l.base.q;
        if (x.stockRow) stock.insert(l.P_ID, x.stockHeld);
    }
    if (order.isEmpty()) return QString();
    QString list;
    for (const QString& id : order) {
        const auto row = stock.constFind(id);
        if (row == stock.cend() || !(*row < total.value(id))) continue;
        list += QStringLiteral("配件编码：%1  库存数量：%2  销售数量：%3\r")
                    .arg(id, docs::PlainNumber(*row), docs::PlainNumber(total.value(id)));
    }
    return list;
}

QString RepairPosting::BelowMinimumList() const
{
    QString list;
    for (const docs::PostingLine& l : Lines()) {
        const Extra x = m_extra.value(l.Auto_ID);
        if (x.service || !(l.dj < x.minimumPrice)) continue;
        list += QStringLiteral("配件名称：%1  最低售价：%2元  本次售价：%3元\r")
                    .arg(l.P_Name, x.minimumPrice.ToString(2), l.dj.ToString(2));
    }
    return list;
}

std::optional<QString> RepairPosting::Precheck()
{
    if (Lines().isEmpty()) return QStringLiteral("请选择待换配件或维修项目！");
    if (!m_settings.allowNegativeStock || m_settings.warnStockShortage) {
        const QString list = ShortageList();
        if (!list.isEmpty()) {
            if (!m_settings.allowNegativeStock) return kPartShortageRefused + list;
            if (!m_ask || !m_ask(kPartShortageQuestion + list)) return QString();
        }
    }
    if (m_settings.warnBelowMinimumPrice) {
        const QString list = BelowMinimumList();
        if (!list.isEmpty() && (!m_ask || !m_ask(kPartBelowMinimumQuestion + list))) return QString();
    }
    return std::nullopt;
}

void RepairPosting::PostLine(const docs::PostingLine& line)
{
    const Extra x = m_extra.value(line.Auto_ID);
    if (x.service)
        PostService(line, x);
    else
        PostPart(line, x);
}

void RepairPosting::HoldStockRows()
{
    if (m_stockHeld) return;
    m_stockHeld = true;
    QStringList goods;
    for (const docs::PostingLine& l : Lines()) {
        const Extra x = m_extra.value(l.Auto_ID);
        if (!x.service && x.keptInStock && !goods.contains(l.P_ID)) goods << l.P_ID;
    }
    if (goods.isEmpty()) return;
    // Locked in goods order, as every posting takes its stock rows, and read in the same statement.
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select P_ID, Part_SL, Part_CB from Stock where W_Name = :w"
                             " and P_ID = any(cast(:p as varchar[])) order by P_ID for update"));
    q.Param(QStringLiteral("w"), m_h.warehouse).Param(QStringLiteral("p"), SqlArrayOf(goods));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        HeldStock row;
        row.exists = true;
        row.Part_SL = q.FieldByName("Part_SL").AsCurrency();
        row.Part_CB = q.FieldByName("Part_CB").AsCurrency();
        m_stock.insert(q.FieldByName("P_ID").AsString(), row);
    }
}

void RepairPosting::PostPart(const docs::PostingLine& line, const Extra& x)
{
    const QString& w = m_h.warehouse;
    Currency q = line.base.q;
    const bool fifo = line.P_Costing == kCostingFifo;
    Currency costPerBase;
    Currency before;
    std::optional<LotConsumption> taken;
    std::optional<Currency> lotCost;
    if (x.keptInStock) {
        HoldStockRows();
        HeldStock& row = m_stock[line.P_ID];
        const bool hadRow = row.exists;
        before = row.exists ? row.Part_SL : Currency();
        // What the stock row moves by (a split-off line: on the grid of its split-off units).
        q = line.base.MovedOn(before, false);
        if (!row.exists) {
            // No stock row in the warehouse: the stock goes below zero at the goods' last known cost.
            costPerBase = Lots().LastKnownCost(line.P_ID, w);
            InsertStock(w, line.P_ID, -q, costPerBase);
            row.exists = true;
            row.Part_SL = -q;
            row.Part_CB = costPerBase;
        } else {
            costPerBase = row.Part_CB;
            row.Part_SL -= q;
            row.moved -= q;
            if (!row.changed) m_stockOrder << line.P_ID;
            row.changed = true;
        }
        // A shortage of a goods with a stock row was refused or agreed to before the posting; a
        // goods without one posts below zero whatever the setting.
        const bool allowNegative = m_settings.allowNegativeStock || !hadRow;
        // Goods costed first in, first out cost what the lots gave (a batch goods: its lots, the
        // lot chosen for the line too).
        if (line.PH_YN || (fifo && !q.IsZero()))
            taken = ConsumeLots(line, w, allowNegative, docs::UnusableLot::TakeBatchLots, before);
        if (taken && fifo && !q.IsZero()) lotCost = taken->cost;
    }
    // The lots' cost per unit of the line, from the count a split-off line took (not the step).
    if (lotCost) costPerBase = *lotCost / q;
    const Currency costPerLine = lotCost          ? line.base.PerLineOfTotal(*lotCost)
                                 : x.keptInStock ? line.base.PerLineOutOf(before, costPerBase)
                                                 : line.base.PerLineUnit(costPerBase);
    LedgerRow r;
    docs::Movement& m = r.m;
    m.Ztsm = Ztsm::RepairGoods;
    m.P_ID = line.P_ID;
    m.Dj = line.dj;
    m.Sl = line.sl;
    m.Cb = costPerLine;
    m.bz = line.bz;
    m.KC_sl = x.keptInStock ? before - q : Currency();
    m.T_P_Unit = line.T_P_Unit;
    m.T_P_Tm = line.T_P_Tm;
    m.Useful_Life = line.Useful_Life;
    m.T_SL = q;
    m.Unit_SL = q;
    m.SC_Date = line.SC_Date;
    m.ph = line.ph;
    PutOnGrid(m);
    r.x = x;
    // As a sale: a line that took nothing from lots records nothing.
    r.taken = std::move(taken);
    m_rows << r;
    m_costOfSales += (costPerLine * line.sl).Rounded(4);
}

void RepairPosting::PostService(const docs::PostingLine& line, const Extra& x)
{
    LedgerRow r;
    r.service = true;
    r.x = x;
    r.m.Ztsm = Ztsm::RepairService;
    r.m.P_ID = line.P_ID;
    r.m.Dj = line.dj;
    r.m.Sl = line.sl;
    r.m.bz = line.bz;
    m_rows << r;
}

namespace {

// A text array literal that keeps null texts as NULL elements, for `cast(:p as varchar[])`.
QString NullableTextArray(const QStringList& values)
{
    QStringList items;
    items.reserve(values.size());
    for (QString v : values) {
        if (v.isNull()) {
            items.append(QStringLiteral("NULL"));
            continue;
        }
        v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        v.replace(QLatin1Char('"'), QLatin1String("\\\""));
        items.append(QLatin1Char('"') + v + QLatin1Char('"'));
    }
    return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
}

// A number array literal; an empty text is a NULL element.
QString NumberArray(const QStringList& values)
{
    QStringList items = values;
    for (QString& v : items)
        if (v.isEmpty()) v = QStringLiteral("NULL");
    return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

void RepairPosting::WriteStockRows()
{
    if (m_stockOrder.isEmpty()) return;
    // Each changed row once: what the lines moved it by, and its cost as they left it.
    QStringList goods, moved, costs;
    for (const QString& id : std::as_const(m_stockOrder)) {
        const HeldStock& row = m_stock[id];
        goods << id;
        moved << row.moved.ToSqlText();
        costs << row.Part_CB.ToSqlText();
    }
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("update Stock s set Part_SL = coalesce(s.Part_SL, 0) + v.d, Part_CB = v.cb"
                             "  from unnest(cast(:p as varchar[]), cast(:d as numeric[]), cast(:cb as numeric[]))"
                             "       as v(p, d, cb)"
                             " where s.W_Name = :w and s.P_ID = v.p"));
    q.Param(QStringLiteral("p"), SqlArrayOf(goods))
        .Param(QStringLiteral("d"), NumberArray(moved))
        .Param(QStringLiteral("cb"), NumberArray(costs))
        .Param(QStringLiteral("w"), m_h.warehouse);
    q.ExecSQL();
}

void RepairPosting::WriteLedgerRows()
{
    if (m_rows.isEmpty()) return;
    // Every row of the order in one statement, in line order. A part is kind 0 and keeps its lot
    // figure for the takes recorded below; a service is labour: its fee, mechanic and commission, and
    // it takes nothing from the lots, also when its code equals a goods code (Lot_SL 0, no takes).
    QStringList ztsm, goods, dj, sl, cb, bz, kc, unit, tm, life, tsl, usl, sc, ph, wx, ze, mechanic, tc, lot;
    for (const LedgerRow& r : std::as_const(m_rows)) {
        const docs::Movement& m = r.m;
        ztsm << NonNullText(m.Ztsm);
        goods << NonNullText(m.P_ID);
        dj << m.Dj.ToSqlText();
        sl << m.Sl.ToSqlText();
        cb << m.Cb.ToSqlText();
        bz << NonNullText(m.bz);
        kc << m.KC_sl.ToSqlText();
        unit << NonNullText(m.T_P_Unit);
        tm << NonNullText(m.T_P_Tm);
        life << NonNullText(m.Useful_Life);
        tsl << m.T_SL.ToSqlText();
        usl << m.Unit_SL.ToSqlText();
        sc << NonNullText(m.SC_Date);
        ph << NonNullText(m.ph);
        wx << QString::number(r.service ? 1 : 0);
        ze << (r.service ? r.x.fee.ToSqlText() : QString());
        mechanic << (r.service ? r.x.mechanic : QString());
        tc << (r.service ? r.x.commission.ToSqlText() : QString());
        lot << (r.service ? QStringLiteral("0") : QString());
    }
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral(
        "insert into StockChange (id, Zt, Ztsm, P_ID, Dj, Sl, Cb, Date_Time, U_Name, W_Name, DW_Name, bz, Settlement,"
        " DW_ID, Personnel_Name, KC_sl, InvoiceNO, T_P_Unit, T_P_Tm, Useful_Life, T_SL, Unit_SL, Chain_ID, tcje, dzl,"
        " SC_Date, ph, wx_zt, ze, Personnel_Name_wx, tc, Lot_SL)"
        " select :id, :zt, v.ztsm, v.p, v.dj, v.sl, v.cb, :t, :u, :w, :dw, v.bz, :st, :dwid, :pn, v.kc, :inv, v.unit,"
        "        v.tm, v.life, v.tsl, v.usl, :chain, 0, 1, v.sc, v.ph, v.wx, v.ze, v.mech, v.tc, v.lot"
        "   from unnest(cast(:ztsm as varchar[]), cast(:p as varchar[]), cast(:dj as numeric[]),"
        "               cast(:sl as numeric[]), cast(:cb as numeric[]), cast(:bz as varchar[]),"
        "               cast(:kc as numeric[]), cast(:unit as varchar[]), cast(:tm as varchar[]),"
        "               cast(:life as varchar[]), cast(:tsl as numeric[]), cast(:usl as numeric[]),"
        "               cast(:sc as varchar[]), cast(:ph as varchar[]), cast(:wx as integer[]),"
        "               cast(:ze as numeric[]), cast(:mech as varchar[]), cast(:tc as numeric[]),"
        "               cast(:lot as numeric[]))"
        "        with ordinality as v(ztsm, p, dj, sl, cb, bz, kc, unit, tm, life, tsl, usl, sc, ph, wx, ze, mech, tc,"
        "                             lot, n)"
        "  order by v.n"
        " returning Auto_ID"));
    q.Param(QStringLiteral("id"), DocId())
        .Param(QStringLiteral("zt"), int(StockMovementKind::Repair))
        .Param(QStringLiteral("t"), DateTime())
        .Param(QStringLiteral("u"), NonNullText(m_h.userName.isEmpty() ? CurrentUserName : m_h.userName))
        .Param(QStringLiteral("w"), NonNullText(m_h.warehouse))
        .Param(QStringLiteral("dw"), NonNullText(m_h.customerName))
        .Param(QStringLiteral("st"), NonNullText(m_h.settlement))
        .Param(QStringLiteral("dwid"), NonNullText(m_h.customerId))
        .Param(QStringLiteral("pn"), NonNullText(m_h.employee))
        .Param(QStringLiteral("inv"), NonNullText(m_h.invoice))
        .Param(QStringLiteral("chain"), NonNullText(CurrentChainID))
        .Param(QStringLiteral("ztsm"), SqlArrayOf(ztsm))
        .Param(QStringLiteral("p"), SqlArrayOf(goods))
        .Param(QStringLiteral("dj"), NumberArray(dj))
        .Param(QStringLiteral("sl"), NumberArray(sl))
        .Param(QStringLiteral("cb"), NumberArray(cb))
        .Param(QStringLiteral("bz"), SqlArrayOf(bz))
        .Param(QStringLiteral("kc"), NumberArray(kc))
        .Param(QStringLiteral("unit"), SqlArrayOf(unit))
        .Param(QStringLiteral("tm"), SqlArrayOf(tm))
        .Param(QStringLiteral("life"), SqlArrayOf(life))
        .Param(QStringLiteral("tsl"), NumberArray(tsl))
        .Param(QStringLiteral("usl"), NumberArray(usl))
        .Param(QStringLiteral("sc"), SqlArrayOf(sc))
        .Param(QStringLiteral("ph"), SqlArrayOf(ph))
        .Param(QStringLiteral("wx"), NumberArray(wx))
        .Param(QStringLiteral("ze"), NumberArray(ze))
        .Param(QStringLiteral("mech"), NullableTextArray(mechanic))
        .Param(QStringLiteral("tc"), NumberArray(tc))
        .Param(QStringLiteral("lot"), NumberArray(lot));
    q.Open();
    // The rows were numbered in line order: the n-th smallest number is the n-th row's.
    std::vector<int> ids;
    for (q.First(); !q.Eof(); q.Next())
        ids.push_back(q.FieldByName("Auto_ID").AsInteger());
    std::sort(ids.begin(), ids.end());
    if (int(ids.size()) != m_rows.size()) throw EDatabaseError(QStringLiteral("维修单明细没有全部保存！"));
    std::vector<std::pair<int, LotConsumption>> takes;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].taken) takes.emplace_back(ids[size_t(i)], *m_rows[i].taken);
    Lots().RecordTaken(takes);
}

void RepairPosting::WriteHeader()
{
    WriteStockRows();
    WriteLedgerRows();
    const RepairAmountValues& a = m_h.amounts;
    docs::CkDoc d;
    d.id = DocId();
    d.Date_Time = DateTime();
    d.C_id = m_h.customerId;
    d.C_Name = m_h.customerName;
    d.W_Name = m_h.warehouse;
    d.InvoiceNO = m_h.invoice;
    d.YS_je = a.total;
    // The debt p_SaveCK books is total − received − discount: the owed amount.
    d.SS_je = a.received;
    d.YH_je = a.discount;
    d.Personnel_Name = m_h.employee;
    d.bz = m_h.remark;
    d.dj_zt = int(DocumentKind::RepairOrder);
    d.Settlement = m_h.settlement;
    d.SS = a.received;
    d.sm = RepairPaymentText(m_h);
    d.HK_Date_Time = m_h.repaymentTicked && !a.owed.IsZero() ? m_h.repaymentDate.toString(QStringLiteral("yyyy-MM-dd"))
                                                              : QString();
    d.YH = a.discount;
    d.U_Name = m_h.userName;
    d.Chain_ID = CurrentChainID;
    d.YFK_JE = Currency();
    // A pending order of this number gives up what is posted; without one there is nothing to take.
    d.Temp_ID = m_pendingOrder ? DocId() : QStringLiteral("");
    docs::SaveCK(d);

    TMyADOQuery h;
    h.SQL.Add(QStringLiteral("update PJ_CK set CarNO = :car, Other_je = :other, Linkman = :lm, Tel = :tel, CType = :ct,"
                             " JC_Date_Time = :jc, pj_je = :pj, wx_je = :wx where id = :id"));
    h.Param(QStringLiteral("car"), m_h.carNo)
        .Param(QStringLiteral("other"), a.other)
        .Param(QStringLiteral("lm"), m_h.linkman)
        .Param(QStringLiteral("tel"), m_h.tel)
        .Param(QStringLiteral("ct"), m_h.carType)
        .Param(QStringLiteral("jc"), m_h.pickUpDate.toString(QStringLiteral("yyyy-MM-dd")))
        .Param(QStringLiteral("pj"), a.parts)
        .Param(QStringLiteral("wx"), a.labour)
        .Param(QStringLiteral("id"), DocId());
    h.ExecSQL();
    // The money received on a repair order is booked as a plain receipt.
    TMyADOQuery k;
    k.SQL.Add(QStringLiteral("update KhFk set zt = 1 where Fk_ID = :id"));
    k.Param(QStringLiteral("id"), DocId());
    k.ExecSQL();
    TMyADOQuery t;
    t.SQL.Add(QStringLiteral("update TempSheet set SaveZT = 1 where id = :id and Zt = :zt"));
    t.Param(QStringLiteral("id"), DocId()).Param(QStringLiteral("zt"), int(SheetKind::PendingRepairOrder));
    t.ExecSQL();
}

} // namespace repair
