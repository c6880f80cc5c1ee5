// Procedures of the counter program: points of a sale, the sale's save with the member's grade change,
// the member lookup, the counter's goods lookup and the member repricing.

#include "ProcFixture.h"
#include "tests/harness/Money.h"

#include <QDate>

namespace {

using proctest::ProcTest;

using yytest::M;

// ------------------------------------------------------------------ points of a sale

enum class Multiple { Off, DatesAroundToday, DatesInThePast, TodaysWeekday, OtherWeekdays, AllWeekdaysButModeOff };

// The fields up to jf_Double_sl go into the Member_JF row; the amounts after them are passed to
// p_GetBcjf in the order listed.
struct BcjfCase {
    const char* name;
    int jf_zt;
    const char* jf_je;
    const char* jf_jf;
    int jf_tjsp;
    Multiple multiple;
    int jf_Double_sl;
    // arguments
    const char* tssp_je;
    const char* tssp_jf;
    const char* ysje;
    const char* tjje;
    const char* tj_ts_je;
    const char* jfje;
    int expected;
};

// The staged lines matter for the by-category cases; the expected points of the others follow from
// the scheme and the arguments alone. Member_JF is rewritten per case, while goods, categories and
// lines stay the same for all.
class CounterPoints : public ProcTest {
protected:
    void SetUp() override
    {
        ProcTest::SetUp();
        // The counter program marks its special-price lines in sptj (smallint, as T_Table.sptj).
        exec("alter table T_Table_POS add column if not exists sptj smallint default 0");
        // jf is the amount per point of a category: 10 for 00000002, while 0 for 00000003 means
        // that its goods earn no points.
        exec("insert into Part_Class (ID, Father_Num, Child_Num, NoteName, Folder, FileType, jf)"
             " values (2, '00000001', '00000002', '西药', 0, 0, 10), (3, '00000001', '00000003', '器械', 0, 0, 0)");
        addGoods("P1", "阿莫西林", "", "", 0, 0, "00000002");
        addGoods("P2", "体温计", "", "", 0, 0, "00000003");
        addGoods("P3", "人参", "", "", 0, 0, "00000002");
        addGoods("P4", "维生素C", "", "", 0, 0, "00000002");
        // Without this, the line of 100 for P3 would add 10 points to the by-category cases.
        exec("update PartBasic set P_jf_zt = 1, P_jf = 5 where P_ID = 'P3'");   // earns its own points
        // The sale LS1 as the counter staged it; per-line amounts 35, 8, 100, 100 and 55 (special price).
        line("LS1", "P1", "2", "17.5", "1", 0);
        line("LS1", "P1", "1", "8", "1", 0);
        line("LS1", "P2", "1", "100", "1", 0);
        line("LS1", "P3", "1", "100", "1", 0);
        line("LS1", "P4", "2", "27.5", "1", 1);
        // Its amount of 1000 would show up as 100 extra points if the lines were not limited to
        // the sale asked for.
        line("LS2", "P1", "10", "100", "1", 0);   // another sale
        // The day is read from the database, so the dates and weekday marks built from it agree
        // with the server's current_date even when the client's clock or time zone differs.
        today = QDate::fromString(scalar("select to_char(current_date, 'YYYY-MM-DD')").toString(), "yyyy-MM-dd");
    }

    void line(const QString& sale, const QString& goods, const QString& qty, const QString& price,
              const QString& discount, int specialPrice)
    {
        exec("insert into T_Table_POS (id, P_ID, sl, dj, dzl, sptj) values (:v0, :v1, :v2, :v3, :v4, :v5)",
             {sale, goods, qty, price, discount, specialPrice});
    }

