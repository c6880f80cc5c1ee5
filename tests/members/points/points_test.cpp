// Member points: the manual increase and decrease against the counter's own changes, the journal of
// manual, earned and spent points, the scheme's three groups as the counter reads them, categories,
// special goods and the clearing behind the right to initialise the system.

#include "members/points/Points.h"
#include "members/points/PointsDialogs.h"
#include "members/points/PointsSchemePage.h"
#include "members/points/TF_Integral.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"
#include "tests/members/MemberFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

using namespace yytest;

namespace {

// Prepares a member 00001 who holds 50 points and an empty journal, then runs the points
// functions, their dialogs and the scheme page against the database. The tests act through the
// code or the widgets and read the result back with plain SQL, so a wrong write shows even where
// the screen looks right. Points live in two places, the balance on the member and the signed rows
// of the journal, and the two small readers below fetch one each. Other tests call the server
// routine p_GetBcjf directly, because it reads the scheme row that the page saves.
class PointsTest : public MemberFixture {
protected:
    void SetUp() override
    {
        MemberFixture::SetUp();
        MemberInput in = Member(QStringLiteral("00001"));
        in.points = 50;
        saveOk(in);
        // Emptied after the member is saved, so the tests count journal rows from 0 whether or not
        // saving a member with 50 points writes one.
        exec("delete from M_Integral");
    }
    int points() { return count("select M_Integral::int from Member where M_ID = '00001'"); }
    int journalRows() { return count("select count(*) from M_Integral"); }
};

} // namespace

// Decrease takes the amount and the points the dialog showed, and both the shown figure and the
// stored balance can refuse it. Success is nullopt and a refusal is the message for the operator.
TEST_F(PointsTest, ADecreaseNeverGoesBelowWhatTheMemberHoldsNow)
{
    const QString kNot = QStringLiteral("会员积分小于要减少的积分，请重新输入！");
    // 51 against 50 shown is one too many; 50 would pass.
    EXPECT_EQ(Points::Decrease(QStringLiteral("00001"), 51, 50, QString()), kNot);
    // An amount of 0 counts as success, yet it leaves no journal row, as the count below shows.
    EXPECT_EQ(Points::Decrease(QStringLiteral("00001"), 0, 50, QString()), std::nullopt);
    EXPECT_EQ(Points::Increase(QStringLiteral("00001"), 0, QString()), std::nullopt);
    EXPECT_EQ(Points::Increase(QStringLiteral("00001"), -5, QString()), Points::kNegative);
    // A negative decrease would raise the balance, so the sign is refused in both directions.
    EXPECT_EQ(Points::Decrease(QStringLiteral("00001"), -5, 50, QString()), Points::kNegative);
    EXPECT_EQ(journalRows(), 0);
    // The counter spends 10 of the 50 shown while the dialog is open: 45 is refused in the statement.
    exec("update Member set M_Integral = M_Integral - 10 where M_ID = '00001'");
    // 45 is within the 50 shown but above the 40 now stored, so a check of the shown figure alone
    // would let it through and leave -5.
    EXPECT_EQ(Points::Decrease(QStringLiteral("00001"), 45, 50, QString()), kNot);
    EXPECT_EQ(points(), 40);
    EXPECT_EQ(journalRows(), 0);
    // The stale 50 is passed again, but 40 of 40 is allowed: the limit is the stored balance, and
    // taking all of it is valid.
    ASSERT_EQ(Points::Decrease(QStringLiteral("00001"), 40, 50, QStringLiteral("兑换礼品")), std::nullopt);
    EXPECT_EQ(points(), 0);
    ASSERT_EQ(Points::Increase(QStringLiteral("00001"), 20, QStringLiteral("活动赠送")), std::nullopt);
    EXPECT_EQ(points(), 20);
    // Ordered by id, so the decrease comes first and the increase second.
    auto j = open(QStringLiteral("select Integral, Integral_bz, U_Name, Date_Time from M_Integral order by id"));
    ASSERT_EQ(j->RecordCount(), 2);
    // The journal keeps the sign: -40 for the decrease, 20 for the increase. The balance follows
    // as 50 - 10 - 40 + 20 = 20; the 10 taken by direct SQL has no journal row.
    EXPECT_EQ(j->FieldByName("Integral").AsCurrency(), Currency::FromInt(-40));
    j->Next();
    EXPECT_EQ(j->FieldByName("Integral").AsCurrency(), Currency::FromInt(20));
    EXPECT_EQ(j->FieldByName("Integral_bz").AsString(), QStringLiteral("活动赠送"));
    EXPECT_EQ(j->FieldByName("U_Name").AsString(), QStringLiteral("admin"));
    EXPECT_EQ(j->FieldByName("Date_Time").AsString().size(), 16); // to the minute
    // Manual changes are recorded in the journal only, unlike clearing, which writes to UseLog.
    EXPECT_EQ(count("select count(*) from UseLog"), 0);
}

