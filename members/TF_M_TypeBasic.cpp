#include "members/TF_M_TypeBasic.h"

#include "core/db/TMyADOQuery.h"
#include "appkit/TypedField.h"
#include "core/dm/DataChange.h"
#include "members/DialogParts.h"
#include "members/EnterChain.h"
#include "platform/MsgBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* MoneyEdit(QWidget* parent, const char* name, const QString& text)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    // No key filter: what is typed stays as typed ("1e308" is not made "1308"); the one reading of
    // typed numbers refuses it on save. Left, a figure shows the two decimals of the types list.
    TypedField::ShowDecimalsWhenLeft(e, 2);
    return e;
}

} // namespace

TF_M_TypeBasic::TF_M_TypeBasic(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_M_TypeBasic"));
    setWindowTitle(QStringLiteral("添加会员类型"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = MoneyEdit(this, "Edit2", QStringLiteral("1.00"));
    Edit3 = MoneyEdit(this, "Edit3", QStringLiteral("0.00"));
    Edit4 = MoneyEdit(this, "Edit4", QStringLiteral("0.00"));
    Edit5 = MoneyEdit(this, "Edit5", QStringLiteral("0.00"));
    Button1 = DialogButton(this, "Button1", QStringLiteral("保存"));
    Button2 = DialogButton(this, "Button2", QStringLiteral("退出"));
    connect(Button1, &QPushButton::clicked, this, &TF_M_TypeBasic::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("类型名称："), Edit1);
    form->addRow(QStringLiteral("折 扣 率："), Edit2);
    auto* range = new QHBoxLayout;
    range->addWidget(Edit3);
    range->addWidget(new QLabel(QStringLiteral("至"), this));
    range->addWidget(Edit4);
    range->addWidget(new QLabel(QStringLiteral("元"), this));
    form->addRow(QStringLiteral("升级区间："), range);
    auto* points = new QHBoxLayout;
    points->addWidget(Edit5);
    points->addWidget(new QLabel(QStringLiteral("元积一分"), this));
    form->addRow(QStringLiteral("该类型会员消费"), points);
    auto* hint = new QLabel(QStringLiteral("会员的累计消费达到升级区间时，若该会员选中了“该会员根据消费金额自动升级”，"
                                           "前台销售后自动升级为此类型。"),
                            this);
    hint->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addLayout(RightAlignedRow({Button1, Button2}));

    auto* chain = new EnterChain(this);
    chain->SetOrder({Edit1, Edit2, Edit3, Edit4, Edit5, Button1});
    chain->OnEnter(Button1, [this] { Button1Click(); });
    chain->OnEnter(Edit5, [this] { Button1->setFocus(); });
    Edit1->setFocus();
}

bool TF_M_TypeBasic::EditType(int id)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select * from Member_Type where id = :id"));
    q.Param(QStringLiteral("id"), id);
    q.Open();
    if (q.IsEmpty()) return false;
    m_input.id = id;
    m_input.oldName = q.FieldByName("M_T_Name").AsString();
    setWindowTitle(QStringLiteral("修改会员类型"));
    Edit1->setText(m_input.oldName);
    Edit2->setText(q.FieldByName("Dzl").AsCurrency().ToString(2));
    Edit3->setText(q.FieldByName("xx").AsCurrency().ToString(2));
    Edit4->setText(q.FieldByName("sx").AsCurrency().ToString(2));
    Edit5->setText(q.FieldByName("M_T_Jf").AsCurrency().ToString(2));
    return true;
}

QString TF_M_TypeBasic::SavedName() const
{
    return Edit1->text().trimmed();
}

void TF_M_TypeBasic::Button1Click()
{
    MemberTypeInput in = m_input;
    in.name = Edit1->text();
    // Every figure through the one reading of typed numbers, in the order of the fields: a figure no
    // field holds is refused on its edit, never stored as 0.
    // Every figure has the two decimals the editor and the types page show: a third is refused, not
    // kept unseen. An empty discount rate is no rate: read as 0 it would give the type's members
    // everything free.
    AmountRule figure;
    figure.decimals = 2;
    AmountRule rateRule = figure;
    rateRule.emptyIsZero = false;
    if (!TypedAmount(this, Edit2, &in.rate, rateRule)) return;
    for (const auto& [edit, value] : {std::pair{Edit3, &in.lower}, std::pair{Edit4, &in.upper}, std::pair{Edit5, &in.perPoint}})
        if (!TypedAmount(this, edit, value, figure)) return;
    if (const auto problem = MemberTypeStore::Validate(in)) {
        MsgBox::Info(problem->message, QStringLiteral("系统信息"), this);
        QLineEdit* focus = problem->focus == MemberTypeField::Name       ? Edit1
                           : problem->focus == MemberTypeField::Rate     ? Edit2
                           : problem->focus == MemberTypeField::Upper    ? Edit4
                           : problem->focus == MemberTypeField::PerPoint ? Edit5
                                                                         : Edit3;
        focus->setFocus();
        focus->selectAll();
        return;
    }
    if (!SaveOrRefuse(this, [&] { return MemberTypeStore::Save(in, &m_savedId); }, Edit1)) return;
    AnnounceDataChange(DataKind::Members);
    accept();
}
