#pragma once
// Importing counted quantities from a spreadsheet (.xlsx, .xls or .csv, read by our own reader)
// into the lines of a count sheet. The import only fills in counts; it never adds a line.
//
// Row 1 holds the headings (columns 1 to 30, up to the first empty one); data rows run from row 2
// to the first row whose code cell is empty after trimming, at most row 65535. A row whose goods
// (and, in batch mode, batch) is not on the sheet is skipped without a trace; a row in batch mode
// with an empty batch cell is skipped; an empty quantity cell counts 0; a quantity that is not a
// number, or below zero, fails that row (logged) and the import goes on.

#include "platform/sheet/Sheet.h"

#include <QString>
#include <QStringList>

namespace inventory {

class CountLinesModel;

inline constexpr int kCountImportColumns = 30;
inline constexpr int kCountImportLastRow = 65535;

// The headings of row 1.
QStringList CountImportHeadings(const Sheet& sheet);

struct CountImportColumns {
    int code = 0;      // 1-based column, 0 = none
    int quantity = 0;
    int batch = 0;
    bool batchMode = false;  // "导入有批号药品"
};
// "商品编码", "数量" and "批号" where the headings hold them.
CountImportColumns ProposeCountImportColumns(const QStringList& headings);

// The refusal of a column choice before the import starts ("" when it may start).
QString CountImportRefusal(const QString& wName, const CountImportColumns& columns);

struct CountImportResult {
    QStringList log;
    int imported = 0;
    int failed = 0;
};
// Fills in the counts (CountLinesModel::SetCount, so each line takes its book again).
CountImportResult ImportCounts(const Sheet& sheet, const CountImportColumns& columns, CountLinesModel& lines);

} // namespace inventory
