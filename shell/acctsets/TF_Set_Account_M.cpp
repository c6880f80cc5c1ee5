/*
 * Edits the name, remark and default mark of one account set. The caller hands over the store and
 * fills the fields with SetRow before exec. Saving passes the fields to the store's Update, which
 * either reports a problem, keeping the dialog open, or lets it close as accepted, the sign for
 * the caller to reload. Label3 does double duty: it shows the database name and is also the key
 * for the update, so its text must stay the S_Name it was given.
 */
#include "shell/acctsets/TF_Set_Account_M.h"

#include "platform/MsgBox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_Set_Account_M::TF_Set_Account_M(QWidget* parent) : QDialog(parent), m_store(AccountSetStore::FromDM())
{
    setObjectName(QStringLiteral("TF_Set_Account_M"));
    setWindowTitle(QStringLiteral("修改账套信息"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    // Both length limits come from the store, so the fields and the code that saves them share one
    // definition.
    AdvEdit1->setMaxLength(AccountSetStore::MaxNameLength);
    AdvEdit2 = new QLineEdit(this);
    AdvEdit2->setObjectName(QStringLiteral("AdvEdit2"));
    AdvEdit2->setMaxLength(AccountSetStore::MaxRemarkLength);
    form->addRow(QStringLiteral("数据库名称："), Label3);
    form->addRow(QStringLiteral("添加日期："), Label4);
    form->addRow(QStringLiteral("账套名称："), AdvEdit1);
    form->addRow(QStringLiteral("账套备注："), AdvEdit2);
    lay->addLayout(form);
    CheckBox8 = new QCheckBox(QStringLiteral("默认账套"), this);
    CheckBox8->setObjectName(QStringLiteral("CheckBox8"));
    lay->addWidget(CheckBox8);
    auto* row = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Enter in the remark already saves through returnPressed; an auto-default button would be
    // pressed by the same key as well.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    row->addStretch(1);
    row->addWidget(Button1);
    row->addWidget(Button2);
    lay->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, &TF_Set_Account_M::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(AdvEdit2, &QLineEdit::returnPressed, this, &TF_Set_Account_M::Button1Click);
    resize(380, 200);
}

void TF_Set_Account_M::SetRow(const AccountSetRow& r)
{
    Label3->setText(r.S_Name);
    Label4->setText(r.Rq);
    AdvEdit1->setText(r.DB_Name);
    AdvEdit2->setText(r.DB_Bz);
    // Just the value 1 counts as the default mark; 0 or another number leaves the box unticked.
    CheckBox8->setChecked(r.DB_ZT == 1);
}

void TF_Set_Account_M::SetStore(const AccountSetStore& store)
{
    m_store = store;
}

void TF_Set_Account_M::Button1Click()
{
    // An empty result means the row was saved. A problem that concerns neither the name nor the
    // remark leaves the focus where it is.
    if (auto problem = m_store.Update(Label3->text(), AdvEdit1->text(), AdvEdit2->text(), CheckBox8->isChecked())) {
        MsgBox::Info(problem->Message, QStringLiteral("系统信息"), this);
        if (problem->Field == SetField::Name) AdvEdit1->setFocus();
        if (problem->Field == SetField::Remark) AdvEdit2->setFocus();
        return;
    }
    accept();
}
