/*
 * Ties the field captions of an import to worksheet columns and reads cells through that tie. The
 * header list starts with "无", so a position in it is also a column number and 0 means unmapped.
 * LoadHeaders and SetHeaders replace the list and then run ProposeMapping, which overwrites
 * earlier choices. The cell readers go from caption to field index to column and then ask the
 * Sheet. m_columns runs parallel to m_fields, so SetFields replaces both together.
 */
#include "platform/sheet/ExcelColumnMapping.h"

namespace {
const QString& noneText()
{
    static const QString s = QStringLiteral("无");
    return s;
}
} // namespace

ExcelColumnMapping::ExcelColumnMapping(const QStringList& fieldCaptions)
{
    SetFields(fieldCaptions);
}

// Headers already loaded are kept, but the new fields are not matched against them until
// ProposeMapping is called.
void ExcelColumnMapping::SetFields(const QStringList& fieldCaptions)
{
    m_fields = fieldCaptions;
    m_columns.assign(size_t(m_fields.size()), 0);
    if (m_headerList.isEmpty()) m_headerList << noneText();
}

int ExcelColumnMapping::FieldIndex(const QString& caption) const
{
    return int(m_fields.indexOf(caption));
}

// The list must end at the first gap: skipping a blank would shift later headers off their column
// numbers. With headers in columns 1, 2 and 4, only the first two are offered.
QStringList ExcelColumnMapping::HeaderList(const Sheet& sheet)
{
    QStringList list{noneText()};
    for (int c = 1; c <= kMaxHeaderColumns; ++c) {
        const QString t = sheet.Text(1, c);
        // A formula without its result is not an Empty cell, but its text is empty, so it ends the
        // list too.
        if (sheet.IsEmpty(1, c) || t.isEmpty()) break;
        list << t;
    }
    return list;
}

void ExcelColumnMapping::LoadHeaders(const Sheet& sheet)
{
    m_headerList = HeaderList(sheet);
    ProposeMapping();
}

void ExcelColumnMapping::SetHeaders(const QStringList& headers)
{
    m_headerList = QStringList{noneText()};
    const qsizetype first = (!headers.isEmpty() && headers.first() == noneText()) ? 1 : 0;
    for (qsizetype i = first; i < headers.size(); ++i) {
        // The list already counts "无", so a size of 51 means that 50 headers are held.
        if (headers[i].isEmpty() || m_headerList.size() > kMaxHeaderColumns) break;
        m_headerList << headers[i];
    }
    ProposeMapping();
}

// The comparison is exact, so a header with a trailing space does not match. Of two equal headers
// the leftmost wins.
void ExcelColumnMapping::ProposeMapping()
{
    for (int f = 0; f < m_fields.size(); ++f) {
        int col = 0;
        for (int h = 1; h < m_headerList.size(); ++h) {
            if (m_headerList[h] == m_fields[f]) {
                col = h;
                break;
            }
        }
        m_columns[size_t(f)] = col;
    }
}

void ExcelColumnMapping::ClearMapping()
{
    std::fill(m_columns.begin(), m_columns.end(), 0);
}

// An index out of range gives 0. That covers the -1 FieldIndex returns for an unknown caption, so
// look-ups by caption need no check of their own.
int ExcelColumnMapping::Column(int fieldIndex) const
{
    if (fieldIndex < 0 || fieldIndex >= int(m_columns.size())) return 0;
    return m_columns[size_t(fieldIndex)];
}

// A refused call leaves the mapping as it was. Several fields may share one column.
bool ExcelColumnMapping::SetColumn(int fieldIndex, int column)
{
    if (fieldIndex < 0 || fieldIndex >= int(m_columns.size())) return false;
    if (column < 0 || column >= m_headerList.size()) return false;
    m_columns[size_t(fieldIndex)] = column;
    return true;
}

// The first equal header is taken, so a repeated header text cannot reach its later column;
// SetColumn can.
bool ExcelColumnMapping::SetColumnByHeader(int fieldIndex, const QString& header)
{
    const int col = int(m_headerList.indexOf(header));
    return col >= 0 && SetColumn(fieldIndex, col);
}

QString ExcelColumnMapping::HeaderOf(int fieldIndex) const
{
    const int col = Column(fieldIndex);
    return col > 0 && col < m_headerList.size() ? m_headerList[col] : noneText();
}

// The reference points into the sheet, or to a shared empty cell, so use it before the sheet is
// changed.
const Sheet::Cell& ExcelColumnMapping::At(const Sheet& sheet, int row, const QString& caption) const
{
    const int col = Column(caption);
    return sheet.At(row, col > 0 ? col : 0); // column 0 is always an empty cell
}

QString ExcelColumnMapping::Text(const Sheet& sheet, int row, const QString& caption) const
{
    return At(sheet, row, caption).text;
}

// Nothing is returned both for an unmapped field and for a cell that is no number; IsMapped tells
// them apart.
std::optional<double> ExcelColumnMapping::Number(const Sheet& sheet, int row, const QString& caption) const
{
    const int col = Column(caption);
    if (col <= 0) return std::nullopt;
    return sheet.Number(row, col);
}

std::optional<Currency> ExcelColumnMapping::Money(const Sheet& sheet, int row, const QString& caption) const
{
    const int col = Column(caption);
    if (col <= 0) return std::nullopt;
    return sheet.Money(row, col);
}

Sheet::Figure ExcelColumnMapping::Figure(const Sheet& sheet, int row, const QString& caption,
                                         const TypedNumber::Rule& rule) const
{
    const int col = Column(caption);
    return col > 0 ? sheet.ReadFigure(row, col, rule) : Sheet::Figure();
}

// Returning 1 makes a loop that starts at row 2 run zero times. With keys in rows 2 to 4 and row 5
// blank the result is 4, and rows below the gap are not looked at. The scan is repeated on each
// call.
int ExcelColumnMapping::LastDataRow(const Sheet& sheet, const QString& keyCaption) const
{
    const int col = Column(keyCaption);
    if (col <= 0) return 1;
    int last = 1;
    for (int r = 2; r <= kMaxDataRow; ++r) {
        if (sheet.Type(r, col) != Sheet::CellType::NoValue && sheet.Text(r, col).trimmed().isEmpty()) break;
        last = r;
    }
    return last;
}
