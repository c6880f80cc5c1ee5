// Every field that takes a figure, in every registered window and in every dialog those windows open:
// given the texts a careless operator types, it refuses them in Chinese and stores nothing, or reads
// the figure exactly as its box shows it. The crawl that opens the dialogs and the check itself are
// first shown to work on a window and a dialog made for them.

#include "DialogCrawl.h"
#include "FigureFields.h"
#include "ShopStaging.h"

#include "app/AllWindows.h"
#include "appkit/pickers/IncomingPicker.h"
#include "core/docs/DocumentSheet.h"
#include "core/stock/GoodsPicking.h"
#include "inventory/TF_GSP_Phxf.h"
#include "purchasing/TF_p_DD.h"
#include "sales/promo/TF_cxfa_set.h"
#include "shell/rights/TF_Set_Use_qx.h"
#include "appkit/WindowRegistry.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "platform/Currency.h"
#include "platform/IniFile.h"
#include "platform/MsgBox.h"
#include "platform/TypedNumber.h"
#include "shell/mainwin/TForm1.h"
#include "shell/nav/MainWindowNav.h"
#include "tests/app/ProgramWindow.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QComboBox>
#include <QCloseEvent>
#include <QDate>
#include <QDialog>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <iostream>

namespace {
namespace figures_test {

// ---- The crawl opens every dialog, says where from, and never waits on one

// A dialog that will not go: its reject() and its close do nothing.
class StubbornDialog : public QDialog {
public:
    using QDialog::QDialog;
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

void OpenDialog(QWidget* parent, const char* name, QDialog* made = nullptr)
{
    std::unique_ptr<QDialog> d(made ? made : new QDialog(parent));
    d->setObjectName(QLatin1String(name));
    d->exec();
}

TEST(DialogCrawl, OpensEveryDialogOfAWindowSaysFromWhereAndClosesEvenAStubbornOne)
{
    QWidget w;
    w.setObjectName(QStringLiteral("F_Test"));
    auto* row = new QHBoxLayout(&w);
    auto* add = new QPushButton(QStringLiteral("增加"), &w);
    add->setObjectName(QStringLiteral("Button1"));
    QObject::connect(add, &QPushButton::clicked, &w, [&w] { OpenDialog(&w, "F_Add"); });
    auto* quit = new QPushButton(QStringLiteral("退出(Esc)"), &w);
    QObject::connect(quit, &QPushButton::clicked, &w, [&w] { w.close(); });
    auto* pick = new QToolButton(&w);
    pick->setObjectName(QStringLiteral("SpeedButton1"));
    pick->setText(QStringLiteral("..."));
    QObject::connect(pick, &QToolButton::clicked, &w, [&w] { OpenDialog(&w, "F_Stubborn", new StubbornDialog(&w)); });
    auto* more = new QPushButton(QStringLiteral("更多"), &w);
    auto* menu = new QMenu(more);
    menu->addAction(QStringLiteral("设置"), &w, [&w] { OpenDialog(&w, "F_Set"); })->setObjectName(QStringLiteral("N1"));
    more->setMenu(menu);
    auto* ask = new QPushButton(QStringLiteral("删除"), &w);
    ask->setObjectName(QStringLiteral("Button3"));
    QObject::connect(ask, &QPushButton::clicked, &w, [&w] {
        if (MsgBox::YesNo(QStringLiteral("确定删除吗？"))) OpenDialog(&w, "F_Deleted");
    });
    auto* floating = new QPushButton(QStringLiteral("浮动"), &w);
    floating->setObjectName(QStringLiteral("Button4"));
    QPointer<QWidget> loose;
    QObject::connect(floating, &QPushButton::clicked, &w, [&loose] {
        loose = new QWidget;
        loose->setAttribute(Qt::WA_DeleteOnClose);
        loose->setObjectName(QStringLiteral("F_Loose"));
        loose->show();
    });
    auto* print = new QPushButton(QStringLiteral("打印"), &w);
    print->setObjectName(QStringLiteral("Button5"));
    QObject::connect(print, &QPushButton::clicked, &w, [&w] {
        QMenu m(&w);
        m.addAction(QStringLiteral("预览"), &w, [&w] { OpenDialog(&w, "F_Preview"); });
        m.exec(QPoint(0, 0));
    });
    auto* grid = new QTableWidget(2, 2, &w);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, &w, [&w, grid](const QPoint& p) {
        QMenu m(&w);
        m.addAction(QStringLiteral("修改"), &w, [&w] { OpenDialog(&w, "F_Edit"); });
        m.addAction(QStringLiteral("导出"), &w, [] {});
        m.exec(grid->viewport()->mapToGlobal(p));
    });
    for (QWidget* c : std::initializer_list<QWidget*>{add, quit, pick, more, ask, floating, print, grid})
        row->addWidget(c);
    w.show();
    QApplication::processEvents();

