#pragma once
// The first worksheet of a spreadsheet file, read into memory for the imports.
//
// One API for .xlsx, .xls and .csv files: rows and columns are numbered from 1 as the
// spreadsheet shows them (row 1 is the header row of an import). A cell outside the data,
// or one that holds nothing, is an empty cell.
//
//     Sheet sheet;
//     QString error;
//     if (!Sheet::Read(fileName, sheet, &error)) { ... error ... }
//     for (int r = 2; r <= sheet.RowCount(); ++r) { QString code = sheet.Text(r, 1).trimmed(); ... }

#include "platform/Currency.h"
#include "platform/TypedNumber.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

class Sheet {
public:
    // NoValue: a formula whose result the file does not hold (a workbook saved by a program that does
    // not calculate); its text is empty, but it is not an empty cell.
    enum class CellType { Empty, Text, Number, Date, DateTime, Time, Bool, Error, NoValue };

    struct Cell {
        CellType type = CellType::Empty;
        // Text of the cell: the string; a number in plain decimal notation ("12.5", "6901234567890");
        // a date "yyyy-MM-dd", a date and time "yyyy-MM-dd HH:mm:ss", a time "HH:mm:ss";
        // "TRUE"/"FALSE"; an error code such as "#DIV/0!".
        QString text;
        double number = 0; // the value of a Number cell
    };

    enum class Format { Unknown, Xlsx, Xls, Csv };

    // Reads the first worksheet. The format comes from the file's content (an .xlsx file is a
    // zip archive, an .xls file an OLE2 compound file); anything else is read as comma- or
    // tab-separated text in UTF-8 or GBK. False with a message in *error when the file cannot
    // be read or is damaged; the sheet is then empty.
    static bool Read(const QString& fileName, Sheet& sheet, QString* error = nullptr);
    // The same, for one format only (used when the caller knows better than the content).
    static bool ReadXlsx(const QString& fileName, Sheet& sheet, QString* error = nullptr);
    static bool ReadXls(const QString& fileName, Sheet& sheet, QString* error = nullptr);
    static bool ReadCsv(const QString& fileName, Sheet& sheet, QString* error = nullptr);
    // CSV content already in memory (UTF-8 with or without BOM, UTF-16 with BOM, or GBK).
    static bool ParseCsv(const QByteArray& bytes, Sheet& sheet, QString* error = nullptr);

    static Format DetectFormat(const QString& fileName);

    int RowCount() const { return m_rows; }       // the last row holding a cell
    int ColumnCount() const { return m_columns; } // the last column holding a cell
    QString Name() const { return m_name; }       // the worksheet's name ("" for .csv)
    Format SourceFormat() const { return m_format; }

    const Cell& At(int row, int column) const;
    CellType Type(int row, int column) const { return At(row, column).type; }
    QString Text(int row, int column) const { return At(row, column).text; }
    bool IsEmpty(int row, int column) const { return At(row, column).type == CellType::Empty; }
    // A Number cell, or a text cell whose trimmed text is a plain decimal number; else nothing.
    std::optional<double> Number(int row, int column) const;
    // The same as money: decimal text is read exactly (no double on the way).
    std::optional<Currency> Money(int row, int column) const;

    // A cell as a figure of an import (a price, a quantity, an amount), read through the one reading
    // of typed numbers (platform/TypedNumber.h): a figure is taken as the cell holds it or not at
    // all, never as 0 or a nearby figure.
    struct Figure {
        enum class Kind {
            Empty,   // nothing in the cell
            Text,    // no figure: a word ("面议"), a date, TRUE/FALSE; the import's own rule decides
            Number,  // the figure, in `value`
            Refused, // a figure no field can hold (1e308, twenty digits, NaN, "1,5"), an error value,
                     // one the field's rule refuses, or a formula without its result (NoValue)
        } kind = Kind::Empty;
        Currency value;
        QString shown; // the cell as a message quotes it
        bool noValue = false; // refused as a formula without its result
    };
    // The figure through TypedNumber::Read with `rule` (an exact rule refuses a figure of more than
    // four decimals instead of rounding it: 1E-5 is no quantity of 0).
    Figure ReadFigure(int row, int column, const TypedNumber::Rule& rule = {}) const;
    // "第3行：零售价格[1e+308]不是有效的数值！": the message that fails a row for a refused figure (for a
    // formula without its result, NoValueRefusal).
    static QString FigureRefusal(int row, const QString& field, const Figure& figure);
    // "第3行：库存数量是没有计算结果的公式，……": the message that fails a row for a NoValue cell.
    static QString NoValueRefusal(int row, const QString& field);

    // Building (used by the readers and by tests).
    void Clear();
    void SetCell(int row, int column, const Cell& cell);
    void SetName(const QString& name) { m_name = name; }
    void SetSourceFormat(Format f) { m_format = f; }
    int CellCount() const { return int(m_cells.size()); }
    // A merged range of the file (corners in any order). FillMerged then makes the sheet read as the
    // spreadsheet shows it: every cell of a range holds the value of its top-left cell (or nothing
    // when that is empty). False with the limit's message when the ranges would pass the limits.
    void AddMerged(int row1, int column1, int row2, int column2);
    bool FillMerged(QString& error);

    // Largest sheet accepted: the limits of an .xlsx worksheet, and what an import can use, in
    // cells and in characters of text held, so that a crafted file cannot make a reader take
    // gigabytes of memory or minutes of time. The cells: a goods list of 100,000 rows of 20
    // columns with its header row (2,000,020 cells) passes, with room for a few more columns.
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;
    static constexpr int kMaxCells = 2'500'000;
    static constexpr qint64 kMaxTextChars = 64LL * 1024 * 1024;
    // The most characters one cell may hold: Excel's own limit. A longer cell (a number of millions
    // of digits in a crafted file) is refused before it is converted or quoted.
    static constexpr int kMaxCellChars = 32767;
    // True once the cells held pass any limit (the readers stop then).
    bool TooBig() const { return m_cells.size() > kMaxCells || m_textChars > kMaxTextChars || m_longCell != 0; }
    // The message for a sheet beyond the limits.
    static QString TooBigMessage();
    // The message for the limit this sheet passed: the cell that is too long, or TooBigMessage().
    QString LimitMessage() const;
    static QString CellTooLongMessage(int row, int column);
    // A cell's text as a message may quote it: at most `chars` characters, "…" marking the cut.
    static QString Excerpt(const QString& text, int chars = 30);

    // Text of a number as the imports want it: plain decimal notation, no exponent, no
    // trailing zeros ("6901234567890", "12.5", "-0.25").
    static QString NumberText(double value);

private:
    // False with a message naming the cell when a cell's text holds a NUL character (the
    // database cannot store one).
    bool refuseNul(QString& error) const;
    static quint64 key(int row, int column) { return (quint64(quint32(row)) << 20) | quint32(column); }

    struct Range {
        int row1, column1, row2, column2;
    };
    std::vector<Range> m_merged;
    QHash<quint64, Cell> m_cells;
    int m_rows = 0;
    int m_columns = 0;
    qint64 m_textChars = 0;
    quint64 m_longCell = 0; // key of the first cell set with more than kMaxCellChars characters
    QString m_name;
    Format m_format = Format::Unknown;
};
