// The money windows driven as an operator: the registered names open their windows, an expense
// entered through its dialog, the names dialog's rename behind the modify right, the cash window's
// own rows, the business overview with its detail and text export, and the shift handover (its
// sheet, the print without a dialog, the shift change cancelled, refused by a window and done).

#include "appkit/WindowFrame.h"
#include "appkit/WindowRegistry.h"
#include "finance/FinanceWindows.h"
#include "finance/TF_Money_Jyqk.h"
#include "finance/TF_Money_Out.h"
#include "finance/TF_Money_OutAdd.h"
#include "finance/TF_Money_Yh.h"
#include "finance/TF_Set_Fy_Sr.h"
#include "appkit/GridFilterRow.h"
#include "finance/TF_jb.h"
#include "finance/money/ShiftFigures.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/report/widgets/ReportOutput.h"
#include "platform/report/widgets/ReportPreview.h"
#include "platform/widgets/DataGrid.h"
#include "tests/finance/FinanceFixture.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/Typing.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QHeaderView>
#include <QTimer>
#include <QScreen>
#include <QTreeWidget>
#include <functional>
#include <memory>

using namespace finance;
using namespace yytest;

namespace {

class MoneyWindows : public FinanceFixture {
protected:
    void SetUp() override
    {
        FinanceFixture::SetUp();
        exec("insert into fy_sr(mc,zt,bz) values('房租',0,''),('水电',0,'')");
    }
    static void press(QWidget* w, const char* name)
    {
        auto* b = w->findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    // Chooses as the operator does (the box's activated signal follows).
    static void choose(QWidget* w, const char* name, const QString& text)
    {
        auto* c = w->findChild<QComboBox*>(QLatin1String(name));
        ASSERT_NE(c, nullptr) << name;
        const int i = c->findText(text);
        c->setCurrentIndex(i);
        if (i >= 0) Q_EMIT c->activated(i);
    }
    // Enter on the current row of a grid (what a double click does).
    static void enterOn(DataGrid* grid, int sourceRow)
    {
        grid->SetCurrentSourceRow(sourceRow);
        QTest::keyClick(grid->View(), Qt::Key_Return);
    }
    // Runs the entry of the grid's context menu.
    static bool menuCommand(DataGrid* grid, const QString& caption)
    {
        bool found = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions())
                if (a->text() == caption) {
                    found = true;
                    menu->close();
                    a->trigger();
                    return;
                }
            menu->close();
        });
        Q_EMIT grid->View()->customContextMenuRequested(QPoint(5, 5));
        return found;
    }
    static int rowsOf(QLineEdit* filter, DataGrid* grid, const QString& text)
    {
        filter->clear();
        typeText(filter, text);
        return grid->RowCount();
    }
    MsgBoxScript boxes;
};

} // namespace

TEST_F(MoneyWindows, TheRegisteredNamesOpenTheirWindows)
{
    Nav::RegisterFinanceWindows();
    const struct {
        const char* className;
        const char* caption;
    } windows[] = {{"TF_Money_Out", "费用支出"}, {"TF_Money_In", "其它收入"}, {"TF_Money_Yh", "现金银行"},
                   {"TF_Money_Jyqk", "经营情况表(利润表)"}, {"TF_jb", "当班营业数据"}};
    for (const auto& w : windows) {
        const Nav::RegisteredWindow* r = Nav::WindowRegistry::Instance().Find(QString::fromUtf8(w.className));
        ASSERT_NE(r, nullptr) << w.className;
        std::unique_ptr<QWidget> made(r->factory(nullptr));
        EXPECT_EQ(made->objectName(), Nav::DefaultFormName(QString::fromUtf8(w.className)));
        EXPECT_EQ(made->windowTitle(), QString::fromUtf8(w.caption));
        EXPECT_EQ(r->docked, QByteArray(w.className) == "TF_jb");
    }
}