    QDate today;
};

// Points are cut down in steps, not only at the end. Per amount: 95 / 10 gives 9 whole steps, 9 x
// 1.5 = 13.5, so 13. With special goods taken out: (100 - 30) / 10 = 7, 7 x 1.5 = 10.5 is cut to
// 10, and 4.5 on top gives 14, not the 15 of an uncut sum.
TEST_F(CounterPoints, PointsOfASaleFollowTheSchemeCaseTable)
{
    // By category works line by line: 35 gives 3, 8 gives 0 and 55 gives 5, plus 1.2 makes 9;
    // adding up P1's lines first would give 10. When special-price lines earn nothing, their
    // amount is taken out less the part already removed as special goods: 100 - 30 - (20 - 10) =
    // 60, so 9 + 4.5 is cut to 13. A multiple applies to the whole points: 14 x 2 = 28, not 14.5 x
    // 2 = 29.
    const QList<BcjfCase> cases = {
        {"no rule amounts: special goods' points only", 0, "0", "0", 0, Multiple::Off, 0,
         "0", "7.9", "100", "0", "0", "0", 7},
        {"by grade without an amount per point", 1, "0", "0", 0, Multiple::Off, 0, "0", "2.5", "100", "0", "0", "0", 2},
        {"per amount", 0, "10", "1.5", 0, Multiple::Off, 0, "0", "0", "95", "0", "0", "0", 13},
        {"per amount, special goods taken out", 0, "10", "1.5", 0, Multiple::Off, 0,
         "30", "4.5", "100", "0", "0", "0", 14},
        {"special-price lines earn when the scheme lets them", 0, "10", "1.5", 0, Multiple::Off, 0,
         "30", "4.5", "100", "20", "10", "0", 14},
        {"special-price lines earn nothing when the scheme says so", 0, "10", "1.5", 1, Multiple::Off, 0,
         "30", "4.5", "100", "20", "10", "0", 13},
        {"by grade", 1, "0", "0", 0, Multiple::Off, 0, "0", "0", "95", "0", "0", "10", 9},
        {"by grade, special goods taken out", 1, "0", "0", 0, Multiple::Off, 0, "20", "3", "100", "0", "0", "8", 13},
        {"by category, line by line", 2, "0", "0", 0, Multiple::Off, 0, "0", "1.2", "398", "0", "0", "0", 9},
        {"by category, special-price lines left out", 2, "0", "0", 1, Multiple::Off, 0,
         "0", "1.2", "398", "55", "0", "0", 4},
        {"multiple on the dates around today", 0, "10", "1.5", 0, Multiple::DatesAroundToday, 2,
         "30", "4.5", "100", "0", "0", "0", 28},
        {"no multiple on dates in the past", 0, "10", "1.5", 0, Multiple::DatesInThePast, 2,
         "30", "4.5", "100", "0", "0", "0", 14},
        {"multiple on today's weekday", 0, "10", "1.5", 0, Multiple::TodaysWeekday, 3,
         "30", "4.5", "100", "0", "0", "0", 42},
        {"no multiple on the other weekdays", 0, "10", "1.5", 0, Multiple::OtherWeekdays, 3,
         "30", "4.5", "100", "0", "0", "0", 14},
        {"multiple of 0 changes nothing", 0, "10", "1.5", 0, Multiple::DatesAroundToday, 0,
         "30", "4.5", "100", "0", "0", "0", 14},
        {"weekdays set but multiple points off", 0, "10", "1.5", 0, Multiple::AllWeekdaysButModeOff, 3,
         "30", "4.5", "100", "0", "0", "0", 14},
    };

    // The update in the loop has no where clause, so exactly one scheme row must exist for each
    // case to set the whole scheme.
    ASSERT_EQ(scalar("select count(*) from Member_JF").toInt(), 1);
    // Qt numbers Monday 1 to Sunday 7, so the remainder puts Sunday at 0 and Saturday at 6, the
    // positions of the seven marks in rq3.
    const int todayPos = today.dayOfWeek() % 7;   // 0-based, Sunday first
    for (const BcjfCase& c : cases) {
        SCOPED_TRACE(c.name);
        int mode = 0;
        QString rq1, rq2, rq3 = "0000000";
        switch (c.multiple) {
        case Multiple::Off:
            break;
        case Multiple::DatesAroundToday:
            mode = 1;
            rq1 = today.addDays(-1).toString("yyyy-MM-dd");
            rq2 = today.addDays(1).toString("yyyy-MM-dd");
            break;
        case Multiple::DatesInThePast:
            mode = 1;
            rq1 = today.addDays(-10).toString("yyyy-MM-dd");
            rq2 = today.addDays(-1).toString("yyyy-MM-dd");
            break;
        case Multiple::TodaysWeekday:
            mode = 2;
            rq3[todayPos] = QLatin1Char('1');
            break;
        case Multiple::OtherWeekdays:
            mode = 2;
            rq3 = "1111111";
            rq3[todayPos] = QLatin1Char('0');
            break;
        case Multiple::AllWeekdaysButModeOff:
            // mode stays 0: the weekday marks alone must not switch the multiple on.
            rq3 = "1111111";
            break;
        }
        exec("update Member_JF set jf_zt = :v0, jf_je = :v1, jf_jf = :v2, jf_tjsp = :v3, jf_Double_zt = :v4,"
             " rq1 = :v5, rq2 = :v6, rq3 = :v7, jf_Double_sl = :v8",
             {c.jf_zt, c.jf_je, c.jf_jf, c.jf_tjsp, mode, rq1, rq2, rq3, c.jf_Double_sl});
        auto q = open("select * from p_GetBcjf('LS1', :v0, :v1, :v2, :v3, :v4, :v5)",
                      {c.tssp_je, c.tssp_jf, c.ysje, c.tjje, c.tj_ts_je, c.jfje});
        ASSERT_EQ(q->RecordCount(), 1);
        EXPECT_EQ(q->FieldByName("jf_out").AsCurrency(), Currency::FromInt(c.expected));
    }
}

// ------------------------------------------------------------------ saving a counter sale

class CounterSale : public ProcTest {
protected:
    void SetUp() override
    {
        ProcTest::SetUp();
        // 无档 is a grade left without a range by the upgrade; it must never be chosen.
        exec("insert into Member_Type (M_T_Name, Dzl, M_T_Jf, sx, xx, sjbz) values"
             " ('无档', 1, 0, 0, 0, '无'),"
             " ('普通', 1, 10, 1000, 0, '0-1000'),"
             " ('银卡', 0.95, 10, 5000, 1000, '1000-5000'),"
             " ('金卡', 0.9, 10, 100000, 5000, '5000-100000')");
        // This customer shares the number M1 with the member, so a save that booked the sale to a
        // customer balance would show in C_Money.
        exec("insert into CustomerBasic (C_ID, C_Name, C_Stop, Customer_Qcje, C_Money) values ('M1', '张三', 0, 0, 0)");
        addGoods("A1", "阿莫西林", "", "");
    }

