/*
 * Turns benchmark output and a list of targets into one text table with a verdict per row. Targets
 * are parsed from tab-separated text and results from JSON, both independently. Join then pairs
 * them by program and name, picks the two figures to compare and sets the outcome, and Format lays
 * the finished rows out and counts them. A row starts out as missing with NaN figures, so a path
 * that stops early only has to add its reason. Figures are brought to milliseconds before they are
 * compared. No state is kept between calls.
 */
#include "BenchTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace benchtable {

namespace {

// The match is exact, case included. On an unknown word *kind keeps its old value and the caller
// has to go by the returned false.
bool KindOf(const QString& word, Kind* kind)
{
    if (word == QLatin1String("ratio")) *kind = Kind::Ratio;
    else if (word == QLatin1String("series")) *kind = Kind::Series;
    else if (word == QLatin1String("ms")) *kind = Kind::Ms;
    else if (word == QLatin1String("info")) *kind = Kind::Info;
    else return false;
    return true;
}

// Both a field past the end of the line and a lone "-" give an empty string, which Join reads as
// "use the default".
QString Optional(const QStringList& f, int i)
{
    if (i >= f.size()) return QString();
    const QString v = f[i].trimmed();
    return v == QLatin1String("-") ? QString() : v;
}

// A time field of a result in milliseconds.
double TimeMs(const QJsonObject& r, const QString& field)
{
    // A missing or unknown unit falls through to the last return and is taken as milliseconds.
    // 42000 with "us" gives 42.
    const double v = r.value(field).toDouble();
    const QString unit = r.value(QStringLiteral("time_unit")).toString();
    if (unit == QLatin1String("ns")) return v / 1e6;
    if (unit == QLatin1String("us")) return v / 1e3;
    if (unit == QLatin1String("s")) return v * 1e3;
    return v;
}

QString Short(double n)
{
    // Rounds first, then shortens only where no digit is lost: 1500000 gives "1.5M", 1250000 is no
    // whole number of 100000s and gives "1250k", and 30500 stays "30500".
    const qint64 v = qint64(std::llround(n));
    if (v >= 1000000 && v % 100000 == 0)
        return v % 1000000 == 0 ? QString::number(v / 1000000) + QLatin1Char('M')
                                : QString::number(v / 1e6, 'f', 1) + QLatin1Char('M');
    if (v >= 1000 && v % 1000 == 0) return QString::number(v / 1000) + QLatin1Char('k');
    return QString::number(v);
}

QString Ms(double ms)
{
    // NaN has to be caught first: it fails both comparisons below and would be printed as a
    // number. The decimals shrink as the figure grows, so 2.6 gives "2.60", 42 gives "42.0" and
    // 900 gives "900".
    if (std::isnan(ms)) return QStringLiteral("-");
    if (std::abs(ms) < 10) return QString::number(ms, 'f', 2);
    if (std::abs(ms) < 100) return QString::number(ms, 'f', 1);
    return QString::number(ms, 'f', 0);
}

QString TargetText(const Row& r)
{
    const QString n = QString::number(r.target);
    switch (r.kind) {
    case Kind::Ratio: return QStringLiteral("<= %1x").arg(n);
    case Kind::Series: return QStringLiteral("series <= %1").arg(n);
    case Kind::Ms: return QStringLiteral("<= %1 ms").arg(n);
    case Kind::Info: return QStringLiteral("-");
    }
    // Reached only by a value outside the enum, since the switch returns for its four kinds.
    return n;
}

} // namespace

