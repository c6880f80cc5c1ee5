// The sheet of a document window without the window: the amount rules, numbers that two windows
// never share, the date change that moves the lines in one go, line edits, parking and taking a
// parked sheet or an order over.

#include "core/docs/DocumentNumbers.h"
#include "core/docs/DocumentSheet.h"
#include "core/db/TRmoHelper.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/Money.h"

#include <gtest/gtest.h>

namespace {

using yytest::M;

// ---- Amount rules ------------------------------------------------------------------------------

// Each case: a party balance (negative = prepayment), then steps, then the five amounts.
TEST(AmountRules, RulesR1ToR3WithTheDeduction)
{
    // The operations stand for what a user does in the window. Their order matters, because
    // several of them recompute amounts that an earlier one has set.
    enum Op { Due, Paid, Discount, Tick, Untick, Balance, NoParty };
    // The value stays empty for operations that take no amount, and it is not read for them.
    struct Step {
        Op op;
        const char* value;
    };
    // Holds the amounts expected after the last step only; what the steps in between give is not
    // checked.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char *due, *paid, *discount, *owed, *deduction;
        bool on;
    };
    // Example for R1: a balance of -30 is a prepayment of 30. A due amount of 100 then gives a
    // deduction of 30, paid 0 and owed 70. With a prepayment of 300 the deduction stops at the 100
    // due and nothing is owed.
    const std::vector<Case> cases = {
        {"R1 without a party: paid follows the due", {{Due, "100"}}, "100", "100", "0", "0", "0", false},
        {"R1 with a debt: no deduction", {{Balance, "50"}, {Due, "100"}}, "100", "100", "0", "0", "0", false},
        {"R1 with a prepayment smaller than the due", {{Balance, "-30"}, {Due, "100"}}, "100", "0", "0", "70", "30",
         true},
        {"R1 with a prepayment larger than the due", {{Balance, "-300"}, {Due, "100"}}, "100", "0", "0", "0", "100",
         true},
        {"R1 again after more lines", {{Balance, "-300"}, {Due, "100"}, {Due, "250"}}, "250", "0", "0", "0", "250",
         true},
        {"R2 ticked, prepayment below the due", {{Due, "100"}, {Balance, "-30"}, {Untick, ""}, {Tick, ""}}, "100",
         "70", "0", "0", "30", true},
        {"R2 ticked, prepayment above due - discount",
         {{Due, "100"}, {Discount, "10"}, {Balance, "-300"}, {Untick, ""}, {Tick, ""}}, "100", "0", "10", "0", "90",
         true},
        {"R2 unticked: the money pays all", {{Balance, "-30"}, {Due, "100"}, {Discount, "5"}, {Untick, ""}}, "100",
         "95", "5", "0", "0", false},
        {"R3 paid typed with the deduction on", {{Balance, "-30"}, {Due, "100"}, {Paid, "50"}}, "100", "50", "0", "20",
         "30", true},
        {"R3 paid covers more than the prepayment leaves", {{Balance, "-30"}, {Due, "100"}, {Paid, "90"}}, "100",
         "90", "0", "0", "10", true},
        {"R3 a discount after the paid amount makes the owed negative", {{Due, "100"}, {Discount, "10"}}, "100",
         "100", "10", "-10", "0", false},
        {"R3 the paid lowered after the discount", {{Due, "100"}, {Discount, "10"}, {Paid, "90"}}, "100", "90", "10",
         "0", "0", false},
        {"the party goes: no deduction, owed recomputed", {{Balance, "-30"}, {Due, "100"}, {NoParty, ""}}, "100", "0",
         "0", "100", "0", false},
        {"a supplier with a debt after one with a prepayment", {{Balance, "-30"}, {Due, "100"}, {Balance, "20"}},
         "100", "0", "0", "100", "0", false},
        {"R1 with a discount and the deduction", {{Balance, "-30"}, {Discount, "10"}, {Due, "100"}}, "100", "0", "10",
         "60", "30", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New rules for each case, so no party balance or tick is carried over from the case
        // before.
        docs::AmountRules r;
        for (const Step& s : c.steps) {
            switch (s.op) {
            // A new due amount starts the split afresh. Without a prepayment, paid follows the
            // due. With one, paid is 0 and the deduction is the smaller of the prepayment and the
            // due less discount: due 100, discount 10 and prepayment 30 leave 60 owed.
            case Due: r.SetDue(M(s.value)); break;
            // With the deduction on, a typed paid amount comes first and the prepayment covers
            // only what is left. For a due of 100 and a prepayment of 30, paying 50 gives
            // deduction 30 and owed 20; paying 90 shrinks the deduction to 10.
            case Paid: r.SetPaid(M(s.value)); break;
            // Without a deduction, a discount leaves the paid amount alone and changes the owed
            // one: 100 paid on 100 with a discount of 10 gives -10, until the paid amount is
            // lowered to 90.
            case Discount: r.SetDiscount(M(s.value)); break;
            // Ticking lets money pay what the prepayment does not cover, so nothing stays owed:
            // 100 due less 30 gives 70 paid. A prepayment of 300 against 100 due and a discount of
            // 10 is used only up to 90.
            case Tick: r.SetDeductionTicked(true); break;
            // Unticking puts the whole sum less discount on the paid amount: 100 - 5 = 95.
            case Untick: r.SetDeductionTicked(false); break;
            // A party with a debt switches the deduction off again. When the balance goes from -30
            // to 20, paid stays 0 and the full 100 becomes owed.
            case Balance: r.SetPartyBalance(M(s.value)); break;
            // Without a party there is no prepayment to use: the 30 deducted goes back to the 70
            // owed, which makes 100.
            case NoParty: r.ClearParty(); break;
            }
        }
        const docs::SheetAmounts& v = r.Values();
        EXPECT_EQ(v.due, M(c.due));
        EXPECT_EQ(v.paid, M(c.paid));
        EXPECT_EQ(v.discount, M(c.discount));
        EXPECT_EQ(v.owed, M(c.owed));
        EXPECT_EQ(v.deduction, M(c.deduction));
        EXPECT_EQ(v.DeductionOn(), c.on);
        // Whatever the path, the sheet adds up.
        if (v.DeductionOn()) {
            // With 50 paid on a due of 100 and a prepayment of 30 this reads 100 = 50 + 0 + 20 +
            // 30.
            EXPECT_EQ(v.due, v.paid + v.discount + v.owed + v.deduction);
        }
    }
}

// ---- The sheet against the database ----------------------------------------------------------

class Sheet : public yytest::DbTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the inserts below need its database.
        DbTest::SetUp();
        // Both goods have PH_YN 0, that is, no batch management. The one bound value serves as ID
        // and as name.
        for (const char* g : {"G1", "G2"})
            exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, PH_YN, P_Useful_Life, Kc_SP, P_StopUse)"
                                " values (:v0, :v0, '盒', 0, 0, 0, 0)"),
                 {QString::fromLatin1(g)});
    }
    // The kinds come back in the tables: a parked sheet is stored in TempSheet with Zt 2, and the
    // order that such a sheet takes over has Zt 22.
    static docs::SheetKind Receipt()
    {
        docs::SheetKind k;
        k.prefix = QStringLiteral("RK");
        k.numberKind = 2;
        k.sheetKind = 2;
        k.orderKind = 22;
        return k;
    }
    // Every line gets an expiry date and a batch, so that a later edit can be seen to keep or
    // replace them.
    static docs::DocLine Line(const char* pId, const char* sl, const char* dj)
    {
        docs::DocLine l;
        l.P_ID = QString::fromLatin1(pId);
        l.sl = M(sl);
        l.dj = M(dj);
        l.Useful_Life = QStringLiteral("2027-01-31");
        l.ph = QStringLiteral("P1");
        return l;
    }
    // Counts straight in the table and not through a sheet, so a test can also look at a number
    // that its sheet has already given up.
    int lines(const QString& id) { return scalar(QStringLiteral("select count(*) from T_Table where id = :v0"), {id}).toInt(); }
    // A fixed day lets the tests spell out the expected numbers in full.
    const QDate day{2026, 3, 14};
};

