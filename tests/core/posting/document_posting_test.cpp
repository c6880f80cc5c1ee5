// The posting skeleton: base units of a line, and the order and all-or-nothing of its steps as a
// posting without a header or log row (the kind the stock sheets are) sees them.

#include "core/docs/DocumentPosting.h"
#include "core/docs/Documents.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/Money.h"

#include <gtest/gtest.h>

namespace {

using yytest::C;

// Each case converts one line and compares its quantity, price and cost with exact results. With
// 10 把 to the 盒, 25 把 at 1.2 become 2.5 盒 at 12, and a base cost of 11 becomes 1.1 per 把: the
// quantity is divided by the factor and the price multiplied by it, with dzl applied on top (12 x
// 0.9 = 10.8).
TEST(BaseUnits, ALineInTheSplitOffUnitMovesItsShareOfTheBaseUnit)
{
    // The fields up to connec, dj and dzl describe the line as entered; those after splitOff are
    // expected results in the base unit, except costPerLine, which turns costPerBase back into the
    // line's own unit. An empty unit counts as the base unit, and a connec of 0 has to give zeros
    // for a split-off line.
    struct Case {
        const char* unit;
        int connec;
        const char* sl;
        const char* dj;
        const char* dzl;
        bool splitOff;
        const char* q;
        const char* tdj;
        const char* costPerBase;
        const char* costPerLine;
    };
    // 1盒=connec把: the base unit is 盒.
    const Case cases[] = {
        {"盒", 10, "3", "12", "1", false, "3", "12", "11", "11"},
        {"", 10, "3", "12", "0.9", false, "3", "10.8", "11", "11"},
        {"把", 10, "25", "1.2", "1", true, "2.5", "12", "11", "1.1"},
        {"把", 10, "25", "1.2", "0.9", true, "2.5", "10.8", "11", "1.1"},
        {"把", 3, "1", "1", "1", true, "0.3333", "3", "2", "0.6667"},
        {"把", 0, "25", "1.2", "1", true, "0", "0", "11", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 of %3").arg(QString::fromLatin1(c.sl), QString::fromUtf8(c.unit))
                         .arg(c.connec).toStdString());
        const docs::BaseUnitValues v = docs::ToBaseUnits(C(c.sl), C(c.dj), C(c.dzl), QString::fromUtf8(c.unit),
                                                         QStringLiteral("盒"), QStringLiteral("把"), c.connec,
                                                         QStringLiteral("药"));
        EXPECT_EQ(v.splitOff, c.splitOff);
        EXPECT_EQ(v.q, C(c.q));
        EXPECT_EQ(v.T_DJ, C(c.tdj));
        EXPECT_EQ(v.PerLineUnit(C(c.costPerBase)), C(c.costPerLine));
    }
    // A unit that is neither the base unit nor the split-off one has no factor, so the conversion
    // throws instead of returning a quantity in the wrong unit.
    EXPECT_THROW(docs::ToBaseUnits(C("1"), C("1"), C("1"), QStringLiteral("箱"), QStringLiteral("盒"),
                                   QStringLiteral("把"), 10, QStringLiteral("药")),
                 EDatabaseError);
}

// A posting without header or log: each line moves its base quantity into a warehouse; a line of
// goods "X" fails after the earlier lines were written.
class SheetPosting : public docs::DocumentPosting {
public:
    using DocumentPosting::DocumentPosting;
    QString refusal;
    // The overridden steps append their names here and Handler writes to the same list, so one
    // comparison shows the order across both objects.
    QStringList steps;

protected:
    std::optional<QString> Precheck() override
    {
        steps << QStringLiteral("check");
        if (!refusal.isEmpty()) return refusal;
        return std::nullopt;
    }
    void PostLine(const docs::PostingLine& line) override
    {
        steps << QStringLiteral("line ") + line.P_ID;
        EXPECT_TRUE(RmoHelper->InTransaction());
        // The step is recorded before the throw, so a failed run still lists line X; nothing has
        // been written for X itself at this point.
        if (line.P_ID == QStringLiteral("X")) throw EDatabaseError(QStringLiteral("行出错"));
        const docs::StockRow row = ReadStock(line.P_ID, QStringLiteral("库"));
        // The first line of a goods creates its stock row and a later line for the same goods
        // updates it with the cost just read, so the row has to be read anew for each line.
        if (row.exists)
            UpdateStock(QStringLiteral("库"), line.P_ID, line.base.q, row.Part_CB);
        else
            InsertStock(QStringLiteral("库"), line.P_ID, line.base.q, line.base.T_DJ);
        docs::Movement m;
        m.Zt = 10;
        m.Ztsm = QStringLiteral("商品报溢");
        m.P_ID = line.P_ID;
        m.W_Name = QStringLiteral("库");
        m.Sl = line.sl;
        // Sl stays in the line's unit while these two hold the base quantity: 5 把 are stored as 5
        // and 0.5.
        m.T_SL = m.Unit_SL = line.base.q;
        EXPECT_GT(InsertMovement(m), 0);
    }
    void WriteHeader() override { steps << QStringLiteral("header"); }
    void AfterCommit() override { steps << QStringLiteral("after commit"); }
};

// Logs the two calls a posting makes around its lines. It keeps only a pointer to the list, so the
// SheetPosting that owns the list must outlive it.
struct Handler : docs::LineListHandler {
    QStringList* steps;
    explicit Handler(QStringList* s) : steps(s) {}
    void Detach() override { *steps << QStringLiteral("detach"); }
    void Reattach() override { *steps << QStringLiteral("reattach"); }
};

class PostingSkeleton : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        CurrentUserName = QStringLiteral("张三");
        exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec) values"
             " ('A', '甲', '盒', '把', 10), ('X', '坏', '盒', '', 0)");
    }
    void stage(const QString& doc, const QString& pId, const char* sl, const QString& unit)
    {
        docs::DocLine l;
        l.P_ID = pId;
        l.sl = C(sl);
        l.dj = C("2");
        l.T_P_Unit = unit;
        docs::StageLine(doc, CurrentUserName, l);
    }
};

