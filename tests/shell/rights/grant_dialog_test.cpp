// The grant dialog: loading strings into the check trees, ticking like a user, saving.

#include "core/auth/RightsCatalogue.h"
#include "platform/widgets/CheckTree.h"
#include "shell/rights/OperatorGrant.h"
#include "shell/rights/TF_Set_Use.h"
#include "shell/rights/TF_Set_Use_qx.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/shell/rights/RightsFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Strings = std::array<QString, 9>;

// Each test starts with operator 02, who may use both back and front office and has no rights
// strings yet, plus one employee in service (小王) and one stopped (老李).
class GrantDialogTest : public yytest::RightsFixture {
protected:
    void SetUp() override
    {
        RightsFixture::SetUp();
        addEmployee(QStringLiteral("P1"), QStringLiteral("小王"));
        addEmployee(QStringLiteral("P2"), QStringLiteral("老李"), true);
        addOperator(QStringLiteral("02"), QStringLiteral("张三"), true, true);
    }

    // "1010..." in the catalogue's length of each group.
    static Strings Alternating()
    {
        // Positions in a RightId count from 1 but string indexes from 0, so position 1 is index 0
        // and ticked, position 2 is unticked, and so on. A last position is ticked when the
        // group's length is odd.
        Strings s;
        for (const RightGroupDef& g : RightGroups()) {
            QString text;
            for (int i = 0; i < RightCount(g.group); ++i)
                text.append(i % 2 == 0 ? QLatin1Char('1') : QLatin1Char('0'));
            s[static_cast<int>(g.group)] = text;
        }
        return s;
    }

    // Fills the same slots as Alternating, so the two arrays can be compared whole.
    Strings stored(const QString& id)
    {
        Strings s;
        for (const RightGroupDef& g : RightGroups())
            s[static_cast<int>(g.group)] = column(id, g.column);
        return s;
    }

    // Ticks or unticks a tree node the way a user does from the keyboard.
    static void pressSpaceOn(TF_Set_Use_qx& dialog, QTreeWidgetItem* item)
    {
        // A failed assertion here leaves the helper but not the calling test, which goes on and
        // reports further mismatches.
        ASSERT_NE(item, nullptr);
        QTreeWidget* tree = item->treeWidget();
        // CheckTree2 is the tree on the second page, the front office one; the other tree is on
        // the first page. The page is brought forward and the parent opened so that the node is in
        // view when the key arrives.
        const bool front = tree->objectName() == QLatin1String("CheckTree2");
        dialog.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(front ? 1 : 0);
        if (item->parent()) item->parent()->setExpanded(true);
        // The key goes to the tree, not to the node, and the tree applies it to its current item.
        // Without this line Space would act on whichever node was current before.
        tree->setCurrentItem(item);
        QTest::keyClick(tree, Qt::Key_Space);
    }

    // Does not check the outcome, because some tests expect the save to be refused. Callers look
    // at the dialog's result or at the stored columns.
    static void clickSave(TF_Set_Use_qx& dialog)
    {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    }
};

// Changes one group per pass and compares the strings of every group, so a save that writes a
// group into another's column fails even if the changed text itself is right.
TEST_F(GrantDialogTest, RoundTripForEachString)
{
    setRights(QStringLiteral("02"), Alternating());
    for (const RightGroupDef& g : RightGroups()) {
        SCOPED_TRACE(g.column.toStdString());
        const int group = static_cast<int>(g.group);
        const int count = RightCount(g.group);
        // Read again on each pass, because the save of the pass before has already changed one of
        // the strings.
        const Strings before = stored(QStringLiteral("02"));

        TF_Set_Use_qx dialog;
        ASSERT_TRUE(dialog.LoadOperator(QStringLiteral("02")));
        // Untick the first right, tick the second, flip the last.
        for (int position : {1, 2, count})
            pressSpaceOn(dialog, dialog.RightItem(RightId{g.group, position}));
        clickSave(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);

        Strings expected = before;
        // Flips the same positions in the expected text. For U_POS with its ten rights, 1010101010
        // becomes 0110101011: the first goes to 0, the second to 1 and the tenth from 0 to 1. The
        // group needs at least three rights, or the last position would repeat an earlier one and
        // be flipped back.
        QString& text = expected[group];
        for (int position : {1, 2, count}) {
            QChar& c = text[position - 1];
            c = c == QLatin1Char('1') ? QLatin1Char('0') : QLatin1Char('1');
        }
        EXPECT_EQ(stored(QStringLiteral("02")), expected);
        EXPECT_EQ(expected[group].size(), count);
    }
}

