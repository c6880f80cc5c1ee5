/*
 * Reads, totals and edits the lines staged in T_Table under a document number, and reads customers
 * with their cars. The wx_zt column divides the lines: 1 is a service line, 0 or null a part line.
 * A line edit writes straight to the row of its Auto_ID, after its figures have been checked, so a
 * refused figure leaves the row as it was. Refusals are thrown as EDatabaseError, the same type as
 * database failures, so one catch in the caller serves both.
 */
#include "repair/RepairEntry.h"

#include "core/db/TMyADOQuery.h"
#include "platform/TypedNumber.h"

#include <QPair>

namespace repair {

namespace {

// Parameter names are given without the colon that the SQL text carries.
void Exec(const QString& sql, std::initializer_list<QPair<QString, QVariant>> params)
{
    TMyADOQuery q;
    q.SQL.Add(sql);
    for (const auto& p : params)
        q.Param(p.first, p.second);
    q.ExecSQL();
}

// A part line's quantity: a whole number of parts above 0. A fraction is refused, never rounded: the
// amount shown would not be what the operator typed.
Currency WholeQuantity(Currency quantity)
{
    // The sign is tested first, so 0 and -1.5 both get this message, while 2.5 gets the one below
    // and 2.00 passes.
    if (quantity <= Currency()) throw EDatabaseError(QStringLiteral("数量必须大于0！"));
    if (quantity.Rounded(0) != quantity) throw EDatabaseError(TypedNumber::InvalidMessage());
    return quantity;
}

// The line's own price or quantity as stored, for a change of the other one.
Currency LineFigure(int autoId, const QString& field)
{
    TMyADOQuery q;
    // A column name cannot be bound as a parameter, so it goes into the SQL text; pass only fixed
    // column names, as the callers here do.
    q.SQL.Add(QStringLiteral("select coalesce(%1, 0) from T_Table where Auto_ID = :a").arg(field));
    q.Param(QStringLiteral("a"), autoId);
    q.Open();
    // A line deleted meanwhile counts as 0, and the update that follows then matches no row.
    return q.IsEmpty() ? Currency() : q.Fields(0).AsCurrency();
}

// A part line whose amount, price × quantity, is more than any figure can be is refused: its total
// could be neither shown nor posted.
void AmountFits(Currency price, Currency quantity)
{
    if (!TypedNumber::ProductFits(price, quantity)) throw EDatabaseError(TypedNumber::InvalidMessage());
}

// The row is read without an empty check, so the SQL must always yield one. The totals below do:
// an aggregate without grouping returns a row even for no lines, and coalesce makes it 0.
Currency Scalar(const QString& sql, const QString& number)
{
    TMyADOQuery q;
    q.SQL.Add(sql);
    q.Param(QStringLiteral("id"), number);
    q.Open();
    return q.Fields(0).AsCurrency();
}

} // namespace

// Zero is allowed. The figure is returned so that the check can stand inside a parameter list and
// run before the SQL does.
Currency NotBelowZero(Currency figure)
{
    if (figure < Currency()) throw EDatabaseError(TypedNumber::InvalidMessage());
    return figure;
}

Currency FeeInCents(Currency fee)
{
    // 12.50 passes and 12.505 is refused rather than rounded, so the stored fee is the one typed.
    if (fee.Rounded(2) != fee) throw EDatabaseError(TypedNumber::InvalidMessage());
    return NotBelowZero(fee);
}

void OpenPartLines(TMyADOQuery& q, const QString& number)
{
    q.Close();
    q.SQL.Clear();
    // zje is the plain product, and null when price or quantity is null, whereas PartsTotal rounds
    // each line to cents: 1.2345 × 3 is 3.7035 here and 3.70 in the total.
    q.SQL.Add(QStringLiteral(
        "select t.Auto_ID, t.P_ID, g.P_Name, g.P_Unit, g.P_Type, g.P_Specifications, g.P_Brand, g.P_Address,"
        " t.dj, t.sl, t.dj * t.sl as zje, t.bz, t.Replace_ZT"
        " from T_Table t join PartBasic g on g.P_ID = t.P_ID"
        " where t.id = :id and coalesce(t.wx_zt, 0) = 0 order by t.Auto_ID"));
    q.Param(QStringLiteral("id"), number);
    q.Open();
}

void OpenServiceLines(TMyADOQuery& q, const QString& number)
{
    q.Close();
    q.SQL.Clear();
    // ze is the fee as stored, not a product of dj and sl, since an operator may set it by itself.
    q.SQL.Add(QStringLiteral(
        "select t.Auto_ID, t.P_ID, r.R_Name, t.dj, t.sl, t.ze, t.bz, t.Personnel_Name, r.R_FetchMoney"
        " from T_Table t join RepairBasic r on r.R_ID = t.P_ID"
        " where t.id = :id and t.wx_zt = 1 order by t.Auto_ID"));
    q.Param(QStringLiteral("id"), number);
    q.Open();
}

// Uses the same filter and per-line rounding as the sums in SaveQuotation; change both together,
// or the total shown and the estimate saved drift apart.
Currency PartsTotal(const QString& number)
{
    return Scalar(QStringLiteral("select coalesce(sum(round(coalesce(t.dj, 0) * coalesce(t.sl, 0), 2)), 0)"
                                 " from T_Table t join PartBasic g on g.P_ID = t.P_ID"
                                 " where t.id = :id and coalesce(t.wx_zt, 0) = 0"),
                  number);
}

// Sums the stored fees, so a fee set by hand counts as typed, whatever dj × sl would give.
Currency LabourTotal(const QString& number)
{
    return Scalar(QStringLiteral("select coalesce(sum(coalesce(t.ze, 0)), 0)"
                                 " from T_Table t join RepairBasic r on r.R_ID = t.P_ID where t.id = :id and t.wx_zt = 1"),
                  number);
}

// Same join and filter as OpenPartLines, so the count agrees with the rows listed.
int PartLineCount(const QString& number)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select count(*) from T_Table t join PartBasic g on g.P_ID = t.P_ID"
                             " where t.id = :id and coalesce(t.wx_zt, 0) = 0"));
    q.Param(QStringLiteral("id"), number);
    q.Open();
    return q.Fields(0).AsInteger();
}

