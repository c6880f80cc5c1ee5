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
    enum Kind { Text, Number, Rk, Date, Blank } kind = Text;
    QString text;
    double number = 0;
};
QByteArray makeXls(const std::vector<XlsCell>& cells, const QString& sheetName = QStringLiteral("Sheet1"));

bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace fixtures
