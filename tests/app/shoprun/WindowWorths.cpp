#include "tests/app/shoprun/WindowWorths.h"

#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "core/stock/StockLots.h"
#include "core/stock/StockMovementSummary.h"
#include "core/stock/StockViews.h"
#include "finance/money/BusinessReport.h"
#include "finance/money/ShiftFigures.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <cmath>
#include <cstdlib>

namespace shoprun {

namespace {

// The rows of a statement, read by column name.
struct Rows {
    QHash<QString, int> columns;
    QVector<QVector<QVariant>> cells;
    QVariant Value(int row, const QString& name) const { return cells[row].value(columns.value(name.toLower(), -1)); }
    QVariant Value(int row, const char* name) const { return Value(row, QString::fromLatin1(name)); }
    QString Text(int row, const char* name) const { return Value(row, name).toString(); }
};

} // namespace

// The windows' statements run as the program words them, each prepared once on the run's
// connection: after a few runs the server keeps one plan for it, where the program plans a
// statement that groups rows for its values on every run (a report's period may be a day or a
// year). The figures are the same; the check after each of a run's hundreds of steps then costs
// a fraction of planning every statement every time.
struct WindowWorths::Kept {
    QHash<QString, QSqlQuery> statements;

    Rows Read(TMyADOQuery& q)
    {
        QVector<QVariant> values;
        const QString text = q.StatementText(&values);
        auto it = statements.find(text);
        if (it == statements.end()) {
            QSqlQuery prepared(q.Connection());
            prepared.setForwardOnly(true);
            prepared.setNumericalPrecisionPolicy(QSql::HighPrecision);
            if (!prepared.prepare(text)) throw EDatabaseError(prepared.lastError().text());
            it = statements.insert(text, prepared);
        }
        QSqlQuery& run = *it;
        // Switches go as "1"/"0", as the program sends them.
        for (int i = 0; i < values.size(); ++i)
            run.bindValue(i, values[i].typeId() == QMetaType::Bool && !values[i].isNull()
                                 ? QVariant(values[i].toBool() ? QStringLiteral("1") : QStringLiteral("0"))
                                 : values[i]);
        if (!run.exec()) throw EDatabaseError(run.lastError().text());
        Rows rows;
        const QSqlRecord record = run.record();
        for (int c = 0; c < record.count(); ++c) rows.columns.insert(record.fieldName(c).toLower(), c);
        while (run.next()) {
            QVector<QVariant> row(record.count());
            for (int c = 0; c < record.count(); ++c) row[c] = run.value(c);
            rows.cells << row;
        }
        run.finish();
        return rows;
    }
};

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

QMap<QString, Worth> TheLots(WindowWorths::Kept& kept)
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
    const Rows rows = kept.Read(q);
    QMap<QString, Worth> out;
    for (int r = 0; r < rows.cells.size(); ++r) {
        Worth w;
        w.fifo = rows.Value(r, "fifo").toBool();
        w.qty = Num(rows.Value(r, "sl"));
        w.worth = Num(rows.Value(r, "worth"));
        w.lotWorth = Num(rows.Value(r, "lw"));
        out.insert(rows.Text(r, "k"), w);
    }
    return out;
}

struct Found {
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
std::pair<QString, QString> Days(WindowWorths::Kept& kept)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select left(min(Date_Time), 10) as a, left(max(Date_Time), 10) as b from StockChange"));
    const Rows rows = kept.Read(q);
    return {rows.Text(0, "a"), rows.Text(0, "b")};
}

} // namespace

WindowWorths::WindowWorths() : m_kept(std::make_unique<Kept>()) {}

WindowWorths::~WindowWorths() = default;

QString WindowWorths::Breaks()
{
    const QMap<QString, Worth> lots = TheLots(*m_kept);
    const QStringList wares = WarehousesOf(lots);
    const auto [first, last] = Days(*m_kept);
    Found b;

    for (const QString& w : wares) {
        // 库存情况 of the warehouse.
        TMyADOQuery list;
        StockViews::PrepareStockList(list, false, {w, {}}, QString(), {});
        const Rows listRows = m_kept->Read(list);
        QMap<QString, long double> listed;
        for (int r = 0; r < listRows.cells.size(); ++r)
            listed.insert(listRows.Text(r, "p_id") + QLatin1Char('|') + w, Num(listRows.Value(r, "zje")));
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
        PrepareStockMovementSummary(summary, bd);
        const Rows sum = m_kept->Read(summary);
        for (int r = 0; r < sum.cells.size(); ++r) {
            const QString key = sum.Text(r, "spid") + QLatin1Char('|') + w;
            const long double qc = Num(sum.Value(r, "qcsl")), qcje = Num(sum.Value(r, "qcje"));
            const Worth l = lots.value(key);
            if (!lots.contains(key) && qc == 0 && qcje == 0) continue;
            if (std::llround(qc * 10000) != 0 || Cents(qcje) != 0)
                b.lines << QStringLiteral("进销存变动情况 期初@%1 from %2: %3 / %4, nothing was there before")
                               .arg(key, first, Fig(qc), Fig(qcje, 2));
            if (std::llround(Num(sum.Value(r, "qmsl")) * 10000) != std::llround(l.qty * 10000))
                b.lines << QStringLiteral("进销存变动情况 期末@%1: quantity %2, the stock %3")
                               .arg(key, Fig(Num(sum.Value(r, "qmsl"))), Fig(l.qty));
            b.Check(QStringLiteral("进销存变动情况 期末"), key, Num(sum.Value(r, "qmje")), l.worth);
        }
    }

    // 库存分布情况 over every warehouse.
    if (!wares.isEmpty()) {
        TMyADOQuery dist;
        StockViews::PrepareDistribution(dist, wares, QString());
        const Rows distRows = m_kept->Read(dist);
        for (int r = 0; r < distRows.cells.size(); ++r)
            for (int n = 1; n <= wares.size(); ++n) {
                const QString key = distRows.Text(r, "p_id") + QLatin1Char('|') + wares[n - 1];
                if (!lots.contains(key)) continue;
                b.Check(QStringLiteral("库存分布情况"), key,
                        Num(distRows.Value(r, StockViews::DistributionField(n, "cbzj"))),
                        lots.value(key).worth);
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
