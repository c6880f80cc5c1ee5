/*
 * Loads, checks, saves and deletes goods records in PartBasic, together with their opening stock
 * and the pick lists of the editor. CheckGoods judges the typed input without writing, and
 * SaveGoods does not repeat those checks, so the check belongs before the save. WrittenColumns
 * supplies the column names of the SQL and BindColumns their values, so the two have to match.
 * DeleteGoods gives way to existing business, while ForceDeleteGoods clears its list of tables
 * regardless.
 */
#include "masterdata/goods/GoodsRecord.h"
#include "platform/CodeText.h"

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"

#include <QDateTime>

namespace Goods {

namespace {

const QString kNoShelfLife = QStringLiteral("无");

QString Trimmed(const QString& s) { return s.trimmed(); }

// Text columns are written as text, the empty text included (a null QString would bind NULL).
QVariant Txt(const QString& s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// The values of the columns both the insert and the update write, by name.
void BindColumns(TMyADOQuery& q, const GoodsRecord& g)
{
    // P_ID is not bound here; the insert and the update each bind it themselves.
    q.Param(QStringLiteral("P_Name"), Txt(g.P_Name));
    q.Param(QStringLiteral("P_NameShort"), Txt(g.P_NameShort));
    q.Param(QStringLiteral("P_Type"), Txt(g.P_Type));
    q.Param(QStringLiteral("P_Specifications"), Txt(g.P_Specifications));
    q.Param(QStringLiteral("P_Tm"), Txt(g.P_Tm));
    q.Param(QStringLiteral("P_Brand"), Txt(g.P_Brand));
    q.Param(QStringLiteral("P_Unit"), Txt(g.P_Unit));
    q.Param(QStringLiteral("P_A_Unit"), Txt(g.P_A_Unit));
    q.Param(QStringLiteral("Unit_Connec"), g.Unit_Connec);
    q.Param(QStringLiteral("Unit_Connec_BZ"), Txt(g.Unit_Connec_BZ));
    q.Param(QStringLiteral("P_Costing"), Txt(g.P_Costing));
    q.Param(QStringLiteral("P_StockUp"), g.P_StockUp);
    q.Param(QStringLiteral("P_StockDown"), g.P_StockDown);
    q.Param(QStringLiteral("P_Useful_Life"), g.P_Useful_Life);
    q.Param(QStringLiteral("P_Address"), Txt(g.P_Address));
    q.Param(QStringLiteral("P_BZ"), Txt(g.P_BZ));
    q.Param(QStringLiteral("P_StopUse"), g.P_StopUse ? 1 : 0);
    q.Param(QStringLiteral("P_PurchasePrice1"), g.P_PurchasePrice1);
    q.Param(QStringLiteral("P_PurchasePrice2"), g.P_PurchasePrice2);
    q.Param(QStringLiteral("P_PurchasePrice3"), g.P_PurchasePrice3);
    q.Param(QStringLiteral("P_TradePrice1"), g.P_TradePrice1);
    q.Param(QStringLiteral("P_TradePrice2"), g.P_TradePrice2);
    q.Param(QStringLiteral("P_TradePrice3"), g.P_TradePrice3);
    q.Param(QStringLiteral("P_RetailPrice"), g.P_RetailPrice);
    q.Param(QStringLiteral("P_MinimumPrice"), g.P_MinimumPrice);
    q.Param(QStringLiteral("P_Member_Price"), g.P_Member_Price);
    q.Param(QStringLiteral("P_Tm1"), Txt(g.P_Tm1));
    q.Param(QStringLiteral("tc"), g.tc);
    q.Param(QStringLiteral("Tc_Money"), g.Tc_Money);
    q.Param(QStringLiteral("P_Pzyh"), Txt(g.P_Pzyh));
    q.Param(QStringLiteral("P_A_RetailPrice"), g.P_A_RetailPrice);
    q.Param(QStringLiteral("P_A_Member_Price"), g.P_A_Member_Price);
    q.Param(QStringLiteral("PH_YN"), g.PH_YN ? 1 : 0);
    q.Param(QStringLiteral("TY_Name"), Txt(g.TY_Name));
    q.Param(QStringLiteral("Kc_SP"), g.Kc_SP);
    q.Param(QStringLiteral("P_Useful_Life_zt"), g.P_Useful_Life_zt);
    q.Param(QStringLiteral("P_Useful_Life_bz"), Txt(g.P_Useful_Life_bz));
}

// The columns after P_ID in the editor's order, Lately_PurchasePrice excepted.
const QStringList& WrittenColumns()
{
    // Each name serves as column and as parameter: P_Tm becomes ":P_Tm" in the insert and
    // "P_Tm=:P_Tm" in the update. A new column therefore needs an entry here, a value in
    // BindColumns and a read in LoadGoods.
    static const QStringList cols = {
        "P_Name", "P_NameShort", "P_Type", "P_Specifications", "P_Tm", "P_Brand", "P_Unit", "P_A_Unit",
        "Unit_Connec", "Unit_Connec_BZ", "P_Costing", "P_StockUp", "P_StockDown", "P_Useful_Life", "P_Address",
        "P_BZ", "P_StopUse", "P_PurchasePrice1", "P_PurchasePrice2", "P_PurchasePrice3", "P_TradePrice1",
        "P_TradePrice2", "P_TradePrice3", "P_RetailPrice", "P_MinimumPrice", "P_Member_Price", "P_Tm1", "tc",
        "Tc_Money", "P_Pzyh", "P_A_RetailPrice", "P_A_Member_Price", "PH_YN", "TY_Name", "Kc_SP",
        "P_Useful_Life_zt", "P_Useful_Life_bz"};
    return cols;
}

// The statement has to name its single parameter v0. A count without grouping returns one row even
// when nothing matches, so the first field can be read without an empty check.
int CountOf(const QString& sql, const QVariant& value)
{
    TMyADOQuery q;
    q.SQL.Add(sql);
    q.Param(QStringLiteral("v0"), value);
    q.Open();
    return q.Fields(0).AsInteger();
}

} // namespace

// Records the opening quantity twice, as the warehouse's Stock row and as a ledger row of kind 1.
// For 10 units at 2.5, the ledger row gets 10 in sl, KC_sl, T_SL and Unit_SL, and 2.5 in Dj and
// cb. SaveGoods calls this inside its transaction, so the two rows stand or fall with the goods
// row.
void InsertOpeningStock(const GoodsRecord& g, const OpeningLot& lot)
{
    const QDateTime now = QDateTime::currentDateTime();
    TMyADOQuery s;
    s.SQL.Add(QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL,Part_Costing) "
                             "values(:v0,:v1,:v2,:v3,:v4,:v5)"));
    s.Param(QStringLiteral("v0"), Txt(lot.warehouse));
    s.Param(QStringLiteral("v1"), g.P_ID);
    s.Param(QStringLiteral("v2"), lot.quantity);
    s.Param(QStringLiteral("v3"), lot.cost);
    s.Param(QStringLiteral("v4"), lot.quantity);
    // Stores the method's position in CostingMethods as text, so 先进先出法 gives "1". A name not in
    // the list gives -1, which is raised to 0, the first method.
    s.Param(QStringLiteral("v5"), QString::number(std::max<qsizetype>(0, CostingMethods().indexOf(g.P_Costing))));
    s.ExecSQL();

