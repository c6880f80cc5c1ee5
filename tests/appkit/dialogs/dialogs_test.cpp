// The small dialogs that editors and postings of every part open: the lot dialogs (production date,
// batch, expiry; manual cost) and the label copy prompt.

#include "appkit/dialogs/LotDialogs.h"
#include "appkit/dialogs/TF_TM_Yn.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using yytest::child;
using yytest::click;
using yytest::type;

// --- the lot dialogs -------------------------------------------------------------------------

TEST(LotDialogs, BatchFollowsTheProductionDateAndTheExpiryCanBeChanged)
{
    TFph d;
    // Set before the production date, because the expiry is worked out from it: 2026-03-10 plus
    // 365 days is 2027-03-10.
    d.ShelfLifeDays = 365;
    d.SetProductionDate(QDate(2026, 3, 10));
    EXPECT_EQ(d.Batch(), QStringLiteral("202603"));
    EXPECT_EQ(d.ExpiryDate(), QDate(2027, 3, 10));
    d.show();
    type(&d, "Edit1", QStringLiteral("A-77"));
    // Changed through the field, as the operator would do it, and not through SetProductionDate;
    // both ways must renew the batch.
    d.DateTimePicker1->setDate(QDate(2026, 5, 1));
    EXPECT_EQ(d.Batch(), QStringLiteral("202605")) << "a new production date replaces the typed batch";
    // An expiry set by hand stands as it is and is not recalculated from the shelf life.
    d.DateTimePicker2->setDate(QDate(2030, 1, 1));
    EXPECT_EQ(d.ExpiryDate(), QDate(2030, 1, 1));
    QTest::keyClick(d.DateTimePicker2, Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

// The expiry is the production date plus the shelf life, shown as text; with 0 days it is the
// production date itself, which starts at today.
TEST(LotDialogs, ExpiryOfTheProductionDateDialog)
{
    TF_Yxq d;
    d.ShelfLifeDays = 0;
    // Nothing has changed the date yet, so the text has to be asked for; after that a change of
    // the date brings it up to date.
    d.ShowExpiry();
    EXPECT_EQ(d.ExpiryText(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    d.ShelfLifeDays = 30;
    // 2026-01-01 plus 30 days is 2026-01-31, so the new shelf life is used without another call of
    // ShowExpiry.
    d.DateTimePicker1->setDate(QDate(2026, 1, 1));
    EXPECT_EQ(d.ExpiryText(), QStringLiteral("2026-01-31"));
    d.show();
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

// The two handlers are used up in order: the first serves the Ask that is saved, the second the
// Ask that is cancelled. Ask blocks until its dialog closes, so both are registered beforehand.
TEST(LotDialogs, ManualCostAndCancel)
{
    yytest::ModalScript script;
    script.on(QStringLiteral("F_Cbj"), [](QWidget* d) {
        // The preset 3.2 is shown filled up to two decimals.
        EXPECT_EQ(child<QLineEdit>(d, "AdvEdit1")->text(), QStringLiteral("3.20"));
        // The box takes two decimals: the third typed is not taken.
        type(d, "AdvEdit1", QStringLiteral("4.256"));
        EXPECT_EQ(child<QLineEdit>(d, "AdvEdit1")->text(), QStringLiteral("4.25"));
        QTest::keyClick(child<QLineEdit>(d, "AdvEdit1"), Qt::Key_Return);
    });
    script.on(QStringLiteral("F_Cbj"), [](QWidget* d) { click(d, "Button2"); });
    const auto cost = TF_Cbj::Ask(QStringLiteral("00001"), QStringLiteral("药"), QStringLiteral("盒"), QString(),
                                  Currency::FromString(QStringLiteral("3.2")));
    // Fatal, because the cost is read from the result next and a cancelled dialog has none.
    ASSERT_TRUE(cost);
    EXPECT_EQ(*cost, Currency::FromString(QStringLiteral("4.25")));
    // Cancelling gives an empty result and not a cost of zero, so callers can tell the two apart.
    EXPECT_FALSE(TF_Cbj::Ask(QStringLiteral("00001"), QStringLiteral("药"), QStringLiteral("盒"), QString(), Currency()));
    EXPECT_EQ(script.pending(), 0);
}

// What each dialog shows: its caption, the group "药品信息" with its four captions, its hint or
// notice, its field captions and both buttons; the dates start at today, the cost at "0.00".
TEST(LotDialogs, EachShowsItsCaptionsAndStartingValues)
{
    // The dialog comes from a function, so that each case builds its own when its turn comes.
    struct Case {
        std::function<TLotDialogBase*()> make;
        const char* title;
        // In the order of Label1 to Label4. The last two differ between the dialogs, so they can't
        // be shared by the cases.
        QStringList pairs;
        QString hint;
        QStringList fields;
    };
    const Case cases[] = {
        {[] { return new TF_Yxq; }, "药品保质期", {"药品编码：", "药品名称：", "有效天数：", "规    格："},
         "该药品有[保质期]请输入药品的生产日期", {"生产日期：", "过期日期："}},
        {[] { return new TFph; }, "药品保质期", {"药品编码：", "药品名称：", "有效天数：", "药品规格："},
         "该药品有[保质期]请输入药品的生产日期、批号、有效期", {"生产日期：", "生产批号：", "有效期至："}},
        {[] { return new TF_Cbj; }, "输入成本价", {"药品编码：", "药品名称：", "药品单位：", "规    格："},
         "本药品采用的是“手工指定成本”，请输入成本价。如果成本价有\r\n改变请到“库存综合统计”中修改。",
         {"输入成本价："}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TLotDialogBase> d(c.make());
        // Names the dialog in a failure message, since the same checks run for all three.
        SCOPED_TRACE(d->objectName().toStdString());
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(d->GroupBox1->title(), QStringLiteral("药品信息"));
        QStringList pairs;
        for (const char* name : {"Label1", "Label2", "Label3", "Label4"})
            pairs << child<QLabel>(d.get(), name)->text();
        EXPECT_EQ(pairs, c.pairs);
        EXPECT_EQ(child<QLabel>(d.get(), "Label9")->text(), c.hint);
        // Field captions are searched for among all labels of the dialog, so the test does not
        // depend on which label carries which caption.
        QStringList labels;
        for (QLabel* l : d->findChildren<QLabel*>())
            labels << l->text();
        for (const QString& f : c.fields)
            EXPECT_TRUE(labels.contains(f)) << f.toStdString();
        EXPECT_EQ(d->Button1->text(), QStringLiteral("保存(F5)"));
        EXPECT_EQ(d->Button2->text(), QStringLiteral("退出(Esc)"));
        // A dialog without date fields passes this loop with nothing to check.
        for (QDateEdit* date : d->findChildren<QDateEdit*>())
            EXPECT_EQ(date->date(), QDate::currentDate()) << date->objectName().toStdString();
    }
    TF_Cbj cost;
    EXPECT_EQ(cost.AdvEdit1->text(), QStringLiteral("0.00"));
}

// Every way in and out of each dialog: F5 and "保存(F5)" accept; Esc, "退出(Esc)" and the close
// button cancel.
TEST(LotDialogs, F5AndSaveAcceptEscExitAndTheCloseButtonCancel)
{
    // The ways a user can close a dialog; with three dialogs and five ways the loops make fifteen
    // runs.
    enum class Way { F5, Save, Esc, Exit, CloseBox };
    const std::function<TLotDialogBase*()> makers[] = {[] { return new TF_Yxq; }, [] { return new TFph; },
                                                       [] { return new TF_Cbj; }};
    for (const auto& make : makers) {
        for (Way way : {Way::F5, Way::Save, Way::Esc, Way::Exit, Way::CloseBox}) {
            // A new dialog for each way, because the result and the closed state of the run before
            // would otherwise carry over.
            std::unique_ptr<TLotDialogBase> d(make());
            SCOPED_TRACE(d->objectName().toStdString() + " way " + std::to_string(int(way)));
            d->show();
            // The window has to be on screen before it can be activated and take keys.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
            QApplication::setActiveWindow(d.get());
            // Keys go where the operator's would, to the focused field, so a field that kept F5 or
            // Esc for itself would fail the test. The dialog stands in when nothing has the focus.
            QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : d.get();
            switch (way) {
            case Way::F5: QTest::keyClick(focus, Qt::Key_F5); break;
            case Way::Save: QTest::mouseClick(d->Button1, Qt::LeftButton); break;
            case Way::Esc: QTest::keyClick(focus, Qt::Key_Escape); break;
            case Way::Exit: QTest::mouseClick(d->Button2, Qt::LeftButton); break;
            // Runs the close event, as the button in the title bar does.
            case Way::CloseBox: d->close(); break;
            }
            EXPECT_FALSE(d->isVisible());
            EXPECT_EQ(d->result(), way == Way::F5 || way == Way::Save ? QDialog::Accepted : QDialog::Rejected);
        }
    }
}

// Enter: in TF_Yxq's date it saves; in TFph it goes production date -> batch -> expiry -> save.
// A production date changed with the keys moves the expiry (and TFph's batch) with it.
TEST(LotDialogs, EnterWalksTheFieldsAndADateChangedByKeysMovesTheExpiry)
{
    {
        TF_Yxq d;
        d.ShelfLifeDays = 10;
        d.ShowExpiry();
        d.show();
        QApplication::setActiveWindow(&d);
        ASSERT_EQ(QApplication::focusWidget(), d.DateTimePicker1);
        // Which part of the date the Up key changes depends on the section the cursor is in, so
        // the test compares with the old date and does not expect a certain new one.
        const QDate before = d.DateTimePicker1->date();
        QTest::keyClick(d.DateTimePicker1, Qt::Key_Up);
        // Without a real change the expiry check below would pass on the old values.
        ASSERT_NE(d.DateTimePicker1->date(), before);
        EXPECT_EQ(d.ExpiryText(), d.DateTimePicker1->date().addDays(10).toString(QStringLiteral("yyyy-MM-dd")));
        QTest::keyClick(d.DateTimePicker1, Qt::Key_Return);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    {
        TFph d;
        d.ShelfLifeDays = 365;
        d.SetProductionDate(QDate(2026, 3, 10));
        d.show();
        QApplication::setActiveWindow(&d);
        ASSERT_EQ(QApplication::focusWidget(), d.DateTimePicker1);
        QTest::keyClick(d.DateTimePicker1, Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), d.Edit1);
        // Selecting first makes the typed text replace the batch 202603 that came from the
        // production date.
        d.Edit1->selectAll();
        yytest::typeText(d.Edit1, QStringLiteral("B-9"));
        QTest::keyClick(d.Edit1, Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), d.DateTimePicker2);
        EXPECT_EQ(d.result(), 0) << "not saved before the expiry";
        // Needed beside the result: QDialog::Rejected is 0 as well, so the result alone can't tell
        // an open dialog from a cancelled one.
        EXPECT_TRUE(d.isVisible());
        QTest::keyClick(d.DateTimePicker2, Qt::Key_Return);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        // The typed batch survives, because the production date did not change after it was typed.
        EXPECT_EQ(d.Batch(), QStringLiteral("B-9"));
        EXPECT_EQ(d.ExpiryDate(), QDate(2027, 3, 10));
    }
    {
        TFph d;
        d.ShelfLifeDays = 30;
        d.SetProductionDate(QDate(2026, 3, 10));
        d.show();
        QApplication::setActiveWindow(&d);
        type(&d, "Edit1", QStringLiteral("A-1"));
        // Typing the batch left the focus elsewhere; the Up key has to reach the date field.
        d.DateTimePicker1->setFocus();
        QTest::keyClick(d.DateTimePicker1, Qt::Key_Up);
        const QDate made = d.DateTimePicker1->date();
        ASSERT_NE(made, QDate(2026, 3, 10));
        // The batch A-1 is overwritten by year and month of the new date, the same rule as for a
        // date set in code.
        EXPECT_EQ(d.Batch(), made.toString(QStringLiteral("yyyyMM")));
        EXPECT_EQ(d.ExpiryDate(), made.addDays(30));
    }
}

// --- the label copy prompt -----------------------------------------------------------------

// The count of labels to print: nothing to print (0 typed, the field emptied, a return line's
// quantity below 0 as the preset) is refused on the field, which keeps the focus; a count typed or
// preset is taken by Enter or F5; Esc prints nothing.
TEST(LabelCountPrompt, RefusesNothingToPrintAndTakesACount)
{
    TF_TM_Yn prompt;
    prompt.show();
    QApplication::setActiveWindow(&prompt);
    EXPECT_EQ(prompt.windowTitle(), "系统提示");
    // The count offered when no preset has been given.
    EXPECT_EQ(prompt.Count(), 3);
    EXPECT_EQ(QApplication::focusWidget(), prompt.Edit1);
    // Four ways to end up with nothing to print. "00" shows that the value counts and not the
    // text, and -2 that a count below zero is refused like zero.
    const struct {
        const char* typed; // typed over the selected count; null: the preset below
        int preset;
    } refused[] = {{"0", 0}, {"", 0}, {"00", 0}, {nullptr, -2}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.typed ? r.typed : "preset");
        if (r.typed) {
            prompt.Edit1->selectAll();
            // Empties the field first; for the case "" nothing is typed after this, so the field
            // stays empty.
            QTest::keyClick(prompt.Edit1, Qt::Key_Backspace);
            QTest::keyClicks(prompt.Edit1, QString::fromLatin1(r.typed));
            EXPECT_EQ(prompt.Edit1->text(), QString::fromLatin1(r.typed));
        } else {
            prompt.SetCount(r.preset);
        }
        // Both keys that accept have to go through the same refusal.
        for (Qt::Key k : {Qt::Key_Return, Qt::Key_F5}) {
            // A new script for each key, so the list of texts holds the one box of this press.
            yytest::MsgBoxScript boxes;
            boxes.answer(QMessageBox::Ok);
            QTest::keyClick(prompt.Edit1, k);
            EXPECT_EQ(boxes.texts(), QStringList{"打印数量不能为0！"});
            // The prompt is neither accepted nor closed, so the operator can correct the count at
            // once.
            EXPECT_EQ(prompt.result(), 0);
            EXPECT_TRUE(prompt.isVisible());
            EXPECT_EQ(QApplication::focusWidget(), prompt.Edit1);
        }
    }
    // The same prompt, after eight refusals, must still take a valid count; typing over the
    // selection replaces the preset -2.
    prompt.Edit1->selectAll();
    QTest::keyClicks(prompt.Edit1, QStringLiteral("5"));
    QTest::keyClick(prompt.Edit1, Qt::Key_Return);
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
    EXPECT_FALSE(prompt.isVisible());
    EXPECT_EQ(prompt.Count(), 5);

    TF_TM_Yn preset;
    preset.show();
    QApplication::setActiveWindow(&preset);
    // A preset is enough by itself: nothing is typed, and F5 sent to the window takes the 12.
    preset.SetCount(12);
    QTest::keyClick(&preset, Qt::Key_F5);
    EXPECT_EQ(preset.result(), QDialog::Accepted);
    EXPECT_EQ(preset.Count(), 12);

    TF_TM_Yn cancelled;
    cancelled.show();
    QApplication::setActiveWindow(&cancelled);
    yytest::MsgBoxScript none; // no message comes up
    // Esc leaves without the check for zero, so no message may appear.
    QTest::keyClick(cancelled.Edit1, Qt::Key_Escape);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_TRUE(none.texts().isEmpty());
}

} // namespace
