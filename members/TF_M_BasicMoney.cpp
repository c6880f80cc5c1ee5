/*
 * Asks what the shop really received for a new member's opening deposit and into which account.
 * The constructor fills the dialog from the member as typed and proposes the full stored value as
 * the amount received. Button1Click reads and checks the entries and closes with OK; the caller
 * then fetches them through Deposit. No deposit is written here, only the chosen account is
 * remembered in the ini file.
 */
#include "members/TF_M_BasicMoney.h"

#include "appkit/staff/RegisteredEditor.h"
#include "core/db/TMyADOQuery.h"
#include "members/DialogParts.h"
#include "members/EnterChain.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/MsgBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The remembered account is found again by this section and key; if either changes, the choice
// made earlier is no longer found.
const QString kBasicMoneySection = QStringLiteral("F_M_BasicMoney");
const QString kBasicMoneyKind = QStringLiteral("AdvComboBox1");

} // namespace

TF_M_BasicMoney::TF_M_BasicMoney(const MemberInput& m, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_M_BasicMoney"));
    setWindowTitle(QStringLiteral("收费确认"));
    const QString stored = m.storedValue.ToString(2);
    Label1 = new QLabel(QStringLiteral("会员编号：%1\n会员姓名：%2\n会员类型：%3\n存入金额：%4元")
                            .arg(m.id.trimmed(), m.name, m.type, stored),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    GroupBox1 = new QGroupBox(QStringLiteral("实际存入") + stored + QStringLiteral("元，请输入实收金额和收款账户"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Edit1 = new QLineEdit(stored, GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The pattern stops a third decimal but lets an empty field, "-" and "-5" through, so the
    // amount still has to be read and checked on "确定".
    Edit1->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^-?[0-9]*(\\.[0-9]{0,2})?$")), Edit1));
    AdvComboBox1 = new QComboBox(GroupBox1);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    try {
        // A database error is shown and the dialog still opens, with no accounts to choose from.
        AdvComboBox1->addItems(MemberStore::AccountNames());
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    const int remembered = AdvComboBox1->findText(IniFile(AppHome::SysSetupFile()).ReadString(kBasicMoneySection, kBasicMoneyKind, QString()));
    // findText gives -1 when the remembered account is not in the list; the first account is taken
    // then, or none if the list is empty.
    AdvComboBox1->setCurrentIndex(remembered >= 0 ? remembered : (AdvComboBox1->count() ? 0 : -1));
    // Connected after the starting choice is made, so falling back to the first account does not
    // overwrite the remembered one. Later changes are stored at once, even if the dialog is then
    // cancelled.
    connect(AdvComboBox1, &QComboBox::currentTextChanged, this, [](const QString& name) {
        if (!name.isEmpty()) IniFile(AppHome::SysSetupFile()).WriteString(kBasicMoneySection, kBasicMoneyKind, name);
    });
    SpeedButton1 = new QToolButton(GroupBox1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_M_BasicMoney::SpeedButton1Click);

    auto* account = new QHBoxLayout;
    account->addWidget(AdvComboBox1, 1);
    account->addWidget(SpeedButton1);
    auto* form = new QFormLayout(GroupBox1);
    form->addRow(QStringLiteral("实收金额："), Edit1);
    form->addRow(QStringLiteral("收款账户："), account);

    Button1 = DialogButton(this, "Button1", QStringLiteral("确定"));
    Button2 = DialogButton(this, "Button2", QStringLiteral("退出"));
    connect(Button1, &QPushButton::clicked, this, &TF_M_BasicMoney::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(GroupBox1);
    layout->addLayout(RightAlignedRow({Button1, Button2}));

    auto* chain = new EnterChain(this);
    chain->SetOrder({Edit1, AdvComboBox1, Button1});
    chain->OnEnter(Button1, [this] { Button1Click(); });
    Edit1->setFocus();
    Edit1->selectAll();
}

OpeningDeposit TF_M_BasicMoney::Deposit() const
{
    // The amount is the one last read by Button1Click, while the account is the current selection,
    // so the pair belongs together only after OK.
    return {m_received, AdvComboBox1->currentText()};
}

void TF_M_BasicMoney::Button1Click()
{
    // Has to come first, because Deposit() below takes the amount from m_received.
    if (!TypedAmount(this, Edit1, &m_received)) return;
    if (const auto refusal = MemberStore::ValidateDeposit(Deposit())) {
        // The refusal is only a text, so the field to focus is worked out here: the account when
        // none is chosen, otherwise the amount.
        MsgBox::Info(*refusal, QStringLiteral("系统信息"), this);
        (AdvComboBox1->currentText().isEmpty() ? static_cast<QWidget*>(AdvComboBox1) : Edit1)->setFocus();
        return;
    }
    accept();
}

void TF_M_BasicMoney::SpeedButton1Click()
{
    const auto added = RunRegisteredEditor(QStringLiteral("TF_Set_SettlementAdd"), this);
    if (!added) return;
    // The list is not editable, so setCurrentText selects only a name already in it; a new account
    // must be added first.
    if (AdvComboBox1->findText(added->code) < 0) AdvComboBox1->addItem(added->code);
    AdvComboBox1->setCurrentText(added->code);
}
