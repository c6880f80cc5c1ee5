// Every registered window as an operator meets it, on a screen of 1280x800 and on one of 1600x1000
// (each test starts itself again on a screen of its size), over a shop's own data: names of fifteen
// characters, type names of six, amounts of ten digits, dates with their times. Every button, tool
// button, menu entry and action does something; every method that handles an operator's action is
// reached from a control or key; and in the window, on each page of its tabs (queried), in the
// opened list of each drop-down and in every dialog its controls open: no box is narrower than what
// it holds, no list entry or column is cut or behind a sideways scroll, no figure, date or footer of a
// grid is cut, no name in a grid is cut, a dialog shows its grid's columns where the screen has room,
// a band title stands once, the sideways bar spans its grid and reaches its last column, a longer
// text is not cut where its grid leaves room unused, a dialog stays on the screen with room for ten rows of its list, and "记录数："
// shows its count. It prints what it reached (windows, dialogs, grids with rows, columns, the grids it
// saw empty) and fails on a grid it saw only without rows. The windows are shared out over
// a few tests that run side by side. The checks themselves are shown to find each fault made on purpose.

#include "ControlChecks.h"
#include "DialogCrawl.h"
#include "HandlerReach.h"
#include "StageDocuments.h"
#include "StageQueries.h"
#include "StageGoodsRows.h"

#include "app/AllWindows.h"
#include "appkit/PrintDispatch.h"
#include "appkit/WindowRegistry.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "printing/PrintRoutines.h"
#include "shell/mainwin/TForm1.h"
#include "shell/nav/MainWindowNav.h"
#include "tests/app/ProgramWindow.h"
#include "tests/app/shoprun/Shop.h"
#include "tests/harness/ModalScript.h"
#include "tests/printing/PrintRoutinesInstalled.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/SessionTest.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QDate>
#include <QDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QHeaderView>
#include <QComboBox>
#include <QDir>
#include <QListView>
#include <QSet>
#include <iostream>
#include <gtest/gtest.h>
#include <optional>

