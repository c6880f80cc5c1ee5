/*
 * Changes points by hand, clears them for all members, builds the journal and goods queries, and
 * keeps the points scheme. Increase and Decrease check the count and hand a signed delta to
 * Change, which updates the member and adds the journal row in one transaction. LoadScheme reads
 * the whole Member_JF row, while each of its three savers writes only its own columns. Functions
 * returning an optional text give nothing on success and the refusal otherwise.
 */
#include "members/points/Points.h"

#include "core/auth/Rights.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/dm/UseLog.h"
#include "members/MemberStore.h"

namespace Points {

namespace {

// Shared by loading and saving, so rq1 and rq2 read back as they were written.
const QString kDate = QStringLiteral("yyyy-MM-dd");

// The balance is tested in the update itself, so no other change can slip in between test and
// write. With 30 points, a delta of -50 would leave -20 and matches no row, while -30 leaves 0 and
// passes. An increase passes whatever the balance, and a null balance counts as 0.
std::optional<QString> Change(const QString& memberId, int delta, const QString& remark)
{
    return InRefusableTransaction([&]() -> std::optional<QString> {
        TMyADOQuery q;
        // A decrease holds only while the member has the points now.
        q.Prepare(QStringLiteral("update Member set M_Integral = coalesce(M_Integral, 0) + cast(:delta as integer)"
                                  " where M_ID = :id and (cast(:delta as integer) >= 0"
                                  " or coalesce(M_Integral, 0) + cast(:delta as integer) >= 0)"
                                  " returning M_ID"));
        q.Param(QStringLiteral("delta"), delta);
        q.Param(QStringLiteral("id"), memberId);
        q.Open();
        // The update returns a row only if it changed one. No row can mean an unknown member or
        // too few points, and the second query tells which.
        if (q.IsEmpty()) {
            TMyADOQuery e;
            e.Prepare(QStringLiteral("select 1 from Member where M_ID = :id"));
            e.Param(QStringLiteral("id"), memberId);
            e.Open();
            return e.IsEmpty() ? QStringLiteral("该会员不存在！") : kNotEnough;
        }
        // Written with its sign, so a decrease of 50 is journalled as -50.
        MemberStore::InsertPointsRow(memberId, Currency::FromInt(delta), remark);
        return std::nullopt;
    });
}

} // namespace

// A count of 0 succeeds without touching the database, so it leaves no journal row and doesn't
// notice an unknown member.
std::optional<QString> Increase(const QString& memberId, int count, const QString& remark)
{
    if (count < 0) return kNegative;
    if (count == 0) return std::nullopt;
    return Change(memberId, count, remark);
}

// The balance passed in as shown allows an early refusal, but the stored one decides. With shown
// 100, count 80 and only 50 stored by now, the test here passes and Change refuses. The order
// matters for 0: it is refused when shown is negative.
std::optional<QString> Decrease(const QString& memberId, int count, int shown, const QString& remark)
{
    if (count < 0) return kNegative;
    if (count > shown) return kNotEnough;
    if (count == 0) return std::nullopt;
    return Change(memberId, -count, remark);
}

QStringList Remarks(bool increase)
{
    TMyADOQuery q;
    q.Prepare(increase ? QStringLiteral("select jfbz_add from Sys_Setup limit 1")
                        : QStringLiteral("select jfbz_dec from Sys_Setup limit 1"));
    q.Open();
    if (q.IsEmpty()) return {};
    QString text = q.Fields(0).AsString();
    // Line ends are made uniform first, or each remark would keep a carriage return. Empty lines
    // drop out: "A", a blank line and "B" give two remarks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.split(u'\n', Qt::SkipEmptyParts);
}

void SaveRemarks(bool increase, const QString& text)
{
    TMyADOQuery q;
    q.Prepare(increase ? QStringLiteral("update Sys_Setup set jfbz_add = :t") : QStringLiteral("update Sys_Setup set jfbz_dec = :t"));
    q.Param(QStringLiteral("t"), text.trimmed());
    q.ExecSQL();
}

// Joins manual changes, points from sales and points spent, the last with its sign turned. A sale
// with jf 10 and XF_JF 200 therefore gives two rows, 10 and -200. The caller binds d1 and d2, and
// pat when searching. The end is exclusive: for all of May, d2 is 1 June. No order is set here.
QString JournalSQL(bool withSearch)
{
    QString search;
    if (withSearch) search = QStringLiteral(" and (m.M_ID ilike :pat or m.M_Name ilike :pat or m.M_NameShort ilike :pat)");
    QString sql = QStringLiteral("select m.M_ID, m.M_Name, j.Date_Time, j.Integral, j.U_Name, j.Integral_bz"
                                 " from M_Integral j join Member m on m.M_ID = j.M_id"
                                 " where j.Date_Time >= :d1 and j.Date_Time < :d2");
    sql += search;
    sql += QStringLiteral(" union all select c.C_id as M_ID, m.M_Name, c.Date_Time, c.jf as Integral, c.U_Name,"
                          " '销售积分' as Integral_bz from PJ_CK c join Member m on m.M_ID = c.C_id"
                          " where c.jf <> 0 and c.Date_Time >= :d1 and c.Date_Time < :d2");
    sql += search;
    sql += QStringLiteral(" union all select c.C_id as M_ID, m.M_Name, c.Date_Time, -c.XF_JF as Integral, c.U_Name,"
                          " '积分消费扣除' as Integral_bz from PJ_CK c join Member m on m.M_ID = c.C_id"
                          " where c.XF_JF <> 0 and c.Date_Time >= :d1 and c.Date_Time < :d2");
    sql += search;
    return sql;
}

Scheme LoadScheme()
{
    TMyADOQuery q;
    q.Prepare(QStringLiteral("select * from Member_JF limit 1"));
    q.Open();
    Scheme s;
    // Without a row the defaults of Scheme apply.
    if (q.IsEmpty()) return s;
    s.earning = q.FieldByName("jf_zt").AsInteger();
    s.perAmount = q.FieldByName("jf_je").AsCurrency();
    s.pointsPerStep = q.FieldByName("jf_jf").AsCurrency();
    s.specialPriceOut = q.FieldByName("jf_tjsp").AsInteger() != 0;
    s.doubleMode = q.FieldByName("jf_Double_zt").AsInteger();
    s.from = QDate::fromString(q.FieldByName("rq1").AsString(), kDate);
    s.to = QDate::fromString(q.FieldByName("rq2").AsString(), kDate);
    const QString week = q.FieldByName("rq3").AsString();
    // One character for each day, "1" meaning on. A shorter text leaves the remaining days off:
    // "101" sets only indexes 0 and 2.
    for (int i = 0; i < 7; ++i) s.weekdays[size_t(i)] = i < week.size() && week[i] == u'1';
    s.birthday = q.FieldByName("jf_Double_sr").AsInteger() != 0;
    s.multiple = q.FieldByName("jf_Double_sl").AsInteger();
    // Units counts in fractions of kScale, so dividing by it gives whole points and drops the
    // rest: 100.75 becomes 100.
    s.pointsPerYuan = int(q.FieldByName("jfxf").AsCurrency().Units() / Currency::kScale);
    return s;
}

// The reverse of the loop in LoadScheme; the text is always seven characters long.
QString WeekText(const std::array<bool, 7>& weekdays)
{
    QString text;
    for (bool day : weekdays) text += day ? u'1' : u'0';
    return text;
}

// Like the two savers below, it updates without a condition and inserts nothing, so Member_JF must
// already hold its row.
void SaveEarning(const Scheme& s)
{
    TMyADOQuery q;
    q.Prepare(QStringLiteral("update Member_JF set jf_zt = :zt, jf_je = :je, jf_jf = :jf, jf_tjsp = :tjsp"));
    q.Param(QStringLiteral("zt"), s.earning);
    q.Param(QStringLiteral("je"), s.perAmount);
    q.Param(QStringLiteral("jf"), s.pointsPerStep);
    q.Param(QStringLiteral("tjsp"), s.specialPriceOut ? 1 : 0);
    q.ExecSQL();
}

void SaveMultiple(const Scheme& s)
{
    TMyADOQuery q;
    q.Prepare(QStringLiteral("update Member_JF set jf_Double_zt = :zt, rq1 = :rq1, rq2 = :rq2, rq3 = :rq3,"
                              " jf_Double_sr = :sr, jf_Double_sl = :sl"));
    q.Param(QStringLiteral("zt"), s.doubleMode);
    // An invalid date is written as an empty text, which LoadScheme turns back into an invalid
    // date.
    q.Param(QStringLiteral("rq1"), s.from.toString(kDate));
    q.Param(QStringLiteral("rq2"), s.to.toString(kDate));
    q.Param(QStringLiteral("rq3"), WeekText(s.weekdays));
    q.Param(QStringLiteral("sr"), s.birthday ? 1 : 0);
    q.Param(QStringLiteral("sl"), s.multiple);
    q.ExecSQL();
}

void SaveSpending(const Scheme& s)
{
    TMyADOQuery q;
    q.Prepare(QStringLiteral("update Member_JF set jfxf = :n"));
    q.Param(QStringLiteral("n"), s.pointsPerYuan);
    q.ExecSQL();
}

// With children set, the category and its direct children get the value; deeper levels keep
// theirs.
void SetCategoryPoints(const QString& code, int yuanPerPoint, bool children)
{
    TMyADOQuery q;
    q.Prepare(children ? QStringLiteral("update Part_Class set jf = :jf where Child_Num = :code or Father_Num = :code")
                        : QStringLiteral("update Part_Class set jf = :jf where Child_Num = :code"));
    q.Param(QStringLiteral("jf"), yuanPerPoint);
    q.Param(QStringLiteral("code"), code);
    q.ExecSQL();
}

QString CategoriesSQL()
{
    return QStringLiteral("select Child_Num, Father_Num, NoteName, coalesce(jf, 0) as jf from Part_Class order by ID");
}

// The caller binds code when category is set and pat when search is set. Goods without a matching
// category stay in the list through the left join, and a null P_StopUse counts as in use.
QString GoodsSQL(bool search, bool category)
{
    QString sql = QStringLiteral(
        "select p.P_ID, p.P_Name, p.P_Unit, c.NoteName as cx, p.P_Tm, p.P_RetailPrice, p.P_MinimumPrice,"
        " p.P_Member_Price, coalesce(p.P_jf_zt, 0) as p_jf_zt, coalesce(p.P_jf, 0) as p_jf"
        " from PartBasic p left join Part_Class c on c.Child_Num = p.P_Specifications"
        " where coalesce(p.P_StopUse, 0) = 0");
    if (category)
        sql += QStringLiteral(
            " and p.P_Specifications in (with recursive t(code) as (select cast(:code as varchar)"
            " union select k.Child_Num from Part_Class k join t on k.Father_Num = t.code) select code from t)");
    if (search) {
        sql += QStringLiteral(" and (p.P_ID ilike :pat or p.P_Name ilike :pat or p.P_NameShort ilike :pat"
                              " or p.P_Type ilike :pat or p.P_Brand ilike :pat");
        // Both branches close the bracket opened above; P_Tm is searched only when no category is
        // chosen.
        sql += category ? QStringLiteral(")") : QStringLiteral(" or p.P_Tm ilike :pat)");
    }
    return sql + QStringLiteral(" order by p.P_ID");
}

void SetGoodsPoints(const QString& goodsId, bool on, int count)
{
    TMyADOQuery q;
    q.Prepare(QStringLiteral("update PartBasic set P_jf_zt = :on, P_jf = :n where P_ID = :id"));
    q.Param(QStringLiteral("on"), on ? 1 : 0);
    // Switching off also stores 0, so the earlier count isn't kept for switching on again.
    q.Param(QStringLiteral("n"), on ? count : 0);
    q.Param(QStringLiteral("id"), goodsId);
    q.ExecSQL();
}

// The right is tested first, so a user without it is refused even when nothing is selected.
std::optional<QString> Clear(bool points, bool spending)
{
    if (!HasRight(Right::Setup_Initialise)) return kClearRefused;
    if (!points && !spending) return std::nullopt;
    // One transaction covers both updates, so a failure in the second doesn't leave only the first
    // done. Just the totals in Member are reset; the journal rows stay.
    InTransaction([&] {
        TMyADOQuery q;
        if (points) {
            q.Prepare(QStringLiteral("update Member set M_Integral = 0"));
            q.ExecSQL();
            WriteUseLog(QStringLiteral("清除所有会员积分"));
        }
        if (spending) {
            q.Prepare(QStringLiteral("update Member set M_Consume = 0"));
            q.ExecSQL();
            WriteUseLog(QStringLiteral("清除所有会员累计金额"));
        }
    });
    return std::nullopt;
}

} // namespace Points
