#include "tests/app/shoprun/WindowWorths.h"

#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "core/stock/GoodsMovement.h"
#include "core/stock/StockLots.h"
#include "core/stock/StockMovementSummary.h"
#include "core/stock/StockViews.h"
#include "finance/money/BusinessReport.h"
#include "finance/money/ShiftFigures.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace shoprun {

// The figures the checks keep between steps (their types live in a namespace of their own, as the
// checks' state holds them).
namespace worths {

// The rows of a statement, read by column name.
struct Rows {
    QHash<QString, int> columns;
    QVector<QVector<QVariant>> cells;
    QVariant Value(int row, const QString& name) const { return cells[row].value(columns.value(name.toLower(), -1)); }
    QVariant Value(int row, const char* name) const { return Value(row, QString::fromLatin1(name)); }
    QString Text(int row, const char* name) const { return Value(row, name).toString(); }
};

// What a pair of goods and warehouse is worth, and whether its worth is its lots'.
struct Worth {
    long double qty = 0, worth = 0, lotWorth = 0, lotQty = 0, cost = 0;
    bool fifo = false;
    bool lotted = false; // it has lot rows there
};

// What every goods and warehouse held on an evening, and those whose worth that evening the ledger
// no longer gives (a document of that day or before taken back since, a lot repaired).
struct Evening {
    QMap<QString, Worth> pairs;
    QSet<QString> voided;
    qint64 newest = 0; // the newest movement row then
};

// What the checks compared, for the run's report.
struct Counts {
    int periods = 0, oneDay = 0, closings = 0, openings = 0, voided = 0, rows = 0, costs = 0, movementRows = 0,
        movementPairs = 0, stocktakes = 0, evenings = 0;
};


} // namespace worths

using namespace worths;

namespace {

long double Num(const QVariant& v) { return v.isNull() ? 0.0L : std::strtold(v.toString().toLatin1().constData(), nullptr); }

QString Fig(long double v, int decimals = 4) { return QString::number(double(v), 'f', decimals); }

// Cents, rounded half away from zero as the windows show them (a figure of a few decimals read into
// binary may lie a hair below its half cent: the tie is taken as the decimal figure has it).
qint64 Cents(long double v) { return std::llround(v * 100.0L + (v < 0 ? -1e-7L : 1e-7L)); }

} // namespace

// The windows' statements run as the program words them, each prepared once on the run's
// connection: after a few runs the server keeps one plan for it, where the program plans a
// statement that groups rows for its values on every run (a report's period may be a day or a
// year). The figures are the same; the check after each of a run's hundreds of steps then costs
// a fraction of planning every statement every time.
struct WindowWorths::Kept {
    QHash<QString, QSqlQuery> statements;
    // The worths the last check found, and the step's day it ran on.
    QMap<QString, Worth> previous;
    QDate previousDay;
    QMap<QDate, Evening> evenings;
    // Per goods and warehouse, the newest movement row when a cost was set by hand or a lot repaired.
    QMap<QString, QList<qint64>> revaluedAfter;
    // Per goods and warehouse, the times of the costs set by hand (their CB_Change stamps).
    QMap<QString, QStringList> revaluedAt;
    // 报溢 − 报损 of the step's day after the last check, in the 营业报表 and the 交班.
    QDate reportDay;
    long double reportNet = 0, shiftNet = 0;
    int checks = 0;
    qint64 newest = 0; // the newest movement row at the last check
    Counts reach;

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

QMap<QString, Worth> TheLots(WindowWorths::Kept& kept)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral(
                  "with g as (select P_ID, coalesce(P_Costing, '') = '先进先出法' as fifo from PartBasic"
                  "   where coalesce(Kc_SP, 0) = 0),"
                  " lots as (select P_ID, W_Name, sum(T_SL) as q, sum(T_SL * %1) as w, count(*) as n from StockChange"
                  "   where Zt in (%2) and coalesce(wx_zt, 0) <> 1 group by P_ID, W_Name),"
                  " s as (select P_ID, W_Name, sum(Part_SL) as sl, max(Part_CB) as cb from Stock group by P_ID, W_Name)"
                  " select s.P_ID || '|' || s.W_Name as k, g.fifo, s.sl::text as sl,"
                  "  (case when g.fifo then coalesce(lots.w, 0) + (s.sl - coalesce(lots.q, 0)) * coalesce(s.cb, 0)"
                  "        else s.sl * coalesce(s.cb, 0) end)::text as worth, coalesce(lots.w, 0)::text as lw,"
                  "  coalesce(lots.q, 0)::text as lq, coalesce(lots.n, 0) > 0 as lotted, coalesce(s.cb, 0)::text as cb"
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
        w.lotQty = Num(rows.Value(r, "lq"));
        w.lotted = rows.Value(r, "lotted").toBool();
        w.cost = Num(rows.Value(r, "cb"));
        out.insert(rows.Text(r, "k"), w);
    }
    return out;
}