QVector<Target> ReadTargets(const QString& text, QStringList* errors)
{
    QVector<Target> out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Counts by index, so that the number in an error message also counts the blank and comment
    // lines skipped below.
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i];
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#'))) continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        Target t;
        // The first five fields are required, and f is indexed only once this holds. The line is
        // split untrimmed, so an empty field between tabs still keeps its place.
        bool ok = f.size() >= 5;
        if (ok) {
            t.program = f[0].trimmed();
            t.name = f[1].trimmed();
            ok = KindOf(f[2].trimmed(), &t.kind);
        }
        // An info row may hold "-" or other words here, as its target is not parsed. For the other
        // kinds the number must be above zero; text that is not a number clears ok.
        if (ok && t.kind != Kind::Info) {
            t.target = f[3].trimmed().toDouble(&ok);
            ok = ok && t.target > 0;
        }
        ok = ok && !t.program.isEmpty() && !t.name.isEmpty();
        if (!ok) {
            // The number is filled in before the line, so a "%1" within the line's own text is not
            // taken for a placeholder.
            if (errors) errors->append(QStringLiteral("line %1: %2").arg(i + 1).arg(line));
            continue;
        }
        t.operation = f[4].trimmed();
        t.oursCounter = Optional(f, 5);
        t.bareCounter = Optional(f, 6);
        t.scale = Optional(f, 7);
        out.append(t);
    }
    return out;
}

QString BareName(const QString& fullName)
{
    QStringList kept;
    for (const QString& part : fullName.split(QLatin1Char('/'))) {
        // Settings are told by their colon, as in "iterations:400", or by one of three fixed
        // words. Plain arguments stay: "RunPosting/1/iterations:400/manual_time" becomes
        // "RunPosting/1". An argument written as name:value is dropped too.
        if (part.contains(QLatin1Char(':')) || part == QLatin1String("manual_time") ||
            part == QLatin1String("real_time") || part == QLatin1String("process_time"))
            continue;
        kept.append(part);
    }
    return kept.join(QLatin1Char('/'));
}

bool NameMatches(const QString& pattern, const QString& name)
{
    // The pattern is escaped first, which turns '*' into "\*", and only that escaped star is then
    // replaced. The other way round, the inserted "[^/]*" would itself be escaped. Anchoring makes
    // the whole name match, not just a part of it.
    const QString re = QRegularExpression::anchoredPattern(
        QRegularExpression::escape(pattern).replace(QStringLiteral("\\*"), QStringLiteral("[^/]*")));
    return QRegularExpression(re).match(name).hasMatch();
}

