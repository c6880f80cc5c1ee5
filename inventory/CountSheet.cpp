/*
 * Builds the lines of a warehouse's stocktaking sheet from its stock, shows and edits them through
 * a table model, and stores them in StockPD. New lines come from two queries that divide the goods
 * between them, saved ones from StockPD; both go into the model, which the proxy views filter.
 * Entering a count reads the book figure again in the model's warehouse, so the warehouse must be
 * set before counts are entered. Saving replaces the sheet's open rows in one transaction. Rows
 * with PDZT 0 are open; the others are posted, and saving and deleting leave them alone.
 */
#include "inventory/CountSheet.h"

#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/CommitOutcome.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/stock/StockLots.h"
#include "platform/DataRoles.h"
#include "platform/TypedNumber.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>

namespace inventory {

namespace {

// Turns a null string into an empty, non-null one and passes other text through. It is applied
// both to texts bound for StockPD and to texts read back from it, so the two directions agree on
// "" for no text.
QString Text(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// The operator of a filter as SQL: only the listed ones pass.
QString CheckedOperator(const QString& op)
{
    // An operator cannot be bound as a parameter, so it is spliced into the statement text, and
    // this list check decides what may get there. Spaces around it are dropped first: " >= "
    // passes as ">=", while "like" throws.
    const QString t = op.trimmed();
    if (CountFilterOperators().contains(t)) return t;
    throw EDatabaseError(QStringLiteral("比较方式[%1]无效！").arg(op));
}

// Begins with a space because it is appended straight after a comma, and expects PartBasic as g
// and Part_Class as c. GoodsColumns finds the columns by these names, so a rename has to be made
// in both places, and in OpenCountSheet, which writes its own list.
const char* const kGoodsColumns = " g.P_Name, g.P_Unit, c.NoteName, g.P_NameShort, g.P_Tm, g.P_Address";

// The goods columns of a statement, found once for all its rows.
struct GoodsColumns {
    // Looks the positions up by name, so the query must be open already and must return all six
    // columns.
    explicit GoodsColumns(const TMyADOQuery& q)
        : name(q.FieldIndex("P_Name")), unit(q.FieldIndex("P_Unit")), kind(q.FieldIndex("NoteName")),
          shortName(q.FieldIndex("P_NameShort")), barcode(q.FieldIndex("P_Tm")), maker(q.FieldIndex("P_Address"))
    {
    }
    // The positions hold for the statement they were looked up in; another statement needs its own
    // GoodsColumns.
    int name, unit, kind, shortName, barcode, maker;
};

// A text column of the query's current row, read where the query keeps it ("" when NULL).
QString TextAt(const TMyADOQuery& q, int column)
{
    const QVariant& v = q.RawValue(q.CurrentRawRow(), column);
    return v.isNull() ? QStringLiteral("") : v.toString();
}

// Fills the six descriptive fields from the query's current row. Quantities, cost, batch, expiry
// and lot id are left to the caller, because they come from different columns for stock rows, lots
// and saved rows.
void FillGoods(CountLine& l, const TMyADOQuery& q, const GoodsColumns& c)
{
    l.spmc = TextAt(q, c.name);
    l.dw = TextAt(q, c.unit);
    l.lx = TextAt(q, c.kind);
    l.jm = TextAt(q, c.shortName);
    l.tm = TextAt(q, c.barcode);
    l.sccs = TextAt(q, c.maker);
}

// Goods `g` counted lot by lot: goods kept by batch, and goods with a shelf life costed first in,
// first out, whose lots carry their stock. Binds :fifo. The conditions are written on the columns
// themselves, not through coalesce(), so that the server estimates from its statistics how many
// goods pass: a warehouse's sheet is then read from its stock rows, not by looking every goods of
// the shop up in the stock.
QString LotsCarryStockSql()
{
    // The outer parentheses matter, since the text is appended after an "and". For example, goods
    // with PH_YN 0 and a shelf life of 365 pass when costed :fifo, and are left to the stock-row
    // query when costed otherwise.
    return QStringLiteral("(g.PH_YN = 1 or (g.P_Useful_Life <> 0 and g.P_Costing = :fifo))");
}

// Every other goods is counted as one line against its stock row, whatever its lots hold (a sale of
// goods costed otherwise takes no lot); a goods without a costing method is one of them. Binds :fifo.
QString CountedByStockRowSql()
{
    // The exact opposite of LotsCarryStockSql(), with the NULL cases spelled out because a
    // comparison with NULL is not true. The two must change together: an overlap would count goods
    // twice, a gap would leave goods off the sheet.
    return QStringLiteral("(g.PH_YN <> 1 or g.PH_YN is null)"
                          " and (g.P_Useful_Life = 0 or g.P_Useful_Life is null or coalesce(g.P_Costing, '') <> :fifo)");
}

// Goods kept in stock (the others, services and the like, are not counted).
const char* const kKeptInStock = "(g.Kc_SP = 0 or g.Kc_SP is null)";

// The lots as `m`, each with its price per base unit (lp), for a lot line's statement.
QString LotsWithPriceSql()
{
    // The price expression is worked out inside the subquery, where StockChange is the only table
    // in reach, so its column names cannot clash with those of the tables joined outside.
    return QStringLiteral("(select StockChange.*, %1 as lp from StockChange) m").arg(StockLots::LotPriceSql());
}

// What a lot line of the lot `m` of goods `g` is worth per unit, its stock row in that warehouse
// being `s` (left joined): goods costed first in, first out by their lots, at the lot's price;
// every other goods at the stock's cost, whichever lot a count takes or gives (the lot's price where
// no stock row is left). Binds :fifo.
QString LotLineCostSql()
{
    // Testing s.P_ID asks whether the left join found a stock row at all; a row that is there with
    // a NULL Part_CB still gives NULL. With a lot price of 8 and a stock cost of 9.5, goods costed
    // :fifo get 8, others 9.5, and others without a stock row 8.
    return QStringLiteral("(case when g.P_Costing = :fifo or s.P_ID is null then m.lp else s.Part_CB end)");
}

} // namespace

// Has to run after every change to pdsl, kcsl or dj, as nothing else keeps the differences in
// step. Book 10, count 8 and cost 2.5 give yksl -2 and ykje -5; a surplus is positive.
void CountLine::Recompute()
{
    yksl = pdsl - kcsl;
    ykje = yksl * dj;
}

QString NegativeCountMessage()
{
    return QStringLiteral("盘点数量不能小于0！");
}

// Assigns to the line only after the query has opened, so a database error thrown by Open() leaves
// the line as it was.
void ReadBook(CountLine& line, const QString& wName)
{
    TMyADOQuery q;
    if (line.IsLotLine()) {
        // The lot must match by id, goods and warehouse and still be of a listed movement kind;
        // otherwise no row comes back and the lot counts as gone. PartBasic is joined for the
        // costing method, Stock for the cost of goods not costed by lot.
        q.SQL.Add(QStringLiteral("select m.T_SL as sl, %1 as cb from %2 join PartBasic g on g.P_ID = m.P_ID"
                                 " left join Stock s on s.P_ID = m.P_ID and s.W_Name = m.W_Name"
                                 " where m.Auto_ID = :id and m.P_ID = :p and m.W_Name = :w and m.Zt in (%3)")
                      .arg(LotLineCostSql(), LotsWithPriceSql(), LotMovementKindsSql()));
        q.Param(QStringLiteral("id"), line.t_id);
        // Bound in this branch only: the goods statement below has no :fifo.
        q.Param(QStringLiteral("fifo"), kCostingFifo);
    } else {
        q.SQL.Add(QStringLiteral("select Part_SL as sl, Part_CB as cb from Stock where P_ID = :p and W_Name = :w"));
    }
    q.Param(QStringLiteral("p"), line.spid).Param(QStringLiteral("w"), wName);
    q.Open();
    if (q.IsEmpty()) {
        // Only the quantity is cleared. With an old cost of 4, a count of 5 then shows a surplus
        // of 5 worth 20.
        line.kcsl = Currency();
    } else {
        line.kcsl = q.FieldByName("sl").AsCurrency();
        // A NULL cost is not taken as zero; the line keeps the cost it had.
        if (!q.FieldByName("cb").IsNull()) line.dj = q.FieldByName("cb").AsCurrency();
    }
    line.Recompute();
}

// ---- CountLinesModel

QString CountLinesModel::FieldName(int field)
{
    // Indexed by the Field enum, so the order must follow it exactly, as must the captions in
    // headerData().
    static const char* const names[] = {"spid", "spmc", "dw",  "lx", "kcsl", "dj", "kcze", "pdsl", "yksl",
                                        "ykje", "ph",   "zt",  "jm", "tm",   "yxq", "t_id", "sccs"};
    if (field < 0 || field >= FieldCount) return QString();
    return QString::fromLatin1(names[field]);
}

// Ignores case. An empty name matches no field and gives -1.
int CountLinesModel::FieldOf(const QString& name)
{
    for (int f = 0; f < FieldCount; ++f)
        if (FieldName(f).compare(name, Qt::CaseInsensitive) == 0) return f;
    return -1;
}

CountLinesModel::CountLinesModel(QObject* parent) : QAbstractTableModel(parent) {}

// The reset makes attached views rebuild their row mapping, and row numbers kept from before no
// longer apply. The warehouse is not touched: it must be set to match the new lines, or the next
// SetCount reads the book of another warehouse.
void CountLinesModel::SetLines(QList<CountLine> lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

std::optional<Currency> CountTyped(const QString& text)
{
    // Only exactness and the empty case are set here; a count below zero is turned down by
    // SetCount.
    TypedNumber::Rule rule;
    rule.exact = true;
    rule.emptyIsZero = true;
    return TypedNumber::Read(text, rule);
}

// 1.2340 equals itself rounded to three decimals and is shown with three; 1.2345 does not and is
// shown with four, so no digit of a count is hidden.
QString CountText(Currency qty)
{
    return qty.Rounded(3) == qty ? qty.ToString(3) : qty.ToString(4);
}

// Works on a copy and writes it back at the end, so an EDatabaseError from ReadBook leaves the
// model's line unchanged. A row outside the list changes nothing and also returns "".
QString CountLinesModel::SetCount(int row, Currency qty)
{
    if (row < 0 || row >= m_lines.size()) return QString();
    if (qty < Currency()) return NegativeCountMessage();
    CountLine l = m_lines[row];
    ReadBook(l, m_wName);
    l.pdsl = qty;
    l.zt = true;
    // Needed again although ReadBook recomputes, because that ran with the previous pdsl. If the
    // book was 10 when the sheet was built and is 7 now, a count of 6 gives -1, not -4.
    l.Recompute();
    m_lines[row] = l;
    // The whole row is announced because book, cost, differences and the counted flag may all have
    // changed. The views filter on that flag, so this is also what moves the line from the
    // uncounted view to the counted one.
    emit dataChanged(index(row, 0), index(row, FieldCount - 1));
    return QString();
}

// Compares exactly, case included. Without a batch, any line of the goods matches, so goods with
// several lots give their first one; an empty batch that is given matches only lines whose ph is
// empty.
int CountLinesModel::Find(const QString& code, const std::optional<QString>& batch) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].spid != code) continue;
        if (batch && m_lines[i].ph != *batch) continue;
        return i;
    }
    return -1;
}

