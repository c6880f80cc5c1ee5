// System initialisation: each option removes exactly what it names and keeps the rest; an
// error anywhere in an option leaves every table as it was; the dialog around them.

#include "SettingsTest.h"

#include "core/dm/Globals.h"
#include "core/dm/DataChange.h"
#include "shell/settings/SystemInitialization.h"
#include "shell/settings/TF_Set_Initialization.h"

#include <QDateEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>

namespace {

using settingstest::SettingsTest;

// Business tables with a date, and the column that dates them.
const QList<QPair<QString, QString>> kDated{
    {"CB_Change", "Date_Time"},   {"Del_pj", "Date_Time"},  {"Del_StockChange", "Date_Time"},
    {"Fy_Sr_jl", "rq"},           {"GhsFk", "Date_Time"},   {"KhFk", "Date_Time"},
    {"PJ_CK", "Date_Time"},       {"PJ_RK", "Date_Time"},   {"Quotations", "Date_Time"},
    {"StockChange", "Date_Time"}, {"StockPD", "Date_Time"}, {"TempSheet", "Date_Time"},
    {"Xj_Yh_jl", "rq"},
};
// Options 1 and 2 empty these along with the dated tables; option 3 keeps Stock, M_Money,
// Part_Money and Part_Money_mx. M_Money and Part_Money_mx do hold dates, but the date-range option
// must leave them alone, so they belong here and not in kDated.
const QStringList kUndatedBusiness{"Stock",      "T_Table",       "T_Table1", "Often",   "M_Money",
                                   "Part_Money", "Part_Money_mx", "khxsje",   "khxsthje"};
// Option 2 empties these except for one row each in Part_Class, Customer_Type and Users. Option 1
// keeps the rows but sets the balances in CustomerBasic and ProvideBasic to zero.
const QStringList kMaster{"PartBasic",     "Part_Class",    "P_Unit",     "P_Type",       "P_Brand",
                          "CustomerBasic", "Customer_Type", "C_CarBasic", "ProvideBasic", "PersonnelBasic",
                          "WareBasic",     "U_Ware",        "Settlement", "RepairBasic",  "Member",
                          "Member_Type",   "Fy_Sr",         "Users",      "Company"};
// Tables no option touches.
const QStringList kUntouched{"Sys_Setup", "Chain", "M_Integral"};

// The tables compared before and after a run. UseLog is added by itself because a successful run
// writes its own row there, so it cannot be judged like the others.
QStringList allTables()
{
    QStringList t;
    for (const auto& d : kDated)
        t << d.first;
    t << kUndatedBusiness << kMaster << kUntouched << QStringLiteral("UseLog");
    return t;
}

// Fills the tables with known rows and offers several ways to measure what a run did: counts for
// how many rows are left, snapshot for whether their contents changed, logContents for the log
// entries and balances for the four money columns. The parameterised fixtures below build on the
// same rows.
class Initialization : public SettingsTest {
protected:
    void SetUp() override
    {
        // Rows for Sys_Setup, Company and Chain, the class roots and the user admin are not
        // inserted below, though the tests count on them. They have to be there once the base
        // set-up is done.
        SettingsTest::SetUp();
        // Two dated rows per business table: the last second of 2024-03-15 and a day in April.
        for (const auto& d : kDated) {
            for (const char* when : {"2024-03-15 23:59:59", "2024-04-02 10:00:00"}) {
                // These two tables get an id as well, made of table name and time, such as
                // PJ_CK-2024-03-15 23:59:59, so that the two rows have different ids.
                if (d.first == "PJ_CK" || d.first == "PJ_RK")
                    exec(QStringLiteral("insert into %1(id,%2) values(:v0,:v1)").arg(d.first, d.second),
                         {QStringLiteral("%1-%2").arg(d.first, QLatin1String(when)), QLatin1String(when)});
                else
                    exec(QStringLiteral("insert into %1(%2) values(:v0)").arg(d.first, d.second),
                         {QLatin1String(when)});
            }
        }
        exec("insert into Stock(W_Name,P_ID,Part_SL) values('主仓库','00001',10)");
        exec("insert into T_Table(P_ID) values('00001')");
        exec("insert into T_Table1(P_ID) values('00001')");
        exec("insert into Often(Form,Sender,Caption,zt) values('Setup','AdvShapeButton8','其它设置',2)");
        // Dated inside the range that the date-range test clears, as is the Part_Money_mx row
        // below; both must survive it.
        exec("insert into M_Money(M_ID,M_DataTime,M_M_Money) values('M1','2024-03-15 09:00:00',100)");
        exec("insert into Part_Money(P_ID) values('00001')");
        exec("insert into Part_Money_mx(p_id,rq) values('00001','2024-03-15')");
        exec("insert into khxsje(C_id,P_id,je) values('K1','00001',9)");
        exec("insert into khxsthje(C_id,P_id,je) values('K1','00001',8)");
        // An old entry, so that a test can tell a log that was emptied and got one new row from a
        // log that was merely added to.
        exec("insert into UseLog(Date_Time,U_Name,Content) values('2024-03-15 08:00:00','admin','登录系统')");

        exec("insert into PartBasic(P_ID,P_Name) values('00001','阿莫西林胶囊')");
        exec("insert into Part_Class(Father_Num,Child_Num,NoteName) values('00000001','00000002','抗生素')");
        exec("insert into P_Unit(P_Unit) values('盒')");
        exec("insert into P_Type(P_Type) values('0.25g*24粒')");
        exec("insert into P_Brand(P_Brand) values('胶囊剂')");
        // The four balances, here and in ProvideBasic, all differ, so balances() also shows a
        // value that ended up in the wrong column.
        exec("insert into CustomerBasic(C_ID,C_Money,Customer_Qcje) values('K1',5,6)");
        exec("insert into Customer_Type(Father_Num,Child_Num,NoteName) values('00000001','00000002','批发')");
        exec("insert into C_CarBasic(C_ID,C_CarNO) values('K1','浙A12345')");
        exec("insert into ProvideBasic(Provide_id,Provide_Money,Provide_Qcje) values('G1',7,8)");
        exec("insert into PersonnelBasic(Personnel_id) values('Y1')");
        exec("insert into WareBasic(id,W_Name) values('01','主仓库')");
        exec("insert into Users(id,U_Name) values('02','zhang')");
        exec("insert into U_Ware(U_Name,w_name) values('zhang','主仓库')");
        exec("insert into Settlement(Settlement) values('现金')");
        exec("insert into RepairBasic(R_ID) values('R1')");
        exec("insert into Member(M_ID) values('M1')");
        exec("insert into Member_Type(M_T_Name) values('金卡')");
        exec("insert into Fy_Sr(mc,zt) values('房租',0)");
        exec("insert into M_Integral(M_id,Integral) values('M1',10)");
        // A table that starts out empty would pass a check for emptiness without proving anything.
        // A fatal failure in SetUp keeps the test body from running.
        for (const QString& t : allTables())
            ASSERT_GT(count(t), 0) << t.toStdString();
    }