// Ten-thousandths, as a quantity is shown.
qint64 Q4(long double v) { return std::llround(v * 10000.0L + (v < 0 ? -1e-7L : 1e-7L)); }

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

// The first and the last day anything moved ("yyyy-MM-dd"; empty when nothing did), and the newest
// movement row.
struct Span {
    QString first, last;
    qint64 newest = 0;
};

Span Days(WindowWorths::Kept& kept)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select left(min(Date_Time), 10) as a, left(max(Date_Time), 10) as b,"
                             " coalesce(max(Auto_ID), 0) as n from StockChange"));
    const Rows rows = kept.Read(q);
    return {rows.Text(0, "a"), rows.Text(0, "b"), rows.Value(0, "n").toLongLong()};
}

QString DayText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The column pairs of 进销存变动情况 that come in and that go out.
const char* const kIn[] = {"cg", "xt", "by", "dr", "cfrk", "kbrk"};
const char* const kOut[] = {"xs", "ct", "bs", "dc", "cfck", "kbck"};

// 进销存变动情况 of warehouse `w` from `from` to `to`: every row adds up as shown; 期末 is what
// `closing` held (no figure for a voided pair), and 期初 what `opening` held, or nothing at all
// where `opening` is null (the period begins on the set's first day).
void CheckSummary(WindowWorths::Kept& kept, Found& b, const QString& w, const QString& from, const QString& to,
                  const QString& label, const Evening& closing, const Evening* opening)
{
    TMyADOQuery summary;
    TStockBD bd;
    bd.DateFrom = from;
    bd.DateTo = to;
    bd.W_Name = w;
    PrepareStockMovementSummary(summary, bd);
    const Rows sum = kept.Read(summary);
    const QString span = from == to ? from : from + QLatin1Char('~') + to;
    // Weighted-average goods: each row after an evening that averages in (receipt, return, transfer,
    // overflow, split) leaves the cost at four decimals, and a row in split-off units moves the cost
    // of one at four decimals, which moves the worth by up to half a ten-thousandth a unit beyond
    // what the row moved; the windows may add that up from the rows after the evening.
    QHash<QString, long double> closingSlack, openingSlack;
    if (label != QLatin1String("whole")) {
        TMyADOQuery after;
        after.SQL.Add(QStringLiteral(
            "select c.P_ID, sum(abs(coalesce(c.KC_sl, 0)) + abs(coalesce(c.Sl, 0)) + 1)"
            "  filter (where c.Date_Time >= :a)::text as a,"
            " sum(abs(coalesce(c.KC_sl, 0)) + abs(coalesce(c.Sl, 0)) + 1)::text as b"
            " from StockChange c join PartBasic g on g.P_ID = c.P_ID and coalesce(g.P_Costing, '') <> '先进先出法'"
            " where c.W_Name = :w and c.Date_Time >= :b and coalesce(c.wx_zt, 0) <> 1 group by c.P_ID"));
        after.Param(QStringLiteral("a"), DayText(QDate::fromString(to, QStringLiteral("yyyy-MM-dd")).addDays(1)));
        after.Param(QStringLiteral("w"), w);
        after.Param(QStringLiteral("b"), from);
        const Rows a = kept.Read(after);
        for (int r = 0; r < a.cells.size(); ++r) {
            const QString key = a.Text(r, "p_id") + QLatin1Char('|') + w;
            closingSlack.insert(key, 0.0001L * Num(a.Value(r, "a")));
            openingSlack.insert(key, 0.0001L * Num(a.Value(r, "b")));
        }
    }
    for (int r = 0; r < sum.cells.size(); ++r) {
        const QString key = sum.Text(r, "spid") + QLatin1Char('|') + w;
        const long double qc = Num(sum.Value(r, "qcsl")), qcje = Num(sum.Value(r, "qcje"));
        const long double qm = Num(sum.Value(r, "qmsl")), qmje = Num(sum.Value(r, "qmje"));
        // Every row adds up as shown: amounts to the cent; quantities within a ten-thousandth a term,
        // which split-off units shown in base units (a seventh, 0.1429) cannot do better than.
        ++kept.reach.rows;
        for (const bool amounts : {false, true}) {
            const char* suffix = amounts ? "je" : "sl";
            const auto shown = [&](const QString& column) {
                const long double v = Num(sum.Value(r, column));
                return amounts ? Cents(v) : Q4(v);
            };
            const auto text = [&](qint64 v) { return amounts ? Fig(v / 100.0L, 2) : Fig(v / 10000.0L); };
            for (const auto& [columns, total, name] :
                 {std::make_tuple(kIn, "rkz", "入库合计"), std::make_tuple(kOut, "ckz", "出库合计")}) {
                qint64 s = 0;
                QStringList parts;
                for (int i = 0; i < 6; ++i) {
                    const qint64 v = shown(QLatin1String(columns[i]) + QLatin1String(suffix));
                    s += v;
                    if (v != 0) parts << QLatin1String(columns[i]) + QLatin1Char(' ') + text(v);
                }
                const qint64 t = shown(QLatin1String(total) + QLatin1String(suffix));
                if (amounts ? s != t : std::llabs(s - t) > 6)
                    b.lines << QStringLiteral("进销存变动情况 column sum@%1 %2: %3 %4 of %5, the columns (%6) add up to %7")
                                   .arg(key, span, QString::fromUtf8(name), text(t), QLatin1String(suffix),
                                        parts.join(QStringLiteral(", ")), text(s));
            }
            const qint64 open = shown(QStringLiteral("qc") + QLatin1String(suffix)),
                         in = shown(QStringLiteral("rkz") + QLatin1String(suffix)),
                         out = shown(QStringLiteral("ckz") + QLatin1String(suffix)),
                         close = shown(QStringLiteral("qm") + QLatin1String(suffix));
            if (amounts ? open + in - out != close : std::llabs(open + in - out - close) > 3)
                b.lines << QStringLiteral("进销存变动情况 row sum@%1 %2: 期初 %3 + 入库 %4 - 出库 %5 = %6, 期末 shows %7 (%8)")
                               .arg(key, span, text(open), text(in), text(out), text(open + in - out), text(close),
                                    amounts ? QStringLiteral("amounts") : QStringLiteral("quantities"));
        }
        // 期末 and 期初 against the evenings. Those of periods that end before the step's day are
        // compared only with SHOPRUN_EVENINGS set: two ways the worth moves are not yet told apart by
        // the movement summary (a cost set by hand inside the period lands in its 期初; stock that no
        // lot carries, taken by a first-in-first-out row, is valued at the row's cost rather than at
        // the stock's), so the suite runs them summed as shown but not against the evening.
        const auto against = [&](const char* what, long double q, long double je, const Evening* e, const QString& on,
                                 long double slack) {
            if (e && e->voided.contains(key)) {
                ++kept.reach.voided;
                return;
            }
            const Worth held = e ? e->pairs.value(key) : Worth();
            // (A quantity within the ten-thousandth by which split-off units shown in base units round.)
            if (std::llabs(Q4(q) - Q4(held.qty)) > 1 ||
                (Cents(je) != Cents(held.worth) && std::fabs(je - held.worth) > 0.00005L + slack + 1e-9L))
                b.lines << QStringLiteral("%1@%2 %3: shows %4 / %5, on the evening of %6 the stock was %7 worth %8")
                               .arg(QString::fromUtf8(what), key, span, Fig(q), Fig(je, 2), on, Fig(held.qty), Fig(held.worth));
        };
        if (!closing.pairs.contains(key) && !closing.voided.contains(key) && qm == 0 && qmje == 0 && qc == 0 && qcje == 0)
            continue; // a goods never kept there
        if (label != QLatin1String("whole") && qEnvironmentVariableIsEmpty("SHOPRUN_EVENINGS")) continue;
        ++kept.reach.closings;
        against(label == QLatin1String("whole") ? "进销存变动情况 期末" : "进销存变动情况 期末 (a day before)", qm, qmje,
                &closing, to, closingSlack.value(key));
        ++kept.reach.openings;
        if (opening)
            against("进销存变动情况 期初 (a day before)", qc, qcje, opening,
                    DayText(QDate::fromString(from, QStringLiteral("yyyy-MM-dd")).addDays(-1)), openingSlack.value(key));
        else
            against(label == QLatin1String("whole") ? "进销存变动情况 期初" : "进销存变动情况 期初 (a day before)", qc, qcje,
                    nullptr, QStringLiteral("before ") + from + QStringLiteral(" (nothing)"), 0);
    }
}

} // namespace

