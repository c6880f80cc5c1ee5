// The shortcut page: defining shortcuts, their buttons, their survival across a restart, and the
// recent operations.

#include "shell/nav/NavTables.h"
#include "shell/nav/OftenStore.h"
#include "shell/nav/TF_Often_Custom.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/shell/nav/NavFixture.h"

#include <QGridLayout>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

namespace {

using yytest::NavTest;

// Tests the shortcut page from the customisation dialog through the table Often to the buttons.
// customise() opens the modal dialog by the page's link and runs a callback in it, where choose()
// and save() act as the user; afterwards shortcutRows() shows what was stored and buttons() what
// the page made of it. Rows with zt=1 are shortcuts, rows with zt=2 recent operations. Dropping
// and remaking the navigator stands for a restart of the program.
class ShortcutsTest : public NavTest {
protected:
    Nav::TF_Often* often() const { return area->OftenPage(); }
    QList<QToolButton*> buttons() const
    {
        QList<QToolButton*> out;
        for (QToolButton* b : often()->ShortcutArea()->findChildren<QToolButton*>())
            if (b->objectName().startsWith(QLatin1String("Sp_b_"))) out.append(b);
        // Sorted by the number after the five characters of "Sp_b_". Compared as text, Sp_b_10
        // would come before Sp_b_2 and the order would not be that of the shortcuts.
        std::sort(out.begin(), out.end(), [](QToolButton* a, QToolButton* b) {
            return a->objectName().mid(5).toInt() < b->objectName().mid(5).toInt();
        });
        return out;
    }
    static QStringList captions(const QList<QToolButton*>& list)
    {
        QStringList out;
        for (QToolButton* b : list)
            out.append(b->text());
        return out;
    }
    // Runs the customisation dialog from the page's link; `work` acts inside it.
    void customise(std::function<void(QWidget*)> work)
    {
        // Has to exist before the click, which returns only when the modal dialog is closed.
        // CloseAll ends the dialog even if work leaves it open.
        yytest::ModalScript watcher(yytest::ModalScript::CloseAll);
        // The checks inside work run only if the dialog appears; without this flag a dialog that
        // never opened would let them pass unnoticed.
        bool ran = false;
        watcher.on(QStringLiteral("F_Often_Custom"), [&](QWidget* dialog) {
            ran = true;
            work(dialog);
        });
        QTest::mouseClick(often()->findChild<QPushButton*>(QStringLiteral("Label1")), Qt::LeftButton);
        EXPECT_TRUE(ran) << "the dialog never showed";
    }
    // Picks an operation by its caption on the left and adds it with the button. A failed ASSERT
    // leaves only this function, so the calling test goes on with the operation not added.
    static void choose(QWidget* dialog, const QString& caption)
    {
        auto* all = dialog->findChild<QListWidget*>(QStringLiteral("ListView1"));
        const auto found = all->findItems(caption, Qt::MatchExactly);
        // Exactly one match also proves that no two offered operations share this caption.
        ASSERT_EQ(found.size(), 1) << caption.toStdString();
        all->setCurrentItem(found.first());
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
    }
    static void save(QWidget* dialog)
    {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    }
    QStringList shortcutRows()
    {
        QStringList out;
        // Ordered by id, the rows come in the order they were saved, which is the order of the
        // buttons.
        auto q = open(QStringLiteral("select Form, Sender, Caption from Often where zt=1 order by id"));
        for (q->First(); !q->Eof(); q->Next())
            out.append(q->FieldByName("Form").AsString() + QLatin1Char('/') + q->FieldByName("Sender").AsString() +
                       QLatin1Char('/') + q->FieldByName("Caption").AsString());
        return out;
    }
};

TEST_F(ShortcutsTest, SavedShortcutsBecomeButtonsThatSurviveARestart)
{
    yytest::RegisterFake(QStringLiteral("TF_S_XS"), true);
    yytest::RegisterFake(QStringLiteral("TF_Money_Out"), false);
    customise([&](QWidget* dialog) {
        choose(dialog, QStringLiteral("商品销售"));
        choose(dialog, QStringLiteral("费用支出"));
        choose(dialog, QStringLiteral("调拔查询"));
        save(dialog);
    });
    // The stored key is that of the command, which is not always the name of a page instance: the
    // expense tile of F_Money1 is kept as Money1, the sale tile of F_Sale1 as Sale.
    EXPECT_EQ(shortcutRows(), (QStringList{QStringLiteral("Sale/AdvShapeButton1/商品销售"),
                                           QStringLiteral("Money1/AdvShapeButton1/费用支出"),
                                           QStringLiteral("KC/AdvShapeButton8/调拔查询")}));
    EXPECT_EQ(captions(buttons()),
              (QStringList{QStringLiteral("商品销售"), QStringLiteral("费用支出"), QStringLiteral("调拔查询")}));

    // The program ends and starts again: the buttons come back from Often, in the same places.
    DropNavigator();
    MakeNavigator();
    const QList<QToolButton*> again = buttons();
    // Fatal on failure, because the lines below index three buttons.
    ASSERT_EQ(captions(again),
              (QStringList{QStringLiteral("商品销售"), QStringLiteral("费用支出"), QStringLiteral("调拔查询")}));
    EXPECT_EQ(again[0]->geometry(), QRect(28, 24, 80, 80));
    // The second place lies one step of 106 pixels to the right: 28 + 106 = 134, in the same row.
    EXPECT_EQ(again[1]->geometry(), QRect(134, 24, 80, 80));
    // Tag repeats the zt of the row the button was made from: 1 for a shortcut, 2 for a recent
    // operation.
    EXPECT_EQ(again[0]->property("Tag").toInt(), 1);
    EXPECT_TRUE(again[0]->isEnabled());
    EXPECT_FALSE(again[2]->isEnabled()) << "the transfer query window is not registered";

    // A shortcut is the tile: its right, its recent operation, its window.
    UserRights[3] = QStringLiteral("0");
    {
        yytest::ModalScript watcher(yytest::ModalScript::CloseAll);
        // Without the right the click brings up F_Popedom in place of the sale.
        QTest::mouseClick(again[0], Qt::LeftButton);
        EXPECT_EQ(watcher.seen(), QStringList{QStringLiteral("F_Popedom")});
    }
    EXPECT_TRUE(host.docked.isEmpty());
    // The right is checked before anything is recorded, so a refused operation leaves no row.
    EXPECT_EQ(oftenRows(2), 0);
    UserRights[3] = QStringLiteral("1");
    // The same button works again without being rebuilt: the right is read at each click and not
    // kept in the button.
    QTest::mouseClick(again[0], Qt::LeftButton);
    ASSERT_EQ(host.docked.size(), 1);
    EXPECT_EQ(host.docked[0].formName, QStringLiteral("F_S_XS"));
    EXPECT_EQ(lastRecent(), (Nav::RecentEntry{QStringLiteral("Sale"), QStringLiteral("AdvShapeButton1"),
                                              QStringLiteral("商品销售")}));
    {
        yytest::ModalScript watcher(yytest::ModalScript::CloseAll);
        QTest::mouseClick(again[1], Qt::LeftButton);
        EXPECT_EQ(watcher.seen(), QStringList{QStringLiteral("F_Money_Out")});
    }
}

TEST_F(ShortcutsTest, TwentyOneShortcutsFillThreeRowsAndTheTwentySecondIsRefused)
{
    // Prepared before the dialog opens, since the refusal of the 22nd shortcut is a message box
    // that must be answered while the dialog is still up.
    yytest::MsgBoxScript script;
    script.answer(QMessageBox::Ok);
    customise([&](QWidget* dialog) {
        // Two captions alternate, so the same operation is added many times over: duplicates are
        // accepted and count towards the limit.
        for (int i = 0; i < 21; ++i)
            choose(dialog, i % 2 ? QStringLiteral("库存盘点") : QStringLiteral("商品设置"));
        choose(dialog, QStringLiteral("采购进货"));
        // The refused operation is not added, and the 21 already defined stay.
        EXPECT_EQ(dialog->findChild<QListWidget*>(QStringLiteral("ListView2"))->count(), 21);
        save(dialog);
    });
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].text, QStringLiteral("快捷键最多只能定义21个！"));
    EXPECT_EQ(script.shown()[0].caption, QStringLiteral("系统信息"));
    const QList<QToolButton*> list = buttons();
    ASSERT_EQ(list.size(), 21);
    // A set keeps each distinct height once, so 21 buttons come down to the rows they stand in.
    QSet<int> tops;
    for (int i = 0; i < 21; ++i) {
        // Seven buttons fill a row: number 6 stands at 28 + 106 * 6 = 664, and number 7 starts
        // again at 28.
        EXPECT_EQ(list[i]->x(), 28 + 106 * (i % 7)) << i;
        tops.insert(list[i]->y());
    }
    // The rows are 89 pixels apart: 24, 113, 202.
    EXPECT_EQ(tops, (QSet<int>{24, 113, 202}));
}