TEST_F(PointsTest, TheDecreaseDialogShowsTheRestAndSavesWithF5)
{
    // The setting holds one remark per line, parted by CR LF; its two lines become the two entries
    // of the combo box checked below.
    exec("update Sys_Setup set jfbz_dec = :v0", {QStringLiteral("兑换礼品\r\n过期清零")});
    TF_Integral_Dec d;
    // The last argument, 50, is the balance the dialog counts down from; it is also what the 51
    // typed below is refused against.
    d.SetMember(QStringLiteral("00001"), QStringLiteral("张三"), QStringLiteral("0.00"), 50);
    d.show();
    QApplication::setActiveWindow(&d);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("会员积分减少"));
    EXPECT_EQ(d.ComboBox1->count(), 2);
    d.Edit1->setValue(51);
    // The rest is 50 - 51 = -1 and is shown as it is, not held at 0; the refusal comes only on
    // saving.
    EXPECT_EQ(d.Edit2->text(), QStringLiteral("-1"));
    {
        MsgBoxScript boxes;
        // The answer is queued before the key press, because the message box is modal and keyClick
        // does not return until it is closed.
        boxes.answer(QMessageBox::Ok);
        QTest::keyClick(&d, Qt::Key_F5);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("会员积分小于要减少的积分，请重新输入！")});
    }
    // A refusal leaves the dialog open, so the operator can correct the amount and press F5 again.
    EXPECT_TRUE(d.isVisible());
    // 50 of 50 leaves 0, the largest decrease that is accepted.
    d.Edit1->setValue(50);
    d.ComboBox1->setCurrentText(QStringLiteral("过期清零"));
    QTest::keyClick(&d, Qt::Key_F5);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(points(), 0);
    EXPECT_EQ(text("select Integral_bz from M_Integral"), QStringLiteral("过期清零"));
}

// JournalSQL brings together the rows of M_Integral and the points on the sales in PJ_CK: jf
// becomes a positive row, XF_JF a negative one, and a sale with neither gives no row.
TEST_F(PointsTest, TheJournalJoinsManualEarnedAndSpentPointsWithTheirSigns)
{
    ASSERT_EQ(Points::Increase(QStringLiteral("00001"), 20, QStringLiteral("赠送")), std::nullopt);
    // Increase stamps the row with the current time, which lies outside the ranges tested, so the
    // row is moved to a fixed minute.
    exec("update M_Integral set Date_Time = '2024-05-06 09:30'");
    // LS1 earns 30 and LS2 spends 10. LS3 has neither and must not appear, and LS4 falls on 1
    // June, one day after the first range ends.
    exec("insert into PJ_CK(id,C_id,Date_Time,jf,XF_JF,U_Name) values"
         "('LS1','00001','2024-05-06 10:00:00',30,0,'pos'),('LS2','00001','2024-05-07 11:00:00',0,10,'pos'),"
         "('LS3','00001','2024-05-08 11:00:00',0,0,'pos'),('LS4','00001','2024-06-01 11:00:00',7,0,'pos')");
    const struct {
        const char* from;
        const char* to;
        const char* search;
        // The rows are sorted as text, not as numbers, which is why 7 stands after 30 in the third
        // case.
        QStringList rows; // integral/remark, sorted
    } cases[] = {
        {"2024-05-06", "2024-05-31", "", {"-10/积分消费扣除", "20/赠送", "30/销售积分"}},
        {"2024-05-07", "2024-05-07", "", {"-10/积分消费扣除"}},
        {"2024-05-01", "2024-06-30", "张", {"-10/积分消费扣除", "20/赠送", "30/销售积分", "7/销售积分"}},
        {"2024-05-01", "2024-06-30", "李", {}},
    };
    for (const auto& c : cases) {
        TMyADOQuery q;
        const QString search = QString::fromUtf8(c.search);
        // The flag decides whether the statement contains the :pat parameter, so the parameter is
        // bound further down under the same condition.
        q.SQL.Add(Points::JournalSQL(!search.isEmpty()));
        q.Param(QStringLiteral("d1"), QString(QString::fromLatin1(c.from) + QStringLiteral(" 00:00:00")));
        // The upper bound is midnight of the day after the last one, so the whole last day counts.
        // For 2024-05-31 it is 2024-06-01 00:00:00, which keeps LS4 at 11:00 that day out; for
        // 2024-05-07 it still lets LS2 at 11:00 in.
        q.Param(QStringLiteral("d2"), QString(QDate::fromString(QString::fromLatin1(c.to), Qt::ISODate).addDays(1).toString(Qt::ISODate)
                                          + QStringLiteral(" 00:00:00")));
        if (!search.isEmpty()) q.Param(QStringLiteral("pat"), QString(QStringLiteral("%") + search + QStringLiteral("%")));
        q.Open();
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next())
            rows << q.FieldByName("Integral").AsCurrency().ToString(0) + u'/' + q.FieldByName("Integral_bz").AsString();
        // Sorting makes the comparison independent of the order the statement returns.
        rows.sort();
        EXPECT_EQ(rows, c.rows) << c.from << ".." << c.to << " " << c.search;
    }
}