    // Deletes and inserts the member again, so each call starts from 50 points and a balance of
    // 200 whatever earlier sales did.
    void member(const QString& type, const QString& consume, int autoGrade)
    {
        exec("delete from Member where M_ID = 'M1'");
        exec("insert into Member (M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_State, zdsj)"
             " values ('M1', '张三', :v0, 50, 200, :v1, 0, :v2)",
             {type, consume, autoGrade});
    }

    // Saves counter sale `id` for member M1 (empty: no member) with the amount received `paid`.
    void save(const QString& id, const QString& paid, const QString& memberId = "M1", const QString& card = "0",
              int earned = 0, int spent = 0, const QString& pending = QString(), const QString& returned = QString())
    {
        QStringList marks;
        // p_SavePOSCK is called with 30 positional arguments, so the value list below must keep
        // its length and order; a value added or dropped shifts the meaning of those behind it.
        for (int i = 0; i < 30; ++i) marks << QStringLiteral(":v%1").arg(i);
        exec("select p_SavePOSCK(" + marks.join(", ") + ")",
             {id, "2024-05-06 10:11:12", memberId, QStringLiteral("张三"), QStringLiteral("主仓"), "",
              paid, paid, "0", "", "", 1, QStringLiteral("现金"), paid, "", "", "0", paid, card, "0", "0",
              "admin", "0", "", returned, earned, "12.5", "3", spent, pending});
    }
};

// consume is the member's total before the sale and paid is added to it; the grade is picked from
// the new total.
struct GradeCase {
    const char* name;
    const char* type;
    const char* consume;
    int autoGrade;
    const char* paid;
    const char* expected;
};

// 900 + 150 = 1050 and 900 + 100 = 1000 both give 银卡, so a total equal to the shared bound belongs
// to the higher grade. 900 + 4200 = 5100 goes straight to 金卡, and 150010 fits no range, so the
// grade stays. A total of 0 touches the bounds of both 无档 and 普通, and 普通 has to win.
TEST_F(CounterSale, MemberWhoseSpendingReachesAGradeGetsIt)
{
    const QList<GradeCase> cases = {
        {"crossing into the next grade", "普通", "900", 1, "150", "银卡"},
        {"reaching the lower bound exactly", "普通", "900", 1, "100", "银卡"},
        {"jumping a grade", "普通", "900", 1, "4200", "金卡"},
        {"staying inside the grade", "普通", "100", 1, "50", "普通"},
        {"a grade without a range is never chosen", "普通", "0", 1, "0", "普通"},
        {"automatic grade change off", "普通", "900", 0, "150", "普通"},
        {"beyond every range keeps the grade", "金卡", "150000", 1, "10", "金卡"},
    };
    int n = 0;
    for (const GradeCase& c : cases) {
        SCOPED_TRACE(c.name);
        member(QString::fromUtf8(c.type), c.consume, c.autoGrade);
        save(QStringLiteral("LS%1").arg(++n), c.paid);
        EXPECT_EQ(scalar("select M_Type from Member where M_ID = 'M1'").toString(), QString::fromUtf8(c.expected));
    }
}

// T_Table_POS and TempSheet each hold a row that belongs to this sale and one that does not, so
// the checks show both that the save clears its own rows and that it leaves the others.
TEST_F(CounterSale, SaveWritesTheSaleAndTheMemberAndClearsWhatItReplaces)
{
    member("普通", "100", 1);
    exec("insert into T_Table_POS (id, P_ID, sl, dj, dzl) values ('LS7', 'A1', 2, 30, 1), ('LS8', 'A1', 1, 30, 1)");
    // The sale's cost is summed from these ledger rows, quantity times cost, so they have to be
    // there before the save.
    addMovement("LS7", 4, "A1", "主仓", "2024-05-06 10:11:12", "2", "30", "12.25");
    addMovement("LS7", 4, "A1", "主仓", "2024-05-06 10:11:12", "1", "30", "11");
    exec("insert into TempSheet (id, Zt, SaveZT, P_ID, sl) values ('T-1', 4, 0, 'A1', 2), ('T-2', 4, 0, 'A1', 1)");
    exec("insert into PJ_CK (id, Date_Time, C_id, dj_zt, th_zt) values ('LS1', '2024-05-01 09:00:00', 'M1', 1, 0)");

    // 25 is paid from the member's balance, 6 points are earned and 2 spent; T-1 is the pending
    // sheet to remove and LS1 the earlier sale to mark as returned.
    save("LS7", "60", "M1", "25", 6, 2, "T-1", "LS1");

    auto m = open("select * from Member where M_ID = 'M1'");
    EXPECT_EQ(m->FieldByName("M_Integral").AsCurrency(), M("54"));    // 50 + 6 - 2
    EXPECT_EQ(m->FieldByName("M_Money").AsCurrency(), M("175"));     // 200 - 25
    EXPECT_EQ(m->FieldByName("M_Consume").AsCurrency(), M("160"));
    EXPECT_EQ(m->FieldByName("End_Rq").AsString(), "2024-05-06 10:11:12");

    auto k = open("select * from PJ_CK where id = 'LS7'");
    ASSERT_EQ(k->RecordCount(), 1);
    EXPECT_EQ(k->FieldByName("jf").AsInteger(), 6);
    EXPECT_EQ(k->FieldByName("XF_JF").AsCurrency(), M("2"));
    EXPECT_EQ(k->FieldByName("FK_Ybk").AsCurrency(), M("12.5"));
    EXPECT_EQ(k->FieldByName("FK_JF").AsCurrency(), M("3"));
    EXPECT_EQ(k->FieldByName("FK_czk").AsCurrency(), M("25"));
    EXPECT_EQ(k->FieldByName("YS_je").AsCurrency(), M("60"));
    EXPECT_EQ(k->FieldByName("XS_CB").AsCurrency(), M("35.5"));      // 2 x 12.25 + 1 x 11
    EXPECT_EQ(k->FieldByName("dj_zt").AsInteger(), 1);

    EXPECT_EQ(scalar("select th_zt from PJ_CK where id = 'LS1'").toInt(), 1);
    EXPECT_EQ(column("select id from TempSheet order by id", {}, "id"), QStringList({"T-2"}));
    EXPECT_EQ(column("select id from T_Table_POS", {}, "id"), QStringList({"LS8"}));
    // a counter sale moves no customer balance and writes no allocation row
    EXPECT_EQ(scalar("select C_Money from CustomerBasic where C_ID = 'M1'").toString(), "0.0000");
    EXPECT_EQ(scalar("select count(*) from KhFk").toInt(), 0);

    // a sale without a member touches no member
    save("LS9", "10", "");
    EXPECT_EQ(scalar("select M_Consume from Member where M_ID = 'M1'").toString(), "160.0000");
    // LS9 has no ledger rows, and its cost must still be stored as 0 and not as null.
    EXPECT_EQ(scalar("select XS_CB from PJ_CK where id = 'LS9'").toString(), "0.0000");
}

// The second save would raise spending from 950 to 1450, add 9 points and move the member to 银卡;
// comparing all three in one text shows that none of it survived the failed insert.
TEST_F(CounterSale, ASaveThatFailsChangesNothing)
{
    member("普通", "900", 1);
    save("LS1", "50");
    const QVariant before = scalar("select M_Consume::text || '/' || M_Integral::text || '/' || M_Type from Member");
    // the same number again: the insert fails and the member stays as it was
    TMyADOQuery q;
    q.SQL.Add("select p_SavePOSCK('LS1', '2024-05-06 11:00:00', 'M1', '张三', '主仓', '', 500, 500, 0, '', '', 1,"
              " '现金', 500, '', '', 0, 500, 0, 0, 0, 'admin', 0, '', '', 9, 0, 0, 0, '')");
    EXPECT_THROW(q.ExecSQL(), EDatabaseError);
    EXPECT_EQ(scalar("select M_Consume::text || '/' || M_Integral::text || '/' || M_Type from Member"), before);
    EXPECT_EQ(scalar("select count(*) from PJ_CK").toInt(), 1);
}

// ------------------------------------------------------------------ member and goods lookups

TEST_F(CounterSale, MemberLookupFindsOnlyUsableMembersWithTheirGrade)
{
    member("银卡", "1200", 1);
    exec("insert into Member (M_ID, M_Name, M_Type, M_State) values ('M2', '李四', '普通', 1)");
    auto q = open("select * from p_OpenMember('M1')");
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("M_Name").AsString(), QStringLiteral("张三"));
    EXPECT_EQ(q->FieldByName("dzl").AsCurrency(), M("0.95"));
    EXPECT_EQ(q->FieldByName("M_T_Jf").AsCurrency(), M("10"));
    EXPECT_EQ(q->FieldByName("M_Consume").AsCurrency(), M("1200"));
    EXPECT_EQ(q->FieldByName("zdsj").AsInteger(), 1);
    EXPECT_EQ(open("select * from p_OpenMember('M2')")->RecordCount(), 0);   // disabled
    EXPECT_EQ(open("select * from p_OpenMember('m1')")->RecordCount(), 0);   // numbers match exactly
    // The doubled quotes make this one text value, M1' or '1'='1, which is compared as a member
    // number and so matches nobody.
    EXPECT_EQ(open("select * from p_OpenMember('M1'' or ''1''=''1')")->RecordCount(), 0);
}