    QStringList visits;
    int adds = 0;
    yytest::DialogCrawl crawl;
    const int visited = crawl.Crawl(&w, QStringLiteral("TF_Test"), [&](QWidget* d, const yytest::CrawlPlace& at) {
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), d);
        visits << at.Text();
        // The first dialog is asked for once more.
        return d->objectName() == QStringLiteral("F_Add") && ++adds < 2;
    });
    EXPECT_EQ(visits, (QStringList{QStringLiteral("TF_Test → button Button1 \"增加\" → F_Add \"\""),
                                   QStringLiteral("TF_Test → button Button1 \"增加\" → F_Add \"\""),
                                   QStringLiteral("TF_Test → button SpeedButton1 \"...\" → F_Stubborn \"\""),
                                   QStringLiteral("TF_Test → button Button5 \"打印\", menu entry \"预览\" → F_Preview \"\""),
                                   QStringLiteral("TF_Test → menu entry N1 \"设置\" → F_Set \"\""),
                                   QStringLiteral("TF_Test → context menu of DBGridEh1: \"修改\" → F_Edit \"\"")}))
        << visits.join(u'\n').toStdString();
    EXPECT_EQ(visited, 6);
    // The window is still there (退出 is never used), nothing is left open, the question got its
    // harmless answer, and the loose window was closed.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(!loose || !loose->isVisible());
    QStringList boxes;
    for (const auto& u : crawl.log())
        boxes << u.boxes;
    EXPECT_EQ(boxes, QStringList{QStringLiteral("确定删除吗？")});
}

// ---- The check finds a field that stores what it cannot read, and passes one that refuses it

class FigureDialog : public QDialog {
public:
    FigureDialog(QSqlDatabase db, bool withValidator) : m_db(std::move(db))
    {
        setObjectName(QStringLiteral("F_Figures"));
        auto* form = new QFormLayout(this);
        price = new QLineEdit(QStringLiteral("0.00"), this);
        price->setObjectName(QStringLiteral("AdvEdit1"));
        quantity = new QLineEdit(this);
        quantity->setObjectName(QStringLiteral("AdvEdit2"));
        points = new QLineEdit(this);
        points->setObjectName(QStringLiteral("AdvEdit3"));
        if (withValidator) points->setValidator(new QIntValidator(-1000, 1000, points));
        name = new QLineEdit(this);
        name->setObjectName(QStringLiteral("AdvEdit4"));
        form->addRow(QStringLiteral("单价："), price);
        form->addRow(QStringLiteral("数量："), quantity);
        form->addRow(QStringLiteral("每次积分："), points);
        form->addRow(QStringLiteral("名称："), name);
        auto* save = new QPushButton(QStringLiteral("保存(F5)"), this);
        save->setAutoDefault(false);
        form->addRow(save);
        connect(save, &QPushButton::clicked, this, [this] { Save(); });
    }
    void Save()
    {
        if (name->text().trimmed().isEmpty()) {
            MsgBox::Info(QStringLiteral("请输入名称！"));
            name->setFocus();
            return;
        }
        TypedNumber::Rule rule;
        rule.lowest = Currency();
        const std::optional<Currency> q = TypedNumber::Read(quantity->text(), rule);
        if (!q) {
            MsgBox::Info(TypedNumber::InvalidMessage());
            quantity->setFocus();
            return;
        }
        // The fault: what cannot be read is 0, and the points take any sign.
        const Currency p = Currency::Parse(price->text().trimmed()).value_or(Currency());
        QSqlQuery s(m_db);
        s.prepare(QStringLiteral("insert into figure_probe (name, price, quantity, points) values (?, ?, ?, ?)"));
        s.addBindValue(name->text());
        s.addBindValue(p.ToString(4));
        s.addBindValue(q->ToString(4));
        s.addBindValue(points->text().toInt());
        EXPECT_TRUE(s.exec());
    }
    QLineEdit* price;
    QLineEdit* quantity;
    QLineEdit* points;
    QLineEdit* name;

private:
    QSqlDatabase m_db;
};