// A table has no child rows, so a valid parent gives 0.
int CountLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int CountLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FieldCount;
}

QVariant CountLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size()) return {};
    const CountLine& l = m_lines[index.row()];
    // The difference columns are tested first, both by the sign of yksl. An uncounted line with a
    // shortage is therefore red in those two columns and blue in the others; a zero difference
    // falls through to the counted test.
    if (role == Qt::ForegroundRole) {
        // Uncounted lines blue; differences red below zero, blue above.
        if (index.column() == yksl || index.column() == ykje) {
            if (l.yksl < Currency()) return QBrush(QColor(Qt::red));
            if (l.yksl > Currency()) return QBrush(QColor(Qt::blue));
        }
        if (!l.zt) return QBrush(QColor(Qt::blue));
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
        case kcsl: case dj: case kcze: case pdsl: case yksl: case ykje: case t_id:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
        }
    }
    // Display text is cut to two or three decimals, and summing it would drift: a dj of 1.2345 is
    // shown with two decimals but handed over here with all four.
    if (role == ExactValueRole) {
        // Quantities and money as exact text, for the grid's sums.
        switch (index.column()) {
        case kcsl: return l.kcsl.ToString(4);
        case dj: return l.dj.ToString(4);
        case kcze: return l.kcze.ToString(4);
        case pdsl: return l.pdsl.ToString(4);
        case yksl: return l.yksl.ToString(4);
        case ykje: return l.ykje.ToString(4);
        default: break;
        }
        // The remaining columns have no exact form and are answered below with their edit value.
        role = Qt::EditRole;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    // Editing gets a number, display gets formatted text. setData() accepts the number back for
    // pdsl.
    const bool edit = role == Qt::EditRole;
    switch (index.column()) {
    case spid: return l.spid;
    case spmc: return l.spmc;
    case dw: return l.dw;
    case lx: return l.lx;
    case kcsl: return edit ? QVariant(l.kcsl.ToDouble()) : QVariant(l.kcsl.ToString(3));
    case dj: return edit ? QVariant(l.dj.ToDouble()) : QVariant(l.dj.ToString(2));
    case kcze: return edit ? QVariant(l.kcze.ToDouble()) : QVariant(l.kcze.ToString(2));
    case pdsl: return edit ? QVariant(l.pdsl.ToDouble()) : QVariant(l.pdsl.ToString(3));
    case yksl: return edit ? QVariant(l.yksl.ToDouble()) : QVariant(l.yksl.ToString(3));
    case ykje: return edit ? QVariant(l.ykje.ToDouble()) : QVariant(l.ykje.ToString(2));
    case ph: return l.ph;
    case zt: return l.zt;
    case jm: return l.jm;
    case tm: return l.tm;
    case yxq: return l.yxq;
    case t_id: return l.t_id;
    case sccs: return l.sccs;
    default: return {};
    }
}

