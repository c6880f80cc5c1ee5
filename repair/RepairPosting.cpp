#include "repair/RepairPosting.h"

#include "core/Kinds.h"
#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/docs/Documents.h"
#include "core/stock/StockLots.h"

#include <QMap>
#include <QStringList>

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
    m_serviceRows.clear();
    m_costOfSales = Currency();
    QList<docs::PostingLine> out;
    // Part lines first, in staging order; a code without goods is not posted.
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral(
        "select t.Auto_ID, t.P_ID, t.sl, t.dj, t.bz, t.T_P_Unit, t.T_P_Tm, t.Useful_Life, t.SC_Date, t.ph,"
        " coalesce(t.t_id, 0) as t_id, g.P_Name, g.P_Unit, g.P_A_Unit, coalesce(g.Unit_Connec, 0) as Unit_Connec,"
        " g.P_Type, g.P_Costing, coalesce(g.PH_YN, 0) as PH_YN, coalesce(g.Kc_SP, 0) as Kc_SP,"
        " coalesce(g.P_MinimumPrice, 0) as P_MinimumPrice"
        " from T_Table t join PartBasic g on g.P_ID = t.P_ID"
        " where t.id = :id and coalesce(t.wx_zt, 0) = 0 order by t.Auto_ID"));
    q.Param(QStringLiteral("id"), DocId());
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        docs::PostingLine l;
        l.Auto_ID = q.FieldByName("Auto_ID").AsInteger();
        l.P_ID = q.FieldByName("P_ID").AsString();
        l.sl = q.FieldByName("sl").AsCurrency();
        l.dj = q.FieldByName("dj").AsCurrency();
        l.zje = (l.dj * l.sl).Rounded(2);
        l.bz = q.FieldByName("bz").AsString();
        l.T_P_Unit = q.FieldByName("T_P_Unit").AsString();
        l.T_P_Tm = q.FieldByName("T_P_Tm").AsString();
        l.Useful_Life = q.FieldByName("Useful_Life").AsString();
        l.SC_Date = q.FieldByName("SC_Date").AsString();
        l.ph = q.FieldByName("ph").AsString();
        l.t_id = q.FieldByName("t_id").AsInteger();
        l.P_Name = q.FieldByName("P_Name").AsString();
        l.P_Unit = q.FieldByName("P_Unit").AsString();
        l.P_A_Unit = q.FieldByName("P_A_Unit").AsString();
        l.Unit_Connec = q.FieldByName("Unit_Connec").AsInteger();
        l.P_Type = q.FieldByName("P_Type").AsString();
        l.P_Costing = q.FieldByName("P_Costing").AsString();
        l.PH_YN = q.FieldByName("PH_YN").AsInteger() != 0;
        Extra x;
        x.keptInStock = q.FieldByName("Kc_SP").AsInteger() == 0;
        x.minimumPrice = q.FieldByName("P_MinimumPrice").AsCurrency();
        m_extra.insert(l.Auto_ID, x);
        out << l;
    }
    // Then the service lines; a code without a service item is not posted.
    TMyADOQuery s;
    s.SQL.Add(QStringLiteral("select t.Auto_ID, t.P_ID, t.sl, t.dj, t.ze, t.bz, t.Personnel_Name, r.R_Name,"
                             " coalesce(r.R_FetchMoney, 0) as R_FetchMoney"
                             " from T_Table t join RepairBasic r on r.R_ID = t.P_ID"
                             " where t.id = :id and t.wx_zt = 1 order by t.Auto_ID"));
    s.Param(QStringLiteral("id"), DocId());
    s.Open();
    for (s.First(); !s.Eof(); s.Next()) {
        docs::PostingLine l;
        l.Auto_ID = s.FieldByName("Auto_ID").AsInteger();
        l.P_ID = s.FieldByName("P_ID").AsString();
        l.sl = s.FieldByName("sl").AsCurrency();
        l.dj = s.FieldByName("dj").AsCurrency();
        l.bz = s.FieldByName("bz").AsString();
        l.P_Name = s.FieldByName("R_Name").AsString();
        Extra x;
        x.service = true;
        x.keptInStock = false;
        x.fee = s.FieldByName("ze").AsCurrency();
        x.mechanic = s.FieldByName("Personnel_Name").AsString();
        x.commission = s.FieldByName("R_FetchMoney").AsCurrency();
        l.zje = x.fee;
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
    for (const docs::PostingLine& l : Lines()) {
        const Extra x = m_extra.value(l.Auto_ID);
        if (x.service || !x.keptInStock) continue;
        if (!total.contains(l.P_ID)) order << l.P_ID;
        total[l.P_ID] += l.base.q;
    }
    if (order.isEmpty()) return QString();
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select P_ID, coalesce(Part_SL, 0) as Part_SL from Stock where W_Name = :w"
                             " and P_ID = any(cast(:ids as varchar[]))"));
    q.Param(QStringLiteral("w"), m_h.warehouse)
        .Param(QStringLiteral("ids"), SqlArrayOf(order));
    q.Open();
    QHash<QString, Currency> stock;
    for (q.First(); !q.Eof(); q.Next())
        stock.insert(q.FieldByName("P_ID").AsString(), q.FieldByName("Part_SL").AsCurrency());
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

