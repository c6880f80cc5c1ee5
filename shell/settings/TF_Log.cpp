#include "shell/settings/TF_Log.h"

#include "core/db/DataSetModel.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/GridExport.h"
#include "shell/settings/SettingsRights.h"
#include "shell/settings/UseLogQuery.h"
#include "appkit/WaitCursor.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const char* const kFields[] = {"Date_Time", "U_Name", "Content"};
}

TF_Log::TF_Log(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Log"));
    setWindowTitle(QStringLiteral("查看日志"));
    setModal(true);
    resize(760, 480);

    ToolButton1 = new QToolButton(this);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setText(QStringLiteral("删除日志"));
    ToolButton1->setToolTip(QStringLiteral("快捷键是：F2"));
    ToolButton2 = new QToolButton(this);
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    ToolButton2->setText(QStringLiteral("退出"));
    ToolButton2->setToolTip(QStringLiteral("快捷键是：Esc"));
    auto* toolBar = new QHBoxLayout;
    toolBar->addWidget(ToolButton1);
    toolBar->addWidget(ToolButton2);
    toolBar->addStretch();

    DateTimePicker1 = new QDateEdit(QDate::currentDate(), this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker2 = new QDateEdit(QDate::currentDate(), this);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    DateTimePicker2->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker2->setCalendarPopup(true);
    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    AdvComboBox1->setMinimumWidth(120);
    Button1 = new QPushButton(QStringLiteral("查询"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    auto* filterBar = new QHBoxLayout;
    filterBar->addWidget(new QLabel(QStringLiteral("查询时间："), this));
    filterBar->addWidget(DateTimePicker1);
    filterBar->addWidget(new QLabel(QStringLiteral("至"), this));
    filterBar->addWidget(DateTimePicker2);
    filterBar->addWidget(new QLabel(QStringLiteral("操作员："), this));
    filterBar->addWidget(AdvComboBox1);
    filterBar->addWidget(Button1);
    filterBar->addStretch();

    // The filter row: one edit per column, matching rows that contain the text.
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

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->AddColumn(QStringLiteral("Date_Time"), QStringLiteral("操作时间"), 140, ColumnKind::Date)
        .FooterText(QStringLiteral("记录数："));
    DBGridEh1->AddColumn(QStringLiteral("U_Name"), QStringLiteral("操作员"), 90).FooterCount();
    DBGridEh1->AddColumn(QStringLiteral("Content"), QStringLiteral("操作内容"), 440);
    DBGridEh1->SetReadOnly(true);
    m_model = new TDataSetModel(&ADOQuery1, this);
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        QAction* exp = menu.addAction(QStringLiteral("导出到Excel"));
        if (menu.exec(DBGridEh1->mapToGlobal(pos)) == exp) ExportClick();
    });
    DBGridEh1->View()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1->View(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        QAction* exp = menu.addAction(QStringLiteral("导出到Excel"));
        if (menu.exec(DBGridEh1->View()->viewport()->mapToGlobal(pos)) == exp) ExportClick();
    });

    StatusBar1 = new QLabel(QStringLiteral("  F2-删除日志 Esc-退出"), this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolBar);
    layout->addLayout(filterBar);
    layout->addLayout(filterRow);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(StatusBar1);

    connect(ToolButton1, &QToolButton::clicked, this, &TF_Log::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &TF_Log::ToolButton2Click);
    connect(Button1, &QPushButton::clicked, this, &TF_Log::Button1Click);
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    f2->setContext(Qt::WindowShortcut);
    connect(f2, &QShortcut::activated, ToolButton1, &QToolButton::click);

    fillOperators();
    DBGridEh1->SetDataModel(m_model);
    Button1Click();
}

TF_Log::~TF_Log() = default;

void TF_Log::fillOperators()
{
    AdvComboBox1->clear();
    AdvComboBox1->addItem(kAllOperators);
    try {
        AdvComboBox1->addItems(UseLogOperators());
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    AdvComboBox1->setCurrentIndex(0);
}

void TF_Log::Button1Click()
{
    UseLogFilter filter;
    filter.from = DateTimePicker1->date();
    filter.to = DateTimePicker2->date();
    // The first item is "every operator", whatever an operator may be called.
    if (AdvComboBox1->currentIndex() > 0) filter.oper = AdvComboBox1->currentText();
    WaitCursor wait;
    try {
        ApplyUseLogFilter(ADOQuery1, filter);
        ADOQuery1.Open();
    } catch (const EDatabaseError& e) {
        ADOQuery1.Close();
        m_model->Reload();
        wait.Restore();
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    applyFilterRow();
}

void TF_Log::applyFilterRow()
{
    if (!ADOQuery1.Active()) {
        m_model->Reload();
        return;
    }
    QStringList texts;
    bool any = false;
    for (QLineEdit* e : m_filterEdits) {
        texts.append(e->text().trimmed());
        any = any || !texts.last().isEmpty();
    }
    if (any) {
        ADOQuery1.SetFilter([texts](const TMyADOQuery& q) {
            for (int i = 0; i < texts.size(); ++i) {
                if (texts[i].isEmpty()) continue;
                if (!q.FieldByName(kFields[i]).AsString().contains(texts[i], Qt::CaseInsensitive)) return false;
            }
            return true;
        });
        ADOQuery1.SetFiltered(true);
    } else {
        ADOQuery1.SetFiltered(false);
    }
    m_model->Reload();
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
    Button1Click();
}

void TF_Log::ToolButton2Click()
{
    reject();
}

void TF_Log::ExportClick()
{
    ExportGridWithDialog(DBGridEh1, this, QStringLiteral("操作日志.xlsx"));
}

void TF_Log::done(int result)
{
    ADOQuery1.Close();
    m_model->Reload();
    QDialog::done(result);
}
