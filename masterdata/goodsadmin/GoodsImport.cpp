#include "masterdata/goodsadmin/GoodsImport.h"
#include "platform/CodeText.h"

#include "core/db/TMyADOQuery.h"
#include "core/util/ShortCode.h"
#include "masterdata/goods/GoodsRecord.h"
#include "masterdata/goodsadmin/OpeningStock.h"
#include "platform/ServerMessage.h"

#include <QHash>
#include <cmath>

namespace GoodsImport {

namespace {

const QString kTopCategory = QStringLiteral("00000001");
const QString kName = QStringLiteral("药品名称");
const QString kUnit = QStringLiteral("单位");
const QString kCategory = QStringLiteral("药品类型");
const QString kSpec = QStringLiteral("规格");
const QString kForm = QStringLiteral("剂型");
const QString kBarcode = QStringLiteral("条码");
const QString kCosting = QStringLiteral("成本模式");
const QString kCost = QStringLiteral("成本均价");

// Shelf life of an imported goods: three years, as the editor shows it for a new goods.
constexpr int kShelfLifeYears = 3;

// The category code of a category name, looked up once per name and import.
class Categories {
public:
    QString CodeOf(const QString& name)
    {
        auto it = m_codes.constFind(name);
        if (it != m_codes.constEnd()) return *it;
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("select Child_Num from Part_Class where NoteName=:v0 order by ID limit 1"));
        q.Param(QStringLiteral("v0"), name);
        q.Open();
        const QString code = q.IsEmpty() ? kTopCategory : q.Fields(0).AsString().trimmed();
        m_codes.insert(name, code);
        return code;
    }

private:
    QHash<QString, QString> m_codes;
};

// A failed row: the reason in the program's words, naming the row.
[[noreturn]] void Fail(int row, const QString& reason)
{
    throw EDatabaseError(QStringLiteral("第%1行：").arg(row) + reason);
}

// A mapped cell that holds no value the program can read (a formula whose result the file does not
// hold) fails its row, naming the row and the field, before anything of the row is read.
void CheckReadable(const Sheet& sheet, const ExcelColumnMapping& m, int row)
{
    for (const QString& field : FieldCaptions())
        if (m.IsMapped(field) && m.At(sheet, row, field).type == Sheet::CellType::NoValue)
            throw EDatabaseError(Sheet::NoValueRefusal(row, field));
}

// A figure of the row exactly as the cell holds it: more than four decimals is refused, never
// rounded. A number cell holds a binary value, kept and shown by the spreadsheet to fifteen
// significant digits (a formula's 8.8 may be written into the file as 8.8000000000000007): it is
// read at those digits, so that only a figure finer than four decimals is refused.
Sheet::Figure ExactFigure(const Sheet& sheet, const ExcelColumnMapping& m, int row, const QString& caption,
                          TypedNumber::Rule rule)
{
    rule.exact = true;
    Sheet::Figure f = m.Figure(sheet, row, caption, rule);
    if (f.kind != Sheet::Figure::Kind::Refused || f.noValue || !m.IsMapped(caption)) return f;
    const Sheet::Cell& c = m.At(sheet, row, caption);
    if (c.type != Sheet::CellType::Number || !std::isfinite(c.number)) return f;
    if (const std::optional<Currency> v = TypedNumber::Read(QString::number(c.number, 'g', 15), rule)) {
        f.kind = Sheet::Figure::Kind::Number;
        f.value = *v;
    }
    return f;
}

// A price cell: its figure exactly as the cell holds it; a word ("面议") or an empty cell is 0; a
// figure no price can hold (1e308, twenty digits, NaN, one below 0, more than four decimals, which
// would be kept rounded) or an error value fails the row, quoting the cell.
Currency Price(const Sheet& sheet, const ExcelColumnMapping& m, int row, const QString& caption)
{
    TypedNumber::Rule notBelowZero;
    notBelowZero.lowest = Currency();
    const Sheet::Figure f = ExactFigure(sheet, m, row, caption, notBelowZero);
    if (f.kind == Sheet::Figure::Kind::Refused) throw EDatabaseError(Sheet::FigureRefusal(row, caption, f));
    return f.kind == Sheet::Figure::Kind::Number ? f.value : Currency();
}

// The text columns of the goods row (and of its opening lot) with the sizes the database gives
// them, read once per import: a longer cell fails its row with a message before anything is
// written, instead of the server's refusal.
class ColumnSizes {
public:
    ColumnSizes()
    {
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("select lower(table_name) || '.' || lower(column_name) as col, character_maximum_length as size"
                                 " from information_schema.columns where table_schema = current_schema()"
                                 " and lower(table_name) in ('partbasic','stockchange') and character_maximum_length is not null"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            m_sizes.insert(q.FieldByName("col").AsString(), q.FieldByName("size").AsInteger());
    }
    // Fails the row when `text` is longer than the column holds.
    void Check(int row, const QString& field, const QString& column, const QString& text) const
    {
        const int size = m_sizes.value(column.toLower(), 0);
        if (size > 0 && text.toUcs4().size() > size)
            Fail(row, QStringLiteral("%1太长，最多%2个字符！").arg(field).arg(size));
    }

private:
    QHash<QString, int> m_sizes;
};

void CheckLengths(const ColumnSizes& sizes, int row, const Goods::GoodsRecord& g, bool withStock)
{
    const std::pair<const QString*, std::pair<QString, const char*>> texts[] = {
        {&g.P_ID, {kCode, "partbasic.p_id"}},
        {&g.P_Name, {kName, "partbasic.p_name"}},
        {&g.P_Unit, {kUnit, "partbasic.p_unit"}},
        {&g.P_Type, {kSpec, "partbasic.p_type"}},
        {&g.P_Brand, {kForm, "partbasic.p_brand"}},
        {&g.P_Tm, {kBarcode, "partbasic.p_tm"}},
        {&g.P_Costing, {kCosting, "partbasic.p_costing"}},
        {&g.P_Address, {QStringLiteral("生产厂商"), "partbasic.p_address"}},
        {&g.P_BZ, {QStringLiteral("备注"), "partbasic.p_bz"}},
        {&g.TY_Name, {QStringLiteral("通用名"), "partbasic.ty_name"}},
        {&g.P_Pzyh, {QStringLiteral("批准文号"), "partbasic.p_pzyh"}},
    };
    for (const auto& [text, what] : texts)
        sizes.Check(row, what.first, QLatin1String(what.second), *text);
    if (withStock) {
        sizes.Check(row, kUnit, QStringLiteral("stockchange.t_p_unit"), g.P_Unit);
        sizes.Check(row, kBarcode, QStringLiteral("stockchange.t_p_tm"), g.P_Tm);
    }
}

Goods::GoodsRecord RowRecord(const Sheet& sheet, const ExcelColumnMapping& m, int row, const QString& code,
                             Categories& categories)
{
    Goods::GoodsRecord g;
    g.P_ID = code;
    g.P_Name = m.Text(sheet, row, kName);
    g.P_NameShort = MakeShortCode(g.P_Name, 0, 50);
    g.P_Unit = m.Text(sheet, row, kUnit);
    g.P_Specifications = m.IsMapped(kCategory) ? categories.CodeOf(m.Text(sheet, row, kCategory))
                                               : kTopCategory;
    g.P_Type = m.Text(sheet, row, kSpec);
    g.P_Brand = m.Text(sheet, row, kForm);
    g.P_Tm = m.Text(sheet, row, kBarcode);
    g.P_Costing = m.IsMapped(kCosting) ? m.Text(sheet, row, kCosting) : Goods::CostingMethods().first();
    g.P_PurchasePrice1 = Price(sheet, m, row, QStringLiteral("计划进价1"));
    g.P_PurchasePrice2 = Price(sheet, m, row, QStringLiteral("计划进价2"));
    g.P_PurchasePrice3 = Price(sheet, m, row, QStringLiteral("计划进价3"));
    g.P_TradePrice1 = Price(sheet, m, row, QStringLiteral("批发价格1"));
    g.P_TradePrice2 = Price(sheet, m, row, QStringLiteral("批发价格2"));
    g.P_TradePrice3 = Price(sheet, m, row, QStringLiteral("批发价格3"));
    g.P_RetailPrice = Price(sheet, m, row, QStringLiteral("零售价格"));
    g.P_MinimumPrice = Price(sheet, m, row, QStringLiteral("最低售价"));
    g.P_Member_Price = Price(sheet, m, row, QStringLiteral("会员售价"));
    g.P_Address = m.Text(sheet, row, QStringLiteral("生产厂商"));
    g.P_BZ = m.Text(sheet, row, QStringLiteral("备注"));
    g.TY_Name = m.Text(sheet, row, QStringLiteral("通用名"));
    g.P_Pzyh = m.Text(sheet, row, QStringLiteral("批准文号"));
    g.P_A_Unit = QString();
    g.Unit_Connec = 1;
    g.P_StockUp = g.P_StockDown = 0;
    g.SetShelfLife(kShelfLifeYears, Goods::ShelfYears);
    g.P_StopUse = false;
    g.tc = Goods::CommissionNone;
    g.PH_YN = true;
    g.Kc_SP = 0;
    return g;
}

void ImportRow(const Sheet& sheet, const ExcelColumnMapping& m, int row, const Goods::GoodsRecord& g,
               const QString& warehouse, const ColumnSizes& sizes)
{
    // The goods row and its opening stock in the one transaction of the goods record's save.
    // An empty quantity cell books no stock; one that holds no figure the program takes (a word,
    // NaN, 1e308), or a negative figure, fails the row as the opening stock entry refuses it.
    // The name is one line of the goods list, the labels and the counter's receipt: a control
    // character (a quoted line break of a .csv) fails the row as it does in a code.
    // Every other text of the row is one line of the goods editor's boxes: the same.
    const std::pair<QString, QString> texts[] = {
        {g.P_ID, kCode},
        {g.P_Tm, kBarcode},
        {g.P_Name, kName},
        {g.P_Unit, kUnit},
        {m.Text(sheet, row, kCategory), kCategory},
        {g.P_Type, kSpec},
        {g.P_Brand, kForm},
        {g.P_Costing, kCosting},
        {g.P_Address, QStringLiteral("生产厂商")},
        {g.P_BZ, QStringLiteral("备注")},
        {g.TY_Name, QStringLiteral("通用名")},
        {g.P_Pzyh, QStringLiteral("批准文号")},
    };
    for (const auto& [text, label] : texts) {
        const QString refusal = CodeText::Refusal(text, label);
        if (!refusal.isEmpty()) Fail(row, refusal);
    }
    std::optional<Goods::OpeningLot> lot;
    // The quantity exactly as the cell holds it: one of more than four decimals (1E-5) is refused,
    // never booked as a lot of 0.0000.
    const Sheet::Figure quantity = ExactFigure(sheet, m, row, kQuantity, {});
    if (quantity.kind == Sheet::Figure::Kind::Text || quantity.kind == Sheet::Figure::Kind::Refused)
        throw EDatabaseError(Sheet::FigureRefusal(row, kQuantity, quantity));
    if (quantity.kind == Sheet::Figure::Kind::Number) {
        if (quantity.value < Currency()) Fail(row, OpeningStock::kNegativeQuantity);
        lot.emplace();
        lot->quantity = quantity.value;
        lot->cost = Price(sheet, m, row, kCost);
        lot->warehouse = warehouse;
        lot->evenIfZero = true;
    }
    CheckLengths(sizes, row, g, lot.has_value());
    if (Goods::SaveGoods(g, true, lot, false) == Goods::SaveOutcome::DuplicateCode)
        Fail(row, QStringLiteral("药品编码[") + g.P_ID + QStringLiteral("]已经存在"));
}

} // namespace

const QStringList& FieldCaptions()
{
    static const QStringList fields = {
        kCode, kName, kUnit, kCategory, kSpec, kForm, kBarcode, kCosting,
        QStringLiteral("计划进价1"), QStringLiteral("计划进价2"), QStringLiteral("计划进价3"),
        QStringLiteral("批发价格1"), QStringLiteral("批发价格2"), QStringLiteral("批发价格3"),
        QStringLiteral("零售价格"), QStringLiteral("最低售价"), QStringLiteral("会员售价"),
        QStringLiteral("生产厂商"), QStringLiteral("备注"), QStringLiteral("通用名"), QStringLiteral("批准文号"),
        kQuantity, kCost};
    return fields;
}

Result Run(const Sheet& sheet, const ExcelColumnMapping& mapping, const QString& warehouse,
           const std::function<void(const QString&)>& logLine, const Progress& progress)
{
    Result r;
    auto write = [&](const QString& line) {
        r.log.append(line);
        if (logLine) logLine(line);
    };
    write(QStringLiteral("开始导入数据"));
    Categories categories;
    const ColumnSizes sizes;
    const int last = mapping.LastDataRow(sheet, kCode);
    for (int row = 2; row <= last; ++row) {
        const QString code = mapping.Text(sheet, row, kCode).trimmed();
        const QString name = mapping.Text(sheet, row, kName);
        try {
            CheckReadable(sheet, mapping, row);
            ImportRow(sheet, mapping, row, RowRecord(sheet, mapping, row, code, categories), warehouse, sizes);
            ++r.imported;
            write(QStringLiteral("导入商品：") + name + QStringLiteral("成功"));
        } catch (const EDatabaseError& e) {
            ++r.failed;
            // The reason in the program's words, naming the row: never the server's own text.
            QString reason = ServerMessage::Readable(e.Message());
            const QString rowText = QStringLiteral("第%1行：").arg(row);
            if (!reason.startsWith(rowText)) reason.prepend(rowText);
            write(QStringLiteral("导入商品：") + Sheet::Excerpt(name, 100) + QStringLiteral("失败，失败原因：") + reason);
        }
        if (progress) progress(row, last);
    }
    // Rows past the last one an import reads are said, not skipped without a word: the import stops
    // at the first row without a code, and rows holding anything after it are not read.
    if (last < ExcelColumnMapping::kMaxDataRow) {
        int beyond = 0;
        for (int row = last + 1; row <= sheet.RowCount(); ++row) {
            for (const QString& field : FieldCaptions()) {
                if (mapping.IsMapped(field) && !mapping.Text(sheet, row, field).trimmed().isEmpty()) {
                    ++beyond;
                    break;
                }
            }
        }
        if (beyond > 0)
            write(QStringLiteral("第%1行药品编码为空，导入到此结束：第%1行起的%2行没有导入。").arg(last + 1).arg(beyond));
    } else {
        int beyond = 0;
        for (int row = last + 1; row <= sheet.RowCount() && !mapping.Text(sheet, row, kCode).trimmed().isEmpty(); ++row)
            ++beyond;
        if (beyond > 0)
            write(QStringLiteral("第%1行起的%2行没有导入：一次最多导入到第%3行，请把其余的行放到另一个文件中再导入。")
                      .arg(last + 1)
                      .arg(beyond)
                      .arg(ExcelColumnMapping::kMaxDataRow));
    }
    return r;
}

} // namespace GoodsImport
