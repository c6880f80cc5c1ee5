#include "members/stored/TF_hyczyh.h"

#include "members/DialogParts.h"
#include "members/EnterChain.h"
#include "members/stored/StoredValue.h"
#include "platform/widgets/BoxWidth.h"

#include <QDoubleValidator>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TF_hyczyh::TF_hyczyh(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_hyczyh"));
    setWindowTitle(QStringLiteral("储值优惠"));
    auto edit = [this](const char* name, const QString& text) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    Edit1 = edit("Edit1", QString());
    Edit2 = edit("Edit2", QStringLiteral("0.00"));
    Edit3 = edit("Edit3", QStringLiteral("0.00"));
    // A rule's name of fifteen characters is read whole; the amounts of ten digits too.
    KeepTextWhole(Edit1, BoxSample::Name());
    for (QLineEdit* e : {Edit2, Edit3})
        KeepTextWhole(e, BoxSample::Amount());
    for (QLineEdit* e : {Edit2, Edit3})
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*(\\.[0-9]{0,2})?$")), e));
    Button1 = DialogButton(this, "Button1", QStringLiteral("保存"));
    Button2 = DialogButton(this, "Button2", QStringLiteral("退出"));
    connect(Button1, &QPushButton::clicked, this, &TF_hyczyh::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("优惠名称："), Edit1);
    form->addRow(QStringLiteral("储值金额："), Edit2);
    form->addRow(QStringLiteral("赠送金额："), Edit3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("会员交费时按储值金额自动计算赠送金额。"), this));
    layout->addLayout(RightAlignedRow({Button1, Button2}));
    auto* chain = new EnterChain(this);
    chain->SetOrder({Edit1, Edit2, Edit3});
    chain->OnEnter(Edit3, [this] { Button1Click(); });
    Edit1->setFocus();
}

void TF_hyczyh::EditRule(int id, const QString& name, const QString& paid, const QString& bonus)
{
    m_id = id;
    Edit1->setText(name);
    Edit2->setText(paid);
    Edit3->setText(bonus);
}

void TF_hyczyh::Button1Click()
{
    // The two amounts through the one reading of typed numbers first: a figure no amount holds is
    // refused on its own box, and so is a box left empty (letters the key filter dropped): a rule is
    // never stored with an amount nobody typed.
    Currency paid, bonus;
    AmountRule typed;
    typed.emptyIsZero = false;
    if (!TypedAmount(this, Edit2, &paid, typed) || !TypedAmount(this, Edit3, &bonus, typed)) return;
    StoredValue::Rule rule{m_id, Edit1->text(), Edit2->text(), Edit3->text()};
    if (!SaveOrRefuse(this, [&] { return StoredValue::SaveRule(rule, &m_savedId); }, Edit1)) return;
    accept();
}
