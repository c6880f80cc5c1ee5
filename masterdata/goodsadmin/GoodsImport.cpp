#include "masterdata/goodsadmin/GoodsImport.h"
#include "platform/CodeText.h"

#include "core/db/TMyADOQuery.h"
#include "core/util/ShortCode.h"
#include "masterdata/goods/GoodsRecord.h"
#include "masterdata/goodsadmin/OpeningStock.h"

#include <QHash>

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

Currency Price(const Sheet& sheet, const ExcelColumnMapping& m, int row, const QString& caption)
{
    return m.Money(sheet, row, caption).value_or(Currency());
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
               const QString& warehouse)
{
    // The goods row and its opening stock in the one transaction of the goods record's save.
    // An empty quantity cell books no stock; one that holds no number, or a negative number, fails
    // the row as the opening stock entry refuses it.
    for (const auto& [text, label] : {std::pair{g.P_ID, kCode}, std::pair{g.P_Tm, kBarcode}}) {
        const QString refusal = CodeText::Refusal(text, label);
        if (!refusal.isEmpty()) throw EDatabaseError(refusal);
    }
    std::optional<Goods::OpeningLot> lot;
    const std::optional<Currency> quantity = m.Money(sheet, row, kQuantity);
    const QString typed = m.Text(sheet, row, kQuantity).trimmed();
    if (!quantity && !typed.isEmpty())
        throw EDatabaseError(QStringLiteral("库存数量[%1]不是有效的数值！").arg(Sheet::Excerpt(typed)));
    if (quantity && *quantity < Currency()) throw EDatabaseError(OpeningStock::kNegativeQuantity);
    if (quantity) {
        lot.emplace();
        lot->quantity = *quantity;
        lot->cost = Price(sheet, m, row, kCost);
        lot->warehouse = warehouse;
        lot->evenIfZero = true;
    }
    if (Goods::SaveGoods(g, true, lot, false) == Goods::SaveOutcome::DuplicateCode)
        throw EDatabaseError(QStringLiteral("药品编码[") + g.P_ID + QStringLiteral("]已经存在"));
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
    const int last = mapping.LastDataRow(sheet, kCode);
    for (int row = 2; row <= last; ++row) {
        const QString code = mapping.Text(sheet, row, kCode).trimmed();
        const QString name = mapping.Text(sheet, row, kName);
        try {
            ImportRow(sheet, mapping, row, RowRecord(sheet, mapping, row, code, categories), warehouse);
            ++r.imported;
            write(QStringLiteral("导入商品：") + name + QStringLiteral("成功"));
        } catch (const EDatabaseError& e) {
            ++r.failed;
            write(QStringLiteral("导入商品：") + name + QStringLiteral("失败，失败原因：") + e.Message());
        }
        if (progress) progress(row, last);
    }
    return r;
}

} // namespace GoodsImport
