#pragma once
// The dialogs of the stocktaking window: a new sheet built from the stock (TF_PdNew), a saved
// sheet opened (TF_OpenPD) and counts imported from a spreadsheet (TF_KcPd_in).

#include "core/db/DataSetModel.h"
#include "core/db/TMyADOQuery.h"
#include "inventory/CountImport.h"
#include "inventory/CountSheet.h"
#include "platform/sheet/Sheet.h"

#include <QDialog>
#include <QStringList>

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;

// "新增盘点单": the lines of a new sheet.
class TF_PdNew : public QDialog {
    Q_OBJECT
public:
    explicit TF_PdNew(QWidget* parent = nullptr);

    QComboBox* ComboBox1;       // 仓库名称
    QComboBox* ComboBox2;       // 药品类型
    QCheckBox* CheckBox1;       // 库存数量
    QComboBox* ComboBox3;       //   operator
    QDoubleSpinBox* SpinEdit1;  //   number
    QCheckBox* CheckBox2;       // 库存金额
    QComboBox* ComboBox4;
    QDoubleSpinBox* SpinEdit2;
    QRadioButton* RadioButton1;  // 盘点数量默认为0
    QRadioButton* RadioButton2;  // 盘点数量默认为库存数量
    QPushButton* Button2;        // 确定
    QPushButton* Button1;        // 取消

    // After 确定: the warehouse and the lines built.
    const QString& Warehouse() const { return m_wName; }
    const QList<inventory::CountLine>& Lines() const { return m_lines; }

    void Button2Click();

private:
    QStringList m_codes;  // Child_Num beside ComboBox2's entries
    QString m_wName;
    QList<inventory::CountLine> m_lines;
};

// "打开盘点单": the saved, still open sheets.
class TF_OpenPD : public QDialog {
    Q_OBJECT
public:
    explicit TF_OpenPD(QWidget* parent = nullptr);

    QComboBox* ComboBox1;    // 盘点仓库
    QComboBox* ComboBox2;    // 操作员
    QCheckBox* CheckBox1;    // 盘点时间
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QToolButton* MoreButton; // 更多查询
    DataGrid* DBGridEh1;
    QPushButton* Button1;    // 查询
    QPushButton* Button2;    // 删除
    QPushButton* Button3;    // 选中
    QPushButton* Button4;    // 退出

    void Query();
    void DeleteCurrent();
    void ChooseCurrent();
    // After 选中: the sheet chosen and its lines.
    const inventory::SavedSheet& Chosen() const { return m_chosen; }
    const QList<inventory::CountLine>& Lines() const { return m_lines; }

private:
    TMyADOQuery m_query;
    TDataSetModel* m_model;
    QList<inventory::SavedSheet> m_sheets;
    inventory::SavedSheet m_chosen;
    QList<inventory::CountLine> m_lines;
};

// "导入商品": counts from a spreadsheet into the sheet's lines.
class TF_KcPd_in : public QDialog {
    Q_OBJECT
public:
    TF_KcPd_in(inventory::CountLinesModel& lines, const QString& wName, QWidget* parent = nullptr);

    QStackedWidget* Pages;
    QComboBox* ComboBox1;      // 选择盘点仓库 (the sheet's, locked)
    QLineEdit* Edit1;          // the file
    QToolButton* FileButton;
    QComboBox* ComboBox2;      // 药品编码对应字段
    QComboBox* ComboBox3;      // 盘点数量对应字段
    QComboBox* ComboBox4;      // 药品批号对应字段
    QRadioButton* RadioButton1; // 导入无批号药品
    QRadioButton* RadioButton2; // 导入有批号药品
    QPushButton* Button1;      // 开始导入
    QPushButton* Button2;      // 退出(Esc)
    QPlainTextEdit* Memo1;     // the log
    QPushButton* Button3;      // 退出(Esc) of the log page

    // Opens the file (the file button's choice); false after the error box.
    bool OpenFile(const QString& fileName);
    void StartImport();
    const inventory::CountImportResult& Result() const { return m_result; }

private:
    void UpdateChoosers();

    inventory::CountLinesModel& m_lines;
    Sheet m_sheet;
    inventory::CountImportResult m_result;
};