// Each group of the page has its own save button: Button22 for the multiple, Button23 for
// spending, Button21 for the earning rule. A save must leave the columns of the other groups
// alone, and the routine must then read the same row.
TEST_F(PointsTest, TheSchemeGroupsSaveTheirOwnColumnsAndTheCounterAppliesThem)
{
    PointsSchemePage page(true, {});
    page.show();
    EXPECT_TRUE(page.RadioButton2->isChecked()); // the initial row: by member type
    // The amount boxes belong to the rule by amount, so they stay closed while the rule by type is
    // chosen.
    EXPECT_FALSE(page.Edit11->isEnabled());
    EXPECT_EQ(page.TypeQuery.RecordCount(), 2);
    // One script serves all the saves that follow, and its texts add up until they are compared.
    MsgBoxScript boxes;
    // Multiple points on Sundays only.
    page.CheckBox22->setChecked(true);
    page.RadioButton5->setChecked(true);
    // The seventh box is Sunday, but Sunday is the first digit of the stored text, so ticking it
    // gives 1000000. The page has to translate between the two orders.
    page.Weekdays[6]->setChecked(true); // 星期日
    page.Edit13->setValue(3);
    boxes.answer(QMessageBox::Ok);
    page.Button22->click();
    EXPECT_EQ(text("select rq3 from Member_JF"), QStringLiteral("1000000"));
    EXPECT_EQ(count("select jf_Double_zt from Member_JF"), 2);
    EXPECT_EQ(count("select jf_zt from Member_JF"), 1); // the other groups untouched
    // Switched off: 0, the dates and weekdays shown still stored.
    page.CheckBox22->setChecked(false);
    // The date is changed after the switch is off, so finding it in rq1 shows that the save writes
    // the whole group and not just the switch.
    page.DateTimePicker5->setDate(QDate(2024, 5, 1));
    boxes.answer(QMessageBox::Ok);
    page.Button22->click();
    EXPECT_EQ(count("select jf_Double_zt from Member_JF"), 0);
    EXPECT_EQ(text("select rq1 from Member_JF"), QStringLiteral("2024-05-01"));
    EXPECT_EQ(text("select rq3 from Member_JF"), QStringLiteral("1000000"));
    // Spending at the counter.
    page.CheckBox31->setChecked(true);
    page.Edit14->setValue(100);
    boxes.answer(QMessageBox::Ok);
    page.Button23->click();
    EXPECT_EQ(count("select jfxf::int from Member_JF"), 100);
    // Switching spending off stores 0 in jfxf in place of the 100, and a new page reads that 0 as
    // unticked.
    page.CheckBox31->setChecked(false);
    boxes.answer(QMessageBox::Ok);
    page.Button23->click();
    EXPECT_EQ(count("select jfxf::int from Member_JF"), 0);
    // By amount: 10 yuan earn 1 point; every weekday doubled by 3 for the sample sale.
    page.RadioButton1->setChecked(true);
    page.Edit11->setText(QStringLiteral("10"));
    page.Edit12->setText(QStringLiteral("1"));
    boxes.answer(QMessageBox::Ok);
    page.Button21->click();
    // Five saves so far, two of the multiple, two of spending and one of the earning rule, each
    // with the same message.
    EXPECT_EQ(boxes.texts(), QStringList(5, QStringLiteral("保存完成！")));
    page.CheckBox22->setChecked(true);
    // With every weekday ticked the multiple applies whatever day the test runs on.
    for (QCheckBox* day : page.Weekdays) day->setChecked(true);
    boxes.answer(QMessageBox::Ok);
    page.Button22->click();
    // 125 / 10 gives 12 whole steps of 1 point each, and the multiple of 3 makes 36; the 5 yuan
    // left over earn nothing.
    EXPECT_EQ(count("select jf_out::int from p_GetBcjf('LS9', 0, 0, 125, 0, 0, 0)"), 36); // floor(125/10)*1*3
    // The second and third arguments are the special goods' amount and their points. The 25 is
    // taken off the sale first, so 100 / 10 = 10 steps remain; the 4 are added before the
    // multiple, (10 + 4) * 3 = 42.
    EXPECT_EQ(count("select jf_out::int from p_GetBcjf('LS9', 25, 4, 125, 0, 0, 0)"), 42); // (10 + 4) * 3
    // A page made again shows what was saved.
    PointsSchemePage again(true, {});
    EXPECT_TRUE(again.RadioButton1->isChecked());
    EXPECT_TRUE(again.RadioButton5->isChecked());
    EXPECT_EQ(again.Edit13->value(), 3);
    EXPECT_FALSE(again.CheckBox31->isChecked());
}

