/*
 * Lets the operator type the factor of a split or a bundle and closes with OK only when the rules
 * accept it. The constructor adds a note and one input row to the base dialog, worded by the
 * recipe kind. The button and Enter in the box both end in SaveClick, which judges Factor() by the
 * kind and the optional Stock. A caller that wants the stock checked has to set Stock before the
 * dialog is saved.
 */
#include "inventory/TF_cfsl.h"

#include "platform/MsgBox.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

using inventory::RecipeKind;

TF_cfsl::TF_cfsl(RecipeKind kind, QWidget* parent)
    : TLotDialogBase(QStringLiteral("F_cfsl"),
                     kind == RecipeKind::Split ? QStringLiteral("输入拆分数量") : QStringLiteral("输入捆绑数量"),
                     {QStringLiteral("药品编码："), QStringLiteral("药品名称："), QStringLiteral("药品规格："),
                      QStringLiteral("生产厂商：")},
                     parent),
      m_kind(kind)
{
    const bool split = kind == RecipeKind::Split;
    auto* note = new QLabel(split ? QStringLiteral("一个被拆药品可以拆成多少个该药品")
                                  : QStringLiteral("多少个该商品捆绑成一个被捆商品"),
                            this);
    note->setObjectName(QStringLiteral("Label9"));
    AddRow(note);

    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(split ? QStringLiteral("拆分系数：") : QStringLiteral("捆绑系数："), row);
    caption->setObjectName(QStringLiteral("Label10"));
    h->addWidget(caption);
    AdvEdit1 = new QLineEdit(QStringLiteral("0.000"), row);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    // The range lets negative numbers be typed, so a factor below 0 is stopped by the check in
    // SaveClick, not by the box.
    auto* v = new QDoubleValidator(-1e9, 1e9, 3, AdvEdit1);
    v->setNotation(QDoubleValidator::StandardNotation);
    v->setLocale(QLocale::c());
    AdvEdit1->setValidator(v);
    AdvEdit1->installEventFilter(this);
    h->addWidget(AdvEdit1, 1);
    AddRow(row);

    // The checks come before OK.
    disconnect(Button1, &QPushButton::clicked, this, nullptr);
    // Has to follow the disconnect, which would remove this connection as well.
    connect(Button1, &QPushButton::clicked, this, &TF_cfsl::SaveClick);
    AdvEdit1->setFocus();
    AdvEdit1->selectAll();
}

void TF_cfsl::SetFactor(Currency factor)
{
    AdvEdit1->setText(inventory::FactorValue(factor).ToString(3));
    AdvEdit1->selectAll();
}

Currency TF_cfsl::Factor() const
{
    return inventory::FactorValue(Currency::FromString(AdvEdit1->text().trimmed()));
}

void TF_cfsl::SaveClick()
{
    // The flag tells "no stock given" apart from a stock of 0, since both pass a zero amount.
    const QString refusal = inventory::FactorRefusal(m_kind, Factor(), Stock.has_value(), Stock.value_or(Currency()));
    if (!refusal.isEmpty()) {
        MsgBox::Info(refusal, QStringLiteral("系统信息"), this);
        AdvEdit1->setFocus();
        AdvEdit1->selectAll();
        return;
    }
    accept();
}

void TF_cfsl::EnterIn(QObject* watched)
{
    if (watched == AdvEdit1) SaveClick();
}