    const bool batch = g.PH_YN;
    TMyADOQuery c;
    c.SQL.Add(QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,sl,cb,Date_Time,U_Name,W_Name,KC_sl,"
                             "T_P_Unit,T_P_Tm,Useful_Life,T_SL,Unit_SL,Chain_ID,SC_Date,ph) "
                             "values(:v0,1,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,:v15,"
                             ":v16,:v17)"));
    c.Param(QStringLiteral("v0"), now.toString(QStringLiteral("yyyyMMddhhmmss")));
    c.Param(QStringLiteral("v1"), QStringLiteral("期初建账"));
    c.Param(QStringLiteral("v2"), g.P_ID);
    c.Param(QStringLiteral("v3"), lot.cost);
    c.Param(QStringLiteral("v4"), lot.quantity);
    c.Param(QStringLiteral("v5"), lot.cost);
    c.Param(QStringLiteral("v6"), now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    c.Param(QStringLiteral("v7"), Txt(CurrentUserName));
    c.Param(QStringLiteral("v8"), Txt(lot.warehouse));
    c.Param(QStringLiteral("v9"), lot.quantity);
    c.Param(QStringLiteral("v10"), Txt(g.P_Unit));
    c.Param(QStringLiteral("v11"), Txt(g.P_Tm));
    c.Param(QStringLiteral("v12"), Txt(lot.expiry));
    c.Param(QStringLiteral("v13"), lot.quantity);
    c.Param(QStringLiteral("v14"), lot.quantity);
    c.Param(QStringLiteral("v15"), Txt(CurrentChainID));
    c.Param(QStringLiteral("v16"), Txt(lot.productionDate));
    // The batch number is kept only for goods with PH_YN set; for others the null QString becomes
    // empty text through Txt.
    c.Param(QStringLiteral("v17"), Txt(batch ? lot.batch : QString()));
    c.ExecSQL();
}