// Two lines of the same goods in different units go through one posting: the first inserts the
// stock row with 2, the second adds 5 / 10 = 0.5, which gives the 2.5 checked below.
TEST_F(PostingSkeleton, StepsRunInOrderAndAPostingWithoutLogWritesNone)
{
    stage("BY1", "A", "2", "盒");
    stage("BY1", "A", "5", "把");
    SheetPosting p(QStringLiteral("BY1"), QDate(2026, 12, 1));
    Handler h(&p.steps);
    p.SetLineListHandler(&h);
    ASSERT_TRUE(p.Post().Ok());
    EXPECT_EQ(p.steps, (QStringList{"check", "detach", "line A", "line A", "reattach", "header", "after commit"}));
    EXPECT_EQ(Currency::FromVariant(scalar("select Part_SL from Stock where P_ID = 'A'")), C("2.5"));
    // Both movement rows must carry the same time, the one the posting itself reports through
    // DateTime.
    EXPECT_EQ(scalar("select count(distinct Date_Time) from StockChange where id = 'BY1'").toInt(), 1);
    EXPECT_TRUE(p.DateTime().startsWith(QStringLiteral("2026-12-01 ")));
    EXPECT_EQ(scalar("select Date_Time from StockChange where id = 'BY1' limit 1").toString(), p.DateTime());
    EXPECT_EQ(scalar("select count(*) from UseLog").toInt(), 0);
    // The skeleton leaves the staged lines to the header's statement; this sheet has none.
    EXPECT_EQ(docs::StagedLines("BY1").size(), 2);
}

