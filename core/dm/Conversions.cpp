/*
 * Reads dates, amounts and booleans from text or variants, and writes an amount in Chinese capital
 * numerals. A date or a numeral amount that cannot be read raises EConvertError, while an
 * unreadable boolean text counts as false. DXRmb works on the digits of the text and never on a
 * floating-point number, so no binary rounding gets in. It hands the integer part to integerWords,
 * which cuts it into groups of four digits, has groupWords word each one and adds the group unit.
 */
#include "core/dm/Conversions.h"

#include <QRegularExpression>

namespace {

const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

// The position in kDigits is the digit's value, so d must lie in 0..9.
QChar capital(int d) { return kDigits[d]; }

// Words of a group of up to four digits (1..9999), without a group unit.
QString groupWords(int value)
{
    static const QString units[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
    QString out;
    bool zeroPending = false;
    for (int pos = 3; pos >= 0; --pos) {
        int p10 = 1;
        for (int i = 0; i < pos; ++i) p10 *= 10;
        const int d = (value / p10) % 10;
        if (d == 0) {
            // A zero is only remembered, and written when a non-zero digit follows. So a run of
            // zeros gives one 零 and trailing zeros give none: 1005 is 壹仟零伍, 1500 is 壹仟伍佰. Leading
            // zeros are left to integerWords.
            if (!out.isEmpty()) zeroPending = true;
            continue;
        }
        if (zeroPending) out += capital(0);
        zeroPending = false;
        out += capital(d);
        out += units[pos];
    }
    return out;
}

// Words of the integer part (digits without leading zeros); empty for zero.
QString integerWords(const QString& digits)
{
    static const QString groupUnits[] = {QString(), QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("万亿"),
                                         QStringLiteral("亿亿")};
    QList<int> groups;   // lowest first
    // Cut from the right, so only the highest group can be short: "1234567" gives 4567, then 123.
    for (int end = int(digits.size()); end > 0; end -= 4) {
        const int start = qMax(0, end - 4);
        groups.append(digits.mid(start, end - start).toInt());
    }
    // Five groups have unit names, so 20 digits are the limit.
    if (groups.size() > 5) throw EConvertError(QStringLiteral("“%1”超出了金额的范围").arg(digits));
    QString out;
    bool zeroPending = false;
    for (int g = int(groups.size()) - 1; g >= 0; --g) {
        const int v = groups[g];
        if (v == 0) {
            if (!out.isEmpty()) zeroPending = true;
            continue;
        }
        // 零 marks a gap between groups, either a skipped zero group or a group with fewer than
        // four digits: 100001000 is 壹亿零壹仟, 10005 is 壹万零伍, but 15000 is 壹万伍仟. One condition covers
        // both cases, so 零 is not doubled.
        if (!out.isEmpty() && (zeroPending || v < 1000)) out += capital(0);
        zeroPending = false;
        out += groupWords(v) + groupUnits[g];
    }
    return out;
}

} // namespace

QDateTime ChangeDateTime(const QString& text)
{
    const QString t = text.trimmed();
    QDateTime dt;
    // A plain yyyy-MM-dd has exactly 10 characters, so longer text must carry a time. A date alone
    // becomes the start of that day.
    if (t.size() > 10) dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    else dt = QDate::fromString(t, QStringLiteral("yyyy-MM-dd")).startOfDay();
    if (!dt.isValid()) {
        // Single-digit months, days and hours are accepted as well.
        dt = QDateTime::fromString(t, QStringLiteral("yyyy-M-d H:m:s"));
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
            if (d.isValid()) dt = d.startOfDay();
        }
    }
    if (!dt.isValid()) {
        // Two numbers alone: month and day of the current year.
        static const QRegularExpression monthDay(QStringLiteral("^(\\d{1,2})-(\\d{1,2})$"));
        const QRegularExpressionMatch m = monthDay.match(t);
        if (m.hasMatch()) {
            // "3-5" is 5 March. "2-30" passes the pattern but is no valid date, so it still ends
            // in the exception below.
            const QDate d(QDate::currentDate().year(), m.captured(1).toInt(), m.captured(2).toInt());
            if (d.isValid()) dt = d.startOfDay();
        }
    }
    if (!dt.isValid()) throw EConvertError(QStringLiteral("“%1”不是有效的日期").arg(text));
    return dt;
}

Currency VariantToFloat(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return Currency();
    // Blank text counts as no value, like null, and is answered before FromVariant sees it.
    if (value.metaType().id() == QMetaType::QString && value.toString().trimmed().isEmpty()) return Currency();
    return Currency::FromVariant(value);
}

bool VariantToBoolean(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return false;
    if (value.metaType().id() == QMetaType::QString) {
        const QString s = value.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        bool ok = false;
        // Text is judged by its number because QVariant's toBool would take "0.0" for true. Text
        // that is neither "true" nor a number gives false.
        const double d = s.toDouble(&ok);
        return ok && d != 0.0;
    }
    return value.toBool();
}

QString DXRmb(const QString& amount)
{
    QString t = amount.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t.remove(0, 1);
    }
    const int point = int(t.indexOf(QLatin1Char('.')));
    QString intText = point >= 0 ? t.left(point) : t;
    const QString fracText = point >= 0 ? t.mid(point + 1) : QString();
    auto bad = [&] { return EConvertError(QStringLiteral("“%1”不是有效的金额").arg(amount)); };
    // One side of the point may be missing, as in ".5" or "5.", but not both.
    if (intText.isEmpty() && fracText.isEmpty()) throw bad();
    // isDigit accepts the digits of other scripts too; the bound at '9' leaves only 0 to 9.
    for (QChar c : intText)
        if (!c.isDigit() || c.unicode() > '9') throw bad();
    int jiao = 0, fen = 0;
    // Decimals after the second are dropped, not rounded: "1.239" gives 贰角叁分 after the 元.
    for (int i = 0; i < fracText.size() && i < 2; ++i) {
        const QChar c = fracText[i];
        if (c.unicode() < '0' || c.unicode() > '9') throw bad();
        (i == 0 ? jiao : fen) = c.unicode() - '0';
    }
    while (intText.startsWith(QLatin1Char('0'))) intText.remove(0, 1);

    // Leading zeros are gone by now, so "0.50" arrives as empty text and gives 伍角 without any 元.
    const QString yuan = integerWords(intText);
    QString out;
    if (yuan.isEmpty()) {
        // Returning here keeps the sign off a zero amount: "-0.00" is 零元整 without 负.
        if (jiao == 0 && fen == 0) return QStringLiteral("零元整");
        if (jiao != 0) out += capital(jiao) + QStringLiteral("角");
        if (fen != 0) out += capital(fen) + QStringLiteral("分");
    } else {
        // 整 closes an amount without decimals, and 零 stands in for a missing 角 before 分: 12 is
        // 壹拾贰元整, 3.50 is 叁元伍角, 3.05 is 叁元零伍分.
        out = yuan + QStringLiteral("元");
        if (jiao == 0 && fen == 0) out += QStringLiteral("整");
        else if (jiao != 0) {
            out += capital(jiao) + QStringLiteral("角");
            if (fen != 0) out += capital(fen) + QStringLiteral("分");
        } else {
            out += capital(0) + capital(fen) + QStringLiteral("分");
        }
    }
    return negative ? QStringLiteral("负") + out : out;
}