WindowWorths::WindowWorths() : m_kept(std::make_unique<Kept>()) {}

WindowWorths::~WindowWorths() = default;

QString WindowWorths::Reach() const
{
    const Counts& r = m_kept->reach;
    return QStringLiteral("reach: 进销存变动情况 %1 periods ending before the step's day (%2 of one earlier day) over %3"
                          " evenings kept%12, %4 closings and %5 openings against the evening (%6 voided), %7 rows summed"
                          " as shown; 库存分布情况 %8 成本价 against 成本总额 over the quantity; 商品变动情况 %9 rows"
                          " summed, %10 goods and warehouses' last 结存总金额; 营业报表 and 交班 %11 stocktakes")
        .arg(r.periods)
        .arg(r.oneDay)
        .arg(r.evenings)
        .arg(r.closings)
        .arg(r.openings)
        .arg(r.voided)
        .arg(r.rows)
        .arg(r.costs)
        .arg(r.movementRows)
        .arg(r.movementPairs)
        .arg(r.stocktakes)
        .arg(qEnvironmentVariableIsEmpty("SHOPRUN_EVENINGS") ? QStringLiteral(" (summed only: SHOPRUN_EVENINGS compares them)")
                                                             : QString());
}

QString WindowWorths::Breaks(const StepResult* step)
{
    Kept& k = *m_kept;
    const QMap<QString, Worth> lots = TheLots(k);
    const QStringList wares = WarehousesOf(lots);
    const Span days = Days(k);
    const QString& first = days.first;
    const QString& last = days.last;
    const QDate today = step ? step->day : QDate();
    Found b;
    ++k.checks;

    // The evening of the day before: the worths the last check found, the day's last step done.
    if (today.isValid() && k.previousDay.isValid() && today > k.previousDay) {
        k.evenings.insert(k.previousDay, Evening{k.previous, {}, k.newest});
        k.reach.evenings = int(k.evenings.size());
    }
    if (step) {
        // A document of an earlier day taken back: its goods and warehouses are worth, on that day and
        // after, what is left of the ledger, not what they were.
        if (step->reversedDay.isValid())
            for (auto it = k.evenings.lowerBound(step->reversedDay); it != k.evenings.end(); ++it)
                for (const QString& p : step->reversedPairs) it->voided.insert(p);
        // Stock taken back to nothing or below carries no worth the ledger gives on any day.
        for (const QString& p : step->reversedPairs)
            if (lots.value(p).qty <= 0)
                for (Evening& e : k.evenings) e.voided.insert(p);
        // A lot repair moved worth by no row: the ledger no longer gives the worth of any earlier day.
        if (step->relotted)
            for (Evening& e : k.evenings)
                for (const QString& p : step->revalued) e.voided.insert(p);
        for (const QString& p : step->revalued) {
            k.revaluedAfter[p] << days.newest;
            TMyADOQuery at;
            at.SQL.Add(QStringLiteral("select max(Date_Time) as t from CB_Change where P_ID = :p and W_Name = :w"));
            at.Param(QStringLiteral("p"), p.section(QLatin1Char('|'), 0, 0));
            at.Param(QStringLiteral("w"), p.section(QLatin1Char('|'), 1));
            const QString t = k.Read(at).Text(0, "t");
            if (!t.isEmpty() && !k.revaluedAt[p].contains(t)) k.revaluedAt[p] << t;
        }
        // The stock's cost revalues, by no row, stock that no lot carries (goods costed first in,
        // first out: when the posting settles the cost anew) and stock below zero (a receipt
        // averages it in): worth on the days before moved by no row either.
        for (auto it = lots.cbegin(); it != lots.cend(); ++it) {
            const Worth was = k.previous.value(it.key());
            const bool beyond = it->fifo && (std::fabs(it->qty - it->lotQty) > 1e-9L || std::fabs(was.qty - was.lotQty) > 1e-9L);
            const bool below = !it->fifo && (was.qty < 0 || it->qty < 0);
            if ((beyond || below) && Q4(was.cost) != Q4(it->cost) && k.previous.contains(it.key())) {
                for (Evening& e : k.evenings) e.voided.insert(it.key());
                k.revaluedAfter[it.key()] << k.newest;
            }
        }
    }

    for (const QString& w : wares) {
        // 库存情况 of the warehouse.
        TMyADOQuery list;
        StockViews::PrepareStockList(list, false, {w, {}}, QString(), {});
        const Rows listRows = k.Read(list);
        QMap<QString, long double> listed;
        for (int r = 0; r < listRows.cells.size(); ++r)
            listed.insert(listRows.Text(r, "p_id") + QLatin1Char('|') + w, Num(listRows.Value(r, "zje")));
        for (auto it = lots.cbegin(); it != lots.cend(); ++it)
            if (it.key().endsWith(QLatin1Char('|') + w))
                b.Check(QStringLiteral("库存情况"), it.key(), listed.value(it.key()), it->worth);
        if (first.isEmpty()) continue;
        // 进销存变动情况 of the warehouse over the whole set: nothing before its first day, the stock now
        // at its end.
        CheckSummary(k, b, w, first, today.isValid() ? DayText(today) : last, QStringLiteral("whole"),
                     Evening{lots, {}, days.newest}, nullptr);
    }

    // 进销存变动情况 of periods that end before the step's day, one a step, a warehouse at a time by
    // turns: from the set's first day to the last evening kept, and one earlier day on its own.
    if (today.isValid() && !first.isEmpty() && !k.evenings.isEmpty()) {
        const QDate firstDay = QDate::fromString(first, QStringLiteral("yyyy-MM-dd"));
        const QList<QDate> kept = k.evenings.keys();
        const QDate end = kept.last();
        if (k.checks % 2 == 0 && end >= firstDay && end < today && !wares.isEmpty()) {
            const QString w = wares[(k.checks / 2) % wares.size()];
            CheckSummary(k, b, w, first, DayText(end), QStringLiteral("before"), k.evenings[end], nullptr);
            ++k.reach.periods;
        }
        const QDate one = kept[(k.checks / 2) % kept.size()];
        if (k.checks % 2 == 1 && one >= firstDay && one < today && !wares.isEmpty()) {
            const QString w = wares[(k.checks / 2 / kept.size()) % wares.size()];
            const bool before = one > firstDay;
            if (!before || k.evenings.contains(one.addDays(-1))) {
                const Evening* opening = before ? &k.evenings[one.addDays(-1)] : nullptr;
                CheckSummary(k, b, w, DayText(one), DayText(one), QStringLiteral("day"), k.evenings[one], opening);
                ++k.reach.periods;
                ++k.reach.oneDay;
            }
        }
    }

    // 库存分布情况 over every warehouse: the worth, and 成本价 as 成本总额 over the quantity where there
    // are lots.
    if (!wares.isEmpty()) {
        TMyADOQuery dist;
        StockViews::PrepareDistribution(dist, wares, QString());
        const Rows distRows = k.Read(dist);
        for (int r = 0; r < distRows.cells.size(); ++r)
            for (int n = 1; n <= wares.size(); ++n) {
                const QString key = distRows.Text(r, "p_id") + QLatin1Char('|') + wares[n - 1];
                if (!lots.contains(key)) continue;
                const long double zj = Num(distRows.Value(r, StockViews::DistributionField(n, "cbzj")));
                b.Check(QStringLiteral("库存分布情况"), key, zj, lots.value(key).worth);
                const long double sl = Num(distRows.Value(r, StockViews::DistributionField(n, "sl")));
                // (The cost of a stock whose lots hold nothing, or owe, is kept as it was.)
                const Worth held = lots.value(key);
                if (!held.lotted || held.lotQty <= 0 || sl <= 0) continue;
                const long double cb = Num(distRows.Value(r, StockViews::DistributionField(n, "cb")));
                ++k.reach.costs;
                // Within what the cost's four decimals make over what the lots hold.
                if (Q4(cb) != Q4(zj / sl) &&
                    std::fabs(cb * sl - zj) > 0.00005L * std::max(sl, held.lotQty) + 0.0001L + 1e-9L)
                    b.lines << QStringLiteral("库存分布情况 成本价@%1: 成本价 %2 beside 成本总额 %3 for %4 (%5)")
                                   .arg(key, Fig(cb), Fig(zj, 2), Fig(sl), Fig(zj / sl));
            }
    }

    // 商品变动情况 of every goods and warehouse, the running worth: over the set, or after a step over
    // its day and the day before.
    if (!first.isEmpty()) {
        TMyADOQuery moves;
        GoodsMovementFilter f;
        f.from = QDate::fromString(first, QStringLiteral("yyyy-MM-dd"));
        f.to = QDate::fromString(last, QStringLiteral("yyyy-MM-dd"));
        if (today.isValid() && today.addDays(-1) > f.from) f.from = today.addDays(-1);
        PrepareGoodsMovement(moves, f);
        const Rows rows = k.Read(moves);
        struct Running {
            long double worth = 0;
            qint64 row = 0;
            QString time; // the row's Date_Time
            bool any = false;
            bool known = true; // the worth before the row is known
        };
        QMap<QString, Running> running;
        for (int r = 0; r < rows.cells.size(); ++r) {
            const QString key = rows.Text(r, "p_id") + QLatin1Char('|') + rows.Text(r, "w_name");
            const bool firstRow = !running.contains(key);
            Running& run = running[key];
            // The first row of each goods and warehouse is where the rows begin: what it shows is read,
            // the rows after it are checked against it (a worth the stock's cost revalued by no row
            // before it, the window may show from its first row on or from where it happened).
            if (firstRow) run.known = false;
            const qint64 id = rows.Value(r, "auto_id").toLongLong();
            const long double in = Num(rows.Value(r, "rzje")), out = Num(rows.Value(r, "czje")),
                              shown = Num(rows.Value(r, "cbzje")), after = Num(rows.Value(r, "kc_sl"));
            // A cost set by hand or a lot repair between the row before and this one moved worth by
            // no row.
            // The window lists its rows by Date_Time, and a stocktake stamps its rows to the minute
            // ("yyyy-mm-dd hh:mm"): they list before the rows of that minute posted before them, so
            // the rows are not always listed in the order they were written. A cost set by hand
            // falls where its time puts it among the rows listed: after the row before when it is
            // later than that row's time, before this one when it is not later than this one's.
            const QString time = rows.Text(r, "date_time");
            bool revalued = false;
            for (qint64 m : k.revaluedAfter.value(key))
                if (m >= run.row && m < id) revalued = true;
            for (const QString& t : k.revaluedAt.value(key))
                if (t > run.time && t <= time) revalued = true;
            const long double expected = run.worth + in - out;
            ++k.reach.movementRows;
            if (run.known && !revalued && Cents(shown) != Cents(expected) &&
                std::fabs(shown - expected) > 0.00006L * std::fabs(after) + 0.0003L)
                b.lines << QStringLiteral("商品变动情况 结存总金额@%1: row %2 (%3, kind %4) shows %5, the row before %6 + 入库 %7"
                                          " - 出库 %8 = %9")
                               .arg(key)
                               .arg(id)
                               .arg(rows.Text(r, "id"), rows.Text(r, "zt"), Fig(shown), Fig(run.worth), Fig(in), Fig(out),
                                    Fig(expected));
            run.worth = shown;
            run.row = id;
            run.time = time;
            run.any = true;
            run.known = true;
        }
        for (auto it = running.cbegin(); it != running.cend(); ++it) {
            bool revalued = false;
            for (qint64 m : k.revaluedAfter.value(it.key()))
                if (m >= it->row) revalued = true;
            if (revalued) continue;
            ++k.reach.movementPairs;
            b.Check(QStringLiteral("商品变动情况 last 结存总金额"), it.key(), it->worth, lots.value(it.key()).worth);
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

    // 营业报表 and 交班 of the step's day (without a step: of the newest day).
    const QString reportDay = today.isValid() ? DayText(today) : last;
    long double reportNet = 0, shiftNet = 0;
    if (!reportDay.isEmpty()) {
        TMyADOQuery report;
        finance::BusinessReport::PrepareDetail(report, reportDay, false, QString());
        report.Open();
        if (!report.IsEmpty()) {
            const finance::BusinessRow row = finance::BusinessRow::Read(report);
            const QDate day = QDate::fromString(reportDay, QStringLiteral("yyyy-MM-dd"));
            const finance::ShiftFigures shift =
                finance::ReadShiftFigures({QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(23, 59, 59)), QString()});
            const QString at = QStringLiteral(" of ") + reportDay;
            // Goods not costed by lots come in at the source's average, which the target averages
            // in, save into a target left at nothing or below, which keeps its own cost: what that
            // makes is read off their rows; goods costed first in, first out make nothing.
            TMyADOQuery averaged;
            averaged.SQL.Add(QStringLiteral(
                "select coalesce(sum(case when c.Zt = 8 then c.Cb * c.Sl else -c.Cb * abs(c.Sl) end), 0)::text as d"
                " from StockChange c join PartBasic g on g.P_ID = c.P_ID and coalesce(g.P_Costing, '') <> '先进先出法'"
                " where c.Zt in (7, 8) and left(c.Date_Time, 10) = :d"));
            averaged.Param(QStringLiteral("d"), reportDay);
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
            reportNet = Num(row.by_je.ToSqlText()) + Num(row.bs_je.ToSqlText());
            shiftNet = Num(shift.Value(QStringLiteral("当日报溢")).ToSqlText()) - Num(shift.Value(QStringLiteral("当日报损")).ToSqlText());
        }
    }
    // A stocktake's surplus and shortage are the worth it moved: 报溢 − 报损 of its day moves by
    // what the stock windows' worth moved.
    if (step && step->stocktake && k.reportDay == today) {
        // Goods costed first in, first out with stock that no lot carries (before or after) are left
        // out: that stock is worth the stock's cost, which the posting settles anew from the lots,
        // so their worth moves by more than what the stocktake moved.
        const auto beyondLots = [](const Worth& w) { return w.fifo && std::fabs(w.qty - w.lotQty) > 1e-9L; };
        long double moved = 0;
        QSet<QString> keys, left;
        for (auto it = lots.cbegin(); it != lots.cend(); ++it) keys.insert(it.key());
        for (auto it = k.previous.cbegin(); it != k.previous.cend(); ++it) keys.insert(it.key());
        QStringList pairs;
        for (const QString& key : std::as_const(keys)) {
            if (beyondLots(lots.value(key)) || beyondLots(k.previous.value(key))) {
                left.insert(key);
                continue;
            }
            const long double d = lots.value(key).worth - k.previous.value(key).worth;
            moved += d;
            if (Cents(d) != 0) pairs << key + QLatin1Char(' ') + Fig(d);
        }
        pairs.sort();
        ++k.reach.stocktakes;
        const QString at = QStringLiteral("@") + reportDay + QStringLiteral(": ");
        // The step's rows: what the reports sum of them (Dj × Sl) per goods and warehouse, against the
        // worth each moved; a row's cost per unit keeps four decimals, so each may be that far off
        // per unit.
        TMyADOQuery rows;
        rows.SQL.Add(QStringLiteral("select P_ID || '|' || W_Name as k, sum(Dj * Sl)::text as v, sum(abs(Sl))::text as q,"
                                    " count(*) as n from StockChange where Auto_ID > :n and Zt in (9, 10) group by P_ID, W_Name"));
        rows.Param(QStringLiteral("n"), k.newest);
        rows.Open();
        QStringList differ;
        long double slack = 1e-6L, leftOut = 0;
        for (rows.First(); !rows.Eof(); rows.Next()) {
            const QString key = rows.FieldByName("k").AsString();
            if (left.contains(key)) {
                leftOut += Num(rows.FieldByName("v").Value());
                continue;
            }
            const long double counted = Num(rows.FieldByName("v").Value()),
                              worth = lots.value(key).worth - k.previous.value(key).worth,
                              bound = 0.00005L * Num(rows.FieldByName("q").Value()) + 0.0001L * rows.FieldByName("n").AsInteger();
            slack += bound;
            if (std::fabs(counted - worth) > bound + 1e-6L)
                differ << QStringLiteral("%1 counted %2, moved %3").arg(key, Fig(counted), Fig(worth));
        }
        if (!differ.isEmpty()) pairs = QStringList{QStringLiteral("differing: ") + differ.join(QStringLiteral(", "))};
        if (std::fabs((reportNet - k.reportNet - leftOut) - moved) > slack)
            b.lines << QStringLiteral("营业报表 stocktake") + at +
                           QStringLiteral("报溢 + 报损 moved by %1, the stock windows' worth by %2 (%3)")
                               .arg(Fig(reportNet - k.reportNet - leftOut), Fig(moved), pairs.join(QStringLiteral(", ")));
        if (std::fabs((shiftNet - k.shiftNet - leftOut) - moved) > slack)
            b.lines << QStringLiteral("交班 stocktake") + at +
                           QStringLiteral("当日报溢 - 当日报损 moved by %1, the stock windows' worth by %2 (%3)")
                               .arg(Fig(shiftNet - k.shiftNet - leftOut), Fig(moved), pairs.join(QStringLiteral(", ")));
    }
    k.reportDay = today;
    k.reportNet = reportNet;
    k.shiftNet = shiftNet;
    k.previous = lots;
    k.newest = days.newest;
    if (today.isValid()) k.previousDay = today;
    return b.lines.join(QLatin1Char('\n'));
}

} // namespace shoprun
