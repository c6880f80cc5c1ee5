#include "sales/promo/TF_pltj.h"

#include "appkit/ButtonRow.h"
#include "appkit/SaveAction.h"
#include "platform/MsgBox.h"
#include "sales/promo/PromoForms.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Promo;

TF_pltj::TF_pltj(const QStringList& goodsIds, QWidget* parent) : QDialog(parent), m_goodsIds(goodsIds)
{
    setObjectName(QStringLiteral("F_pltj"));
    setWindowTitle(QStringLiteral("批量调价"));
    auto* main = new QVBoxLayout(this);
    Frame = new QGroupBox(QStringLiteral("批量调价(共选择了%1个商品)").arg(goodsIds.size()), this);
    Frame->setObjectName(QStringLiteral("GroupBox1"));
    auto* fv = new QVBoxLayout(Frame);
    auto* row1 = new QHBoxLayout;
    Edit1 = NumberEdit(Frame, "Edit1", 3);
    Edit1->setText(RateText(Currency::FromInt(1)));
    row1->addWidget(new QLabel(QStringLiteral("零售折扣："), Frame));
    row1->addWidget(Edit1);
    row1->addStretch();
    fv->addLayout(row1);
    CheckBox1 = new QCheckBox(QStringLiteral("启用特价商品"), Frame);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    fv->addWidget(CheckBox1);
    m_specialFrame = new QWidget(Frame);
    auto* sv = new QVBoxLayout(m_specialFrame);
    sv->setContentsMargins(0, 0, 0, 0);
    auto* row2 = new QHBoxLayout;
    Edit2 = NumberEdit(m_specialFrame, "Edit2", 3);
    Edit3 = NumberEdit(m_specialFrame, "Edit3", 3);
    Edit2->setText(RateText(Currency::FromInt(1)));
    Edit3->setText(RateText(Currency::FromInt(1)));
    row2->addWidget(new QLabel(QStringLiteral("普通折扣："), m_specialFrame));
    row2->addWidget(Edit2);
    row2->addWidget(new QLabel(QStringLiteral("会员折扣："), m_specialFrame));
    row2->addWidget(Edit3);
    row2->addStretch();
    sv->addLayout(row2);
    PeriodWidgets period = BuildPeriodWidgets(m_specialFrame, sv);
    RadioButton1 = period.none;
    RadioButton2 = period.range;
    RadioButton3 = period.weekdays;
    DateTimePicker1 = period.from;
    DateTimePicker2 = period.to;
    WeekBoxes = period.weekBoxes;
    fv->addWidget(m_specialFrame);
    fv->addWidget(new QLabel(QStringLiteral("启用特价后，系统会根据折扣自动算出相应的金额。"), Frame));
    main->addWidget(Frame);
    m_specialFrame->setEnabled(false);
    connect(CheckBox1, &QCheckBox::toggled, m_specialFrame, &QWidget::setEnabled);
    MoveOnEnter({Edit1, Edit2, Edit3});

    ButtonRow buttons = BuildButtonRow(this, {
                                                 {"SaveButton", u"保存(F5)", Qt::Key_F5, [this] { SaveClick(); }},
                                                 {"ExitButton", u"退出(Esc)", Qt::Key_Escape, [this] { reject(); }},
                                             });
    main->addLayout(buttons.layout);
}

TF_pltj::~TF_pltj() = default;

BatchSave TF_pltj::Input() const
{
    BatchSave s;
    s.goodsIds = m_goodsIds;
    s.discount = NormalRate(Edit1->text());
    s.specialRate = NormalRate(Edit2->text());
    s.memberRate = NormalRate(Edit3->text());
    s.period = ReadPeriod(CheckBox1->isChecked(), RadioButton1, RadioButton2, DateTimePicker1, DateTimePicker2,
                          WeekBoxes);
    return s;
}

void TF_pltj::SaveClick()
{
    for (QLineEdit* e : {Edit1, Edit2, Edit3})
        e->setText(RateText(NormalRate(e->text())));
    const BatchSave s = Input();
    if (const auto refusal = CheckPeriod(s.period)) {
        MsgBox::Info(*refusal, QStringLiteral("系统信息"), this);
        if (*refusal == kStartAfterEnd) DateTimePicker1->setFocus();
        return;
    }
    SaveMessages messages;
    messages.done.clear();
    if (!SaveWithWait(this, [&] { SaveBatch(s); }, messages)) return; // stays open with the input
    accept();
}
