// The rights test (HasRight / CheckRight), the permission-denied box and the catalogue.

#include "appkit/auth/CheckRight.h"
#include "core/auth/RightsCatalogue.h"
#include "core/dm/Globals.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/ModalScript.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Keeps the logged-in operator's state of the program as it was.
class OperatorState : public ::testing::Test {
protected:
    // The operator globals are saved first and then blanked, so each test starts with empty rights
    // strings and the ordinary name 张三; the admin name would be granted every right and hide a
    // denial.
    void SetUp() override
    {
        m_name = CurrentUserName;
        m_code = CurrentUserCode;
        m_rights = UserRights;
        // An empty string allows every position, so a test that expects a refusal has to write the
        // '0' itself.
        UserRights.fill(QString());
        CurrentUserName = QStringLiteral("张三");
    }
    // Puts back the name, the code and all nine strings, because they are globals that tests
    // running later in the same program read too.
    void TearDown() override
    {
        CurrentUserName = m_name;
        CurrentUserCode = m_code;
        UserRights = m_rights;
    }

private:
    QString m_name, m_code;
    // The index is the group number: groups 1 to 8 are in use, and index 0 is there just so that
    // no offset is needed.
    std::array<QString, 9> m_rights;
};

using HasRightTest = OperatorState;

// One row of the table: who asks, which string the group holds, and the answer expected for a
// position.
struct RightCase {
    const char* what;
    QString user;
    int group;
    QString rights; // the group's string
    // Counted from 1, so position 3 of "110" is its last character, the '0' that denies.
    int position;
    bool allowed;
};

// The rule the rows pin down: a right is refused when its position holds '0', and a position past
// the end, an empty string or another character allows. Groups 0 and 9 and position 0 are refused
// outright, and the admin name passes without regard to the string.
TEST_F(HasRightTest, Table)
{
    const QString someone = QStringLiteral("张三");
    const RightCase cases[] = {
        {"0 denies", someone, 2, QStringLiteral("110"), 3, false},
        {"1 allows", someone, 2, QStringLiteral("110"), 1, true},
        {"beyond the end allows", someone, 2, QStringLiteral("111"), 5, true},
        {"empty string allows", someone, 2, QString(), 1, true},
        {"only that position is denied", someone, 2, QStringLiteral("1101"), 4, true},
        {"any other character allows", someone, 3, QStringLiteral("2x "), 2, true},
        {"last catalogue position of U_Sale", someone, 3, QString(31, QLatin1Char('1')) + QLatin1Char('0'), 32, false},
        {"front-office string", someone, 8, QStringLiteral("01"), 1, false},
        {"admin holds every right", kAdminName, 1, QString(21, QLatin1Char('0')), 11, true},
        {"admin beyond 65", kAdminName, 4, AdminRightsString(), 80, true},
        {"no group 0", someone, 0, QStringLiteral("1"), 1, false},
        {"no group 9", someone, 9, QStringLiteral("1"), 1, false},
        {"no position 0", someone, 1, QStringLiteral("1"), 0, false},
    };
    for (const RightCase& c : cases) {
        // Clears what the row before wrote, so a row can't pass on a leftover string.
        UserRights.fill(QString());
        CurrentUserName = c.user;
        // Group 9 lies outside the nine strings, so nothing is stored for it; the call below still
        // gets the 9 and must answer false. Group 0 does get its "1" and is refused all the same.
        if (c.group >= 0 && c.group <= 8) UserRights[c.group] = c.rights;
        EXPECT_EQ(HasRight(c.group, c.position), c.allowed) << c.what;
    }
}

// HasRight must look at the global string on each call: one character changed between two calls
// changes the answer, which a cached result would miss.
TEST_F(HasRightTest, ReadsTheStringsAsTheyAreNow)
{
    UserRights[1] = QStringLiteral("11111111111");
    EXPECT_TRUE(HasRight(Right::Setup_Operators));
    // Index 10 is position 11, the last of the eleven characters and the one Setup_Operators
    // reads.
    UserRights[1][10] = QLatin1Char('0');
    EXPECT_FALSE(HasRight(Right::Setup_Operators));
    // The neighbouring right still reads a '1', so the change denied one position and not the
    // whole group.
    EXPECT_TRUE(HasRight(Right::Setup_Employees));
}

using CheckRightTest = OperatorState;