// Covers both directions of a group node: its state is derived from the rights below it, and
// ticking it sets them all.
TEST_F(GrantDialogTest, GroupNodeShowsAndSetsItsRights)
{
    Strings s = Alternating();
    s[4] = QString(25, QLatin1Char('1')); // U_Kc all ticked
    s[5] = QString(10, QLatin1Char('0')); // U_Money none
    s[6] = QStringLiteral("1101");        // U_Other short: the rest unticked
    s[7] = QString();                     // U_Member empty
    setRights(QStringLiteral("02"), s);

    TF_Set_Use_qx dialog;
    ASSERT_TRUE(dialog.LoadOperator(QStringLiteral("02")));
    EXPECT_EQ(CheckTree::State(dialog.GroupItem(RightGroup::Kc)), Qt::Checked);
    EXPECT_EQ(CheckTree::State(dialog.GroupItem(RightGroup::Money)), Qt::Unchecked);
    EXPECT_EQ(CheckTree::State(dialog.GroupItem(RightGroup::Other)), Qt::PartiallyChecked);
    EXPECT_EQ(CheckTree::State(dialog.GroupItem(RightGroup::Member)), Qt::Unchecked);
    // Sale keeps its alternating string, so some of its rights are ticked and some are not.
    EXPECT_EQ(CheckTree::State(dialog.GroupItem(RightGroup::Sale)), Qt::PartiallyChecked);

    // The three presses cover each starting state. A partly ticked group goes to fully ticked
    // first, not to empty, so one press never drops rights from a mixed group.
    pressSpaceOn(dialog, dialog.GroupItem(RightGroup::Sale));   // partly -> all
    pressSpaceOn(dialog, dialog.GroupItem(RightGroup::Kc));     // all -> none
    pressSpaceOn(dialog, dialog.GroupItem(RightGroup::Member)); // none -> all
    clickSave(dialog);

    EXPECT_EQ(column(QStringLiteral("02"), QStringLiteral("U_Sale")), QString(32, QLatin1Char('1')));
    EXPECT_EQ(column(QStringLiteral("02"), QStringLiteral("U_Kc")), QString(25, QLatin1Char('0')));
    EXPECT_EQ(column(QStringLiteral("02"), QStringLiteral("U_Member")), QString(11, QLatin1Char('1')));
    // Nobody touched this group, yet its string grows: the save writes one character per right, so
    // the four stored ones are followed by nine zeros to make thirteen.
    EXPECT_EQ(column(QStringLiteral("02"), QStringLiteral("U_Other")), QStringLiteral("1101000000000"));
}

// A string shorter than its group that denies nothing (written when the group had fewer rights)
// allows every right of the group, and the dialog shows them so: saving it unchanged keeps them.
TEST_F(GrantDialogTest, AShortStringThatDeniesNothingShowsItsWholeGroupTicked)
{
    Strings s = Alternating();
    // Compare U_Other in the test above: 1101 contains a 0, so its missing rights count as denied,
    // while 1111 contains none and its missing 28 rights count as allowed.
    s[3] = QStringLiteral("1111"); // U_Sale, 32 rights
    setRights(QStringLiteral("02"), s);

    TF_Set_Use_qx dialog;
    ASSERT_TRUE(dialog.LoadOperator(QStringLiteral("02")));
    EXPECT_EQ(CheckTree::State(dialog.GroupItem(RightGroup::Sale)), Qt::Checked);
    clickSave(dialog);
    EXPECT_EQ(column(QStringLiteral("02"), QStringLiteral("U_Sale")), QString(32, QLatin1Char('1')));
}

