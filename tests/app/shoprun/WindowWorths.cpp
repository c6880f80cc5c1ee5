#include "tests/app/shoprun/WindowWorths.h"

#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "core/stock/StockLots.h"
#include "core/stock/StockMovementSummary.h"
#include "core/stock/StockViews.h"
#include "finance/money/BusinessReport.h"
#include "finance/money/ShiftFigures.h"

#include <QDate>
#include <QMap>
#include <QStringList>
#include <cmath>
#include <cstdlib>

namespace shoprun {

namespace {

long double Num(const QVariant& v) { return v.isNull() ? 0.0L : std::strtold(v.toString().toLatin1().constData(), nullptr); }

QString Fig(long double v, int decimals = 4) { return QString::number(double(v), 'f', decimals); }

// Cents, rounded half away from zero as the windows show them (a figure of a few decimals read into
// binary may lie a hair below its half cent: the tie is taken as the decimal figure has it).
qint64 Cents(long double v) { return std::llround(v * 100.0L + (v < 0 ? -1e-7L : 1e-7L)); }

// What a pair of goods and warehouse is worth, and whether its worth is its lots'.
struct Worth {
    long double qty = 0, worth = 0, lotWorth = 0;
    bool fifo = false;
};

QMap<QString, Worth> TheLots()
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral(
                  "with g as (select P_ID, coalesce(P_Costing, '') = '先进先出法' as fifo from PartBasic"
                  "   where coalesce(Kc_SP, 0) = 0),"
                  " lots as (select P_ID, W_Name, sum(T_SL) as q, sum(T_SL * %1) as w from StockChange"
                  "   where Zt in (%2) and coalesce(wx_zt, 0) <> 1 and coalesce(T_SL, 0) <> 0 group by P_ID, W_Name),"
                  " s as (select P_ID, W_Name, sum(Part_SL) as sl, max(Part_CB) as cb from Stock group by P_ID, W_Name)"
                  " select s.P_ID || '|' || s.W_Name as k, g.fifo, s.sl::text as sl,"
                  "  (case when g.fifo then coalesce(lots.w, 0) + (s.sl - coalesce(lots.q, 0)) * coalesce(s.cb, 0)"
                  "        else s.sl * coalesce(s.cb, 0) end)::text as worth, coalesce(lots.w, 0)::text as lw"
                  " from s join g on g.P_ID = s.P_ID left join lots on lots.P_ID = s.P_ID and lots.W_Name = s.W_Name")
                  .arg(StockLots::LotPriceSql(), LotMovementKindsSql()));
    q.Open();
    QMap<QString, Worth> out;
    for (q.First(); !q.Eof(); q.Next()) {
        Worth w;
        w.fifo = q.FieldByName("fifo").AsBoolean();
        w.qty = Num(q.FieldByName("sl").Value());
        w.worth = Num(q.FieldByName("worth").Value());
        w.lotWorth = Num(q.FieldByName("lw").Value());
        out.insert(q.FieldByName("k").AsString(), w);
    }
    return out;
}

struct Breaks {
    QStringList lines;
    // A window's figure against the lots': the same cents, or no further apart than the window's own
    // rounding of `rows` figures to four decimals.
    void Check(const QString& window, const QString& key, long double shown, long double lots, int rows = 1)
    {
        if (Cents(shown) == Cents(lots) || std::fabs(shown - lots) <= 0.00005L * rows + 1e-9L) return;
        lines << QStringLiteral("%1@%2: shows %3, the lots give %4").arg(window, key, Fig(shown), Fig(lots));
    }
    void Same(const QString& what, long double a, long double b, const QString& aName, const QString& bName)
    {
        if (Cents(a) == Cents(b)) return;
        lines << QStringLiteral("%1: %2 %3, %4 %5").arg(what, aName, Fig(a, 2), bName, Fig(b, 2));
    }
};

QStringList WarehousesOf(const QMap<QString, Worth>& lots)
{
    QStringList w;
    for (auto it = lots.cbegin(); it != lots.cend(); ++it) {
        const QString name = it.key().section(QLatin1Char('|'), 1);
        if (!w.contains(name)) w << name;
    }
    w.sort();
    return w;
}

// The first and the last day anything moved ("yyyy-MM-dd"); empty when nothing did.
std::pair<QString, QString> Days()
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select left(min(Date_Time), 10) as a, left(max(Date_Time), 10) as b from StockChange"));
    q.Open();
    return {q.FieldByName("a").AsString(), q.FieldByName("b").AsString()};
}

} // namespace