// The grids whose column layout each report and money window keeps in "Grid.ini" (what the main
// window saves when it releases the tab, or the window when it closes): the summary grids of the
// screens that keep layouts, never a line detail or a pick list, and nothing of the screens (or the
// grids) that keep none.
TEST_F(MoneyWindows, EveryWindowKeepsTheGridLayoutsOfItsScreenOnly)
{
    Nav::RegisterFinanceWindows();
    const QString file = AppHome::FilePath(QStringLiteral("Grid.ini"));
    const QStringList none;
    const QStringList one = {QStringLiteral("DBGridEh1")};
    const QStringList two = {QStringLiteral("DBGridEh1"), QStringLiteral("DBGridEh2")};
    const QStringList three = {QStringLiteral("DBGridEh1"), QStringLiteral("DBGridEh2"), QStringLiteral("DBGridEh3")};
    const struct {
        const char* className;
        QStringList kept;
    } windows[] = {
        {"TF_P_cghz", three},     // the three summaries, not their line details
        {"TF_p_ghsspxs", one},    // not its line detail
        {"TF_p_ghssjgz", one},    {"TF_s_khsjgz", one},
        {"TF_p_jjfx", none},      {"TF_p_jhyfx", none},  {"TF_kc_kcfbqk", none},
        {"TF_kc_jxcbdqk", {QStringLiteral("DBGridEh3")}},
        {"TF_s_xshz", three},     // goods, types, customers; not the employee grid
        {"TF_ygtctj", none},      {"TF_tcmx", one},      {"TF_s_ygxsfx", none},
        {"TF_s_khxsfx", one},     {"TF_s_khxfnl", three},
        {"TF_s_zxsptj", none},    {"TF_spxsfx", none},
        {"TF_Money_Out", two},    {"TF_Money_In", two},  {"TF_Money_Yh", two},
        {"TF_yybb", two},
        {"TF_s_xsrb", one},       {"TF_s_xsyb", one},    // not the detail
        {"TF_s_xsyfx", none},
        {"TF_S_XSPH", {QStringLiteral("DBGridEh1"), QStringLiteral("DBGridEh2"), QStringLiteral("DBGridEh3"),
                       QStringLiteral("DBGridEh4"), QStringLiteral("DBGridEh6")}},
        {"TFzhcx", one},          // the first tab only
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.className);
        const Nav::RegisteredWindow* r = Nav::WindowRegistry::Instance().Find(QString::fromLatin1(w.className));
        ASSERT_NE(r, nullptr);
        std::unique_ptr<QWidget> made(r->factory(nullptr));
        ASSERT_TRUE(SaveGridLayouts(made.get(), file));
        QStringList grids;
        for (const QString& key : IniFile(file).ReadSection(made->objectName())) {
            const QString grid = key.section(QLatin1Char('.'), 0, 0);
            if (!grids.contains(grid)) grids << grid;
        }
        grids.sort();
        EXPECT_EQ(grids, w.kept);
    }
}

TEST_F(MoneyWindows, AnExpenseEnteredThroughItsDialog)
{
    TF_Money_Out w;
    w.show();
    {
        ModalScript modals;
        modals.on("F_Money_OutAdd", [&](QDialog* d) {
            auto* amount = d->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"));
            amount->clear();
            QTest::keyClicks(amount, QStringLiteral("-12.567"));
            EXPECT_EQ(amount->text(), QStringLiteral("12.56")) << "no sign, two decimals";
            choose(d, "AdvComboBox1", QStringLiteral("房租"));
            choose(d, "AdvComboBox2", QString());
            choose(d, "AdvComboBox3", QStringLiteral("现金"));
            boxes.answer(QMessageBox::Ok);
            press(d, "Button1");
            EXPECT_EQ(boxes.texts().value(0), QStringLiteral("经办人不能为空，请选择！"));
            EXPECT_TRUE(d->isVisible());
            choose(d, "AdvComboBox2", QStringLiteral("李娜"));
            press(d, "Button1");
        });
        press(&w, "SpeedButton1");
    }
    EXPECT_EQ(money("select dqje from Fy_Sr_jl where mc='房租'"), C("87.44"));
    EXPECT_EQ(w.Page(TF_Money_Out::Entries).query->RecordCount(), 1);
    EXPECT_EQ(w.Page(TF_Money_Out::Summary).query->FieldByName("zje").AsCurrency(), C("12.56"));
    // The dialog remembers the choices for the next entry.
    TF_Money_OutAdd next;
    EXPECT_EQ(next.AdvComboBox2->currentText(), QStringLiteral("李娜"));
    EXPECT_EQ(next.AdvComboBox3->currentText(), QStringLiteral("现金"));
}

