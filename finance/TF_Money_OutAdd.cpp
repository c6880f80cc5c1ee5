/*
 * Edits one expense or other income entry and stores it. The constructor builds the fields and
 * fills the lists, Load optionally replaces the defaults with a stored entry, and SaveClick
 * collects the fields into a MoneyEntry, checks it and saves it. Tag travels through unchanged and
 * decides whether the save adds or modifies. The dialog is accepted only after SaveEntry returned
 * without an error, which is what the opener takes as the sign to reload.
 */
#include "finance/TF_Money_OutAdd.h"

#include "finance/MoneyWidgets.h"

#include "appkit/DialogButtons.h"
#include "finance/TF_Set_Fy_Sr.h"

#include "core/db/TMyADOQuery.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DateEdit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace finance;

TF_Money_OutAdd::TF_Money_OutAdd(QWidget* parent, MoneyKind kind) : QDialog(parent), m_kind(kind)
{
    const MoneyKindTexts& t = KindTexts(kind);
    // The form name is also the key for the remembered choices: "TF_Money_InAdd" becomes
    // "F_Money_InAdd", apart from "F_Money_OutAdd".
    const QString formName = QStringLiteral("F_") + t.entryClass.mid(3);
    setObjectName(formName);
    setWindowTitle(t.entryCaption);

    GroupBox1 = new QGroupBox(t.groupBox, this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* form = new QFormLayout(GroupBox1);

    AdvComboBox1 = new QComboBox(GroupBox1);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    AdvComboBox1->setMinimumWidth(160);
    SpeedButton1 = new QToolButton(GroupBox1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setToolTip(QStringLiteral("费用设置"));
    auto* itemRow = new QHBoxLayout;
    itemRow->addWidget(AdvComboBox1, 1);
    itemRow->addWidget(SpeedButton1);
    form->addRow(t.itemLabel, itemRow);

    AdvEdit1 = NewAmountEdit(GroupBox1, "AdvEdit1");
    form->addRow(t.amountLabel, AdvEdit1);
    AdvComboBox2 = new QComboBox(GroupBox1);
    AdvComboBox2->setObjectName(QStringLiteral("AdvComboBox2"));
    form->addRow(QStringLiteral("经办人："), AdvComboBox2);
    AdvComboBox3 = new QComboBox(GroupBox1);
    AdvComboBox3->setObjectName(QStringLiteral("AdvComboBox3"));
    form->addRow(t.accountLabel, AdvComboBox3);
    DateTimePicker1 = new DateEdit(QDate::currentDate(), GroupBox1);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    form->addRow(QStringLiteral("日    期："), DateTimePicker1);
    AdvEdit2 = new QLineEdit(GroupBox1);
    AdvEdit2->setObjectName(QStringLiteral("AdvEdit2"));
    form->addRow(QStringLiteral("备    注："), AdvEdit2);

    auto* main = new QVBoxLayout(this);
    main->addWidget(GroupBox1);
    // NewButtonPair sets Button1 and Button2, so it must run before the chain and the connections
    // below use them.
    main->addLayout(NewButtonPair(this, Button1, QStringLiteral("保存"), Button2, QStringLiteral("退出")));

    FillRemembered(AdvComboBox1, ItemNames(kind), formName, QStringLiteral("AdvComboBox1"));
    FillRemembered(AdvComboBox2, ActiveEmployeeNames(), formName, QStringLiteral("AdvComboBox2"));
    FillRemembered(AdvComboBox3, AccountNames(), formName, QStringLiteral("AdvComboBox3"));

    // The date picker and the names button are not part of the chain; it leads from the remark
    // straight to the save button.
    new EnterChain(this, {AdvComboBox1, AdvEdit1, AdvComboBox2, AdvComboBox3, AdvEdit2, Button1});
    connect(Button1, &QPushButton::clicked, this, &TF_Money_OutAdd::SaveClick);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_Money_OutAdd::NamesClick);
}

// Call it before exec(): without the Tag set here, SaveClick would store the fields as a new
// entry. An invalid date leaves the picker at today's date.
void TF_Money_OutAdd::Load(const MoneyEntry& e)
{
    Tag = e.id;
    ChooseText(AdvComboBox1, e.item);
    ChooseText(AdvComboBox2, e.handler);
    ChooseText(AdvComboBox3, e.account);
    AdvEdit1->setText(e.amount.ToString(2));
    AdvEdit2->setText(e.remark);
    if (e.date.isValid()) DateTimePicker1->setDate(e.date);
}

// Lets the opener rebuild its own filter list from the names shown here, including changes made
// through NamesClick.
QStringList TF_Money_OutAdd::Items() const
{
    return ItemTexts(AdvComboBox1);
}

// Each failing step returns before accept(), so the input stays in the fields for another try. The
// amount is read first because the entry cannot be built without it.
void TF_Money_OutAdd::SaveClick()
{
    const std::optional<Currency> amount = ReadAmount(AdvEdit1);
    if (!amount) return;
    MoneyEntry e;
    e.id = Tag;
    e.item = AdvComboBox1->currentText();
    e.amount = *amount;
    e.handler = AdvComboBox2->currentText();
    e.account = AdvComboBox3->currentText();
    e.remark = AdvEdit2->text();
    e.date = DateTimePicker1->date();
    if (const auto r = CheckEntry(m_kind, e)) {
        MsgBox::Info(r->message, QStringLiteral("系统信息"), this);
        // The casts give the branches one common type, as QComboBox* and QLineEdit* do not convert
        // to each other. A field other than item, amount or handler leads to the account list.
        QWidget* focus = r->field == EntryField::Item      ? static_cast<QWidget*>(AdvComboBox1)
                         : r->field == EntryField::Amount  ? static_cast<QWidget*>(AdvEdit1)
                         : r->field == EntryField::Handler ? static_cast<QWidget*>(AdvComboBox2)
                                                           : static_cast<QWidget*>(AdvComboBox3);
        focus->setFocus();
        return;
    }
    try {
        SaveEntry(m_kind, e);
    } catch (const EDatabaseError& error) {
        MsgBox::Error(error.Message(), QStringLiteral("保存失败"), this);
        return;
    }
    accept();
}

// The result of the names dialog is ignored and the list is refilled in any case, since names may
// have been changed before it was closed.
void TF_Money_OutAdd::NamesClick()
{
    TF_Set_Fy_Sr names(this, m_kind);
    names.exec();
    Refill(AdvComboBox1, ItemNames(m_kind));
}