void SetPartPrice(int autoId, Currency price)
{
    // The new price is measured against the stored quantity, because only the price changes here.
    AmountFits(price, LineFigure(autoId, QStringLiteral("sl")));
    Exec(QStringLiteral("update T_Table set dj = :dj where Auto_ID = :a"), {{"dj", NotBelowZero(price).ToVariant()}, {"a", autoId}});
}

void SetPartQuantity(int autoId, Currency quantity)
{
    // The mirror case: the new quantity against the stored price.
    AmountFits(LineFigure(autoId, QStringLiteral("dj")), WholeQuantity(quantity));
    Exec(QStringLiteral("update T_Table set sl = :sl where Auto_ID = :a"),
         {{"sl", WholeQuantity(quantity).ToVariant()}, {"a", autoId}});
}

void SetPartLine(int autoId, Currency price, Currency quantity)
{
    // Both figures are new, so no stored one is read. Setting them one after the other could
    // refuse a valid pair, when the new price is too large for the old quantity.
    AmountFits(price, WholeQuantity(quantity));
    Exec(QStringLiteral("update T_Table set dj = :dj, sl = :sl where Auto_ID = :a"),
         {{"dj", NotBelowZero(price).ToVariant()}, {"sl", WholeQuantity(quantity).ToVariant()}, {"a", autoId}});
}

QList<QPair<QString, Currency>> PartPriceRows(const QString& goodsId)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select P_TradePrice1, P_TradePrice2, P_TradePrice3, P_RetailPrice from PartBasic"
                             " where P_ID = :p"));
    q.Param(QStringLiteral("p"), goodsId);
    q.Open();
    // Unknown goods give an empty list, not four prices of 0.
    if (q.IsEmpty()) return {};
    return {{QStringLiteral("批发价格1"), q.FieldByName("P_TradePrice1").AsCurrency()},
            {QStringLiteral("批发价格2"), q.FieldByName("P_TradePrice2").AsCurrency()},
            {QStringLiteral("批发价格3"), q.FieldByName("P_TradePrice3").AsCurrency()},
            {QStringLiteral("零售价格"), q.FieldByName("P_RetailPrice").AsCurrency()}};
}

void SetServiceHours(int autoId, Currency hours)
{
    // Hours may be fractions, and the fee is worked out anew from the line's rate: 80 × 1.5 gives
    // 120.00. A fee set by hand before is overwritten.
    Exec(QStringLiteral("update T_Table set sl = :sl, ze = round(coalesce(dj, 0) * :sl, 2) where Auto_ID = :a"),
         {{"sl", NotBelowZero(hours).ToVariant()}, {"a", autoId}});
}

