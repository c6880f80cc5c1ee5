#pragma once
// Writing one-sheet .xlsx files (grid exports) through libxlsxwriter.
//
//     XlsxWriter w(fileName);
//     XlsxWriter::CellStyle money;
//     money.numFormat = "0.00";
//     w.WriteNumber(1, 3, 12.5, w.AddFormat(money));
//     if (!w.Close(&error)) ...
//
// Rows and columns are numbered from 0 here, as libxlsxwriter does.

#include <QHash>
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class XlsxWriter {
public:
    struct CellStyle {
        bool bold = false;
        bool border = false;
        int align = 0;     // 0 general, 1 left, 2 centre, 3 right
        QString numFormat; // Excel number format, "" for General
        QString key() const;
    };
    using Format = lxw_format*;

    explicit XlsxWriter(const QString& fileName, const QString& sheetName = QStringLiteral("Sheet1"));
    ~XlsxWriter(); // closes the file when Close was not called
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    bool IsOpen() const { return m_book && m_sheet; }
    Format AddFormat(const CellStyle& style);

    void WriteText(int row, int col, const QString& text, Format f = nullptr);
    void WriteNumber(int row, int col, double value, Format f = nullptr);
    void WriteBool(int row, int col, bool value, Format f = nullptr);
    void WriteBlank(int row, int col, Format f = nullptr);
    void Merge(int firstRow, int firstCol, int lastRow, int lastCol, const QString& text, Format f = nullptr);
    void SetColumnWidth(int col, double characters);
    void FreezeRows(int rows);

    // Writes the file. False with a message when it cannot be written (or a write failed).
    bool Close(QString* error = nullptr);

private:
    void note(int rc);

    QString m_fileName;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    QHash<QString, Format> m_formats;
    int m_firstError = 0;
};
