/*
 * Edits the card reader settings in a dialog that can also sit inside another window. The
 * constructor builds and wires the controls, then FormShow fills them from the stored settings.
 * Changing the kind swaps only the hint; nothing is stored until SaveClick has tested the right
 * and checked the entries, and the dialog stays open after a save.
 */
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
    EnabledBox = new QCheckBox(QStringLiteral("启用IC卡"), this);
    EnabledBox->setObjectName(QStringLiteral("ICEnabled"));
    KindBox = new QComboBox(this);
    KindBox->setObjectName(QStringLiteral("ICKind"));
    // The position in the list is the kind handed to the check, the hint and the save, and the
    // port is saved by position too. Reordering either list would change what stored settings
    // mean.
    KindBox->addItems({QStringLiteral("4442卡"), QStringLiteral("M1卡")});
    PortBox = new QComboBox(this);
    PortBox->setObjectName(QStringLiteral("ICPort"));
    PortBox->addItems({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("USB")});
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setObjectName(QStringLiteral("ICPassword"));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    HintLabel = new QLabel(this);
    HintLabel->setObjectName(QStringLiteral("ICHint"));
    auto* note = new QLabel(QStringLiteral("4442读卡器的型号是：明华RD-EB；M1读卡器的型号是KRF-35。读卡快捷键为：F12"), this);
    note->setObjectName(QStringLiteral("ICNote"));
    note->setWordWrap(true);
    SaveButton = DialogButton(this, "ICSave", QStringLiteral("保存"));
    ExitButton = DialogButton(this, "ICExit", QStringLiteral("退出"));
    connect(SaveButton, &QPushButton::clicked, this, &TF_ic::SaveClick);
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(KindBox, &QComboBox::currentIndexChanged, this, &TF_ic::KindChange);

    auto* form = new QFormLayout;
    form->addRow(EnabledBox);
    form->addRow(QStringLiteral("选择IC卡类型："), KindBox);
    form->addRow(QStringLiteral("读卡器端口："), PortBox);
    form->addRow(QStringLiteral("IC卡密码："), PasswordEdit);
    form->addRow(HintLabel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addStretch();
    layout->addLayout(RightAlignedRow({SaveButton, ExitButton}));
    // Must come last, since it writes to the boxes and the hint label made above.
    FormShow();
}

void TF_ic::Embed()
{
    // Clears the window flags QDialog sets, so it behaves as a plain child. Qt hides a widget
    // whose flags change this way, so the host has to show it afterwards.
    setWindowFlags(Qt::Widget);
    ExitButton->hide();
}

void TF_ic::FormShow()
{
    const cards::CardSettings s = cards::ReadCardSettings();
    EnabledBox->setChecked(s.enabled);
    // The hint follows a change of the kind only; opening shows the 4442 one.
    {
        const QSignalBlocker block(KindBox);
        KindBox->setCurrentIndex(s.kind == cards::CardM1 ? 1 : 0);
    }
    // A stored port outside the list falls back to the first entry: with four items, 3 selects
    // USB, while 4 or -1 selects COM1.
    PortBox->setCurrentIndex(s.port >= 0 && s.port < PortBox->count() ? s.port : 0);
    PasswordEdit->setText(s.password);
    HintLabel->setText(cards::InitialPasswordHint(cards::Card4442));
}

void TF_ic::KindChange()
{
    HintLabel->setText(cards::InitialPasswordHint(KindBox->currentIndex()));
}

void TF_ic::SaveClick()
{
    if (!CheckRight(Right::Setup_Parameters, this)) return;
    const bool enabled = EnabledBox->isChecked();
    const int kind = KindBox->currentIndex();
    const QString refusal = cards::CheckCardSettings(enabled, kind, PasswordEdit->text());
    // An empty text means the entries were accepted; otherwise it is the reason to show, and
    // nothing has been written yet.
    if (!refusal.isEmpty()) {
        MsgBox::Info(refusal, QStringLiteral("系统信息"), this);
        PasswordEdit->setFocus();
        return;
    }
    // A save can fail in two ways, by returning false with a text in error or by a database
    // exception. Both end under the same title and leave the entries as typed.
    QString error;
    try {
        if (!cards::SaveCardSettings(enabled, kind, PortBox->currentIndex(), PasswordEdit->text(), &error)) {
            MsgBox::Error(error, QStringLiteral("保存失败"), this);
            return;
        }
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("保存失败"), this);
        return;
    }
    MsgBox::Info(QStringLiteral("保存完成！"), QStringLiteral("系统信息"), this);
}
