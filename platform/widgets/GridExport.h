#pragma once
// A grid written to an .xlsx file: the titles (two rows when the grid has two-level titles),
// the shown columns in the order shown, every row in the order shown, numbers as numbers
// (money exact, formatted with the column's decimals), check boxes as TRUE/FALSE, dates and
// text as text, then the footer row.

#include <QString>

class DataGrid;
class QWidget;

// False with a message in *error when the file cannot be written.
bool ExportGridToXlsx(const DataGrid* grid, const QString& fileName, QString* error = nullptr);

// The export command of a list window: nothing on an empty grid; otherwise asks for a file
// name (".xlsx" is added when missing), writes the file and reports doneMessage (empty:
// "导出完成！"). True when a file was written.
bool ExportGridWithDialog(DataGrid* grid, QWidget* parent = nullptr, const QString& suggestedName = {},
                          const QString& doneMessage = {});
