// What the openers do beyond the right and the window: disabled items while a window is not
// registered, the adjustments of newly made windows, a second open of a docked window, errors,
// the way to every navigation page, and the companion and help items.

#include "shell/nav/NavTables.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/shell/nav/NavFixture.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

using yytest::NavTest;

// Receives the URLs the program asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // The handler is set for the whole process and for the scheme "file" only. Qt calls the slot
    // by its name, so Open must remain a slot that takes one QUrl.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    // Without this, Qt would go on sending file URLs to an object that no longer exists.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;
public Q_SLOTS:
    void Open(const QUrl& url) { opened.append(url); }
};

TEST_F(NavTest, AnItemWhoseWindowIsNotRegisteredIsShownDisabledAndDoesNothing)
{
    // No right is withheld, so whatever is refused below is refused because the window is not
    // registered.
    AllowAllBut(std::nullopt);
    QAction* sale = MenuItem(QStringLiteral("N24"));
    QAbstractButton* tile = Tile(QStringLiteral("F_Sale1"), QStringLiteral("AdvShapeButton1"));
    ASSERT_TRUE(sale && tile);
    // A missing window disables the item but does not hide it.
    EXPECT_TRUE(sale->isVisible());
    EXPECT_FALSE(sale->isEnabled());
    EXPECT_FALSE(tile->isEnabled());
    // Run() is called directly, past the disabled button, to show that the opener checks the
    // registry itself and does not rely on the state of the controls.
    EXPECT_EQ(nav->Run(QStringLiteral("Sale"), QStringLiteral("AdvShapeButton1")), Nav::Outcome::Unavailable);
    EXPECT_EQ(oftenRows(2), 0) << "nothing recorded for a disabled item";

    // Registering the window enables the tile and every item that runs it at once.
    yytest::RegisterFake(QStringLiteral("TF_S_XS"), true);
    // The action and the tile are the same objects that were looked up before the registration;
    // they change state in place.
    EXPECT_TRUE(sale->isEnabled());
    EXPECT_TRUE(tile->isEnabled());
    sale->trigger();
    ASSERT_EQ(host.docked.size(), 1);
    EXPECT_EQ(host.docked[0].formName, QStringLiteral("F_S_XS"));

    Nav::WindowRegistry::Instance().Unregister(QStringLiteral("TF_S_XS"));
    // The link to the registry works in both directions: unregistering disables the item again
    // even though its window has just been opened.
    EXPECT_FALSE(sale->isEnabled());
}