// An empty string also contains no 0, but unlike a short string of ones it grants nothing. This
// keeps an operator without any strings from opening with everything ticked.
TEST_F(GrantDialogTest, EmptyStringsOpenUntickedAndSaveAsDenied)
{
    TF_Set_Use_qx dialog;
    ASSERT_TRUE(dialog.LoadOperator(QStringLiteral("02")));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("[张三]的权限"));
    for (const RightDef& r : AllRights())
        EXPECT_FALSE(CheckTree::IsChecked(dialog.RightItem(r.id)));
    clickSave(dialog);
    // Saving untouched turns the empty columns into explicit zeros of full length.
    for (const RightGroupDef& g : RightGroups())
        EXPECT_EQ(column(QStringLiteral("02"), g.column), DeniedRightsString(g.group)) << g.column.toStdString();
    // One save writes one log row, however many groups it stores.
    EXPECT_EQ(useLogRows(), 1);
}

// Follows the default handler (mryg) and the highest discount (yhje) from the row into the dialog,
// through an edit, and back into the row.
TEST_F(GrantDialogTest, FrontOfficeDefaults)
{
    // The stored handler is the stopped employee, so the box has no entry for him and must fall
    // back to its first one.
    exec(QStringLiteral("update Users set mryg='老李', yhje=12.5 where id='02'"));
    TF_Set_Use_qx dialog;
    ASSERT_TRUE(dialog.LoadOperator(QStringLiteral("02")));
    auto* handler = dialog.findChild<QComboBox*>(QStringLiteral("AdvComboBox1"));
    auto* discount = dialog.findChild<QLineEdit*>(QStringLiteral("AdvEdit4"));
    EXPECT_EQ(handler->itemText(0), QStringLiteral("无"));
    // The entries are 无 and 小王.
    EXPECT_EQ(handler->count(), 2) << "only employees in service";
    EXPECT_EQ(handler->currentText(), QStringLiteral("无")) << "a stopped employee is not listed";
    EXPECT_EQ(discount->text(), QStringLiteral("12.50"));

    handler->setCurrentIndex(handler->findText(QStringLiteral("小王")));
    discount->selectAll();
    // The x is typed in the middle to show that the editor drops a bad key and still takes the
    // digit after it.
    QTest::keyClicks(discount, QStringLiteral("88.3x5"));
    EXPECT_EQ(discount->text(), QStringLiteral("88.35")) << "two decimals, digits only";
    pressSpaceOn(dialog, dialog.RightItem(Right::POS_Return));
    clickSave(dialog);
    EXPECT_EQ(column(QStringLiteral("02"), QStringLiteral("mryg")), QStringLiteral("小王"));
    // The dialog shows two decimals, but the column read as text has four.
    EXPECT_EQ(column(QStringLiteral("02"), QStringLiteral("yhje")), QStringLiteral("88.3500"));
    // POS_Return is the last of the ten counter rights, so a single tick puts the 1 at the end.
    EXPECT_EQ(column(QStringLiteral("02"), QStringLiteral("U_POS")), QStringLiteral("0000000001"));

    // A second dialog proves that the handler is read back from the row and not merely left over
    // in the first one's box.
    TF_Set_Use_qx again;
    ASSERT_TRUE(again.LoadOperator(QStringLiteral("02")));
    auto* handler2 = again.findChild<QComboBox*>(QStringLiteral("AdvComboBox1"));
    EXPECT_EQ(handler2->currentText(), QStringLiteral("小王"));
    handler2->setCurrentIndex(0);
    clickSave(again);
    // The word 无 is a display entry and must not reach the column as if it were an employee's
    // name.
    EXPECT_EQ(column(QStringLiteral("02"), QStringLiteral("mryg")), QString()) << "\"无\" stores no handler";
}

