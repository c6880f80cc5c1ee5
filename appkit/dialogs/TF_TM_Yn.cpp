/*
 * Asks how many labels to print and accepts a count above 0. The button, F5 and Enter in the count
 * all end in Button1Click, which does the one check before accept, so Count() is positive after
 * Accepted.
 */
#include "appkit/dialogs/TF_TM_Yn.h"

#include "platform/MsgBox.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_TM_Yn::TF_TM_Yn(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_TM_Yn"));
    setWindowTitle(QStringLiteral("系统提示"));
    auto* top = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("您确认要打印该商品的条码吗？如果要打印请输入打印数量"), this);
    label->setObjectName(QStringLiteral("Label1"));
    top->addWidget(label);
    Edit1 = new QLineEdit(QStringLiteral("3"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The validator limits typing to 0..999999, but setText goes past it: SetCount(-2) shows "-2",
    // Count() returns -2 and Button1Click refuses it.
    Edit1->setValidator(new QIntValidator(0, 999999, Edit1));
    top->addWidget(Edit1);
    auto* row = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("确定(F5)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("取消(Esc)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Without auto-default buttons QDialog has none to press on Enter, so keyPressEvent alone
    // decides what Enter does.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    row->addStretch();
    row->addWidget(Button1);
    row->addWidget(Button2);
    top->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, &TF_TM_Yn::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    Edit1->selectAll();
    Edit1->setFocus();
}

int TF_TM_Yn::Count() const { return Edit1->text().toInt(); }

void TF_TM_Yn::SetCount(int count)
{
    Edit1->setText(QString::number(count));
    // The preset is selected, so that the first digit typed replaces it.
    Edit1->selectAll();
}

void TF_TM_Yn::Button1Click()
{
    // An empty field counts as 0; a preset below 0 (a return line's quantity) prints nothing either.
    if (Count() <= 0) {
        MsgBox::Info(QStringLiteral("打印数量不能为0！"), QStringLiteral("系统信息"), this);
        Edit1->setFocus();
        return;
    }
    accept();
}

void TF_TM_Yn::keyPressEvent(QKeyEvent* e)
{
    // Enter in the count also when it is empty or holds a preset the editor would not take (the edit
    // sends no returnPressed then).
    const bool enter = (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && focusWidget() == Edit1;
    // Handled before QDialog sees the key; Esc goes on to the base class, which rejects.
    if (e->key() == Qt::Key_F5 || enter) {
        Button1Click();
        return;
    }
    QDialog::keyPressEvent(e);
}