const QStringList& CostingMethods()
{
    // The order is part of the stored data: InsertOpeningStock writes a method's index to
    // Part_Costing, so moving an entry would change what existing rows mean.
    static const QStringList list = {QStringLiteral("加权平均法"), QStringLiteral("先进先出法"),
                                     QStringLiteral("手工指定法")};
    return list;
}

const QStringList& ShelfLifeUnitTexts()
{
    static const QStringList list = {kNoShelfLife, QStringLiteral("按天"), QStringLiteral("按月"),
                                     QStringLiteral("按年")};
    return list;
}

// Counts a month as 30 days and a year as 365, so 12 months give 360 days but 1 year gives 365.
// The day count alone does not tell which unit was typed, which is why the unit is stored beside
// it.
int ShelfLifeDays(int number, int unit)
{
    switch (unit) {
    case ShelfDays: return number;
    case ShelfMonths: return number * 30;
    case ShelfYears: return number * 365;
    default: return 0;
    }
}

// Undoes ShelfLifeDays for the same unit: 18 months are stored as 540 days, and 540 / 30 gives 18
// again. Day counts that are no multiple round down, so 100 days read as months give 3.
int ShelfLifeNumber(int days, int unit)
{
    switch (unit) {
    case ShelfDays: return days;
    case ShelfMonths: return days / 30;
    case ShelfYears: return days / 365;
    default: return 0;
    }
}

QString ShelfLifeText(int number, int unit)
{
    switch (unit) {
    case ShelfDays: return QString::number(number) + QStringLiteral("天");
    case ShelfMonths: return QString::number(number) + QStringLiteral("月");
    case ShelfYears: return QString::number(number) + QStringLiteral("年");
    default: return kNoShelfLife;
    }
}

// With unit 盒, auxiliary unit 片 and factor 12 this gives "1盒=12片". A blank unit on either side or
// a factor of 0 gives no text.
QString UnitRelationText(const QString& unit, const QString& auxUnit, int factor)
{
    if (unit.trimmed().isEmpty() || auxUnit.trimmed().isEmpty() || factor == 0) return {};
    return QStringLiteral("1") + unit + QLatin1Char('=') + QString::number(factor) + auxUnit;
}

void GoodsRecord::SetShelfLife(int number, int unit)
{
    // Relies on ShelfDays and ShelfYears being the lowest and highest real units. Any other value
    // counts as no shelf life and the number is dropped, so the three fields never disagree.
    if (unit < ShelfDays || unit > ShelfYears) {
        P_Useful_Life = 0;
        P_Useful_Life_zt = ShelfNone;
        P_Useful_Life_bz = kNoShelfLife;
        return;
    }
    P_Useful_Life = ShelfLifeDays(number, unit);
    P_Useful_Life_zt = unit;
    P_Useful_Life_bz = ShelfLifeText(number, unit);
}

