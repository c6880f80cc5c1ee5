/*
 * Holds a worksheet as a hash of cells keyed by row and column, and reads them back as text,
 * number, money or figure. Read chooses a reader by the file's first bytes; the reader fills the
 * sheet through SetCell, then refuseNul checks the texts, and any failure clears the sheet, so a
 * caller gets a whole sheet or an empty one. SetCell keeps the counters that TooBig tests but does
 * not enforce those limits itself, so code that fills a sheet must ask TooBig as it goes. Merged
 * ranges are only collected until FillMerged applies them.
 */
#include "platform/sheet/Sheet.h"
#include "platform/Reasons.h"
#include "platform/sheet/SheetReaders.h"
#include "platform/TypedNumber.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

namespace {
// One shared cell lets At return a reference for a missing position without inserting anything
// into the hash.
const Sheet::Cell& emptyCell()
{
    static const Sheet::Cell c;
    return c;
}
} // namespace

void Sheet::Clear()
{
    m_merged.clear();
    m_cells.clear();
    // The counters must be reset with the cells, or the next file would be charged for this one's
    // text.
    m_textChars = 0;
    m_longCell = 0;
    m_rows = 0;
    m_columns = 0;
    m_name.clear();
    m_format = Format::Unknown;
}

// A position outside the limits is ignored. An Empty cell removes the one held, so the hash has no
// Empty entries; m_rows and m_columns are not lowered by a removal.
void Sheet::SetCell(int row, int column, const Cell& cell)
{
    if (row < 1 || column < 1 || row > kMaxRows || column > kMaxColumns) return;
    if (cell.type == CellType::Empty) {
        const auto old = m_cells.constFind(key(row, column));
        if (old == m_cells.constEnd()) return;
        m_textChars -= old->text.size();
        m_cells.erase(old);
        return;
    }
    // The cell is still stored; the mark makes TooBig true and lets LimitMessage name it. 0 can
    // mean "none" because rows start at 1, so no real key is 0.
    if (cell.text.size() > kMaxCellChars && m_longCell == 0) m_longCell = key(row, column);
    // One look-up of the key: a new cell's slot is made empty, an old one's text is no longer held.
    Cell& slot = m_cells[key(row, column)];
    // Counts the difference, so replacing "abc" by "abcde" adds 2 and a cell set twice is not
    // counted twice.
    m_textChars += cell.text.size() - slot.text.size();
    slot = cell;
    m_rows = std::max(m_rows, row);
    m_columns = std::max(m_columns, column);
}

void Sheet::AddMerged(int row1, int column1, int row2, int column2)
{
    if (row1 > row2) std::swap(row1, row2);
    if (column1 > column2) std::swap(column1, column2);
    // Clamping keeps the later loops inside the sheet, whatever corners a file declares.
    row1 = std::clamp(row1, 1, kMaxRows);
    row2 = std::clamp(row2, 1, kMaxRows);
    column1 = std::clamp(column1, 1, kMaxColumns);
    column2 = std::clamp(column2, 1, kMaxColumns);
    if (row1 == row2 && column1 == column2) return; // one cell: nothing merged
    m_merged.push_back({row1, column1, row2, column2});
}

