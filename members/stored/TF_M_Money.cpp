/*
 * Lets the operator enter one top-up or withdrawal for a member and passes it to StoredValue::Run.
 * SetMember fills the member's part of m_in, and Button1Click adds account, amounts, remark and
 * print choice once they have passed the checks and been confirmed. While typing, eventFilter
 * screens the keys of the two amount boxes, leaving Edit1 looks up the bonus, and every change of
 * either box refreshes the total. The dialog closes as accepted only after a saved top-up; after a
 * refusal or an error it stays open with its input.
 */
#include "members/stored/TF_M_Money.h"

#include "appkit/WindowRegistry.h"
#include "appkit/staff/RegisteredEditor.h"
#include "core/db/TMyADOQuery.h"
#include "core/docs/SheetClaim.h"
#include "core/dm/DataChange.h"
#include "members/DialogParts.h"
#include "members/EnterChain.h"
#include "members/MemberStore.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString kMoneySection = QStringLiteral("F_M_Money");

// Text that does not parse counts as 0. That suits the running total and the bonus lookup, which
// must cope with half-typed input; saving reads the boxes through TypedAmount instead, which can
// refuse.
Currency AmountOf(const QLineEdit* e)
{
    return Currency::Parse(e->text().trimmed()).value_or(Currency());
}

