// Reading the first worksheet of an .xlsx workbook (Office Open XML): the zip archive through
// libzip, its XML parts through QXmlStreamReader.

#include "platform/sheet/SheetReaders.h"
#include "platform/ErrorClass.h"
#include "platform/Reasons.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>
#include <zip.h>

namespace sheetio {

namespace {

// The two-argument arg() fills both places in one pass, so a part name that itself contains "%2"
// is not taken for a placeholder.
QString damaged(const QString& part, const QString& why)
{
    return QStringLiteral("Excel文件已损坏或格式不正确（%1：%2）。").arg(part, why);
}

QString tooLongIn(const QString& part)
{
    return QStringLiteral("Excel文件中有单元格的内容太长（超过%1个字符），不能导入（%2）。").arg(Sheet::kMaxCellChars).arg(part);
}

// One part of the archive, unpacked as the XML reader asks for it, never whole. It stops, saying
// why, as soon as the part passes kMaxXmlPartBytes or holds a run of more bytes without markup than
// any cell's text can take (kMaxCellChars characters, even written as character references): a
// crafted part of millions of digits is refused after its first few hundred kilobytes instead of
// being unpacked and decoded whole, which costs gigabytes and seconds.
class PartReader : public QIODevice {
public:
    // Takes over the open zip entry, which the destructor closes. Unbuffered keeps QIODevice from
    // holding a read-ahead copy, so the bytes go from readData straight to the XML reader.
    PartReader(zip_file_t* file, const QString& part) : m_file(file), m_part(part) { open(ReadOnly | Unbuffered); }
    ~PartReader() override
    {
        // The device is closed before its zip entry is freed, so no read can reach a dead handle.
        close();
        zip_fclose(m_file);
    }
    const QString& part() const { return m_part; }
    // Why the part was cut short; empty while it reads well.
    const QString& problem() const { return m_problem; }
    bool isSequential() const override { return true; }

protected:
    // Hands on the next unpacked bytes, or 0 at the end of the part. A failure sets m_problem and
    // sticks: each later call returns -1 at once. The XML reader may show such a stop merely as a
    // document that ends too soon, which is why the parsers ask problem() besides hasError().
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (!m_problem.isEmpty()) return -1;
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(maxSize));
        if (n < 0) {
            m_problem = damaged(m_part, Reasons::Archive(zip_error_code_zip(zip_file_get_error(m_file)), QString()));
            return -1;
        }
        // The total runs over all calls, and the chunk that passes the limit is not handed on.
        m_total += n;
        if (m_total > kMaxXmlPartBytes) {
            m_problem = QStringLiteral("Excel文件太大，不能导入。");
            return -1;
        }
        // Ten bytes take the longest character reference written without leading zeros, such as
        // "&#1114111;". With a kMaxCellChars of 1000 the bound would be 14096 bytes.
        constexpr qint64 kLongestRun = qint64(Sheet::kMaxCellChars) * 10 + 4096;
        const char* p = data;
        const char* const end = data + n;
        // m_run outlives the call, so a run split over several reads is still measured whole. For
        // the chunk "abc<de" it grows by 3, drops to 0 at the '<', and carries 2 into the next
        // read. Bytes inside a tag count too, so an endless attribute is stopped the same way.
        while (p < end) {
            const char* lt = static_cast<const char*>(memchr(p, '<', size_t(end - p)));
            m_run += (lt ? lt : end) - p;
            if (m_run > kLongestRun) {
                m_problem = tooLongIn(m_part);
                return -1;
            }
            if (!lt) break;
            m_run = 0;
            p = lt + 1;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* m_file;
    QString m_part;
    QString m_problem;
    qint64 m_total = 0;
    qint64 m_run = 0; // bytes since the last '<'
};

class Archive {
public:
    // zip_discard closes without writing anything back. The PartReaders hold entries of this
    // archive and must go first; readXlsx gets that order by declaring its Archive before them.
    ~Archive()
    {
        if (m_zip) zip_discard(m_zip);
    }

