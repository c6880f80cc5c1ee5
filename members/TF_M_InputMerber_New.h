#pragma once
// "导入会员信息": the member import from a worksheet (.xlsx, .xls or .csv). Page "1" chooses the file
// and maps its columns to the fourteen member fields (proposed from the headers of row 1); "导入"
// imports row by row (MemberImport) and page "2" shows the log.

#include "appkit/dialogs/SheetImportDialog.h"

class TF_M_InputMerber_New : public TSheetImportDialog {
    Q_OBJECT
public:
    explicit TF_M_InputMerber_New(QWidget* parent = nullptr);

protected:
    void Import(const Sheet& sheet, const ExcelColumnMapping& map, const LogLine& log) override;
    void Imported() override;
};