TEST_F(NavTest, WithNoWindowRegisteredOnlyTheShellsOwnItemsAreEnabled)
{
    QStringList enabled;
    // Actions without an object name are left out, since they could not be compared with the
    // expected names.
    for (QAction* a : menu->findChildren<QAction*>())
        if (!a->objectName().isEmpty() && a->isEnabled()) enabled.append(a->objectName());
    // Both lists are sorted because findChildren() returns the actions in the order of the object
    // tree, which is of no interest here.
    enabled.sort();
    QStringList expected = {QStringLiteral("N75"),         QStringLiteral("NavHygl"),  QStringLiteral("NavKC"),
                            QStringLiteral("NavMoney"),    QStringLiteral("NavOften"), QStringLiteral("NavPurchase"),
                            QStringLiteral("NavReportBB"), QStringLiteral("NavSale"),  QStringLiteral("NavSetup"),
                            QStringLiteral("NavWx")};
    expected.sort();
    EXPECT_EQ(enabled, expected) << "the help document and the navigation pages need no window";
    for (const QString& page : {QStringLiteral("F_Purchase1"), QStringLiteral("F_wx1"), QStringLiteral("F_Setup1")})
        for (QAbstractButton* b : area->Page(page)->findChildren<QAbstractButton*>())
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_F(NavTest, RepairScreensOpenBehindTheirOwnRights)
{
    // The test sets no rights itself and clicks nothing: registering the five windows must be
    // enough to enable the five panels.
    for (const char* w : {"TF_wx_Quotations", "TF_wx_wxd", "TF_wx_cx", "TF_wx_QuotationsCX", "TF_SK"})
        yytest::RegisterFake(QString::fromLatin1(w), false);
    for (const char* panel : {"AdvPanel1", "AdvPanel2", "AdvPanel3", "AdvPanel4", "AdvPanel5"})
        EXPECT_TRUE(Tile(QStringLiteral("F_wx1"), QString::fromLatin1(panel))->isEnabled()) << panel;
}

TEST_F(NavTest, OpeningADockedWindowAgainActivatesItsTabAfterClosingTheDatasets)
{
    yytest::RegisterFake(QStringLiteral("TF_S_XS_TH"), true);
    yytest::RegisterFake(QStringLiteral("TF_S_XS"), true);
    AllowAllBut(std::nullopt);
    // The order fixes the tabs: N27's window takes index 0 and N24's index 1. Opening the first
    // one again must therefore move the current index from 1 back to 0.
    MenuItem(QStringLiteral("N27"))->trigger();
    MenuItem(QStringLiteral("N24"))->trigger();
    // This host has no navigation tab, so two open windows make a count of 2; in the real main
    // window they would make 3.
    ASSERT_EQ(host.tabs.count(), 2);
    EXPECT_EQ(host.tabs.currentIndex(), 1);

    // An open dataset is set up as a probe: if the opener skipped the closing step for a window
    // that is already open, it would still be active at the end.
    DM->ADOQuery1->SQL.Add(QStringLiteral("select 1"));
    DM->ADOQuery1->Open();
    // This tile runs the same window as the menu item N27.
    QTest::mouseClick(Tile(QStringLiteral("F_Sale1"), QStringLiteral("AdvShapeButton3")), Qt::LeftButton);
    EXPECT_EQ(host.tabs.count(), 2) << "no second tab";
    EXPECT_EQ(host.tabs.currentIndex(), 0) << "the open query tab is active again";
    // The host is asked to dock the window again and notes that nothing new was made.
    EXPECT_FALSE(host.docked.last().created);
    EXPECT_FALSE(DM->ADOQuery1->Active()) << "the datasets are closed also when the window is open";
    // N27, N24 and the tile give one row each; activating an open window counts as an operation
    // too.
    EXPECT_EQ(oftenRows(2), 3);
}

TEST_F(NavTest, NewlyMadeWindowsAreAdjustedByTheirOpener)
{
    for (const char* w : {"TF_Member", "TF_member_hycz", "TF_KC_MX", "TF_jb"})
        yytest::RegisterFake(QString::fromLatin1(w), true);
    yytest::RegisterFake(QStringLiteral("TF_ChangePassword"), false);
    AllowAllBut(std::nullopt);
    CurrentUserName = QStringLiteral("张三");
    // The login time is kept as text; the shift handover below has to turn it into a real date and
    // time.
    LoginTime = QStringLiteral("2024-03-05 08:30:00");

    // The statistics tile opens the member window on its payments page and runs its query, once.
    Tile(QStringLiteral("F_ReportBB1"), QStringLiteral("AdvShapeButton4"))->click();
    QWidget* member = host.Form(QStringLiteral("F_Member"));
    ASSERT_TRUE(member);
    EXPECT_EQ(member->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->currentIndex(), 1);
    EXPECT_EQ(member->property("BitBtn2Clicks").toInt(), 1);
    // The page is turned back by hand so that a repeated adjustment would show: if the opener
    // adjusted an open window as well, the second click would bring page 1 back and raise the
    // click count to 2.
    member->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(0);
    Tile(QStringLiteral("F_ReportBB1"), QStringLiteral("AdvShapeButton4"))->click();
    EXPECT_EQ(member->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->currentIndex(), 0)
        << "an open window keeps its page";
    EXPECT_EQ(member->property("BitBtn2Clicks").toInt(), 1);

    // The link "会员储值统计" opens the stored-value window on its query page; the tile does not.
    Tile(QStringLiteral("F_hygl1"), QStringLiteral("Label1"))->click();
    QWidget* storedValue = host.Form(QStringLiteral("F_member_hycz"));
    ASSERT_TRUE(storedValue);
    EXPECT_EQ(storedValue->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->currentIndex(), 1);
    // The window must be closed first. Adjustments are made only to new windows, so a window still
    // open from the link would stay on page 1 and hide what the tile does.
    host.CloseAll();
    Tile(QStringLiteral("F_hygl1"), QStringLiteral("AdvShapeButton5"))->click();
    storedValue = host.Form(QStringLiteral("F_member_hycz"));
    ASSERT_TRUE(storedValue);
    EXPECT_EQ(storedValue->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->currentIndex(), 0);

    // "药品变动情况" becomes "商品变动情况" without Label3 and Label5.
    MenuItem(QStringLiteral("KC_MX"))->trigger();
    QWidget* movements = host.Form(QStringLiteral("F_KC_MX"));
    ASSERT_TRUE(movements);
    EXPECT_EQ(movements->windowTitle(), QStringLiteral("商品变动情况"));
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false when
    // merely a parent is not shown.
    EXPECT_TRUE(movements->findChild<QLabel*>(QStringLiteral("Label3"))->isHidden());
    EXPECT_TRUE(movements->findChild<QLabel*>(QStringLiteral("Label5"))->isHidden());

    // The shift handover runs its query for the login time and the operator.
    nav->Trigger(QStringLiteral("Form1"), QStringLiteral("AdvShapeButton7"));
    QWidget* shift = host.Form(QStringLiteral("F_jb"));
    ASSERT_TRUE(shift);
    // The start comes from LoginTime: the text "2024-03-05 08:30:00" arrives as 5 March 2024,
    // 08:30.
    EXPECT_EQ(shift->property("Button1From").toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(8, 30)));
    EXPECT_EQ(shift->property("Button1Operator").toString(), QStringLiteral("张三"));
    const QDateTime to = shift->findChild<QDateTimeEdit*>(QStringLiteral("AdvDateTimePicker2"))->dateTime();
    // The end of the period is the moment of opening, which the test can't know exactly; up to 60
    // seconds of difference are accepted.
    EXPECT_LE(qAbs(to.secsTo(QDateTime::currentDateTime())), 60);

    // "修改密码" shows the operator's name.
    yytest::ModalScript watcher(yytest::ModalScript::CloseAll);
    // The text is copied while the dialog is up, because the watcher closes the dialog before
    // trigger() returns.
    QString shown;
    watcher.on(QStringLiteral("F_ChangePassword"),
                     [&](QWidget* w) { shown = w->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"))->text(); });
    MenuItem(QStringLiteral("N59"))->trigger();
    EXPECT_EQ(shown, QStringLiteral("张三"));
}

TEST_F(NavTest, APlainWorkWindowShownModallyGetsADialogOfItsOwn)
{
    // The repair page's receipts panel shows the receivables window, a docked work window
    // elsewhere, modally.
    yytest::RegisterFake(QStringLiteral("TF_SK"), true);
    // With every right granted, the only thing left to observe is how the window is shown.
    AllowAllBut(std::nullopt);
    yytest::ModalScript watcher(yytest::ModalScript::CloseAll);
    QString inside;
    // findChild() looks at descendants only, never at the widget it is called on. A hit therefore
    // proves that the dialog F_SK contains a separate widget of the same name; without one, inside
    // stays empty and the check below fails.
    watcher.on(QStringLiteral("F_SK"), [&](QWidget* w) {
        if (auto* form = w->findChild<QWidget*>(QStringLiteral("F_SK")))
            inside = form->property("windowClass").toString();
    });
    Tile(QStringLiteral("F_wx1"), QStringLiteral("AdvPanel4"))->click();
    EXPECT_EQ(watcher.seen(), QStringList{QStringLiteral("F_SK")});
    EXPECT_EQ(inside, QStringLiteral("TF_SK"));
    // The window was registered with true, as the docked ones are, yet nothing reaches the host:
    // this opener decides on the modal form.
    EXPECT_TRUE(host.docked.isEmpty());
}

TEST_F(NavTest, AnErrorWhileOpeningIsReportedAndLeavesTheCursorNormal)
{
    // The factory throws instead of building a window, so the error arises in the middle of the
    // opener, after the window has been found in the registry.
    Nav::RegisterWindow(
        QStringLiteral("TF_Money_Out"), [](QWidget*) -> QWidget* { throw EDatabaseError(QStringLiteral("连接中断")); },
        false);
    AllowAllBut(std::nullopt);
    Tile(QStringLiteral("F_Money1"), QStringLiteral("AdvShapeButton1"))->click();
    EXPECT_EQ(errors, QStringList{QStringLiteral("连接中断")});
    // Null means that the stack of override cursors is empty, so any wait cursor set by the opener
    // was taken back although an exception left it early.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A recent operation that cannot be recorded stops the opener before the window.
    yytest::RegisterFake(QStringLiteral("TF_S_XS"), true);
    // Without its table the recent operation can't be written, which makes the step before the
    // window fail.
    exec(QStringLiteral("drop table Often"));
    errors.clear();
    // Trigger() turns the exception into the outcome Failed and a single reported error; nothing
    // is thrown to the caller.
    EXPECT_EQ(nav->Trigger(QStringLiteral("Sale"), QStringLiteral("AdvShapeButton1")), Nav::Outcome::Failed);
    EXPECT_EQ(errors.size(), 1);
    // The sale window is registered and could have been opened, so an empty list shows that
    // recording comes before opening.
    EXPECT_TRUE(host.docked.isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(NavTest, EveryNavigationPageCanBeBroughtForward)
{
    EXPECT_EQ(area->CurrentInstance(), QStringLiteral("F_Purchase1")) << "the purchasing page is in front at start";
    EXPECT_EQ(area->count(), 9);
    const QList<QPair<QString, QString>> items = {
        {"NavPurchase", "F_Purchase1"}, {"NavSale", "F_Sale1"},   {"NavKC", "F_KC1"},
        {"NavHygl", "F_hygl1"},         {"NavMoney", "F_Money1"}, {"NavSetup", "F_Setup1"},
        {"NavReportBB", "F_ReportBB1"}, {"NavWx", "F_wx1"},       {"NavOften", "F_Often1"},
    };
    // Counts along with navigationTabShown: each trigger must ask for the navigation tab exactly
    // once, so the two stay equal through all nine items.
    int shown = 0;
    for (const auto& [item, page] : items) {
        QAction* a = MenuItem(item);
        ASSERT_TRUE(a) << item.toStdString();
        EXPECT_EQ(a->parent()->objectName(), QStringLiteral("功能导航"));
        a->trigger();
        EXPECT_EQ(area->CurrentInstance(), page);
        EXPECT_EQ(navigationTabShown, ++shown) << "the first tab comes to the front too";
    }
    // The main window's left bar does the same for its six pages.
    EXPECT_TRUE(nav->ShowPage(QStringLiteral("F_Sale1")));
    EXPECT_EQ(area->CurrentInstance(), QStringLiteral("F_Sale1"));
    // ShowPage() takes either the instance name, such as F_Sale1, or the page key, such as KC.
    EXPECT_TRUE(nav->ShowPage(QStringLiteral("KC")));
    EXPECT_EQ(area->CurrentInstance(), QStringLiteral("F_KC1"));
    // An unknown name is answered with false.
    EXPECT_FALSE(nav->ShowPage(QStringLiteral("F_Nowhere")));
}

TEST_F(NavTest, TheCompanionItemNeedsTheMainWindowsStarter)
{
    EXPECT_FALSE(MenuItem(QStringLiteral("N74"))->isEnabled());
    // The starter is assigned between dropping and making the navigator, so the new navigator has
    // it from the beginning.
    DropNavigator();
    int started = 0;
    companion = [&] { ++started; };
    MakeNavigator();
    ASSERT_TRUE(MenuItem(QStringLiteral("N74"))->isEnabled());
    MenuItem(QStringLiteral("N74"))->trigger();
    MenuItem(QStringLiteral("N74"))->trigger();
    // Two triggers make two calls: the item passes each one on and keeps no state about a running
    // copy.
    EXPECT_EQ(started, 2) << "the starter decides whether to start a second copy or bring the first up";
}

// The manual ships beside the program: the help item opens it, and every menu path it names
// is one of the menus' items.
TEST_F(NavTest, TheHelpItemOpensTheManualShippedBesideTheProgram)
{
    // Must exist before the item is triggered; otherwise the desktop itself would be asked to open
    // the file.
    UrlCatcher urls;
    MenuItem(QStringLiteral("N75"))->trigger();
    ASSERT_EQ(urls.opened.size(), 1);
    const QString path = urls.opened[0].toLocalFile();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("沐禾dizara系统操作说明.html"));
    QFile doc(path);
    // The manual is really read from the folder of the test executable, so it has to be there for
    // this test to pass.
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString manual = QString::fromUtf8(doc.readAll());
    EXPECT_TRUE(manual.contains(QStringLiteral("<title>沐禾dizara系统操作说明</title>")));

    // Each entry is written the way the manual writes it, menu title, arrow, item text, for
    // example "其它操作 → 账套管理", so the two can be compared as plain strings.
    QSet<QString> items;
    for (QMenu* m : menu->findChildren<QMenu*>())
        for (QAction* a : m->actions())
            if (!a->isSeparator() && a->isVisible()) items.insert(m->title() + QStringLiteral(" → ") + a->text());
    // The capture ends at the next "<", so a menu path in the manual is recognised only when its
    // span holds plain text without nested tags.
    const QRegularExpression menuPath(QStringLiteral("<span class=\"menu\">([^<]+)</span>"));
    // Collected for the second direction: the loop checks that each path named in the manual
    // exists, the list after it that the manual leaves none of these parts out.
    QSet<QString> named;
    for (auto it = menuPath.globalMatch(manual); it.hasNext();) {
        const QString item = it.next().captured(1);
        named.insert(item);
        EXPECT_TRUE(items.contains(item)) << "the manual names a menu item there is not: " << item.toStdString();
    }
    // The manual covers every part of the program.
    for (const char* part : {"其它操作 → 账套管理", "基本设置 → 商品设置", "商品进货 → 采购进货", "商品销售 → 商品销售",
                             "库存管理 → 库存盘点", "会员管理 → 会员储值卡管理", "其它操作 → 短信群发",
                             "其它操作 → 报表设计", "钱流管理 → 费用支出", "功能导航 → 统计报表", "功能导航 → 维修服务",
                             "其它操作 → 数据备份", "其它操作 → 数据恢复"})
        EXPECT_TRUE(named.contains(QString::fromUtf8(part))) << part;

    // Without the manual beside the program the item says so and opens nothing.
    QTemporaryDir elsewhere;
    // The navigator is made anew so that it works with the changed program folder, an empty
    // temporary one.
    DropNavigator();
    programFolder = elsewhere.path();
    MakeNavigator();
    yytest::MsgBoxScript script;
    script.answer(QMessageBox::Ok);
    MenuItem(QStringLiteral("N75"))->trigger();
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].text, QStringLiteral("没有找到帮助文档“沐禾dizara系统操作说明.html”！"));
    // Still the one URL from the first trigger, received while the same catcher was in place.
    EXPECT_EQ(urls.opened.size(), 1);
}

// A manual the desktop has no program for (no browser on the machine) is told, not passed over in
// silence.
TEST_F(NavTest, TheHelpItemSaysSoWhenNoProgramOpensTheManual)
{
    yytest::MsgBoxScript script;
    script.answer(QMessageBox::Ok);
    // This test creates no UrlCatcher, so the request to open the manual is not taken by the test
    // and the item has to report the failure.
    MenuItem(QStringLiteral("N75"))->trigger();
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].text,
              QStringLiteral("无法打开帮助文档“沐禾dizara系统操作说明.html”，请先安装网页浏览器！"));
    EXPECT_EQ(script.shown()[0].caption, QStringLiteral("系统信息"));
}

} // namespace

#include "openers_test.moc"