QLabel* Named(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

TF_M_Money::TF_M_Money(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_M_Money"));
    setWindowTitle(QStringLiteral("会员交费"));
    m_followers = StoredValue::DefaultFollowers(this);
    // Taken once per dialog and not per click, so pressing the button again after a failed save
    // presents the same identity to Post.
    m_in.sheet = docs::NewSheetIdentity();
    Label1 = Named(this, "Label1");
    Label2 = Named(this, "Label2");
    Label3 = Named(this, "Label3");
    Label4 = Named(this, "Label4");
    auto edit = [this](const char* name, const QString& text) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    Edit1 = edit("Edit1", QStringLiteral("0.00"));
    Edit2 = edit("Edit2", QStringLiteral("0.00"));
    Edit3 = edit("Edit3", QStringLiteral("0.00"));
    // For display only: the total is never read back, and Post adds the two amounts itself.
    Edit3->setEnabled(false);
    // A "-" typed first takes money out of the card: the operator is told so where the amount goes.
    Edit1->setToolTip(QStringLiteral("输入负数为取出储值"));
    Edit4 = edit("Edit4", QString());
    for (QLineEdit* e : {Edit1, Edit2}) {
        e->installEventFilter(this);
        // textChanged also fires for setText, so a bonus filled in by ProposeBonus updates the
        // total like a typed one.
        connect(e, &QLineEdit::textChanged, this, &TF_M_Money::updateTotal);
    }
    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    // If the accounts cannot be read, the dialog still opens with an empty list, and Validate then
    // refuses to save until an account is chosen.
    try {
        AdvComboBox1->addItems(MemberStore::AccountNames());
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    const int remembered = AdvComboBox1->findText(IniFile(AppHome::SysSetupFile()).ReadString(kMoneySection, QStringLiteral("AdvComboBox1"), QString()));
    // Falls back from the remembered account to the first one, and to no selection when the list
    // is empty.
    AdvComboBox1->setCurrentIndex(remembered >= 0 ? remembered : (AdvComboBox1->count() ? 0 : -1));
    // Connected after the initial selection, so falling back to the first account does not
    // overwrite the remembered name in the ini file.
    connect(AdvComboBox1, &QComboBox::currentTextChanged, this, [](const QString& name) {
        if (!name.isEmpty()) IniFile(AppHome::SysSetupFile()).WriteString(kMoneySection, QStringLiteral("AdvComboBox1"), name);
    });
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        const auto added = RunRegisteredEditor(QStringLiteral("TF_Set_SettlementAdd"), this);
        if (!added) return;
        // An account already listed is only selected, not added twice. Selecting a different one
        // fires currentTextChanged, so it is remembered as well.
        if (AdvComboBox1->findText(added->code) < 0) AdvComboBox1->addItem(added->code);
        AdvComboBox1->setCurrentText(added->code);
    });
    CheckBox1 = new QCheckBox(QStringLiteral("保存后打印小票"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(IniFile(AppHome::SysSetupFile()).ReadBool(kMoneySection, QStringLiteral("CheckBox1"), false));
    // clicked fires for the operator's own clicks and not for setChecked, so restoring the stored
    // value does not write it back.
    connect(CheckBox1, &QCheckBox::clicked, this,
            [](bool on) { IniFile(AppHome::SysSetupFile()).WriteBool(kMoneySection, QStringLiteral("CheckBox1"), on); });
    Label10 = new QLabel(QStringLiteral("<a href=\"#\">打印设置</a>"), this);
    Label10->setObjectName(QStringLiteral("Label10"));
    connect(Label10, &QLabel::linkActivated, this, [this] {
        // The receipt printer's settings, a dialog of the print routines registered by name.
        const Nav::RegisteredWindow* setup = Nav::WindowRegistry::Instance().Find(QStringLiteral("TF_Print_Setup"));
        if (!setup || !setup->factory) return;
        // The pointer deletes the window as soon as exec returns. Having this dialog as parent
        // does no harm, because a deleted QObject removes itself from its parent.
        const std::unique_ptr<QWidget> made(setup->factory(this));
        if (auto* dialog = qobject_cast<QDialog*>(made.get())) dialog->exec();
    });
    Button1 = DialogButton(this, "Button1", QStringLiteral("确定(F5)"));
    Button2 = DialogButton(this, "Button2", QStringLiteral("退出(Esc)"));
    connect(Button1, &QPushButton::clicked, this, &TF_M_Money::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // Goes through click(), so F5 does nothing while the button is disabled.
    connect(f5, &QShortcut::activated, Button1, &QPushButton::click);

    auto* account = new QHBoxLayout;
    account->addWidget(AdvComboBox1, 1);
    account->addWidget(SpeedButton1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("会员编号："), Label1);
    form->addRow(QStringLiteral("会员姓名："), Label2);
    form->addRow(QStringLiteral("会员类型："), Label3);
    form->addRow(QStringLiteral("卡内金额："), Label4);
    form->addRow(QStringLiteral("实收金额："), Edit1);
    form->addRow(QStringLiteral("赠送金额："), Edit2);
    form->addRow(QStringLiteral("实际存入："), Edit3);
    form->addRow(QStringLiteral("收款账户："), account);
    form->addRow(QStringLiteral("交费备注："), Edit4);
    auto* print = new QHBoxLayout;
    print->addWidget(CheckBox1);
    print->addWidget(Label10);
    print->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(print);
    layout->addLayout(RightAlignedRow({Button1, Button2}));

    auto* chain = new EnterChain(this);
    // Edit3 is left out because it is disabled and cannot take the focus.
    chain->SetOrder({Edit1, Edit2, AdvComboBox1, Edit4, Button1});
    chain->OnEnter(Button1, [this] { Button1Click(); });
    Edit1->setFocus();
    // With "0.00" selected the first key replaces it. This matters for a withdrawal: the key
    // filter sees an empty text with the caret at 0 and lets "-" in, whereas at the end of "0.00"
    // it would refuse it.
    Edit1->selectAll();
}

// Must run before saving, since m_in.memberId decides whose balance moves. The stored amount is
// shown as the opener passed it and takes no part in any check; Post tests the balance in the
// database.
void TF_M_Money::SetMember(const QString& id, const QString& name, const QString& type, Currency stored,
                           const QString& phone)
{
    m_in.memberId = id;
    m_in.memberName = name;
    m_in.phone = phone;
    Label1->setText(id);
    Label2->setText(name);
    Label3->setText(type);
    Label4->setText(stored.ToString(2));
}

void TF_M_Money::updateTotal()
{
    Edit3->setText((AmountOf(Edit1) + AmountOf(Edit2)).ToString(2));
}

// Replaces whatever Edit2 holds, so a bonus entered by hand lasts only until the focus next leaves
// Edit1. If the lookup fails, Edit2 keeps its previous text.
void TF_M_Money::ProposeBonus()
{
    if (Edit1->text().trimmed().isEmpty()) Edit1->setText(QStringLiteral("0"));
    try {
        Edit2->setText(StoredValue::ProposeBonus(AmountOf(Edit1)).ToString(2));
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
}

bool TF_M_Money::eventFilter(QObject* watched, QEvent* event)
{
    auto* e = qobject_cast<QLineEdit*>(watched);
    if (e && (e == Edit1 || e == Edit2)) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            // Keys that type nothing printable (Enter, Backspace, Delete, arrows, F-keys) go on; a typed
            // character passes the filter.
            if (text.size() == 1 && text.at(0).isPrint()) {
                const QChar ch = text.at(0);
                // A selection is replaced by the key: the filter sees the text without it.
                QString rest = e->text();
                int caret = e->cursorPosition();
                // In "12.34" with "34" selected, typing 5 is judged against "12." at caret 3 and
                // accepted; judged against the full text it would count as a third decimal.
                if (e->hasSelectedText()) {
                    caret = e->selectionStart();
                    rest.remove(caret, e->selectedText().size());
                }
                // Returning true swallows the key, so the character never reaches the box.
                if (!StoredValue::AmountKeyAccepted(rest, caret, ch)) return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            if (e->text().trimmed().isEmpty()) e->setText(QStringLiteral("0"));
            if (e == Edit1) ProposeBonus();
        }
    }
    // FocusOut is passed on after its handling here, because the line edit needs the event for its
    // own focus handling.
    return QDialog::eventFilter(watched, event);
}

void TF_M_Money::Button1Click()
{
    m_in.account = AdvComboBox1->currentText();
    // The account is checked first, before the amount boxes are read or changed.
    if (const auto refusal = StoredValue::Validate(m_in)) {
        MsgBox::Info(*refusal, QStringLiteral("系统信息"), this);
        AdvComboBox1->setFocus();
        return;
    }
    // An emptied box becomes a visible 0. For the bonus that is a valid figure; for the amount
    // received PaidRefusal turns it away below.
    for (QLineEdit* e : {Edit1, Edit2})
        if (e->text().trimmed().isEmpty()) e->setText(QStringLiteral("0"));
    // Both figures through the one reading of typed numbers before anything is asked: a figure no
    // field holds is refused on its edit, never written as a top-up of 0.00.
    // A pasted text passes the key filter: it is held to the filter's two decimals, and a bonus, which
    // is credited on top of what was received, is never below 0.
    Currency paid, bonus;
    AmountRule cents;
    cents.decimals = 2;
    AmountRule bonusRule = cents;
    bonusRule.negative = false;
    // TypedAmount deals with the operator itself, so this only returns. The "||" stops at the
    // first bad box, so one click complains about one box.
    if (!TypedAmount(this, Edit1, &paid, cents) || !TypedAmount(this, Edit2, &bonus, bonusRule)) return;
    // Post makes this check and the next one again; here they come before the question and put the
    // focus on the box to correct.
    if (const auto refusal = StoredValue::PaidRefusal(paid)) {
        MsgBox::Info(*refusal, QStringLiteral("系统信息"), this);
        Edit1->setFocus();
        Edit1->selectAll();
        return;
    }
    if (const auto refusal = StoredValue::BonusRefusal(paid, bonus)) {
        MsgBox::Info(*refusal, QStringLiteral("系统信息"), this);
        Edit2->setFocus();
        Edit2->selectAll();
        return;
    }
    const QString question = QStringLiteral("会员编号：") + m_in.memberId + QStringLiteral("\r实收金额：") + Edit1->text()
        + QStringLiteral("\r优惠金额：") + Edit2->text() + QStringLiteral("\r收款账户：") + m_in.account
        + QStringLiteral("\r请确定以前的交费信息是否正确？");
    // Answering no writes nothing and leaves the entries as they are.
    if (!MsgBox::YesNo(question, QStringLiteral("系统提示"), this)) return;
    // The figures parsed before the question are used, not the boxes read anew, so what is saved
    // matches what the question showed.
    m_in.paid = paid;
    m_in.bonus = bonus;
    m_in.remark = Edit4->text();
    m_in.printSlip = CheckBox1->isChecked();
    const StoredValue::TopUpOutcome out = StoredValue::Run(m_in, m_followers);
    // Run fills at most one of error and refusal, and in both cases nothing was saved.
    if (!out.error.isEmpty()) {
        MsgBox::Info(out.error, QStringLiteral("保存失败"), this);
        return;
    }
    if (!out.refusal.isEmpty()) {
        MsgBox::Info(out.refusal, QStringLiteral("系统信息"), this);
        Edit1->setFocus();
        return;
    }
    // Reached only after a committed top-up, when Run has already called the followers; a refused
    // or failed save announces nothing.
    AnnounceDataChange(DataKind::Members, m_in.memberId);
    accept();
}
