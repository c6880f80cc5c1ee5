#pragma once
// Small spreadsheet files built by the tests themselves: .xlsx archives from hand-written XML
// parts, and .xls workbooks (BIFF8 records in an OLE2 compound file).

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <variant>
#include <vector>

namespace fixtures {

// A zip archive holding the given parts (name, content), deflated.
QByteArray makeZip(const QList<QPair<QString, QByteArray>>& parts);

// The parts of a minimal workbook around one worksheet's <sheetData> content.
struct XlsxParts {
    QByteArray sheetData;                         // the inside of <sheetData>
    QByteArray sharedStrings;                     // the inside of <sst>, or empty for no shared-strings part
    QByteArray numFmts;                           // the inside of <numFmts>
    QByteArray cellXfs = R"(<xf numFmtId="0"/>)"; // the inside of <cellXfs>
    QByteArray afterSheetData;                    // after </sheetData>, such as <mergeCells>
    bool date1904 = false;
    QString sheetName = QStringLiteral("Sheet1");
};
QByteArray makeXlsx(const XlsxParts& parts);

// The workbook of makeXlsx written to `path`, its <sheetData> being `parts.sheetData`, then `body`
// `times` times, then `tail`: produced as the archive is written, so that a worksheet of hundreds
// of megabytes never lies in memory.
bool writeRepeatedXlsx(const QString& path, const XlsxParts& parts, const QByteArray& body, qint64 times,
                       const QByteArray& tail);

// An .xls workbook with one worksheet. Cells are (row, col) from 0.
struct XlsCell {
    int row = 0;
    int col = 0;
    // FormulaNumber / FormulaText: a formula whose cached result is `number` / `text`;
    // FormulaDate: a date-formatted formula of result `number`; Error: the error code `number`
    // (0x07 #DIV/0!, 0x24 #NUM!, ...).
    enum Kind { Text, Number, Rk, Date, Blank, FormulaNumber, FormulaText, FormulaDate, Error } kind = Text;
    QString text{}; // (a brace list of a figure leaves it out)
    double number = 0;
};
// A merged range (rows and columns from 0, both ends included).
struct XlsMerge {
    int row1 = 0, row2 = 0, col1 = 0, col2 = 0;
};
QByteArray makeXls(const std::vector<XlsCell>& cells, const QString& sheetName = QStringLiteral("Sheet1"),
                   const std::vector<XlsMerge>& merges = {});

bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace fixtures
