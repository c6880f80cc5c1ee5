// Every docked work window in the program's main window at 1280x800: it fills its tab, its main
// list takes the room the tab gains when the main window grows, and at 1280x800 the tab needs no
// scroll bar. The business report's halves and its detail panel; the tab list that keeps the
// navigation tab reachable however many windows are open.

#include "app/AllWindows.h"
#include "appkit/WindowRegistry.h"
#include "appkit/WorkWindow.h"
#include "appkit/auth/CheckRight.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "finance/TF_yybb.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/widgets/DataGrid.h"
#include "shell/mainwin/LoginStep.h"
#include "shell/mainwin/TForm1.h"
#include "shell/nav/MainWindowNav.h"
#include "shell/nav/NavPages.h"
#include "shell/nav/NavTables.h"
#include "shell/nav/Navigator.h"
#include "platform/widgets/GridHeaderView.h"
#include "tests/harness/Keys.h"
#include "tests/harness/ModalScript.h"
#include "tests/app/ProgramWindow.h"
#include "tests/harness/SessionTest.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class DockedWindows : public yytest::ProgramWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWindowTest::SetUp());
        exec("insert into WareBasic (id, W_Name) values ('1', '总仓')");
        UserWareList = {QStringLiteral("总仓")};
        ASSERT_NO_FATAL_FAILURE(yytest::ShowMainWindow(*form));
        settle();
    }
    QScrollArea* tab() const { return qobject_cast<QScrollArea*>(form->AdvPageControl1->currentWidget()); }
};

// The window's main list: its largest visible scrolling view.
QAbstractScrollArea* mainView(QWidget* window)
{
    QAbstractScrollArea* best = nullptr;
    int area = 0;
    for (QAbstractScrollArea* v : window->findChildren<QAbstractScrollArea*>()) {
        if (!v->isVisible()) continue;
        const int a = v->width() * v->height();
        if (a > area) {
            area = a;
            best = v;
        }
    }
    return best;
}

TEST_F(DockedWindows, EveryWorkWindowFillsItsTabAndItsListGrowsWithIt)
{
    const QStringList classes = Nav::WindowRegistry::Instance().ClassNames();
    int docked = 0;
    for (const QString& cls : classes) {
        const Nav::RegisteredWindow* reg = Nav::WindowRegistry::Instance().Find(cls);
        if (!reg || !reg->docked) continue;
        SCOPED_TRACE(cls.toStdString());
        ++docked;
        form->resize(1280, 800);
        settle();
        DockRequest r;
        r.formName = Nav::DefaultFormName(cls);
        r.placement = Nav::Placement::Designed;
        QPointer<QWidget> w = form->OpenDockedForm(r);
        ASSERT_NE(w, nullptr);
        // A work window, which the walks over the open windows (a set switch, the end) reach.
        EXPECT_NE(qobject_cast<TDockForm*>(w.data()), nullptr) << "not a work window";
        settle();
        QScrollArea* area = tab();
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(w->size(), area->viewport()->size()) << "fills its tab at 1280x800";
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(area->verticalScrollBar()->isVisible())
            << w->minimumSizeHint().height() << " " << w->minimumSize().height() << " in " << area->height();
        QAbstractScrollArea* view = mainView(w);
        if (!view) {
            // A window whose sheet comes with its query (the shift handover): 查询 first.
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("查询") && b->isVisible()) b->click();
            settle();
            view = mainView(w);
        }
        EXPECT_NE(view, nullptr) << "no list";
        const QSize before = view ? view->size() : QSize();

        form->resize(1600, 1000);
        settle();
        EXPECT_EQ(w->size(), area->viewport()->size()) << "fills its tab at 1600x1000";
        if (view) {
            EXPECT_GT(view->width(), before.width()) << qPrintable(view->objectName());
            EXPECT_GT(view->height(), before.height()) << qPrintable(view->objectName());
        }

        ASSERT_TRUE(w->close());
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(form->AdvPageControl1->count(), 1);
    }
    EXPECT_GT(docked, 40);
}

// The band titles a grid shows in sight (over its own header and its fixed columns' header) that
// stand more than once.
QStringList titledTwice(DataGrid* g)
{
    QStringList titles;
    QList<const QTableView*> views{g->View()};
    if (auto* frozen = g->View()->findChild<QTableView*>(QStringLiteral("frozenColumns")); frozen && frozen->isVisible())
        views << frozen;
    for (const QTableView* v : views)
        for (const GridHeaderView::Band& b : static_cast<const GridHeaderView*>(v->horizontalHeader())->Bands())
            if (!b.titleRect.isEmpty()) titles << b.title;
    QStringList twice;
    for (const QString& t : titles)
        if (titles.count(t) > 1 && !twice.contains(t)) twice << t;
    return twice;
}