// Ranges are applied in the order they were added, so a later one that overlaps sees what an
// earlier one wrote. The budget is 10,000,000 cell visits for all ranges together. After false the
// sheet may be partly filled.
bool Sheet::FillMerged(QString& error)
{
    // Each range costs the cells it touches: a bounded total, however many ranges a file declares.
    qint64 budget = qint64(kMaxCells) * 4;
    // Taking the list out of the member means that a second call finds no ranges to apply.
    const std::vector<Range> ranges = std::move(m_merged);
    m_merged.clear();
    for (const Range& m : ranges) {
        // A copy, not a reference: SetCell below inserts into the hash, which may move its cells.
        const Cell topLeft = At(m.row1, m.column1);
        // 64-bit, because a range over the whole sheet has 17,179,869,184 cells, more than an int
        // holds.
        const qint64 area = qint64(m.row2 - m.row1 + 1) * (m.column2 - m.column1 + 1);
        if (topLeft.type != CellType::Empty) {
            budget -= area;
            if (budget < 0 || area > kMaxCells) {
                error = TooBigMessage();
                return false;
            }
            for (int r = m.row1; r <= m.row2; ++r)
                for (int c = m.column1; c <= m.column2; ++c) {
                    SetCell(r, c, topLeft);
                    // Tested after every cell because the text is repeated too: 30,000 characters
                    // over 3,000 cells is 90,000,000, past the limit of 67,108,864 although the
                    // cell count is small.
                    if (TooBig()) {
                        error = LimitMessage();
                        return false;
                    }
                }
            continue;
        }
        // An empty top-left cell: the whole range shows nothing.
        const Cell empty;
        // Clearing takes the cheaper of two ways: visit the range's positions, or visit the cells
        // held. A range of 1,000,000 positions over a sheet of 500 cells costs 500.
        if (area <= m_cells.size()) {
            budget -= area;
            if (budget < 0) break;
            for (int r = m.row1; r <= m.row2; ++r)
                for (int c = m.column1; c <= m.column2; ++c)
                    SetCell(r, c, empty);
        } else {
            budget -= m_cells.size();
            if (budget < 0) break;
            // The keys are gathered first because SetCell erases from the hash being walked.
            QList<quint64> inside;
            for (auto it = m_cells.constBegin(); it != m_cells.constEnd(); ++it) {
                const int r = int(it.key() >> 20), c = int(it.key() & 0xFFFFF);
                if (r >= m.row1 && r <= m.row2 && c >= m.column1 && c <= m.column2) inside << it.key();
            }
            for (quint64 k : inside)
                SetCell(int(k >> 20), int(k & 0xFFFFF), empty);
        }
    }
    if (budget < 0) {
        error = TooBigMessage();
        return false;
    }
    return true;
}

QString Sheet::TooBigMessage()
{
    return QStringLiteral("文件太大，不能导入（最多%1个单元格、%2M个字符）。").arg(kMaxCells).arg(kMaxTextChars / (1024 * 1024));
}

QString Sheet::CellTooLongMessage(int row, int column)
{
    return QStringLiteral("第%1行第%2列的内容太长（超过%3个字符），不能导入。").arg(row).arg(column).arg(kMaxCellChars);
}

// Meant for use once TooBig is true; a cell that is too long takes precedence over the general
// message.
QString Sheet::LimitMessage() const
{
    if (m_longCell != 0) return CellTooLongMessage(int(m_longCell >> 20), int(m_longCell & 0xFFFFF));
    return TooBigMessage();
}

// The mark is added to the cut text, so a shortened result is `chars` + 1 characters long.
QString Sheet::Excerpt(const QString& text, int chars)
{
    if (text.size() <= chars) return text;
    return text.left(chars) + QStringLiteral("…");
}

bool Sheet::refuseNul(QString& error) const
{
    // The first such cell in reading order is named.
    quint64 first = 0;
    // QHash keeps no order, so the whole table is walked and the smallest key kept. The row sits
    // in the upper bits, which makes key order the reading order.
    for (auto it = m_cells.constBegin(); it != m_cells.constEnd(); ++it) {
        if (!it.value().text.contains(QChar(0))) continue;
        if (first == 0 || it.key() < first) first = it.key(); // row first, then column

    }
    if (first == 0) return true;
    error = QStringLiteral("第%1行第%2列的内容含有不能保存的空字符（NUL），请修改文件后再导入。")
                .arg(first >> 20)
                .arg(first & 0xFFFFF);
    return false;
}

// The bounds check also protects the key: column 1048577 would run into the row's bits and, in row
// 1, hit the key of column 1. The reference holds only until the sheet is changed.
const Sheet::Cell& Sheet::At(int row, int column) const
{
    if (row < 1 || column < 1 || row > m_rows || column > m_columns) return emptyCell();
    auto it = m_cells.constFind(key(row, column));
    return it == m_cells.constEnd() ? emptyCell() : *it;
}