TEST_F(PointsTest, ACategoryReachesItsChildrenButNotItsGrandchildren)
{
    // A holds A1, which holds A11, and B stands beside A. The children start with different
    // figures, 5 and 7, so a write that goes one level too deep can be told apart.
    exec("insert into Part_Class(Father_Num,Child_Num,NoteName,jf) values"
         "('00000001','A','药品',0),('A','A1','西药',5),('A1','A11','抗生素',7),('00000001','B','器械',0)");
    PointsSchemePage page(true, {});
    // The category sits below 药品, and without MatchRecursive findItems looks at the top level
    // only.
    const auto found = page.RzTreeView1->findItems(QStringLiteral("西药"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]->text(1), QStringLiteral("5.00"));
    EXPECT_EQ(found[0]->parent()->text(0), QStringLiteral("药品"));
    // The last argument extends the change to the direct children: A and A1 become 10, while A11
    // keeps its 7 and B its 0.
    Points::SetCategoryPoints(QStringLiteral("A"), 10, true);
    EXPECT_EQ(count("select jf from Part_Class where Child_Num = 'A'"), 10);
    EXPECT_EQ(count("select jf from Part_Class where Child_Num = 'A1'"), 10);
    EXPECT_EQ(count("select jf from Part_Class where Child_Num = 'A11'"), 7);
    EXPECT_EQ(count("select jf from Part_Class where Child_Num = 'B'"), 0);
    // The dialog takes whole numbers only, so the tree shows what is stored.
    TF_splxjf d(QStringLiteral("B"), QStringLiteral("器械"), 0, nullptr);
    EXPECT_TRUE(d.Edit1->inherits("QSpinBox")); // whole numbers only
    d.Edit1->setValue(3);
    d.Button1Click();
    EXPECT_EQ(count("select jf from Part_Class where Child_Num = 'B'"), 3);
}

