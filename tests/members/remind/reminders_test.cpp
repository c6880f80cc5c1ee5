// The reminders: receivables by due mode, customers' last sales, stock alarms, expiring lots and
// birthdays (across the end of the solar and of the lunar year), and the window with its hand-off of
// phones to the SMS screen and its start-up setting.

#include "appkit/PrintDispatch.h"
#include "appkit/WindowRegistry.h"
#include "core/stock/ExpiringLots.h"
#include "core/stock/StockAlarms.h"
#include "core/util/LunarCalendar.h"
#include "members/MembersWindows.h"
#include "members/remind/ReminderQueries.h"
#include "members/remind/TF_Remind.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/Keys.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/PopupMenu.h"
#include "tests/harness/Typing.h"
#include "tests/members/MemberFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using namespace yytest;

namespace {

// Checks the reminder queries first on their own and then through the window that shows them. The
// query tests pass in a fixed day and compare lists of keys, so membership and order are tested
// together. The window tests have to build their rows around the real current date, because the
// window is given none. They also work with state outside the window: the shared queries of DM,
// the settings file, the window registry and the print dispatch. The registry is emptied after
// each test.
class RemindersTest : public MemberFixture {
protected:
    // Reads the whole result from the first row and leaves the query at its end, so a test that
    // wants a single record's fields must open the query again or locate the record first.
    QStringList column(TMyADOQuery& q, const char* field)
    {
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) out << q.FieldByName(QLatin1String(field)).AsString();
        return out;
    }
    void TearDown() override
    {
        // One test registers the members' windows; the registry outlives the test object, so it is
        // emptied before the base class takes its own parts down.
        Nav::WindowRegistry::Instance().Clear();
        MemberFixture::TearDown();
    }
    // Passed to the queries in place of the clock, so the dates in the rows below keep their
    // distance from it.
    const QDate today{2026, 12, 14};
};

// A receivable is listed while YS_je less SS_je, YH_je and yfk_je leaves something to pay, and
// DueMode picks by the day it is due.
TEST_F(RemindersTest, ReceivablesByTheirDueDate)
{
    TMyADOQuery q; // on the test's connection
    exec(QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Tel,C_Stop) values('C1','一号','13800000001',0)"));
    // id, kind, due, receivable, received, discount, advance
    exec(QStringLiteral(
        "insert into PJ_CK(id,dj_zt,C_id,C_Name,Date_Time,HK_Date_Time,YS_je,SS_je,YH_je,yfk_je) values "
        "('CK-today',1,'C1','一号','2026-12-01 10:00:00','2026-12-14',100,20,0,0),"
        "('WX-past',4,'C1','一号','2026-11-01 10:00:00','2026-12-13 00:00:00',100,0,0,0),"
        "('CK-in3',1,'C1','一号','2026-12-01 10:00:00','2026-12-17',50,0,0,0),"
        "('CK-in4',1,'C1','一号','2026-12-01 10:00:00','2026-12-18',50,0,0,0),"
        "('CK-paid',1,'C1','一号','2026-12-01 10:00:00','2026-12-14',100,60,30,10),"
        "('XT-return',2,'C1','一号','2026-12-01 10:00:00','2026-12-14',100,0,0,0)"));
    using M = Reminders::DueMode;
    const struct {
        M mode;
        int days;
        // In order of the due day. CK-paid is missing because 100 - 60 - 30 - 10 leaves 0, and
        // XT-return because its kind is 2. WX-past is stored with a time and the others without,
        // and both forms must compare correctly.
        QStringList ids;
    } cases[] = {
        {M::Today, 0, {"CK-today"}},
        {M::Overdue, 0, {"WX-past"}},
        {M::All, 0, {"WX-past", "CK-today", "CK-in3", "CK-in4"}},
        {M::Within, 3, {"CK-in3"}}, // today itself is not "近3"
        {M::Within, 0, {}},
    };
    for (const auto& c : cases) {
        // Within 3 from the 14th runs from the 15th to the 17th, so CK-in3 is the only match and
        // CK-in4 on the 18th is a day late. Within 0 therefore covers no day at all.
        Reminders::OpenReceivables(q, c.mode, c.days, today);
        EXPECT_EQ(column(q, "id"), c.ids) << int(c.mode) << " " << c.days;
    }
    // Opened again because the last case above returned no rows.
    Reminders::OpenReceivables(q, M::Today, 0, today);
    // 100 receivable less 20 received.
    EXPECT_EQ(q.FieldByName("qk").AsCurrency(), Currency::FromString("80"));
    // The sale rows carry no phone; it comes from the customer's own record.
    EXPECT_EQ(q.FieldByName("C_Tel").AsString(), QStringLiteral("13800000001"));
}

