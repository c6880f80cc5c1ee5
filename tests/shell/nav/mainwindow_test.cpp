// The navigation inside the real main window: its menu bar, its page stack and left bar, its
// tabs, its toolbar and the other-settings hub, all fed by the one window registry.

#include "core/dm/DataChange.h"
#include "shell/mainwin/MainWindowHooks.h"
#include "shell/mainwin/TForm1.h"
#include "appkit/WorkWindow.h"
#include "shell/nav/MainWindowNav.h"
#include "shell/nav/NavTables.h"
#include "shell/settings/TF_Set_Other.h"
#include "tests/shell/nav/NavFixture.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Runs the navigation inside a real TForm1 on a test database. SetUp empties the window registry
// and sets the session values before it builds the form; each test then calls attach() itself,
// registers fake windows, and drives menu items, tiles or toolbar buttons. Results are read back
// from the form's tabs and from the rows in Often. The registry, the MainWindowHooks and the
// session values outlive a test, so TearDown resets them once the form is gone.
class MainWindowNavTest : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // If this fails, form stays null: GoogleTest skips the test body but still runs TearDown,
        // whose resets accept null pointers.
        ASSERT_TRUE(m_home.isValid());
        // The home is moved to the temporary folder before the data module and the form are built,
        // so whatever they look up there belongs to this test alone.
        AppHome::SetPath(m_home.path());
        m_dm = std::make_unique<TDM>();
        // The reset comes first, and the operator and account set assigned after it are the ones
        // this test runs with.
        ResetSessionState();
        CurrentUserName = QStringLiteral("张三");
        CurrentDBName = dbName();
        // The registry is one instance for the whole process; a window left in it by another test
        // would enable buttons that are expected to be disabled here.
        Nav::WindowRegistry::Instance().Clear();
        // The form is never shown: its first show starts the reminders timer.
        form = std::make_unique<TForm1>(nullptr, false);
    }
    void TearDown() override
    {
        // The form goes first, while the registry, the data module and the session values it was
        // built on still exist.
        form.reset();
        QCoreApplication::processEvents();
        // processEvents() does not deliver deferred deletions when no event loop runs, so objects
        // given to deleteLater() are destroyed here explicitly, before the data module goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Nav::WindowRegistry::Instance().Clear();
        // Assigning {} drops the callables held in these static hooks, so none of them can reach
        // the destroyed form in a later test.
        MainWindowHooks::ShowReminders = {};
        MainWindowHooks::ShiftHandover = {};
        MainWindowHooks::BulkSms = {};
        m_dm.reset();
        ResetSessionState();
        DbTest::TearDown();
    }

    Nav::Navigator* attach() { return Nav::AttachToMainWindow(form.get()); }
    // Searches all descendants of the menu bar by object name. An unknown name gives null, which
    // the callers here do not test for.
    QAction* item(const QString& name) const { return form->menuBar()->findChild<QAction*>(name); }
    // The page is part of the lookup because tile names repeat: both F_Sale1 and F_ReportBB1 have
    // an AdvShapeButton1. The result is null when either the page or the tile does not exist.
    QAbstractButton* tile(const QString& page, const QString& name) const
    {
        QWidget* p = form->NavigationPage(page);
        return p ? p->findChild<QAbstractButton*>(name) : nullptr;
    }
    // The navigation itself is the tab at index 0, so 1 means that no window is docked.
    int tabs() const { return form->AdvPageControl1->count(); }
    // Often holds two kinds of rows: zt=1 marks a defined shortcut, zt=2 a recent operation.
    int recentRows() { return scalar(QStringLiteral("select count(*) from Often where zt=2")).toInt(); }

    // Declared before m_dm, so plain member destruction would drop the data module first; the
    // explicit resets in TearDown are what make the form go before it.
    std::unique_ptr<TForm1> form;

private:
    QTemporaryDir m_home;
    std::unique_ptr<TDM> m_dm;
};

TEST_F(MainWindowNavTest, MenuBarAndPagesTakeTheirPlacesInTheMainWindow)
{
    Nav::Navigator* nav = attach();
    ASSERT_TRUE(nav);
    EXPECT_EQ(attach(), nav) << "attached once";
    EXPECT_EQ(form->menuBar()->objectName(), QStringLiteral("MainMenu1"));
    for (const Nav::PageDef& p : Nav::Pages()) {
        QWidget* page = form->NavigationPage(p.instance);
        ASSERT_TRUE(page) << p.instance.toStdString();
        // A property that was never set reads as an invalid QVariant and so as false; only a page
        // still flagged as a placeholder fails.
        EXPECT_FALSE(page->property("yyPlaceholder").toBool()) << p.instance.toStdString();
        EXPECT_EQ(QString::fromLatin1(page->metaObject()->className()), QStringLiteral("Nav::") + p.className);
    }

    // The left bar's six buttons and the menu "功能导航" bring the pages forward.
    const QList<QPair<QString, QString>> bar = {
        {"AdvShapeButton11", "F_Sale1"},  {"AdvShapeButton13", "F_KC1"},    {"Advhy", "F_hygl1"},
        {"AdvShapeButton14", "F_Money1"}, {"AdvShapeButton15", "F_Setup1"}, {"AdvShapeButton10", "F_Purchase1"},
    };
    for (const auto& [button, page] : bar) {
        form->AdvTabSheet1->findChild<QToolButton*>(button)->click();
        EXPECT_EQ(form->CurrentNavigationPage(), page);
    }
    // Opening a docked window puts tab 1 in front, which gives the navigation items below a tab to
    // switch away from. Without the registration N24 would be disabled and trigger() would do
    // nothing.
    yytest::RegisterFake(QStringLiteral("TF_S_XS"), true);
    item(QStringLiteral("N24"))->trigger();
    ASSERT_EQ(tabs(), 2);
    EXPECT_EQ(form->AdvPageControl1->currentIndex(), 1);
    for (const char* page : {"NavReportBB", "NavWx", "NavOften"}) {
        item(QString::fromLatin1(page))->trigger();
        EXPECT_EQ(form->AdvPageControl1->currentIndex(), 0) << "the navigation tab comes to the front";
    }
    EXPECT_EQ(form->CurrentNavigationPage(), QStringLiteral("F_Often1"));
}

