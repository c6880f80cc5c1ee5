/*
 * Turns three typed rates and the special-price section into one BatchSave for the goods ids given
 * to the constructor. SaveClick first rewrites the rates in their normal form, then reads them
 * through Input and hands the result to SavePriceDialog, whose callback runs SaveBatch.
 */
#include "sales/promo/TF_pltj.h"

#include "appkit/ButtonRow.h"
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
    // The rates are multipliers, so starting at 1 leaves prices unchanged until the user types
    // something else.
    Edit1->setText(RateText(Currency::FromInt(1)));
    row1->addWidget(new QLabel(QStringLiteral("零售折扣："), Frame));
    row1->addWidget(Edit1);
    row1->addStretch();
    fv->addLayout(row1);
    CheckBox1 = new QCheckBox(QStringLiteral("启用特价商品"), Frame);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    fv->addWidget(CheckBox1);
    Special = BuildSpecialSection(Frame, QStringLiteral("普通折扣："), "Edit2", QStringLiteral("会员折扣："), "Edit3", 3);
    Edit2 = Special.first;
    Edit3 = Special.second;
    Edit2->setText(RateText(Currency::FromInt(1)));
    Edit3->setText(RateText(Currency::FromInt(1)));
    fv->addWidget(Special.frame);
    fv->addWidget(new QLabel(QStringLiteral("启用特价后，系统会根据折扣自动算出相应的金额。"), Frame));
    main->addWidget(Frame);
    // Acts only when the tick changes; until then the section keeps the state BuildSpecialSection
    // gave it.
    connect(CheckBox1, &QCheckBox::toggled, Special.frame, &QWidget::setEnabled);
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
    s.period = Special.Read(CheckBox1->isChecked());
    return s;
}

void TF_pltj::SaveClick()
{
    // Done before Input, so that the fields show the rates being saved, also when the dialog stays
    // open.
    for (QLineEdit* e : {Edit1, Edit2, Edit3})
        e->setText(RateText(NormalRate(e->text())));
    const BatchSave s = Input();
    // The callback holds s by reference, so it has to run before this method returns.
    SavePriceDialog(this, Special, s.period, [&] { SaveBatch(s); });
}