// Both filters are optional, and a customer must pass each one that is given. Customers who never
// bought belong in the list too.
TEST_F(RemindersTest, CustomersWithoutRecentSalesOrBelowAnAmount)
{
    TMyADOQuery q; // on the test's connection
    // C4 is stopped and appears in none of the cases; C3 has no sale at all.
    exec(QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Stop) values('C1','常客',0),('C2','老客',0),"
                        "('C3','新客',0),('C4','停用',1)"));
    // C1 comes to 500 - 20 = 480. C2 has a sale of 80 and a return stored as -30, together 50.
    exec(QStringLiteral("insert into PJ_CK(id,dj_zt,C_id,Date_Time,YS_je,YH_je) values "
                        "('a',1,'C1','2026-12-10 09:00:00',500,20),('b',1,'C2','2026-11-01 09:00:00',80,0),"
                        "('c',2,'C2','2026-10-01 09:00:00',-30,0)"));
    const struct {
        // A customer is listed when the last sale is more than this many days back. From 14
        // December, C1 bought 4 days ago and C2 43 days ago, so 30 keeps C2 and drops C1.
        std::optional<int> days;
        // Strictly below: with 50 as the limit C2, whose total is exactly 50, drops out and only
        // C3 with 0 is left.
        std::optional<Currency> below;
        QStringList ids;
    } cases[] = {
        {std::nullopt, std::nullopt, {"C1", "C2", "C3"}},
        {30, std::nullopt, {"C2", "C3"}},
        {0, std::nullopt, {"C1", "C2", "C3"}},
        {3650, std::nullopt, {"C3"}}, // a customer who never bought, whatever N
        {std::nullopt, Currency::FromString("100"), {"C2", "C3"}},
        {30, Currency::FromString("50"), {"C3"}},
    };
    for (const auto& c : cases) {
        Reminders::OpenCustomerSales(q, c.days, c.below, today);
        EXPECT_EQ(column(q, "C_ID"), c.ids);
    }
    // Opened again without filters, since the last case left only C3 in the result.
    Reminders::OpenCustomerSales(q, std::nullopt, std::nullopt, today);
    ASSERT_TRUE(q.Locate(QStringLiteral("C_ID"), QStringLiteral("C2")));
    EXPECT_EQ(q.FieldByName("zje").AsCurrency(), Currency::FromString("50"));
    // The latest of the customer's dates, not that of the return in October.
    EXPECT_EQ(q.FieldByName("rq").AsString(), QStringLiteral("2026-11-01 09:00:00"));
    ASSERT_TRUE(q.Locate(QStringLiteral("C_ID"), QStringLiteral("C3")));
    // Without a sale the row is still there, with an empty date and a total of 0.
    EXPECT_TRUE(q.FieldByName("rq").AsString().isEmpty());
    EXPECT_EQ(q.FieldByName("zje").AsCurrency(), Currency());
}

