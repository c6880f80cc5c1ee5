#pragma once
// "导入客户信息": the customer import from a worksheet (.xlsx, .xls or .csv). Step one chooses the
// file, step two maps its columns to the customer fields (proposed from the headers of row 1),
// "导入" imports row by row and the last page shows the log.

#include "appkit/dialogs/SheetImportDialog.h"

class TF_InputCustomer : public TSheetImportDialog {
    Q_OBJECT
public:
    explicit TF_InputCustomer(QWidget* parent = nullptr);

protected:
    void Import(const Sheet& sheet, const ExcelColumnMapping& map, const LogLine& log) override;
};
