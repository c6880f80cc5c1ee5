/*
 * Writes goods price settings to the database, prepares the queries that list them, and works out
 * from the same settings what a buyer pays. SaveSingle and SaveBatch check the period first, then
 * do their writes and the change log in one InTransaction block, so they share its outcome. The
 * Prepare functions fill a query handed in by the caller and leave opening it to the caller.
 * PricePreview touches no database: it takes the settings and the rates in the form
 * MemberTypeRates returns, and PreviewTexts turns its rows into text in the order of
 * PreviewFields.
 */
#include "sales/promo/PromoStore.h"

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "platform/TypedNumber.h"

namespace Promo {

namespace {

// Both the highest rate NormalRate lets through and the rate that means no discount.
const Currency kOne = Currency::FromInt(1);

// Year first with padded month and day, so comparing two of these texts gives date order.
// PrepareChangeLog and the stored range depend on that. An invalid date gives an empty text.
QString Day(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// These names go into the SQL as text, not as parameters, so they must stay constants. A query
// that uses them has to give PartBasic the alias b.
const QStringList kGoodsSearchColumns = {QStringLiteral("b.P_ID"),   QStringLiteral("b.P_Name"),
                                         QStringLiteral("b.P_NameShort"), QStringLiteral("b.P_Type"),
                                         QStringLiteral("b.P_Brand"), QStringLiteral("b.P_Tm")};

// Opens no transaction of its own: both saves call it inside theirs, so the log row disappears
// with a change that is rolled back. PrepareChangeLog compares rq as text, so the format here must
// keep the day first and padded.
void WriteLog(const QString& goodsId, const QString& text, const QDateTime& now)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("insert into Part_Money_mx(bz,rq,u_name,p_id,Chain_ID) values(:bz,:rq,:u,:p,:chain)"));
    q.Param(QStringLiteral("bz"), text);
    q.Param(QStringLiteral("rq"), now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    q.Param(QStringLiteral("u"), CurrentUserName);
    q.Param(QStringLiteral("p"), goodsId);
    q.Param(QStringLiteral("chain"), CurrentChainID);
    q.ExecSQL();
}

// The statement must already hold :rq_zt, :rq1, :rq2 and :rq3. Both saves bind through here, so a
// period is stored the same way by either.
void BindPeriod(TMyADOQuery& q, const SpecialPeriodInput& input)
{
    const PeriodColumns c = PeriodColumnsOf(input);
    q.Param(QStringLiteral("rq_zt"), c.rq_zt);
    q.Param(QStringLiteral("rq1"), c.rq1);
    q.Param(QStringLiteral("rq2"), c.rq2);
    q.Param(QStringLiteral("rq3"), c.rq3);
}

// Turns a refusal text into the same exception type as a database error, so a caller needs one
// handler for both. Without a refusal it does nothing.
void Refuse(const std::optional<QString>& refusal)
{
    if (refusal) throw EDatabaseError(*refusal);
}

QString GoneText(const QString& goodsId)
{
    return QStringLiteral("商品[%1]已不存在，不能保存！").arg(goodsId);
}

} // namespace

// The text added starts with " and", so the query needs a where clause before this call and its
// order by after it. The columns share the single parameter :t.
void AddContainsSearch(TMyADOQuery& q, const QString& search, const QStringList& columns)
{
    const QString t = search.trimmed();
    if (t.isEmpty() || columns.isEmpty()) return;
    QStringList tests;
    for (const QString& c : columns)
        tests << c + QStringLiteral(" ilike f_ContainsPattern(:t)");
    // The brackets keep the or tests together. Without them a hit in one column would bypass the
    // conditions that stand before the search.
    q.SQL.Add(QStringLiteral(" and (") + tests.join(QStringLiteral(" or ")) + QLatin1Char(')'));
    q.Param(QStringLiteral("t"), t);
}

// "0.85" stays 0.85 and "1.2" becomes 1. Only the upper end is limited here; SaveSingle tests the
// member-type rates for values below 0.
Currency NormalRate(const QString& text)
{
    const std::optional<Currency> v = Currency::Parse(text.trimmed());
    if (!v || *v > kOne) return kOne;
    return *v;
}

// SpecialInForce reads the mask by position, so the order must not change. Sunday and Wednesday
// ticked give "1001000".
QString WeekdayMask(const std::array<bool, 7>& sundayFirst)
{
    QString mask;
    for (bool on : sundayFirst)
        mask += on ? QLatin1Char('1') : QLatin1Char('0');
    return mask;
}

QString MoneyText(Currency value)
{
    return value.ToString(2);
}

QString RateText(Currency value)
{
    return value.ToString(3);
}

// With the special price off nothing is checked, whatever the dates or boxes hold. A range that
// starts and ends on the same day is accepted.
std::optional<QString> CheckPeriod(const SpecialPeriodInput& input)
{
    if (!input.special) return std::nullopt;
    if (input.period == SpecialPricePeriod::DateRange && input.to < input.from) return kStartAfterEnd;
    if (input.period == SpecialPricePeriod::Weekdays && !WeekdayMask(input.weekdays).contains(QLatin1Char('1')))
        return kNoWeekday;
    return std::nullopt;
}

// Columns that don't belong to the chosen period stay empty, so a save also clears what an earlier
// period left there. The dates are stored even with the special price off, while the weekday mask
// is stored only with it on.
PeriodColumns PeriodColumnsOf(const SpecialPeriodInput& input)
{
    PeriodColumns c;
    // The enum's number is what the table holds, so renumbering SpecialPricePeriod would change
    // the meaning of stored rows.
    c.rq_zt = int(input.period);
    if (input.period == SpecialPricePeriod::DateRange) {
        c.rq1 = Day(input.from);
        c.rq2 = Day(input.to);
    } else if (input.period == SpecialPricePeriod::Weekdays && input.special) {
        c.rq3 = WeekdayMask(input.weekdays);
    }
    return c;
}

// Splitting ",'a','b'" gives an empty part before the first comma, which is skipped, and the
// quotes come off the rest: a, b.
QStringList CategoryCodes(const QString& typeFilter)
{
    QStringList codes;
    for (const QString& part : typeFilter.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString code = part.trimmed();
        // A lone quote character both starts and ends with a quote; the size test keeps it from
        // being taken for a quoted code.
        if (code.size() >= 2 && code.startsWith(QLatin1Char('\'')) && code.endsWith(QLatin1Char('\'')))
            code = code.mid(1, code.size() - 2);
        if (!code.isEmpty()) codes << code;
    }
    return codes;
}

// The codes a"b and c become {"a\"b","c"}. Quoting each element keeps commas and braces inside a
// code from splitting the array.
QString ArrayValue(const QStringList& codes)
{
    QStringList items;
    for (QString c : codes) {
        // Backslashes are doubled before quotes are escaped. The other way round, the backslash
        // added for a quote would itself be doubled and the quote would end the element.
        c.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        c.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        items << QLatin1Char('"') + c + QLatin1Char('"');
    }
    return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The left joins keep goods that have no settings row or category, and coalesce gives them neutral
// values: rate 1, special price off, period 0.
void PreparePriceList(TMyADOQuery& q, const QStringList& codes, const QString& search)
{
    q.SQL.Add(QStringLiteral(
        "select b.P_ID, b.P_Name, b.P_Unit, b.P_Type, b.P_Brand, b.P_Address, b.P_A_Unit, b.Unit_Connec,"
        " b.P_Specifications, c.NoteName as cx, b.P_TradePrice1, b.P_TradePrice2, b.P_TradePrice3,"
        " coalesce(b.P_RetailPrice, 0) as P_RetailPrice, coalesce(b.P_Member_Price, 0) as P_Member_Price,"
        " b.P_Tm, b.P_Tm1, coalesce(m.dzl, 1) as dzl, coalesce(m.sptj, 0) as sptj, coalesce(m.tjje, 0) as tjje,"
        " coalesce(m.hytjje, 0) as hytjje, coalesce(m.rq_zt, 0) as rq_zt, coalesce(m.dxzk, 0) as dxzk,"
        " coalesce(m.rq1, '') as rq1, coalesce(m.rq2, '') as rq2, coalesce(m.rq3, '') as rq3,"
        " coalesce(m.Chain_ID, '') as Chain_ID, coalesce(m.zsz_zt, 0) as zsz_zt"
        " from PartBasic b"
        " left join Part_Class c on c.Child_Num = b.P_Specifications"
        " left join Part_Money m on m.P_ID = b.P_ID"
        " where coalesce(b.P_ID, '') <> '' and coalesce(b.P_StopUse, 0) = 0"));
    // With no codes the condition is left out, because any() over an empty array would match no
    // goods at all. The whole list travels as one parameter, so its length doesn't change the SQL.
    if (!codes.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and b.P_Specifications = any (cast(:cats as text[]))"));
        q.Param(QStringLiteral("cats"), ArrayValue(codes));
    }
    AddContainsSearch(q, search, kGoodsSearchColumns);
    q.SQL.Add(QStringLiteral(" order by b.P_ID"));
}

// The inner join leaves out log rows whose goods is no longer in PartBasic.
void PrepareChangeLog(TMyADOQuery& q, const QDate& from, const QDate& to, const QString& search)
{
    // rq is "yyyy-mm-dd hh:mm:ss": the days from..to are the texts from the first day up to the day after.
    q.SQL.Add(QStringLiteral("select x.rq, x.p_id, b.P_Name, x.u_name, x.bz from Part_Money_mx x"
                             " join PartBasic b on b.P_ID = x.p_id"
                             " where x.rq >= :d1 and x.rq < :d2"));
    q.Param(QStringLiteral("d1"), Day(from));
    // The upper bound is the start of the following day and is itself excluded, so the last day
    // counts up to 23:59:59. A range ending on the 31st gets the 1st of the next month as its
    // bound.
    q.Param(QStringLiteral("d2"), Day(to.addDays(1)));
    AddContainsSearch(q, search, kGoodsSearchColumns);
    q.SQL.Add(QStringLiteral(" order by x.id"));
}

// If a member type has several rates for the goods, the subquery takes the one with the lowest id,
// so each type still gives exactly one row.
QList<MemberTypeRate> MemberTypeRates(const QString& goodsId)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select t.M_T_Name, coalesce(t.Dzl, 1) as Dzl,"
                             " (select d.dzl from Member_dzl d where d.hylx = t.M_T_Name and d.P_ID = :p"
                             "   order by d.id limit 1) as rate"
                             " from Member_Type t order by t.id"));
    q.Param(QStringLiteral("p"), goodsId);
    q.Open();
    QList<MemberTypeRate> list;
    for (q.First(); !q.Eof(); q.Next()) {
        MemberTypeRate r;
        r.type = q.FieldByName("M_T_Name").AsString();
        r.typeRate = q.FieldByName("Dzl").AsCurrency();
        // A missing rate stays unset instead of becoming 0, because PricePreview treats a rate of
        // 0 as a real rate.
        if (!q.FieldByName("rate").IsNull()) r.rate = q.FieldByName("rate").AsCurrency();
        list.append(r);
    }
    return list;
}