    // Must succeed before exists() or part() is called, since both pass m_zip to libzip without
    // looking at it.
    bool open(const QString& fileName, QString& error)
    {
        int code = 0;
        m_zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &code);
        if (!m_zip) {
            // A file that cannot be opened or read gets its own message with its name; the
            // remaining codes are reported as a damaged or incomplete workbook.
            if (code == ZIP_ER_OPEN || code == ZIP_ER_READ)
                error = QStringLiteral("无法打开文件：%1（%2）").arg(fileName, Reasons::Archive(code, QString()));
            else
                error = QStringLiteral("Excel文件已损坏或不完整，无法打开（%1）。").arg(Reasons::Archive(code, QString()));
            return false;
        }
        return true;
    }

    bool exists(const QString& name) const
    {
        // Letter case is ignored here just as in part(), so a name found by one is found by the
        // other.
        return zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
    }

    // One part to be read as it unpacks; null with the reason when it cannot be opened.
    std::unique_ptr<PartReader> part(const QString& name, QString& error) const
    {
        const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (index < 0) {
            error = damaged(name, QStringLiteral("缺少该部分"));
            return nullptr;
        }
        zip_file_t* f = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!f) {
            error = damaged(name, Reasons::Archive(zip_error_code_zip(zip_get_error(m_zip)), QString()));
            return nullptr;
        }
        // The entry now belongs to the PartReader, and the caller closes it by dropping the
        // pointer.
        return std::make_unique<PartReader>(f, name);
    }

private:
    zip_t* m_zip = nullptr;
};

QString xmlError(const QString& part, const QXmlStreamReader& xml)
{
    // The XML reader's own words go to the debug log; the operator is told where.
    ErrorClass::LogRaw(QStringLiteral("%1: %2: %3").arg(part).arg(xml.lineNumber()).arg(xml.errorString()));
    return damaged(part, QStringLiteral("第%1行的内容不能识别").arg(xml.lineNumber()));
}

// Why the reading of a part failed: the part reader's own reason when it stopped the reading.
QString partError(const PartReader& part, const QXmlStreamReader& xml)
{
    return part.problem().isEmpty() ? xmlError(part.part(), xml) : part.problem();
}

// The text of the current element and of its child elements (readElementText with
// IncludeChildElements), built piece by piece and given up as soon as it passes `limit`
// characters: a cell cut into short runs (by comments, say) never grows past the bound. False
// then; the reader ends on the element's end tag otherwise.
bool readBoundedText(QXmlStreamReader& xml, QString& out, qsizetype limit)
{
    out.clear();
    // The reader stands on the element's start tag, which counts as depth 1. Comments fall to the
    // default branch, so "<v>1<!--x-->2</v>" gives "12".
    int depth = 1;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            out += xml.text();
            // Measured after each piece is added, so out can exceed the limit by at most the last
            // piece before the reading is given up.
            if (out.size() > limit) return false;
            break;
        case QXmlStreamReader::StartElement: ++depth; break;
        case QXmlStreamReader::EndElement:
            if (--depth == 0) return true;
            break;
        default: break;
        }
    }
    // Reached when the XML ends or breaks inside the element. That is not "too long", so the
    // result is true with the text so far, and the caller has to check the XML reader for the
    // error.
    return true;
}

// A text as the file writes it may spell each character as a "_xHHHH_" escape.
constexpr qsizetype kLongestEscapedText = qsizetype(Sheet::kMaxCellChars) * 7;

// Attribute by local name, whatever its namespace prefix.
QString attr(const QXmlStreamAttributes& attributes, QLatin1StringView local, bool wantNamespaced = false)
{
    for (const auto& a : attributes) {
        if (a.name() != local) continue;
        // With wantNamespaced, a plain attribute is passed over: in a tag with id="7" and
        // r:id="rId1", the result is "rId1".
        if (wantNamespaced && a.prefix().isEmpty() && a.namespaceUri().isEmpty()) continue;
        return a.value().toString();
    }
    // A missing attribute comes back as a null string, which callers testing isEmpty() treat the
    // same as an empty one.
    return QString();
}
QString attr(const QXmlStreamReader& xml, QLatin1StringView local, bool wantNamespaced = false)
{
    return attr(xml.attributes(), local, wantNamespaced);
}