namespace {

// ---- The checks find what they are for

TEST(ControlChecks, FindADisconnectedButtonANarrowBoxAndACutFooter)
{
    QWidget w;
    auto* row = new QHBoxLayout(&w);
    auto* dead = new QPushButton(QStringLiteral("保存"), &w);
    dead->setObjectName(QStringLiteral("Button1"));
    auto* live = new QPushButton(QStringLiteral("退出"), &w);
    QObject::connect(live, &QPushButton::clicked, &w, &QWidget::close);
    auto* withMenu = new QPushButton(QStringLiteral("更多"), &w);
    withMenu->setMenu(new QMenu(withMenu));
    auto* menu = new QMenu(&w);
    QAction* deadEntry = menu->addAction(QStringLiteral("设置显示列"));
    deadEntry->setObjectName(QStringLiteral("N1"));
    menu->addAction(QStringLiteral("导    出"), &w, [] {});
    auto* box = new QComboBox(&w);
    box->setObjectName(QStringLiteral("AdvComboBox1"));
    box->addItems({QStringLiteral("中心药房总仓"), QStringLiteral("总仓")});
    box->setFixedWidth(50);
    auto* edit = new QLineEdit(QStringLiteral("DB20261216001-0001"), &w);
    edit->setObjectName(QStringLiteral("AdvEdit1"));
    edit->setFixedWidth(60);
    auto* grid = new DataGrid(&w);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->AddColumn(QStringLiteral("n"), QStringLiteral("名称"), 100).FooterText(QStringLiteral("记录数："));
    grid->AddColumn(QStringLiteral("je"), QStringLiteral("金额"), 40, ColumnKind::Money).FooterSum();
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("n"), QStringLiteral("je")});
    model.setData(model.index(0, 0), QStringLiteral("甲"));
    model.setData(model.index(0, 1), 1000.0);
    model.setData(model.index(1, 0), QStringLiteral("乙"));
    model.setData(model.index(1, 1), 34.5);
    grid->SetDataModel(&model);
    for (QWidget* c : std::initializer_list<QWidget*>{dead, live, withMenu, box, edit, grid})
        row->addWidget(c);
    w.resize(900, 300);
    w.show();
    QApplication::processEvents();
    grid->SetColumnWidth(1, 40); // narrowed by hand after the rows came
    QApplication::processEvents();

    EXPECT_EQ(yytest::DeadControls(&w),
              (QStringList{QStringLiteral("button Button1 \"保存\""), QStringLiteral("action N1 \"设置显示列\"")}))
        << yytest::DeadControls(&w).join(u'\n').toStdString();
    const QStringList narrow = yytest::NarrowBoxes(&w);
    ASSERT_EQ(narrow.size(), 2) << narrow.join(u'\n').toStdString();
    EXPECT_TRUE(narrow[0].startsWith(QStringLiteral("drop-down AdvComboBox1"))) << narrow[0].toStdString();
    EXPECT_TRUE(narrow[1].startsWith(QStringLiteral("edit AdvEdit1"))) << narrow[1].toStdString();
    const QStringList cut = yytest::CutFigures(&w);
    EXPECT_TRUE(cut.contains(QStringLiteral("footer DBGridEh1.je \"金额\": \"1034.50\" in 34 px"))) << cut.join(u'\n').toStdString();
    EXPECT_TRUE(cut.contains(QStringLiteral("cell DBGridEh1.je \"金额\" row 0: \"1000.00\" in 33 px"))) << cut.join(u'\n').toStdString();
    // Wide enough for the footer's sum, a figure as wide is cut: the cell loses a pixel to the grid line.
    const int sum = grid->findChild<QWidget*>(QStringLiteral("footer"))->fontMetrics().horizontalAdvance(QStringLiteral("1034.50"));
    grid->SetColumnWidth(1, sum + 6);
    QApplication::processEvents();
    EXPECT_EQ(yytest::CutFigures(&w), QStringList{QStringLiteral("cell DBGridEh1.je \"金额\" row 0: \"1000.00\" in %1 px").arg(sum - 1)});

    // Put right, nothing is found.
    QObject::connect(dead, &QPushButton::clicked, &w, [] {});
    QObject::connect(deadEntry, &QAction::triggered, &w, [] {});
    box->setFixedWidth(yytest::ComboWidthFor(box, box->fontMetrics().horizontalAdvance(QStringLiteral("中心药房总仓"))));
    edit->setFixedWidth(300);
    grid->SetColumnWidth(1, 90);
    QApplication::processEvents();
    EXPECT_EQ(yytest::DeadControls(&w), QStringList());
    EXPECT_EQ(yytest::NarrowBoxes(&w), QStringList());
    EXPECT_EQ(yytest::CutFigures(&w), QStringList());
}

TEST(ControlChecks, FindACutListACutDateAndACountlessFooter)
{
    QDialog w;
    auto* row = new QHBoxLayout(&w);
    // A drop-down whose list shows a name and its discount side by side, in a box too narrow for both.
    auto* types = new QComboBox(&w);
    types->setObjectName(QStringLiteral("ComboBox1"));
    QStandardItemModel typeRows(0, 2);
    typeRows.appendRow({new QStandardItem(QStringLiteral("银卡普通会员")), new QStandardItem(QStringLiteral("0.95折"))});
    auto* tree = new QTreeView(types);
    tree->setRootIsDecorated(false);
    tree->header()->hide();
    types->setModel(&typeRows);
    types->setView(tree);
    types->setFixedWidth(76);
    auto* grid = new DataGrid(&w);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->AddColumn(QStringLiteral("n"), QStringLiteral("名称"), 100).FooterText(QStringLiteral("记录数："));
    grid->AddColumn(QStringLiteral("rq"), QStringLiteral("日期"), 130, ColumnKind::Date);
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("n"), QStringLiteral("rq")});
    model.setData(model.index(0, 0), QStringLiteral("甲"));
    model.setData(model.index(0, 1), QStringLiteral("2026-12-17 05:21:33"));
    grid->SetDataModel(&model);
    row->addWidget(types);
    row->addWidget(grid);
    w.resize(400, 300);
    w.show();
    QApplication::processEvents();
    grid->SetColumnWidth(1, 100); // narrowed by hand after the rows came
    QApplication::processEvents();

    const QStringList lists = yytest::CutPopups(&w);
    EXPECT_TRUE(lists.size() >= 1 && lists[0].contains(QStringLiteral("behind a sideways scroll"))) << lists.join(u'\n').toStdString();
    const QStringList cut = yytest::CutFigures(&w);
    EXPECT_TRUE(cut.contains(QStringLiteral("cell DBGridEh1.rq \"日期\" row 0: \"2026-12-17 05:21:33\" in 93 px")))
        << cut.join(u'\n').toStdString();
    EXPECT_EQ(yytest::GridFaults(&w), QStringList{QStringLiteral("grid DBGridEh1: \"记录数：\" without its count")});

    // Put right, nothing is found.
    tree->header()->setStretchLastSection(false);
    tree->resizeColumnToContents(0);
    tree->resizeColumnToContents(1);
    tree->setMinimumWidth(tree->columnWidth(0) + tree->columnWidth(1) + 2 * tree->frameWidth());
    grid->SetColumnWidth(1, 160);
    grid->ClearColumns();
    grid->AddColumn(QStringLiteral("n"), QStringLiteral("名称"), 100).FooterCount(QStringLiteral("记录数："));
    grid->AddColumn(QStringLiteral("rq"), QStringLiteral("日期"), 160, ColumnKind::Date);
    QApplication::processEvents();
    EXPECT_EQ(yytest::CutPopups(&w), QStringList());
    EXPECT_EQ(yytest::CutFigures(&w), QStringList());
    EXPECT_EQ(yytest::GridFaults(&w), QStringList());
}