TEST_F(ShortcutsTest, RemovingAndSavingAnEmptyListLeavesNoShortcut)
{
    customise([&](QWidget* dialog) {
        choose(dialog, QStringLiteral("商品设置"));
        choose(dialog, QStringLiteral("客户设置"));
        save(dialog);
    });
    ASSERT_EQ(buttons().size(), 2);
    customise([&](QWidget* dialog) {
        auto* defined = dialog->findChild<QListWidget*>(QStringLiteral("ListView2"));
        ASSERT_EQ(defined->count(), 2) << "the dialog shows the saved shortcuts";
        defined->setCurrentRow(0);
        // Removes the selected first row; the other shortcut moves up to row 0, which the next
        // line relies on.
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("SpeedButton2")), Qt::LeftButton);
        // Computed after the removal, when the remaining item is in its final place.
        // visualItemRect() gives viewport coordinates, so the clicks go to the viewport and not to
        // the list.
        const QPoint first = defined->visualItemRect(defined->item(0)).center();
        QTest::mouseClick(defined->viewport(), Qt::LeftButton, {}, first);
        // A double click on a defined shortcut removes it as well. The single click before it
        // comes first as it would with a real mouse.
        QTest::mouseDClick(defined->viewport(), Qt::LeftButton, {}, first);
        EXPECT_EQ(defined->count(), 0);
        // Saving an empty list has to delete the two stored rows; an empty list is a valid result,
        // not a reason to skip the save.
        save(dialog);
    });
    EXPECT_TRUE(shortcutRows().isEmpty());
    EXPECT_TRUE(buttons().isEmpty());
}