// Returns nullopt when the code has no row, so callers have to test the result before using it.
// Lately_PurchasePrice is not among the fields read; the update in SaveGoods leaves that column
// alone too.
std::optional<GoodsRecord> LoadGoods(const QString& code)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select * from PartBasic where P_ID=:v0"));
    q.Param(QStringLiteral("v0"), code);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    auto s = [&q](const char* f) { return q.FieldByName(f).AsString(); };
    auto i = [&q](const char* f) { return q.FieldByName(f).AsInteger(); };
    auto m = [&q](const char* f) { return q.FieldByName(f).AsCurrency(); };
    GoodsRecord g;
    g.P_ID = s("P_ID");
    g.P_Name = s("P_Name");
    g.P_NameShort = s("P_NameShort");
    g.P_Type = s("P_Type");
    g.P_Specifications = s("P_Specifications");
    g.P_Tm = s("P_Tm");
    g.P_Brand = s("P_Brand");
    g.P_Unit = s("P_Unit");
    g.P_A_Unit = s("P_A_Unit");
    g.Unit_Connec = i("Unit_Connec");
    g.Unit_Connec_BZ = s("Unit_Connec_BZ");
    g.P_Costing = s("P_Costing");
    g.P_StockUp = i("P_StockUp");
    g.P_StockDown = i("P_StockDown");
    g.P_Useful_Life = i("P_Useful_Life");
    g.P_Address = s("P_Address");
    g.P_BZ = s("P_BZ");
    // The flag is stored as 1 or 0, but any nonzero value is read as set.
    g.P_StopUse = i("P_StopUse") != 0;
    g.P_PurchasePrice1 = m("P_PurchasePrice1");
    g.P_PurchasePrice2 = m("P_PurchasePrice2");
    g.P_PurchasePrice3 = m("P_PurchasePrice3");
    g.P_TradePrice1 = m("P_TradePrice1");
    g.P_TradePrice2 = m("P_TradePrice2");
    g.P_TradePrice3 = m("P_TradePrice3");
    g.P_RetailPrice = m("P_RetailPrice");
    g.P_MinimumPrice = m("P_MinimumPrice");
    g.P_Member_Price = m("P_Member_Price");
    g.P_Tm1 = s("P_Tm1");
    g.tc = i("tc");
    g.Tc_Money = m("Tc_Money");
    g.P_Pzyh = s("P_Pzyh");
    g.P_A_RetailPrice = m("P_A_RetailPrice");
    g.P_A_Member_Price = m("P_A_Member_Price");
    g.PH_YN = i("PH_YN") != 0;
    g.TY_Name = s("TY_Name");
    g.Kc_SP = i("Kc_SP");
    g.P_Useful_Life_zt = i("P_Useful_Life_zt");
    g.P_Useful_Life_bz = s("P_Useful_Life_bz");
    return g;
}

// An empty box means a factor of 1. Text that is no whole number, such as "abc" or "1.5", gives 0
// from toInt, which CheckGoods refuses when an auxiliary unit is given.
int UnitRelationValue(const QString& typed)
{
    const QString t = typed.trimmed();
    return t.isEmpty() ? 1 : t.toInt();
}

// A blank barcode never counts as taken, so many goods can go without one. exceptCode is the goods
// being edited, which would otherwise clash with its own row.
bool BarcodeTaken(const QString& barcode, const QString& exceptCode)
{
    const QString tm = barcode.trimmed();
    if (tm.isEmpty()) return false;
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select count(*) from PartBasic where P_Tm=:v0 and P_Tm<>'' and P_ID<>:v1"));
    q.Param(QStringLiteral("v0"), tm);
    q.Param(QStringLiteral("v1"), Txt(exceptCode.trimmed()));
    q.Open();
    return q.Fields(0).AsInteger() > 0;
}

