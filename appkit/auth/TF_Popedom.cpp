/*
 * Lays out a fixed warning box, with icon and text above one centred button whose click ends
 * exec().
 */
#include "appkit/auth/TF_Popedom.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TF_Popedom::TF_Popedom(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Popedom"));
    setWindowTitle(QStringLiteral("提示"));
    setModal(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The icon comes from the current widget style, so it follows the platform's look and needs no
    // image file.
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(48, 48));

    Label1 = new QLabel(QStringLiteral("您没有权限操作该功能！"), this);
    Label1->setObjectName(QStringLiteral("Label1"));

    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // As the dialog's default button it also answers Enter.
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(Image1);
    top->addSpacing(12);
    // The stretch factor 1 hands the spare width to the text, so the icon keeps its size at the
    // left.
    top->addWidget(Label1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // Esc closes the box (QDialog's own reject).
}