QVariant CountLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Answered before the range check below, which it does not need: FieldName() returns a null
    // string for a section out of range.
    if (orientation == Qt::Horizontal && role == FieldNameRole) return FieldName(section);
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    // In the order of the Field enum, like the names in FieldName().
    static const char* const captions[] = {"商品编码", "商品名称", "单位", "类型", "库存数量", "单价",
                                           "库存金额", "盘点数量", "盈亏数量", "盈亏金额", "批号", "已盘",
                                           "简码",     "条码",     "有效期", "批次",   "产地"};
    if (section < 0 || section >= FieldCount) return {};
    return QString::fromUtf8(captions[section]);
}

// These three columns must stay the ones setData() handles; it refuses any other.
Qt::ItemFlags CountLinesModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && (index.column() == pdsl || index.column() == sccs || index.column() == yxq))
        f |= Qt::ItemIsEditable;
    return f;
}

// Clears the old refusal first, so LastRefusal() speaks of this call only. An edit that does not
// apply (bad index, other role, other column) returns false with no message.
bool CountLinesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    m_refusal.clear();
    if (!index.isValid() || role != Qt::EditRole || index.row() >= m_lines.size()) return false;
    switch (index.column()) {
    // A double is first brought to four decimals through Currency, then read as text, so numbers
    // and typed text pass the same rule.
    case pdsl: {
        // The grid hands the number it read (a quantity cell keeps every decimal or refuses); text is
        // read here.
        const std::optional<Currency> q = value.typeId() == QMetaType::Double
                                              ? CountTyped(Currency::FromDouble(value.toDouble()).ToString(4))
                                              : CountTyped(value.toString());
        if (!q) {
            m_refusal = TypedNumber::InvalidMessage();
            return false;
        }
        // A database error becomes a refusal text here, because exceptions must not travel up
        // through the Qt view code that calls setData().
        try {
            m_refusal = SetCount(index.row(), *q);
        } catch (const EDatabaseError& e) {
            m_refusal = e.Message();
        }
        // SetCount has already announced the row. The row number was checked above, so an empty
        // refusal does mean that the count was taken.
        return m_refusal.isEmpty();
    }
    // An edited producer lives in this list only: Save_PD writes no such column, and a reopened
    // sheet takes it from PartBasic. An edited expiry text is saved as Useful_Life. Neither edit
    // marks the line as counted.
    case sccs:
        m_lines[index.row()].sccs = value.toString();
        break;
    case yxq:
        m_lines[index.row()].yxq = value.toString();
        break;
    default:
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

// ---- CountLinesView

CountLinesView::CountLinesView(Show show, QObject* parent) : QSortFilterProxyModel(parent), m_show(show) {}

// Filters every row again at once. The text is used as given, spaces included.
void CountLinesView::SetSearch(const QString& text)
{
    m_search = text;
    invalidateFilter();
}

bool CountLinesView::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    // With no source, or a source of another type, the view stays empty.
    const auto* m = qobject_cast<const CountLinesModel*>(sourceModel());
    if (!m || sourceRow >= m->Count()) return false;
    const CountLine& l = m->Line(sourceRow);
    if (m_show == Show::Uncounted && l.zt) return false;
    if (m_show == Show::Counted && !l.zt) return false;
    if (m_search.isEmpty()) return true;
    // Only the short code is compared in upper case, so typing "am" finds a jm of "AMXL"; the
    // other fields must match in the case typed.
    return l.spid.contains(m_search) || l.spmc.contains(m_search) || l.tm.contains(m_search) ||
           l.ph.contains(m_search) || l.jm.contains(m_search.toUpper());
}