// "_x000D_" escapes of the format's string type.
QString unescapeXString(const QString& s)
{
    if (!s.contains(QLatin1String("_x"))) return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // An escape takes seven characters, so the closing underscore at i + 6 must still lie
        // inside the string. For "_x000D_" the four digits "000D" give 13, a carriage return.
        if (s[i] == QLatin1Char('_') && i + 6 < s.size() && s[i + 1] == QLatin1Char('x') &&
            s[i + 6] == QLatin1Char('_')) {
            bool ok = false;
            const uint code = s.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                // Each escape yields one UTF-16 unit; a character outside the basic plane needs
                // two escapes in a row.
                out += QChar(char16_t(code));
                // Together with the loop's own ++i this passes all seven characters. The output is
                // not scanned again: "_x005F_x000D_" becomes the literal text "_x000D_", because
                // the first escape has used up the underscore.
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Text of the <t> elements below the current element (a shared string item or an inline
// string), leaving out the phonetic runs; the reader ends on the element's end tag. False as soon
// as the text passes what a cell can hold, however it is cut into runs.
bool readRichText(QXmlStreamReader& xml, QString& out)
{
    QString text;
    QString run;
    // Greater than 0 while inside an <rPh> element, whose text must not end up in the cell.
    int phonetic = 0;
    const QString endName = xml.name().toString();
    int depth = 1;
    while (!xml.atEnd()) {
        const auto tok = xml.readNext();
        if (tok == QXmlStreamReader::StartElement) {
            ++depth;
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t")) {
                // The limit shrinks by the text already gathered, so many short runs together
                // cannot pass it. A phonetic run is only read over and dropped, so it gets the
                // full limit.
                if (!readBoundedText(xml, run, kLongestEscapedText - (phonetic ? 0 : text.size()))) return false;
                // readBoundedText has already consumed the </t>, so the ++depth made for its start
                // tag is undone here.
                --depth;
                if (!phonetic) text += run;
            }
        } else if (tok == QXmlStreamReader::EndElement) {
            --depth;
            if (xml.name() == QLatin1String("rPh")) --phonetic;
            if (depth == 0 && xml.name() == endName) break;
        }
    }
    // Unescaping waits until the runs are joined, so an escape split between two runs is still
    // recognised. The cell limit then applies to the real characters: seven written as "_x000D_"
    // count as one.
    out = unescapeXString(text);
    return out.size() <= Sheet::kMaxCellChars;
}

// Targets are archive names already resolved by resolveTarget. The worksheet is found by its id,
// the shared strings and styles by the last piece of their relationship type.
struct Relationships {
    QHash<QString, QString> targetById;
    QHash<QString, QString> targetByTypeSuffix; // "sharedStrings", "styles", ...
};

// Turns a relationship target into a name inside the archive. With the base "xl/",
// "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", "/xl/styles.xml" becomes
// "xl/styles.xml", and "../xl/a.xml" becomes "xl/a.xml".
QString resolveTarget(const QString& baseDir, QString target)
{
    target.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
    QString path = baseDir + target;
    // Fold "dir/../" pieces.
    QStringList parts;
    for (const QString& p : path.split(QLatin1Char('/'))) {
        if (p == QLatin1String("..")) {
            // A ".." with nothing left to remove is dropped, so the result never climbs above the
            // archive's root.
            if (!parts.isEmpty()) parts.removeLast();
        } else if (p != QLatin1String(".") && !p.isEmpty()) {
            parts << p;
        }
    }
    return parts.join(QLatin1Char('/'));
}

bool parseRels(PartReader& part, Relationships& rels, QString& error)
{
    QXmlStreamReader xml(&part);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Relationship")) {
            const QString id = attr(xml, QLatin1StringView("Id"));
            const QString type = attr(xml, QLatin1StringView("Type"));
            const QString target = resolveTarget(QStringLiteral("xl/"), attr(xml, QLatin1StringView("Target")));
            // For a repeated id the last target stays, while for a repeated type the first one is
            // kept below.
            rels.targetById.insert(id, target);
            // The piece after the last slash: a type ending in "/relationships/styles" is filed
            // under "styles".
            const QString suffix = type.section(QLatin1Char('/'), -1);
            if (!rels.targetByTypeSuffix.contains(suffix)) rels.targetByTypeSuffix.insert(suffix, target);
        }
    }
    if (xml.hasError() || !part.problem().isEmpty()) {
        error = partError(part, xml);
        return false;
    }
    return true;
}

} // namespace