// An emptied (or lone ".") highest counter discount is no figure: the save refuses it on its box and
// the operator keeps the figure stored before.
TEST_F(GrantDialogTest, AnEmptiedHighestDiscountIsRefusedNotStoredAsZero)
{
    exec(QStringLiteral("update Users set yhje=12.5 where id='02'"));
    // The empty text types nothing after the Delete key and leaves the box empty; the dot leaves a
    // text without any digit. Both must be told apart from a typed 0.
    for (const char* typed : {"", "."}) {
        SCOPED_TRACE(typed);
        TF_Set_Use_qx dialog;
        ASSERT_TRUE(dialog.LoadOperator(QStringLiteral("02")));
        dialog.show();
        auto* discount = dialog.findChild<QLineEdit*>(QStringLiteral("AdvEdit4"));
        discount->selectAll();
        QTest::keyClick(discount, Qt::Key_Delete);
        QTest::keyClicks(discount, QString::fromLatin1(typed));
        // The answer has to be in place before the click, because the message comes up while the
        // save is still running.
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        clickSave(dialog);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请输入有效的数值！")});
        // An open dialog that was never finished also reports Rejected, so this shows just that
        // the save did not accept; the column check below shows that nothing was written.
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(column(QStringLiteral("02"), QStringLiteral("yhje")), QStringLiteral("12.5000"));
    }
}

// An operator without front office access has that page hidden, and a save must not write the
// hidden settings, neither as zeros nor as blanks.
TEST_F(GrantDialogTest, WithoutFrontOfficeTheCounterSettingsStay)
{
    addOperator(QStringLiteral("03"), QStringLiteral("李四"), true, false);
    Strings s = Alternating();
    setRights(QStringLiteral("03"), s);
    exec(QStringLiteral("update Users set mryg='小王', yhje=5 where id='03'"));

    TF_Set_Use_qx dialog;
    ASSERT_TRUE(dialog.LoadOperator(QStringLiteral("03")));
    auto* pages = dialog.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    EXPECT_TRUE(pages->isTabVisible(0));
    EXPECT_FALSE(pages->isTabVisible(1));
    pressSpaceOn(dialog, dialog.RightItem(Right::Setup_Operators));
    clickSave(dialog);

    // Setup_Operators is position 11, so index 10. The alternating string has a 1 there, and the
    // expected text turns it into 0.
    s[1][10] = QLatin1Char('0') == s[1][10] ? QLatin1Char('1') : QLatin1Char('0');
    EXPECT_EQ(stored(QStringLiteral("03")), s) << "U_POS is kept as it was";
    EXPECT_EQ(column(QStringLiteral("03"), QStringLiteral("mryg")), QStringLiteral("小王"));
    EXPECT_EQ(column(QStringLiteral("03"), QStringLiteral("yhje")), QStringLiteral("5.0000"));
}