TEST_F(MainWindowNavTest, MenuItemsAndTilesDockIntoTheMainWindowsTabs)
{
    attach();
    yytest::RegisterFake(QStringLiteral("TF_S_XS"), true);
    yytest::RegisterFake(QStringLiteral("TF_P_RKTH"), true);
    item(QStringLiteral("N24"))->trigger();
    // A docked form is looked up by its instance name, F_S_XS, while the registry knows the window
    // by its class name, TF_S_XS.
    QWidget* sale = form->DockedForm(QStringLiteral("F_S_XS"));
    ASSERT_TRUE(sale);
    EXPECT_EQ(sale->property("windowClass").toString(), QStringLiteral("TF_S_XS"));
    tile(QStringLiteral("F_ReportBB1"), QStringLiteral("AdvShapeButton1"))->click();
    EXPECT_EQ(tabs(), 3);
    tile(QStringLiteral("F_Sale1"), QStringLiteral("AdvShapeButton1"))->click();
    EXPECT_EQ(tabs(), 3) << "the open sale is activated, not made again";
    EXPECT_EQ(form->ActiveForm(), sale);
    // Three operations ran: the menu item, the statistics tile, and the sale tile that only
    // activated an open tab. Each one is recorded, so there are 3 rows for 2 docked windows.
    EXPECT_EQ(recentRows(), 3);
}

TEST_F(MainWindowNavTest, TheToolbarOpensTheWindowsRegisteredForTheNavigation)
{
    attach();
    EXPECT_FALSE(form->AdvShapeButton2->isEnabled()) << "客户管理 without its window";
    QTest::keyClick(form.get(), Qt::Key_F2);
    EXPECT_EQ(tabs(), 1) << "F2 opens nothing";
    EXPECT_FALSE(form->AdvShapeButton3->isEnabled());
    EXPECT_FALSE(form->AdvShapeButton6->isEnabled());
    EXPECT_FALSE(form->AdvShapeButton7->isEnabled());
    EXPECT_FALSE(form->AdvShapeButton9->isEnabled());

    // The toolbar follows the registry without a second attach(). The windows registered with true
    // come up as tabs below, the two registered with false as modal windows.
    yytest::RegisterFake(QStringLiteral("TF_KC_Stock"), true);
    yytest::RegisterFake(QStringLiteral("TF_jb"), true);
    yytest::RegisterFake(QStringLiteral("TF_Remind"), false);
    yytest::RegisterFake(QStringLiteral("TF_SMS"), false);
    yytest::RegisterFake(QStringLiteral("TF_Set_Customer"), true);
    EXPECT_TRUE(form->AdvShapeButton2->isEnabled());
    EXPECT_TRUE(form->AdvShapeButton3->isEnabled());
    EXPECT_TRUE(form->AdvShapeButton6->isEnabled());
    EXPECT_TRUE(form->AdvShapeButton7->isEnabled());
    EXPECT_TRUE(form->AdvShapeButton9->isEnabled());

    // F3 and the menu item "库存综合查询" are one window, recorded once per opening.
    form->AdvShapeButton3->click();
    QWidget* stock = form->DockedForm(QStringLiteral("F_KC_Stock"));
    ASSERT_TRUE(stock);
    EXPECT_EQ(stock->property("windowClass").toString(), QStringLiteral("TF_KC_Stock"));
    EXPECT_EQ(recentRows(), 1);
    item(QStringLiteral("N36"))->trigger();
    // The menu item finds the window F3 opened: the count stays at navigation plus stock, while
    // the recorded operations go from 1 to 2.
    EXPECT_EQ(tabs(), 2);
    EXPECT_EQ(recentRows(), 2);

    // F7: the shift handover with the operator filled in.
    form->AdvShapeButton7->click();
    QWidget* shift = form->DockedForm(QStringLiteral("F_jb"));
    ASSERT_TRUE(shift);
    EXPECT_EQ(shift->property("Button1Operator").toString(), QStringLiteral("张三"));

    // F2: the settings page's customer tile.
    form->AdvShapeButton2->click();
    EXPECT_TRUE(form->DockedForm(QStringLiteral("F_Set_Customer")));

    // F6 and the SMS button: modal windows.
    yytest::ModalScript watcher(yytest::ModalScript::CloseAll);
    const int before = recentRows();
    // Both clicks open modal windows and return only because the watcher, created beforehand,
    // closes them.
    form->AdvShapeButton6->click();
    form->AdvShapeButton9->click();
    EXPECT_EQ(watcher.seen(), (QStringList{QStringLiteral("F_Remind"), QStringLiteral("F_SMS")}));
    EXPECT_EQ(recentRows(), before + 1) << "the reminders are recorded once";

    Nav::WindowRegistry::Instance().Unregister(QStringLiteral("TF_KC_Stock"));
    // The stock tab was opened above and the test never closes it; taking the class out of the
    // registry is enough to disable the button and to make FindDocked() return nothing.
    EXPECT_FALSE(form->AdvShapeButton3->isEnabled());
    EXPECT_FALSE(Nav::WindowRegistry::Instance().FindDocked(QStringLiteral("F_KC_Stock")));
}