// ---- Building

QStringList CountFilterOperators()
{
    return {QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"),
            QStringLiteral("<>"), QStringLiteral(">="), QStringLiteral("<=")};
}

// Goods lines come first, ordered by goods, then lot lines. Both queries run through the same
// filters, and any database error ends the build without a partial list.
QList<CountLine> BuildCountLines(const CountFilter& f)
{
    // The root category means no restriction. Any other is compared for equality with the goods'
    // own category.
    const bool byCategory = !f.category.isEmpty() && f.category != kRootCategory;
    // Appends conditions to a statement that already has its "where", so it must be called after
    // that and before "order by". The column names are passed in because a goods line is judged by
    // its stock row and a lot line by its lot.
    auto filters = [&](TMyADOQuery& q, const QString& qtyColumn, const QString& costColumn) {
        if (byCategory) {
            q.SQL.Add(QStringLiteral(" and g.P_Specifications = :cat"));
            q.Param(QStringLiteral("cat"), f.category);
        }
        if (f.quantityOp) {
            q.SQL.Add(QStringLiteral(" and %1 %2 :qty").arg(qtyColumn, CheckedOperator(*f.quantityOp)));
            q.Param(QStringLiteral("qty"), f.quantity);
        }
        if (f.costOp) {
            q.SQL.Add(QStringLiteral(" and %1 %2 :cost").arg(costColumn, CheckedOperator(*f.costOp)));
            q.Param(QStringLiteral("cost"), f.cost);
        }
    };

    QList<CountLine> out;
    {
        TMyADOQuery goods;
        // The inner join drops stock rows whose goods are not in PartBasic; the left join keeps
        // goods without a category.
        goods.SQL.Add(QStringLiteral("select s.P_ID, s.Part_SL, s.Part_CB,") + QLatin1String(kGoodsColumns) +
                      QStringLiteral(" from Stock s join PartBasic g on g.P_ID = s.P_ID"
                                     " left join Part_Class c on c.Child_Num = g.P_Specifications"
                                     " where s.W_Name = :w and %1 and %2")
                          .arg(QLatin1String(kKeptInStock), CountedByStockRowSql()));
        goods.Param(QStringLiteral("w"), f.W_Name);
        goods.Param(QStringLiteral("fifo"), kCostingFifo);
        filters(goods, QStringLiteral("s.Part_SL"), QStringLiteral("s.Part_CB"));
        goods.SQL.Add(QStringLiteral(" order by s.P_ID"));
        goods.Open();
        out.reserve(goods.RecordCount());
        // Fields by position, found once: a warehouse has tens of thousands of lines, each filled
        // where it stays.
        const GoodsColumns gc(goods);
        const int gId = goods.FieldIndex("P_ID"), gSl = goods.FieldIndex("Part_SL"), gCb = goods.FieldIndex("Part_CB");
        for (goods.First(); !goods.Eof(); goods.Next()) {
            CountLine& l = out.emplaceBack();
            l.spid = TextAt(goods, gId);
            FillGoods(l, goods, gc);
            l.kcsl = goods.Fields(gSl).AsCurrency();
            l.dj = goods.Fields(gCb).AsCurrency();
            // With a book of 12, countAsBook starts the line at a difference of 0, and otherwise
            // at -12 until it is counted. Either way zt stays false.
            l.pdsl = f.countAsBook ? l.kcsl : Currency();
            l.Recompute();
        }
    } // the goods rows go before the lots are read

    // Lots above and below zero: each side is read through its own index of the open lots. The
    // list grows in place for them (its lines move as plain memory).
    const QString kinds = LotMovementKindsSql();
    TMyADOQuery lots;
    // This piece has its own arg() call: %4 is its only marker, so the cost goes there. The piece
    // after the goods columns has its markers filled by a separate call.
    lots.SQL.Add(QStringLiteral("select m.Auto_ID, m.P_ID, m.T_SL, %4 as Cb, m.ph, m.Useful_Life,").arg(LotLineCostSql()) +
                 QLatin1String(kGoodsColumns) +
                 QStringLiteral(" from %4 join PartBasic g on g.P_ID = m.P_ID"
                                " left join Part_Class c on c.Child_Num = g.P_Specifications"
                                " left join Stock s on s.P_ID = m.P_ID and s.W_Name = m.W_Name"
                                " where m.W_Name = :w and ((m.T_SL > 0 and m.Zt in (%1)) or (m.T_SL < 0 and m.Zt in (%1)))"
                                " and %2 and %3")
                     .arg(kinds, LotsCarryStockSql(), QLatin1String(kKeptInStock), LotsWithPriceSql()));
    lots.Param(QStringLiteral("w"), f.W_Name);
    lots.Param(QStringLiteral("fifo"), kCostingFifo);
    // The cost expression is repeated in full because a "where" cannot refer to the select alias
    // Cb. It brings in :fifo again, which is bound above.
    filters(lots, QStringLiteral("m.T_SL"), LotLineCostSql());
    // Keeps the lots of one goods together in order of their id, so Find() without a batch gives
    // the lot with the lowest id.
    lots.SQL.Add(QStringLiteral(" order by m.P_ID, m.Auto_ID"));
    lots.Open();
    const GoodsColumns lc(lots);
    const int lId = lots.FieldIndex("P_ID"), lSl = lots.FieldIndex("T_SL"), lCb = lots.FieldIndex("Cb"),
              lPh = lots.FieldIndex("ph"), lLife = lots.FieldIndex("Useful_Life"), lLot = lots.FieldIndex("Auto_ID");
    for (lots.First(); !lots.Eof(); lots.Next()) {
        CountLine& l = out.emplaceBack();
        l.spid = TextAt(lots, lId);
        FillGoods(l, lots, lc);
        l.kcsl = lots.Fields(lSl).AsCurrency();
        l.dj = lots.Fields(lCb).AsCurrency();
        l.ph = TextAt(lots, lPh);
        l.yxq = TextAt(lots, lLife);
        // A non-zero id is what makes this a lot line, and so what sends ReadBook to the lot
        // instead of the stock row.
        l.t_id = lots.Fields(lLot).AsInteger();
        l.pdsl = f.countAsBook ? l.kcsl : Currency();
        l.Recompute();
    }
    return out;
}