// Records the three prices or rates and, when switched on, the special prices. The period, the
// scheme and the member-type rates don't appear in the text.
QString SingleLogText(const SingleSave& s)
{
    QString text = QStringLiteral("[零售价格:") + MoneyText(s.retailPrice) + QStringLiteral("];[会员售价:") +
                   MoneyText(s.memberPrice) + QStringLiteral("];[零售折扣:") + RateText(s.discount) +
                   QLatin1Char(']');
    if (s.period.special)
        text += QStringLiteral(";启用特价.[普通特价:") + MoneyText(s.specialPrice) + QStringLiteral("];[会员特价:") +
                MoneyText(s.memberSpecialPrice) + QLatin1Char(']');
    else
        text += QStringLiteral(";未启用特价.");
    return text;
}

// Input is refused before the transaction starts. Inside it the goods' own row comes first, then
// its settings, the optional category discount, the member-type rates and the log; an exception at
// any step undoes the steps before it.
void SaveSingle(const SingleSave& s, const QDateTime& now)
{
    Refuse(CheckPeriod(s.period));
    // A member type's rate is a share of the price: never below 0.
    for (const auto& r : s.memberRates)
        if (r.second < Currency()) Refuse(TypedNumber::InvalidMessage());
    InTransaction([&] {
        {
            TMyADOQuery q;
            q.SQL.Add(QStringLiteral("update PartBasic set P_RetailPrice = :r, P_Member_Price = :m where P_ID = :p"));
            q.Param(QStringLiteral("r"), s.retailPrice);
            q.Param(QStringLiteral("m"), s.memberPrice);
            q.Param(QStringLiteral("p"), s.goodsId);
            // No row updated means the goods is gone. Testing this first stops the later
            // statements from storing settings for it.
            if (q.ExecSQL() == 0) throw EDatabaseError(GoneText(s.goodsId));
        }
        {
            TMyADOQuery q;
            // The upsert needs a unique key on P_ID. The special prices are stored even when sptj
            // is 0, so switching the special price off doesn't by itself erase them. dxzk is set
            // to 0 on both paths.
            q.SQL.Add(QStringLiteral(
                "insert into Part_Money(P_ID, dzl, sptj, tjje, hytjje, rq_zt, rq1, rq2, rq3, dxzk, Chain_ID, zsz_zt)"
                " values(:p, :dzl, :sptj, :tjje, :hytjje, :rq_zt, :rq1, :rq2, :rq3, 0, :chain, :zsz)"
                " on conflict (P_ID) do update set dzl = excluded.dzl, sptj = excluded.sptj, tjje = excluded.tjje,"
                " hytjje = excluded.hytjje, rq_zt = excluded.rq_zt, rq1 = excluded.rq1, rq2 = excluded.rq2,"
                " rq3 = excluded.rq3, dxzk = 0, Chain_ID = excluded.Chain_ID, zsz_zt = excluded.zsz_zt"));
            q.Param(QStringLiteral("p"), s.goodsId);
            q.Param(QStringLiteral("dzl"), s.discount);
            q.Param(QStringLiteral("sptj"), s.period.special ? 1 : 0);
            q.Param(QStringLiteral("tjje"), s.specialPrice);
            q.Param(QStringLiteral("hytjje"), s.memberSpecialPrice);
            BindPeriod(q, s.period);
            q.Param(QStringLiteral("chain"), CurrentChainID);
            q.Param(QStringLiteral("zsz"), int(s.scheme));
            q.ExecSQL();
        }
        // Existing rows get only the new discount and keep their special prices and period. The
        // saved goods already has its row from the upsert above, so the insert below passes over
        // it.
        if (s.discountToCategory) {
            TMyADOQuery u;
            u.SQL.Add(QStringLiteral("update Part_Money m set dzl = :dzl from PartBasic b"
                                     " where b.P_ID = m.P_ID and b.P_Specifications = :cat"));
            u.Param(QStringLiteral("dzl"), s.discount);
            u.Param(QStringLiteral("cat"), s.categoryCode);
            u.ExecSQL();
            // Goods of the category without a row get one (goods out of use too).
            TMyADOQuery i;
            i.SQL.Add(QStringLiteral(
                "insert into Part_Money(P_ID, dzl, sptj, tjje, hytjje, rq_zt, rq1, rq2, rq3, dxzk, Chain_ID)"
                " select b.P_ID, :dzl, 0, 0, 0, 0, '', '', '', 0, :chain from PartBasic b"
                " where b.P_Specifications = :cat"
                " and not exists (select 1 from Part_Money m where m.P_ID = b.P_ID)"));
            i.Param(QStringLiteral("dzl"), s.discount);
            i.Param(QStringLiteral("chain"), CurrentChainID);
            i.Param(QStringLiteral("cat"), s.categoryCode);
            i.ExecSQL();
        }
        // The goods whose member-type rates this save sets: the goods, or every goods of its category.
        const QString goodsOf = s.ratesToCategory
                                    ? QStringLiteral("(select b.P_ID from PartBasic b where b.P_Specifications = :cat)")
                                    : QStringLiteral("(select cast(:p as varchar))");
        // Each listed type is deleted and then inserted again, so repeated saves don't pile up
        // rows. With memberRatesOn off only the delete runs, which removes the stored rates of
        // these types. Types not in the list are left alone.
        for (const auto& [type, rate] : s.memberRates) {
            TMyADOQuery d;
            d.SQL.Add(QStringLiteral("delete from Member_dzl where hylx = :t and P_ID in ") + goodsOf);
            d.Param(QStringLiteral("t"), type);
            // goodsOf contains either :cat or :p, never both, so only that one is bound.
            d.Param(s.ratesToCategory ? QStringLiteral("cat") : QStringLiteral("p"),
                    s.ratesToCategory ? s.categoryCode : s.goodsId);
            d.ExecSQL();
            if (!s.memberRatesOn) continue;
            TMyADOQuery i;
            // The alias g(P_ID) names the column of the subquery, which lets the same insert work
            // for one goods and for a whole category.
            i.SQL.Add(QStringLiteral("insert into Member_dzl(hylx, P_ID, dzl) select :t, g.P_ID, :dzl from ") + goodsOf +
                      QStringLiteral(" as g(P_ID)"));
            i.Param(QStringLiteral("t"), type);
            i.Param(QStringLiteral("dzl"), rate);
            i.Param(s.ratesToCategory ? QStringLiteral("cat") : QStringLiteral("p"),
                    s.ratesToCategory ? s.categoryCode : s.goodsId);
            i.ExecSQL();
        }
        // One log row is written, for the goods itself, even when the discount or rates went to
        // its whole category.
        WriteLog(s.goodsId, SingleLogText(s), now);
    });
}

