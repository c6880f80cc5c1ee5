#pragma once
// "导入商品信息": goods (and their opening stock in one warehouse) from the first worksheet of a
// file (.xlsx, .xls or .csv). Step one chooses the file, step two maps its columns to the goods
// fields (proposed from the headers of row 1) and, while the stock quantity is mapped, the
// warehouse; "导入" imports row by row with a progress bar, and the last page shows the log.
// Returns Accepted after an import ("完成"), so that the opener shows its goods list again.

#include "appkit/dialogs/SheetImportDialog.h"

class QComboBox;
class QLabel;
class QProgressBar;

class TF_M_Input_new : public TSheetImportDialog {
    Q_OBJECT
public:
    explicit TF_M_Input_new(QWidget* parent = nullptr);

    QLabel* Label3 = nullptr;       // "存放仓库："
    QComboBox* ComboBox1 = nullptr; // the warehouse, shown while the quantity is mapped
    QProgressBar* ProgressBar1 = nullptr;

protected:
    bool ReadyToImport() override;
    void Import(const Sheet& sheet, const ExcelColumnMapping& map, const LogLine& log) override;
    void MappingChanged() override;
};