// A name (no longer than fifteen characters) cut is found where its grid has no room to give it; a
// longer text cut there is not.
TEST(ControlChecks, FindANameCutWhereItsGridHasNoRoomButNotALongerText)
{
    QWidget w;
    auto* row = new QHBoxLayout(&w);
    auto* grid = new DataGrid(&w);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->AddColumn(QStringLiteral("W_Name"), QStringLiteral("仓库名称"), 80);
    grid->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 80);
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("W_Name"), QStringLiteral("bz")});
    const QString name = QStringLiteral("城东新区第一社区卫生服务中心店");
    model.setData(model.index(0, 0), name);
    model.setData(model.index(0, 1), QString(name + QStringLiteral("每周一、周四各补货一次")));
    grid->SetDataModel(&model);
    row->addWidget(grid);
    w.resize(150, 200); // narrower than its columns
    w.show();
    QApplication::processEvents();
    ASSERT_GT(grid->ColumnWidth(0), 80) << "the grid shows the name whole";
    grid->SetColumnWidth(0, 80); // narrowed by hand
    QApplication::processEvents();
    const QStringList cut = yytest::CutFigures(&w);
    ASSERT_EQ(cut.size(), 1) << cut.join(u'\n').toStdString();
    EXPECT_TRUE(cut[0].startsWith(QStringLiteral("cell DBGridEh1.W_Name \"仓库名称\" row 0: \"%1\", no longer than a name, cut in ").arg(name)))
        << cut[0].toStdString();
}

// The program's sources, read once for the handler checks.
const QMap<QString, QString>& ProgramSources()
{
    static const QMap<QString, QString> sources = yytest::HandlerIndex::ReadSources(QStringLiteral(YY_SOURCE_DIR));
    return sources;
}

TEST(ControlChecks, FindAHandlerThatNothingCalls)
{
    // The shift-change window as it stands: its three buttons reach its three handlers.
    QMap<QString, QString> sources = ProgramSources();
    const QString file = QStringLiteral("finance/TF_jb.cpp");
    ASSERT_TRUE(sources.contains(file));
    EXPECT_EQ(yytest::HandlerIndex(sources).Unreached(QStringLiteral("TF_jb")), QStringList());

    // Its "开始交班" button wired to nothing: the handler is found, with where it is declared.
    const QString wired = QStringLiteral("[this] { ShiftClick(); }");
    ASSERT_TRUE(sources[file].contains(wired));
    sources[file].replace(wired, QStringLiteral("[] {}"));
    const QStringList found = yytest::HandlerIndex(sources).Unreached(QStringLiteral("TF_jb"));
    ASSERT_EQ(found.size(), 1) << found.join(u'\n').toStdString();
    EXPECT_TRUE(found[0].startsWith(QStringLiteral("TF_jb::ShiftClick (finance/TF_jb.h:"))) << found[0].toStdString();

    // A call in a comment or a text is no call; a key handler calling it, a member pointer given to
    // a signal, or a derived window calling its base's handler is.
    QMap<QString, QString> other = sources;
    other[file] += QStringLiteral("\n// ShiftClick();\nstatic const char* t = \"ShiftClick()\";\n");
    EXPECT_EQ(yytest::HandlerIndex(other).Unreached(QStringLiteral("TF_jb")), found);
    for (const QString& call : {QStringLiteral("void TF_jb::keyPressEvent(QKeyEvent* e) { if (e) ShiftClick(); }"),
                                QStringLiteral("void TF_jb::Wire() { connect(b, &QPushButton::clicked, this, &TF_jb::ShiftClick); }")}) {
        other = sources;
        other[file] += call;
        EXPECT_EQ(yytest::HandlerIndex(other).Unreached(QStringLiteral("TF_jb")), QStringList()) << call.toStdString();
    }
    other = sources;
    other[QStringLiteral("finance/TF_jb_more.h")] =
        QStringLiteral("class TF_jb_more : public TF_jb { void Wire() { connect(b, &QPushButton::clicked, this, [this] { ShiftClick(); }); } };");
    EXPECT_EQ(yytest::HandlerIndex(other).Unreached(QStringLiteral("TF_jb")), QStringList());
}

