#pragma once
// The import of records from a worksheet (.xlsx, .xls or .csv): step one chooses the file, step two
// maps its columns to the record's fields (proposed from the headers of row 1), "导入" imports row
// by row and the second page shows the log; "完成" closes it with Accepted.
//
// A subclass names the fields and the one that must be mapped, runs the import (Import), and may
// add to the mapping box (MappingLayout) or the button row (ButtonLayout).

#include "platform/sheet/ExcelColumnMapping.h"

#include <QDialog>
#include <functional>

class QBoxLayout;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;

class TSheetImportDialog : public QDialog {
    Q_OBJECT
public:
    // Reads the worksheet and proposes the mapping; false (after telling the operator) when it
    // cannot be read.
    bool LoadFile(const QString& fileName);
    const ExcelColumnMapping& Mapping() const { return m_map; }

    QStackedWidget* PageControl1 = nullptr;
    QLineEdit* Edit1 = nullptr;          // the file
    QToolButton* SpeedButton1 = nullptr; // chooses the file
    QTableWidget* StringGrid1 = nullptr; // the mapping; the drop-downs are "Mapping<row>"
    QPushButton* Button1 = nullptr;      // "导入"
    QPushButton* Button2 = nullptr;      // "退出"
    QPlainTextEdit* Memo1 = nullptr;     // "导入信息"
    QPushButton* Button3 = nullptr;      // "完成"

public Q_SLOTS:
    void SpeedButton1Click();
    void Button1Click();

protected:
    // keyField: the field that must be mapped before "导入" ("请选<keyField>对应字段！" otherwise).
    TSheetImportDialog(const QString& formName, const QString& title, const QStringList& fields,
                       const QString& keyField, QWidget* parent = nullptr);

    // After the key check, before the import: false stops (the subclass has told the operator).
    virtual bool ReadyToImport() { return true; }
    // The import of the rows; each log line goes to `log` (shown at once).
    using LogLine = std::function<void(const QString&)>;
    virtual void Import(const Sheet& sheet, const ExcelColumnMapping& map, const LogLine& log) = 0;
    // After the import ran, whether or not it failed.
    virtual void Imported() {}
    // After the mapping of a row changed or was proposed anew.
    virtual void MappingChanged() {}

    QGroupBox* MappingBox = nullptr;
    QBoxLayout* MappingLayout = nullptr; // the mapping grid, then what a subclass adds
    QBoxLayout* ButtonLayout = nullptr;  // the row of "导入" and "退出"

private:
    void FillMapping();
    QString m_keyField;
    Sheet m_sheet;
    ExcelColumnMapping m_map;
};