void SetServiceFee(int autoId, Currency fee)
{
    // Hours and rate stay as they are, so ze may differ from dj × sl until SetServiceHours runs
    // again.
    Exec(QStringLiteral("update T_Table set ze = :ze where Auto_ID = :a"), {{"ze", FeeInCents(fee).ToVariant()}, {"a", autoId}});
}

void SetServiceLine(int autoId, Currency hours, Currency fee)
{
    // Stores both figures as given; the fee is not derived from the hours here.
    Exec(QStringLiteral("update T_Table set sl = :sl, ze = :ze where Auto_ID = :a"),
         {{"sl", NotBelowZero(hours).ToVariant()}, {"ze", FeeInCents(fee).ToVariant()}, {"a", autoId}});
}

void SetMechanic(int autoId, const QString& name)
{
    Exec(QStringLiteral("update T_Table set Personnel_Name = :n where Auto_ID = :a"), {{"n", name}, {"a", autoId}});
}

void SetLineRemark(int autoId, const QString& remark)
{
    Exec(QStringLiteral("update T_Table set bz = :bz where Auto_ID = :a"), {{"bz", remark}, {"a", autoId}});
}

void SetReplaceTicked(int autoId, bool ticked)
{
    Exec(QStringLiteral("update T_Table set Replace_ZT = :r where Auto_ID = :a"), {{"r", ticked ? 1 : 0}, {"a", autoId}});
}

void DeleteLine(int autoId)
{
    Exec(QStringLiteral("delete from T_Table where Auto_ID = :a"), {{"a", autoId}});
}

void DiscardLines(const QString& number)
{
    // Removes part and service lines alike, including those the lists do not show because their
    // goods or service item is gone.
    Exec(QStringLiteral("delete from T_Table where id = :id"), {{"id", number}});
}

std::optional<Customer> ReadCustomer(const QString& customerId)
{
    TMyADOQuery q;
    // C_Money keeps its sign, which BalanceOf needs; null counts as 0. CarNO is the customer
    // record's own field, apart from the cars that CustomerCars reads from C_CarBasic.
    q.SQL.Add(QStringLiteral("select C_ID, C_Name, C_Linkman, C_Tel, CarNO, coalesce(C_Money, 0) as C_Money"
                             " from CustomerBasic where C_ID = :id"));
    q.Param(QStringLiteral("id"), customerId);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    Customer c;
    c.id = q.FieldByName("C_ID").AsString();
    c.name = q.FieldByName("C_Name").AsString();
    c.linkman = q.FieldByName("C_Linkman").AsString();
    c.tel = q.FieldByName("C_Tel").AsString();
    c.carNo = q.FieldByName("CarNO").AsString();
    c.money = q.FieldByName("C_Money").AsCurrency();
    return c;
}

namespace {
QList<Car> Cars(const QString& column, const QString& value)
{
    TMyADOQuery q;
    // The column name is inserted as text and must be a fixed one. ctid is PostgreSQL's physical
    // row position, so the cars come in storage order, and an updated row can change its place.
    q.SQL.Add(QStringLiteral("select C_ID, C_CarNO, CarType from C_CarBasic where %1 = :v order by ctid").arg(column));
    q.Param(QStringLiteral("v"), value);
    q.Open();
    QList<Car> out;
    for (q.First(); !q.Eof(); q.Next())
        out << Car{q.FieldByName("C_ID").AsString(), q.FieldByName("C_CarNO").AsString(),
                   q.FieldByName("CarType").AsString()};
    return out;
}
} // namespace

QList<Car> CustomerCars(const QString& customerId)
{
    return Cars(QStringLiteral("C_ID"), customerId);
}

std::optional<Car> FindCar(const QString& carNo)
{
    // The number must match exactly. When several rows carry it, the first in storage order
    // decides the owner and the type.
    const QList<Car> cars = Cars(QStringLiteral("C_CarNO"), carNo);
    if (cars.isEmpty()) return std::nullopt;
    return cars.first();
}

Balance BalanceOf(Currency cMoney)
{
    // Negative money is a prepayment and is returned positive: -50 becomes 50 with the prepaid
    // caption. Zero falls through to the debt caption.
    if (cMoney < Currency()) return {QStringLiteral("客户预付："), -cMoney};
    return {QStringLiteral("客户欠款："), cMoney};
}

} // namespace repair