TEST_F(MainWindowNavTest, HubTilesWithoutAWindowGetTheRegisteredOne)
{
    attach();
    yytest::RegisterFake(QStringLiteral("TF_Chain"), false);
    {
        // The first hub lives only in this block, so the second one is built after the window has
        // been unregistered.
        TF_Set_Other hub;
        QPushButton* branches = hub.Tile(QStringLiteral("分店设置"));
        ASSERT_TRUE(branches);
        EXPECT_TRUE(branches->isEnabled());
        yytest::ModalScript watcher(yytest::ModalScript::CloseAll);
        branches->click();
        EXPECT_EQ(watcher.seen(), QStringList{QStringLiteral("F_Chain")});
    }
    Nav::WindowRegistry::Instance().Unregister(QStringLiteral("TF_Chain"));
    TF_Set_Other hub;
    EXPECT_FALSE(hub.Tile(QStringLiteral("分店设置"))->isEnabled());
    EXPECT_TRUE(hub.Tile(QStringLiteral("参数设置"))->isEnabled()) << "the hub's own windows stay";
}

TEST_F(MainWindowNavTest, ShortcutsComeFromTheOpenAccountSet)
{
    exec(QStringLiteral("insert into Often(Form,Sender,zt,Caption) values('Setup','AdvShapeButton1',1,'商品设置')"));
    attach();
    QWidget* often = form->NavigationPage(QStringLiteral("F_Often1"));
    ASSERT_TRUE(often);
    // Buttons made from zt=1 rows carry names that begin with Sp_b_; the row was inserted before
    // attach(), so the page already shows it.
    EXPECT_EQ(often->findChildren<QToolButton*>(QRegularExpression(QStringLiteral("^Sp_b_"))).size(), 1);

    // After a switch of the account set, the new set's shortcuts.
    exec(QStringLiteral("insert into Often(Form,Sender,zt,Caption) values('Setup','AdvShapeButton3',1,'供货商设置')"));
    // The row above went straight into the table, so the announcement is what has to make the page
    // read Often again: 1 button before, 2 after.
    AnnounceDataChange(DataKind::AccountSet);
    EXPECT_EQ(often->findChildren<QToolButton*>(QRegularExpression(QStringLiteral("^Sp_b_"))).size(), 2);
}

TEST_F(MainWindowNavTest, TheShortcutPageScrollsInsteadOfGrowingTheWindow)
{
    // Every operation of the pages used once: many more recent operations than a screen holds.
    for (const Nav::Command& c : Nav::Commands())
        if (Nav::ShortcutKeys().contains(c.key))
            exec(QStringLiteral("insert into Often(Form,Sender,zt,Caption) values(:v0,:v1,2,:v2)"),
                 {c.key, c.control, c.caption});
    attach();
    item(QStringLiteral("NavOften"))->trigger();
    ASSERT_EQ(form->CurrentNavigationPage(), QStringLiteral("F_Often1"));
    QWidget* often = form->NavigationPage(QStringLiteral("F_Often1"));
    ASSERT_TRUE(often);
    auto* content = often->findChild<QWidget*>(QStringLiteral("OftenContent"));
    ASSERT_TRUE(content);
    EXPECT_GT(often->findChildren<QToolButton*>(QRegularExpression(QStringLiteral("^Sp_r_"))).size(), 40);
    EXPECT_GT(content->minimumSizeHint().height(), 800) << "the page holds more than a screen";

    // The content asks for more than 800 pixels, yet the page asks for at most 300: the scroll
    // area takes up the difference. Were the content placed in the page directly, its height would
    // pass on to the main window's minimum size.
    EXPECT_LE(often->minimumSizeHint().height(), 300);
    EXPECT_LE(form->minimumSizeHint().height(), 800) << "the main window fits a screen 800 pixels high";
    auto* scroll = often->findChild<QScrollArea*>(QStringLiteral("ScrollBox1"));
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->widget(), content);
}

} // namespace