// Stops at the first failing rule and returns its field with the message, so the order of the
// checks decides what the operator hears first. The default result at the end means that all rules
// passed. acceptDuplicateBarcode is asked only when the barcode is already in use, and a missing
// callback counts as a no.
CheckResult CheckGoods(const GoodsInput& in, const std::function<bool()>& acceptDuplicateBarcode)
{
    if (Trimmed(in.code).isEmpty()) return {GoodsField::Code, QStringLiteral("药品编码不能为空，请重新输入！")};
    // A code kept from before is not judged again; a new or changed one is.
    if (Trimmed(in.code) != Trimmed(in.editedCode)) {
        const QString refusal = CodeText::Refusal(Trimmed(in.code), QStringLiteral("药品编码"));
        if (!refusal.isEmpty()) return {GoodsField::Code, refusal};
    }
    if (const QString refusal = CodeText::Refusal(in.barcode.trimmed(), QStringLiteral("条码")); !refusal.isEmpty())
        return {GoodsField::Barcode, refusal};
    if (Trimmed(in.name).isEmpty()) return {GoodsField::Name, QStringLiteral("药品名称不能为空，请重新输入！")};
    if (Trimmed(in.categoryCode).isEmpty())
        return {GoodsField::Category, QStringLiteral("药品类别不能为空，请重新输入！")};
    // A declined duplicate names the field but carries no message, so a caller should not take an
    // empty text alone as a pass.
    if (BarcodeTaken(in.barcode, in.editedCode) && !(acceptDuplicateBarcode && acceptDuplicateBarcode()))
        return {GoodsField::Barcode, {}};
    // An opening quantity of 0 passes without a warehouse, and so does input whose opening fields
    // were not shown.
    if (in.openingShown && !in.openingQuantity.IsZero() && in.warehouse.trimmed().isEmpty())
        return {GoodsField::Warehouse, QStringLiteral("请选择期初建账的药品存放的仓库！")};
    // The factor matters only with an auxiliary unit; without one, a 0 here passes.
    if (!in.auxUnit.trimmed().isEmpty() && UnitRelationValue(in.unitRelation) == 0)
        return {GoodsField::UnitRelation, QStringLiteral("辅助单位的单位关系不能为0！")};
    if (in.shelfLifeUnit != ShelfNone && in.shelfLifeNumber == 0)
        return {GoodsField::ShelfLifeNumber, QStringLiteral("保质期不能为0！")};
    return {};
}

namespace PickList {

namespace {
// The table, which is also its column: one of three fixed names, never the caller's text.
QString Table(List list)
{
    // Unit leaves the switch for the last return, which gives the function a value on every path.
    switch (list) {
    case List::PackSize: return QStringLiteral("P_Type");
    case List::DosageForm: return QStringLiteral("P_Brand");
    case List::Unit: break;
    }
    return QStringLiteral("P_Unit");
}
} // namespace

QStringList Values(List list)
{
    const QString t = Table(list);
    QStringList out;
    TMyADOQuery q;
    // For units the text reads "select P_Unit from P_Unit where trim(P_Unit) <> '' order by 1", so
    // blank entries stay out of the list.
    q.SQL.Add(QStringLiteral("select ") + t + QStringLiteral(" from ") + t + QStringLiteral(" where trim(") + t +
              QStringLiteral(") <> '' order by 1"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        out << q.Fields(0).AsString();
    return out;
}

void Add(List list, const QString& value)
{
    if (value.trimmed().isEmpty()) return;
    const QString t = Table(list);
    TMyADOQuery q;
    // A value that is already there is passed over by the statement itself, with no exception to
    // handle.
    q.SQL.Add(QStringLiteral("insert into ") + t + QLatin1Char('(') + t + QStringLiteral(") values(:v0) on conflict do nothing"));
    q.Param(QStringLiteral("v0"), value);
    q.ExecSQL();
}

// Changes the list entry only; goods that carry the old text keep it. True means that the
// statement ran, not that a row with oldValue was found.
bool Rename(List list, const QString& oldValue, const QString& value)
{
    const QString t = Table(list);
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("update ") + t + QStringLiteral(" set ") + t + QStringLiteral("=:v0 where ") + t +
              QStringLiteral("=:v1"));
    q.Param(QStringLiteral("v0"), value);
    q.Param(QStringLiteral("v1"), oldValue);
    try {
        q.ExecSQL();
    } catch (const EDatabaseError&) {
        return false; // the new value is there already
    }
    return true;
}

void Remove(List list, const QString& value)
{
    // The name is joined into the SQL because a table cannot be a bound parameter; the value
    // itself is bound.
    const QString t = Table(list);
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("delete from ") + t + QStringLiteral(" where ") + t + QStringLiteral("=:v0"));
    q.Param(QStringLiteral("v0"), value);
    q.ExecSQL();
}

} // namespace PickList

// Offers the texts of a goods record to the pick lists for later use. Both the base and the
// auxiliary unit go to the unit list, and blank texts are skipped by Add.
void UpdateBasic(const GoodsRecord& g)
{
    using PickList::List;
    const QList<QPair<List, QString>> values = {
        {List::Unit, g.P_Unit},
        {List::PackSize, g.P_Type},
        {List::DosageForm, g.P_Brand},
        {List::Unit, g.P_A_Unit},
    };
    for (const auto& [list, value] : values) {
        // Each value has its own try block, so a failure on one list does not keep the rest from
        // being added.
        try {
            PickList::Add(list, value);
        } catch (const EDatabaseError&) {
        }
    }
}