// Sorts a number format into 0 for a plain number, 1 for a date, 2 for a date with time and 3 for
// a time. A custom code is stripped of literals and judged by the letters left: "yyyy-mm-dd hh:mm"
// gives 2, "[h]:mm" gives 3, "#,##0.00" gives 0.
int formatKind(int id, const QHash<int, QString>& custom)
{
    static const QSet<int> dates{14, 15, 16, 17, 27, 28, 29, 30, 31, 36, 50, 51, 52, 53, 54, 57, 58};
    static const QSet<int> times{18, 19, 20, 21, 32, 33, 34, 35, 45, 46, 47, 55, 56};
    if (id == 22) return 2;
    // Apart from 22, answered above, an id the workbook defines itself is judged by its own code,
    // even when it is also in one of the built-in sets.
    if (!custom.contains(id)) {
        if (dates.contains(id)) return 1;
        if (times.contains(id)) return 3;
        return 0;
    }
    const QString code = custom.value(id);
    QString plain;
    bool elapsed = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"')) {
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            // An unclosed quote or bracket ends the scan, and the letters gathered up to there
            // decide.
            if (end < 0) break;
            i = end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // The character after a backslash, underscore or asterisk is a literal, a width or a
            // fill, so it must not count as a date letter.
            ++i;
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0) break;
            // Only the elapsed-time brackets matter. Others, such as "[Red]", are dropped whole;
            // otherwise the "d" of the colour would turn a number into a date.
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            if (inside == QLatin1String("h") || inside == QLatin1String("hh") || inside == QLatin1String("m") ||
                inside == QLatin1String("mm") || inside == QLatin1String("s") || inside == QLatin1String("ss"))
                elapsed = true;
            i = end;
        } else if (c == QLatin1Char(';')) {
            break; // the first section decides
        } else {
            plain += c.toLower();
        }
    }
    if (plain.contains(QLatin1String("general"))) return 0;
    const bool hasDate = plain.contains(QLatin1Char('y')) || plain.contains(QLatin1Char('d'));
    const bool hasTime = elapsed || plain.contains(QLatin1Char('h')) || plain.contains(QLatin1Char('s')) ||
                         plain.contains(QLatin1String("am/pm")) || plain.contains(QLatin1String("a/p"));
    // "m" means month or minute, so it makes a date only when no other sign of time is present:
    // "mm:ss" has an "s" and gives 3, a bare "mm" gives 1. The order of the tests below depends on
    // this.
    const bool hasMonthOnly = plain.contains(QLatin1Char('m'));
    if (hasDate && hasTime) return 2;
    if (hasTime) return 3;
    if (hasDate || hasMonthOnly) return 1;
    return 0;
}

namespace {

// Fills xfKinds so that entry n is the format kind of the n-th <xf> in cellXfs, counted from 0. A
// cell's "s" attribute is used as that index.
bool parseStyles(PartReader& part, std::vector<int>& xfKinds, QString& error)
{
    QHash<int, QString> custom;
    // Only the ids are collected while reading. They are turned into kinds after the loop, once
    // the custom formats are all known, wherever they stand in the part.
    std::vector<int> xfFormats;
    QXmlStreamReader xml(&part);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto tok = xml.readNext();
        if (tok == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("numFmt")) {
                custom.insert(attr(xml, QLatin1StringView("numFmtId")).toInt(),
                              attr(xml, QLatin1StringView("formatCode")));
            } else if (xml.name() == QLatin1String("cellXfs")) {
                // <xf> elements outside cellXfs are left out, because they would shift the indexes
                // the cells refer to.
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                // An <xf> without numFmtId is entered as 0 and not skipped, so the entries after
                // it keep their places.
                xfFormats.push_back(attr(xml, QLatin1StringView("numFmtId")).toInt());
            }
        } else if (tok == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    if (xml.hasError() || !part.problem().isEmpty()) {
        error = partError(part, xml);
        return false;
    }
    xfKinds.clear();
    for (int id : xfFormats)
        xfKinds.push_back(formatKind(id, custom));
    return true;
}

bool parseSharedStrings(PartReader& part, std::vector<QString>& strings, QString& error)
{
    QXmlStreamReader xml(&part);
    qint64 chars = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si")) {
            // Each <si> takes a place even when its text is empty, since cells refer to the
            // strings by position.
            strings.emplace_back();
            if (!readRichText(xml, strings.back())) {
                error = part.problem().isEmpty() ? tooLongIn(part.part()) : part.problem();
                return false;
            }
            // The running total is checked after each string, so many strings of allowed length
            // still cannot add up without bound.
            chars += strings.back().size();
            if (strings.size() > size_t(Sheet::kMaxCells) || chars > Sheet::kMaxTextChars) {
                error = Sheet::TooBigMessage();
                return false;
            }
        }
    }
    if (xml.hasError() || !part.problem().isEmpty()) {
        error = partError(part, xml);
        return false;
    }
    return true;
}