class FigureCheckShown : public yytest::DbTest {};

TEST_F(FigureCheckShown, FindsAFieldThatStoresWhatItCannotReadAndPassesOneThatRefusesIt)
{
    exec("create table figure_probe (name text, price numeric(19,4), quantity numeric(19,4), points int)");
    FigureDialog d(db(), true);
    d.show();
    QApplication::setActiveWindow(&d);
    QApplication::processEvents();

    const QList<yytest::FigureField> fields = yytest::FigureFields(&d);
    QStringList found;
    for (const auto& f : fields)
        found << f.name + (f.noNegative ? QStringLiteral(" (not below 0)") : QString());
    // By caption (单价, 数量, 积分) and by validator; the name is no figure.
    EXPECT_EQ(found, (QStringList{QStringLiteral("edit AdvEdit1 \"单价：\" (not below 0)"),
                                  QStringLiteral("edit AdvEdit2 \"数量：\" (not below 0)"),
                                  QStringLiteral("edit AdvEdit3 \"每次积分：\" (not below 0)")}))
        << found.join(u'\n').toStdString();

    yytest::DataPrint print(secondConnection());
    yytest::FigureCheck check(print);
    EXPECT_FALSE(check.Check(&d, QStringLiteral("F_Figures")));
    check.Finish();
    QStringList findings;
    for (const auto& f : check.findings())
        findings << f.field + QStringLiteral(" \"") + f.typed + QStringLiteral("\"");
    // The price stores every unreadable text as 0. The points' validator refuses the keys of "abc"
    // and "NaN", and the empty box is stored as 0; it takes "1,5" and "1,000" (a group separator:
    // the box shows "1,000"), stored as 0, and "-5" for a figure that has no meaning below 0 ("4o"
    // leaves "4", and "1 000" and "1，000" leave "1000", read as shown). The quantity refuses them
    // all.
    EXPECT_EQ(findings, (QStringList{QStringLiteral("edit AdvEdit1 \"单价：\" \"abc\""),
                                     QStringLiteral("edit AdvEdit1 \"单价：\" \"4o\""),
                                     QStringLiteral("edit AdvEdit1 \"单价：\" \"1e308\""),
                                     QStringLiteral("edit AdvEdit1 \"单价：\" \"NaN\""),
                                     QStringLiteral("edit AdvEdit1 \"单价：\" \"1,5\""),
                                     QStringLiteral("edit AdvEdit1 \"单价：\" \"1,000\""),
                                     QStringLiteral("edit AdvEdit1 \"单价：\" \"1 000\""),
                                     QStringLiteral("edit AdvEdit1 \"单价：\" \"1，000\""),
                                     QStringLiteral("edit AdvEdit1 \"单价：\" \"12345678901234567890\""),
                                     QStringLiteral("edit AdvEdit1 \"单价：\" \"-5\""),
                                     QStringLiteral("edit AdvEdit3 \"每次积分：\" \"abc\""),
                                     QStringLiteral("edit AdvEdit3 \"每次积分：\" \"NaN\""),
                                     QStringLiteral("edit AdvEdit3 \"每次积分：\" \"1,5\""),
                                     QStringLiteral("edit AdvEdit3 \"每次积分：\" \"1,000\""),
                                     QStringLiteral("edit AdvEdit3 \"每次积分：\" \"-5\"")}))
        << findings.join(u'\n').toStdString();
    ASSERT_FALSE(check.findings().isEmpty());
    EXPECT_TRUE(check.findings()[0].what.contains(QStringLiteral("figure_probe"))) << check.findings()[0].what.toStdString();
}

// A plain table whose cell takes typed text is named as a cell the check cannot reach; its captions
// and a cell that holds a choice are not.
TEST_F(FigureCheckShown, NamesATypedCellOfAPlainTableAsOneItCannotReach)
{
    QDialog d;
    auto* layout = new QVBoxLayout(&d);
    auto* table = new QTableWidget(2, 2, &d);
    table->setObjectName(QStringLiteral("StringGrid1"));
    layout->addWidget(table);
    for (int r = 0; r < 2; ++r) {
        auto* caption = new QTableWidgetItem(QStringLiteral("单价"));
        caption->setFlags(Qt::ItemIsEnabled);
        table->setItem(r, 0, caption);
    }
    table->setCellWidget(0, 1, new QComboBox(table));
    table->setItem(1, 1, new QTableWidgetItem(QStringLiteral("12.50")));
    d.show();
    QApplication::processEvents();

    yytest::DataPrint print(secondConnection());
    yytest::FigureCheck check(print);
    check.Check(&d, QStringLiteral("F_Table"));
    check.Finish();
    EXPECT_EQ(check.cellsUnreached(),
              QStringList{QStringLiteral("F_Table: table StringGrid1 cell (1, 1): a typed cell of a plain table")});
}

