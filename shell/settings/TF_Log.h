#pragma once
// "查看日志": the operation log by a range of days and an operator, with a filter row, and
// "删除日志" for operators with right 17 of U_Setup. Shown modally; the opener checks right 16.

#include "appkit/ListWindow.h"

class GridFilterRow;
class QToolButton;

class TF_Log : public ListWindow {
    Q_OBJECT
public:
    explicit TF_Log(QWidget* parent = nullptr);
    ~TF_Log() override;

    // The window's query under the name its callers know.
    TMyADOQuery& ADOQuery1 = Query;

public Q_SLOTS:
    void ToolButton1Click(); // 删除日志 (F2)
    void ToolButton2Click(); // 退出 (Esc)

protected:
    void PrepareQuery(TMyADOQuery& query) override;
    void AfterQuery() override;
    QStringList OperatorNames() override;

public:
    GridFilterRow* FilterRow = nullptr; // one edit above each column ("Filter_" + its field)
};