// B1 is kept by batch, so it appears once per open lot with the lot's remaining quantity; C1
// appears once with Auto_ID 0, no batch and its stock of 9. A1 from SetUp has no stock row and
// does not appear.
TEST_F(CounterSale, CounterGoodsLookupListsStockRowsAndOpenLotsOldestFirst)
{
    addGoods("B1", "头孢克肟", "TBKW", "6901111");
    addGoods("C1", "纱布", "SB", "6902222");
    exec("update PartBasic set PH_YN = 1 where P_ID = 'B1'");
    exec("update PartBasic set P_Tm1 = 'X-6902222' where P_ID = 'C1'");
    addStock("主仓", "B1", "7", "3");
    addStock("主仓", "C1", "9", "1");
    // An open lot here is a row of kind 2 or 10 in the warehouse asked for with something
    // remaining; RK2, RK4 and CK1 each miss one of these conditions.
    const int lotA = addMovement("RK1", 2, "B1", "主仓", "2024-01-01 09:00:00", "5", "3", "3", "4", "", "1", "PH-A");
    addMovement("RK2", 2, "B1", "主仓", "2024-01-02 09:00:00", "5", "3", "3", "0", "", "1", "PH-B");    // used up
    const int lotC = addMovement("RK3", 10, "B1", "主仓", "2024-01-03 09:00:00", "3", "3", "3", "3", "", "1", "PH-C");
    addMovement("RK4", 2, "B1", "分店", "2024-01-03 09:00:00", "5", "3", "3", "5", "", "1", "PH-D");    // elsewhere
    addMovement("CK1", 4, "B1", "主仓", "2024-01-04 09:00:00", "1", "9", "3", "1");                    // not a lot

    auto q = open("select * from p_POSOpenSp('', 0, '主仓')");
    QStringList rows;
    for (q->First(); !q->Eof(); q->Next())
        rows << q->FieldByName("P_ID").AsString() + "/" + q->FieldByName("Auto_ID").AsString() + "/"
                    + q->FieldByName("ph").AsString() + "/" + q->FieldByName("Part_SL").AsCurrency().ToString(0);
    EXPECT_EQ(rows, QStringList({"C1/0//9", QStringLiteral("B1/%1/PH-A/4").arg(lotA),
                                 QStringLiteral("B1/%1/PH-C/3").arg(lotC)}));

    // exact matching by code or either barcode
    EXPECT_EQ(column("select * from p_POSOpenSp('6902222', 1, '主仓')", {}, "P_ID"), QStringList({"C1"}));
    EXPECT_EQ(column("select * from p_POSOpenSp('X-6902222', 1, '主仓')", {}, "P_ID"), QStringList({"C1"}));
    EXPECT_EQ(column("select * from p_POSOpenSp('B1', 1, '主仓')", {}, "P_ID"), QStringList({"B1", "B1"}));
    // Part of a barcode, or a code in the other letter case, finds nothing here, whereas the
    // contains-matching below ignores case.
    EXPECT_EQ(open("select * from p_POSOpenSp('690222', 1, '主仓')")->RecordCount(), 0);
    EXPECT_EQ(open("select * from p_POSOpenSp('c1', 1, '主仓')")->RecordCount(), 0);
    // contains-matching, also on the second barcode
    EXPECT_EQ(column("select * from p_POSOpenSp('x-69', 0, '主仓')", {}, "P_ID"), QStringList({"C1"}));
}

