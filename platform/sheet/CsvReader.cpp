/*
 * Turns comma- or tab-separated bytes into the cells of a Sheet, and spreadsheet serial numbers
 * into date, time and number cells. parseCsv settles the encoding, then the separator, and then
 * walks the decoded text once, storing non-empty fields through Sheet::SetCell. A failure returns
 * false with a message and leaves the cells stored so far in the sheet; Sheet::ParseCsv clears
 * them. numberCell and serialToText take no part in the CSV path: fields read there stay text.
 */
#include "platform/sheet/SheetReaders.h"

#include <QDate>
#include <QDateTime>
#include <QStringDecoder>
#include <cerrno>
#include <cmath>
#include <iconv.h>

namespace sheetio {

namespace {

// Strict conversion: one invalid or cut-off sequence fails the whole input and leaves `out` empty,
// so a caller can try an encoding and reject it. The first buffer allows four output bytes per
// input byte, and the loop doubles it if that is still too small.
bool iconvConvert(const char* to, const char* from, const QByteArray& in, QByteArray& out)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return false;
    out.clear();
    out.resize(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    bool ok = true;
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1)) {
            if (errno == E2BIG) {
                // resize may move the buffer, so the write position is kept as an offset and `dst`
                // is rebuilt from it. iconv has already advanced `src` past what it converted, so
                // the next turn resumes there.
                const qsizetype used = dst - out.data();
                out.resize(out.size() * 2);
                dst = out.data() + used;
                dstLeft = size_t(out.size() - used);
                continue;
            }
            ok = false; // EILSEQ: invalid sequence; EINVAL: cut off at the end
            break;
        }
    }
    // A call without input writes out whatever state the converter still holds. It needs the same
    // descriptor, so it comes before iconv_close.
    if (ok && iconv(cd, nullptr, nullptr, &dst, &dstLeft) == size_t(-1)) ok = false;
    out.resize(ok ? dst - out.data() : 0);
    iconv_close(cd);
    return ok;
}

} // namespace

// GB18030 extends GBK, so GBK files decode with it too. `out` is left untouched on failure.
bool decodeGbk(const QByteArray& bytes, QString& out)
{
    QByteArray utf8;
    if (!iconvConvert("UTF-8", "GB18030", bytes, utf8)) return false;
    out = QString::fromUtf8(utf8);
    return true;
}

// Characters outside GBK come out as longer GB18030 sequences, so a program that knows GBK alone
// may not read every result.
bool encodeGbk(const QString& text, QByteArray& out)
{
    return iconvConvert("GB18030", "UTF-8", text.toUtf8(), out);
}