// An item name added while the list is open (the names dialog behind the entry dialog) is shown
// whole in the list's item choice, and so is an account added behind a deposit in the cash window.
TEST_F(MoneyWindows, NamesAddedWhileTheListIsOpenAreShownWhole)
{
    const QString longName = QStringLiteral("办公用品及耗材费用");
    const auto shownWhole = [&](QComboBox* box) {
        return box->width() >= box->fontMetrics().horizontalAdvance(longName) + 20;
    };
    {
        TF_Money_Out w;
        w.resize(1000, 600);
        w.show();
        auto* items = w.findChild<QComboBox*>(QStringLiteral("AdvComboBox1"));
        ASSERT_FALSE(shownWhole(items));
        exec("insert into fy_sr(mc,zt,bz) values(:v0,0,'')", {longName});
        ModalScript modals;
        modals.on("F_Money_OutAdd", [&](QDialog* d) {
            choose(d, "AdvComboBox1", longName);
            choose(d, "AdvComboBox2", QStringLiteral("李娜"));
            choose(d, "AdvComboBox3", QStringLiteral("现金"));
            press(d, "Button1");
        });
        press(&w, "SpeedButton1");
        QApplication::processEvents();
        ASSERT_GE(items->findText(longName), 0);
        EXPECT_TRUE(shownWhole(items)) << items->width();
    }
    {
        TF_Money_Yh w;
        w.resize(1000, 600);
        w.show();
        auto* accounts = w.findChild<QComboBox*>(QStringLiteral("AdvComboBox1"));
        exec("insert into Settlement(Settlement,S_Money) values(:v0,0)", {longName});
        ModalScript modals;
        modals.on("F_Money_Yh_Crk", [&](QDialog* d) { d->reject(); });
        press(&w, "SpeedButton1");
        QApplication::processEvents();
        ASSERT_GE(accounts->findText(longName), 0);
        EXPECT_TRUE(shownWhole(accounts)) << accounts->width();
    }
}

