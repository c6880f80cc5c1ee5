/*
 * Holds the checks, the staged lines and the recipe calls of splitting and bundling, without any
 * window. The refusal functions only build a message, or return an empty string when nothing
 * stands against the step. The staging functions keep the lines in T_Table under the document
 * number, and OpenLines reads them back with their totals. Recipes and shortages are worked out by
 * database functions called by name. Between calls the state lives in those staged rows and in the
 * global AllowNegativeStock.
 */
#include "inventory/SplitBundleRules.h"

#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/docs/DocumentNumbers.h"
#include "core/docs/DocumentPosting.h"

namespace inventory {

// The window stores the address of this function or of NextBundleNo in the same docs::SheetKind
// member, so both must keep one signature.
QString NextSplitNo(const QDate& day)
{
    return NextDocumentNumber(DocumentSeries::Split, day);
}

QString NextBundleNo(const QDate& day)
{
    return NextDocumentNumber(DocumentSeries::Bundle, day);
}

// Reads the row pickRow stands on, so the caller positions it first. For a lot that still holds 4
// in a warehouse with 10 in stock the answer is 4.
Currency PickedQuantity(const TMyADOQuery& pickRow)
{
    if (pickRow.FieldByName("Auto_ID").AsInteger() != 0) return pickRow.FieldByName("T_SL").AsCurrency();
    return pickRow.FieldByName("Part_SL").AsCurrency();
}

QString SourcePickRefusal(Currency available)
{
    if (AllowNegativeStock || available > Currency()) return QString();
    return QStringLiteral("要拆分商品的库存数量为0或小于0，不能拆分！");
}

// An equal quantity passes: with 2.5 available, 2 is accepted and 3 is refused.
QString SplitQuantityRefusal(int quantity, Currency available)
{
    if (AllowNegativeStock || Currency::FromInt(quantity) <= available) return QString();
    return QStringLiteral("该商品的库存数量为：") + docs::PlainNumber(available) +
           QStringLiteral("，拆分数量大于库存数量不能拆分！");
}

QString QuantityRefusal(RecipeKind kind, int quantity)
{
    if (quantity >= 1) return QString();
    return kind == RecipeKind::Split ? QStringLiteral("拆分数量必须是大于0的整数！")
                                     : QStringLiteral("捆绑数量必须是大于0的整数！");
}

// The order decides the message: 0 is caught before the test for negatives. The stock test covers
// one bundle only: with 5 in stock a factor of 3 passes, although two bundles need 6; that need is
// left to BundleShortages.
QString FactorRefusal(RecipeKind kind, Currency factor, bool stockKnown, Currency stock)
{
    const bool split = kind == RecipeKind::Split;
    if (factor.IsZero()) return split ? QStringLiteral("拆分系数不能为0！") : QStringLiteral("捆绑系数不能为0！");
    if (factor < Currency())
        return split ? QStringLiteral("拆分系数必须大于0！") : QStringLiteral("捆绑系数必须大于0！");
    if (!split && stockKnown && !AllowNegativeStock && factor > stock)
        return QStringLiteral("该商品的库存数量为：") + docs::PlainNumber(stock) +
               QStringLiteral("，捆绑系数大于库存数量不能捆绑！");
    return QString();
}

QString SameGoodsRefusal(RecipeKind kind)
{
    return kind == RecipeKind::Split ? QStringLiteral("拆分商品与被拆商品不能相同！")
                                     : QStringLiteral("要捆绑的商品与捆绑成的商品不能相同！");
}

// The staging functions and ChangeFactor store factors through this, so a typed 0.3333 is kept as
// 0.333 and three units then make 0.999.
Currency FactorValue(Currency typed)
{
    return typed.Rounded(3);
}

void StageSplitLine(const QString& docId, const QString& user, const QString& pId, Currency factor)
{
    TMyADOQuery q;
    // The price comes from PartBasic in the same statement: a missing price becomes 0, and a P_ID
    // unknown there inserts no row and raises no error.
    q.SQL.Add(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, dzl, U_Name)"
                             " select :id, P_ID, :sl, coalesce(P_RetailPrice, 0), 1, :u from PartBasic where P_ID = :p"));
    q.Param(QStringLiteral("id"), docId)
        .Param(QStringLiteral("sl"), FactorValue(factor))
        .Param(QStringLiteral("u"), user)
        .Param(QStringLiteral("p"), pId);
    q.ExecSQL();
}

