// Enter on a focused button presses it (the dialogs' buttons are not auto default, so Qt alone
// would do nothing); Enter anywhere else is left to the widget.

#include "platform/EnterPressesButton.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TEST(EnterPressesButton, EnterOnAFocusedButtonPressesIt)
{
    EnterPressesButton::Install(*qApp);
    EnterPressesButton::Install(*qApp); // once is enough
    EXPECT_EQ(qApp->findChildren<EnterPressesButton*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);

    QDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    auto* ok = new QPushButton(QStringLiteral("保存"), &dialog);
    ok->setAutoDefault(false);
    auto* quit = new QPushButton(QStringLiteral("退出"), &dialog);
    quit->setAutoDefault(false);
    auto* tool = new QToolButton(&dialog);
    auto* off = new QPushButton(QStringLiteral("删除"), &dialog);
    off->setAutoDefault(false);
    off->setEnabled(false);
    auto* layout = new QVBoxLayout(&dialog);
    for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(ok), static_cast<QWidget*>(quit),
                       static_cast<QWidget*>(tool), static_cast<QWidget*>(off)})
        layout->addWidget(w);
    int saved = 0, tooled = 0, deleted = 0, editReturns = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++saved; });
    QObject::connect(tool, &QToolButton::clicked, [&] { ++tooled; });
    QObject::connect(off, &QPushButton::clicked, [&] { ++deleted; });
    QObject::connect(quit, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(edit, &QLineEdit::returnPressed, [&] { ++editReturns; });
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    ok->setFocus();
    QTest::keyClick(ok, Qt::Key_Return);
    QTest::keyClick(ok, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(saved, 2);
    tool->setFocus();
    QTest::keyClick(tool, Qt::Key_Return);
    EXPECT_EQ(tooled, 1);
    // Enter in an edit stays the edit's (the forms move on to the next field there).
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(editReturns, 1);
    EXPECT_EQ(saved, 2);
    EXPECT_TRUE(dialog.isVisible());
    // Other keys and modified Enter are not a press.
    ok->setFocus();
    QTest::keyClick(ok, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(ok, Qt::Key_A);
    EXPECT_EQ(saved, 2);
    // A disabled button never reacts.
    QTest::keyClick(off, Qt::Key_Return);
    EXPECT_EQ(deleted, 0);
    // "退出" with Enter closes the dialog.
    quit->setFocus();
    QTest::keyClick(quit, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(EnterPressesButton, OnOneButtonItPressesItOnceWithOrWithoutTheApplicationsFilter)
{
    // Without the application's filter first (another test may have installed it).
    qDeleteAll(qApp->findChildren<EnterPressesButton*>(QString(), Qt::FindDirectChildrenOnly));

    QDialog dialog;
    auto* tool = new QToolButton(&dialog);
    auto* other = new QToolButton(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(tool);
    layout->addWidget(other);
    EnterPressesButton::InstallOn(tool);
    EnterPressesButton::InstallOn(tool); // once is enough
    EXPECT_EQ(tool->findChildren<EnterPressesButton*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    int clicks = 0, otherClicks = 0;
    QObject::connect(tool, &QToolButton::clicked, [&] { ++clicks; });
    QObject::connect(other, &QToolButton::clicked, [&] { ++otherClicks; });
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    tool->setFocus();
    QTest::keyClick(tool, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    other->setFocus();
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_EQ(otherClicks, 0) << "a button without the filter keeps Qt's own handling";

    EnterPressesButton::Install(*qApp);
    tool->setFocus();
    QTest::keyClick(tool, Qt::Key_Return);
    EXPECT_EQ(clicks, 2) << "both filters: one press is one click";
}

} // namespace
