#pragma once
// "选择员工": the employee picker of the document windows. The caller makes it, runs its query
// once (RunQuery, empty search text), shows it modally and on OK reads the chosen employee from
// the current row of Query (PersonnelName(), PersonnelId() or any PersonnelBasic column).
//
// The search edit (F2) runs the query on Enter, chooses the current row on Space and moves it on
// Up and Down; "查询" F3, "选中" F4 (double click, Enter in the grid), "新增" F5 and "修改" F6 open
// the employee dialog by class name, "退出" Esc.

#include "appkit/ButtonRow.h"
#include "core/db/TMyADOQuery.h"

#include <QDialog>

class DataGrid;
class QLabel;
class QLineEdit;
class TDataSetModel;

class TF_SelectYG : public QDialog {
    Q_OBJECT
public:
    explicit TF_SelectYG(QWidget* parent = nullptr);
    ~TF_SelectYG() override;

    // Employees in use; with a search text only those whose code, name or short code holds it.
    // False (after the message) on a database error.
    bool RunQuery();
    // Closes with OK when the list is not empty; the current row is the chosen employee.
    void Choose();
    void AddClick();
    void ModifyClick();

    QString PersonnelId() const;
    QString PersonnelName() const;

    TMyADOQuery Query;
    QLineEdit* Edit1 = nullptr; // "员工编号或名称："
    DataGrid* Grid = nullptr;
    QLabel* StatusBar1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncCurrentRow();
    void goToCode(const QString& code);
    TDataSetModel* m_model = nullptr;
    ButtonRow m_buttons;
};