// "AB12" -> column 28, row 12. False for anything else.
bool parseRef(QStringView ref, int& row, int& col)
{
    qsizetype i = 0;
    qint64 c = 0, r = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        // Letters are digits of base 26 with A as 1: for "AB", A gives 1, then 1 * 26 + 2 = 28.
        // The limit is checked after each letter, and after each digit below, so neither number
        // can overflow.
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > Sheet::kMaxColumns) return false;
        ++i;
    }
    // Refuses a reference without letters, such as "12", or without digits, such as "AB".
    if (i == 0 || i == ref.size()) return false;
    for (; i < ref.size(); ++i) {
        if (!ref[i].isDigit() || ref[i].unicode() >= 128) return false;
        r = r * 10 + (ref[i].unicode() - '0');
        if (r > Sheet::kMaxRows) return false;
    }
    row = int(r);
    col = int(c);
    // Rows count from 1, so "A0" is refused here although row and col are already written; callers
    // must not use them after false.
    return r >= 1;
}

// True for an optional minus, digits and at most one dot, with at least one digit. "-12.50"
// passes; "1e5", "+3", "-" and the empty string do not.
bool plainNumberText(const QString& t)
{
    if (t.isEmpty()) return false;
    qsizetype i = (t[0] == QLatin1Char('-')) ? 1 : 0;
    bool digits = false, dot = false;
    for (; i < t.size(); ++i) {
        if (t[i].isDigit())
            digits = true;
        else if (t[i] == QLatin1Char('.') && !dot)
            dot = true;
        else
            return false;
    }
    return digits;
}

