#pragma once
// "导入手机号" from a spreadsheet (.xls, .xlsx): the first worksheet's column n (Edit1, "选择的EXCEL文件中第"
// n "列为要导入的手机号", default 1) from row 1 down to the first empty cell. Changing the column reads
// the sheet again.

#include "members/sms/NumberImportDialog.h"
#include "platform/sheet/Sheet.h"

#include <optional>

class QLineEdit;

class TF_SMS_Excel : public NumberImportDialog {
    Q_OBJECT
public:
    explicit TF_SMS_Excel(QWidget* parent = nullptr);

    // Opens a file as "选择文件" does; false (with the message shown) when it cannot be read.
    bool LoadFile(const QString& fileName);

    QLineEdit* Edit1; // the column number

    // "确定": refused on the column box unless it holds a column (a whole number from 1 to 16384),
    // so that the list taken is the one of the column shown.
    void accept() override;

protected:
    void ChooseFile() override;

private:
    // Insert_SMS: the column into the list (nothing when the column box holds no column).
    void ReadColumn();
    // The column in the box; nothing when it holds none.
    std::optional<int> Column() const;
    Sheet m_sheet;
    bool m_loaded = false;
};