// Both kinds' lists: the filter rows narrow the loaded rows and keep narrowing after a new query,
// 查看明细 (Enter on a summary row) shows the item's entries, a change of the item queries in the
// expense list only, and an empty period prints an empty grid while export does nothing.
TEST_F(MoneyWindows, BothEntryListsFilterDrillDownAndPrintAnEmptyPeriod)
{
    exec("insert into fy_sr(mc,zt,bz) values('利息',1,''),('租金收入',1,'')");
    const QDate today = QDate::currentDate();
    const struct {
        MoneyKind kind;
        const char* first;
        const char* second;
        bool itemQueries;
    } cases[] = {{MoneyKind::Expense, "房租", "水电", true}, {MoneyKind::Income, "利息", "租金收入", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        const QString first = QString::fromUtf8(c.first), second = QString::fromUtf8(c.second);
        SaveEntry(c.kind, MoneyEntry{0, first, C("5"), today, QStringLiteral("李娜"), QStringLiteral("现金"), QString()});
        SaveEntry(c.kind, MoneyEntry{0, second, C("8"), today, QStringLiteral("李娜"), QStringLiteral("现金"), QString()});
        std::unique_ptr<TF_Money_Out> w(c.kind == MoneyKind::Expense ? new TF_Money_Out : new TF_Money_In);
        w->show();
        auto& summary = w->Page(TF_Money_Out::Summary);
        auto& entries = w->Page(TF_Money_Out::Entries);
        ASSERT_NE(summary.filters, nullptr);
        ASSERT_NE(entries.filters, nullptr);
        // A figure is matched as it is shown.
        EXPECT_EQ(rowsOf(summary.filters->EditOf(QStringLiteral("zje")), summary.grid, QStringLiteral("8.00")), 1);
        summary.filters->EditOf(QStringLiteral("zje"))->clear();
        EXPECT_EQ(summary.grid->RowCount(), 2);
        QLineEdit* byItem = entries.filters->EditOf(QStringLiteral("mc"));
        ASSERT_NE(byItem, nullptr);
        EXPECT_EQ(rowsOf(byItem, entries.grid, second.left(1)), 1);
        EXPECT_EQ(entries.grid->FooterText(entries.grid->ColumnOfField(QStringLiteral("rq"))), QStringLiteral("1"));
        press(w.get(), "BitBtn1");
        EXPECT_EQ(entries.grid->RowCount(), 1) << "the filter holds over a new query";
        EXPECT_EQ(rowsOf(byItem, entries.grid, QString()), 2);

        // 查看明细: Enter on the second item's summary row.
        ASSERT_TRUE(summary.query->Locate(QStringLiteral("mc"), second));
        enterOn(summary.grid, summary.query->RecNo() - 1);
        EXPECT_EQ(w->CurrentPage(), int(TF_Money_Out::Entries));
        EXPECT_EQ(w->ItemChoice(), second);
        EXPECT_EQ(entries.query->RecordCount(), 1);
        // Back to "所有": the expense list queries at once, the income list waits for 查询.
        choose(w.get(), "AdvComboBox1", QStringLiteral("所有"));
        EXPECT_EQ(entries.query->RecordCount(), c.itemQueries ? 2 : 1);
        press(w.get(), "BitBtn1");
        EXPECT_EQ(entries.query->RecordCount(), 2);

        // The column chooser is on the entries' menu only.
        EXPECT_FALSE(menuCommand(summary.grid, QStringLiteral("设置显示列")));
        w->ShowPage(TF_Money_Out::Entries);
        ModalScript modals(ModalScript::CloseAll);
        EXPECT_TRUE(menuCommand(entries.grid, QStringLiteral("设置显示列")));
    }
}

// The money lists on a period without rows: export does nothing, print previews the empty grid.
TEST_F(MoneyWindows, AnEmptyPeriodPrintsAnEmptyGridAndExportsNothing)
{
    const struct {
        std::function<TQueryWindow*()> make;
        const char* exportButton;
        const char* printButton;
        const char* titles[2];
        bool noChoice;
    } cases[] = {
        {[] { return new TF_Money_Out; }, "SpeedButton2", "SpeedButton3", {"费用汇总表", "费用明细表"}, false},
        {[] { return new TF_Money_In; }, "SpeedButton2", "SpeedButton3", {"收入汇总表", "收入明细表"}, false},
        {[] { return new TF_Money_Yh; }, "SpeedButton4", "SpeedButton5", {"账户情况汇总表", "账户情况明细表"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.titles[0]);
        std::unique_ptr<TQueryWindow> w(c.make());
        w->show();
        w->SetDates(QDate(2001, 1, 1), QDate(2001, 1, 1));
        // The accounts list every account's opening amount whatever the period: without a chosen
        // account (a name no longer in the list) they are empty too.
        w->findChild<QComboBox*>(QStringLiteral("AdvComboBox1"))->setCurrentIndex(c.noChoice ? -1 : 0);
        press(w.get(), "BitBtn1");
        for (int page : {0, 1}) {
            w->ShowPage(page);
            ASSERT_EQ(w->Page(page).grid->RowCount(), 0);
            // The script runs before export: a save dialog coming up fails the test (and is closed).
            ModalScript modals;
            press(w.get(), c.exportButton);
            EXPECT_EQ(modals.pending(), 0);
            modals.on("PrintPreview", [&](QWidget* d) {
                EXPECT_EQ(d->windowTitle(), QString::fromUtf8(c.titles[page]));
                QTest::keyClick(d, Qt::Key_Escape);
            });
            press(w.get(), c.printButton);
        }
    }
}

// Modify and delete from the entries list behind each kind's rights; an entry opened to be modified
// and cancelled leaves the remembered choices of the entry dialog as the operator last made them.
TEST_F(MoneyWindows, EntriesAreModifiedAndDeletedFromTheListBehindTheirRights)
{
    exec("insert into fy_sr(mc,zt,bz) values('利息',1,''),('租金收入',1,'')");
    exec("insert into PersonnelBasic(Personnel_ID,Personnel_Name,Personnel_Stop) values('002','王五',0)");
    const QDate today = QDate::currentDate();
    const struct {
        MoneyKind kind;
        const char* dialog;
        const char* item;
        const char* other;
        const char* caption;
        const char* modifyCommand;
        const char* deleteCommand;
        const char* question;
        const char* deleteLog;
        int modifyRight, deleteRight;
    } cases[] = {
        {MoneyKind::Expense, "F_Money_OutAdd", "房租", "水电", "修改费用支出", "修改支出", "删除支出", "是否要删除该费用支出记录?",
         "删除费用支出:[费用名称房租];[付款金额7元]", 5, 6},
        {MoneyKind::Income, "F_Money_InAdd", "利息", "租金收入", "修改其它收入", "修改收入", "删除收入", "是否要删除该其它收入记录?",
         "删除其它收入:[收入名称利息];[收款金额7元]", 7, 8},
    };
    CurrentUserName = QStringLiteral("张三"); // not the administrator, whose rights are all given
    auto rights = [](int denied) {
        QString r(10, QLatin1Char('1'));
        if (denied > 0) r[denied - 1] = QLatin1Char('0');
        UserRights[5] = r;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        const QString item = QString::fromUtf8(c.item), other = QString::fromUtf8(c.other);
        exec("delete from UseLog");
        SaveEntry(c.kind, MoneyEntry{0, item, C("5"), QDate(2026, 3, 1), QStringLiteral("李娜"), QStringLiteral("现金"), QString()});
        // The operator's last choices in the dialog: another item, handler and account.
        {
            std::unique_ptr<TF_Money_OutAdd> d(c.kind == MoneyKind::Expense ? new TF_Money_OutAdd : new TF_Money_InAdd);
            choose(d.get(), "AdvComboBox1", other);
            choose(d.get(), "AdvComboBox2", QStringLiteral("王五"));
            choose(d.get(), "AdvComboBox3", QStringLiteral("银行"));
        }
        std::unique_ptr<TF_Money_Out> w(c.kind == MoneyKind::Expense ? new TF_Money_Out : new TF_Money_In);
        w->show();
        w->SetDates(QDate(2026, 3, 1), today);
        press(w.get(), "BitBtn1");
        w->ShowPage(TF_Money_Out::Entries);
        DataGrid* grid = w->Page(TF_Money_Out::Entries).grid;
        ASSERT_EQ(grid->RowCount(), 1);

        rights(c.modifyRight);
        {
            ModalScript modals;
            modals.on("F_Popedom", [](QDialog* d) { d->accept(); });
            enterOn(grid, 0);
        }
        rights(0);
        {
            // Opened with the entry's values, then cancelled.
            ModalScript modals;
            modals.on(QString::fromUtf8(c.dialog), [&](QDialog* d) {
                EXPECT_EQ(d->windowTitle(), QString::fromUtf8(c.caption));
                EXPECT_EQ(d->findChild<QComboBox*>(QStringLiteral("AdvComboBox1"))->currentText(), item);
                EXPECT_EQ(d->findChild<QComboBox*>(QStringLiteral("AdvComboBox2"))->currentText(), QStringLiteral("李娜"));
                EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"))->text(), QStringLiteral("5.00"));
                EXPECT_EQ(d->findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->date(), QDate(2026, 3, 1));
                QTest::keyClick(d, Qt::Key_Escape);
            });
            enterOn(grid, 0);
        }
        {
            std::unique_ptr<TF_Money_OutAdd> d(c.kind == MoneyKind::Expense ? new TF_Money_OutAdd : new TF_Money_InAdd);
            EXPECT_EQ(d->AdvComboBox1->currentText(), other) << "a cancelled modification keeps the remembered item";
            EXPECT_EQ(d->AdvComboBox2->currentText(), QStringLiteral("王五"));
            EXPECT_EQ(d->AdvComboBox3->currentText(), QStringLiteral("银行"));
        }
        {
            ModalScript modals;
            modals.on(QString::fromUtf8(c.dialog), [&](QDialog* d) {
                auto* amount = d->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"));
                amount->setText(QStringLiteral("7"));
                press(d, "Button1");
            });
            ASSERT_TRUE(menuCommand(grid, QString::fromUtf8(c.modifyCommand)));
        }
        EXPECT_EQ(money("select je from Fy_Sr_jl where mc = :v0", {item}), C("7"));
        EXPECT_EQ(logTexts(), QStringList{QString::fromUtf8(c.caption)});

        const QString deleteCommand = QString::fromUtf8(c.deleteCommand);
        rights(c.deleteRight);
        {
            ModalScript modals;
            modals.on("F_Popedom", [](QDialog* d) { d->accept(); });
            ASSERT_TRUE(menuCommand(grid, deleteCommand));
        }
        EXPECT_EQ(count("select count(*) from Fy_Sr_jl where mc = :v0", {item}), 1);
        rights(0);
        boxes.answer(QMessageBox::No);
        ASSERT_TRUE(menuCommand(grid, deleteCommand));
        EXPECT_EQ(count("select count(*) from Fy_Sr_jl where mc = :v0", {item}), 1);
        boxes.answer(QMessageBox::Yes);
        ASSERT_TRUE(menuCommand(grid, deleteCommand));
        EXPECT_EQ(boxes.texts().value(boxes.texts().size() - 1), QString::fromUtf8(c.question));
        EXPECT_EQ(count("select count(*) from Fy_Sr_jl where mc = :v0", {item}), 0);
        EXPECT_EQ(grid->RowCount(), 0);
        EXPECT_EQ(logTexts().value(1), QString::fromUtf8(c.deleteLog));
    }
}

TEST_F(MoneyWindows, RenamingAnItemNeedsTheKindsModifyRight)
{
    SaveEntry(MoneyKind::Expense, MoneyEntry{0, QStringLiteral("房租"), C("5"), QDate(2026, 3, 1), QStringLiteral("李娜"),
                                             QStringLiteral("现金"), QString()});
    CurrentUserName = QStringLiteral("张三");
    UserRights[5] = QStringLiteral("1111000000");
    TF_Set_Fy_Sr names(nullptr, MoneyKind::Expense);
    names.show();
    {
        // Denied: the permission box and nothing else (an editor would fail the script).
        ModalScript modals;
        modals.on("F_Popedom", [](QDialog* d) { d->accept(); });
        press(&names, "ToolButton2");
        EXPECT_EQ(modals.pending(), 0) << "the permission box was shown";
    }
    EXPECT_EQ(text("select mc from Fy_Sr where id = (select min(id) from Fy_Sr)"), QStringLiteral("房租"));
    UserRights[5] = QStringLiteral("1111100000");
    {
        ModalScript modals;
        modals.on("F_Fy_Sr", [](QDialog* d) {
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("Edit1"));
            name->setText(QStringLiteral("租金"));
            d->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        });
        press(&names, "ToolButton2");
    }
    EXPECT_EQ(text("select mc from Fy_Sr_jl"), QStringLiteral("租金"));
    // A name in use is not deleted; nothing is asked.
    boxes.answer(QMessageBox::Ok);
    press(&names, "ToolButton3");
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("费用已经在使用，不能删除！")});
}

