#pragma once
// The mapping of worksheet columns to the fields of an import (goods, customers, members, ...).
//
// The imports share one pattern: row 1 holds the headers; the header list offered to the
// operator is "无" followed by the texts of row 1 from column 1 rightwards up to the first
// empty cell (at most 50 columns), so a header's position in the list is its column number;
// every field whose caption equals a header exactly is mapped to that column, the others to
// none (0); the operator corrects the mapping; data runs from row 2 to the first row whose key
// cell is empty after trimming.
//
//     ExcelColumnMapping map({"药品编码", "药品名称", "单位", ...});
//     map.LoadHeaders(sheet);                   // proposes the mapping
//     if (!map.IsMapped("药品编码")) ...
//     for (int r = 2; r <= map.LastDataRow(sheet, "药品编码"); ++r)
//         QString name = map.Text(sheet, r, "药品名称");

#include "platform/sheet/Sheet.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class ExcelColumnMapping {
public:
    static constexpr int kMaxHeaderColumns = 50;
    static constexpr int kMaxDataRow = 65535;

    explicit ExcelColumnMapping(const QStringList& fieldCaptions = {});

    void SetFields(const QStringList& fieldCaptions); // clears the mapping
    const QStringList& Fields() const { return m_fields; }
    int FieldIndex(const QString& caption) const; // -1 when not a field

    // "无" followed by the headers of row 1 (see above).
    static QStringList HeaderList(const Sheet& sheet);
    // Takes the header list of the sheet and proposes the mapping.
    void LoadHeaders(const Sheet& sheet);
    // Takes a header list (with or without the leading "无") and proposes the mapping.
    void SetHeaders(const QStringList& headersWithoutNone);
    const QStringList& Headers() const { return m_headerList; } // with "无" at position 0
    void ProposeMapping();
    void ClearMapping();

    // Column number feeding the field (1-based), 0 for none.
    int Column(int fieldIndex) const;
    int Column(const QString& caption) const { return Column(FieldIndex(caption)); }
    // 0 clears; a column beyond the header list is refused (false).
    bool SetColumn(int fieldIndex, int column);
    bool SetColumn(const QString& caption, int column) { return SetColumn(FieldIndex(caption), column); }
    // By the header text chosen in the drop-down ("无" clears).
    bool SetColumnByHeader(int fieldIndex, const QString& header);
    bool IsMapped(const QString& caption) const { return Column(caption) > 0; }
    QString HeaderOf(int fieldIndex) const; // the chosen header, "无" for none

    // Cell of a mapped field in the given row; empty text / nothing for an unmapped field.
    QString Text(const Sheet& sheet, int row, const QString& caption) const;
    std::optional<double> Number(const Sheet& sheet, int row, const QString& caption) const;
    std::optional<Currency> Money(const Sheet& sheet, int row, const QString& caption) const;
    // The cell read as a figure (Sheet::ReadFigure, with `rule`); an unmapped field is an empty cell.
    Sheet::Figure Figure(const Sheet& sheet, int row, const QString& caption, const TypedNumber::Rule& rule = {}) const;
    const Sheet::Cell& At(const Sheet& sheet, int row, const QString& caption) const;

    // The last data row: rows 2.. up to (not including) the first row whose key cell is empty
    // after trimming (a formula without its result is not empty), at most row 65535. 1 when there are no data rows or the key is unmapped.
    int LastDataRow(const Sheet& sheet, const QString& keyCaption) const;

private:
    QStringList m_fields;
    QStringList m_headerList; // "无", header 1, header 2, ...
    std::vector<int> m_columns;
};