namespace {
// Takes "12", "12.", ".5" and "-3.0"; refuses "", "1e5", "1,000" and "nan".
bool plainDecimal(const QString& t)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    return re.match(t).hasMatch();
}
} // namespace

// Date and time cells give nothing here, even where their `number` holds a serial.
std::optional<double> Sheet::Number(int row, int column) const
{
    const Cell& c = At(row, column);
    if (c.type == CellType::Number) return c.number;
    if (c.type != CellType::Text) return std::nullopt;
    const QString t = c.text.trimmed();
    if (!plainDecimal(t)) return std::nullopt;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

// A Number cell is read from its text as well, not from its double: 12.5 is parsed from "12.5".
std::optional<Currency> Sheet::Money(int row, int column) const
{
    const Cell& c = At(row, column);
    if (c.type != CellType::Number && c.type != CellType::Text) return std::nullopt;
    const QString t = c.text.trimmed();
    if (!plainDecimal(t)) return std::nullopt;
    return Currency::Parse(t);
}

// The reading is tried first, and only a text that fails it is sorted into Refused or Text. An
// import can then reject a bad figure yet apply its own rule to a word.
Sheet::Figure Sheet::ReadFigure(int row, int column, const TypedNumber::Rule& rule) const
{
    Figure f;
    const Cell& c = At(row, column);
    const QString text = c.text.trimmed();
    switch (c.type) {
    case CellType::Empty:
        return f;
    case CellType::NoValue:
        f.kind = Figure::Kind::Refused;
        f.noValue = true;
        return f;
    case CellType::Number: {
        // A number cell's text is its value in plain decimal notation; a huge one is quoted as the
        // spreadsheet shows it.
        f.shown = std::isfinite(c.number) && text.size() > 20 ? QString::number(c.number, 'g', 15) : Excerpt(text);
        // The full text is read, not the shortened `shown`, so quoting a long number does not
        // change its value.
        const std::optional<Currency> v = TypedNumber::Read(text, rule);
        f.kind = v ? Figure::Kind::Number : Figure::Kind::Refused;
        if (v) f.value = *v;
        return f;
    }
    case CellType::Text: {
        // A cell of blanks only counts as Empty.
        if (text.isEmpty()) return f;
        f.shown = Excerpt(text);
        if (const std::optional<Currency> v = TypedNumber::Read(text, rule)) {
            f.kind = Figure::Kind::Number;
            f.value = *v;
            return f;
        }
        // A text that is meant as a figure but is none the program can take ("1,5", "1e308", twenty
        // digits, "NaN"): refused. Any other text is no figure.
        static const QRegularExpression figureLike(
            QStringLiteral("^(?=.*\\d)[0-9+\\-.,eE ]+$|^[+-]?(nan|inf|infinity)$"),
            QRegularExpression::CaseInsensitiveOption);
        // "1,5" is Refused, while "面议" and "A12" are Text. The pattern goes by characters alone,
        // so a text like "2024-01-05", digits and hyphens, also counts as figure-like.
        f.kind = figureLike.match(text).hasMatch() ? Figure::Kind::Refused : Figure::Kind::Text;
        return f;
    }
    case CellType::Error:
        f.kind = Figure::Kind::Refused;
        f.shown = Excerpt(text);
        return f;
    // Dates, times and TRUE/FALSE end here: they are values, but no figures.
    default:
        f.kind = Figure::Kind::Text;
        f.shown = Excerpt(text);
        return f;
    }
}

QString Sheet::NoValueRefusal(int row, const QString& field)
{
    return QStringLiteral("第%1行：%2是没有计算结果的公式，请在Excel中打开、计算并保存后再导入！").arg(row).arg(field);
}

QString Sheet::FigureRefusal(int row, const QString& field, const Figure& figure)
{
    // Such a cell has no text to quote, so it gets a message of its own.
    if (figure.noValue) return NoValueRefusal(row, field);
    return QStringLiteral("第%1行：%2[%3]不是有效的数值！").arg(row).arg(field, figure.shown);
}

QString Sheet::NumberText(double value)
{
    if (!std::isfinite(value)) return QString();
    // Handled apart so that negative zero shows as "0" and not "-0".
    if (value == 0) return QStringLiteral("0");
    // Whole numbers below 1e17 need no decimals: 6901234567890 prints digit for digit, without an
    // exponent.
    if (value == std::trunc(value) && std::fabs(value) < 1e17) return QString::number(value, 'f', 0);
    // Shortest text that reads back as the same double, in fixed notation.
    QString t = QString::number(value, 'f', QLocale::FloatingPointShortest);
    return t;
}

// Unknown means that the file could not be opened. Content that matches neither signature counts
// as Csv, an empty file included.
Sheet::Format Sheet::DetectFormat(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return Format::Unknown;
    const QByteArray head = f.read(8);
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06")) return Format::Xlsx;
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return Format::Xls;
    return Format::Csv;
}

bool Sheet::Read(const QString& fileName, Sheet& sheet, QString* error)
{
    sheet.Clear();
    QFileInfo fi(fileName);
    if (!fi.exists() || !fi.isFile()) {
        if (error) *error = QStringLiteral("文件不存在：%1").arg(fileName);
        return false;
    }
    switch (DetectFormat(fileName)) {
    case Format::Xlsx:
        return ReadXlsx(fileName, sheet, error);
    case Format::Xls:
        return ReadXls(fileName, sheet, error);
    case Format::Csv: {
        const QString suffix = fi.suffix().toLower();
        // Content that is neither kind of workbook under an Excel suffix is reported as damaged
        // instead of being imported as text. The suffix is not consulted otherwise: a workbook
        // named .csv is read as a workbook.
        if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls")) {
            if (error)
                *error = QStringLiteral("文件“%1”不是有效的Excel文件（文件已损坏或格式不对）。").arg(fi.fileName());
            return false;
        }
        return ReadCsv(fileName, sheet, error);
    }
    case Format::Unknown:
        break;
    }
    if (error) *error = QStringLiteral("无法打开文件：%1").arg(fileName);
    return false;
}

