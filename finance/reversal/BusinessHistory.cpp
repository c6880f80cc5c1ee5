#include "finance/reversal/BusinessHistory.h"

#include "appkit/ListWindow.h"
#include "core/db/TMyADOQuery.h"

#include <QStringList>

namespace finance {

namespace {

// The movement kinds of each "单据类型：" item.
QString KindsOf(int index)
{
    switch (index) {
    case 1: return QStringLiteral("2");
    case 2: return QStringLiteral("3");
    case 3: return QStringLiteral("4");
    case 4: return QStringLiteral("5");
    case 5: return QStringLiteral("7, 8");
    case 6: return QStringLiteral("9");
    case 7: return QStringLiteral("10");
    case 8: return QStringLiteral("11, 12");
    case 9: return QStringLiteral("13, 14");
    default: return QString();
    }
}

} // namespace

const QStringList& HistoryKinds()
{
    static const QStringList kinds{QStringLiteral("所有单据"), QStringLiteral("进货单"), QStringLiteral("进货退货单"),
                                   QStringLiteral("销售单"),   QStringLiteral("销售退货单"), QStringLiteral("调拔单"),
                                   QStringLiteral("报损单"),   QStringLiteral("报溢单"),   QStringLiteral("拆分单"),
                                   QStringLiteral("捆绑单")};
    return kinds;
}

void PrepareHistory(const HistoryFilter& f, bool archive, TMyADOQuery& q)
{
    const QString rows = archive ? QStringLiteral("Del_StockChange") : QStringLiteral("StockChange");
    // The conditions on the movement rows, each only when given.
    QString where = QStringLiteral(" s.Date_Time >= :d1 and s.Date_Time < :d2");
    if (!f.party.isEmpty()) where += QStringLiteral(" and s.DW_Name = :party");
    if (!f.number.isEmpty())
        where += QStringLiteral(" and (s.id ilike f_ContainsPattern(:number) or s.InvoiceNO ilike f_ContainsPattern(:number))");
    if (!f.warehouse.isEmpty()) where += QStringLiteral(" and s.W_Name = :warehouse");
    if (!f.employee.isEmpty()) where += QStringLiteral(" and s.Personnel_Name = :employee");
    if (!f.settlement.isEmpty()) where += QStringLiteral(" and s.Settlement = :settlement");
    const QString kinds = KindsOf(f.kind);
    if (!kinds.isEmpty()) where += QStringLiteral(" and s.Zt in (%1)").arg(kinds);

    const QString common = QStringLiteral("s.id, s.Zt, min(s.Ztsm) as ztsm, min(s.Date_Time) as Date_Time,"
                                          " min(s.DW_Name) as DW_Name, min(s.W_Name) as W_Name,"
                                          " min(s.Personnel_Name) as Personnel_Name, min(s.Settlement) as Settlement,"
                                          " min(s.U_Name) as U_Name");
    // The period's rows grouped once per document and movement kind (the texts of a document's rows
    // agree as a rule; where they do not, the lowest of each is shown), before any header is looked at.
    const QString grouped = QStringLiteral("select %1 from %2 s where%3 group by s.id, s.Zt").arg(common, rows, where);
    // A header side: the groups whose number has a header there, with its amounts. The header is
    // looked up by its number for each group, not read whole for a month's documents.
    auto side = [&](const QString& header, const char* due, const char* paid) {
        return QStringLiteral("select g.id, g.Zt, g.ztsm, g.Date_Time, g.DW_Name, g.W_Name, g.Personnel_Name,"
                              " g.Settlement, g.U_Name, '' as bz, h.ys, h.ss, h.yh_je, h.yfk_je"
                              " from g cross join lateral (select max(coalesce(h.%2, 0)) as ys,"
                              " max(coalesce(h.%3, 0)) as ss, max(coalesce(h.YH_je, 0)) as yh_je,"
                              " max(coalesce(h.yfk_je, 0)) as yfk_je"
                              " from %1 h where h.id = g.id having count(*) > 0) h")
            .arg(header, QLatin1String(due), QLatin1String(paid));
    };
    QStringList parts;
    if (archive) {
        parts << side(QStringLiteral("Del_pj"), "YS_je", "SS_je");
    } else {
        parts << side(QStringLiteral("PJ_CK"), "YS_je", "SS_je") << side(QStringLiteral("PJ_RK"), "YF_je", "SF_je");
    }
    parts << QStringLiteral("select %1, coalesce(string_agg(distinct nullif(s.bz, ''), '；'), '') as bz,"
                            " sum(coalesce(s.Dj, 0) * abs(coalesce(s.Sl, 0))) as ys,"
                            " sum(coalesce(s.Dj, 0) * abs(coalesce(s.Sl, 0))) as ss, 0 as yh_je, 0 as yfk_je"
                            " from %2 s where s.Zt between 7 and 14 and%3 group by s.id, s.Zt")
                 .arg(common, rows, where);

    // The document's first row is the one of its lowest kind: that kind found per number by hashing,
    // not by sorting the whole list on the number, so the list is sorted once, for its order.
    const auto first = QStringLiteral("r.Zt = coalesce(f.Zt, (select min(Zt) from r where id is null))");
    q.SQL.Add(QStringLiteral(
                  "with g as materialized (%3), r as materialized (%1)"
                  " select r.id, r.Zt, r.ztsm, r.Date_Time, r.DW_Name, r.W_Name, r.Personnel_Name, r.Settlement,"
                  " r.U_Name, r.bz,"
                  " case when %2 then r.ys else 0 end as ys,"
                  " case when %2 then r.ss else 0 end as ss,"
                  " case when %2 then r.yh_je else 0 end as yh_je,"
                  " case when %2 then r.yfk_je else 0 end as yfk_je,"
                  " case when %2 and r.Zt not between 7 and 14 then r.ys - r.ss - r.yh_je - r.yfk_je else 0 end"
                  " as qkje"
                  " from r left join (select id, min(Zt) as Zt from r group by id) f on f.id = r.id"
                  " order by r.Date_Time, r.id, r.Zt")
                  .arg(parts.join(QStringLiteral(" union all ")), first, grouped));
    q.Param(QStringLiteral("d1"), ListWindow::DayStart(f.from));
    q.Param(QStringLiteral("d2"), ListWindow::DayAfter(f.to));
    if (!f.party.isEmpty()) q.Param(QStringLiteral("party"), f.party);
    if (!f.number.isEmpty()) q.Param(QStringLiteral("number"), f.number);
    if (!f.warehouse.isEmpty()) q.Param(QStringLiteral("warehouse"), f.warehouse);
    if (!f.employee.isEmpty()) q.Param(QStringLiteral("employee"), f.employee);
    if (!f.settlement.isEmpty()) q.Param(QStringLiteral("settlement"), f.settlement);
}

} // namespace finance