// ---- Every registered window and every dialog it opens

constexpr int kShards = 8;

class EveryFigureField : public yytest::ProgramWindowTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWindowTest::SetUp());
        // A shop with a row in each list a dialog is opened from or chooses from: goods of a
        // category with stock, a member of the first grade, a service item, an account, an expense
        // and an income name.
        exec("insert into WareBasic (id, W_Name) values ('1', '总仓')");
        exec("insert into Settlement (Settlement, S_Money) values ('现金', 0)");
        exec("insert into fy_sr (mc, zt) values ('房租', 0), ('废品收入', 1)");
        UserWareList = {QStringLiteral("总仓")};
        exec("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_Stop) values ('01', '欧阳小明', 0)");
        exec("insert into Part_Class (Father_Num, Child_Num, NoteName) values ('00000001', 'A1', '西药')");
        exec("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Type, P_Costing, Kc_SP, P_RetailPrice,"
             " Lately_PurchasePrice, P_StockUp, P_StockDown, P_Specifications) values"
             " ('10001', '阿莫西林胶囊', 'AMXL', '盒', '0.25g*24粒', '加权平均法', 0, 12.34, 9.87, 10, 0, 'A1')");
        exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('总仓', '10001', 100, 9.87)");
        exec("insert into Member_Type (M_T_Name, Dzl, M_T_Jf) values ('普通会员', 0.95, 1)");
        const QString grade = scalar("select M_T_Name from Member_Type order by id limit 1").toString();
        exec("insert into Member (M_ID, M_Name, M_Type, M_Money, M_State, M_Tel) values ('000001', '张三', :v0, 100, 0,"
             " '13800000000')",
             {grade});
        exec("insert into RepairBasic (R_ID, R_Name, R_NameShort, Man_Haur, R_Expense, R_FetchMoney)"
             " values ('R01', '更换机油', 'GHJY', 1, 25, 5)");
        exec("insert into CustomerBasic (C_ID, C_Name, C_NameShort, C_Stop) values ('C01', '康宁大药房', 'KNDYF', 0)");
        exec("insert into ProvideBasic (Provide_id, Provide_Name, Provide_NameShort, Provide_Stop) values"
             " ('S01', '华东医药', 'HDYY', 0)");
        ASSERT_NO_FATAL_FAILURE(yytest::ShowMainWindow(*form));
        form->ReloadCategoryTrees(); // the category above, in the trees the windows take over
        settle();
    }

    // The window, with what it asks for staged (a goods line in its sheet, ...).
    QPointer<QWidget> Open(const QString& cls, std::unique_ptr<QDialog>& frame)
    {
        QPointer<QWidget> w = yytest::ShowRegisteredWindow(*form, cls, frame);
        settle();
        if (w) yytest::StageWhatItAsksFor(w);
        settle();
        return w;
    }
    void Close(const QString& cls, QPointer<QWidget>& w, std::unique_ptr<QDialog>& frame)
    {
        const Nav::RegisteredWindow* reg = Nav::WindowRegistry::Instance().Find(cls);
        if (w) {
            if (reg && reg->docked) {
                yytest::DialogCrawl::ForceClose(w);
                if (w) form->CloseDockForm(w);
            } else if (!frame) {
                delete w.data();
            }
        }
        frame.reset();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Tabs a control opened in the main window beside the window checked are closed.
    void CloseTabsFrom(int count)
    {
        while (form->AdvPageControl1->count() > count) {
            QWidget* tab = form->FormOfTab(form->AdvPageControl1->count() - 1);
            if (!tab) break;
            yytest::DialogCrawl::ForceClose(tab);
            if (form->AdvPageControl1->count() > count && form->FormOfTab(form->AdvPageControl1->count() - 1) == tab)
                form->CloseDockForm(tab);
        }
    }
};

