#pragma once
// "导入会员信息": the member import from a worksheet (.xlsx, .xls or .csv). Page "1" chooses the file
// and maps its columns to the fourteen member fields (proposed from the headers of row 1); "导入"
// imports row by row (MemberImport) and page "2" shows the log.

#include "platform/sheet/ExcelColumnMapping.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;

class TF_M_InputMerber_New : public QDialog {
    Q_OBJECT
public:
    explicit TF_M_InputMerber_New(QWidget* parent = nullptr);

    // Reads the worksheet and proposes the mapping; false (after telling the operator) when it
    // cannot be read.
    bool LoadFile(const QString& fileName);
    const ExcelColumnMapping& Mapping() const { return m_map; }

    QStackedWidget* PageControl1 = nullptr;
    QLineEdit* Edit1 = nullptr;          // the file
    QToolButton* SpeedButton1 = nullptr; // chooses the file
    QTableWidget* StringGrid1 = nullptr; // the mapping; the drop-downs are "Mapping<row>"
    QPushButton* Button1 = nullptr;      // 导入
    QPushButton* Button2 = nullptr;      // 退出
    QPlainTextEdit* Memo1 = nullptr;     // 导入信息
    QPushButton* Button3 = nullptr;      // 完成

public Q_SLOTS:
    void SpeedButton1Click();
    void Button1Click();

private:
    QWidget* buildMappingPage();
    QWidget* buildLogPage();
    void fillMapping();
    Sheet m_sheet;
    ExcelColumnMapping m_map;
};