// ---- Store

void Save_PD(const CountHeader& h, const CountLine& l, int pdzt, const QString& dateTime)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral(
        "insert into StockPD (PD_ID, W_Name, P_ID, P_Name, P_Unit, P_Type, Part_SL, Part_CB, PD_SL, PDZT, Date_Time,"
        " Personnel_Name, U_Name, Chain_ID, ph, zt, Useful_Life, t_id)"
        " values (:id, :w, :p, :n, :u, '', :sl, :cb, :pd, :zt, :dt, :h, :un, :chain, :ph, :counted, :yxq, :tid)"));
    q.Param(QStringLiteral("id"), h.pd_id)
        .Param(QStringLiteral("w"), h.W_Name)
        .Param(QStringLiteral("p"), l.spid)
        .Param(QStringLiteral("n"), Text(l.spmc))
        .Param(QStringLiteral("u"), Text(l.dw))
        .Param(QStringLiteral("sl"), l.kcsl)
        .Param(QStringLiteral("cb"), l.dj)
        .Param(QStringLiteral("pd"), l.pdsl)
        .Param(QStringLiteral("zt"), pdzt)
        .Param(QStringLiteral("dt"), dateTime)
        .Param(QStringLiteral("h"), Text(h.handler))
        .Param(QStringLiteral("un"), Text(CurrentUserName))
        .Param(QStringLiteral("chain"), Text(CurrentChainID))
        .Param(QStringLiteral("ph"), Text(l.ph))
        .Param(QStringLiteral("counted"), l.zt ? 1 : 0)
        .Param(QStringLiteral("yxq"), Text(l.yxq))
        .Param(QStringLiteral("tid"), l.t_id);
    q.ExecSQL();
}