TEST_F(Sheet, TwoWindowsGetDifferentNumbersAndTheirOwnLines)
{
    docs::DocumentSheet a(Receipt(), QStringLiteral("张三"), QStringLiteral("03"));
    docs::DocumentSheet b(Receipt(), QStringLiteral("张三"), QStringLiteral("03"));
    // The number is drawn at the start and not at saving. The second window of the same operator
    // therefore gets 0002 although the first has stored nothing yet.
    a.Start(day);
    b.Start(day);
    EXPECT_EQ(a.Number(), QStringLiteral("RK2026031403-0001"));
    EXPECT_EQ(b.Number(), QStringLiteral("RK2026031403-0002"));
    a.AddLine(Line("G1", "2", "3"));
    EXPECT_EQ(lines(a.Number()), 1);
    EXPECT_EQ(lines(b.Number()), 0);
    // The total is quantity times price at the rate 1: 2 x 3 = 6.
    EXPECT_EQ(a.LineTotal(), M("6"));
}

TEST_F(Sheet, ADateChangeRenumbersAndMovesTheLinesOrChangesNothing)
{
    docs::DocumentSheet s(Receipt(), QStringLiteral("张三"), QStringLiteral("03"));
    s.Start(day);
    s.AddLine(Line("G1", "2", "3"));
    s.AddLine(Line("G2", "1", "4"));
    const QString old = s.Number();

    // Each day has its own counter, so the day before gives 0001 again.
    s.ChangeDate(day.addDays(-1));
    EXPECT_EQ(s.Number(), QStringLiteral("RK2026031303-0001"));
    EXPECT_EQ(s.Date(), day.addDays(-1));
    EXPECT_EQ(lines(old), 0);
    // The staged lines are keyed by the document number. Had they stayed under the old one, the
    // sheet would have lost them.
    EXPECT_EQ(lines(s.Number()), 2);

    // A failure after the new number was drawn: the number, the date, the lines and the counter
    // stay as they were.
    docs::SheetKind failing = Receipt();
    // A real number is drawn first, which moves the counter, and only then is the overlong one
    // returned. The failure thus comes when the line is moved, with the counter already changed.
    failing.numbering = [](const QDate& d) {
        DailyDocumentNumber(QStringLiteral("RK"), d, 2, QStringLiteral("张三"), QStringLiteral("03"));
        return QString(120, QLatin1Char('9')); // longer than a staged line's number may be
    };
    // A sheet on a number of its own whose change of date fails.
    exec(QStringLiteral("insert into T_Table (id, P_ID, sl, dj) values ('X1', 'G1', 1, 1)"));
    docs::SheetKind fixed = failing;
    int calls = 0;
    // The first call serves Start and gives the number X1, under which a line is already waiting.
    // Later calls go to the failing numbering. Both lambdas refer to locals of the test, so those
    // must outlive the sheet g.
    fixed.numbering = [&](const QDate& d) {
        if (calls++ == 0) return QStringLiteral("X1");
        return failing.numbering(d);
    };
    docs::DocumentSheet g(fixed, QStringLiteral("张三"), QStringLiteral("03"));
    g.Start(day);
    // The staged line is what makes the change fail, since it cannot take the long number; a sheet
    // without lines has nothing to move.
    EXPECT_THROW(g.ChangeDate(day.addDays(1)), EDatabaseError);
    EXPECT_EQ(g.Number(), QStringLiteral("X1"));
    EXPECT_EQ(g.Date(), day);
    EXPECT_EQ(lines(QStringLiteral("X1")), 1);
    // The failed change must also close its transaction, or the calls that follow would run inside
    // it.
    EXPECT_FALSE(RmoHelper->InTransaction());
    // The counter was rolled back together with the lines, so the first number of 15 March is
    // still free.
    EXPECT_EQ(DailyDocumentNumber(QStringLiteral("RK"), day.addDays(1), 2, QStringLiteral("张三"), QStringLiteral("03")),
              QStringLiteral("RK2026031503-0001"))
        << "the number drawn in the failed change is given again";

    // Without lines only the number changes.
    docs::DocumentSheet e(Receipt(), QStringLiteral("李四"), QStringLiteral("04"));
    e.Start(day);
    e.ChangeDate(day.addDays(2));
    EXPECT_EQ(e.Number(), QStringLiteral("RK2026031604-0001"));
}