// Writes the goods row, its opening stock and the category's commission in one transaction. The
// lot is looked at only for new goods; an update ignores it. A code that is already taken comes
// back as DuplicateCode, not as an exception.
SaveOutcome SaveGoods(const GoodsRecord& g, bool isNew, const std::optional<OpeningLot>& lot,
                      bool categoryCommission)
{
    SaveOutcome outcome = SaveOutcome::Saved;
    InTransaction([&] {
        if (isNew) {
            // A taken code inserts nothing (no separate look-up: its kept plan, made while the table was
            // still empty, would scan the whole table on every later save).
            TMyADOQuery q;
            QStringList names, values;
            for (const QString& c : WrittenColumns()) {
                names << c;
                values << QLatin1Char(':') + c;
            }
            // Gives "insert into PartBasic(P_ID,P_Name,...,Lately_PurchasePrice)
            // values(:P_ID,:P_Name,...,0)": names and values come from the same loop, so their
            // order matches, and the latest purchase price starts at 0.
            q.SQL.Add(QStringLiteral("insert into PartBasic(P_ID,") + names.join(QLatin1Char(',')) +
                      QStringLiteral(",Lately_PurchasePrice) values(:P_ID,") + values.join(QLatin1Char(',')) +
                      QStringLiteral(",0) on conflict (P_ID) do nothing"));
            q.Param(QStringLiteral("P_ID"), g.P_ID);
            BindColumns(q, g);
            // No inserted row means that the code exists. The return leaves only the lambda,
            // before the opening stock and the commission are written, so the existing goods stays
            // as it was.
            if (q.ExecSQL() == 0) {
                outcome = SaveOutcome::DuplicateCode;
                return;
            }
            // Needs a lot, Kc_SP of 0, and either a quantity or evenIfZero. A quantity of 5 with
            // Kc_SP 1 writes nothing, while a quantity of 0 with evenIfZero writes both rows with
            // zero counts.
            if (lot && g.Kc_SP == 0 && (!lot->quantity.IsZero() || lot->evenIfZero)) InsertOpeningStock(g, *lot);
        } else {
            TMyADOQuery q;
            QStringList sets;
            for (const QString& c : WrittenColumns())
                sets << c + QStringLiteral("=:") + c;
            q.SQL.Add(QStringLiteral("update PartBasic set ") + sets.join(QLatin1Char(',')) +
                      QStringLiteral(" where P_ID=:P_ID"));
            q.Param(QStringLiteral("P_ID"), g.P_ID);
            BindColumns(q, g);
            q.ExecSQL();
        }
        if (categoryCommission) {
            TMyADOQuery q;
            // Reaches every goods with the same P_Specifications, disabled ones included, and
            // overwrites the commission each of them had.
            q.SQL.Add(QStringLiteral("update PartBasic set tc=:v0, Tc_Money=:v1 where P_Specifications=:v2"));
            q.Param(QStringLiteral("v0"), g.tc);
            q.Param(QStringLiteral("v1"), g.Tc_Money.Rounded(4));
            q.Param(QStringLiteral("v2"), g.P_Specifications);
            q.ExecSQL();
        }
    });
    return outcome;
}