// The message is gathered in a local string, so `error` may be null. refuseNul runs only after the
// reader succeeded, and the format is set last, so a failed read leaves it Unknown.
bool Sheet::ReadXlsx(const QString& fileName, Sheet& sheet, QString* error)
{
    sheet.Clear();
    QString err;
    const bool ok = sheetio::readXlsx(fileName, sheet, err) && sheet.refuseNul(err);
    if (!ok) {
        sheet.Clear();
        if (error) *error = err;
        return false;
    }
    sheet.SetSourceFormat(Format::Xlsx);
    return true;
}

bool Sheet::ReadXls(const QString& fileName, Sheet& sheet, QString* error)
{
    sheet.Clear();
    QString err;
    const bool ok = sheetio::readXls(fileName, sheet, err) && sheet.refuseNul(err);
    if (!ok) {
        sheet.Clear();
        if (error) *error = err;
        return false;
    }
    sheet.SetSourceFormat(Format::Xls);
    return true;
}

bool Sheet::ReadCsv(const QString& fileName, Sheet& sheet, QString* error)
{
    sheet.Clear();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("无法打开文件：%1（%2）").arg(fileName, Reasons::File(f, QString()));
        return false;
    }
    // The size is checked before readAll, so an oversized file is not loaded into memory.
    if (f.size() > sheetio::kMaxTextFileBytes) {
        if (error) *error = QStringLiteral("文件太大，不能导入：%1").arg(fileName);
        return false;
    }
    return ParseCsv(f.readAll(), sheet, error);
}

bool Sheet::ParseCsv(const QByteArray& bytes, Sheet& sheet, QString* error)
{
    sheet.Clear();
    QString err;
    // The NUL check matters for CSV too: parseCsv looks for zero bytes only in content without a
    // byte order mark, so a NUL in marked text is caught here.
    if (!sheetio::parseCsv(bytes, sheet, err) || !sheet.refuseNul(err)) {
        sheet.Clear();
        if (error) *error = err;
        return false;
    }
    sheet.SetSourceFormat(Format::Csv);
    return true;
}
