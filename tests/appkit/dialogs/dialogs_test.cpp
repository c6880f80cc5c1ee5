// The small dialogs that editors and postings of every part open: the lot dialogs (production date,
// batch, expiry; manual cost) and the label copy prompt.

#include "appkit/dialogs/LotDialogs.h"
#include "appkit/dialogs/TF_TM_Yn.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using yytest::child;
using yytest::click;
using yytest::type;

// --- the lot dialogs -------------------------------------------------------------------------

TEST(LotDialogs, BatchFollowsTheProductionDateAndTheExpiryCanBeChanged)
{
    TFph d;
    d.ShelfLifeDays = 365;
    d.SetProductionDate(QDate(2026, 3, 10));
    EXPECT_EQ(d.Batch(), QStringLiteral("202603"));
    EXPECT_EQ(d.ExpiryDate(), QDate(2027, 3, 10));
    d.show();
    type(&d, "Edit1", QStringLiteral("A-77"));
    d.DateTimePicker1->setDate(QDate(2026, 5, 1));
    EXPECT_EQ(d.Batch(), QStringLiteral("202605")) << "a new production date replaces the typed batch";
    d.DateTimePicker2->setDate(QDate(2030, 1, 1));
    EXPECT_EQ(d.ExpiryDate(), QDate(2030, 1, 1));
    QTest::keyClick(d.DateTimePicker2, Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST(LotDialogs, ExpiryOfTheProductionDateDialog)
{
    TF_Yxq d;
    d.ShelfLifeDays = 0;
    d.ShowExpiry();
    EXPECT_EQ(d.ExpiryText(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    d.ShelfLifeDays = 30;
    d.DateTimePicker1->setDate(QDate(2026, 1, 1));
    EXPECT_EQ(d.ExpiryText(), QStringLiteral("2026-01-31"));
    d.show();
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

TEST(LotDialogs, ManualCostAndCancel)
{
    yytest::ModalScript script;
    script.on(QStringLiteral("F_Cbj"), [](QWidget* d) {
        EXPECT_EQ(child<QLineEdit>(d, "AdvEdit1")->text(), QStringLiteral("3.20"));
        // The box takes two decimals: the third typed is not taken.
        type(d, "AdvEdit1", QStringLiteral("4.256"));
        EXPECT_EQ(child<QLineEdit>(d, "AdvEdit1")->text(), QStringLiteral("4.25"));
        QTest::keyClick(child<QLineEdit>(d, "AdvEdit1"), Qt::Key_Return);
    });
    script.on(QStringLiteral("F_Cbj"), [](QWidget* d) { click(d, "Button2"); });
    const auto cost = TF_Cbj::Ask(QStringLiteral("00001"), QStringLiteral("药"), QStringLiteral("盒"), QString(),
                                  Currency::FromString(QStringLiteral("3.2")));
    ASSERT_TRUE(cost);
    EXPECT_EQ(*cost, Currency::FromString(QStringLiteral("4.25")));
    EXPECT_FALSE(TF_Cbj::Ask(QStringLiteral("00001"), QStringLiteral("药"), QStringLiteral("盒"), QString(), Currency()));
    EXPECT_EQ(script.pending(), 0);
}

// --- the label copy prompt -----------------------------------------------------------------

TEST(LabelCountPrompt, RefusesZeroAndAcceptsACount)
{
    TF_TM_Yn prompt;
    prompt.show();
    EXPECT_EQ(prompt.windowTitle(), "系统提示");
    EXPECT_EQ(prompt.Count(), 3);
    prompt.Edit1->setText("0");
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        QTest::keyClick(prompt.Edit1, Qt::Key_Return);
        EXPECT_EQ(boxes.texts(), QStringList{"打印数量不能为0！"});
    }
    EXPECT_EQ(prompt.result(), 0);
    EXPECT_TRUE(prompt.isVisible());
    prompt.Edit1->setText("5");
    QTest::keyClick(&prompt, Qt::Key_F5);
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
    EXPECT_EQ(prompt.Count(), 5);
}

} // namespace