TEST_F(MoneyWindows, TheCashWindowChangesOnlyItsOwnRows)
{
    exec("insert into PJ_CK(id,Date_Time,Settlement,SS,dj_zt) values('CK1',:v0,'现金',12,1)",
         {QString(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:01"))});
    TF_Money_Yh w;
    w.show();
    {
        ModalScript modals;
        modals.on("F_Money_Yh_Crk", [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("入款"));
            choose(d, "AdvComboBox1", QStringLiteral("银行"));
            choose(d, "AdvComboBox2", QStringLiteral("李娜"));
            d->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"))->setText(QStringLiteral("30"));
            // Enter from the account through the fields to 保存, and Enter there saves.
            QApplication::setActiveWindow(d);
            d->findChild<QComboBox*>(QStringLiteral("AdvComboBox1"))->setFocus();
            for (const char* next : {"AdvEdit1", "AdvComboBox2", "AdvEdit2", "Button1"}) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                ASSERT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(next));
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_FALSE(d->isVisible());
        });
        press(&w, "SpeedButton1");
    }
    EXPECT_EQ(money("select dqje from Xj_Yh_jl"), C("30"));
    w.ShowPage(TF_Money_Yh::Statement);
    TMyADOQuery& rows = *w.Page(TF_Money_Yh::Statement).query;
    ASSERT_TRUE(rows.Locate(QStringLiteral("T_ID"), QString()));
    boxes.answer(QMessageBox::Ok);
    w.ModifyClick();
    boxes.answer(QMessageBox::Ok);
    w.DeleteClick();
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("只能修改出款、入款、转账的记录，其它记录不能修改！"),
                                          QStringLiteral("只能修改出款、入款、转账的记录，其它记录不能修改！")}));
    ASSERT_TRUE(rows.Locate(QStringLiteral("sm"), QStringLiteral("银行入款")));
    boxes.answer(QMessageBox::Yes);
    w.DeleteClick();
    EXPECT_EQ(count("select count(*) from Xj_Yh_jl"), 0);
    EXPECT_EQ(text("select Content from UseLog"), QStringLiteral("删除出入款:[账户名称银行];[金额30元]"));

    // The column chooser is on the statement's menu only (a chooser that comes up is closed).
    ModalScript modals(ModalScript::CloseAll);
    w.ShowPage(TF_Money_Yh::Summary);
    EXPECT_FALSE(menuCommand(w.Page(TF_Money_Yh::Summary).grid, QStringLiteral("设置显示列")));
    w.ShowPage(TF_Money_Yh::Statement);
    EXPECT_TRUE(menuCommand(w.Page(TF_Money_Yh::Statement).grid, QStringLiteral("设置显示列")));
}