QString WindowWorthBreaks()
{
    const QMap<QString, Worth> lots = TheLots();
    const QStringList wares = WarehousesOf(lots);
    const auto [first, last] = Days();
    Breaks b;

    for (const QString& w : wares) {
        // 库存情况 of the warehouse.
        TMyADOQuery list;
        StockViews::PrepareStockList(list, false, {w, {}}, QString(), {});
        list.Open();
        QMap<QString, long double> listed;
        for (list.First(); !list.Eof(); list.Next())
            listed.insert(list.FieldByName("P_ID").AsString() + QLatin1Char('|') + w, Num(list.FieldByName("zje").Value()));
        for (auto it = lots.cbegin(); it != lots.cend(); ++it)
            if (it.key().endsWith(QLatin1Char('|') + w))
                b.Check(QStringLiteral("库存情况"), it.key(), listed.value(it.key()), it->worth);
        if (first.isEmpty()) continue;
        // 进销存变动情况 of the warehouse over the whole set: nothing before its first day.
        TMyADOQuery summary;
        TStockBD bd;
        bd.DateFrom = first;
        bd.DateTo = last;
        bd.W_Name = w;
        StockMovementSummary(summary, bd);
        for (summary.First(); !summary.Eof(); summary.Next()) {
            const QString key = summary.FieldByName("spid").AsString() + QLatin1Char('|') + w;
            const long double qc = Num(summary.FieldByName("qcsl").Value()), qcje = Num(summary.FieldByName("qcje").Value());
            const Worth l = lots.value(key);
            if (!lots.contains(key) && qc == 0 && qcje == 0) continue;
            if (std::llround(qc * 10000) != 0 || Cents(qcje) != 0)
                b.lines << QStringLiteral("进销存变动情况 期初@%1 from %2: %3 / %4, nothing was there before")
                               .arg(key, first, Fig(qc), Fig(qcje, 2));
            if (std::llround(Num(summary.FieldByName("qmsl").Value()) * 10000) != std::llround(l.qty * 10000))
                b.lines << QStringLiteral("进销存变动情况 期末@%1: quantity %2, the stock %3")
                               .arg(key, Fig(Num(summary.FieldByName("qmsl").Value())), Fig(l.qty));
            b.Check(QStringLiteral("进销存变动情况 期末"), key, Num(summary.FieldByName("qmje").Value()), l.worth);
        }
    }

    // 库存分布情况 over every warehouse.
    if (!wares.isEmpty()) {
        TMyADOQuery dist;
        StockViews::PrepareDistribution(dist, wares, QString());
        dist.Open();
        for (dist.First(); !dist.Eof(); dist.Next())
            for (int n = 1; n <= wares.size(); ++n) {
                const QString key = dist.FieldByName("P_ID").AsString() + QLatin1Char('|') + wares[n - 1];
                if (!lots.contains(key)) continue;
                b.Check(QStringLiteral("库存分布情况"), key,
                        Num(dist.FieldByName(StockViews::DistributionField(n, "cbzj")).Value()), lots.value(key).worth);
            }
    }

    // 批次查询 of goods costed first in, first out: its lots' worth.
    QStringList fifoGoods;
    for (auto it = lots.cbegin(); it != lots.cend(); ++it)
        if (it->fifo && !fifoGoods.contains(it.key().section(QLatin1Char('|'), 0, 0)))
            fifoGoods << it.key().section(QLatin1Char('|'), 0, 0);
    for (const QString& p : std::as_const(fifoGoods)) {
        TMyADOQuery lotList;
        StockViews::PrepareLots(lotList, p, {});
        lotList.Open();
        QMap<QString, long double> sum;
        QMap<QString, int> rows;
        for (lotList.First(); !lotList.Eof(); lotList.Next()) {
            const QString key = p + QLatin1Char('|') + lotList.FieldByName("W_Name").AsString();
            sum[key] += Num(lotList.FieldByName("t_je").Value());
            ++rows[key];
        }
        for (auto it = lots.cbegin(); it != lots.cend(); ++it)
            if (it.key().section(QLatin1Char('|'), 0, 0) == p)
                b.Check(QStringLiteral("批次查询"), it.key(), sum.value(it.key()), it->lotWorth, rows.value(it.key()));
    }

    // 营业报表 and 交班 of the newest day.
    if (!last.isEmpty()) {
        TMyADOQuery report;
        finance::BusinessReport::PrepareDetail(report, last, false, QString());
        report.Open();
        if (!report.IsEmpty()) {
            const finance::BusinessRow row = finance::BusinessRow::Read(report);
            const QDate day = QDate::fromString(last, QStringLiteral("yyyy-MM-dd"));
            const finance::ShiftFigures shift =
                finance::ReadShiftFigures({QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(23, 59, 59)), QString()});
            const QString at = QStringLiteral(" of ") + last;
            // Goods not costed by lots come in at the source's average, which the target averages
            // in, save into a target left at nothing or below, which keeps its own cost: what that
            // makes is read off their rows; goods costed first in, first out make nothing.
            TMyADOQuery averaged;
            averaged.SQL.Add(QStringLiteral(
                "select coalesce(sum(case when c.Zt = 8 then c.Cb * c.Sl else -c.Cb * abs(c.Sl) end), 0)::text as d"
                " from StockChange c join PartBasic g on g.P_ID = c.P_ID and coalesce(g.P_Costing, '') <> '先进先出法'"
                " where c.Zt in (7, 8) and left(c.Date_Time, 10) = :d"));
            averaged.Param(QStringLiteral("d"), last);
            averaged.Open();
            const long double made = Num(averaged.FieldByName("d").Value());
            b.Same(QStringLiteral("营业报表") + at, Num(row.dbrk.ToSqlText()) - Num(row.dbck.ToSqlText()), made,
                   QStringLiteral("调拨入库 - 调拨出库"), QStringLiteral("what goods not costed by lots made"));
            b.Same(QStringLiteral("交班") + at,
                   Num(shift.Value(QStringLiteral("调拔入库")).ToSqlText()) - Num(shift.Value(QStringLiteral("调拔出库")).ToSqlText()),
                   made, QStringLiteral("调拔入库 - 调拔出库"), QStringLiteral("what goods not costed by lots made"));
            b.Same(QStringLiteral("销售成本") + at, Num(row.xs_cb.ToSqlText()),
                   Num(shift.Value(QStringLiteral("销售成本")).ToSqlText()), QStringLiteral("营业报表"),
                   QStringLiteral("交班"));
        }
    }
    return b.lines.join(QLatin1Char('\n'));
}

} // namespace shoprun