void SaveCountSheet(const CountHeader& h, const QList<CountLine>& lines, const QDateTime& now)
{
    // Taken once for all rows. The sheet list selects distinct PD_ID and Date_Time, so rows with
    // different times would show one sheet several times.
    const QString dt = (now.isValid() ? now : QDateTime::currentDateTime()).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    RmoHelper->BeginTrans();
    // Only the outermost transaction names the commit; inside a caller's transaction the caller's
    // subject stands.
    if (RmoHelper->Level() == 1) SetCommitSubject(QStringLiteral("盘点单 %1").arg(h.pd_id));
    try {
        TMyADOQuery posted;
        // Checked before anything is deleted: one posted row is enough to refuse the whole sheet.
        posted.SQL.Add(QStringLiteral("select 1 from StockPD where PD_ID = :id and PDZT <> 0 limit 1"));
        posted.Param(QStringLiteral("id"), h.pd_id);
        posted.Open();
        if (!posted.IsEmpty())
            throw EDatabaseError(QStringLiteral("盘点单[%1]已经修正过库存，不能再保存！").arg(h.pd_id));
        TMyADOQuery del;
        // After this, an empty line list leaves the sheet with no saved rows, and it disappears
        // from the list.
        del.SQL.Add(QStringLiteral("delete from StockPD where PD_ID = :id and PDZT = 0"));
        del.Param(QStringLiteral("id"), h.pd_id);
        del.ExecSQL();
        for (const CountLine& l : lines)
            Save_PD(h, l, 0, dt);
        RmoHelper->CommitTrans();
    } catch (...) {
        // A failing rollback is swallowed so that the "throw" below passes on the first error, the
        // one that explains why the save failed.
        try {
            RmoHelper->RollbackTrans();
        } catch (...) {
        }
        throw;
    }
}

