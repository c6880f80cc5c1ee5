// Docking work windows as closable tabs of the main window: one instance per name, the tab on the
// left after a close, the ways to close, and grid layouts across a close.

#include "platform/IniFile.h"
#include "tests/shell/mainwin/MainWinFixture.h"

#include <QFile>
#include <QHeaderView>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>

namespace {

using Docking = yytest::MainWinTest;
using yytest::KeyWindow;

TEST_F(Docking, OpeningAWindowTwiceActivatesItsTabInsteadOfASecondCopy)
{
    registerKeyWindow(QStringLiteral("F_S_XS"), QStringLiteral("商品销售"));
    registerKeyWindow(QStringLiteral("F_P_Purchase"), QStringLiteral("采购进货"));

    KeyWindow* sale = open(QStringLiteral("F_S_XS"));
    ASSERT_NE(sale, nullptr);
    KeyWindow* purchase = open(QStringLiteral("F_P_Purchase"));
    ASSERT_NE(purchase, nullptr);
    EXPECT_EQ(tabs()->count(), 3);
    EXPECT_EQ(tabs()->currentIndex(), 2);

    tabs()->setCurrentIndex(0);
    EXPECT_EQ(open(QStringLiteral("F_S_XS")), sale);
    EXPECT_EQ(tabs()->count(), 3);
    EXPECT_EQ(tabs()->currentIndex(), 1);
    EXPECT_EQ(made.value(QStringLiteral("F_S_XS")), 1);

    // The tab carries the window's name and caption; the window fills it.
    EXPECT_EQ(tabs()->tabText(1), QStringLiteral("商品销售"));
    EXPECT_EQ(tabs()->widget(1)->objectName(), QStringLiteral("F_S_XS"));
    EXPECT_EQ(form->FormOfTab(1), sale);
    EXPECT_EQ(form->DockedForm(QStringLiteral("F_P_Purchase")), purchase);
    EXPECT_TRUE(sale->IsDocked());
    EXPECT_FALSE(sale->isWindow());
    EXPECT_TRUE(sale->isVisible());
}

TEST_F(Docking, ClosingAWindowActivatesTheTabOnItsLeftAndTheLastOneTheNavigationTab)
{
    for (const char* n : {"F_A", "F_B", "F_C"})
        registerKeyWindow(QLatin1String(n), QLatin1String(n));
    QPointer<KeyWindow> a = open(QStringLiteral("F_A"));
    QPointer<KeyWindow> b = open(QStringLiteral("F_B"));
    QPointer<KeyWindow> c = open(QStringLiteral("F_C"));

    // The middle one while it is active: the one on its left.
    tabs()->setCurrentIndex(2);
    ASSERT_TRUE(b->close());
    EXPECT_EQ(tabs()->count(), 3);
    EXPECT_EQ(form->ActiveForm(), a);
    settle();
    EXPECT_TRUE(b.isNull()) << "a closed work window frees itself";

    // One that is not active leaves the active tab as it is.
    b = open(QStringLiteral("F_B"));
    tabs()->setCurrentIndex(1);
    ASSERT_TRUE(b->close());
    EXPECT_EQ(form->ActiveForm(), a);
    settle();

    tabs()->setCurrentIndex(2);
    ASSERT_TRUE(c->close());
    EXPECT_EQ(form->ActiveForm(), a);
    ASSERT_TRUE(a->close());
    EXPECT_EQ(tabs()->count(), 1);
    EXPECT_EQ(tabs()->currentIndex(), 0);
    EXPECT_EQ(form->ActiveForm(), nullptr);
    settle();
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(c.isNull());

    // And it can be opened again.
    KeyWindow* again = open(QStringLiteral("F_A"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(made.value(QStringLiteral("F_A")), 2);
    EXPECT_EQ(tabs()->count(), 2);
}

TEST_F(Docking, EveryWayOfClosing)
{
    registerKeyWindow(QStringLiteral("F_A"), QStringLiteral("A"));
    registerKeyWindow(QStringLiteral("F_B"), QStringLiteral("B"));
    QTabBar* bar = tabs()->tabBar();

    // The navigation tab has no close button; the close request of the first tab does nothing.
    EXPECT_EQ(bar->tabButton(0, QTabBar::RightSide), nullptr);
    form->TabClose(0);
    EXPECT_EQ(tabs()->count(), 1);

    // A tab's close button closes that tab's window, also when another tab is active.
    QPointer<KeyWindow> a = open(QStringLiteral("F_A"));
    QPointer<KeyWindow> b = open(QStringLiteral("F_B"));
    ASSERT_EQ(tabs()->currentIndex(), 2);
    auto* closeA = qobject_cast<QAbstractButton*>(bar->tabButton(1, QTabBar::RightSide));
    ASSERT_NE(closeA, nullptr);
    closeA->click();
    EXPECT_EQ(tabs()->count(), 2);
    EXPECT_EQ(form->DockedForm(QStringLiteral("F_A")), nullptr);
    EXPECT_EQ(form->ActiveForm(), b);

    // A double click on the tab row closes the active work window ...
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(tabs()->count(), 1);
    EXPECT_EQ(form->DockedForm(QStringLiteral("F_B")), nullptr);

    // ... but never the navigation tab.
    b = open(QStringLiteral("F_B"));
    tabs()->setCurrentIndex(0);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(tabs()->count(), 2);
    // Nor with another button.
    tabs()->setCurrentIndex(1);
    QTest::mouseDClick(bar, Qt::RightButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(tabs()->count(), 2);

    // Esc in the work window closes it through its own key handler.
    QTest::keyClick(b->edit, Qt::Key_Escape);
    EXPECT_EQ(tabs()->count(), 1);
    EXPECT_EQ(tabs()->currentIndex(), 0);
}

TEST_F(Docking, AWindowThatRefusesToCloseKeepsItsTab)
{
    registerKeyWindow(QStringLiteral("F_A"), QStringLiteral("A"));
    KeyWindow* a = open(QStringLiteral("F_A"));
    a->refuseClose = true;
    form->TabClose(1);
    QTest::keyClick(a->edit, Qt::Key_Escape);
    EXPECT_EQ(tabs()->count(), 2);
    EXPECT_EQ(form->ActiveForm(), a);
    EXPECT_TRUE(a->isVisible());
    a->refuseClose = false;
    form->TabClose(1);
    EXPECT_EQ(tabs()->count(), 1);
}

TEST_F(Docking, AWindowDeletedOrHiddenByItsOwnCodeLosesItsTab)
{
    registerKeyWindow(QStringLiteral("F_A"), QStringLiteral("A"));
    registerKeyWindow(QStringLiteral("F_B"), QStringLiteral("B"));
    delete open(QStringLiteral("F_A"));
    EXPECT_EQ(tabs()->count(), 1);
    open(QStringLiteral("F_B"))->hide();
    EXPECT_EQ(tabs()->count(), 1);
    settle();
    EXPECT_EQ(form->DockedForm(QStringLiteral("F_B")), nullptr);
}

TEST_F(Docking, ANameWithoutAWindowOpensNothing)
{
    DockRequest r;
    r.formName = QStringLiteral("F_Nothing");
    EXPECT_EQ(form->OpenDockedForm(r), nullptr);
    EXPECT_EQ(tabs()->count(), 1);
}

TEST_F(Docking, AnOpenerRunsItsStepsInOrderAndPreparesOnlyANewWindow)
{
    QStringList steps;
    DockRequest r;
    r.formName = QStringLiteral("F_Own");
    r.create = [&] {
        steps << QStringLiteral("create");
        return new KeyWindow(QStringLiteral("F_Other"), QStringLiteral("自己的窗口"));
    };
    r.before = [&] { steps << QStringLiteral("before"); };
    r.prepare = [&](QWidget* w) {
        steps << QStringLiteral("prepare");
        EXPECT_FALSE(w->isVisible());
        w->setWindowTitle(QStringLiteral("商品变动情况"));
    };
    QWidget* w = form->OpenDockedForm(r);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), QStringLiteral("F_Own")) << "found by the request's name";
    EXPECT_EQ(tabs()->tabText(1), QStringLiteral("商品变动情况"));
    EXPECT_EQ(form->OpenDockedForm(r), w);
    EXPECT_EQ(steps, (QStringList{"before", "create", "prepare", "before"}));
}

// Whatever its opener's placement, a docked window fills its tab and its grid takes the room; the
// size it gave itself (500x300) stays its minimum, and a smaller tab scrolls.
TEST_F(Docking, EveryPlacementFillsTheTabAndKeepsTheDesignedSizeAsItsMinimum)
{
    form->resize(1280, 800);
    settle();
    for (const Nav::Placement placement :
         {Nav::Placement::Default, Nav::Placement::Client, Nav::Placement::Centred, Nav::Placement::Designed}) {
        SCOPED_TRACE(int(placement));
        registerKeyWindow(QStringLiteral("F_W"), QStringLiteral("W"));
        form->resize(1280, 800);
        QPointer<KeyWindow> w = open(QStringLiteral("F_W"), placement);
        ASSERT_NE(w, nullptr);
        settle();
        auto* area = qobject_cast<QScrollArea*>(tabs()->currentWidget());
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(w->size(), area->viewport()->size()) << "the window fills its tab";
        EXPECT_EQ(w->mapTo(area, QPoint(0, 0)), QPoint(0, 0));
        EXPECT_GT(w->width(), 1000);
        const QSize grid = w->grid->size();
        EXPECT_GT(grid.height(), 300);

        form->resize(1600, 1000);
        settle();
        EXPECT_EQ(w->size(), area->viewport()->size());
        EXPECT_EQ(w->grid->width(), grid.width() + 320);
        EXPECT_EQ(w->grid->height(), grid.height() + 200);

        ASSERT_TRUE(w->close());
        settle();
        EXPECT_TRUE(w.isNull());

        // Designed larger than the tab: the window keeps its size and the tab scrolls.
        DockRequest big;
        big.formName = QStringLiteral("F_Big");
        big.placement = placement;
        big.create = [] {
            auto* k = new KeyWindow(QStringLiteral("F_Big"), QStringLiteral("Big"));
            k->resize(1500, 900);
            return k;
        };
        form->resize(1280, 800);
        QPointer<QWidget> b = form->OpenDockedForm(big);
        ASSERT_NE(b, nullptr);
        settle();
        area = qobject_cast<QScrollArea*>(tabs()->currentWidget());
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(b->size(), QSize(1500, 900));
        EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
        EXPECT_TRUE(area->verticalScrollBar()->isVisible());
        ASSERT_TRUE(b->close());
        settle();
    }
}

TEST_F(Docking, GridWidthsSurviveCloseAndReopen)
{
    registerKeyWindow(QStringLiteral("F_Part"), QStringLiteral("商品设置"));
    KeyWindow* w = open(QStringLiteral("F_Part"));
    const int name = w->grid->ColumnOfField(QStringLiteral("P_Name"));
    const int id = w->grid->ColumnOfField(QStringLiteral("P_ID"));
    EXPECT_EQ(w->grid->ColumnWidth(name), 150);
    w->grid->SetColumnWidth(name, 233);
    w->grid->MoveColumn(id, 2);
    ASSERT_TRUE(w->close());
    settle();

    const IniFile ini(home() + QStringLiteral("/Grid.ini"));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("F_Part")));