// Alarms compare a product's stock over all warehouses with its limits; the lot queries split the
// open lots into those expired by today and those that expire later.
TEST_F(RemindersTest, StockAlarmsAndExpiringLots)
{
    TMyADOQuery q; // on the test's connection
    // P_StockUp is the upper limit and P_StockDown the lower one. P3 has neither, and P4 is given
    // 100 and 2 with a stock of 50 in between.
    exec(QStringLiteral("insert into PartBasic(P_ID,P_Name,P_NameShort,P_StockUp,P_StockDown) values "
                        "('P1','感冒灵','GML',10,0),('P2','板蓝根','BLG',0,5),('P3','维生素','WSS',0,0),"
                        "('P4','阿莫西林','AMXL',100,2)"));
    // P1 has 8 and 4 in two warehouses: neither passes the limit of 10 alone, but the 12 together
    // do.
    exec(QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL) values('主仓','P1',8),('分仓','P1',4),"
                        "('主仓','P2',3),('主仓','P3',100000),('主仓','P4',50)"));
    using K = StockAlarms::Kind;
    StockAlarms::Open(q, K::All);
    EXPECT_EQ(column(q, "p_id"), (QStringList{"P1", "P2"})) << "upper first, then lower; a limit of 0 is none";
    EXPECT_EQ(column(q, "lx"), (QStringList{StockAlarms::kUpperText, StockAlarms::kLowerText}));
    StockAlarms::Open(q, K::Upper);
    EXPECT_EQ(column(q, "sl"), QStringList{"12.0000"});
    // The search text is matched against the short name here, and against a part of the full name
    // in the next search.
    StockAlarms::Open(q, K::Lower, QStringLiteral("BLG"));
    EXPECT_EQ(column(q, "p_id"), QStringList{"P2"});
    StockAlarms::Open(q, K::All, QStringLiteral("感冒"));
    EXPECT_EQ(column(q, "p_id"), QStringList{"P1"});

    // Lots: today, in 5 days, in 6 days, expired, used up, out-going rows.
    exec(QStringLiteral(
        "insert into StockChange(id,Zt,P_ID,W_Name,Sl,T_SL,Useful_Life,ph,Date_Time) values "
        "('L-today',1,'P1','主仓',5,5,'2026-12-14','A','2026-01-01 00:00:00'),"
        "('L-5',1,'P1','分仓',5,2,'2026-12-19','B','2026-01-01 00:00:00'),"
        "('L-6',8,'P2','主仓',5,5,'2026-12-20','C','2026-01-01 00:00:00'),"
        "('L-old',2,'P2','主仓',5,1,'2025-01-01','D','2025-01-01 00:00:00'),"
        "('L-used',1,'P2','主仓',5,0,'2025-01-01','E','2025-01-01 00:00:00'),"
        "('S-out',4,'P2','主仓',-5,3,'2025-01-01','F','2025-01-01 00:00:00'),"
        "('L-none',1,'P3','主仓',5,5,'','G','2025-01-01 00:00:00')"));
    // L-used has nothing left, S-out is an out-going row although its T_SL is 3, and L-none has no
    // date; none of them may count as expired. The longest expired lot comes first.
    ExpiringLots::OpenExpired(q, today);
    EXPECT_EQ(column(q, "id"), (QStringList{"L-old", "L-today"})) << "open lots only, expiring today included";
    // A lot that expires today belongs to the expired list, so the expiring list starts tomorrow
    // and no lot stands in both.
    for (int days : {0, 5}) {
        ExpiringLots::OpenExpiring(q, today, days);
        EXPECT_FALSE(column(q, "id").contains(QStringLiteral("L-today"))) << days;
    }
    // Five days from the 14th reach the 19th inclusive: L-5 is in and L-6 on the 20th is out.
    ExpiringLots::OpenExpiring(q, today, 5);
    EXPECT_EQ(column(q, "id"), QStringList{"L-5"});
    // The quantity still open, 2, not the 5 the lot came in with.
    EXPECT_EQ(column(q, "t_sl"), QStringList{"2.0000"});
    // Six days would take in both L-5 and L-6; L-5 lies in the other warehouse and is filtered
    // out.
    ExpiringLots::OpenExpiring(q, today, 6, QStringLiteral("主仓"));
    EXPECT_EQ(column(q, "id"), QStringList{"L-6"});
}