// Proposes the highest code plus one, padded to five digits: 00041 leads to 00042, an empty table
// to 00001, and 99999 to 100000, since padding never shortens. The result is empty when proposals
// are switched off, the query fails or some code is not all digits. Nothing is reserved, so two
// editors can get the same proposal; the later save then ends in DuplicateCode.
QString NextGoodsCode()
{
    if (AutoGoodsCode == 0) return {};
    // Codes that are not whole numbers make any proposal meaningless; the statement itself
    // never fails on them, so it may run inside a transaction as well.
    TMyADOQuery q;
    // The pattern test guards the cast, which would fail on a code such as A12. Casting to numeric
    // also lets codes too long for an integer be compared.
    q.SQL.Add(QStringLiteral("select count(*) filter (where btrim(P_ID) !~ '^[0-9]+$') as bad,"
                             " coalesce(max(case when btrim(P_ID) ~ '^[0-9]+$' then btrim(P_ID)::numeric end), 0) + 1"
                             " as next from PartBasic"));
    try {
        q.Open();
    } catch (const EDatabaseError&) {
        return {};
    }
    if (q.IsEmpty() || q.FieldByName("bad").AsInteger() > 0) return {};
    QString next = q.FieldByName("next").AsString().trimmed();
    // Cuts off a decimal part if the numeric value comes back with one, so 42.0000 becomes 42
    // before padding.
    const int dot = next.indexOf(QLatin1Char('.'));
    if (dot >= 0) next.truncate(dot);
    return next.rightJustified(5, QLatin1Char('0'));
}

// Leaves out kind 1, the opening row that InsertOpeningStock writes, so goods with nothing but
// opening stock can still be deleted by DeleteGoods.
bool HasBusiness(const QString& code)
{
    return CountOf(QStringLiteral("select count(*) from StockChange where P_ID=:v0 and zt<>1"), code) > 0;
}

// Counts the opening row too, so it can be true where HasBusiness is false.
bool HasMovements(const QString& code)
{
    return CountOf(QStringLiteral("select count(*) from StockChange where P_ID=:v0"), code) > 0;
}

bool DeleteGoods(const QString& code)
{
    bool deleted = false;
    InTransaction([&] {
        // The goods row is locked first, so a posting of this goods waits for the end of the check.
        CountOf(QStringLiteral("select count(*) from (select 1 from PartBasic where P_ID=:v0 for update) x"), code);
        // Leaves only the lambda; deleted stays false and tells the caller that nothing was
        // removed.
        if (HasBusiness(code)) return;
        // The ledger rows removed here are opening rows, as the check above found no other kind.
        for (const QString& table : {QStringLiteral("PartBasic"), QStringLiteral("StockChange"), QStringLiteral("Stock")}) {
            TMyADOQuery q;
            q.SQL.Add(QStringLiteral("delete from ") + table + QStringLiteral(" where P_ID=:v0"));
            q.Param(QStringLiteral("v0"), code);
            q.ExecSQL();
        }
        deleted = true;
    });
    return deleted;
}

const QList<QPair<QString, QString>>& ForcedDeletionTables()
{
    // CfKb is listed twice because a goods can stand in either of its columns, and a row goes when
    // either one names it. The names are joined into the SQL as they stand, so entries have to be
    // fixed identifiers and not input.
    static const QList<QPair<QString, QString>> tables = {
        {"CB_Change", "P_ID"},   {"CfKb", "P_ID_1"},       {"CfKb", "P_ID_2"},     {"Del_StockChange", "P_ID"},
        {"khxsje", "P_id"},      {"khxsthje", "P_id"},     {"Part_Money", "P_ID"}, {"Part_Money_mx", "p_id"},
        {"PartBasic", "P_ID"},   {"Stock", "P_ID"},        {"StockChange", "P_ID"}, {"StockPD", "P_ID"},
        {"TempSheet", "P_ID"},
    };
    return tables;
}

// Asks no question about business or stock, so the caller has to settle that first. The deletes
// share one transaction, and the log entry is written only after all of them have run.
void ForceDeleteGoods(const QString& code)
{
    InTransaction([&] {
        for (const auto& [table, column] : ForcedDeletionTables()) {
            TMyADOQuery q;
            q.SQL.Add(QStringLiteral("delete from ") + table + QStringLiteral(" where ") + column +
                      QStringLiteral("=:v0"));
            q.Param(QStringLiteral("v0"), code);
            q.ExecSQL();
        }
        DM->WriteUseLog(QStringLiteral("强制删除药品：[") + code + QLatin1Char(']'));
    });
}

// Changes the flag alone: stock, ledger and prices stay, so the same call with false brings the
// goods back as it was.
void SetGoodsDisabled(const QString& code, bool disabled)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("update PartBasic set P_StopUse= :v0 where P_ID=:v1"));
    q.Param(QStringLiteral("v0"), disabled ? 1 : 0);
    q.Param(QStringLiteral("v1"), code);
    q.ExecSQL();
}

} // namespace Goods