// Copying loads another operator's strings into the trees of the open dialog; the row changes when
// that dialog is saved.
TEST_F(GrantDialogTest, CopyRightsFromAnotherOperator)
{
    addOperator(QStringLiteral("03"), QStringLiteral("李四"), true, true);
    Strings other;
    // A short 01 in every group denies the first right, grants the second and, as it contains a 0,
    // denies the rest.
    for (const RightGroupDef& g : RightGroups())
        other[static_cast<int>(g.group)] = QStringLiteral("01");
    setRights(QStringLiteral("03"), other);
    exec(QStringLiteral("update Users set mryg='小王', yhje=9 where id='03'"));
    exec(QStringLiteral("update Users set yhje=1 where id='02'"));

    TF_Set_Use_qx dialog;
    ASSERT_TRUE(dialog.LoadOperator(QStringLiteral("02")));
    QStringList offered;
    // The search returns every action in the dialog, so the copy entries are picked out by their
    // object name, which ends in the source operator's id.
    for (QAction* a : dialog.findChildren<QAction*>())
        if (a->objectName().startsWith(QStringLiteral("CopyFrom_"))) offered.append(a->text());
    // Sorted so that the comparison does not depend on the order of the actions. Operator 02 is
    // missing from the expected list because an operator is not offered as a source for itself.
    offered.sort();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("操作员：[admin]"), QStringLiteral("操作员：[李四]")}));

    dialog.findChild<QAction*>(QStringLiteral("CopyFrom_03"))->trigger();
    EXPECT_EQ(column(QStringLiteral("02"), QStringLiteral("U_Setup")), QString()) << "nothing saved yet";
    clickSave(dialog);

    for (const RightGroupDef& g : RightGroups()) {
        QString expected = DeniedRightsString(g.group);
        // Index 1 is the second right, the one granted by 01. The copied string is stored at the
        // full length of its group, not at the two characters of the source.
        expected[1] = QLatin1Char('1');
        EXPECT_EQ(column(QStringLiteral("02"), g.column), expected) << g.column.toStdString();
    }
    EXPECT_EQ(column(QStringLiteral("02"), QStringLiteral("mryg")), QString()) << "defaults are not copied";
    // The source has 9 and the target had 1, so the two cannot be confused.
    EXPECT_EQ(column(QStringLiteral("02"), QStringLiteral("yhje")), QStringLiteral("1.0000"));

    // Copying from the administrator loads the strings its row holds, as from any operator (the
    // administrator's own rights do not come from them).
    setRights(QStringLiteral("01"), Alternating());
    TF_Set_Use_qx again;
    ASSERT_TRUE(again.LoadOperator(QStringLiteral("02")));
    again.findChild<QAction*>(QStringLiteral("CopyFrom_01"))->trigger();
    clickSave(again);
    for (const RightGroupDef& g : RightGroups())
        EXPECT_EQ(column(QStringLiteral("02"), g.column), Alternating()[static_cast<int>(g.group)])
            << g.column.toStdString();
}

TEST_F(GrantDialogTest, CancelSavesNothing)
{
    setRights(QStringLiteral("02"), Alternating());
    TF_Set_Use_qx dialog;
    ASSERT_TRUE(dialog.LoadOperator(QStringLiteral("02")));
    // Makes a pending change first; without it the test would pass even if Cancel saved.
    pressSpaceOn(dialog, dialog.GroupItem(RightGroup::Setup));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(stored(QStringLiteral("02")), Alternating());
    EXPECT_EQ(useLogRows(), 0);
}

// Calls the save directly, without a dialog, to show that the refusal is in the store itself and
// holds for any caller.
TEST_F(GrantDialogTest, AdministratorsRowIsNeverChanged)
{
    GrantInput input;
    input.id = QStringLiteral("01");
    for (const RightGroupDef& g : RightGroups())
        input.strings[static_cast<int>(g.group)] = DeniedRightsString(g.group);
    EXPECT_THROW(OperatorGrant::Save(input), EDatabaseError);
    // Nothing in this test sets the column, so these 65 ones are what the account set came with.
    EXPECT_EQ(column(QStringLiteral("01"), QStringLiteral("U_Setup")), QString(65, QLatin1Char('1')));
}

// The grant through the operator list, as the "授权" button opens it.
TEST_F(GrantDialogTest, FromTheOperatorList)
{
    TF_Set_Use list;
    ASSERT_TRUE(list.Locate(QStringLiteral("02")));
    yytest::ModalScript script;
    // Registered before the click, since the handler has to work on the grant dialog while the
    // button's click is still being processed.
    script.on(QStringLiteral("F_Set_Use_qx"), [](QWidget* w) {
        auto& dialog = static_cast<TF_Set_Use_qx&>(*w);
        pressSpaceOn(dialog, dialog.RightItem(Right::Setup_Operators));
        clickSave(dialog);
    });
    QTest::mouseClick(list.findChild<QPushButton*>(QStringLiteral("BtnGrant")), Qt::LeftButton);
    // Shows that the dialog really opened and the handler ran.
    EXPECT_EQ(script.pending(), 0);
    QString expected = DeniedRightsString(RightGroup::Setup);
    expected[10] = QLatin1Char('1');
    EXPECT_EQ(column(QStringLiteral("02"), QStringLiteral("U_Setup")), expected);
    // The list must still stand on the operator just granted after the dialog closes.
    EXPECT_EQ(list.CurrentId(), QStringLiteral("02"));
}

} // namespace