// One SheetPosting is posted twice: first refused by Precheck, then failing on its second line
// after the first was written. The same staged lines and handler serve both runs.
TEST_F(PostingSkeleton, RefusalAndFailureLeaveNothingAndReattachTheHandler)
{
    stage("BY1", "A", "2", "盒");
    stage("BY1", "X", "1", "盒");
    SheetPosting p(QStringLiteral("BY1"), QDate(2026, 12, 1));
    Handler h(&p.steps);
    p.SetLineListHandler(&h);

    p.refusal = QStringLiteral("请选择仓库！");
    docs::PostingOutcome out = p.Post();
    EXPECT_EQ(out.kind, docs::PostingOutcome::Refused);
    EXPECT_EQ(out.message, p.refusal);
    EXPECT_EQ(out.Title(), QStringLiteral("系统信息"));
    // A refusal ends the run before the handler is detached, so there is nothing to reattach.
    EXPECT_EQ(p.steps, (QStringList{"check"}));

    p.refusal.clear();
    p.steps.clear();
    out = p.Post();
    EXPECT_EQ(out.kind, docs::PostingOutcome::Failed);
    EXPECT_EQ(out.message, QStringLiteral("行出错"));
    // The handler comes back even though a line threw, while header and after commit are missing
    // because they follow only when the lines have succeeded.
    EXPECT_EQ(p.steps, (QStringList{"check", "detach", "line A", "line X", "reattach"}));
    EXPECT_FALSE(RmoHelper->InTransaction());
    // Line A had already inserted a stock row and a movement, so zero rows here prove the rollback
    // and not just that nothing was attempted.
    EXPECT_EQ(scalar("select count(*) from Stock").toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from StockChange").toInt(), 0);
    EXPECT_EQ(docs::StagedLines("BY1").size(), 2);
}

// An out-going sheet: every line takes its base quantity out of the lots of warehouse "库" and
// records what it took on its movement row.
class OutPosting : public docs::DocumentPosting {
public:
    OutPosting(const QString& doc, docs::UnusableLot unusable)
        : DocumentPosting(doc, QDate(2026, 12, 1)), m_unusable(unusable)
    {
    }
    QStringList taken;   // per line: "none" or the cost and the quantity taken

protected:
    void PostLine(const docs::PostingLine& line) override
    {
        // Lots are consumed before the movement row exists, but RecordTaken needs that row's
        // number, so the result is held until InsertMovement returns. No value means that the line
        // took nothing from lots.
        const std::optional<LotConsumption> c = ConsumeLots(line, QStringLiteral("库"), false, m_unusable);
        docs::Movement m;
        m.Zt = 9;
        m.P_ID = line.P_ID;
        m.W_Name = QStringLiteral("库");
        m.Sl = line.sl;
        m.T_SL = m.Unit_SL = line.base.q;
        m.ph = line.ph;
        const int row = InsertMovement(m);
        if (!c) {
            taken << QStringLiteral("none");
            return;
        }
        Lots().RecordTaken(row, *c);
        taken << docs::PlainNumber(c->cost) + QLatin1Char('/') + docs::PlainNumber(c->taken);
    }

private:
    docs::UnusableLot m_unusable;
};

// BS1 is posted first and its effect on the lots stays for BS2, so the expected figures of the
// later postings depend on this order.
TEST_F(PostingSkeleton, LinesTakeTheirBaseQuantityFromTheLotsTheirGoodsUse)
{
    // F takes lots because of its costing method and P because PH_YN is 1; W has neither, so it
    // takes none although a lot is stocked for it.
    exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec, P_Costing, PH_YN) values"
         " ('F', '先进', '盒', '把', 10, '先进先出法', 0), ('W', '平均', '盒', '', 0, '加权平均法', 0),"
         " ('P', '批号', '盒', '', 0, '加权平均法', 1)");
    auto lot = [&](const char* p, const char* w, const char* ph, const char* dj, const char* q) {
        return scalar("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Sl, Unit_SL, T_SL, ph) values"
                      " ('RK', 2, :v0, :v1, cast(:v2 as numeric), cast(:v3 as numeric), cast(:v3 as numeric),"
                      " cast(:v3 as numeric), :v4) returning Auto_ID",
                      {QString::fromLatin1(p), QString::fromUtf8(w), QString::fromLatin1(dj), QString::fromLatin1(q),
                       QString::fromLatin1(ph)})
            .toInt();
    };
    lot("F", "库", "", "2", "1");
    lot("F", "库", "", "3", "5");
    lot("W", "库", "", "2", "5");
    const int b1 = lot("P", "库", "B1", "4", "2");
    lot("P", "库", "B1", "5", "3");
    const int elsewhere = lot("P", "别处", "B1", "9", "3");

    auto stageLot = [&](const QString& doc, const char* p, const char* sl, const QString& unit, const char* ph, int tId) {
        docs::DocLine l;
        l.P_ID = QString::fromLatin1(p);
        l.sl = C(sl);
        l.dj = C("1");
        l.T_P_Unit = unit;
        l.ph = QString::fromLatin1(ph);
        l.t_id = tId;
        docs::StageLine(doc, CurrentUserName, l);
    };
    // 15 把 of F are 1.5 盒: the oldest lot and half of the next; W takes no lots; P takes from its lot.
    stageLot("BS1", "F", "15", "把", "", 0);
    stageLot("BS1", "W", "1", "盒", "", 0);
    stageLot("BS1", "P", "3", "盒", "B1", b1);
    OutPosting ok(QStringLiteral("BS1"), docs::UnusableLot::Refuse);
    ASSERT_TRUE(ok.Post().Ok());
    // F: 1 x 2 + 0.5 x 3 = 3.5 for 1.5. P: its chosen lot holds only 2, so the third 盒 comes from
    // the next B1 lot: 2 x 4 + 1 x 5 = 13 for 3.
    EXPECT_EQ(ok.taken, (QStringList{"3.5/1.5", "none", "13/3"}));
    EXPECT_EQ(Currency::FromVariant(scalar("select sum(T_SL) from StockChange where Zt = 2 and P_ID = 'F'")), C("4.5"));
    EXPECT_EQ(Currency::FromVariant(scalar("select Lot_SL from StockChange where id = 'BS1' and P_ID = 'F'")),
              C("1.5"));

    // A chosen lot of another warehouse: refused where the posting refuses it ...
    stageLot("BS2", "P", "1", "盒", "B1", elsewhere);
    OutPosting refusing(QStringLiteral("BS2"), docs::UnusableLot::Refuse);
    const docs::PostingOutcome out = refusing.Post();
    EXPECT_EQ(out.kind, docs::PostingOutcome::Failed);
    EXPECT_TRUE(out.message.contains(QStringLiteral("B1"))) << out.message.toStdString();
    // The lines of BS2 stay staged after the failure, so the same document is posted again below
    // without staging.
    EXPECT_EQ(scalar("select count(*) from StockChange where id = 'BS2'").toInt(), 0);
    EXPECT_EQ(Currency::FromVariant(scalar("select T_SL from StockChange where Auto_ID = :v0", {elsewhere})), C("3"));
    // ... and taken from the batch's lots of the line's own warehouse where it takes them.
    OutPosting taking(QStringLiteral("BS2"), docs::UnusableLot::TakeBatchLots);
    ASSERT_TRUE(taking.Post().Ok());
    // BS1 emptied lot b1, so the 1 盒 comes from the B1 lot at 5, which still had 2.
    EXPECT_EQ(taking.taken, (QStringList{"5/1"}));
    EXPECT_EQ(Currency::FromVariant(scalar("select T_SL from StockChange where Auto_ID = :v0", {elsewhere})), C("3"));
}

} // namespace