    KeyWindow* again = open(QStringLiteral("F_Part"));
    ASSERT_NE(again, w);
    EXPECT_EQ(again->grid->ColumnWidth(name), 233);
    const QList<int> order = again->grid->ColumnOrder();
    EXPECT_EQ(order.indexOf(id), 2);

    // The layout is also kept when the program ends with the window open.
    again->grid->SetColumnWidth(name, 180);
    {
        yytest::MsgBoxScript script;
        script.answer(QMessageBox::Yes);
        EXPECT_TRUE(form->close());
    }
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("F_Part"), QStringLiteral("DBGridEh1.P_Name.Width")), 180);
}

TEST_F(Docking, ADialogUsedOnItsOwnKeepsItsLayoutsToo)
{
    {
        KeyWindow w(QStringLiteral("F_Alone"), QStringLiteral("独立"));
        w.show();
        EXPECT_FALSE(w.IsDocked());
        w.grid->SetColumnWidth(0, 99);
        w.close();
    }
    KeyWindow w(QStringLiteral("F_Alone"), QStringLiteral("独立"));
    w.show();
    EXPECT_EQ(w.grid->ColumnWidth(0), 99);
    // Its own keys while it is a window of its own.
    QTest::keyClick(w.edit, Qt::Key_F5);
    EXPECT_EQ(w.keys, QList<int>{Qt::Key_F5});
    QTest::keyClick(w.edit, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

} // namespace