// A column the operator hides through "设置显示列", one he widens and one he moves by their titles stay
// so when the window is opened again, and after it is queried again: in a window shown in a dialog
// of its own (现金银行) as in a docked one (进销存变动情况, where the band over the hidden column keeps
// its title once; 库存综合查询, whose distribution grid is made anew by every query).
TEST_F(DockedWindows, ColumnsTheOperatorHidesWidensAndMovesStaySoAfterReopeningAndQuerying)
{
    const struct {
        const char* command; // its menu entry
        const char* formName;
        int page;
        const char* grid;
        const char* hidden;
        const char* hiddenTitle; // as the chooser lists it
        const char* widened;
        const char* moved;
        const char* movedTo; // the column whose place it takes
    } cases[] = {
        {"N54", "F_Money_Yh", 1, "DBGridEh2", "dqje", "当前余额", "sm", "bz", "sm"},
        {"kc_jxcbdqk", "F_kc_jxcbdqk", 0, "DBGridEh3", "xtsl", "本期入库|销退数量", "cgje", "qcje", "qcsl"},
        // Its columns made anew by every query (one band a warehouse).
        {"N36", "F_KC_Stock", 1, "DBGridEh2", "P_Unit", "药品信息|单位", "P_Name", "F_1_xszj", "F_1_sl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formName);
        const QString formName = QString::fromLatin1(c.formName);
        const QString hidden = QString::fromLatin1(c.hidden), widened = QString::fromLatin1(c.widened);
        // The window opened from its menu entry, `act` done on its page, the window closed again.
        const auto inWindow = [&](bool hides, const std::function<void(QWidget*, DataGrid*)>& act) {
            yytest::ModalScript modals;
            const auto onPage = [&](QWidget* w) {
                ASSERT_NE(w, nullptr);
                auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
                ASSERT_NE(tabs, nullptr);
                tabs->setCurrentIndex(c.page);
                settle();
                auto* g = w->findChild<DataGrid*>(QLatin1String(c.grid));
                ASSERT_NE(g, nullptr);
                act(w, g);
            };
            const bool docked = Nav::WindowRegistry::Instance().FindDocked(formName) != nullptr;
            if (!docked)
                modals.on(formName, [&](QWidget* frame) {
                    onPage(frame->findChild<QWidget*>(formName));
                    yytest::press(frame, Qt::Key_Escape);
                });
            if (hides)
                modals.on(QStringLiteral("F_SeTtitle"), [&](QWidget* d) {
                    auto* list = d->findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
                    for (int i = 0; i < list->count(); ++i)
                        if (list->item(i)->text() == QString::fromUtf8(c.hiddenTitle)) {
                            list->setCurrentRow(i);
                            QTest::keyClick(list, Qt::Key_Space);
                        }
                    QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
                });
            Nav::MainNavigator()->Run(Nav::Key::Form1, QLatin1String(c.command));
            if (docked) {
                QPointer<QWidget> w = form->DockedForm(formName);
                onPage(w);
                if (w) w->close();
            }
            settle();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        // The fields in the order shown (of those the grid has).
        const auto fieldOrder = [](DataGrid* g) {
            QStringList out;
            for (int l : g->ColumnOrder())
                out << g->Column(l).fieldName;
            return out;
        };
        QStringList order;
        int width = 0;
        const auto query = [&](QWidget* w) {
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("查询") && b->isVisible()) b->click();
            settle();
        };
        inWindow(true, [&](QWidget* w, DataGrid* g) {
            query(w);
            // The chooser from the grid's menu, as a right click opens it.
            QTimer::singleShot(0, [] {
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                    for (QAction* a : menu->actions())
                        if (a->text() == QStringLiteral("设置显示列")) {
                            menu->close();
                            a->trigger();
                        }
            });
            Q_EMIT g->View()->customContextMenuRequested(QPoint(5, 5));
            EXPECT_FALSE(g->IsColumnVisible(g->ColumnOfField(hidden)));
            // Dragged by their titles: one wider, one to another place.
            QHeaderView* h = g->View()->horizontalHeader();
            const int wide = g->ColumnOfField(widened);
            width = g->ColumnWidth(wide) + 37;
            h->resizeSection(wide, width);
            h->moveSection(h->visualIndex(g->ColumnOfField(QLatin1String(c.moved))),
                           h->visualIndex(g->ColumnOfField(QLatin1String(c.movedTo))));
            order = fieldOrder(g);
        });
        inWindow(false, [&](QWidget* w, DataGrid* g) {
            for (const char* when : {"reopened", "queried again"}) {
                SCOPED_TRACE(when);
                EXPECT_FALSE(g->IsColumnVisible(g->ColumnOfField(hidden)));
                EXPECT_EQ(g->ColumnWidth(g->ColumnOfField(widened)), width);
                const QStringList shown = fieldOrder(g);
                QStringList expected = order;
                expected.removeIf([&](const QString& f) { return !shown.contains(f); });
                EXPECT_EQ(shown, expected);
                EXPECT_EQ(titledTwice(g), QStringList());
                query(w);
            }
        });
    }
}

// F7, which the status bar offers on every tab, hands the shift over from the tab of a window that
// has no F7 of its own (批号及有效期修复), wherever the focus is in it.
TEST_F(DockedWindows, F7HandsTheShiftOverFromAWindowWithoutAnF7OfItsOwn)
{
    DockRequest r;
    r.formName = QStringLiteral("F_GSP_Phxf");
    QPointer<QWidget> w = form->OpenDockedForm(r);
    ASSERT_NE(w, nullptr);
    settle();
    QApplication::setActiveWindow(form.get());
    QAbstractScrollArea* view = mainView(w);
    ASSERT_NE(view, nullptr);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F7);
    settle();
    ASSERT_NE(form->ActiveForm(), nullptr);
    EXPECT_EQ(form->ActiveForm()->objectName(), QStringLiteral("F_jb"));
    EXPECT_EQ(form->AdvPageControl1->count(), 3);
}

