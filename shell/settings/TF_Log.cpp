#include "shell/settings/TF_Log.h"

#include "appkit/WaitCursor.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "shell/settings/SettingsRights.h"
#include "shell/settings/UseLogQuery.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
const char* const kFields[] = {"Date_Time", "U_Name", "Content"};
}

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

    // The filter row under the criteria: one edit per column, matching rows that contain the text.
    auto* filterRow = new QHBoxLayout;
    filterRow->setSpacing(0);
    for (int i = 0; i < 3; ++i) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("FilterEdit%1").arg(i + 1));
        e->setPlaceholderText(QStringLiteral("过滤"));
        e->setClearButtonEnabled(true);
        connect(e, &QLineEdit::textChanged, this, &TF_Log::applyFilterRow);
        m_filterEdits.append(e);
        if (i < 2) e->setFixedWidth(i == 0 ? 140 : 90); // under the grid's first two columns
        filterRow->addWidget(e, i == 2 ? 1 : 0);
    }
    MainLayout->insertLayout(MainLayout->indexOf(Grid), filterRow);

    RunQuery();
}

TF_Log::~TF_Log() = default;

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
    applyFilterRow();
}

void TF_Log::Button1Click()
{
    RunQuery();
}

void TF_Log::applyFilterRow()
{
    if (!Query.Active()) {
        ReloadGrid();
        return;
    }
    QStringList texts;
    bool any = false;
    for (QLineEdit* e : m_filterEdits) {
        texts.append(e->text().trimmed());
        any = any || !texts.last().isEmpty();
    }
    if (any) {
        Query.SetFilter([texts](const TMyADOQuery& q) {
            for (int i = 0; i < texts.size(); ++i) {
                if (texts[i].isEmpty()) continue;
                if (!q.FieldByName(kFields[i]).AsString().contains(texts[i], Qt::CaseInsensitive)) return false;
            }
            return true;
        });
        Query.SetFiltered(true);
    } else {
        Query.SetFiltered(false);
    }
    ReloadGrid();
}

void TF_Log::ToolButton1Click()
{
    if (!SettingsRights::Check(SettingsRights::LogDelete, this)) return;
    if (!MsgBox::YesNo(QStringLiteral("是否要删除所有日志吗?"), QStringLiteral("系统提示"), this)) return;
    try {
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