// Reads the part in one forward pass: cells go into the sheet as they come, merged ranges are
// noted, and FillMerged runs at the end. shared and xfKinds must be complete beforehand, as cells
// are resolved against them at once. On failure the sheet may already hold some of the cells.
bool parseWorksheet(PartReader& reader, const std::vector<QString>& shared, const std::vector<int>& xfKinds,
                    bool date1904, Sheet& sheet, QString& error)
{
    const QString& part = reader.part();
    QXmlStreamReader xml(&reader);
    // The position of the last row and cell read, counted from 1, with 0 for none yet. Elements
    // without an "r" attribute are placed from it.
    int row = 0;
    int col = 0;
    qint64 cellElements = 0;
    bool inData = false;
    while (!xml.atEnd()) {
        const auto tok = xml.readNext();
        if (tok == QXmlStreamReader::EndElement && xml.name() == QLatin1String("sheetData")) inData = false;
        if (tok != QXmlStreamReader::StartElement) continue;
        const auto name = xml.name();
        if (name == QLatin1String("sheetData")) {
            inData = true;
            continue;
        }
        if (!inData) {
            if (name == QLatin1String("mergeCell")) {
                const QString ref = attr(xml, QLatin1StringView("ref"));
                const qsizetype colon = ref.indexOf(QLatin1Char(':'));
                int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
                // A merged range needs two valid corners, as in "A1:B2"; a single reference
                // without a colon is refused.
                if (colon < 0 || !parseRef(QStringView(ref).left(colon), r1, c1) ||
                    !parseRef(QStringView(ref).mid(colon + 1), r2, c2)) {
                    error = damaged(part, QStringLiteral("合并单元格“%1”无效").arg(Sheet::Excerpt(ref)));
                    return false;
                }
                sheet.AddMerged(r1, c1, r2, c2);
            }
            continue;
        }
        if (name == QLatin1String("row")) {
            const QString r = attr(xml, QLatin1StringView("r"));
            bool ok = false;
            const int n = r.toInt(&ok);
            if (!r.isEmpty() && (!ok || n < 1 || n > Sheet::kMaxRows)) {
                error = damaged(part, QStringLiteral("行号“%1”无效").arg(Sheet::Excerpt(r)));
                return false;
            }
            // A row without a number follows the one before it. Only this case can still pass
            // kMaxRows, hence the second check.
            row = r.isEmpty() ? row + 1 : n;
            if (row > Sheet::kMaxRows) {
                error = QStringLiteral("Excel文件的行数太多，不能导入。");
                return false;
            }
            // The next cell without a reference is then put in column 1.
            col = 0;
            continue;
        }
        if (name != QLatin1String("c")) continue;
        // Empty cells cost time too: no more cell elements than an import can use.
        if (++cellElements > qint64(Sheet::kMaxCells) * 2) {
            error = Sheet::TooBigMessage();
            return false;
        }
        if (row == 0) row = 1;
        // The reader builds a new list of the attributes at each call: once per cell.
        const QXmlStreamAttributes attributes = xml.attributes();
        const QString ref = attr(attributes, QLatin1StringView("r"));
        if (!ref.isEmpty()) {
            int rr = 0, cc = 0;
            if (!parseRef(ref, rr, cc)) {
                error = damaged(part, QStringLiteral("单元格“%1”无效").arg(Sheet::Excerpt(ref)));
                return false;
            }
            // The cell's own reference overrides the number of its row, and later cells count on
            // from it: after "C5", a cell without a reference is D5.
            row = rr;
            col = cc;
        } else {
            ++col;
            if (col > Sheet::kMaxColumns) {
                error = QStringLiteral("Excel文件的列数太多，不能导入。");
                return false;
            }
        }
        const QString type = attr(attributes, QLatin1StringView("t"));
        // A missing or unreadable style becomes 0, so the first entry of xfKinds applies.
        const int style = attr(attributes, QLatin1StringView("s")).toInt();
        QString value;
        QString inlineText;
        bool hasValue = false, hasInline = false, hasFormula = false, tooLong = false;
        // Each child element is consumed up to its own end tag, so the first </c> met here closes
        // this very cell.
        while (!xml.atEnd() && !tooLong) {
            const auto t = xml.readNext();
            if (t == QXmlStreamReader::StartElement) {
                if (xml.name() == QLatin1String("v")) {
                    tooLong = !readBoundedText(xml, value, Sheet::kMaxCellChars);
                    hasValue = true;
                } else if (xml.name() == QLatin1String("f")) {
                    hasFormula = true;
                    // The formula text is not needed; the import takes the result stored beside it
                    // in <v>.
                    xml.skipCurrentElement();
                } else if (xml.name() == QLatin1String("is")) {
                    tooLong = !readRichText(xml, inlineText);
                    hasInline = true;
                } else {
                    xml.skipCurrentElement();
                }
            } else if (t == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c")) {
                break;
            }
        }
        // Leaves the outer loop for the common error report below it, so a half-read cell is never
        // stored.
        if (xml.hasError()) break;
        if (tooLong || value.size() > Sheet::kMaxCellChars || inlineText.size() > Sheet::kMaxCellChars) {
            error = reader.problem().isEmpty() ? Sheet::CellTooLongMessage(row, col) : reader.problem();
            return false;
        }

        Sheet::Cell cell;
        const bool numeric = type.isEmpty() || type == QLatin1String("n");
        // Must come before the tests of the type. A formula of type "str" with an empty <v> does
        // not match: its result is an empty text, which is dropped further down like any empty
        // cell.
        if (hasFormula && !hasInline && (!hasValue || (numeric && value.trimmed().isEmpty()))) {
            // A formula whose result the file does not hold: not an empty cell, and no value.
            cell.type = Sheet::CellType::NoValue;
        } else if (type == QLatin1String("s")) {
            // Leaves the place empty. The column has already moved on, so the cells that follow
            // are not shifted.
            if (!hasValue) continue;
            bool ok = false;
            const qlonglong idx = value.trimmed().toLongLong(&ok);
            if (!ok || idx < 0 || idx >= qlonglong(shared.size())) {
                error = damaged(part, QStringLiteral("单元格引用了不存在的字符串"));
                return false;
            }
            cell.type = Sheet::CellType::Text;
            // The string was unescaped by readRichText. Doing it again would change a text that
            // really contains "_x000D_".
            cell.text = shared[size_t(idx)];
        } else if (type == QLatin1String("inlineStr")) {
            cell.type = Sheet::CellType::Text;
            // Text from <is> is already unescaped, whereas a <v> is taken as written and still
            // needs it.
            cell.text = hasInline ? inlineText : unescapeXString(value);
        } else if (type == QLatin1String("str")) {
            cell.type = Sheet::CellType::Text;
            cell.text = unescapeXString(value);
        } else if (type == QLatin1String("b")) {
            if (!hasValue) continue;
            cell.type = Sheet::CellType::Bool;
            cell.text = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            cell.number = value.trimmed() == QLatin1String("1") ? 1 : 0;
        } else if (type == QLatin1String("e")) {
            cell.type = Sheet::CellType::Error;
            cell.text = value.trimmed();
        } else if (type == QLatin1String("d")) {
            QString v = value.trimmed();
            v.replace(QLatin1Char('T'), QLatin1Char(' '));
            if (v.endsWith(QLatin1Char('Z'))) v.chop(1);
            const qsizetype dot = v.indexOf(QLatin1Char('.'));
            // The fraction must go before the midnight test, or " 00:00:00.000" would not match.
            // "YYYY-MM-DDT00:00:00.000Z" thus ends as the bare date.
            if (dot > 0) v.truncate(dot);
            if (v.endsWith(QLatin1String(" 00:00:00"))) v.chop(9);
            // A bare date such as "YYYY-MM-DD" has ten characters; anything longer is taken to
            // carry a time.
            cell.type = v.size() > 10 ? Sheet::CellType::DateTime : Sheet::CellType::Date;
            cell.text = v;
        } else { // "n" or none: a number
            const QString v = value.trimmed();
            if (v.isEmpty()) continue;
            bool ok = false;
            double d = v.toDouble(&ok);
            if (!ok && std::isinf(d)) ok = true; // a number past the double's range ("1e999"): no number
            if (!ok) {
                error = damaged(part, QStringLiteral("单元格%1的数值“%2”无效").arg(Sheet::Excerpt(ref), Sheet::Excerpt(v)));
                return false;
            }
            // A style index with no entry, as when the workbook has no styles part, means a plain
            // number.
            const int kind = (style >= 0 && size_t(style) < xfKinds.size()) ? xfKinds[size_t(style)] : 0;
            if (kind != 0 || !std::isfinite(d)) {
                // A date by its format (or "########" when it is no day), or "#NUM!" for NaN and
                // the infinities: never a number cell without a figure.
                cell = numberCell(d, kind, date1904);
            } else {
                cell.type = Sheet::CellType::Number;
                cell.number = d;
                // Plain digits are kept as the file writes them, so they do not change by a trip
                // through double. Other forms, such as "1E2" or ".5", are written anew from the
                // value.
                cell.text = plainNumberText(v) && !v.startsWith(QLatin1Char('.')) ? v : Sheet::NumberText(d);
                // Without a dot the zeros are part of the number: "100" must not become "1".
                if (cell.text.contains(QLatin1Char('.'))) {
                    // "12.50" as "12.5"; "-0" as "0"
                    while (cell.text.endsWith(QLatin1Char('0')))
                        cell.text.chop(1);
                    if (cell.text.endsWith(QLatin1Char('.'))) cell.text.chop(1);
                }
                if (d == 0) cell.text = QStringLiteral("0");
            }
        }
        // An empty text counts as no cell at all, so it is not stored.
        if (cell.type == Sheet::CellType::Text && cell.text.isEmpty()) continue;
        sheet.SetCell(row, col, cell);
        if (sheet.TooBig()) {
            error = sheet.LimitMessage();
            return false;
        }
    }
    if (xml.hasError() || !reader.problem().isEmpty()) {
        // The reader's own problem is tested first, because a part it cut short can also look like
        // a premature end. Only a document that really breaks off gets this message.
        if (reader.problem().isEmpty() && xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            error = damaged(part, QStringLiteral("内容不完整"));
        else
            error = partError(reader, xml);
        return false;
    }
    // Has to wait until here: mergeCell elements are accepted only outside sheetData, and the
    // cells they cover must already be stored.
    return sheet.FillMerged(error);
}

} // namespace