// Reuses the caller's query, so its old statement is closed and cleared first. It is left open for
// the caller to walk through or show.
void OpenCountSheetList(TMyADOQuery& q, const SavedSheetFilter& f)
{
    q.Close();
    q.SQL.Clear();
    // Rows with a NULL chain count as belonging to the empty chain.
    q.SQL.Add(QStringLiteral("select distinct PD_ID, Date_Time, W_Name, U_Name, Personnel_Name from StockPD"
                             " where PDZT = 0 and coalesce(Chain_ID, '') = :chain"));
    q.Param(QStringLiteral("chain"), Text(CurrentChainID));
    if (!f.W_Name.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and W_Name = :w"));
        q.Param(QStringLiteral("w"), f.W_Name);
    }
    if (!f.U_Name.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and U_Name = :u"));
        q.Param(QStringLiteral("u"), f.U_Name);
    }
    // One day alone sets no limit. The upper bound is exclusive and comes from f_NextDay, because
    // a saved text with a time sorts after the bare day and would miss a "<=" on the last day.
    if (f.from && f.to) {
        q.SQL.Add(QStringLiteral(" and Date_Time >= :first and Date_Time < f_NextDay(:last)"));
        q.Param(QStringLiteral("first"), f.from->toString(QStringLiteral("yyyy-MM-dd")))
            .Param(QStringLiteral("last"), f.to->toString(QStringLiteral("yyyy-MM-dd")));
    }
    q.SQL.Add(QStringLiteral(" order by Date_Time desc, PD_ID desc"));
    q.Open();
}

// Expects the columns selected by OpenCountSheetList and a query standing on a row.
SavedSheet SavedSheetAt(const TMyADOQuery& q)
{
    return SavedSheet{Text(q.FieldByName("PD_ID").AsString()), Text(q.FieldByName("Date_Time").AsString()),
                      Text(q.FieldByName("W_Name").AsString()), Text(q.FieldByName("U_Name").AsString()),
                      Text(q.FieldByName("Personnel_Name").AsString())};
}

QList<SavedSheet> ListCountSheets(const SavedSheetFilter& f)
{
    TMyADOQuery q;
    OpenCountSheetList(q, f);
    QList<SavedSheet> out;
    for (q.First(); !q.Eof(); q.Next())
        out << SavedSheetAt(q);
    return out;
}