TEST_P(EveryFigureField, IsReadAsTypedOrRefusedInChinese)
{
    QElapsedTimer clock;
    clock.start();
    form->resize(1280, 800);
    settle();
    // Whatever the windows ask while they are made is answered with its default.
    MsgBox::Handler previous = MsgBox::SetHandler([](const MsgBox::Request& r) { return r.defaultButton; });
    yytest::DataPrint print(secondConnection());
    yytest::FigureCheck check(print);
    int windows = 0, dialogs = 0;
    QStringList checked;
    QStringList classes = Nav::WindowRegistry::Instance().ClassNames();
    classes.sort();
    for (int i = GetParam(); i < classes.size(); i += kShards) {
        const QString cls = classes[i];
        if (qEnvironmentVariableIsSet("YY_FIGCHECK_ONLY") && cls != qEnvironmentVariable("YY_FIGCHECK_ONLY")) continue;
        if (qEnvironmentVariableIsSet("YY_FIGCHECK_TRACE")) qInfo().noquote() << "window" << cls;
        std::unique_ptr<QDialog> frame;
        const int tabs = form->AdvPageControl1->count();
        QPointer<QWidget> w;
        {
            yytest::ModalScript modals(yytest::ModalScript::CloseAll);
            w = Open(cls, frame);
            if (!w) continue;
            ++windows;
            checked << cls;
            // The window's own fields; a dialog window taken on the way is made again for the rest.
            for (int again = 0; w && check.Check(w, cls) && again < 60; ++again) {
                Close(cls, w, frame);
                w = Open(cls, frame);
            }
        }
        if (!w) {
            w = Open(cls, frame);
            if (!w) continue;
        }
        yytest::DialogCrawl::Options options;
        yytest::DialogCrawl* running = nullptr;
        options.afterEach = [&](QWidget* window) {
            if (qEnvironmentVariableIsSet("YY_FIGCHECK_TRACE") && running) qInfo().noquote() << "  used" << running->log().last().control;
            CloseTabsFrom(tabs + 1);
            // Fields a control showed in the window (a panel of a line, a page).
            if (running && window && window->isVisible())
                check.Check(window, cls + QStringLiteral(" → ") + running->log().last().control, cls);
        };
        yytest::DialogCrawl crawl(options);
        running = &crawl;
        dialogs += crawl.Crawl(w, cls, [&](QWidget* d, const yytest::CrawlPlace& at) {
            const QString staged = yytest::StageWhatItAsksFor(d);
            if (qEnvironmentVariableIsSet("YY_FIGCHECK_TRACE")) qInfo().noquote() << "  staged in" << d->objectName() << staged;
            // A dialog (by its name and title) that another control of the window opened already
            // is not checked again.
            return check.Check(d, at.window + QStringLiteral(" → ") + at.control + QStringLiteral(" → ") + at.dialog,
                               at.window + QStringLiteral(" → ") + at.dialog);
        });
        running = nullptr;
        // A control that ended the window (the crawl's own skips left it open) is told.
        for (const auto& used : crawl.log())
            if (used.control.contains(QStringLiteral("the window was ended"))) ADD_FAILURE() << used.control.toStdString();
        CloseTabsFrom(tabs);
        Close(cls, w, frame);
    }
    check.Finish();
    MsgBox::SetHandler(std::move(previous));
    QStringList findings;
    for (const auto& f : check.findings())
        findings << f.Text();
    QStringList unreached = check.unreached() + check.cellsUnreached();
    unreached.removeDuplicates();
    std::cout << "shard " << GetParam() << ": " << windows << " windows, " << dialogs << " dialogs, " << check.fields()
              << " figure fields, " << check.cellsReached() << " of " << check.cells() << " figure cells and "
              << check.datesReached() << " of " << check.dates() << " dates reached, " << check.attempts() << " typings, "
              << "settings saved: "
              << (check.settingsSaved().isEmpty() ? QStringLiteral("none") : check.settingsSaved().join(QStringLiteral(", "))).toStdString()
              << ", " << clock.elapsed() / 1000 << " s\n";
    EXPECT_GT(windows, 0);
    // The backup settings are saved to the settings file, not the set: the check sees them saved.
    if (checked.contains(QStringLiteral("TF_Bf"))) {
        EXPECT_TRUE(check.settingsSaved().contains(QStringLiteral("SysSetup.ini [F_Bf]"))) << "the backup settings were never saved";
    }
    // What the check could not reach fails it, by name.
    EXPECT_TRUE(unreached.isEmpty()) << unreached.size() << " not reached:\n" << unreached.join(u'\n').toStdString();
    EXPECT_TRUE(findings.isEmpty()) << findings.size() << " findings:\n" << findings.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Shard, EveryFigureField, ::testing::Range(0, kShards));