// `kind` is 1 for a date, 2 for a date with time, 3 for a time, and 0 to choose by the value. With
// kind 0 in the 1900 system, 45000.5 gives "2023-03-15 12:00:00" and 45000 gives "2023-03-15".
// `type` may be null.
QString serialToText(double serial, bool date1904, int kind, Sheet::CellType* type)
{
    // The last day a sheet can show is 9999-12-31: serial 2958465 (1900 system), 1462 fewer in the
    // 1904 system. Serial 0 of the 1900 system is "1900-01-00", no day.
    const qint64 lastDay = date1904 ? 2958465 - 1462 : 2958465;
    // A serial below 1 has no day in the 1900 system but is a good time of day: 0.5 is "12:00:00".
    // This flag exempts it from the first-day check below.
    const bool timeOnly = kind == 3 || (kind == 0 && serial >= 0 && serial < 1);
    // The range is tested before rounding because llround has no defined result for NaN or huge
    // values. Rounding to whole seconds before splitting off the day carries correctly:
    // 45000.999999 becomes day 45001 at 00:00:00, not 24:00:00 of day 45000.
    const qint64 seconds = std::isfinite(serial) && serial >= 0 && serial < double(lastDay + 2)
                               ? qint64(std::llround(serial * 86400.0))
                               : -1;
    const qint64 days = seconds / 86400;
    if (seconds < 0 || days > lastDay || (!timeOnly && !date1904 && days < 1)) {
        if (type) *type = Sheet::CellType::Error;
        return QString::fromLatin1(kNoDateText);
    }
    const qint64 secOfDay = seconds % 86400;
    QDate date;
    // In the 1904 system serial 0 is 1904-01-01. In the 1900 system the base date moves back a day
    // from serial 61 on, to step over the day that never was: 59 is 1900-02-28, 60 is shown as the
    // same day, and 61 is 1900-03-01.
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else {
        // Serial 1 is 1900-01-01; Excel counts a 1900-02-29 (serial 60) that never was.
        if (days >= 61)
            date = QDate(1899, 12, 30).addDays(days);
        else if (days == 60)
            date = QDate(1900, 2, 28);
        else
            date = QDate(1899, 12, 31).addDays(days);
    }
    const QTime time = QTime(0, 0).addSecs(int(secOfDay));
    if (kind == 0) kind = (days == 0 && secOfDay != 0) ? 3 : (secOfDay != 0 ? 2 : 1);
    // Whole days are dropped for a time: 1.5 shows "12:00:00".
    if (kind == 3) {
        if (type) *type = Sheet::CellType::Time;
        return time.toString(QStringLiteral("HH:mm:ss"));
    }
    if (kind == 2) {
        if (type) *type = Sheet::CellType::DateTime;
        return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
               time.toString(QStringLiteral("HH:mm:ss"));
    }
    if (type) *type = Sheet::CellType::Date;
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// Here kind 0 means a plain number, not "choose by the value" as in serialToText. `number` keeps
// the raw value even when the cell becomes a date or an error.
Sheet::Cell numberCell(double value, int kind, bool date1904)
{
    Sheet::Cell cell;
    cell.number = value;
    if (kind != 0) {
        cell.text = serialToText(value, date1904, kind, &cell.type); // "########" for no day
    } else if (!std::isfinite(value)) {
        cell.type = Sheet::CellType::Error;
        cell.text = QStringLiteral("#NUM!");
    } else {
        cell.type = Sheet::CellType::Number;
        cell.text = Sheet::NumberText(value);
    }
    return cell;
}

// Fields are stored as Text without conversion, so a code such as "007" keeps its zeros;
// Sheet::Number and Sheet::Money read figures out of the text later.
bool parseCsv(const QByteArray& bytes, Sheet& sheet, QString& error)
{
    QString text;
    // A byte order mark settles the encoding: invalid content after it is an error, with no second
    // try as GBK.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder dec(QStringDecoder::Utf8);
        text = dec.decode(bytes.mid(3));
        if (dec.hasError()) {
            error = QStringLiteral("文件内容不是有效的UTF-8文本。");
            return false;
        }
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        text = dec.decode(bytes.mid(2));
        // The mark itself is two bytes, so an odd total means that the last UTF-16 unit is cut in
        // half.
        if (dec.hasError() || bytes.size() % 2 != 0) {
            error = QStringLiteral("文件内容不是有效的UTF-16文本。");
            return false;
        }
    } else {
        // A zero byte points to a binary file, or to UTF-16 without its mark; neither can be read
        // below.
        if (bytes.contains('\0')) {
            error = QStringLiteral("文件不是文本文件（CSV），不能导入。");
            return false;
        }
        QStringDecoder dec(QStringDecoder::Utf8);
        text = dec.decode(bytes);
        // UTF-8 has to be tried first. Many UTF-8 byte runs are also valid GB18030 and would
        // decode without an error into wrong characters.
        if (dec.hasError() && !decodeGbk(bytes, text)) {
            error = QStringLiteral("无法识别文件的编码（不是UTF-8也不是GBK）。");
            return false;
        }
    }

    // Separator: a comma, or a tab when the first line has tabs and no commas.
    QChar sep = QLatin1Char(',');
    {
        const qsizetype eol = text.indexOf(QLatin1Char('\n'));
        const QString first = text.left(eol < 0 ? text.size() : eol);
        if (first.contains(QLatin1Char('\t')) && !first.contains(QLatin1Char(','))) sep = QLatin1Char('\t');
    }

    int row = 1, col = 1;
    int line = 1;
    QString field;
    bool quotedField = false;
    bool tooWide = false;
    // An empty field stores nothing but still takes its column: "a,,b" fills columns 1 and 3. A
    // field beyond the last column only sets tooWide, which is reported after the loop.
    auto endField = [&]() {
        if (col > Sheet::kMaxColumns)
            tooWide = true;
        else if (!field.isEmpty())
            sheet.SetCell(row, col, {Sheet::CellType::Text, field, 0});
        field.clear();
        quotedField = false;
        ++col;
    };
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool fieldStart = true;
    bool lineHasContent = false;
    while (i < n) {
        const QChar ch = text[i];
        // A quote opens a quoted field only as the field's first character; later it is ordinary
        // text. Inside, separators and line breaks are data and a doubled quote stands for one:
        // "a""b" in quotes reads as a"b.
        if (fieldStart && ch == QLatin1Char('"')) {
            quotedField = true;
            const int startLine = line;
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar q = text[i];
                if (q == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                // `line` counts lines of the file for the message about an open quote. `row` stays
                // put here, since a break inside quotes does not end the sheet's row.
                if (q == QLatin1Char('\n')) ++line;
                field += q;
                ++i;
                if (field.size() > Sheet::kMaxCellChars) {
                    error = Sheet::CellTooLongMessage(row, col);
                    return false;
                }
            }
            if (!closed) {
                error = QStringLiteral("CSV文件格式不正确：第%1行的引号没有结束（文件可能不完整）。").arg(startLine);
                return false;
            }
            fieldStart = false;
            lineHasContent = true;
            continue; // anything after the closing quote up to the separator is kept as text
        }
        if (ch == sep) {
            endField();
            fieldStart = true;
            lineHasContent = true;
            ++i;
            continue;
        }
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            // CR LF counts as one break; a lone CR or a lone LF ends a row as well.
            if (ch == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
            ++i;
            ++line;
            if (lineHasContent || !field.isEmpty()) {
                endField();
                ++row;
            } else {
                ++row; // an empty line is an empty row
            }
            if (row > Sheet::kMaxRows) {
                error = QStringLiteral("文件的行数太多，不能导入。");
                return false;
            }
            // Asked once per row, so a file beyond the limits stops soon after passing them
            // instead of being read to its end.
            if (sheet.TooBig()) {
                error = sheet.LimitMessage();
                return false;
            }
            col = 1;
            fieldStart = true;
            lineHasContent = false;
            continue;
        }
        field += ch;
        fieldStart = false;
        lineHasContent = true;
        ++i;
        if (field.size() > Sheet::kMaxCellChars) {
            error = Sheet::CellTooLongMessage(row, col);
            return false;
        }
    }
    // The last row may have no line break after it; its final field is stored here.
    if (lineHasContent || !field.isEmpty()) endField();
    if (tooWide) {
        error = QStringLiteral("文件的列数太多，不能导入。");
        return false;
    }
    // That final field was stored after the last check in the loop, so the limits are tested once
    // more.
    if (sheet.TooBig()) {
        error = Sheet::TooBigMessage();
        return false;
    }
    return true;
}

} // namespace sheetio