// Framed as its opener frames it, the cash window opens wide enough for both of its tabs: turning
// to the statement neither widens it nor leaves a column out of sight.
TEST_F(MoneyWindows, TheCashWindowKeepsItsSizeAcrossItsTabs)
{
    exec("insert into PJ_CK(id,Date_Time,Settlement,SS,dj_zt) values('CK1',:v0,'现金',12,1)",
         {QString(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:01"))});
    auto* w = new TF_Money_Yh;
    std::unique_ptr<QDialog> frame = Nav::FrameWindow(w, nullptr, QStringLiteral("F_Money_Yh"));
    frame->show();
    QApplication::processEvents();
    QApplication::processEvents();
    const QSize opened = frame->size();
    auto* tabs = frame->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    ASSERT_NE(tabs, nullptr);
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(TF_Money_Yh::Statement).center());
    ASSERT_EQ(w->CurrentPage(), TF_Money_Yh::Statement);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(frame->width(), opened.width());
    EXPECT_EQ(frame->height(), opened.height());
    QTableView* v = w->Page(TF_Money_Yh::Statement).grid->View();
    // Its columns in sight, as far as the screen has room.
    EXPECT_TRUE(v->horizontalHeader()->length() <= v->viewport()->width()
                || frame->frameGeometry().width() >= frame->screen()->availableGeometry().width())
        << v->horizontalHeader()->length() << " " << v->viewport()->width();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(TF_Money_Yh::Summary).center());
    QApplication::processEvents();
    EXPECT_EQ(frame->width(), opened.width());
}

TEST_F(MoneyWindows, TheOverviewItsDetailAndItsTextExport)
{
    exec("insert into Fy_Sr_jl(mc,je,rq,zt,Settlement) values('房租',9,:v0,0,'现金')",
         {QString(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00"))});
    exec("insert into Fy_Sr_jl(mc,je,rq,zt,Settlement) values('房租',100,'2001-01-01 10:00:00',0,'现金')");
    TF_Money_Jyqk w;
    w.show();
    QTreeWidgetItem* expenses = w.TreeList1->findItems(QStringLiteral("费用支出"), Qt::MatchRecursive).value(0);
    ASSERT_NE(expenses, nullptr);
    EXPECT_EQ(expenses->text(1), QStringLiteral("￥109.00"));
    EXPECT_EQ(expenses->text(2), QStringLiteral("￥9.00"));
    EXPECT_EQ(w.TreeList1->findItems(QStringLiteral("利润"), Qt::MatchRecursive).value(0)->text(2), QStringLiteral("￥-9.00"));

    w.TreeList1->setCurrentItem(expenses);
    {
        ModalScript modals;
        // The grid's menu prints with the month and the line above the list, as F3 does, and shows
        // documents.
        const QString title = QStringLiteral("经营情况明细 查询日期：") +
                              QDate::currentDate().toString(QStringLiteral("yyyy-MM")) +
                              QStringLiteral("   科目名称：费用支出");
        const auto preview = [title](QWidget* p) {
            EXPECT_EQ(p->windowTitle(), title);
            QTest::keyClick(p, Qt::Key_Escape);
        };
        modals.on("F_Money_Mx", [](QWidget* d) {
            EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Label4"))->text(), QStringLiteral("费用支出"));
            auto* grid = d->findChild<DataGrid*>();
            EXPECT_EQ(grid->RowCount(), 1);
            // The window's keys act in the active window, as they do for a user.
            QApplication::setActiveWindow(d);
            QTest::keyClick(grid->View(), Qt::Key_F3);
            EXPECT_TRUE(menuCommand(grid, QStringLiteral("打    印")));
            QStringList captions;
            QTimer::singleShot(0, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu) return;
                for (QAction* a : menu->actions()) captions << a->text();
                menu->close();
            });
            Q_EMIT grid->View()->customContextMenuRequested(QPoint(5, 5));
            EXPECT_EQ(captions, (QStringList{QStringLiteral("导    出"), QStringLiteral("打    印"),
                                             QStringLiteral("查看单据"), QString(), QStringLiteral("设置显示列")}));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        modals.on("PrintPreview", preview).on("PrintPreview", preview);
        press(&w, "SpeedButton2");
    }

    QTemporaryDir dir;
    boxes.answer(QMessageBox::Ok);
    ASSERT_TRUE(w.ExportTo(dir.filePath(QStringLiteral("经营情况.xls"))));
    QFile f(dir.filePath(QStringLiteral("经营情况.xls.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().endsWith(QByteArray("\xc0\xfb\xc8\xf3;\xa3\xa4-109.00;\xa3\xa4-9.00\r\n")));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("导出完成！")});
}

namespace {

class Unsaved : public TDockForm {
public:
    Unsaved() : TDockForm(QStringLiteral("F_Unsaved"), QStringLiteral("未保存")) {}
    bool FormCloseQuery() override { return false; }
};

} // namespace

TEST_F(MoneyWindows, TheShiftHandover)
{
    exec("insert into PJ_CK(id,Date_Time,dj_zt,YS_je,SS_je,YH_je,XS_CB,FK_xj,FK_czk,U_Name) values"
         "('CK1','2026-03-02 10:00:00',1,100,100,0,60,70,30,'admin')");
    exec("insert into M_Money(M_ID,M_DataTime,M_M_Money,U_Name) values('M1','2026-03-02 11:00:00',50,'admin')");
    auto w = std::make_unique<TF_jb>();
    w->show();
    w->AdvDateTimePicker1->setDateTime(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    w->AdvDateTimePicker2->setDateTime(QDateTime(QDate(2026, 3, 2), QTime(18, 0)));
    w->AdvComboBox2->setCurrentIndex(w->AdvComboBox2->findText(QStringLiteral("admin")));
    press(w.get(), "Button1");
    EXPECT_EQ(w->Sheet().Variable(QStringLiteral("当日营业额")), QStringLiteral("120.00")) << "top-ups and cash, not the card";
    EXPECT_EQ(w->Sheet().Variable(QStringLiteral("储值卡收费")), QStringLiteral("30.00"));
    EXPECT_EQ(w->Sheet().Variable(QStringLiteral("rq1")), QStringLiteral("2026-03-02 10:00:00"));
    EXPECT_EQ(w->Sheet().Variable(QStringLiteral("操作员")), QStringLiteral("admin"));
    ASSERT_NE(w->Preview(), nullptr);
    EXPECT_GE(w->Preview()->Document().FindText(QStringLiteral("￥120.00")), 0);
    // The preview is part of the window: no "关闭" of its own that would empty the window.
    auto* closeButton = w->Preview()->findChild<QToolButton*>(QStringLiteral("CloseButton"));
    ASSERT_NE(closeButton, nullptr);
    if (closeButton->isVisibleTo(w.get())) QTest::mouseClick(closeButton, Qt::LeftButton);
    EXPECT_TRUE(w->Preview()->isVisible()) << "the sheet stays until the next 查询";

    QList<ReportOutput::Mode> modes;
    const auto old = ReportOutput::SetInterceptor([&](Report&, ReportOutput::Mode m, const QString&) {
        modes << m;
        return true;
    });
    press(w.get(), "Button2");
    ReportOutput::SetInterceptor(old);
    EXPECT_EQ(modes, QList<ReportOutput::Mode>{ReportOutput::Mode::Print});

    int logins = 0;
    bool answer = false;
    const auto oldLogin = TF_jb::ShiftLogin;
    TF_jb::ShiftLogin = [&](QWidget*) { ++logins; return answer; };
    {
        Unsaved busy;
        busy.show();
        press(w.get(), "Button3");
        EXPECT_EQ(logins, 0) << "a window that holds unsaved work stops the change";
    }
    press(w.get(), "Button3");
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(w->isVisible()) << "a cancelled login leaves the window open";
    answer = true;
    press(w.get(), "Button3");
    EXPECT_EQ(logins, 2);
    EXPECT_FALSE(w->isVisible());
    TF_jb::ShiftLogin = oldLogin;
}