TEST_F(Sheet, LineEditsKeepTheQuantityAboveZeroAndTheLotDataOfPlainGoods)
{
    docs::DocumentSheet s(Receipt(), QStringLiteral("张三"), QStringLiteral("03"));
    s.Start(day);
    s.AddLine(Line("G1", "2", "3"));
    const int id = scalar(QStringLiteral("select Auto_ID from T_Table where id = :v0"), {s.Number()}).toInt();

    // Goods without batch management: the dialog leaves expiry and batch alone.
    docs::LineChange c{M("3.5"), M("4"), QStringLiteral("改"), std::nullopt, std::nullopt};
    // The change carries price 3.5 and quantity 4, in this order. An unset optional leaves its
    // column alone, whereas an empty string would be a value to write.
    s.ChangeLine(id, c);
    auto row = open(QStringLiteral("select dj, sl, bz, Useful_Life, ph from T_Table where Auto_ID = :v0"), {id});
    EXPECT_EQ(row->FieldByName("sl").AsCurrency(), M("4"));
    EXPECT_EQ(row->FieldByName("Useful_Life").AsString(), QStringLiteral("2027-01-31"));
    EXPECT_EQ(row->FieldByName("ph").AsString(), QStringLiteral("P1"));
    // Batch goods: both written.
    c.usefulLife = QStringLiteral("2028-02-29");
    c.ph = QStringLiteral("P2");
    // With both optionals set, the same call now replaces the expiry date and the batch.
    s.ChangeLine(id, c);
    row = open(QStringLiteral("select Useful_Life, ph from T_Table where Auto_ID = :v0"), {id});
    EXPECT_EQ(row->FieldByName("ph").AsString(), QStringLiteral("P2"));

    // A quantity of 0, below 0 or empty is refused, by the dialog's path and by the grid's.
    for (const char* bad : {"0", "-1", ""}) {
        SCOPED_TRACE(bad);
        c.sl = M(bad);
        EXPECT_THROW(s.ChangeLine(id, c), EDatabaseError);
        // The grid passes text and the dialog an amount, so the rule has to hold on each path;
        // adding a line is the third.
        EXPECT_THROW(s.SetLineValue(id, docs::LineField::Quantity, QString::fromLatin1(bad)), EDatabaseError);
        EXPECT_THROW(s.AddLine(Line("G2", bad, "1")), EDatabaseError);
    }
    // After all the refusals the line still has the quantity of the last valid change.
    EXPECT_EQ(scalar(QStringLiteral("select sl from T_Table where Auto_ID = :v0"), {id}).toString(), QStringLiteral("4.0000"));
    // An empty price is different from an empty quantity: it is accepted and stored as 0.
    s.SetLineValue(id, docs::LineField::Price, QString());
    EXPECT_EQ(scalar(QStringLiteral("select dj from T_Table where Auto_ID = :v0"), {id}).toString(), QStringLiteral("0.0000"));

    // Another window's line is out of reach of this sheet.
    exec(QStringLiteral("insert into T_Table (id, P_ID, sl, dj) values ('OTHER', 'G1', 1, 1)"));
    const int other = scalar(QStringLiteral("select Auto_ID from T_Table where id = 'OTHER'")).toInt();
    // Deleting needs the line to belong to this sheet's number. The ID of a line from elsewhere
    // removes nothing and raises no error.
    s.DeleteLine(other);
    EXPECT_EQ(lines(QStringLiteral("OTHER")), 1);
    s.DeleteLine(id);
    EXPECT_EQ(s.LineCount(), 0);
}

