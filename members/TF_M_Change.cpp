/*
 * Shows one member and moves it to the card number typed. LoadMember has to succeed first, since
 * it sets the old number that Button1Click passes to MemberStore::ChangeCard. Only after a
 * successful save is the change announced under the new number and the dialog closed.
 */
#include "members/TF_M_Change.h"

#include "core/dm/DataChange.h"
#include "members/DialogParts.h"
#include "members/EnterChain.h"
#include "members/MemberStore.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_M_Change::TF_M_Change(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_M_Change"));
    setWindowTitle(QStringLiteral("会员换卡"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Button1 = DialogButton(this, "Button1", QStringLiteral("确定"));
    Button2 = DialogButton(this, "Button2", QStringLiteral("取消"));
    connect(Button1, &QPushButton::clicked, this, &TF_M_Change::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("新卡号："), Edit1);
    form->addRow(QStringLiteral("备  注："), Edit2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(form);
    layout->addLayout(RightAlignedRow({Button1, Button2}));

    auto* chain = new EnterChain(this);
    chain->SetOrder({Edit1, Edit2});
    chain->OnEnter(Edit2, [this] { Button1Click(); });
    Edit1->setFocus();
}

bool TF_M_Change::LoadMember(const QString& id)
{
    const auto member = MemberStore::Load(id);
    // Leaves before m_oldId is set, so the caller must not go on with the dialog after false.
    if (!member) return false;
    m_oldId = id;
    const MemberInput& m = member->input;
    // The card number fills both places marked %1; %4 is left for the points.
    Label1->setText(QStringLiteral("会员卡号：%1\n会员姓名：%2\n卡内余额：%3元\n会员积分：%4分\n原卡号：%1")
                        .arg(m.id, m.name, m.storedValue.ToString(2))
                        .arg(m.points));
    return true;
}

QString TF_M_Change::NewId() const
{
    return Edit1->text().trimmed();
}

void TF_M_Change::Button1Click()
{
    // After a refusal the dialog stays open with the typed texts, so the operator can correct them
    // and try again.
    if (!SaveOrRefuse(this, [&] { return MemberStore::ChangeCard(m_oldId, Edit1->text(), Edit2->text()); }, Edit1))
        return;
    AnnounceDataChange(DataKind::Members, NewId());
    accept();
}
