/*
 * Shows the operation log and lets an operator with the right delete it. The constructor describes
 * the columns and options, has the base class build the window, adds the filter row and runs the
 * first query. The overrides supply what is special to the log: the operator names, the query's
 * filter and the step after loading, which applies the filter row again to the new rows.
 */
#include "shell/settings/TF_Log.h"

#include "appkit/GridFilterRow.h"
#include "appkit/WaitCursor.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "shell/settings/SettingsRights.h"
#include "shell/settings/UseLogQuery.h"

#include <QComboBox>
#include <QVBoxLayout>

TF_Log::TF_Log(QWidget* parent) : ListWindow(QStringLiteral("F_Log"), QStringLiteral("查看日志"), parent)
{
    resize(760, 480);
    Grid->AddColumn(QStringLiteral("Date_Time"), QStringLiteral("操作时间"), 140, ColumnKind::Date)
        .FooterText(QStringLiteral("记录数："));
    Grid->AddColumn(QStringLiteral("U_Name"), QStringLiteral("操作员"), 90).FooterCount();
    Grid->AddColumn(QStringLiteral("Content"), QStringLiteral("操作内容"), 440);

    Options o;
    o.periodMenu = false;
    o.operators = true;
    o.allOperators = kAllOperators;
    o.toolbar = {
        {"ToolButton1", u"删除日志", Qt::Key_F2, [this] { ToolButton1Click(); }},
        {"ToolButton2", u"退出", Qt::Key_Escape, [this] { ToolButton2Click(); }},
    };
    o.status = QStringLiteral("  F2-删除日志 Esc-退出");
    o.exportName = QStringLiteral("操作日志.xlsx");
    Build(o);
    OperatorBox->setObjectName(QStringLiteral("AdvComboBox1"));

    // The filter row above the grid: typing narrows the loaded rows, column by column.
    FilterRow = new GridFilterRow(Grid, [this] { return &Query; }, [this] { ReloadGrid(); }, this);
    // Inserting at the grid's own index pushes the grid down: a grid at 2 moves to 3 and the
    // filter row takes 2.
    MainLayout->insertWidget(MainLayout->indexOf(Grid), FilterRow);

    // Runs last because AfterQuery uses FilterRow without a null test.
    RunQuery();
}

TF_Log::~TF_Log() = default;

// A failed read is reported here and gives an empty list, so the error does not reach the caller.
QStringList TF_Log::OperatorNames()
{
    try {
        return UseLogOperators();
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    return {};
}

void TF_Log::PrepareQuery(TMyADOQuery& query)
{
    ApplyUseLogFilter(query, {DateFrom(), DateTo(), Operator()});
}

void TF_Log::AfterQuery()
{
    FilterRow->Apply();
}

void TF_Log::ToolButton1Click()
{
    if (!SettingsRights::Check(SettingsRights::LogDelete, this)) return;
    if (!MsgBox::YesNo(QStringLiteral("是否要删除所有日志吗?"), QStringLiteral("系统提示"), this)) return;
    try {
        // Lives inside the try block, so it is destroyed before the handler opens its message box.
        WaitCursor wait;
        ClearUseLog();
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    RunQuery();
}

void TF_Log::ToolButton2Click()
{
    close();
}