// Birthdays are stored as month and day only, so a window that crosses a new year cannot be a
// simple range of text: 01-03 sorts before 12-28 but comes after it here.
TEST_F(RemindersTest, BirthdaysAcrossTheEndOfTheSolarAndTheLunarYear)
{
    TMyADOQuery q; // on the test's connection
    // BirState 0 marks a solar birthday and 1 a lunar one. SBAD has neither value and must stay
    // out, although its day is the first of the window.
    exec(QStringLiteral("insert into Member(M_ID,M_Name,M_State,BirState,M_Birthday,M_Tel) values "
                        "('S1227','甲',0,'0','12-27',''),('S1228','乙',0,'0','12-28',''),('S1231','丙',0,'0','12-31',''),"
                        "('S0103','丁',0,'0','01-03',''),('S0104','戊',0,'0','01-04',''),('S0105','己',0,'0','01-05',''),"
                        "('SBAD','庚',0,'x','12-28','')"));
    // Both ends count, so 7 days from 28 December run to 4 January. S1227 and S0105 lie one day
    // outside on either side, and the order follows the calendar across the year's end.
    Reminders::OpenBirthdays(q, 7, QDate(2026, 12, 28));
    EXPECT_EQ(column(q, "M_ID"), (QStringList{"S1228", "S1231", "S0103", "S0104"}));
    // 0 days means the day itself, unlike the receivables, where a window of 0 is empty.
    Reminders::OpenBirthdays(q, 0, QDate(2026, 12, 28));
    EXPECT_EQ(column(q, "M_ID"), QStringList{"S1228"});
    EXPECT_EQ(column(q, "Remind_bz"), QStringList{"公历12-28"});

    // The lunar new year of 2027 is on 6 February.
    ASSERT_EQ(FormatDateKind(1, QDate(2027, 2, 6)), QStringLiteral("01-01"));
    // Three days before the lunar new year, so the 7 days end on 10 February, in the new lunar
    // year.
    const QDate start(2027, 2, 3);
    // The lunar days are worked out by the same function and not written in by hand; the check of
    // 6 February above anchors them to a known date.
    const QString before = FormatDateKind(1, start);          // late in the twelfth month
    const QString after = FormatDateKind(1, QDate(2027, 2, 9)); // 01-04
    // 12 February is nine days after the start and so outside the window.
    const QString beyond = FormatDateKind(1, QDate(2027, 2, 12));
    exec(QStringLiteral("insert into Member(M_ID,M_Name,M_State,BirState,M_Birthday) values "
                        "('L1','农一',0,'1',:v0),('L2','农二',0,'1',:v1),('L3','农三',0,'1',:v2)"),
         {before, after, beyond});
    Reminders::OpenBirthdays(q, 7, start);
    // Checked by membership only, which leaves the order of the lunar birthdays open.
    const QStringList ids = column(q, "M_ID");
    EXPECT_TRUE(ids.contains(QStringLiteral("L1")) && ids.contains(QStringLiteral("L2")));
    EXPECT_FALSE(ids.contains(QStringLiteral("L3")));
    EXPECT_TRUE(Reminders::LunarDays(start, 7).contains(QStringLiteral("01-01")));
    // The days are kept as month and day, so 1000 days repeat after one year. 2028 is a leap year,
    // and with 29 February there are 366 different ones.
    EXPECT_EQ(Reminders::SolarDays(QDate(2028, 1, 1), 1000).size(), 366) << "a long window holds every day once";
}

