#pragma once
// "导入商品信息": goods (and their opening stock in one warehouse) from the first worksheet of a
// file (.xlsx, .xls or .csv). Step one chooses the file, step two maps its columns to the goods
// fields (proposed from the headers of row 1) and, while the stock quantity is mapped, the
// warehouse; "导入" imports row by row with a progress bar, and the last page shows the log.
// Returns Accepted after an import ("完成"), so that the opener shows its goods list again.

#include "platform/sheet/ExcelColumnMapping.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;

class TF_M_Input_new : public QDialog {
    Q_OBJECT
public:
    explicit TF_M_Input_new(QWidget* parent = nullptr);

    // Reads the worksheet and proposes the mapping; false (after telling the operator) when it
    // cannot be read.
    bool LoadFile(const QString& fileName);
    const ExcelColumnMapping& Mapping() const { return m_map; }

    QStackedWidget* PageControl1 = nullptr;
    QLineEdit* Edit1 = nullptr;          // the file
    QToolButton* SpeedButton1 = nullptr; // chooses the file
    QTableWidget* StringGrid1 = nullptr; // the mapping; the drop-downs are "Mapping<row>"
    QLabel* Label3 = nullptr;            // "存放仓库："
    QComboBox* ComboBox1 = nullptr;      // the warehouse, shown while the quantity is mapped
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button1 = nullptr;      // "导入"
    QPushButton* Button2 = nullptr;      // "退出"
    QPlainTextEdit* Memo1 = nullptr;     // "导入信息"
    QPushButton* Button3 = nullptr;      // "完成"

public Q_SLOTS:
    void SpeedButton1Click();
    void Button1Click();

private:
    void ShowMapping();
    void ShowWarehouse();
    Sheet m_sheet;
    ExcelColumnMapping m_map;
};