// The business report in its tab: the detail panel shows beside the summaries from the start,
// each summary takes half the form's width whatever the size, and the panel's last formula can be
// seen whole.
TEST_F(DockedWindows, TheBusinessReportsSummariesTakeHalfItsWidthBesideTheWholePanel)
{
    form->AdvShapeButton4->click();
    settle();
    auto* w = dynamic_cast<TF_yybb*>(form->ActiveForm());
    ASSERT_NE(w, nullptr);
    for (const QSize main : {QSize(1280, 800), QSize(1600, 1000), QSize(1366, 768), QSize(1280, 800)}) {
        form->resize(main);
        settle();
        for (const int page : {TF_yybb::Daily, TF_yybb::Monthly}) {
            SCOPED_TRACE(QStringLiteral("%1x%2 page %3").arg(main.width()).arg(main.height()).arg(page).toStdString());
            w->SetCurrentPage(page);
            settle();
            EXPECT_EQ(w->Grid(page)->width(), w->width() / 2);
            // Every column of the summary in sight, none behind the splitter.
            int columns = 0;
            for (int c : w->Grid(page)->VisibleColumns())
                columns += w->Grid(page)->ColumnWidth(c);
            EXPECT_LE(columns, w->Grid(page)->View()->viewport()->width());
            // The day of the daily summary is shown whole, not cut to "2026-12...".
            const QFontMetrics fm = w->Grid(page)->View()->fontMetrics();
            EXPECT_GE(w->Grid(page)->ColumnWidth(0), fm.horizontalAdvance(QStringLiteral("2026-12-16")) + 8);
            auto* panel = w->findChild<QScrollArea*>(QStringLiteral("PanelScroll%1").arg(page + 1));
            ASSERT_NE(panel, nullptr);
            EXPECT_TRUE(panel->isVisible());
            EXPECT_GT(panel->width(), 250) << "the panel beside the summary";
            // Scrolled to its end, the last formula lies whole inside the panel's view.
            QLabel* last = nullptr;
            for (QLabel* l : panel->widget()->findChildren<QLabel*>())
                if (l->text().contains(QStringLiteral("营业额=会员交费"))) last = l;
            ASSERT_NE(last, nullptr);
            panel->verticalScrollBar()->setValue(panel->verticalScrollBar()->maximum());
            settle();
            const QRect shown(last->mapTo(panel->viewport(), QPoint(0, 0)), last->size());
            EXPECT_TRUE(panel->viewport()->rect().contains(shown)) << shown.y() << "+" << shown.height();
            EXPECT_GE(last->width(), last->sizeHint().width());
            EXPECT_GE(last->height(), last->sizeHint().height());
        }
    }
}