// Cost, stock, batch, expiry and lot are copied from the pick as they stood then; nothing is
// looked up again here.
void StageBundleLine(const QString& docId, const QString& user, const ComponentPick& pick, Currency factor)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, dzl, U_Name, Part_SL, Useful_Life, ph, t_id)"
                             " values (:id, :p, :sl, :dj, 1, :u, :shown, :life, :ph, :lot)"));
    q.Param(QStringLiteral("id"), docId)
        .Param(QStringLiteral("p"), pick.P_ID)
        .Param(QStringLiteral("sl"), FactorValue(factor))
        .Param(QStringLiteral("dj"), pick.cost)
        .Param(QStringLiteral("u"), user)
        .Param(QStringLiteral("shown"), pick.shown)
        .Param(QStringLiteral("life"), pick.usefulLife.isNull() ? QStringLiteral("") : pick.usefulLife)
        .Param(QStringLiteral("ph"), pick.ph.isNull() ? QStringLiteral("") : pick.ph)
        .Param(QStringLiteral("lot"), pick.lotId);
    q.ExecSQL();
}

// Rounds but does not check the factor; the caller has to refuse a bad one first. An autoId that
// no longer exists changes nothing.
void ChangeFactor(int autoId, Currency factor)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("update T_Table set sl = :sl where Auto_ID = :a"));
    q.Param(QStringLiteral("sl"), FactorValue(factor)).Param(QStringLiteral("a"), autoId);
    q.ExecSQL();
}

void DeleteLine(int autoId)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("delete from T_Table where Auto_ID = :a"));
    q.Param(QStringLiteral("a"), autoId);
    q.ExecSQL();
}

void OpenLines(TMyADOQuery& q, const QString& docId, int quantity)
{
    // The caller reuses q for each reload, so the old result and text must go first; SQL.Add would
    // otherwise append a second select.
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("select * from p_OpenCFsp(:id, :sl)"));
    q.Param(QStringLiteral("id"), docId).Param(QStringLiteral("sl"), quantity);
    q.Open();
}

void OpenRecipe(const QString& goods, const QString& docId, const QString& user, RecipeKind kind)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select p_OpenCfKb(:p, :id, :u, :zt)"));
    q.Param(QStringLiteral("p"), goods)
        .Param(QStringLiteral("id"), docId)
        .Param(QStringLiteral("u"), user)
        .Param(QStringLiteral("zt"), int(kind));
    q.ExecSQL();
}

// p_SaveCfKb takes the kind before the document number, while p_OpenCfKb takes it last.
void SaveRecipe(const QString& goods, RecipeKind kind, const QString& docId)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select p_SaveCfKb(:p, :zt, :id)"));
    q.Param(QStringLiteral("p"), goods).Param(QStringLiteral("zt"), int(kind)).Param(QStringLiteral("id"), docId);
    q.ExecSQL();
}

// An empty list means that no component is short.
QList<BundleShortage> BundleShortages(const QString& docId, const QString& warehouse, int quantity)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select P_ID, Part_SL, tsl from p_S_StockKbSL(:id, :w, :sl)"));
    q.Param(QStringLiteral("id"), docId).Param(QStringLiteral("w"), warehouse).Param(QStringLiteral("sl"), quantity);
    q.Open();
    QList<BundleShortage> out;
    for (q.First(); !q.Eof(); q.Next())
        out << BundleShortage{q.FieldByName("P_ID").AsString(), q.FieldByName("Part_SL").AsCurrency(),
                              q.FieldByName("tsl").AsCurrency()};
    return out;
}

// Test for an empty list before calling: the heading is written even without any goods.
QString BundleShortageText(const QList<BundleShortage>& shortages)
{
    QString text = QStringLiteral("下列商品库存数量小于所需数量。\n");
    for (const BundleShortage& s : shortages)
        text += QStringLiteral("商品编码：") + s.P_ID + QStringLiteral("  库存数量：") + docs::PlainNumber(s.onHand) +
                QStringLiteral("  所需数量：") + docs::PlainNumber(s.need) + QLatin1Char('\n');
    return text;
}

} // namespace inventory