// Holds the rates, not the prices they lead to, so one text fits every goods of the batch.
QString BatchLogText(const BatchSave& s)
{
    QString text = QStringLiteral("批量调价,[零售折扣:") + RateText(s.discount) + QLatin1Char(']');
    if (s.period.special)
        text += QStringLiteral(";启用特价,[普通折扣:") + RateText(s.specialRate) + QStringLiteral("],[会员折扣:") +
                RateText(s.memberRate) + QLatin1Char(']');
    else
        text += QStringLiteral(";未启用特价.");
    return text;
}

// All goods share one transaction: if the third of five is missing, the first two are rolled back
// with their log rows.
void SaveBatch(const BatchSave& s, const QDateTime& now)
{
    Refuse(CheckPeriod(s.period));
    const QString log = BatchLogText(s);
    InTransaction([&] {
        for (const QString& goodsId : s.goodsIds) {
            TMyADOQuery q;
            // The database works out the special prices from each goods' current retail price:
            // 20.00 at a rate of 0.8 gives 16. zsz_zt isn't in the list, so an existing row keeps
            // its member scheme.
            q.SQL.Add(QStringLiteral(
                "insert into Part_Money(P_ID, dzl, sptj, tjje, hytjje, rq_zt, rq1, rq2, rq3, dxzk, Chain_ID)"
                " select b.P_ID, :dzl, :sptj, cast(:pt as numeric) * coalesce(b.P_RetailPrice, 0),"
                " cast(:hy as numeric) * coalesce(b.P_RetailPrice, 0), :rq_zt, :rq1, :rq2, :rq3, 0, :chain"
                " from PartBasic b where b.P_ID = :p"
                " on conflict (P_ID) do update set dzl = excluded.dzl, sptj = excluded.sptj, tjje = excluded.tjje,"
                " hytjje = excluded.hytjje, rq_zt = excluded.rq_zt, rq1 = excluded.rq1, rq2 = excluded.rq2,"
                " rq3 = excluded.rq3, dxzk = 0, Chain_ID = excluded.Chain_ID"));
            q.Param(QStringLiteral("dzl"), s.discount);
            q.Param(QStringLiteral("sptj"), s.period.special ? 1 : 0);
            q.Param(QStringLiteral("pt"), s.specialRate);
            q.Param(QStringLiteral("hy"), s.memberRate);
            BindPeriod(q, s.period);
            q.Param(QStringLiteral("chain"), CurrentChainID);
            q.Param(QStringLiteral("p"), goodsId);
            // The insert selects from PartBasic, so a goods that is gone yields no row and a count
            // of 0.
            if (q.ExecSQL() == 0) throw EDatabaseError(GoneText(goodsId));
            WriteLog(goodsId, log, now);
        }
    });
}