// The whole-sheet discount replaces every line's own rate of this sheet only; a rate outside 0..1
// changes nothing.
TEST_F(Sheet, TheWholeSheetDiscountReplacesTheRatesOfItsOwnLines)
{
    docs::DocumentSheet s(Receipt(), QStringLiteral("张三"), QStringLiteral("03"));
    s.Start(day);
    docs::DocLine a = Line("G1", "2", "10");
    // The first line has a rate of its own and the second the default of 1, so a replacement can
    // be told from a multiplication.
    a.dzl = M("0.5");
    s.AddLine(a);
    s.AddLine(Line("G2", "1", "4"));
    exec(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, dzl) values ('OTHER', 'G1', 1, 1, 0.7)"));
    // Reads the rates as stored text, in the order the lines were added, so the four decimals are
    // compared too.
    auto rates = [&](const QString& id) {
        QStringList out;
        auto q = open(QStringLiteral("select dzl from T_Table where id = :v0 order by Auto_ID"), {id});
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName("dzl").AsString();
        return out;
    };
    s.SetAllDiscounts(M("0.9"));
    EXPECT_EQ(rates(s.Number()), (QStringList{"0.9000", "0.9000"}));
    // (2 x 10 + 1 x 4) x 0.9 = 21.6. Had the old rate of 0.5 been multiplied in, the first line
    // would count only 9.
    EXPECT_EQ(s.LineTotal(), M("21.6"));
    for (const char* bad : {"1.001", "-0.001"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(s.SetAllDiscounts(M(bad)), EDatabaseError);
        // A refused rate must not reach even one line, so both are checked after each attempt.
        EXPECT_EQ(rates(s.Number()), (QStringList{"0.9000", "0.9000"}));
    }
    EXPECT_EQ(docs::WholeSheetRateRefusal(M("1.001")), QStringLiteral("折扣率不能大于1！"));
    // The upper bound itself is allowed: a rate of 1 means no discount, and an empty text means no
    // refusal.
    EXPECT_EQ(docs::WholeSheetRateRefusal(M("1")), QString());
    s.SetAllDiscounts(M("1"));
    EXPECT_EQ(s.LineTotal(), M("24"));
    // The line under the other number keeps its 0.7 through all the changes.
    EXPECT_EQ(rates(QStringLiteral("OTHER")), QStringList{"0.7000"});

    // One cell of one line; the lot chosen in a line dialog goes with the line.
    const int id = scalar(QStringLiteral("select min(Auto_ID) from T_Table where id = :v0"), {s.Number()}).toInt();
    // The lowest Auto_ID is the line staged first, the G1 line.
    s.SetLineValue(id, docs::LineField::Discount, QStringLiteral("0.8"));
    EXPECT_EQ(rates(s.Number()), (QStringList{"0.8000", "1.0000"}));
    docs::LineChange c{M("10"), M("2"), QString(), std::nullopt, std::nullopt};
    // The lot chosen in the dialog is stored in t_id and its date in SC_Date.
    c.lotId = 77;
    c.scDate = QStringLiteral("2026-01-01");
    s.ChangeLine(id, c);
    auto row = open(QStringLiteral("select t_id, SC_Date, dzl from T_Table where Auto_ID = :v0"), {id});
    EXPECT_EQ(row->FieldByName("t_id").AsInteger(), 77);
    EXPECT_EQ(row->FieldByName("SC_Date").AsString(), QStringLiteral("2026-01-01"));
    EXPECT_EQ(row->FieldByName("dzl").AsString(), QStringLiteral("0.8000")) << "the dialog keeps the rate";
}

TEST_F(Sheet, ParkingKeepsTheNumberAndTheParkedSheetComesBack)
{
    docs::DocumentSheet s(Receipt(), QStringLiteral("张三"), QStringLiteral("03"));
    s.Start(day);
    s.AddLine(Line("G1", "2", "3"));
    s.AddLine(Line("G2", "5", "1"));
    docs::SheetHeader h{QStringLiteral("S1"), QStringLiteral("供货商甲"), QStringLiteral("总仓"), QStringLiteral("王五"),
                        QStringLiteral("现金"), QStringLiteral("FP1"), QStringLiteral("单据备注")};
    const QString number = s.Number();
    // The pending number comes from the time passed in, so the test does not depend on the clock.
    const QString parked = s.Park(h, QDateTime(day, QTime(9, 30, 0)));
    EXPECT_EQ(parked, QStringLiteral("T-20260314093000"));
    // Each line becomes a row of its own, and the header is repeated on both.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TempSheet where id = :v0 and Zt = 2 and SaveZT = 0"
                                    " and W_Name = '总仓' and Provide_id = 'S1' and dj_bz = '单据备注'"),
                     {parked})
                  .toInt(),
              2);
    // The second argument says whether the number was used up by posting. With false and the same
    // day, the sheet keeps its number.
    s.NextSheet(day, false);
    EXPECT_EQ(s.Number(), number) << "a parked sheet does not use its number up";
    EXPECT_EQ(s.LineCount(), 0);

    // Taken over in part: one line unticked, the other lowered; the copy is bounded.
    docs::PrepareTakeOver(QStringLiteral("张三"), parked, docs::TakeOverSource::PendingSheet);
    // The take-over works on a copy per operator, so choosing lines and quantities does not change
    // the parked sheet itself.
    auto copy = open(QStringLiteral("select Auto_ID, P_ID from T_OpenTempSP where U_Name = '张三' order by Auto_ID"));
    ASSERT_EQ(copy->RecordCount(), 2);
    const int l1 = copy->FieldByName("Auto_ID").AsInteger();
    copy->Next();
    const int l2 = copy->FieldByName("Auto_ID").AsInteger();
    // The second line was parked with 5, so 6 is more than there is to take, and a negative
    // quantity is refused as well.
    EXPECT_THROW(docs::SetTakeOverQuantity(l2, M("6")), EDatabaseError);
    EXPECT_THROW(docs::SetTakeOverQuantity(l2, M("-1")), EDatabaseError);
    docs::SetTakeOverQuantity(l2, M("3"));
    docs::TickTakeOverLine(l1, false);
    // Only ticked lines are staged, with the lowered quantity: G1 stays out and G2 arrives with 3
    // of its 5.
    s.TakeOverSheet(parked);
    // The sheet remembers where its lines came from; parking again depends on it.
    EXPECT_EQ(s.TempId(), parked);
    auto staged = open(QStringLiteral("select P_ID, sl from T_Table where id = :v0"), {s.Number()});
    ASSERT_EQ(staged->RecordCount(), 1);
    EXPECT_EQ(staged->FieldByName("P_ID").AsString(), QStringLiteral("G2"));
    EXPECT_EQ(staged->FieldByName("sl").AsCurrency(), M("3"));

    // Parked again: the same pending sheet is replaced.
    EXPECT_EQ(s.Park(h, QDateTime(day, QTime(10, 0, 0))), parked);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TempSheet where id = :v0"), {parked}).toInt(), 1);

    // The lines running out forget the sheet.
    s.SetTempId(parked);
    // With no lines left there is nothing that belongs to the parked sheet, so a later parking
    // must not replace it.
    s.LinesChanged(0);
    EXPECT_TRUE(s.TempId().isEmpty());

    // A posted number is used up: the next sheet gets a new one; so does another day.
    s.NextSheet(day, true);
    EXPECT_NE(s.Number(), number);
    const QString kept = s.Number();
    // The number contains the day, so a new day needs a new number even though this one was not
    // posted.
    s.NextSheet(day.addDays(1), false);
    EXPECT_NE(s.Number(), kept);
}