TEST_F(ShortcutsTest, LeavingTheDialogWithoutSavingChangesNothing)
{
    exec(QStringLiteral("insert into Often(Form,Sender,zt,Caption) values('Setup','AdvShapeButton1',1,'商品设置')"));
    // The row was written behind the page's back, so the navigator is made anew to start from it.
    DropNavigator();
    MakeNavigator();
    customise([&](QWidget* dialog) {
        choose(dialog, QStringLiteral("客户设置"));
        // Escape closes the dialog with an operation chosen but not saved.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(shortcutRows(), QStringList{QStringLiteral("Setup/AdvShapeButton1/商品设置")});
    EXPECT_EQ(oftenRows(1), 1);
}

TEST_F(ShortcutsTest, OnlyOperationsWhoseControlExistsAreOffered)
{
    QStringList offered;
    for (const Nav::ShortcutOffer& o : Nav::Navigator::OfferedShortcuts()) {
        offered.append(o.caption);
        const Nav::Command* c = Nav::Navigator::Find(o.key, o.control);
        // An offered operation must be found under its key and control, otherwise the shortcut
        // would have nothing to run.
        ASSERT_TRUE(c) << o.caption.toStdString();
    }
    // Equal sizes mean that no entry of the catalogue was dropped while the offers were made.
    EXPECT_EQ(offered.size(), int(Nav::ShortcutCatalogue().size()));
    // The sales rankings' entry has no toolbar button but reaches the statistics page's tile.
    EXPECT_TRUE(offered.contains(QStringLiteral("销售排行")));
    // The renamed operations reach what their captions say.
    const auto windowOf = [](const QString& key, const QString& control) {
        // Find() gives the command named by the pair, Target() the one that is finally run. The
        // result of Find() is dereferenced at once, so the pairs passed in must exist; a missing
        // target gives an empty string.
        const Nav::Command* c = Nav::Navigator::Target(*Nav::Navigator::Find(key, control));
        return c ? c->window : QString();
    };
    EXPECT_EQ(windowOf(QStringLiteral("Form1"), QStringLiteral("N79")), QStringLiteral("TFzhcx"));
    EXPECT_EQ(windowOf(QStringLiteral("Sale"), QStringLiteral("Label6")), QStringLiteral("TF_s_ygxsfx"));
    EXPECT_EQ(windowOf(QStringLiteral("KC"), QStringLiteral("AdvShapeButton8")), QStringLiteral("TF_KC_ChangeCX"));
    EXPECT_EQ(windowOf(QStringLiteral("KC"), QStringLiteral("AdvShapeButton9")), QStringLiteral("TF_BsByCX"));
    EXPECT_EQ(windowOf(QStringLiteral("KC"), QStringLiteral("AdvShapeButton10")), QStringLiteral("TF_KC_BJ"));
    // Page keys compare exactly; the statistics and member pages are no shortcut keys.
    EXPECT_FALSE(Nav::Navigator::ShortcutExists(QStringLiteral("sale"), QStringLiteral("AdvShapeButton1")));
    // Label9 is refused under the key hygl, so an operation of that page can't be stored as a
    // shortcut by its page key.
    EXPECT_FALSE(Nav::Navigator::ShortcutExists(QStringLiteral("hygl"), QStringLiteral("Label9")));

    // The dialog lists exactly the offered operations.
    customise([&](QWidget* dialog) {
        auto* all = dialog->findChild<QListWidget*>(QStringLiteral("ListView1"));
        QStringList listed;
        for (int i = 0; i < all->count(); ++i)
            listed.append(all->item(i)->text());
        // Compares the order too: the dialog shows the operations as OfferedShortcuts() returns
        // them.
        EXPECT_EQ(listed, offered);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
}

TEST_F(ShortcutsTest, RowsThatReachNoControlGetNoButton)
{
    // Only the second row can give a button. The first names a known key with a control it does
    // not have, the third an unknown key, and the fourth is a recent operation, not a shortcut.
    exec(QStringLiteral("insert into Often(Form,Sender,zt,Caption) values"
                        "('Form1','AdvShapeButton1',1,'无按钮'),('Setup','AdvShapeButton4',1,'客户设置'),"
                        "('Nowhere','AdvShapeButton1',1,'无'),('Setup','AdvShapeButton4',2,'客户设置')"));
    // Called directly because the rows were inserted past the page, which does not watch the
    // table.
    often()->RebuildOftenButtons();
    const QList<QToolButton*> list = buttons();
    EXPECT_EQ(captions(list), QStringList{QStringLiteral("客户设置")});
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0]->pos(), QPoint(28, 24)) << "the first button takes the first place";
}

TEST_F(ShortcutsTest, AFailedSaveKeepsTheShortcutsAsTheyWere)
{
    exec(QStringLiteral("insert into Often(Form,Sender,zt,Caption) values('Setup','AdvShapeButton1',1,'商品设置')"));
    // The first entry can be stored; the second has a caption of 200 characters, at which the save
    // throws. The failure thus comes after the work has begun, when only a rollback can bring the
    // old row back.
    const QVector<Nav::ShortcutOffer> broken = {
        {QStringLiteral("客户设置"), QStringLiteral("Setup"), QStringLiteral("AdvShapeButton4")},
        {QString(200, QLatin1Char('x')), QStringLiteral("Setup"), QStringLiteral("AdvShapeButton5")},
    };
    EXPECT_THROW(Nav::OftenStore::SaveShortcuts(broken), EDatabaseError);
    EXPECT_EQ(shortcutRows(), QStringList{QStringLiteral("Setup/AdvShapeButton1/商品设置")});
    // A transaction left open would draw the statements that follow into it.
    EXPECT_FALSE(RmoHelper->InTransaction());
}

TEST_F(ShortcutsTest, RecentOperationsAreShownNewestFirstAndOpenLikeTheirTiles)
{
    yytest::RegisterFake(QStringLiteral("TF_S_XS"), true);
    // Oldest first; the sale twice; a row whose control exists nowhere; the sales rankings' entry,
    // which the statistics page's tile records.
    exec(QStringLiteral("insert into Often(Form,Sender,zt,Caption) values"
                        "('Sale','AdvShapeButton1',2,'商品销售'),('KC','AdvShapeButton1',2,'库存调拔'),"
                        "('Nowhere','AdvShapeButton1',2,'无'),('Form1','AdvShapeButton5',2,'销售排行'),"
                        "('Sale','AdvShapeButton1',2,'商品销售'),('Setup','AdvShapeButton1',1,'商品设置')"));
    // Reads the buttons in the order the grid holds them, which is the order the user sees. The
    // cast relies on the recent area having a QGridLayout.
    auto recent = [&] {
        QList<QToolButton*> out;
        auto* grid = static_cast<QGridLayout*>(often()->RecentArea()->layout());
        for (int i = 0; i < grid->count(); ++i)
            if (auto* b = qobject_cast<QToolButton*>(grid->itemAt(i)->widget())) out.append(b);
        return out;
    };
    // The page reads them whenever it comes to the front.
    area->show();
    // Another page is shown first, so that the shortcut page really comes to the front and reads
    // the rows inserted above.
    ASSERT_TRUE(area->BringToFront(QStringLiteral("F_Purchase1")));
    ASSERT_TRUE(area->BringToFront(often()->objectName()));
    QList<QToolButton*> shown = recent();
    // Five recent rows give three buttons. Read from the newest: the sale, the rankings, then the
    // row that reaches no control and is left out, the transfer, and the first sale, which is
    // already shown.
    ASSERT_EQ(captions(shown),
              (QStringList{QStringLiteral("商品销售"), QStringLiteral("销售排行"), QStringLiteral("库存调拔")}));
    EXPECT_EQ(shown[0]->property("Tag").toInt(), 2);
    EXPECT_TRUE(shown[0]->isEnabled());
    EXPECT_FALSE(shown[1]->isEnabled()) << "the sales rankings window is not registered";
    EXPECT_FALSE(shown[2]->isEnabled()) << "the transfer window is not registered";

    // A recent operation opens like its tile and becomes the newest.
    QTest::mouseClick(shown[0], Qt::LeftButton);
    ASSERT_EQ(host.docked.size(), 1);
    EXPECT_EQ(host.docked[0].formName, QStringLiteral("F_S_XS"));
    // Five rows were inserted with zt=2 and the click adds one. The table keeps repeated
    // operations; only the display merges them.
    EXPECT_EQ(oftenRows(2), 6);

    // Cleared: the panel is empty, the shortcuts stay.
    {
        yytest::MsgBoxScript script;
        script.answer(QMessageBox::Yes);
        QTest::mouseClick(often()->findChild<QPushButton*>(QStringLiteral("Label2")), Qt::LeftButton);
    }
    EXPECT_TRUE(recent().isEmpty());
    // Leaving the page and coming back makes it read the table again, so the second check shows
    // that the rows are gone and not just the buttons.
    ASSERT_TRUE(area->BringToFront(QStringLiteral("F_Purchase1")));
    ASSERT_TRUE(area->BringToFront(often()->objectName()));
    EXPECT_TRUE(recent().isEmpty());
    EXPECT_EQ(oftenRows(1), 1);
}

TEST_F(ShortcutsTest, ClearingTheRecentOperationsAsksFirstAndKeepsTheShortcuts)
{
    exec(QStringLiteral("insert into Often(Form,Sender,zt,Caption) values"
                        "('Sale','AdvShapeButton1',2,'商品销售'),('KC','AdvShapeButton1',2,'库存调拔'),"
                        "('Setup','AdvShapeButton1',1,'商品设置')"));
    // The same link is used for both answers, so the refusal must leave it working.
    auto* link = often()->findChild<QPushButton*>(QStringLiteral("Label2"));
    {
        yytest::MsgBoxScript script;
        script.answer(QMessageBox::No);
        QTest::mouseClick(link, Qt::LeftButton);
        ASSERT_EQ(script.shown().size(), 1);
        EXPECT_EQ(script.shown()[0].text, QStringLiteral("确认要清除掉所有的操作吗?"));
        EXPECT_EQ(script.shown()[0].caption, QStringLiteral("系统提示"));
        // The icon is checked too, since the box asks for a decision and does not just inform.
        EXPECT_EQ(script.shown()[0].icon, QMessageBox::Question);
    }
    EXPECT_EQ(oftenRows(2), 2) << "No keeps them";
    {
        yytest::MsgBoxScript script;
        script.answer(QMessageBox::Yes);
        QTest::mouseClick(link, Qt::LeftButton);
    }
    EXPECT_EQ(oftenRows(2), 0);
    EXPECT_EQ(oftenRows(1), 1);
}

TEST(ShortcutLayout, SevenButtonsARow)
{
    // Index 13, for example, is row 13 / 7 = 1 and column 13 % 7 = 6, which gives x = 28 + 6 * 106
    // = 664 and y = 24 + 89 = 113.
    const QList<QPoint> expected = {{28, 24}, {134, 24}, {664, 24}, {28, 113}, {664, 113}, {28, 202}, {664, 202}};
    // The first and the last place of each of the three rows, where a wrong row break would show,
    // and place 1 for the step between neighbours.
    const QList<int> index = {0, 1, 6, 7, 13, 14, 20};
    for (int i = 0; i < index.size(); ++i)
        EXPECT_EQ(Nav::OftenStore::ButtonPosition(index[i]), expected[i]) << index[i];
}

} // namespace