bool SpecialInForce(const PeriodColumns& period, const QDate& day)
{
    switch (period.rq_zt) {
    case int(SpecialPricePeriod::DateRange): {
        const QDate from = QDate::fromString(period.rq1.trimmed(), QStringLiteral("yyyy-MM-dd"));
        const QDate to = QDate::fromString(period.rq2.trimmed(), QStringLiteral("yyyy-MM-dd"));
        return (!from.isValid() || from <= day) && (!to.isValid() || day <= to);
    }
    case int(SpecialPricePeriod::Weekdays): {
        // Qt counts Monday as 1 and Sunday as 7, so the remainder puts Sunday at 0 and leaves
        // Wednesday at 3, matching WeekdayMask.
        const int at = day.dayOfWeek() % 7; // Sunday first
        // The length is tested first because rq3 can be empty or short, for example after a
        // weekday period saved with the special price off. Such a day counts as not in force.
        return at < period.rq3.size() && period.rq3.at(at) == QLatin1Char('1');
    }
    // NoLimit and any number the enum doesn't know count as always in force.
    default:
        return true;
    }
}

// The first row is the buyer without membership, then one row per member type in the order given.
// For a member a special price in force wins, then the type's own rate for the goods, and only
// then the scheme.
QList<PreviewRow> PricePreview(const PreviewGoods& g, const QList<MemberTypeRate>& types, const QDate& day)
{
    const bool special = g.special && SpecialInForce(g.period, day);
    QList<PreviewRow> rows;
    PreviewRow first;
    first.buyer = QStringLiteral("非会员");
    first.memberDiscount = kOne;
    first.schemeText = QStringLiteral("无");
    if (special) {
        // The special price is already final, so the rate is shown as 1 and no discount is applied
        // to it.
        first.finalRate = kOne;
        first.finalPrice = g.specialPrice;
    } else {
        first.finalRate = g.discount;
        first.finalPrice = g.retailPrice * g.discount;
    }
    rows.append(first);
    const bool compound = g.scheme == MemberDiscountScheme::Compound;
    for (const MemberTypeRate& t : types) {
        PreviewRow r;
        r.buyer = t.type;
        r.memberDiscount = t.typeRate;
        r.schemeText = compound ? QStringLiteral("按折上折方式") : QStringLiteral("按折扣率最低方式");
        r.rate = t.rate;
        const Currency d = t.typeRate;
        if (special) {
            r.finalRate = kOne;
            r.finalPrice = g.memberSpecialPrice;
        } else if (t.rate) {
            // The goods' own rate applies to the retail price, while both schemes below start from
            // the member price. The test is whether a rate exists, so a rate of 0 gives a price of
            // 0.
            r.finalRate = *t.rate;
            r.finalPrice = g.retailPrice * *t.rate;
        } else if (compound) {
            // Both discounts multiply: a member price of 100 with d 0.9 and discount 0.8 gives a
            // rate of 0.72 and a price of 72.
            r.finalRate = d * g.discount;
            r.finalPrice = g.memberPrice * d * g.discount;
        } else {
            // The smaller rate alone counts: 0.9 against 0.8 gives 0.8, so a member price of 100
            // becomes 80.
            r.finalRate = d >= g.discount ? g.discount : d;
            r.finalPrice = g.memberPrice * r.finalRate;
        }
        rows.append(r);
    }
    return rows;
}

