#include "members/cards/TF_ic.h"

#include "appkit/auth/CheckRight.h"
#include "core/cards/CardSettings.h"
#include "core/db/TMyADOQuery.h"
#include "members/DialogParts.h"
#include "platform/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_ic::TF_ic(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_ic"));
    setWindowTitle(QStringLiteral("会员IC卡设置"));
    CheckBox1 = new QCheckBox(QStringLiteral("启用IC卡"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("4442卡"), QStringLiteral("M1卡")});
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("USB")});
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    auto* note = new QLabel(QStringLiteral("4442读卡器的型号是：明华RD-EB；M1读卡器的型号是KRF-35。读卡快捷键为：F12"), this);
    note->setObjectName(QStringLiteral("Label4"));
    note->setWordWrap(true);
    Button1 = DialogButton(this, "Button1", QStringLiteral("保存"));
    Button2 = DialogButton(this, "Button2", QStringLiteral("退出"));
    connect(Button1, &QPushButton::clicked, this, &TF_ic::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TF_ic::ComboBox1Change);

    auto* form = new QFormLayout;
    form->addRow(CheckBox1);
    form->addRow(QStringLiteral("选择IC卡类型："), ComboBox1);
    form->addRow(QStringLiteral("读卡器端口："), ComboBox2);
    form->addRow(QStringLiteral("IC卡密码："), Edit1);
    form->addRow(Label5);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addStretch();
    layout->addLayout(RightAlignedRow({Button1, Button2}));
    FormShow();
}

void TF_ic::Embed()
{
    setWindowFlags(Qt::Widget);
    Button2->hide();
}

void TF_ic::FormShow()
{
    const cards::CardSettings s = cards::ReadCardSettings();
    CheckBox1->setChecked(s.enabled);
    // The hint follows a change of the kind only; opening shows the 4442 one.
    {
        const QSignalBlocker block(ComboBox1);
        ComboBox1->setCurrentIndex(s.kind == cards::CardM1 ? 1 : 0);
    }
    ComboBox2->setCurrentIndex(s.port >= 0 && s.port < ComboBox2->count() ? s.port : 0);
    Edit1->setText(s.password);
    Label5->setText(cards::InitialPasswordHint(cards::Card4442));
}

void TF_ic::ComboBox1Change()
{
    Label5->setText(cards::InitialPasswordHint(ComboBox1->currentIndex()));
}

void TF_ic::Button1Click()
{
    if (!CheckRight(Right::Setup_Parameters, this)) return;
    const bool enabled = CheckBox1->isChecked();
    const int kind = ComboBox1->currentIndex();
    const QString refusal = cards::CheckCardSettings(enabled, kind, Edit1->text());
    if (!refusal.isEmpty()) {
        MsgBox::Info(refusal, QStringLiteral("系统信息"), this);
        Edit1->setFocus();
        return;
    }
    QString error;
    try {
        if (!cards::SaveCardSettings(enabled, kind, ComboBox2->currentIndex(), Edit1->text(), &error)) {
            MsgBox::Error(error, QStringLiteral("保存失败"), this);
            return;
        }
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("保存失败"), this);
        return;
    }
    MsgBox::Info(QStringLiteral("保存完成！"), QStringLiteral("系统信息"), this);
}