TEST_F(PointsTest, SpecialGoodsPointsGoOnAndOffAndTheListFollowsTheCategory)
{
    exec("insert into Part_Class(Father_Num,Child_Num,NoteName) values('00000001','A','药品'),('A','A1','西药')");
    // P_Specifications holds the number of the category: P1 is in A1, P2 directly under the root,
    // and P3 in A but stopped.
    exec("insert into PartBasic(P_ID,P_Name,P_NameShort,P_Specifications,P_StopUse,P_Tm) values"
         "('P1','阿莫西林','AMXL','A1',0,'690001'),('P2','口罩','KZ','00000001',0,''),('P3','停用药','TYY','A',1,'')");
    Points::SetGoodsPoints(QStringLiteral("P1"), true, 2);
    EXPECT_EQ(count("select P_jf from PartBasic where P_ID = 'P1'"), 2);
    EXPECT_EQ(count("select P_jf_zt from PartBasic where P_ID = 'P1'"), 1);
    // Switching off clears the figure as well as the flag, although 2 is passed again; the sum
    // below checks both columns at once.
    Points::SetGoodsPoints(QStringLiteral("P1"), false, 2);
    EXPECT_EQ(count("select P_jf + P_jf_zt from PartBasic where P_ID = 'P1'"), 0);

    TF_tssp w;
    // The window runs its query while it is being built; P3 is stopped and left out.
    EXPECT_EQ(w.Query.RecordCount(), 2); // the goods in use
    w.ChooseCategory(QStringLiteral("A"));
    // Choosing A also takes in A1, where P1 is. P3 is in A itself but stays out because it is
    // stopped.
    ASSERT_EQ(w.Query.RecordCount(), 1); // A and below
    // The column names the category of the goods themselves, not the one chosen.
    EXPECT_EQ(w.Query.FieldByName("cx").AsString(), QStringLiteral("西药"));
    // This is the barcode of P1, which is in the list at this moment, so an empty result comes
    // from the search and not from the category.
    w.Edit1->setText(QStringLiteral("690001"));
    w.Button1Click();
    EXPECT_EQ(w.Query.RecordCount(), 0); // no barcode search within a category
    // Choosing the root empties the search box too; with the barcode left in it the list would not
    // return to both goods.
    w.ChooseCategory(QStringLiteral("00000001"));
    EXPECT_TRUE(w.Edit1->text().isEmpty());
    EXPECT_EQ(w.Query.RecordCount(), 2);
}

// The right is checked when clearing is asked for, both by the page's button and by Points::Clear
// itself.
TEST_F(PointsTest, ClearingNeedsTheRightToInitialiseAndLogsWhatItCleared)
{
    exec("update Member set M_Consume = 300");
    CurrentUserName = QStringLiteral("店长"); // the administrator holds every right
    // All the flags are granted and one is then taken away, so the refusal can only come from that
    // one.
    UserRights[1] = QString(30, u'1');
    UserRights[1][18] = u'0'; // 系统初始化
    PointsSchemePage page(true, {});
    page.CheckBox32->setChecked(true);
    page.CheckBox33->setChecked(true);
    {
        MsgBoxScript boxes;
        // Only one answer is queued, because the refusal replaces the question and nothing is
        // confirmed.
        boxes.answer(QMessageBox::Ok);
        page.Button24->click(); // refused before any question
        EXPECT_EQ(boxes.texts(), QStringList{Points::kClearRefused});
    }
    EXPECT_EQ(points(), 50);
    EXPECT_EQ(Points::Clear(true, true), Points::kClearRefused);
    // The right is granted while the page is open and works at the next click, so the page must
    // not remember it from when it was built.
    UserRights[1][18] = u'1';
    {
        MsgBoxScript boxes;
        // No ends the action without a second message, and the 50 points stay.
        boxes.answer(QMessageBox::No);
        page.Button24->click();
    }
    EXPECT_EQ(points(), 50);
    {
        MsgBoxScript boxes;
        // The answers are used in order: Yes to the question, then Ok to the closing message.
        boxes.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
        page.Button24->click();
        EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("确定要执行该功能吗?"), QStringLiteral("清除完成！")}));
    }
    EXPECT_EQ(points(), 0);
    EXPECT_EQ(count("select sum(M_Consume)::int from Member"), 0);
    EXPECT_EQ(count("select count(*) from UseLog where Content in ('清除所有会员积分','清除所有会员累计金额')"), 2);
    // Clearing writes no journal row, so the balance drops from 50 to 0 without an entry there.
    EXPECT_EQ(journalRows(), 0);
}