// Runs the window against real settings and rows: the lists it fills on opening, the phones passed
// to the SMS screen, and the choice it stores in the settings file.
TEST_F(RemindersTest, TheWindowListsHandsPhonesOnAndKeepsItsSetting)
{
    exec(QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Tel,C_Stop) values('C1','一号','13800000001',0),"
                        "('C2','二号','',0)"));
    // The window is given no date, so the rows must fall due on the real current day.
    const QString todayText = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Both sales are due today, but only the first customer has a phone, so the list and the
    // phones handed on differ in number.
    exec(QStringLiteral("insert into PJ_CK(id,dj_zt,C_id,C_Name,Date_Time,HK_Date_Time,YS_je,SS_je) values "
                        "('CK1',1,'C1','一号','2026-01-01 09:00:00',:v0,100,0),('CK2',1,'C2','二号','2026-01-01 09:00:00',:v0,10,0)"),
         {todayText});
    exec(QStringLiteral("insert into Member(M_ID,M_Name,M_State,BirState,M_Birthday,M_Tel) values "
                        "('M1','甲',0,'0',:v0,'139-0000-0001')"),
         {QDate::currentDate().toString(QStringLiteral("MM-dd"))});
    // Written before the window is built, since the box must show the stored number when the
    // window opens.
    IniFile(AppHome::FilePath(QStringLiteral("SysSetup.ini"))).WriteInteger(QStringLiteral("F_Remind"), QStringLiteral("AdvEdit5"), 30);
    Nav::RegisterMembersWindows();
    ASSERT_TRUE(Nav::IsWindowRegistered(QStringLiteral("TF_Remind")));

    TF_Remind w;
    w.show();
    QApplication::setActiveWindow(&w);
    // The lists below are filled as the window shows, so the test waits until it is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.PageControl1->currentIndex(), 0);
    EXPECT_EQ(w.DBGridEh1->RowCount(), 2);
    EXPECT_EQ(w.AdvEdit5->text(), QStringLiteral("30"));
    EXPECT_EQ(w.DBGridEh5->RowCount(), 1) << "the birthdays are read when the window shows";
    EXPECT_EQ(w.AdvComboBox1->currentText(), QStringLiteral("所有报警"));
    EXPECT_EQ(w.AdvComboBox2->currentText(), QStringLiteral("所有仓库"));

    // Declared before the script because the handlers write to it by reference.
    QStringList handed;
    ModalScript script;
    // One handler for each of the two hand-offs below.
    for (int i = 0; i < 2; ++i) {
        script.on(QStringLiteral("F_SMS"), [&](QWidget* sms) {
            handed << sms->findChild<QPlainTextEdit*>(QStringLiteral("Memo5"))->toPlainText();
            // The SMS screen is modal, so the click that opened it returns only after it has been
            // closed here.
            static_cast<QDialog*>(sms)->reject();
        });
    }
    click(&w, "Button2");
    // The birthday page passes the member's phone on with its hyphens as stored.
    w.PageControl1->setCurrentIndex(4);
    click(&w, "Button8");
    EXPECT_EQ(handed, (QStringList{QStringLiteral("13800000001"), QStringLiteral("139-0000-0001")}))
        << "empty phones are left out, others are passed unchecked";

    // The customer sales page is filled by its own query only; an empty list hands nothing on.
    w.PageControl1->setCurrentIndex(1);
    EXPECT_EQ(w.DBGridEh4->RowCount(), 0);
    // Both handlers are used up by now, so an SMS screen opened for an empty list would find no
    // handler waiting.
    click(&w, "Button4");

    click(&w, "CheckBox1");
    // The default passed is true, so reading false shows that the click itself wrote the setting.
    EXPECT_FALSE(IniFile(AppHome::FilePath(QStringLiteral("SysSetup.ini")))
                     .ReadBool(QStringLiteral("F_Remind"), QStringLiteral("CheckBox1"), true));
    w.close();
    // The query belongs to the shared data module and not to the window, so closing the window has
    // to close it.
    EXPECT_FALSE(DM->ADOQuery1->Active());
}