QList<CountLine> OpenCountSheet(const SavedSheet& sheet)
{
    // Uncounted lines read their book again in the same statement: a goods line from Stock, a lot
    // line from its lot (0 when the lot is gone).
    TMyADOQuery q;
    // The tests on t_id stand in the join conditions, not in the "where": each line looks in
    // either Stock or StockChange, and one that finds nothing there still comes back. Name and
    // unit come from PartBasic, with the saved text for goods no longer in it. Ordering by p.id
    // returns the lines in the order they were saved.
    q.SQL.Add(QStringLiteral(
        "select p.P_ID, coalesce(g.P_Name, p.P_Name) as P_Name, coalesce(g.P_Unit, p.P_Unit) as P_Unit, c.NoteName,"
        " g.P_NameShort, g.P_Tm, g.P_Address, p.Part_SL, p.Part_CB, p.PD_SL, p.ph, p.Useful_Life,"
        " coalesce(p.zt, 0) as zt, coalesce(p.t_id, 0) as t_id,"
        " case when coalesce(p.t_id, 0) = 0 then coalesce(s.Part_SL, 0) else coalesce(l.T_SL, 0) end as book_sl,"
        " case when coalesce(p.t_id, 0) = 0 then s.Part_CB else l.Cb end as book_cb"
        " from StockPD p left join PartBasic g on g.P_ID = p.P_ID"
        " left join Part_Class c on c.Child_Num = g.P_Specifications"
        " left join Stock s on coalesce(p.t_id, 0) = 0 and s.W_Name = p.W_Name and s.P_ID = p.P_ID"
        " left join StockChange l on coalesce(p.t_id, 0) <> 0 and l.Auto_ID = p.t_id and l.P_ID = p.P_ID"
        "  and l.W_Name = p.W_Name and l.Zt in (%1)"
        " where p.PD_ID = :id and p.PDZT = 0 order by p.id")
                  .arg(LotMovementKindsSql()));
    q.Param(QStringLiteral("id"), sheet.pd_id);
    q.Open();
    QList<CountLine> out;
    out.reserve(q.RecordCount());
    const GoodsColumns gc(q);
    for (q.First(); !q.Eof(); q.Next()) {
        CountLine l;
        l.spid = Text(q.FieldByName("P_ID").AsString());
        FillGoods(l, q, gc);
        l.kcsl = q.FieldByName("Part_SL").AsCurrency();
        l.dj = q.FieldByName("Part_CB").AsCurrency();
        l.pdsl = q.FieldByName("PD_SL").AsCurrency();
        l.ph = Text(q.FieldByName("ph").AsString());
        l.yxq = Text(q.FieldByName("Useful_Life").AsString());
        l.zt = q.FieldByName("zt").AsInteger() != 0;
        l.t_id = q.FieldByName("t_id").AsInteger();
        if (!l.zt) {
            l.kcsl = q.FieldByName("book_sl").AsCurrency();
            // As in ReadBook, a missing cost leaves the line with the one it was saved with.
            if (!q.FieldByName("book_cb").IsNull()) l.dj = q.FieldByName("book_cb").AsCurrency();
        }
        // StockPD holds no differences, so they are worked out for counted and uncounted lines
        // alike.
        l.Recompute();
        out << std::move(l);
    }
    return out;
}

// A number without open rows deletes nothing and raises no error.
void DeleteCountSheet(const QString& pdId)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("delete from StockPD where PD_ID = :id and PDZT = 0"));
    q.Param(QStringLiteral("id"), pdId);
    q.ExecSQL();
}

// The casts give :w and :u a type for the comparison with '', and coalesce lets NULL mean "all" as
// '' does. Names and units are those saved with the row, not today's. The differences follow
// CountLine::Recompute, with the amounts rounded to four decimals: Part_SL 10, PD_SL 8 and Part_CB
// 2.5 give -2 and -5.
QString CountHistorySql()
{
    return QStringLiteral(
        "select Date_Time, W_Name, P_ID, P_Name, P_Unit, ph, Useful_Life, Part_SL, Part_CB,"
        " round(Part_SL * Part_CB, 4) as Part_ZJE, PD_SL, PD_SL - Part_SL as YK_sl,"
        " round((PD_SL - Part_SL) * Part_CB, 4) as YK_je, U_Name"
        " from StockPD where PDZT <> 0 and Date_Time >= :first and Date_Time < f_NextDay(:last)"
        " and (coalesce(cast(:w as varchar), '') = '' or W_Name = :w)"
        " and (coalesce(cast(:u as varchar), '') = '' or U_Name = :u)"
        " and coalesce(Chain_ID, '') = :chain"
        " order by Date_Time, PD_ID, id");
}

} // namespace inventory