// A scheme the points routine cannot use gives a sale no points, never points taken away: a yuan per
// point of the member's grade below 0 (by type), an amount per step or a category's yuan per point
// below 0, points per step below 0, a multiple below 0. The routine runs on the server as the counter
// calls it.
TEST_F(PointsTest, ASchemeThePointsRoutineCannotUseGivesNoNegativePoints)
{
    // One item in one category and one sale line of 100 give the rule by category something to
    // work on; the other rules use the figures passed in the call.
    exec("insert into Part_Class(ID,Father_Num,Child_Num,NoteName) values(60,'0','00000060','负分类')");
    exec("insert into PartBasic(P_ID,P_Name,P_Specifications,P_jf_zt) values('J1','负分药','00000060',0)");
    exec("insert into T_Table_POS(id,P_ID,sl,dj,dzl) values('LS5','J1',1,100,1)");
    // Each sale is 100. By type, 100 / 10 = 10 points; by amount, 100 / 10 = 10 steps of 2 points
    // = 20; by category, 100 / 20 = 5. A divisor of 0 or below gives 0 instead of an error or a
    // negative figure.
    struct {
        const char* what;
        int rule;              // jf_zt
        const char* perAmount; // jf_je
        const char* points;    // jf_jf
        const char* byType;    // the grade's yuan per point passed by the counter
        const char* category;  // Part_Class.jf
        // 0 means that the multiple is switched off altogether. With -2 it is switched on but
        // ignored, so the 10 points stay 10.
        int multiple;          // every weekday times this
        int expected;
    } cases[] = {
        {"by type, 10 yuan a point", 1, "0", "0", "10", "0", 0, 10},
        {"by type, -5 yuan a point", 1, "0", "0", "-5", "0", 0, 0},
        {"by type, 0 yuan a point", 1, "0", "0", "0", "0", 0, 0},
        {"by amount, -5 yuan a step", 0, "-5", "1", "0", "0", 0, 0},
        {"by amount, -2 points a step", 0, "10", "-2", "0", "0", 0, 0},
        {"by amount, 10 yuan for 2 points", 0, "10", "2", "0", "0", 0, 20},
        {"by category, -5 yuan a point", 2, "0", "0", "0", "-5", 0, 0},
        {"by category, 20 yuan a point", 2, "0", "0", "0", "20", 0, 5},
        {"a multiple of -2 multiplies nothing", 1, "0", "0", "10", "0", -2, 10},
        {"a multiple of 2", 1, "0", "0", "10", "0", 2, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The figures are bound as text, so the cast turns them into numbers on the server.
        exec("update Part_Class set jf = cast(:v0 as numeric) where Child_Num = '00000060'", {QString::fromLatin1(c.category)});
        // Every setting a case depends on is written again each time, so nothing carries over from
        // the case before. With all seven days set the result does not depend on today's weekday.
        exec("update Member_JF set jf_zt = :v0, jf_je = cast(:v1 as numeric), jf_jf = cast(:v2 as numeric), jf_tjsp = 0,"
             " jf_Double_zt = :v3, rq3 = '1111111', jf_Double_sl = :v4",
             {c.rule, QString::fromLatin1(c.perAmount), QString::fromLatin1(c.points), c.multiple ? 2 : 0, c.multiple});
        EXPECT_EQ(count("select jf_out::int from p_GetBcjf('LS5', 0, 0, 100, 0, 0, cast(:v0 as numeric))",
                        {QString::fromLatin1(c.byType)}),
                  c.expected);
    }
}

// The special goods' points the counter works out are added as they are, and a figure below 0 adds
// none: a positive sale under 10 yuan a point never earns fewer than its other goods earn, nor fewer
// than none.
TEST_F(PointsTest, SpecialGoodsPointsBelowZeroTakeNothingAway)
{
    // The rule by type with no multiple, so that only the special goods' figure can change the
    // result.
    exec("update Member_JF set jf_zt = 1, jf_tjsp = 0, jf_Double_zt = 0");
    struct {
        const char* amount; // of the special goods, out of a sale of 100
        const char* points; // the special goods' points
        // For 40 and -0.5 the other goods give (100 - 40) / 10 = 6 and the negative figure adds
        // none. For 40 and 3.7 the sum is 9.7, and 9 is expected. The ::int cast alone would round
        // that to 10, so the routine has to cut the fraction off itself.
        int expected;
    } cases[] = {{"100", "-3", 0}, {"40", "-0.5", 6}, {"0", "-3", 10}, {"40", "3.7", 9}, {"100", "0", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " / " + c.points);
        // The last argument is the 10 yuan per point of the member's grade.
        EXPECT_EQ(count("select jf_out::int from p_GetBcjf('LS6', cast(:v0 as numeric), cast(:v1 as numeric), 100, 0, 0, 10)",
                        {QString::fromLatin1(c.amount), QString::fromLatin1(c.points)}),
                  c.expected);
    }
}