// ---- Every registered window

// The screen a window is checked on, and the share of the registered windows one test takes.
struct Shard {
    int width;
    int height;
    int part;
    int parts;
};

class EveryWindow : public yytest::ProgramWindowTest, public ::testing::WithParamInterface<Shard> {
protected:
    void SetUp() override
    {
        // On a screen of another size the test runs again in a program of its own (see the test):
        // this program makes no shop for it.
        elsewhere = QGuiApplication::primaryScreen()->size() != QSize(GetParam().width, GetParam().height);
        if (elsewhere) return;
        ASSERT_NO_FATAL_FAILURE(ProgramWindowTest::SetUp());
        // The windows the print routines register ("条码打印", "报表设计", …) are the program's too.
        m_printRoutines.emplace();
        ASSERT_NO_FATAL_FAILURE(fillShop());
        ASSERT_NO_FATAL_FAILURE(yytest::ShowMainWindow(*form));
        settle();
        // ---- The document windows' parked sheets, orders and saved sheets (StageDocuments.h)
        ASSERT_NO_FATAL_FAILURE(yytest::ParkShopSheets(*form));
        settle();
    }
    void TearDown() override
    {
        if (elsewhere) return;
        ProgramWindowTest::TearDown();
        m_printRoutines.reset();
    }
    bool elsewhere = false;
    std::optional<yytest::PrintRoutinesInstalled> m_printRoutines;
    // A shop's own data: names of fifteen characters (goods, partners, a warehouse, the shop, staff),
    // type names of six, amounts of ten digits, dates with their times; of today.
    void fillShop()
    {
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // The shop's documents of today, posted through the program's own posting classes: receipts
        // at several costs first (first-in-first-out lots), then every other kind of document.
        shoprun::ShopNames names;
        names.warehouses = {QStringLiteral("总仓"), QStringLiteral("中心药房总仓"), QStringLiteral("城东新区第一社区卫生服务中心店")};
        names.suppliers = {QStringLiteral("国药控股华东医药物流配送总公司"), QStringLiteral("九州通医药集团湖北区域物流中心")};
        names.customers = {QStringLiteral("北京市朝阳区康宁大药房连锁门店"), QStringLiteral("上海市浦东新区仁和社区卫生诊所")};
        names.employees = {QStringLiteral("欧阳小明药房夜班值班主管负责人"), QStringLiteral("李华")};
        names.accounts = {QStringLiteral("现金"), QStringLiteral("中国工商银行北京朝阳支行账户")};
        names.members = {QStringLiteral("欧阳小明药房夜班值班主管负责人"), QStringLiteral("李梅")};
        names.goods = {{QStringLiteral("F1"), QStringLiteral("复方阿莫西林克拉维酸钾干混悬剂")},
                       {QStringLiteral("F2"), QStringLiteral("头孢克肟分散片儿童专用缓释剂型")},
                       {QStringLiteral("A1"), QStringLiteral("小儿氨酚黄那敏颗粒冲剂家庭装")},
                       {QStringLiteral("B1"), QStringLiteral("注射用头孢曲松钠无菌粉末针剂")},
                       {QStringLiteral("B2"), QStringLiteral("复方甘草酸苷片肝病辅助治疗药")},
                       {QStringLiteral("T1"), QStringLiteral("感冒发热家庭常备药品组合套装")}};
        shoprun::Shop shop(117, names, QDate::currentDate());
        shop.SetUp();
        // The steps draw their goods and warehouses whatever the stock there: with negative stock
        // refused, most sales, returns, transfers, losses, splits and bundles were refused and never
        // posted. The program's setting is as before once the shop is posted.
        AllowNegativeStock = true;
        UserWareList = names.warehouses;
        for (const char* kind : {"receipt", "receipt", "receipt", "receipt", "receipt", "receipt", "sale", "sale",
                                 "purchase_return", "sales_return", "exchange", "transfer", "loss", "overflow",
                                 "stocktake", "split", "bundle", "repair", "customer_receipt", "supplier_payment",
                                 "money", "money", "money", "top_up", "points", "sale", "red", "unpost"})
            shop.StepOf(QString::fromLatin1(kind));
        AllowNegativeStock = false;
        CurrentUserName = QStringLiteral("admin");
        // Balances and amounts of ten digits; the goods in a category of their own name.
        exec("update CustomerBasic set C_Linkman = :v0, C_Tel = '010-88886666',"
             " C_Type = '医院药房客户', Customer_Qcje = 1234567890.12, C_Money = 1234567890.12",
             {names.employees[0]});
        exec("update ProvideBasic set Provide_Linkman = :v0, Provide_Tel = '021-66668888', Provide_Qcje = 1234567890.12,"
             " Provide_Money = 1234567890.12",
             {names.employees[0]});
        exec("update Part_Class set NoteName = '中成药注射剂' where Child_Num = 'A1'");
        exec("update PartBasic set P_StockUp = 10, P_StockDown = 0, P_RetailPrice = 12.34, P_Type = '0.25g*24粒',"
             " P_Tm = '6901234567892', TM_SL = 2"); // labels to print
        exec("delete from Company");
        exec("insert into Company (C_Name, C_Address, C_PostalCode, C_Tel, C_Fax, C_Net) values"
             " ('北京同仁堂康宁大药房连锁旗舰店', '北京市朝阳区建国路八十八号院', '100022', '010-88886666-8001',"
             " '010-88886666-8002', 'www.kangning-yaofang.com.cn')");
        exec("update Sys_Setup set PurchasePrice_TS = 1234567890.12");
        exec("insert into Member_Type (M_T_Name, Dzl, M_T_Jf) values ('普通会员', 0.95, 1), ('银卡普通会员', 0.9, 1)");
        exec("update Member set M_Type = '银卡普通会员', M_Money = M_Money + 1234567890.12, M_Consume = 1234567890.12,"
             " M_State = 1, Add_RQ = :v0 || ' 10:00:00'",
             {today});
        exec("update Settlement set S_Money = 1234567890.12 where Settlement <> '现金'");
        // What the reminders find today: sales owed falling due, a lot expiring, members' birthdays.
        exec("update PJ_CK set HK_Date_Time = :v0 || ' 17:15:42'", {today});
        exec("update StockChange set Useful_Life = :v0 where coalesce(ph, '') <> '' and T_SL > 0", {today});
        exec("update Member set BirState = '0', M_Birthday = :v0, M_Tel = '13988886666',"
             " M_Address = '北京市朝阳区建国路八十八号院'",
             {QDate::currentDate().toString(QStringLiteral("MM-dd"))});
        // The shop's GSP documents, named as a shop names them.
        const QDir gsp(AppHome::SubFolder(QString::fromLatin1(AppHome::GSP), true));
        for (const QString& name : {QStringLiteral("药品经营质量管理规范实施细则及门店执行记录表.doc"),
                                    QStringLiteral("首营企业和首营品种审核记录.docx"), QStringLiteral("温湿度记录.doc")}) {
            QFile f(gsp.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        exec("insert into Fy_Sr_jl (mc, rq, je, Settlement, Personnel_Name, zt, bz) values"
             " ('门店房租及物业管理费', :v0 || ' 09:30:00', 1234567890.12, :v1, :v2, 0, '')",
             {today, names.accounts[1], names.employees[0]});
        // ---- The query, member, SMS, promotion and settings windows' data (StageQueries.h).
        yytest::StageQueryData(names);
        // The goods the operator looks into, and the usual supplier and customer.
        yytest::ChooseGoodsLookedInto();
    }
    static const yytest::HandlerIndex& index()
    {
        static const yytest::HandlerIndex i(ProgramSources());
        return i;
    }
    // What the check reached: windows, dialogs, grids (those seen with rows) and their columns.
    struct Reach {
        int windows = 0;
        int dialogs = 0;
        QSet<QString> grids;
        QSet<QString> gridsWithRows;
        QSet<QString> empty; // seen without rows: the shop's data does not reach them yet
        int columns = 0;
    } reach;
    // The grids in sight, each counted once with its columns; those seen without rows are listed.
    QStringList seeGrids(QWidget* w, const QString& where)
    {
        QStringList out;
        for (DataGrid* g : w->findChildren<DataGrid*>()) {
            if (!g->isVisibleTo(w)) continue;
            const QString name = where + QLatin1Char('/') + g->objectName();
            if (!reach.grids.contains(name)) reach.columns += int(g->VisibleColumns().size());
            reach.grids.insert(name);
            if (g->RowCount() > 0)
                reach.gridsWithRows.insert(name);
            else
                reach.empty.insert(name);
        }
        return out;
    }
    // A list of names (a list view, not a table) shows each whole.
    static QStringList cutLists(QWidget* w)
    {
        QStringList out;
        for (QListView* v : w->findChildren<QListView*>())
            if (v->isVisibleTo(w) && !yytest::PartOfAnotherControl(v, w))
                out << yytest::CutItems(v, QStringLiteral("list ") + v->objectName());
        return out;
    }
    // What an operator finds wrong in a window (or dialog) as it stands, on each page of its tabs.
    QStringList faultsOf(QWidget* w, const QString& where)
    {
        QStringList found;
        const QSize screen(GetParam().width, GetParam().height);
        auto look = [&] {
            found << yytest::NarrowBoxes(w) << yytest::CutPopups(w) << yytest::CutFigures(w, GetParam().width)
                  << yytest::GridFaults(w) << yytest::OffScreen(w, screen) << yytest::ShortLists(w, screen)
                  << seeGrids(w, where) << cutLists(w);
        };
        look();
        // A list whose row the operator picks fills the lists beside it (a goods' stock and history):
        // the first row of each list clicked while another list stands empty.
        const auto anyEmpty = [&] {
            for (DataGrid* g : w->findChildren<DataGrid*>())
                if (g->isVisibleTo(w) && g->RowCount() == 0) return true;
            return false;
        };
        if (anyEmpty()) {
            for (DataGrid* g : w->findChildren<DataGrid*>()) {
                if (!g->isVisible() || g->RowCount() == 0) continue;
                if (yytest::ClickGoodsLookedInto(g, [this] { settle(); })) {
                    if (!w) return found;
                    continue;
                }
                QTableView* v = g->View();
                // A cell the click does not start editing.
                QList<int> cols;
                for (int c : g->VisibleColumns())
                    if (!g->Column(c).editable) cols << c;
                if (cols.isEmpty()) continue;
                // Another row first, then the row that stood current (the first, or the one the
                // operator went to): clicking the row that stands current changes nothing.
                const int current = std::max(v->currentIndex().row(), 0);
                for (int row : {current == 0 ? std::min(g->RowCount() - 1, 1) : 0, current}) {
                    const QRect cell = v->visualRect(v->model()->index(row, cols.back()));
                    if (!v->viewport()->rect().contains(cell.center())) continue;
                    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, cell.center());
                    settle();
                    if (!w) return found;
                }
            }
            look();
        }
        for (QTabWidget* tabs : w->findChildren<QTabWidget*>()) {
            if (!tabs->isVisibleTo(w)) continue;
            const int was = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                if (i == was || !tabs->isTabEnabled(i) || !tabs->isTabVisible(i)) continue;
                tabs->setCurrentIndex(i);
                settle();
                // A page worked out when it is shown is worked out by its query.
                for (QPushButton* b : w->findChildren<QPushButton*>())
                    if (b->text() == QStringLiteral("查询") && b->isVisible() && b->isEnabled()) {
                        b->click();
                        break;
                    }
                settle();
                // What the page shows of a goods, shown for the goods looked into.
                for (DataGrid* g : w->findChildren<DataGrid*>())
                    if (w && g->isVisible()) yytest::ClickGoodsLookedInto(g, [this] { settle(); });
                if (!w) return found;
                look();
            }
            tabs->setCurrentIndex(was);
            settle();
        }
        found.removeDuplicates();
        return found;
    }
    // The link dialog's "连接" connects again through the program's own server settings, which this
    // test program has not: the test's connection to its database is opened again after it.
    void keepConnection()
    {
        QSqlDatabase db = QSqlDatabase::database(kMainConnection, false);
        if (db.isOpen() && QSqlQuery(db).exec(QStringLiteral("select 1"))) return;
        db = yytest::TestCluster::Instance().Connect(kMainConnection, dbName());
        m_dm->ADOConnection1 = db;
        if (RmoHelper) RmoHelper->Connection = db;
    }
};