    QMap<QString, int> counts()
    {
        QMap<QString, int> m;
        for (const QString& t : allTables())
            m[t] = count(t);
        return m;
    }
    // Every row of every table, as one text per table.
    QMap<QString, QString> snapshot(const QStringList& tables = allTables())
    {
        // The rows are sorted by their own text before hashing, so the order in which the server
        // finds them does not matter, while a changed value, a lost row or an extra duplicate
        // gives another hash. string_agg yields null for an empty table; coalesce turns that into
        // an empty text, so md5 still gives a value to compare.
        QMap<QString, QString> m;
        for (const QString& t : tables)
            m[t] = scalar(QStringLiteral("select md5(coalesce(string_agg(x::text, '|' order by x::text), '')) "
                                         "from %1 x")
                              .arg(t))
                       .toString();
        return m;
    }
    QStringList logContents()
    {
        QStringList out;
        // Content breaks ties between entries of the same time, so the list has a fixed order.
        auto q = open("select Content from UseLog order by Date_Time, Content");
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName("Content").AsString();
        return out;
    }
    QString balances()
    {
        // Gives "7,8,5,6" after SetUp. Each subquery may find one row at most, or PostgreSQL
        // raises an error. On an empty table it gives null, which concat_ws drops, so the text
        // gets shorter instead of showing a 0.
        return scalar("select concat_ws(',', (select Provide_Money::int from ProvideBasic), "
                      "(select Provide_Qcje::int from ProvideBasic), (select C_Money::int from CustomerBasic), "
                      "(select Customer_Qcje::int from CustomerBasic))")
            .toString();
    }
    // A table that refuses to be emptied.
    void refuseDelete(const QString& table)
    {
        // The trigger runs once per DELETE statement, even one that matches no row, and its
        // exception makes the statement fail. TRUNCATE does not fire it, so it works only on code
        // that empties the table with DELETE. Several tables can carry it, since a trigger's name
        // has to be unique within its table only.
        exec("create or replace function t_refuse() returns trigger language plpgsql as "
             "$$ begin raise exception '删除被拒绝'; end $$");
        exec(QStringLiteral("create trigger t_refuse before delete on %1 for each statement "
                            "execute function t_refuse()")
                 .arg(table));
    }
};

// One option per run, each on a fresh account set.
class OptionEffect : public Initialization, public ::testing::WithParamInterface<int> {};

// Sorts the tables into those that must be empty, those that must keep a given number of rows and
// the rest, then runs the option once and checks each table by its group.
TEST_P(OptionEffect, RemovesExactlyWhatItNames)
{
    QStringList business;
    for (const auto& d : kDated)
        business << d.first;
    QStringList emptied;
    QMap<QString, int> left{{"UseLog", 1}}; // the option's own log row
    bool balancesZero = false;
    switch (GetParam()) {
    case 1:
        emptied = business + kUndatedBusiness;
        balancesZero = true;
        break;
    case 2:
        emptied = business + kUndatedBusiness;
        // The three exceptions keep one row each: the two class roots and the administrator. SetUp
        // gave each of them a further row, so a count of 1 shows that the option did delete there.
        for (const QString& t : kMaster)
            if (t != "Part_Class" && t != "Customer_Type" && t != "Users") emptied << t;
        left.insert("Part_Class", 1);
        left.insert("Customer_Type", 1);
        left.insert("Users", 1);
        break;
    case 3:
        // Stock, M_Money, Part_Money and Part_Money_mx are absent from this list, so the loop
        // below demands that their rows are unchanged.
        emptied = business + QStringList{"T_Table", "T_Table1", "Often", "khxsje", "khxsthje"};
        break;
    }
    const QString balancesBefore = balances();
    const auto original = counts();
    const auto untouched = snapshot();
    const auto option = MakeInitOption(GetParam());
    ASSERT_NO_THROW(option->Run());
    // This connection would see its own deletions even in a transaction left open, so the counts
    // below could not reveal a missing commit.
    EXPECT_FALSE(RmoHelper->InTransaction());
    const auto after = counts();
    const auto afterRows = snapshot();
    for (const QString& t : allTables()) {
        if (emptied.contains(t)) {
            EXPECT_EQ(after[t], 0) << t.toStdString();
        } else if (left.contains(t)) {
            EXPECT_EQ(after[t], left[t]) << t.toStdString();
        } else if (t != "ProvideBasic" && t != "CustomerBasic") {
            EXPECT_EQ(afterRows[t], untouched[t]) << t.toStdString() << " changed";
        } else {
            // Option 1 writes zeros into these two tables, so their hashes may differ. The number
            // of rows is compared here and the amounts by balances() below.
            EXPECT_EQ(after[t], original[t]) << t.toStdString();
        }
    }
    // The login entry from SetUp must be gone. The option's own row has to be written after the
    // log is emptied, or it would be deleted with the rest.
    EXPECT_EQ(logContents(), QStringList{option->Caption()});
    // Option 2 empties both balance tables, so there are no amounts left to compare.
    if (GetParam() != 2) {
        EXPECT_EQ(balances(), balancesZero ? QStringLiteral("0,0,0,0") : balancesBefore);
    }
}

// Option 4, the date range, keeps part of each dated table and is tested separately.
INSTANTIATE_TEST_SUITE_P(Options, OptionEffect, ::testing::Values(1, 2, 3));

TEST_F(Initialization, KeepAdminKeepsTheRootsTheAdministratorAndTheParameters)
{
    TInitKeepAdmin().Run();
    // Names the surviving rows, where the parameterised test just counts them: 00000001 is the
    // root under which SetUp put its class rows, and admin is the user who was there before zhang.
    EXPECT_EQ(scalar("select string_agg(Child_Num, ',') from Part_Class").toString(), QStringLiteral("00000001"));
    EXPECT_EQ(scalar("select string_agg(Child_Num, ',') from Customer_Type").toString(), QStringLiteral("00000001"));
    EXPECT_EQ(scalar("select string_agg(U_Name, ',') from Users").toString(), QStringLiteral("admin"));
    EXPECT_EQ(count("Sys_Setup"), 1);
    EXPECT_EQ(count("Company"), 0);
}

TEST_F(Initialization, DateRangeRemovesTheDaysAndNothingElse)
{
    const auto before = counts();
    const auto rows = snapshot();
    TInitDateRange(QDate(2024, 3, 1), QDate(2024, 3, 15)).Run();
    for (const QString& t : allTables()) {
        bool dated = false;
        for (const auto& d : kDated)
            dated = dated || d.first == t;
        if (dated) {
            // The row of 2024-03-15 23:59:59 is within the range (only the day counts).
            EXPECT_EQ(count(t), 1) << t.toStdString();
            // find_if cannot return end() here, since dated is true just when t is in kDated. With
            // one row left in the table, the scalar below is the time of the survivor.
            const QString column =
                std::find_if(kDated.begin(), kDated.end(), [&](auto& d) { return d.first == t; })->second;
            EXPECT_EQ(scalar(QStringLiteral("select %1 from %2").arg(column, t)).toString(),
                      QStringLiteral("2024-04-02 10:00:00"))
                << t.toStdString();
        } else if (t == "UseLog") {
            // Unlike the other options, this one does not empty the log: the old entry stays and
            // one is added.
            EXPECT_EQ(count(t), before[t] + 1);
        } else {
            EXPECT_EQ(snapshot({t})[t], rows[t]) << t.toStdString() << " changed";
        }
    }
    EXPECT_TRUE(logContents().contains(QStringLiteral("清除指定时间段的营业数据营业时间2024-03-01至2024-03-15")));
}

TEST_F(Initialization, DateRangeBackwardsRemovesNothingButIsLogged)
{
    const auto rows = snapshot();
    // The ends are not swapped. No day is both on or after 2024-04-30 and on or before 2024-03-01,
    // so the rows of 15 March and 2 April stay, though both lie between the two dates. The run
    // still succeeds and logs the ends in the order given.
    TInitDateRange(QDate(2024, 4, 30), QDate(2024, 3, 1)).Run();
    for (const QString& t : allTables()) {
        if (t != "UseLog") {
            EXPECT_EQ(snapshot({t})[t], rows[t]) << t.toStdString();
        }
    }
    EXPECT_TRUE(logContents().contains(QStringLiteral("清除指定时间段的营业数据营业时间2024-04-30至2024-03-01")));
}

// An option that meets an error part of the way through, one case per run.
struct Breakage {
    // Becomes part of the test's name, so it has to keep to letters, digits and underscores.
    const char* name;
    // The number given to MakeInitOption; 4 is the date range.
    int option;
    const char* refusingTable; // a delete on it fails; null: see the case
    const char* droppedTable;  // missing from an old account set
    bool logRefused;           // the log row cannot be written
};

// Each row sets exactly one kind of breakage. A refused log row matters as much as a refused
// delete: it shows that the entry is written in the same transaction as the deletions, which would
// otherwise remain in force.
const Breakage kBreakages[] = {
    {"KeepBasic_DocumentsRefuse", 1, "PJ_RK", nullptr, false},
    {"KeepBasic_TableMissing", 1, nullptr, "Quotations", false},
    {"KeepAdmin_GoodsRefuse", 2, "PartBasic", nullptr, false},
    {"KeepAdmin_LastTableRefuses", 2, "khxsthje", nullptr, false},
    {"KeepStock_QuotationsRefuse", 3, "Quotations", nullptr, false},
    {"KeepStock_LogRowRefused", 3, nullptr, nullptr, true},
    {"DateRange_SalesDocumentsRefuse", 4, "PJ_CK", nullptr, false},
    {"DateRange_LogRowRefused", 4, nullptr, nullptr, true},
};

// googletest finds this overload through the namespace of the argument and uses it in its
// messages; without it the parameter would be printed as raw bytes.
void PrintTo(const Breakage& b, std::ostream* os)
{
    *os << b.name;
}

class HalfWayError : public Initialization, public ::testing::WithParamInterface<Breakage> {};

// Breaks the account set first, then takes the snapshot, runs the option and compares. The tables
// must match although the run got an error, so a deletion made before the failure has to be
// undone.
TEST_P(HalfWayError, LeavesEveryTableAsItWas)
{
    const Breakage& c = GetParam();
    QStringList tables = allTables();
    if (c.refusingTable) refuseDelete(QLatin1String(c.refusingTable));
    if (c.droppedTable) {
        exec(QStringLiteral("drop table %1").arg(QLatin1String(c.droppedTable)));
        // snapshot() selects from each name in the list and would itself fail on the dropped
        // table.
        tables.removeAll(QLatin1String(c.droppedTable));
    }
    if (c.logRefused) {
        // Reuses the function name from refuseDelete with another message. This trigger stops
        // inserts into UseLog, while deletes from it still work.
        exec("create or replace function t_refuse() returns trigger language plpgsql as "
             "$$ begin raise exception '日志只读'; end $$");
        exec("create trigger t_refuse before insert on UseLog for each row execute function t_refuse()");
    }
    const auto before = snapshot(tables);
    // March covers the 2024-03-15 row of each dated table, so a date-range run has real deletions
    // to undo.
    const auto option = MakeInitOption(c.option, QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_THROW(option->Run(), EDatabaseError);
    // Run must have rolled back by the time its exception gets here. PostgreSQL rejects further
    // queries in a failed transaction, so the snapshot below depends on it.
    EXPECT_FALSE(RmoHelper->InTransaction());
    const auto after = snapshot(tables);
    for (const QString& t : tables)
        EXPECT_EQ(after[t], before[t]) << t.toStdString() << " changed";
    // The amounts as SetUp wrote them; after option 1 a "0" here would mean that the zeroing
    // outlived the error.
    EXPECT_EQ(balances(), QStringLiteral("7,8,5,6"));
}

// The generator replaces the default numeric suffixes, so a failing case can be told by its name.
INSTANTIATE_TEST_SUITE_P(Cases, HalfWayError, ::testing::ValuesIn(kBreakages),
                         [](const ::testing::TestParamInfo<Breakage>& info) { return std::string(info.param.name); });

TEST_F(Initialization, DialogRunsTheSelectedOption)
{
    TF_Set_Initialization dialog;
    auto* from = dialog.findChild<QDateEdit*>("DateTimePicker1");
    auto* to = dialog.findChild<QDateEdit*>("DateTimePicker2");
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("RadioButton1")->isChecked());
    EXPECT_EQ(from->date(), QDate::currentDate());
    EXPECT_EQ(to->date(), QDate::currentDate());
    // The dates belong to RadioButton4 alone, so they must become enabled when the choice moves to
    // it and disabled when it moves away.
    EXPECT_FALSE(from->isEnabled());
    dialog.findChild<QRadioButton*>("RadioButton4")->click();
    EXPECT_TRUE(from->isEnabled());
    EXPECT_TRUE(to->isEnabled());
    dialog.findChild<QRadioButton*>("RadioButton3")->click();
    EXPECT_FALSE(to->isEnabled());
    dialog.findChild<QRadioButton*>("RadioButton4")->click();
    from->setDate(QDate(2024, 4, 1));
    to->setDate(QDate(2024, 4, 30));

    // Must exist before the click, because the boxes are modal. The answers are used in order: Yes
    // to the question, then Ok to the closing message.
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
    dialog.findChild<QPushButton*>("Button1")->click();
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_TRUE(boxes.shown().first().text.contains(QStringLiteral("2024-04-01至2024-04-30")));
    EXPECT_EQ(boxes.shown().last().text, QStringLiteral("初始化数据库完成，请重新启动软件，以免数据出错！"));
    EXPECT_EQ(boxes.shown().last().caption, QStringLiteral("系统信息"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // April takes the 2024-04-02 row and leaves the one of 15 March, which shows that the dates in
    // the controls reached the option.
    EXPECT_EQ(count("PJ_CK"), 1);
    EXPECT_EQ(scalar("select Date_Time from PJ_CK").toString(), QStringLiteral("2024-03-15 23:59:59"));
}

// A single mis-click must not wipe a shop's data: every option asks first, naming what goes, with
// No as the default; No changes nothing and leaves the dialog open.
TEST_F(Initialization, AnsweringNoLeavesEveryTableAsItWas)
{
    const auto before = snapshot();
    TF_Set_Initialization dialog;
    // Pairs each radio button with a phrase that its own question must contain, so a question that
    // belongs to another option is noticed.
    const struct {
        const char* radio;
        const char* names;
    } options[] = {{"RadioButton1", "往来余额清零"},
                   {"RadioButton2", "除admin以外的所有操作员"},
                   {"RadioButton3", "保留库存数量"},
                   {"RadioButton4", "库存数量和往来余额不变"}};
    for (const auto& o : options) {
        SCOPED_TRACE(o.radio);
        dialog.findChild<QRadioButton*>(o.radio)->click();
        // A new script per option, so the count below covers this question alone; a second box
        // would mean that something went on after the No.
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::No);
        dialog.findChild<QPushButton*>("Button1")->click();
        ASSERT_EQ(boxes.shown().size(), 1);
        const auto& question = boxes.shown().first();
        EXPECT_EQ(question.caption, QStringLiteral("系统提示"));
        EXPECT_EQ(question.buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(question.defaultButton, QMessageBox::No);
        EXPECT_TRUE(question.text.contains(QString::fromUtf8(o.names))) << qPrintable(question.text);
        EXPECT_TRUE(question.text.contains(QStringLiteral("不能恢复")));
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    // UseLog is part of the snapshot, so a declined option must not leave a log row either.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Initialization, DialogReportsAFailureAndStaysOpen)
{
    // StockChange is one of the tables option 3 empties. The text raised by the trigger must reach
    // the user in the failure box, so it is searched for below.
    refuseDelete("StockChange");
    const auto before = snapshot();
    TF_Set_Initialization dialog;
    dialog.findChild<QRadioButton*>("RadioButton3")->click();
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
    dialog.findChild<QPushButton*>("Button1")->click();
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown().last().caption, QStringLiteral("保存失败"));
    EXPECT_TRUE(boxes.shown().last().text.contains(QStringLiteral("删除被拒绝")));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Initialization, KeepAdminReloadsTheMainWindowsLists)
{
    int setChanges = 0;
    // Serves as the context object of the connection, which ends when it is destroyed. setChanges
    // is declared before it and so outlives it, which keeps the lambda from writing to a dead
    // counter.
    QObject listener;
    QObject::connect(&DataChanges::Instance(), &DataChanges::Changed, &listener, [&](DataKind kind, const QString&) {
        if (kind == DataKind::AccountSet) ++setChanges;
    });
    // Filled by hand so that a change can be seen. The option deletes the warehouses, and the list
    // must follow without a new login.
    UserWareList = QStringList{QStringLiteral("主仓库")};
    TF_Set_Initialization dialog;
    dialog.findChild<QRadioButton*>("RadioButton2")->click();
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
    dialog.findChild<QPushButton*>("Button1")->click();
    // Exactly one notice per run, so listeners do not reload their lists several times over.
    EXPECT_EQ(setChanges, 1);
    EXPECT_TRUE(UserWareList.isEmpty()); // no warehouse is left
}

} // namespace

namespace {

TEST_F(Initialization, WithoutADataModuleTheLogRowIsWrittenAlike)
{
    // Drops the data module before the run, and the assertion checks that the global DM has become
    // null with it. The operator's name in the log row must therefore come from somewhere else.
    dm.reset();
    ASSERT_EQ(DM, nullptr);
    TInitKeepStock().Run();
    EXPECT_EQ(logContents(), QStringList{QStringLiteral("清除所有营业数据，保留库存数据")});
    EXPECT_EQ(scalar("select U_Name from UseLog").toString(), QStringLiteral("admin"));
}

} // namespace