// With more windows open than the tab row shows, the navigation tab scrolls out of the row; the list
// beside the row names every open tab, the navigation first, and takes the operator back to it.
TEST_F(DockedWindows, TheTabListReachesTheNavigationTabWithManyWindowsOpen)
{
    int opened = 0;
    for (const QString& cls : Nav::WindowRegistry::Instance().ClassNames()) {
        const Nav::RegisteredWindow* reg = Nav::WindowRegistry::Instance().Find(cls);
        if (!reg || !reg->docked || opened == 17) continue;
        DockRequest r;
        r.formName = Nav::DefaultFormName(cls);
        ASSERT_NE(form->OpenDockedForm(r), nullptr) << cls.toStdString();
        ++opened;
    }
    settle();
    QTabBar* bar = form->AdvPageControl1->tabBar();
    ASSERT_EQ(bar->count(), 18);
    EXPECT_FALSE(bar->rect().contains(bar->tabRect(0))) << "the navigation tab is out of the row";

    ASSERT_NE(form->OpenTabs, nullptr);
    EXPECT_TRUE(form->OpenTabs->isVisible());
    QMenu* list = form->OpenTabs->menu();
    ASSERT_NE(list, nullptr);
    QTimer::singleShot(0, list, [list] { QTest::keyClick(list, Qt::Key_Escape); });
    form->OpenTabs->showMenu();
    QStringList captions;
    for (QAction* a : list->actions())
        captions << a->text();
    ASSERT_EQ(captions.size(), 18);
    EXPECT_EQ(captions.first(), TForm1::NavigationTabCaption);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(captions[i], form->AdvPageControl1->tabText(i));
    EXPECT_TRUE(list->actions().last()->isChecked()) << "the active tab is marked";

    list->actions().first()->trigger();
    EXPECT_EQ(form->AdvPageControl1->currentIndex(), 0);
    list->actions()[5]->trigger();
    EXPECT_EQ(form->AdvPageControl1->currentIndex(), 5);
}

// The shortcut page with all 21 shortcuts and the 20 recent operations a login keeps fits the main
// window maximised on a 1280x800 screen (less a title bar and a panel) without a scroll bar.
TEST_F(DockedWindows, TheShortcutPageFitsWithAllItsButtons)
{
    const char* catalogue[][3] = {
        {"Purchase", "AdvShapeButton1", "采购进货"}, {"Purchase", "AdvShapeButton2", "采购退货"},
        {"Purchase", "AdvShapeButton9", "采购订单"}, {"Purchase", "AdvShapeButton3", "进退货查询"},
        {"Purchase", "AdvShapeButton4", "付款分析"}, {"Sale", "AdvShapeButton1", "商品销售"},
        {"Sale", "AdvShapeButton2", "销售退货"},     {"Sale", "AdvShapeButton5", "销售换货"},
        {"Sale", "AdvShapeButton3", "销售查询"},     {"Sale", "AdvShapeButton4", "收款分析"},
        {"Sale", "AdvShapeButton7", "员工提成"},     {"KC", "AdvShapeButton1", "库存调拔"},
        {"KC", "AdvShapeButton2", "商品报损"},       {"KC", "AdvShapeButton3", "商品报溢"},
        {"KC", "AdvShapeButton4", "库存盘点"},       {"KC", "AdvShapeButton8", "调拔查询"},
        {"KC", "AdvShapeButton9", "报损报溢查询"},   {"KC", "AdvShapeButton10", "库存报警"},
        {"KC", "AdvShapeButton5", "拆分商品"},       {"KC", "AdvShapeButton6", "捆绑商品"},
        {"Money1", "AdvShapeButton1", "费用支出"},   {"Money1", "AdvShapeButton2", "其它收入"},
        {"Money1", "AdvShapeButton3", "现金银行"},   {"Money1", "AdvShapeButton4", "经营情况表"},
        {"Setup", "AdvShapeButton1", "商品设置"},    {"Setup", "AdvShapeButton3", "供货商设置"},
    };
    for (int i = 0; i < 21; ++i)
        exec("insert into Often (Form, Sender, Caption, zt) values (:v0, :v1, :v2, 1)",
             {catalogue[i][0], catalogue[i][1], QString::fromUtf8(catalogue[i][2])});
    for (int i = 0; i < 20; ++i)
        exec("insert into Often (Form, Sender, Caption, zt) values (:v0, :v1, :v2, 2)",
             {catalogue[i + 6][0], catalogue[i + 6][1], QString::fromUtf8(catalogue[i + 6][2])});
    auto* page = dynamic_cast<Nav::TF_Often*>(form->NavigationPage(QStringLiteral("F_Often1")));
    ASSERT_NE(page, nullptr);
    page->RebuildOftenButtons();
    form->resize(1280, 760);
    form->ShowNavigationPage(QStringLiteral("F_Often1"));
    settle();
    EXPECT_EQ(page->ShortcutArea()->findChildren<QToolButton*>().size(), 21);
    EXPECT_EQ(page->RecentArea()->findChildren<QToolButton*>().size(), 20);
    auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("ScrollBox1"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible())
        << scroll->widget()->minimumSizeHint().height() << " in " << scroll->viewport()->height();
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
}

} // namespace
