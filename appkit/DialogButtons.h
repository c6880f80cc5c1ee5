#pragma once
// The two push buttons under a small dialog ("保存(F5)" / "退出(Esc)", "确定" / "退出", ...):
// Button1 and Button2, neither taking Enter pressed in another control, right-aligned in the row
// returned, which the caller puts under its body.
//
//     QHBoxLayout* buttons = NewButtonPair(this, Button1, QStringLiteral("保存"), Button2, QStringLiteral("退出"));

#include <QHBoxLayout>
#include <QPushButton>
#include <QString>

inline QHBoxLayout* NewButtonPair(QWidget* owner, QPushButton*& first, const QString& firstCaption,
                                  QPushButton*& second, const QString& secondCaption)
{
    first = new QPushButton(firstCaption, owner);
    first->setObjectName(QStringLiteral("Button1"));
    first->setAutoDefault(false);
    second = new QPushButton(secondCaption, owner);
    second->setObjectName(QStringLiteral("Button2"));
    second->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(first);
    row->addWidget(second);
    return row;
}