void RepairPosting::PostPart(const docs::PostingLine& line, const Extra& x)
{
    const QString& w = m_h.warehouse;
    const Currency q = line.base.q;
    const bool fifo = line.P_Costing == kCostingFifo;
    Currency costPerBase;
    Currency before;
    std::optional<LotConsumption> taken;
    if (x.keptInStock) {
        const docs::StockRow row = ReadStock(line.P_ID, w);
        before = row.exists ? row.Part_SL : Currency();
        if (!row.exists) {
            // No stock row in the warehouse: the stock goes below zero at the goods' last known cost.
            costPerBase = Lots().LastKnownCost(line.P_ID, w);
            InsertStock(w, line.P_ID, -q, costPerBase);
        } else {
            costPerBase = row.Part_CB;
            UpdateStock(w, line.P_ID, -q, costPerBase);
        }
        // A shortage of a goods with a stock row was refused or agreed to before the posting; a
        // goods without one posts below zero whatever the setting.
        const bool allowNegative = m_settings.allowNegativeStock || !row.exists;
        if (line.PH_YN) {
            taken = ConsumeLots(line, w, allowNegative, docs::UnusableLot::TakeBatchLots);
        } else if (fifo && !q.IsZero()) {
            taken = ConsumeLots(line, w, allowNegative, docs::UnusableLot::TakeBatchLots);
            if (taken) costPerBase = taken->cost / q;
        }
    }
    const Currency costPerLine = line.base.PerLineUnit(costPerBase);
    docs::Movement m;
    m.Zt = int(StockMovementKind::Repair);
    m.Ztsm = Ztsm::RepairGoods;
    m.P_ID = line.P_ID;
    m.Dj = line.dj;
    m.Sl = line.sl;
    m.Cb = costPerLine;
    m.U_Name = m_h.userName;
    m.W_Name = w;
    m.DW_Name = m_h.customerName;
    m.DW_ID = m_h.customerId;
    m.bz = line.bz;
    m.Settlement = m_h.settlement;
    m.Personnel_Name = m_h.employee;
    m.KC_sl = x.keptInStock ? before - q : Currency();
    m.InvoiceNO = m_h.invoice;
    m.T_P_Unit = line.T_P_Unit;
    m.T_P_Tm = line.T_P_Tm;
    m.Useful_Life = line.Useful_Life;
    m.T_SL = q;
    m.Unit_SL = q;
    m.T_DJ = line.base.T_DJ;
    m.SC_Date = line.SC_Date;
    m.ph = line.ph;
    const int rowId = InsertMovement(m);
    // As a sale: a line that took nothing from lots records nothing (its kind is set with the header).
    if (taken) Lots().RecordTaken(rowId, *taken);
    m_costOfSales += (costPerLine * line.sl).Rounded(4);
}

void RepairPosting::PostService(const docs::PostingLine& line, const Extra& x)
{
    docs::Movement m;
    m.Zt = int(StockMovementKind::Repair);
    m.Ztsm = Ztsm::RepairService;
    m.P_ID = line.P_ID;
    m.Dj = line.dj;
    m.Sl = line.sl;
    m.U_Name = m_h.userName;
    m.W_Name = m_h.warehouse;
    m.DW_Name = m_h.customerName;
    m.DW_ID = m_h.customerId;
    m.bz = line.bz;
    m.Settlement = m_h.settlement;
    m.Personnel_Name = m_h.employee;
    m.InvoiceNO = m_h.invoice;
    m_serviceRows.append({InsertMovement(m), x});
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

QString NumberArray(const QStringList& values)
{
    return QLatin1Char('{') + values.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

void RepairPosting::CompleteServiceRows()
{
    if (m_serviceRows.isEmpty()) return;
    // A service line is labour: its fee, mechanic and commission; it takes nothing from the lots,
    // also when its code equals a goods code (Lot_SL 0, no Lot_Taken rows).
    QStringList ids, fees, mechanics, commissions;
    for (const auto& [rowId, x] : m_serviceRows) {
        ids << QString::number(rowId);
        fees << x.fee.ToSqlText();
        mechanics << x.mechanic;
        commissions << x.commission.ToSqlText();
    }
    TMyADOQuery k;
    k.SQL.Add(QStringLiteral("update StockChange s set wx_zt = 1, ze = v.ze, Personnel_Name_wx = v.m, tc = v.tc, Lot_SL = 0"
                             "  from unnest(cast(:a as integer[]), cast(:ze as numeric[]), cast(:m as varchar[]),"
                             "              cast(:tc as numeric[])) as v(a, ze, m, tc)"
                             " where s.Auto_ID = v.a"));
    k.Param(QStringLiteral("a"), NumberArray(ids))
        .Param(QStringLiteral("ze"), NumberArray(fees))
        .Param(QStringLiteral("m"), NullableTextArray(mechanics))
        .Param(QStringLiteral("tc"), NumberArray(commissions));
    k.ExecSQL();
}

void RepairPosting::WriteHeader()
{
    CompleteServiceRows();
    // The part lines' kind, in one statement (the service lines have theirs by now).
    TMyADOQuery parts;
    parts.SQL.Add(QStringLiteral("update StockChange set wx_zt = 0 where id = :id and Zt = 6 and wx_zt is null"));
    parts.Param(QStringLiteral("id"), DocId());
    parts.ExecSQL();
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
    d.Temp_ID = DocId(); // a pending order of this number gives up what is posted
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