// Finds the first worksheet through the workbook and its relationships, loads the shared strings
// and styles it refers to, and reads the sheet itself last. The first failure ends the import with
// its reason in error.
bool readXlsx(const QString& fileName, Sheet& sheet, QString& error)
{
    Archive zip;
    if (!zip.open(fileName, error)) return false;

    // A zip archive of some other kind gets its own message here instead of being called a damaged
    // workbook.
    if (!zip.exists(QStringLiteral("xl/workbook.xml"))) {
        error = QStringLiteral("文件“%1”不是Excel工作簿（缺少workbook.xml）。").arg(QFileInfo(fileName).fileName());
        return false;
    }
    const auto workbook = zip.part(QStringLiteral("xl/workbook.xml"), error);
    if (!workbook) return false;

    QString sheetName, sheetRelId;
    bool date1904 = false;
    {
        QXmlStreamReader xml(workbook.get());
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            if (xml.name() == QLatin1String("workbookPr")) {
                const QString v = attr(xml, QLatin1StringView("date1904")).toLower();
                date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (xml.name() == QLatin1String("sheet") && sheetRelId.isEmpty()) {
                sheetName = attr(xml, QLatin1StringView("name"));
                sheetRelId = attr(xml, QLatin1StringView("id"), true);
            }
        }
        if (xml.hasError() || !workbook->problem().isEmpty()) {
            error = partError(*workbook, xml);
            return false;
        }
    }
    if (sheetRelId.isEmpty() && sheetName.isEmpty()) {
        error = QStringLiteral("Excel文件中没有工作表。");
        return false;
    }

    Relationships rels;
    const QString relsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (zip.exists(relsPart)) {
        const auto part = zip.part(relsPart, error);
        if (!part || !parseRels(*part, rels, error)) return false;
    }
    QString sheetPart = rels.targetById.value(sheetRelId);
    // Without a usable relationship the usual part name is tried; the shared strings and styles
    // below fall back in the same way.
    if (sheetPart.isEmpty()) sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    if (!zip.exists(sheetPart)) {
        error = damaged(sheetPart, QStringLiteral("缺少该部分"));
        return false;
    }

    std::vector<QString> shared;
    QString sharedPart = rels.targetByTypeSuffix.value(QStringLiteral("sharedStrings"));
    if (sharedPart.isEmpty()) sharedPart = QStringLiteral("xl/sharedStrings.xml");
    // A workbook without shared strings is accepted. The list then stays empty, and parseWorksheet
    // refuses a cell that refers to it.
    if (zip.exists(sharedPart)) {
        const auto part = zip.part(sharedPart, error);
        if (!part || !parseSharedStrings(*part, shared, error)) return false;
    }

    std::vector<int> xfKinds;
    QString stylesPart = rels.targetByTypeSuffix.value(QStringLiteral("styles"));
    if (stylesPart.isEmpty()) stylesPart = QStringLiteral("xl/styles.xml");
    if (zip.exists(stylesPart)) {
        const auto part = zip.part(stylesPart, error);
        if (!part || !parseStyles(*part, xfKinds, error)) return false;
    }

    const auto part = zip.part(sheetPart, error);
    if (!part) return false;
    sheet.SetName(sheetName);
    return parseWorksheet(*part, shared, xfKinds, date1904, sheet, error);
}

} // namespace sheetio