// ---- The fields and cells behind a refusal, reached with what their window asks for first

class FieldsBehindARefusal : public EveryFigureField {
protected:
    // Checks what `make` opens until the check is done with it (a dialog taken is made again).
    void CheckAll(yytest::FigureCheck& check, const QString& place, const std::function<QWidget*()>& make)
    {
        for (int again = 0; again < 60; ++again) {
            std::unique_ptr<QWidget> w(make());
            w->show();
            QApplication::setActiveWindow(w.get());
            settle();
            yytest::StageWhatItAsksFor(w.get());
            settle();
            const bool more = check.Check(w.get(), place);
            yytest::DialogCrawl::ForceClose(w.get());
            if (!more) return;
        }
        ADD_FAILURE() << place.toStdString() << " was taken 60 times";
    }
};

TEST_F(FieldsBehindARefusal, AreReadAsTypedOrRefusedInChinese)
{
    MsgBox::Handler previous = MsgBox::SetHandler([](const MsgBox::Request& r) { return r.defaultButton; });
    yytest::DataPrint print(secondConnection());
    yytest::FigureCheck check(print);
    CurrentUserName = QStringLiteral("admin");
    exec("update ProvideBasic set mr = 1 where Provide_id = 'S01'"); // the default supplier

    // The incoming picker, the purchase order and the buy-and-get scheme with what they ask for
    // (a basket line, a goods line, the goods and a gift line) staged as the full crawl stages it.
    CheckAll(check, QStringLiteral("TF_SelectSP (a basket line)"), []() -> QWidget* {
        auto* p = new TF_SelectSP;
        p->SheetId = QStringLiteral("D1");
        p->SpeedButton6Click();
        GoodsPicking::OpenBasket(*DM->ADOQuery1, p->SheetId);
        p->BasketOpened();
        return p;
    });
    CheckAll(check, QStringLiteral("TF_p_DD (a goods line)"), []() -> QWidget* {
        auto* w = new TF_p_DD;
        w->AdvComboBox3->setCurrentIndex(-1);
        w->CheckBox2->setChecked(false); // no printout
        return w;
    });
    CheckAll(check, QStringLiteral("TF_cxfa_set (goods and a gift line)"), []() -> QWidget* { return new TF_cxfa_set; });
    // An operator of the counter.
    exec("insert into Users (id, U_Name, U_Pass, U_Ht, U_Qt, yhje) values ('02', '李四', '', 1, 1, 12.5)");
    CheckAll(check, QStringLiteral("TF_Set_Use_qx (an operator of the counter)"), []() -> QWidget* {
        auto* d = new TF_Set_Use_qx;
        d->LoadOperator(QStringLiteral("02"));
        // The page of the counter's settings.
        auto* discount = d->findChild<QLineEdit*>(QStringLiteral("AdvEdit4"));
        for (QTabWidget* t : d->findChildren<QTabWidget*>())
            for (int i = 0; i < t->count(); ++i)
                if (t->widget(i)->isAncestorOf(discount)) t->setCurrentIndex(i);
        return d;
    });
    // A lot without dates.
    CheckAll(check, QStringLiteral("TF_GSP_Phxf_Add (a lot without dates)"), []() -> QWidget* {
        return new TF_GSP_Phxf_Add(QStringLiteral("10001"), QStringLiteral("阿莫西林胶囊"), QString(), QString(),
                                   QStringLiteral("P1"), Currency::FromInt(3));
    });
    check.Finish();
    MsgBox::SetHandler(std::move(previous));
    QStringList findings;
    for (const auto& f : check.findings())
        findings << f.Text();
    std::cout << "reached: " << check.fields() << " figure fields, " << check.cellsReached() << " of " << check.cells()
              << " figure cells, " << check.datesReached() << " of " << check.dates() << " dates\n";
    EXPECT_TRUE(check.cellsUnreached().isEmpty()) << check.cellsUnreached().join(u'\n').toStdString();
    EXPECT_EQ(check.cells(), check.cellsReached());
    EXPECT_EQ(check.dates(), check.datesReached());
    EXPECT_TRUE(findings.isEmpty()) << findings.size() << " findings:\n" << findings.join(u'\n').toStdString();
}

} // namespace figures_test
} // namespace