// p_POSMemberSp gets a sale and the member's discount, and gives each line either the member price
// with dzl 1 or the retail price with the discount, not both: R1 at 18 is not reduced further, R2
// and R3 become 20 with 0.9.
TEST_F(CounterSale, MemberRepricingUsesTheMemberPriceOnlyWhereOneIsSet)
{
    struct Row { const char* goods; const char* retail; const char* memberPrice; const char* dj; const char* dzl; };
    const QList<Row> rows = {
        {"R1", "20", "18", "18", "1"},      // own member price
        {"R2", "20", "20", "20", "0.9"},    // member price equals retail: member discount
        {"R3", "20", "0", "20", "0.9"},     // no member price: never sold at 0
    };
    for (const Row& r : rows) {
        addGoods(r.goods, r.goods);
        exec("update PartBasic set P_RetailPrice = :v0, P_Member_Price = :v1 where P_ID = :v2",
             {r.retail, r.memberPrice, r.goods});
        // The staged price of 99 equals none of the expected ones, so a line left untouched by the
        // repricing is noticed.
        exec("insert into T_Table_POS (id, P_ID, sl, dj, dzl) values ('LS5', :v0, 1, 99, 1)", {r.goods});
    }
    // The same goods in another sale must keep 99 when LS5 is repriced.
    exec("insert into T_Table_POS (id, P_ID, sl, dj, dzl) values ('LS6', 'R1', 1, 99, 1)");
    exec("select p_POSMemberSp('LS5', 0.9)");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.goods);
        auto q = open("select dj, dzl from T_Table_POS where id = 'LS5' and P_ID = :v0", {r.goods});
        EXPECT_EQ(q->FieldByName("dj").AsCurrency(), M(r.dj));
        EXPECT_EQ(q->FieldByName("dzl").AsCurrency(), M(r.dzl));
    }
    EXPECT_EQ(scalar("select dj from T_Table_POS where id = 'LS6'").toString(), "99.0000");
}

} // namespace