TEST_F(CheckRightTest, AllowedShowsNothing)
{
    yytest::ModalScript script; // any modal window would fail the test
    UserRights[5] = QStringLiteral("1111111111");
    EXPECT_TRUE(CheckRight(Right::Money_CashBankDelete));
    // Runs the event loop for 30 ms, so a box opened with a delay would also be caught before the
    // list of seen windows is checked.
    QTest::qWait(30);
    EXPECT_TRUE(script.seen().isEmpty());
}

TEST_F(CheckRightTest, DeniedShowsThePermissionBox)
{
    // The string has one character and positions past the end allow, so the refusal below comes
    // from position 1.
    UserRights[5] = QStringLiteral("0");
    QString caption, text, button;
    yytest::ModalScript script;
    // The handler has to be registered before CheckRight is called: the box is modal, and the call
    // returns after the handler has clicked its button.
    script.on(QStringLiteral("F_Popedom"), [&](QWidget* box) {
        caption = box->windowTitle();
        text = box->findChild<QLabel*>(QStringLiteral("Label1"))->text();
        auto* ok = box->findChild<QPushButton*>(QStringLiteral("Button1"));
        button = ok->text();
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_FALSE(CheckRight(Right::Money_Expense));
    // Nothing pending means the box really came up and the handler ran.
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(caption, QStringLiteral("提示"));
    EXPECT_EQ(text, QStringLiteral("您没有权限操作该功能！"));
    EXPECT_EQ(button, QStringLiteral("确定"));
}

// The box can also be left by the keyboard, and leaving it that way still counts as a refusal.
TEST_F(CheckRightTest, EscClosesThePermissionBox)
{
    UserRights[7] = QStringLiteral("00");
    yytest::ModalScript script;
    script.on(QStringLiteral("F_Popedom"), [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_FALSE(CheckRight(7, 2));
    EXPECT_EQ(script.pending(), 0);
}

// Checks the catalogue against a list written out here: column, caption and number of rights of
// each group. A right added to the catalogue needs its count raised here as well.
TEST(RightsCatalogue, GroupsAndCounts)
{
    const struct {
        RightGroup group;
        const char16_t* column;
        const char16_t* caption;
        int count;
    } groups[] = {
        {RightGroup::Setup, u"U_Setup", u"系统设置", 22},   {RightGroup::Purchase, u"U_Purchase", u"商品进货", 23},
        {RightGroup::Sale, u"U_Sale", u"商品销售", 32},     {RightGroup::Kc, u"U_Kc", u"库存管理", 25},
        {RightGroup::Money, u"U_Money", u"钱流管理", 10},   {RightGroup::Other, u"U_Other", u"其它操作", 13},
        {RightGroup::Member, u"U_Member", u"会员管理", 11}, {RightGroup::POS, u"U_POS", u"操作权限", 10},
    };
    ASSERT_EQ(RightGroups().size(), 8);
    int total = 0;
    for (const auto& g : groups) {
        const RightGroupDef& info = RightGroupInfo(g.group);
        EXPECT_EQ(info.column, QString::fromUtf16(g.column));
        EXPECT_EQ(info.caption, QString::fromUtf16(g.caption));
        EXPECT_EQ(RightCount(g.group), g.count) << info.column.toStdString();
        // The string needs one '0' for each right, 22 for U_Setup for example; a shorter one would
        // leave the last rights allowed, since positions past the end allow.
        EXPECT_EQ(DeniedRightsString(g.group), QString(g.count, QLatin1Char('0')));
        EXPECT_EQ(info.frontOffice, g.group == RightGroup::POS);
        // A set drops duplicates, so its size falls below the count when two rights of a group
        // share a caption.
        QSet<QString> captions;
        for (const RightDef& r : RightsOf(g.group))
            captions.insert(r.caption);
        EXPECT_EQ(captions.size(), g.count) << "captions repeat in " << info.column.toStdString();
        total += g.count;
    }
    // The groups together must make up the whole list: 22 + 23 + 32 + 25 + 10 + 13 + 11 + 10 =
    // 146.
    EXPECT_EQ(AllRights().size(), total);
}

// The positions are places in the stored strings, so a constant that slipped by one would test
// another right. Looking up each constant's caption shows that it still points at the intended
// entry.
TEST(RightsCatalogue, ConstantsNameTheirEntries)
{
    const struct {
        RightId id;
        const char16_t* caption;
    } cases[] = {
        {Right::Setup_GoodsView, u"查看商品信息"},
        {Right::Setup_Operators, u"操作员设置"},
        {Right::Setup_Settlement, u"付款方式设置"},
        {Right::Purchase_ReceiptSave, u"保存进货单(无该权限时只能临时保存进货单)"},
        {Right::Purchase_DateChange, u"修改进货单退货单日期"},
        {Right::Sale_ReturnPendingOpen, u"选择临时退货单"},
        {Right::Sale_DateChange, u"修改销售单退货单日期"},
        {Right::Kc_StockQueryCost, u"库存综合查询显示成本"},
        {Right::Kc_LotRepair, u"批号及有效期修复"},
        {Right::Kc_RepairOrder, u"维修单"},
        {Right::Kc_QuotationDelete, u"删除估价单"},
        {Right::Setup_ServiceItems, u"维修项目设置"},
        {Right::Money_CashBankDelete, u"删除出入款"},
        {Right::Other_GridColumns, u"设置表格显示列"},
        {Right::Other_AccountSets, u"账套管理"},
        {Right::Member_StoredValue, u"会员储值管理"},
        {Right::Member_Spending, u"会员消费统计"},
        {Right::POS_CheckoutDiscount, u"结帐时输入优惠金额"},
        {Right::POS_Return, u"药品退货"},
    };
    for (const auto& c : cases) {
        const RightDef* def = FindRight(c.id);
        // Fatal on purpose, because the next lines read through the pointer.
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->caption, QString::fromUtf16(c.caption)) << def->key.toStdString();
        EXPECT_EQ(def->id, c.id);
    }
    // U_Setup has 22 rights, so 23 is the first position past its end and 0 lies before its start;
    // both give null and not a neighbouring entry.
    EXPECT_EQ(FindRight(RightId{RightGroup::Setup, 23}), nullptr);
    EXPECT_EQ(FindRight(RightId{RightGroup::Setup, 0}), nullptr);
}

// Login side: the strings and the operator code that the program works with.
class LoadRightsTest : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        m_rights = UserRights;
        m_code = CurrentUserCode;
    }
    // Restores in the reverse order of SetUp: the globals first, the base fixture last.
    void TearDown() override
    {
        UserRights = m_rights;
        CurrentUserCode = m_code;
        DbTest::TearDown();
    }

private:
    std::array<QString, 9> m_rights;
    QString m_code;
};

// Loads the admin, then an operator over the admin's strings, then an unknown name, so each step
// also shows what the load does with the values left by the one before.
TEST_F(LoadRightsTest, AdminAndOperators)
{
    ASSERT_TRUE(LoadOperatorRights(kAdminName));
    EXPECT_EQ(CurrentUserCode, QStringLiteral("01"));
    for (int g = 1; g <= 7; ++g)
        EXPECT_EQ(UserRights[g], QString(65, QLatin1Char('1'))) << g;
    EXPECT_TRUE(UserRights[8].isEmpty());

    // The row has a null U_Sale and does not name some of the other columns, to see how a string
    // that was never set is loaded.
    exec(QStringLiteral("insert into Users(id,U_Name,U_Pass,U_Ht,U_Qt,U_Setup,U_Sale,U_Member,U_POS) "
                        "values('0003','李四','',1,0,'101',null,'0','111')"));
    ASSERT_TRUE(LoadOperatorRights(QStringLiteral("李四")));
    // The id 0003 gives the two-character code 03.
    EXPECT_EQ(CurrentUserCode, QStringLiteral("03"));
    EXPECT_EQ(UserRights[1], QStringLiteral("101"));
    // The null column replaced the admin's 65 ones with an empty string, which by the rule of
    // HasRight allows the whole group.
    EXPECT_EQ(UserRights[3], QString());
    EXPECT_EQ(UserRights[7], QStringLiteral("0"));
    EXPECT_TRUE(UserRights[8].isEmpty()) << "the counter's string is not loaded";

    // A failed load must leave the strings of the operator loaded before as they were.
    const auto before = UserRights;
    EXPECT_FALSE(LoadOperatorRights(QStringLiteral("王五")));
    EXPECT_EQ(UserRights, before);
}

} // namespace