// PreviewTexts fills its list by position, so a field added or moved here needs the same change
// there.
const QStringList& PreviewFields()
{
    static const QStringList fields = {QStringLiteral("hylx"), QStringLiteral("P_Name"), QStringLiteral("lsj"),
                                       QStringLiteral("hyj"),  QStringLiteral("dzl"),    QStringLiteral("hyzk"),
                                       QStringLiteral("zkfa"), QStringLiteral("yhzk"),   QStringLiteral("tj"),
                                       QStringLiteral("tjje"), QStringLiteral("hytjje"), QStringLiteral("zzzk"),
                                       QStringLiteral("zzsj")};
    return fields;
}

// The special-price column shows the setting, not whether it applies on the previewed day. A row
// can therefore say 是 and still end in the ordinary price.
QStringList PreviewTexts(const PreviewGoods& g, const PreviewRow& r)
{
    return {r.buyer,
            g.name,
            MoneyText(g.retailPrice),
            MoneyText(g.memberPrice),
            RateText(g.discount),
            RateText(r.memberDiscount),
            r.schemeText,
            r.rate ? RateText(*r.rate) : QStringLiteral("无"),
            g.special ? QStringLiteral("是") : QStringLiteral("否"),
            MoneyText(g.specialPrice),
            MoneyText(g.memberSpecialPrice),
            RateText(r.finalRate),
            MoneyText(r.finalPrice)};
}

} // namespace Promo
