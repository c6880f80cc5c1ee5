#pragma once
// "查看日志": the operation log by a range of days and an operator, with a filter row, and
// "删除日志" for operators with right 17 of U_Setup. Modal; the opener checks right 16.

#include "core/db/TMyADOQuery.h"

#include <QDialog>
#include <QList>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDataSetModel;

class TF_Log : public QDialog {
    Q_OBJECT
public:
    explicit TF_Log(QWidget* parent = nullptr);
    ~TF_Log() override;

    TMyADOQuery ADOQuery1;

public Q_SLOTS:
    void Button1Click();     // 查询
    void ToolButton1Click(); // 删除日志 (F2)
    void ToolButton2Click(); // 退出 (Esc)
    void ExportClick();      // grid menu: export to .xlsx

protected:
    void done(int result) override;

private:
    void applyFilterRow();
    void fillOperators();

    QToolButton* ToolButton1 = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* AdvComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QList<QLineEdit*> m_filterEdits; // FilterEdit1..3, one per column
    DataGrid* DBGridEh1 = nullptr;
    TDataSetModel* m_model = nullptr;
    QLabel* StatusBar1 = nullptr;
};
