/*
 * Posts an exchange as one document on top of the sale posting: goods with a negative staged
 * quantity come back into one warehouse, the others leave another. ReadLines makes the quantities
 * positive and records the returned lines in m_takenBack, which the later steps depend on.
 * Precheck then tests warehouses, stock and prices. Given goods take the inherited sale path,
 * while returned goods are booked by PostTakenBack.
 */
#include "sales/exchange/ExchangePosting.h"

#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"

#include <algorithm>

namespace exchange {

namespace {

// Compared with P_Costing as text, so it must equal the stored name of the costing method exactly.
const QString kManualCost = QStringLiteral("手工指定法");

sale::SaleSheet SaleSide(const ExchangeSheet& e)
{
    sale::SaleSheet s;
    s.id = e.id;
    s.date = e.date;
    s.customerId = e.customerId;
    s.customerName = e.customerName;
    // The sale part sees the exchange-out warehouse only; the return warehouse is read from
    // m_exchange.
    s.warehouse = e.outWarehouse;
    s.employee = e.employee;
    s.settlement = e.settlement;
    s.remark = e.remark;
    s.userName = e.userName;
    s.chainId = e.chainId;
    return s;
}

} // namespace

// The base is built before the member, so SaleSide still reads the full sheet before it is moved.
// The base holds its own copy, and the defaults filled in below reach m_exchange only.
ExchangePosting::ExchangePosting(ExchangeSheet sheet, sale::SaleSettings settings, sale::SaleQuestion ask)
    : SalePosting(SaleSide(sheet), settings, std::move(ask)), m_exchange(std::move(sheet))
{
    if (m_exchange.userName.isEmpty()) m_exchange.userName = CurrentUserName;
    if (m_exchange.chainId.isEmpty()) m_exchange.chainId = CurrentChainID;
}

QList<docs::PostingLine> ExchangePosting::ReadLines()
{
    // The goods taken back first, then the goods given out, each in staging order; every line with
    // its quantity and amount as positive numbers.
    const QList<docs::PostingLine> staged = SalePosting::ReadLines();
    QList<docs::PostingLine> back, out;
    // Cleared first so that a second read does not keep marks from the previous one.
    m_takenBack.clear();
    for (docs::PostingLine l : staged) {
        // A staged -3 becomes 3 here; since the sign is lost, the Auto_ID is the record that the
        // line was a return. A quantity of zero counts as given out.
        if (l.sl < Currency()) {
            l.sl = -l.sl;
            l.zje = -l.zje;
            m_takenBack.insert(l.Auto_ID);
            back << l;
        } else {
            out << l;
        }
    }
    return back + out;
}

// nullopt lets the posting go on. A text is a refusal with its reason; an empty string means the
// operator answered no, so there is nothing more to tell.
std::optional<QString> ExchangePosting::Precheck()
{
    if (Lines().isEmpty()) return QStringLiteral("请选择商品信息！");
    const bool anyOut = std::any_of(Lines().cbegin(), Lines().cend(),
                                    [this](const docs::PostingLine& l) { return !TakenBack(l); });
    if (anyOut && m_exchange.outWarehouse.isEmpty()) return QStringLiteral("请选择换出仓库！");
    if (!m_takenBack.isEmpty() && m_exchange.returnWarehouse.isEmpty()) return QStringLiteral("请选择退回仓库！");

    const sale::SaleSettings& set = Settings();
    // Stock is tested when shortages are forbidden or are to be warned about. An exchange without
    // given goods needs neither this nor the price test.
    const bool stockCheck = !set.allowNegativeStock || set.warnStockShortage;
    if (!anyOut || (!stockCheck && !set.warnBelowMinimumPrice)) return std::nullopt;
    // The check lines of the exchange-out warehouse: goods taken back count against the goods given
    // out only when they go back into that same warehouse; the minimum price is a given line's.
    const QList<sale::CheckLine> all = CheckLines();
    const bool sameWarehouse = m_exchange.returnWarehouse == m_exchange.outWarehouse;
    QList<sale::CheckLine> lines;
    // The index ties each check line to the posting line at the same position, so CheckLines must
    // keep the order of Lines. With 5 given and 2 taken back into the same warehouse, the check
    // gets 5 and -2.
    for (int i = 0; i < all.size(); ++i) {
        sale::CheckLine c = all[i];
        if (TakenBack(Lines()[i])) {
            if (!sameWarehouse) continue;
            c.q = -c.q;
            c.sl = -c.sl;
        }
        lines << c;
    }
    if (stockCheck) {
        const QString list = sale::ShortageList(lines);
        if (!list.isEmpty()) {
            if (!set.allowNegativeStock) return sale::kShortageRefused + list;
            if (!Ask(sale::kShortageQuestion + list)) return QString();
        }
    }
    if (set.warnBelowMinimumPrice) {
        const QString list = sale::BelowMinimumPriceList(lines);
        if (!list.isEmpty() && !Ask(sale::kBelowMinimumQuestion + list)) return QString();
    }
    return std::nullopt;
}

bool ExchangePosting::NeedsManualCost(const docs::PostingLine& line, const docs::StockRow& row) const
{
    return GoodsOf(line.P_ID).keptInStock && line.P_Costing == kManualCost && !row.exists;
}

QString ExchangePosting::ManualCostWarehouse(const docs::PostingLine& line) const
{
    if (line.P_Costing != kManualCost || !GoodsOf(line.P_ID).keptInStock) return QString();
    // Each side asks for the cost in its own warehouse; empty means that no manual cost applies.
    return TakenBack(line) ? m_exchange.returnWarehouse : m_exchange.outWarehouse;
}

QString ExchangePosting::MovementText() const
{
    return Ztsm::ExchangeOut;
}

QStringList ExchangePosting::GoodsMovedAs(int zt) const
{
    // The goods taken back move as a sales return, the goods given out as a sale.
    const bool back = zt == int(StockMovementKind::SalesReturn);
    QStringList goods;
    // Goods that are both returned and given out appear in both lists, but just once in each.
    for (const docs::PostingLine& l : Lines())
        if (TakenBack(l) == back && !goods.contains(l.P_ID)) goods << l.P_ID;
    return goods;
}

void ExchangePosting::PostLine(const docs::PostingLine& line)
{
    if (TakenBack(line))
        PostTakenBack(line);
    else
        SalePosting::PostLine(line);
}

void ExchangePosting::PostTakenBack(const docs::PostingLine& line)
{
    const Goods goods = GoodsOf(line.P_ID);
    const QString& w = m_exchange.returnWarehouse;
    Currency q = line.base.q;
    // For goods not kept in stock, cost and remaining quantity stay at zero and no stock row is
    // touched, yet the movement is still written.
    Currency costPerBase;
    Currency after;
    if (goods.keptInStock) {
        const docs::StockRow row = ReadStock(line.P_ID, w);
        // What the stock row moves by (a split-off line: on the grid of its split-off units).
        q = line.base.MovedOn(row.exists ? row.Part_SL : Currency(), true);
        // Without a stock row the cost has to be found and a row inserted. An existing row keeps
        // its own cost and only gains quantity.
        if (!row.exists) {
            costPerBase = NewStockRowCost(line, w);
            InsertStock(w, line.P_ID, q, costPerBase);
            after = q;
        } else {
            costPerBase = row.Part_CB;
            UpdateStock(w, line.P_ID, q, costPerBase);
            after = row.Part_SL + q;
        }
    }
    const Currency costPerLine = line.base.PerLineUnit(costPerBase);
    docs::Movement m;
    m.Zt = int(StockMovementKind::SalesReturn);
    m.Ztsm = Ztsm::ExchangeBack;
    m.P_ID = line.P_ID;
    m.Dj = line.dj;
    // The movement carries the return as negative again, so a line of 3 is written as -3, which is
    // how the sales queries tell it from a sale.
    m.Sl = -line.sl;
    m.Cb = costPerLine;
    m.W_Name = w;
    m.DW_Name = m_exchange.customerName;
    m.bz = line.bz;
    m.Settlement = m_exchange.settlement;
    m.DW_ID = m_exchange.customerId;
    m.Personnel_Name = m_exchange.employee;
    m.KC_sl = after;
    m.InvoiceNO = QStringLiteral("");
    m.T_P_Unit = line.T_P_Unit;
    m.T_P_Tm = line.T_P_Tm;
    m.Useful_Life = line.Useful_Life;
    // A new lot of its own; the lot the goods were once sold from is not touched.
    m.T_SL = q;
    m.Unit_SL = -q;
    m.T_DJ = line.base.T_DJ;
    // Negative, so the commission on returned goods is taken off again.
    m.tcje = -LineCommission(goods, line, costPerBase, costPerLine);
    m.dzl = line.dzl;
    m.SC_Date = line.SC_Date;
    m.ph = line.ph;
    m.U_Name = m_exchange.userName;
    m.Chain_ID = m_exchange.chainId;
    InsertMovement(m);
}

void ExchangePosting::WriteHeader()
{
    // Both sides share this one header, built from the exchange sheet instead of the sale part.
    docs::SaveCK(ExchangeHeader(m_exchange, DateTime()));
}

} // namespace exchange