TEST_F(Sheet, AnOrderTakenOverAndParkedKeepsItsRest)
{
    // The order is two rows under one number, with 10 of G1 and 4 of G2. Its Zt of 22 is the
    // orderKind of Receipt().
    exec(QStringLiteral("insert into TempSheet (id, Zt, SaveZT, P_ID, sl, dj, dzl, W_Name, Provide_id, Provide_Name,"
                        " Date_Time, YFJE) values ('CD1', 22, 0, 'G1', 10, 2, 1, '总仓', 'S1', '甲', '2026-03-10', 5),"
                        " ('CD1', 22, 0, 'G2', 4, 3, 1, '总仓', 'S1', '甲', '2026-03-10', 5)"));
    docs::DocumentSheet s(Receipt(), QStringLiteral("张三"), QStringLiteral("03"));
    s.Start(day);
    docs::PrepareTakeOver(QStringLiteral("张三"), QStringLiteral("CD1"), docs::TakeOverSource::Order);
    const int g1 = scalar(QStringLiteral("select Auto_ID from T_OpenTempSP where P_ID = 'G1'")).toInt();
    // Takes 6 of the 10 ordered, while G2 is left at its full quantity.
    docs::SetTakeOverQuantity(g1, M("6"));
    s.TakeOverOrder(QStringLiteral("CD1"));
    EXPECT_EQ(s.OrderId(), QStringLiteral("CD1"));
    // Neither line was ticked by hand, so the lines of a fresh copy are ticked from the start.
    EXPECT_EQ(s.LineCount(), 2);

    // Parking a sheet made from an order writes the rest back to the order: 10 - 6 = 4 for G1 and
    // 4 - 4 = 0 for G2.
    s.Park(docs::SheetHeader{QStringLiteral("S1"), QStringLiteral("甲"), QStringLiteral("总仓")},
           QDateTime(day, QTime(11, 0, 0)));
    auto order = open(QStringLiteral("select P_ID, sl, SaveZT from TempSheet where id = 'CD1' order by P_ID"));
    ASSERT_EQ(order->RecordCount(), 2);
    EXPECT_EQ(order->FieldByName("sl").AsCurrency(), M("4"));
    EXPECT_EQ(order->FieldByName("SaveZT").AsInteger(), 0) << "the order stays open with its rest";
    order->Next();
    // A line taken in full stays in the order with the quantity 0 and is not deleted.
    EXPECT_EQ(order->FieldByName("sl").AsCurrency(), M("0"));
}

} // namespace