QVector<Result> ReadResults(const QByteArray& json, QString* error)
{
    QVector<Result> out;
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    if (doc.isNull() || !doc.isObject()) {
        // *error is written only on this path; after a good read it keeps what the caller had in
        // it.
        if (error) *error = parse.errorString();
        return out;
    }
    for (const QJsonValue& v : doc.object().value(QStringLiteral("benchmarks")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString runType = o.value(QStringLiteral("run_type")).toString();
        // Aggregates such as a mean are left out. An entry without run_type counts as an ordinary
        // run.
        if (!runType.isEmpty() && runType != QLatin1String("iteration")) continue;
        Result r;
        r.name = BareName(o.value(QStringLiteral("name")).toString());
        r.fields = o;
        // Names are compared after their settings are gone, so two runs that differ only in
        // settings count as the same benchmark. The load is not in this JSON and stays at -1 here.
        if (std::none_of(out.begin(), out.end(), [&](const Result& e) { return e.name == r.name; })) out.append(r);
    }
    return out;
}

// A counter in milliseconds: the benchmark's own time, a counter (one named "..._s" holds seconds),
// or "@Name", the own time of the program's benchmark Name; false when there is none.
static bool ValueMs(const QString& counter, const QJsonObject& fields, const QVector<Result>& program, double* ms)
{
    if (counter.startsWith(QLatin1Char('@'))) {
        // A benchmark that failed is passed over, so its time can't become the bare side of a
        // ratio.
        for (const Result& other : program)
            if (other.name == counter.mid(1) && !other.fields.value(QStringLiteral("error_occurred")).toBool()) {
                *ms = TimeMs(other.fields, QStringLiteral("real_time"));
                return true;
            }
        return false;
    }
    // Checked before reading, because an absent field would read as 0 and look like a real figure.
    if (!fields.contains(counter)) return false;
    // Only these two times follow the result's time_unit. Other counters have their unit in their
    // name; one ending in "_ms" does not end in "_s", so it is not multiplied.
    if (counter == QLatin1String("real_time") || counter == QLatin1String("cpu_time")) {
        *ms = TimeMs(fields, counter);
        return true;
    }
    *ms = fields.value(counter).toDouble() * (counter.endsWith(QLatin1String("_s")) ? 1000 : 1);
    return true;
}

QString ScaleOf(const QJsonObject& f)
{
    // The goods counter decides whether a scale was reported at all. Without it the text is empty,
    // whereas zeros in all three give "empty set".
    if (!f.contains(QStringLiteral("scale_goods"))) return QString();
    const double goods = f.value(QStringLiteral("scale_goods")).toDouble();
    const double sales = f.value(QStringLiteral("scale_sales")).toDouble();
    const double moves = f.value(QStringLiteral("scale_movements")).toDouble();
    if (goods <= 0 && sales <= 0 && moves <= 0) return QStringLiteral("empty set");
    QStringList parts{Short(goods) + QStringLiteral(" goods")};
    if (sales > 0) parts << Short(sales) + QStringLiteral(" sales");
    if (moves > 0) parts << Short(moves) + QStringLiteral(" movements");
    return parts.join(QStringLiteral(", "));
}

QVector<Row> Join(const QVector<Target>& targets, const QMap<QString, QVector<Result>>& results)
{
    QVector<Row> rows;
    for (const Target& t : targets) {
        Row base;
        base.program = t.program;
        base.name = t.name;
        base.operation = t.operation;
        base.kind = t.kind;
        base.target = t.target;
        base.scale = t.scale;
        bool matched = false;
        // A program absent from the map yields an empty list here, so the loop is skipped and the
        // row is added further down. A pattern with a star can add several rows.
        for (const Result& res : results.value(t.program)) {
            if (!NameMatches(t.name, res.name)) continue;
            matched = true;
            Row r = base;
            r.name = res.name;
            r.load = res.load;
            // The targets file's words win: they are given for benchmarks that build sets of their own.
            const QString scale = ScaleOf(res.fields);
            // The error check comes after this, so a failed row still shows its scale and load.
            if (r.scale.isEmpty()) r.scale = scale;
            if (res.fields.value(QStringLiteral("error_occurred")).toBool()) {
                r.why = QStringLiteral("failed: ") + res.fields.value(QStringLiteral("error_message")).toString();
                rows.append(r);
                continue;
            }
            // An explicit counter wins over the default of the kind. For ms and info rows the bare
            // name may stay empty, and then r.bare stays NaN without counting as missing.
            const QString ours = !t.oursCounter.isEmpty()       ? t.oursCounter
                                 : t.kind == Kind::Ratio  ? QStringLiteral("ours_median_ms")
                                 : t.kind == Kind::Series ? QStringLiteral("last_median_ms")
                                                          : QStringLiteral("real_time");
            // A bare counter given for an absolute row is shown beside it.
            const QString bare = !t.bareCounter.isEmpty()       ? t.bareCounter
                                 : t.kind == Kind::Ratio  ? QStringLiteral("bare_median_ms")
                                 : t.kind == Kind::Series ? QStringLiteral("first_median_ms")
                                                          : QString();
            QStringList missing;
            const QVector<Result> program = results.value(t.program);
            if (!ValueMs(ours, res.fields, program, &r.ours)) missing << ours;
            if (!bare.isEmpty() && !ValueMs(bare, res.fields, program, &r.bare)) missing << bare;
            if (!missing.isEmpty()) {
                // One figure may have been read before the other proved missing. Both are cleared
                // so that the row shows no half result, while the reason names whichever counters
                // were absent.
                r.ours = r.bare = std::numeric_limits<double>::quiet_NaN();
                r.why = QStringLiteral("no counter ") + missing.join(QStringLiteral(", "));
                rows.append(r);
                continue;
            }
            // Leaves before the comparison, since an info target was never parsed.
            if (t.kind == Kind::Info) {
                r.value = r.ours;
                r.outcome = Outcome::Info;
                rows.append(r);
                continue;
            }
            if (t.kind == Kind::Ms) {
                r.value = r.ours;
            } else if (r.bare > 0) {
                r.value = r.ours / r.bare;
            } else {
                // A bare figure of zero or less can't be divided by. The row stays missing, but
                // its two times are kept and shown.
                r.why = QStringLiteral("bare took no time");
                rows.append(r);
                continue;
            }
            // A value equal to the target passes. With 3.0 against 2.0 ms the ratio is 1.5, which
            // passes a target of 2.
            r.outcome = r.value <= t.target ? Outcome::Pass : Outcome::Fail;
            if (t.kind == Kind::Series && res.fields.value(QStringLiteral("pages_last_over_first")).isDouble())
                r.pages = res.fields.value(QStringLiteral("pages_last_over_first")).toDouble();
            rows.append(r);
        }
        if (!matched) {
            // Tells a program that wrote no results from one that did but has no benchmark of this
            // name. The row keeps the pattern as its name.
            base.why = results.contains(t.program) ? QStringLiteral("no result") : QStringLiteral("program did not report");
            rows.append(base);
        }
    }
    return rows;
}

QString Format(const QVector<Row>& rows)
{
    const QStringList head{QStringLiteral("benchmark"), QStringLiteral("operation"), QStringLiteral("ours ms"),
                           QStringLiteral("bare ms"),   QStringLiteral("ratio"),     QStringLiteral("target"),
                           QStringLiteral("result"),    QStringLiteral("scale"),     QStringLiteral("load")};
    QVector<QStringList> cells{head};
    int pass = 0, fail = 0, missing = 0, info = 0;
    for (const Row& r : rows) {
        QString ratio = QStringLiteral("-");
        const bool absolute = r.kind == Kind::Ms || r.kind == Kind::Info;
        if (r.outcome != Outcome::Missing && !absolute) ratio = QString::number(r.value, 'f', 2);
        // An ms or info row with a bare figure gets its ratio for information only; its outcome
        // was already set from the time alone.
        if (r.outcome != Outcome::Missing && absolute && !std::isnan(r.bare) && r.bare > 0) ratio = QString::number(r.ours / r.bare, 'f', 2);
        QString result;
        // Text and count are set together, so the four counts in the closing line add up to the
        // number of rows.
        switch (r.outcome) {
        case Outcome::Pass: result = QStringLiteral("pass"), ++pass; break;
        case Outcome::Fail: result = QStringLiteral("FAIL"), ++fail; break;
        case Outcome::Info: result = QStringLiteral("-"), ++info; break;
        case Outcome::Missing: result = QStringLiteral("MISSING (") + r.why + QLatin1Char(')'), ++missing; break;
        }
        if (r.outcome != Outcome::Missing && !std::isnan(r.pages))
            result += QStringLiteral(" (pages %1)").arg(r.pages, 0, 'f', 2);
        cells.append({r.program + QLatin1Char('/') + r.name, r.operation, Ms(r.ours), Ms(r.bare), ratio, TargetText(r),
                      result, r.scale.isEmpty() ? QStringLiteral("-") : r.scale,
                      r.load < 0 ? QStringLiteral("-") : QString::number(r.load, 'f', 2)});
    }
    QVector<int> width(head.size(), 0);
    // The heading is among the cells, so a column is never narrower than its title.
    for (const QStringList& c : cells)
        for (int i = 0; i < c.size(); ++i) width[i] = std::max(width[i], int(c[i].size()));
    QString out;
    auto line = [&](const QStringList& c) {
        QStringList padded;
        for (int i = 0; i < c.size(); ++i) {
            // Columns 2 to 4 are the two times and the ratio, aligned right so that their digits
            // line up. Moving columns in the heading means changing these bounds too.
            const bool number = i >= 2 && i <= 4;
            padded << (number ? c[i].rightJustified(width[i]) : c[i].leftJustified(width[i]));
        }
        out += QStringLiteral("| ") + padded.join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
    };
    line(cells[0]);
    QStringList rule;
    for (int w : width) rule << QString(w, QLatin1Char('-'));
    // The dashes stand where the other lines have spaces around the bars, which keeps the rule as
    // wide as the rows.
    out += QStringLiteral("|-") + rule.join(QStringLiteral("-|-")) + QStringLiteral("-|\n");
    for (int i = 1; i < cells.size(); ++i) line(cells[i]);
    out += QStringLiteral("%1 rows: %2 pass, %3 fail, %4 missing, %5 without a target\n")
               .arg(rows.size())
               .arg(pass)
               .arg(fail)
               .arg(missing)
               .arg(info);
    return out;
}

} // namespace benchtable
