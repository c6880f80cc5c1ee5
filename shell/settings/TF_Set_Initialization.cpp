/*
 * Lets the operator pick one of four ways of emptying the account set and carries it out. The
 * checked radio button becomes a number, and MakeInitOption turns it and the two dates into an
 * option object that supplies the question and does the work in Run. Button1Click keeps a fixed
 * order: confirm, ask the work windows, run, reload, close the windows, announce the change. Up to
 * Run each step can still stop the operation; once Run has returned, the data is gone.
 */
#include "shell/settings/TF_Set_Initialization.h"

#include "core/db/TMyADOQuery.h"
#include "core/dm/DataChange.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DateEdit.h"
#include "shell/settings/SettingsHooks.h"
#include "shell/settings/SystemInitialization.h"
#include "appkit/WaitCursor.h"
#include "appkit/WorkWindow.h"

#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TF_Set_Initialization::TF_Set_Initialization(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_Initialization"));
    setWindowTitle(QStringLiteral("系统初始化"));
    setModal(true);

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    // The option object is made for its caption and dropped at once. It gets null dates here, and
    // its pointer is used without a test, so the number must be within 1..4.
    auto radio = [group](const char* name, int option) {
        auto* r = new QRadioButton(MakeInitOption(option)->Caption(), group);
        r->setObjectName(QLatin1String(name));
        return r;
    };
    RadioButton1 = radio("RadioButton1", 1);
    RadioButton2 = radio("RadioButton2", 2);
    RadioButton3 = radio("RadioButton3", 3);
    RadioButton4 = radio("RadioButton4", 4);
    RadioButton1->setChecked(true);

    // Both pickers start at today, so option 4 with untouched dates covers the current day.
    DateTimePicker1 = new DateEdit(QDate::currentDate(), group);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker2 = new DateEdit(QDate::currentDate(), group);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    DateTimePicker2->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker2->setCalendarPopup(true);

    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(RadioButton1);
    groupLayout->addWidget(RadioButton2);
    groupLayout->addWidget(RadioButton3);
    groupLayout->addWidget(RadioButton4);
    auto* range = new QHBoxLayout;
    auto* l1 = new QLabel(QStringLiteral("营业时间"), group);
    l1->setObjectName(QStringLiteral("Label1"));
    auto* l2 = new QLabel(QStringLiteral("至"), group);
    l2->setObjectName(QStringLiteral("Label2"));
    range->addSpacing(20);
    range->addWidget(l1);
    range->addWidget(DateTimePicker1);
    range->addWidget(l2);
    range->addWidget(DateTimePicker2);
    range->addStretch();
    groupLayout->addLayout(range);

    Label3 = new QLabel(QStringLiteral("初始化数据库之前请先备份数据库"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setStyleSheet(QStringLiteral("color: red;"));

    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Push buttons in a QDialog are auto-default, and Enter would press one. With that off on both
    // buttons, Enter in a date box cannot start the operation.
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("退出"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label3);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    // A change of choice emits toggled twice, from the button going off and from the one going on.
    // RadioClick reads the button's state, so the repeated call does no harm.
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4})
        connect(r, &QRadioButton::toggled, this, &TF_Set_Initialization::RadioClick);
    connect(Button1, &QPushButton::clicked, this, &TF_Set_Initialization::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TF_Set_Initialization::Button2Click);
    // RadioButton1 was checked before the connections were made, so no signal has reached
    // RadioClick yet; this call disables the pickers at the start.
    RadioClick();
}

// Option 1 is the fallback and needs no test: its button is checked at the start, and radio
// buttons of one parent exclude each other.
int TF_Set_Initialization::SelectedOption() const
{
    if (RadioButton2->isChecked()) return 2;
    if (RadioButton3->isChecked()) return 3;
    if (RadioButton4->isChecked()) return 4;
    return 1;
}

void TF_Set_Initialization::RadioClick()
{
    const bool range = RadioButton4->isChecked();
    DateTimePicker1->setEnabled(range);
    DateTimePicker2->setEnabled(range);
}

void TF_Set_Initialization::Button1Click()
{
    // The dates are passed for any choice; a disabled picker still holds one. TInitDateRange is
    // the class that keeps them.
    const auto option = MakeInitOption(SelectedOption(), DateTimePicker1->date(), DateTimePicker2->date());
    // One click must not wipe the shop's data: say what goes, No by default.
    if (!MsgBox::YesNo(option->Question(), QStringLiteral("系统提示"), this)) return;
    // The open work windows show the data that goes: one holding unsaved work keeps it.
    if (!AskWorkWindowsToClose()) return;
    WaitCursor wait;
    try {
        option->Run();
    } catch (const EDatabaseError& e) {
        // Run has rolled back by now. The work windows are closed further down, so after an error
        // they and this dialog remain open.
        wait.Restore();
        MsgBox::Info(e.Message(), QStringLiteral("保存失败"), this);
        return;
    }
    // True for TInitKeepAdmin alone; the other three leave the warehouses in place, so the
    // operator's list needs no reload.
    if (option->ClearsMasterData()) {
        // The data is already committed; a failed reload must not report the option as failed.
        try {
            SettingsHooks::ReloadUserWareFromTables();
        } catch (const EDatabaseError&) {
        }
    }
    CloseWorkWindows();
    AnnounceDataChange(DataKind::AccountSet);
    wait.Restore();
    MsgBox::Info(QStringLiteral("初始化数据库完成，请重新启动软件，以免数据出错！"), QStringLiteral("系统信息"), this);
    accept();
}

void TF_Set_Initialization::Button2Click()
{
    reject();
}