// Every page's controls as the operator uses them: the tool bar and status line, 查看单据 only on
// the receivables (F4 and a double click show a sale or a repair order), each choice enabling its
// box and running its query, Enter in the boxes, the alarm kind and the warehouse running theirs,
// the day box of the expiry page kept at once, each page's menu, F2 export, F3 print under each
// page's title, and Esc.
TEST_F(RemindersTest, EveryPagesChoicesBoxesKeysAndMenus)
{
    // Takes the place of the real printing and notes which document was asked for, as kind and
    // number; the other calls only report success.
    struct Documents : PrintDispatch {
        PrintResult PrintDocument(const QString& kind, const QString& id, PrintMode, QWidget*) override
        {
            shown << kind + QLatin1Char(':') + id;
            return PrintResult::Printed;
        }
        PrintResult PrintSheet(const SheetPrint&, QWidget*) override { return PrintResult::Printed; }
        PrintResult PrintLabels(const LabelRun&, QWidget*) override { return PrintResult::Printed; }
        PrintResult OpenReportDesigner(const QString&, QWidget*) override { return PrintResult::Printed; }
        QStringList shown;
    } documents;
    const QDate now = QDate::currentDate();
    // Days are given as a distance from now, in the form the tables store.
    const auto day = [&](int offset) { return now.addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); };
    exec(QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Tel,C_Stop) values('C1','一号','13800000001',0),"
                        "('C2','二号','',0)"));
    // A sale due today with 100 open and a repair order two days overdue with 50, so each choice
    // of the receivables page gives a different list.
    exec(QStringLiteral("insert into PJ_CK(id,dj_zt,C_id,C_Name,Date_Time,HK_Date_Time,YS_je,SS_je,YH_je,yfk_je) values "
                        "('XS1',1,'C1','一号',:v0 || ' 09:00:00',:v0,100,0,0,0),"
                        "('WX1',4,'C2','二号',:v0 || ' 10:00:00',:v1,50,0,0,0)"),
         {day(0), day(-2)});
    // Against the stock below, P1 with 8 is over its upper limit of 5 and P2 with 4 is under its
    // lower limit of 10.
    exec(QStringLiteral("insert into PartBasic(P_ID,P_Name,P_NameShort,P_StockUp,P_StockDown) values "
                        "('P1','多药','DY',5,0),('P2','少药','SY',0,10)"));
    exec(QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL) values('主仓','P1',8),('分仓','P2',4)"));
    // RK1 in the first warehouse expires in three days, and RK2 in the second expired yesterday.
    exec(QStringLiteral("insert into StockChange(id,Zt,P_ID,W_Name,Sl,T_SL,Useful_Life,ph,Date_Time) values "
                        "('RK1',2,'P1','主仓',8,8,:v0,'B1','2026-01-01 08:00:00'),"
                        "('RK2',2,'P2','分仓',4,4,:v1,'B2','2026-01-01 08:00:00')"),
         {day(3), day(-1)});
    // Set before the window is built, so both warehouses are there to choose from.
    UserWareList = {QStringLiteral("主仓"), QStringLiteral("分仓")};
    // Puts the previous dispatch back even when an ASSERT leaves the test early. It is declared
    // after the stub and so destroyed before it, which keeps the global pointer from outliving its
    // target.
    struct Restore {
        PrintDispatch* previous;
        ~Restore() { SetPrintDispatch(previous); }
    } restore{SetPrintDispatch(&documents)};

    TF_Remind w;
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("提醒查询"));
    EXPECT_EQ((QStringList{w.ToolButton1->text(), w.ToolButton2->text(), w.ToolButton3->text(), w.ToolButton4->text()}),
              (QStringList{"导出", "打印", "查看单据", "退出"}));
    EXPECT_EQ(child<QLabel>(&w, "StatusBar1")->text(), QStringLiteral("  F2-导出 F3-打印 F4-查看单据 Esc-退出"));
    QStringList tabs;
    for (int i = 0; i < w.PageControl1->count(); ++i)
        tabs << w.PageControl1->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"客户还款提醒", "客户销售提醒", "库存报警提醒", "药品过期提醒", "会员生日提醒"}));
    for (int page = 0; page < 5; ++page) {
        w.PageControl1->setCurrentIndex(page);
        EXPECT_EQ(w.ToolButton3->isEnabled(), page == 0) << page;
    }
    w.PageControl1->setCurrentIndex(0);

    // Receivables: today's by default; each choice runs; only 显示近 opens its day box.
    EXPECT_EQ(column(DM->ADOQuery1.Query(), "id"), QStringList{QStringLiteral("XS1")});
    EXPECT_FALSE(w.AdvEdit1->isEnabled());
    // Clicked near the left edge, on the indicator: Qt accepts a click only on the button's
    // indicator and label, and the middle of a wide button can miss both.
    QTest::mouseClick(w.RadioButton2, Qt::LeftButton, {}, QPoint(5, w.RadioButton2->height() / 2));
    EXPECT_EQ(column(DM->ADOQuery1.Query(), "id"), QStringList{QStringLiteral("WX1")});
    EXPECT_FALSE(w.AdvEdit1->isEnabled());
    QTest::mouseClick(w.RadioButton3, Qt::LeftButton, {}, QPoint(5, w.RadioButton3->height() / 2));
    EXPECT_EQ(w.DBGridEh1->RowCount(), 2);
    QTest::mouseClick(w.RadioButton4, Qt::LeftButton, {}, QPoint(5, w.RadioButton4->height() / 2));
    EXPECT_TRUE(w.AdvEdit1->isEnabled());
    EXPECT_EQ(w.DBGridEh1->RowCount(), 0) << "today is not among the next 0 days";
    QTest::mouseClick(w.RadioButton3, Qt::LeftButton, {}, QPoint(5, w.RadioButton3->height() / 2));
    // F4 and a double click show the document of its kind.
    const int repair = column(DM->ADOQuery1.Query(), "id").indexOf(QStringLiteral("WX1"));
    // indexOf gives -1 when the document is missing, and the row numbers below would then be
    // meaningless.
    ASSERT_GE(repair, 0);
    w.DBGridEh1->SetCurrentSourceRow(repair);
    QTest::keyClick(w.DBGridEh1->View(), Qt::Key_F4);
    // There are two rows, so 1 - repair is the other one.
    w.DBGridEh1->SetCurrentSourceRow(1 - repair);
    QTableView* view = w.DBGridEh1->View();
    // An item view takes its mouse events on the viewport, and the click is aimed at the cell that
    // has just become current.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->currentIndex()).center());
    // The prefix follows the stored kind: 4 is shown as WX and 1 as CK, although the number of the
    // sale begins with XS.
    EXPECT_EQ(documents.shown, (QStringList{"WX:WX1", "CK:XS1"})) << "a repair order, then a sale";
    EXPECT_EQ(captions(openContextMenu(w.DBGridEh1->View(), QPoint(5, 5))),
              (QStringList{"设置显示列", "导    出", "打    印", "查看单据"}));

    // Customer sales: each box opens with its check box, takes the focus, Enter runs the query.
    w.PageControl1->setCurrentIndex(1);
    EXPECT_FALSE(w.AdvEdit2->isEnabled());
    EXPECT_FALSE(w.AdvEdit3->isEnabled());
    QTest::mouseClick(w.CheckBox3, Qt::LeftButton, {}, QPoint(5, w.CheckBox3->height() / 2));
    EXPECT_TRUE(w.AdvEdit3->isEnabled());
    EXPECT_EQ(w.focusWidget(), w.AdvEdit3);
    // Selected first so that the typed digits replace what the box holds instead of being added to
    // it.
    w.AdvEdit3->selectAll();
    typeText(w.AdvEdit3, QStringLiteral("60"));
    QTest::keyClick(w.AdvEdit3, Qt::Key_Return);
    EXPECT_EQ(column(DM->ADOQuery4.Query(), "C_ID"), QStringList{QStringLiteral("C2")}) << "50 is below 60";
    QTest::mouseClick(w.CheckBox2, Qt::LeftButton, {}, QPoint(5, w.CheckBox2->height() / 2));
    EXPECT_EQ(w.focusWidget(), w.AdvEdit2);
    EXPECT_EQ(captions(openContextMenu(w.DBGridEh4->View(), QPoint(5, 5))),
              (QStringList{"设置显示列", "导    出", "打    印", "查看单据"}));

    // Stock alarms: Enter in the goods box and a change of kind run the query.
    w.PageControl1->setCurrentIndex(2);
    EXPECT_EQ(w.DBGridEh2->RowCount(), 2);
    // Typed in small letters while the short name is SY, so the search must ignore case.
    typeText(w.AdvEdit4, QStringLiteral("sy"));
    QTest::keyClick(w.AdvEdit4, Qt::Key_Return);
    EXPECT_EQ(column(DM->ADOQuery2.Query(), "p_id"), QStringList{QStringLiteral("P2")});
    // With the text left in the box, the upper alarms would be searched for sy as well and P1,
    // whose short name is DY, would be missing.
    w.AdvEdit4->clear();
    w.AdvComboBox1->setCurrentIndex(1); // 上限报警
    EXPECT_EQ(column(DM->ADOQuery2.Query(), "p_id"), QStringList{QStringLiteral("P1")});
    EXPECT_EQ(captions(openContextMenu(w.DBGridEh2->View(), QPoint(5, 5))),
              (QStringList{"设置显示列", "导    出", "打    印"}));

    // Expiry: the choices enable the day box and its label; the warehouse runs the query; the
    // day count is kept at once.
    w.PageControl1->setCurrentIndex(3);
    QTest::mouseClick(w.RadioButton6, Qt::LeftButton, {}, QPoint(5, w.RadioButton6->height() / 2));
    EXPECT_FALSE(w.AdvEdit5->isEnabled());
    EXPECT_FALSE(w.Label5->isEnabled());
    EXPECT_EQ(column(DM->ADOQuery3.Query(), "id"), QStringList{QStringLiteral("RK2")});
    // RK2 is in the other warehouse, so the list becomes empty. The choice stays in force for the
    // next query, which finds RK1 there.
    w.AdvComboBox2->setCurrentIndex(w.AdvComboBox2->findText(QStringLiteral("主仓")));
    EXPECT_EQ(w.DBGridEh3->RowCount(), 0);
    QTest::mouseClick(w.RadioButton5, Qt::LeftButton, {}, QPoint(5, w.RadioButton5->height() / 2));
    EXPECT_TRUE(w.AdvEdit5->isEnabled());
    EXPECT_EQ(w.focusWidget(), w.AdvEdit5);
    w.AdvEdit5->selectAll();
    typeText(w.AdvEdit5, QStringLiteral("5"));
    QTest::keyClick(w.AdvEdit5, Qt::Key_Return);
    EXPECT_EQ(column(DM->ADOQuery3.Query(), "id"), QStringList{QStringLiteral("RK1")});
    // Read from the file while the window is still open, so the number must be stored when it is
    // entered and not on closing.
    EXPECT_EQ(IniFile(AppHome::FilePath(QStringLiteral("SysSetup.ini"))).ReadInteger(QStringLiteral("F_Remind"), QStringLiteral("AdvEdit5"), 0), 5);

    // Birthdays: 显示近 opens its box, 当天 closes it and runs.
    w.PageControl1->setCurrentIndex(4);
    QTest::mouseClick(w.RadioButton8, Qt::LeftButton, {}, QPoint(5, w.RadioButton8->height() / 2));
    EXPECT_TRUE(w.AdvEdit6->isEnabled());
    EXPECT_EQ(w.focusWidget(), w.AdvEdit6);
    QTest::mouseClick(w.RadioButton7, Qt::LeftButton, {}, QPoint(5, w.RadioButton7->height() / 2));
    EXPECT_FALSE(w.AdvEdit6->isEnabled());

    // F2 on the alarms: the file and "导出完成！"; F3 on every page under its title.
    QTemporaryDir dir;
    w.PageControl1->setCurrentIndex(2);
    {
        ModalScript modals;
        modals.on(QStringLiteral("SaveDialog1"), [&](QWidget* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(dir.filePath(QStringLiteral("报警")));
            // accept is protected in QFileDialog but public in QDialog, so it is called through
            // the base class.
            static_cast<QDialog*>(dialog)->accept();
        });
        MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        press(&w, Qt::Key_F2);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("导出完成！")});
    }
    // The name was given without an ending, so the export must add one; the pattern allows .xls as
    // well as .xlsx.
    EXPECT_FALSE(QDir(dir.path()).entryList({QStringLiteral("报警.xls*")}, QDir::Files).isEmpty());
    // The printed titles are not simply the tab names: the third and fourth pages use different
    // wording.
    const char* titles[] = {"客户还款提醒", "客户销售提醒", "库存报警", "商品过期提醒", "会员生日提醒"};
    for (int page = 0; page < 5; ++page) {
        w.PageControl1->setCurrentIndex(page);
        ModalScript modals;
        // Fresh for each page, so a preview that does not open leaves it empty and the comparison
        // fails.
        QString title;
        modals.on(QStringLiteral("PrintPreview"), [&](QWidget* d) {
            title = d->windowTitle();
            // The preview is modal too, and F3 returns only once Esc has closed it.
            QTest::keyClick(d, Qt::Key_Escape);
        });
        press(&w, Qt::Key_F3);
        EXPECT_EQ(title, QString::fromUtf8(titles[page])) << page;
    }
    // With no preview left open, Esc reaches the window itself and closes it.
    press(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

} // namespace