// Runs the current test again in a program of its own whose screen has the size asked; false when
// this program's screen has that size already.
bool RunOnScreenOfItsOwn(QSize size)
{
    if (QGuiApplication::primaryScreen()->size() == size) return false;
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2,"
                           " \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                .arg(size.width())
                .arg(size.height())
                .toUtf8());
    f.close();
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()))});
    EXPECT_TRUE(child.waitForFinished(280000));
    const QString out = QString::fromUtf8(child.readAll());
    for (const QString& line : out.split(u'\n'))
        if (line.startsWith(QStringLiteral("reach: "))) std::cout << line.toStdString() << std::endl;
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << qPrintable(out);
    return true;
}

TEST_P(EveryWindow, EveryControlActsAndShowsWhatItHolds)
{
    const Shard shard = GetParam();
    if (RunOnScreenOfItsOwn(QSize(shard.width, shard.height))) return;
    form->resize(shard.width, shard.height);
    settle();
    QStringList findings;
    int windows = 0;
    const QStringList classes = Nav::WindowRegistry::Instance().ClassNames();
    for (int n = shard.part; n < classes.size(); n += shard.parts) {
        const QString& cls = classes[n];
        const Nav::RegisteredWindow* reg = Nav::WindowRegistry::Instance().Find(cls);
        if (!reg || !reg->factory) continue;
        if (qEnvironmentVariableIsSet("YY_SCREENS_TRACE")) qInfo().noquote() << "window" << cls;
        // Whatever a window asks or opens while it is made or queried is answered and closed.
        auto boxes = std::make_unique<yytest::MsgBoxScript>();
        for (int i = 0; i < 200; ++i)
            boxes->answer(QMessageBox::Ok);
        auto modals = std::make_unique<yytest::ModalScript>(yytest::ModalScript::CloseAll);
        std::unique_ptr<QDialog> frames;
        QPointer<QWidget> w = yytest::ShowRegisteredWindow(*form, cls, frames);
        if (!w) continue;
        ++windows;
        settle();
        if (!w) continue;
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("查询") && b->isVisible() && b->isEnabled()) {
                b->click();
                break;
            }
        settle();
        if (!w) continue;
        // ---- A document window as its operator works in it: a line, a party (StageDocuments.h),
        // the dialogs it opens meanwhile (a count sheet's warehouse) answered by the staging
        modals.reset();
        yytest::StageDocument(w);
        settle();
        modals = std::make_unique<yytest::ModalScript>(yytest::ModalScript::CloseAll);
        // ---- What the operator does before the window's lists show anything (StageQueries.h).
        yytest::StageQueryWindow(w);
        settle();
        if (!w) continue;
        const auto note = [&](const QStringList& found) {
            for (const QString& f : found)
                findings << cls + QStringLiteral(": ") + f;
        };
        note(yytest::DeadControls(w));
        if (w) note(faultsOf(w, cls));
        // Queried again (a reload of what it shows), it shows it as whole.
        if (w)
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("查询") && b->isVisible() && b->isEnabled()) {
                    b->click();
                    settle();
                    if (w) note(faultsOf(w, cls));
                    break;
                }
        // Every dialog its controls open, as the operator meets it.
        modals.reset();
        boxes.reset();
        if (w) {
            QList<QPointer<QWidget>> tabsBefore;
            for (int i = 0; i < form->AdvPageControl1->count(); ++i)
                tabsBefore << form->AdvPageControl1->widget(i);
            yytest::DialogCrawl::Options o;
            o.afterEach = [&](QWidget*) {
                // A tab of the main window a control opened is closed again.
                for (int i = form->AdvPageControl1->count() - 1; i > 0; --i)
                    if (!tabsBefore.contains(form->AdvPageControl1->widget(i))) form->TabClose(i);
            };
            // ---- The ledger row whose history the accounts windows show (StageQueries.h).
            yytest::ChooseLedgerRow(w);
            // The controls act on the goods the operator looks into, where the window lists it.
            for (DataGrid* g : w->findChildren<DataGrid*>())
                if (w && g->isVisible()) yytest::ClickGoodsLookedInto(g, [this] { settle(); });
            yytest::DialogCrawl crawl(o);
            crawl.Crawl(w, cls, [&](QWidget* dialog, const yytest::CrawlPlace& at) {
                settle();
                // ---- What the operator does before the dialog's lists show anything (StageQueries.h).
                yytest::StageQueryWindow(dialog);
                settle();
                ++reach.dialogs;
                // Queried as the operator queries it, as the windows are.
                for (QPushButton* b : dialog->findChildren<QPushButton*>())
                    if (b->text() == QStringLiteral("查询") && b->isVisible() && b->isEnabled()) {
                        b->click();
                        settle();
                        break;
                    }
                yytest::PickGoodsLookedInto(dialog);
                if (qEnvironmentVariableIsSet("YY_SCREENS_TRACE")) qInfo().noquote() << "dialog" << at.Text();
                // ---- A receipt's, payment's or service picker's dialog as its operator fills it (StageDocuments.h)
                yytest::StageDocument(dialog);
                settle();
                for (const QString& f : faultsOf(dialog, at.dialog))
                    findings << at.Text() + QStringLiteral(": ") + f;
                return false;
            });
        }
        // The handler check reads the window's class from the sources.
        if (w && !index().Knows(yytest::ClassOf(w)))
            findings << cls + QStringLiteral(": its class ") + yytest::ClassOf(w) + QStringLiteral(" is not found in the sources");
        yytest::UnstageQueryWindow(w); // ---- (StageQueries.h)
        if (w) {
            yytest::LeaveDocument(w); // ---- its staged lines go (StageDocuments.h)
            if (reg->docked)
                w->close();
            else if (!frames)
                delete w.data();
        }
        frames.reset();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        keepConnection();
    }
    EXPECT_GT(windows, 100 / shard.parts);
    std::cout << QStringLiteral("reach: %1 windows, %2 dialogs, %3 grids (%4 with rows), %5 columns at %6x%7")
                     .arg(windows)
                     .arg(reach.dialogs)
                     .arg(reach.grids.size())
                     .arg(reach.gridsWithRows.size())
                     .arg(reach.columns)
                     .arg(shard.width)
                     .arg(shard.height)
                     .toStdString()
              << std::endl;
    // The grids seen only without rows (one seen empty once and with rows elsewhere was seen): what
    // they would show is not looked at, so each is a finding of its own.
    QStringList empty;
    for (const QString& g : reach.empty)
        if (!reach.gridsWithRows.contains(g)) empty << g;
    empty.sort();
    std::cout << "reach: grids seen empty: " << empty.join(QStringLiteral(", ")).toStdString() << std::endl;
    EXPECT_TRUE(empty.isEmpty()) << empty.size() << " grids seen only without rows:\n" << empty.join(u'\n').toStdString();
    // Every handler of the windows, their parts and the dialogs they open is reached (looked at once).
    if (shard.part == 0 && shard.width == 1280)
        for (const QString& c : index().WithHandlers())
            findings << index().Unreached(c);
    EXPECT_TRUE(findings.isEmpty()) << findings.size() << " findings:\n" << findings.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Screens, EveryWindow,
                         ::testing::Values(Shard{1280, 800, 0, 3}, Shard{1280, 800, 1, 3}, Shard{1280, 800, 2, 3},
                                           Shard{1600, 1000, 0, 3}, Shard{1600, 1000, 1, 3}, Shard{1600, 1000, 2, 3}),
                         [](const ::testing::TestParamInfo<Shard>& i) {
                             return "At" + std::to_string(i.param.width) + "x" + std::to_string(i.param.height) + "_" +
                                    std::to_string(i.param.part + 1) + "of" + std::to_string(i.param.parts);
                         });

} // namespace
