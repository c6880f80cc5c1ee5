// The query-window base with a small window of its own: periods, the detail that follows the current
// row, a view computed only while shown, the party lookup's keys, the category codes, the refusal
// hook of the reversal flow, and the in-memory classification table.

#include "appkit/QueryWindow.h"
#include "core/dm/Globals.h"
#include "core/dm/PartyQueries.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Supplier documents with their lines, and the number of documents per supplier computed in memory.
class Probe : public TQueryWindow {
public:
    // The pages and their columns are set up before BuildQuery, and the dates before the first
    // RunQuery, so a new window already holds its list. RunQuery reaches the overrides below
    // because it is called in this class's own constructor body; called from the base constructor,
    // the virtual calls would stay in the base.
    Probe() : TQueryWindow(QStringLiteral("F_Probe"), QStringLiteral("单据查询"))
    {
        QueryPage& d = AddPage(QStringLiteral("单据"), QStringLiteral("DBGridEh1"), QStringLiteral("单据表"));
        d.grid->AddColumn(QStringLiteral("id"), QStringLiteral("单据号"));
        AddDetail(d, QStringLiteral("DBGridEh4"), QStringLiteral("该单据商品明细"));
        d.detail->AddColumn(QStringLiteral("P_ID"), QStringLiteral("商品编码"));
        QueryPage& c = AddPage(QStringLiteral("分类"), QStringLiteral("DBGridEh7"), QStringLiteral("分类表"));
        // Sends this page through LoadPage, which costs a pass over the rows, so it is left out of
        // runs made while another page is shown.
        c.computedWhenShown = true;
        c.grid->AddColumn(QStringLiteral("dw"), QStringLiteral("供货商"));
        LookupGrid->AddColumn(QStringLiteral("Provide_Name"), QStringLiteral("供货商名称"));
        QueryOptions o;
        o.periods.year = PeriodRules::Year::Days365Back;
        o.kinds = {QStringLiteral("所有单据"), QStringLiteral("进货单据")};
        o.categories = true;
        o.party = true;
        o.partyLabel = QStringLiteral("供货商名称：");
        o.toolbar = StandardTools(true);
        BuildQuery(o);
        // Fixed dates around the seeded June 2026 documents keep the counts independent of the day
        // the test runs.
        SetDates(QDate(2026, 1, 1), QDate(2026, 12, 31));
        RunQuery();
    }
    // Counts the LoadPage runs, so a test can tell a recomputed view from one left as it was.
    int classifications = 0;
    // A copy of the category codes as they stood when a query was last prepared; it shows that a
    // choice reached the query, not just the window's state.
    QStringList boundTypes;

protected:
    void PreparePage(int page, TMyADOQuery& q) override
    {
        if (page == 0) {
            // The upper bound is exclusive, so d2 is taken from the day after DateTo; comparing
            // with the last day's own start would drop that day's documents.
            q.SQL.Add(QStringLiteral("select id, Dj_zt, Date_Time, W_Name, Provide_Name from PJ_RK"
                                     " where Date_Time >= :d1 and Date_Time < :d2"));
            q.Param(QStringLiteral("d1"), DayStart(DateFrom()));
            q.Param(QStringLiteral("d2"), DayAfter(DateTo()));
            // Without a party there is no condition at all. With one, the whole name must match:
            // 乙方 does not bring in 乙方二.
            if (!PartyFilter().isEmpty()) {
                q.SQL.Add(QStringLiteral(" and Provide_Name = :p"));
                q.Param(QStringLiteral("p"), PartyFilter());
            }
            // Added last because the party condition still belongs to the where clause. The order
            // makes LS1 the first row, then RK1 and RK2, which the tests rely on.
            q.SQL.Add(QStringLiteral(" order by id"));
        } else {
            // The classification reads all documents, whatever the dates or party; by id the
            // suppliers come as 甲方, 甲方, 乙方.
            q.SQL.Add(QStringLiteral("select Provide_Name from PJ_RK order by id"));
        }
        boundTypes = TypeCodes();
    }
    // Reads the documents through a query of its own, adds 1 per document under its supplier and
    // puts the totals into the page's query. The seeded rows give 甲方 2 and 乙方 1.
    void LoadPage(int page) override
    {
        ++classifications;
        TMyADOQuery rows;
        PreparePage(page, rows);
        rows.Open();
        ClassificationTable t(QStringLiteral("dw"), {QStringLiteral("n")});
        for (rows.First(); !rows.Eof(); rows.Next())
            t.Add(rows.FieldByName("Provide_Name").AsString(), QStringLiteral("n"), Currency::FromInt(1));
        t.LoadInto(*Page(page).query);
    }
    void PrepareDetail(TMyADOQuery& master, TMyADOQuery& detail) override
    {
        detail.SQL.Add(QStringLiteral("select P_ID from StockChange where id = :id order by Auto_ID"));
        detail.Param(QStringLiteral("id"), master.FieldByName("id").AsString());
    }
    void PrepareLookup(TMyADOQuery& q, const QString& text) override { PrepareSupplierPicker(q, text); }
    QString LookupName(TMyADOQuery& q) override { return q.FieldByName("Provide_Name").AsString(); }
    // An empty string lets the reversal go on; a text refuses it and is shown to the operator. Ids
    // starting with LS are refused, with one text for Unpost and the other for any other mode.
    QString RefuseReversal(const ReversalTarget& t, docs::ReversalMode mode) override
    {
        if (!t.id.startsWith(QLatin1String("LS"))) return QString();
        return mode == docs::ReversalMode::Unpost ? QStringLiteral("前台销售的单据不能反结账！")
                                                 : QStringLiteral("前台单据不能删除，请在前台端直接退货！");
    }
};

class QueryBase : public yytest::DbTest {
protected:
    // Session state is global and outlives a test, so it is reset here and again in TearDown. The
    // user name is set after the reset so that the reset cannot undo it.
    void SetUp() override
    {
        DbTest::SetUp();
        ResetSessionState();
        CurrentUserName = QStringLiteral("admin");
        // X1 is stopped and must stay out of the lookup. 乙方二 begins with 乙方, so typing 乙 gives two
        // hits, and it has no documents, so choosing it empties the list.
        exec("insert into ProvideBasic (Provide_id, Provide_Name, Provide_Stop) values"
             " ('S1', '甲方', 0), ('S2', '乙方', 0), ('S3', '乙方二', 0), ('X1', '停用', 1)");
        exec("insert into PJ_RK (id, Dj_zt, Date_Time, W_Name, Provide_Name) values"
             " ('LS1', 1, '2026-06-01 10:00:00', '总仓', '甲方'), ('RK1', 1, '2026-06-02 10:00:00', '总仓', '甲方'),"
             " ('RK2', 1, '2026-06-03 10:00:00', '总仓', '乙方')");
        // LS1 has no lines, RK1 has two and RK2 one, so the detail count tells which document is
        // current.
        exec("insert into StockChange (id, Zt, P_ID) values ('RK1', 2, 'A'), ('RK1', 2, 'B'), ('RK2', 2, 'C')");
        // K1, K2 and K3 form a chain, while ALL is a sibling of K1 and not its parent.
        exec("insert into Part_Class (Father_Num, Child_Num, NoteName) values"
             " ('00000001', 'ALL', '所有类型'), ('00000001', 'K1', '西药'), ('K1', 'K2', '片剂'), ('K2', 'K3', '糖衣')");
    }
    void TearDown() override
    {
        ResetSessionState();
        DbTest::TearDown();
    }
    yytest::MsgBoxScript boxes;
};

TEST_F(QueryBase, DetailFollowsTheCurrentRowAndEmptiesWithTheList)
{
    Probe w;
    w.show();
    TQueryWindow::QueryPage& p = w.Page(0);
    EXPECT_EQ(w.Query.RecordCount(), 3);
    EXPECT_EQ(p.detailNumber->text(), QStringLiteral("LS1"));
    EXPECT_EQ(p.detailQuery->RecordCount(), 0);
    p.grid->SetCurrentSourceRow(1);
    EXPECT_EQ(p.detailNumber->text(), QStringLiteral("RK1"));
    EXPECT_EQ(p.detailQuery->RecordCount(), 2);
    w.SetDates(QDate(2025, 1, 1), QDate(2025, 1, 2));
    w.RunQuery();
    EXPECT_TRUE(p.detailNumber->text().isEmpty());
    // With no current row the detail query is closed, not merely empty.
    EXPECT_FALSE(p.detailQuery->Active());

    // 本年 here is the last 365 days; every period runs the query.
    const int runs = w.QueryRuns();
    w.ChoosePeriod(Period::ThisYear, QDate(2026, 6, 30));
    EXPECT_EQ(w.DateFrom(), QDate(2025, 6, 30));
    EXPECT_EQ(w.QueryRuns(), runs + 1);
}

TEST_F(QueryBase, ViewComputedOnlyWhileShown)
{
    Probe w;
    w.show();
    EXPECT_EQ(w.classifications, 0);
    w.ShowPage(1);
    w.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    // Covers both the switch to the page and the click; loading on each would give 2.
    EXPECT_EQ(w.classifications, 1);
    TMyADOQuery& c = *w.Page(1).query;
    ASSERT_EQ(c.RecordCount(), 2);
    c.First();
    EXPECT_EQ(c.FieldByName("dw").AsString(), QStringLiteral("甲方"));
    EXPECT_EQ(c.FieldByName("n").AsCurrency(), Currency::FromInt(2));
    EXPECT_EQ(w.Page(1).grid->RowCount(), 2);
    // Another view shown: "查询" leaves the classification as it was.
    w.ShowPage(0);
    w.RunQuery();
    EXPECT_EQ(w.classifications, 1);
    EXPECT_EQ(c.RecordCount(), 2);
}

TEST_F(QueryBase, PartyLookupByKeys)
{
    Probe w;
    w.show();
    // Qt gives keyboard focus within the active window, so the hasFocus checks below depend on
    // this.
    QApplication::setActiveWindow(&w);
    auto* party = yytest::child<QLineEdit>(&w, "AdvEditBtn2");
    auto* panel = yytest::child<QWidget>(&w, "Panel2");
    // The button lists every supplier in use.
    yytest::child<QAbstractButton>(&w, "AdvEditBtn2Button")->click();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(w.LookupQuery.RecordCount(), 3);
    // Shown: no hit keeps the focus in the field, more hits go to the lookup.
    party->setFocus();
    yytest::typeText(party, QStringLiteral("无此"));
    QTest::keyClick(party, Qt::Key_Return);
    EXPECT_EQ(w.LookupQuery.RecordCount(), 0);
    EXPECT_TRUE(party->hasFocus());
    party->clear();
    yytest::typeText(party, QStringLiteral("乙"));
    QTest::keyClick(party, Qt::Key_Return);
    EXPECT_EQ(w.LookupQuery.RecordCount(), 2);
    EXPECT_FALSE(party->hasFocus());
    // Up and Down in the field move through the lookup; Enter in the lookup takes the row.
    party->setFocus();
    QTest::keyClick(party, Qt::Key_Down);
    QTest::keyClick(party, Qt::Key_Down);
    QTest::keyClick(party, Qt::Key_Up);
    EXPECT_EQ(w.LookupGrid->CurrentSourceRow(), 0);
    QTest::keyClick(party, Qt::Key_Down);
    emit w.LookupGrid->rowActivated(1);
    EXPECT_EQ(party->text(), QStringLiteral("乙方二"));
    EXPECT_FALSE(panel->isVisible());
    // The list was run again for 乙方二, which has no documents; before the choice it held three.
    EXPECT_EQ(w.Query.RecordCount(), 0);
    // Hidden: one hit is taken at once.
    party->clear();
    yytest::typeText(party, QStringLiteral("S1"));
    QTest::keyClick(party, Qt::Key_Return);
    // The code typed is replaced by the supplier's name, which is what the list's condition
    // compares.
    EXPECT_EQ(party->text(), QStringLiteral("甲方"));
    EXPECT_EQ(w.Query.RecordCount(), 2);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(QueryBase, CategoryCodesAreTheNodeAndItsDescendants)
{
    Probe w;
    w.show();
    EXPECT_TRUE(w.TypeCodes().isEmpty());
    ASSERT_TRUE(w.ChooseCategory(QStringLiteral("K1")));
    EXPECT_EQ(w.boundTypes, (QStringList{QStringLiteral("K1"), QStringLiteral("K2"), QStringLiteral("K3")}));
    EXPECT_EQ(w.TypeArray(), QStringLiteral("{\"K1\",\"K2\",\"K3\"}"));
    ASSERT_TRUE(w.ChooseCategory(QStringLiteral("ALL")));
    // ALL yields an empty list, meaning no restriction; walking down from its node would miss K1,
    // which lies beside it.
    EXPECT_TRUE(w.TypeCodes().isEmpty());
    EXPECT_EQ(w.CategoryText(), QStringLiteral("所有类型"));
}

TEST_F(QueryBase, RefusalComesBeforeAnyDialog)
{
    Probe w;
    w.show();
    // Both answers are queued before the clicks, one for each refusal box. A confirmation dialog
    // opened as well would show up as an extra text below.
    boxes.answer(QMessageBox::Ok).answer(QMessageBox::Ok);
    w.UnpostClick(); // the current row is LS1
    w.DeleteClick();
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("前台销售的单据不能反结账！"),
                                          QStringLiteral("前台单据不能删除，请在前台端直接退货！")}));
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("系统信息"));
}

TEST(ClassificationTable, RowsInTheOrderKeysComeWithExactSums)
{
    ClassificationTable t(QStringLiteral("k"), {QStringLiteral("a"), QStringLiteral("b")});
    // 0.1 and 0.2 must add up to exactly 0.3, which binary floating point would miss. 乙 comes
    // first, so its row precedes 甲, and its b, given no value, reads as zero.
    t.Add(QStringLiteral("乙"), QStringLiteral("a"), Currency::FromString(QStringLiteral("0.1")));
    t.Add(QStringLiteral("甲"), QStringLiteral("b"), Currency::FromString(QStringLiteral("2")));
    t.Add(QStringLiteral("乙"), QStringLiteral("a"), Currency::FromString(QStringLiteral("0.2")));
    TMyADOQuery q;
    t.LoadInto(q);
    ASSERT_EQ(q.RecordCount(), 2);
    q.First();
    EXPECT_EQ(q.FieldByName("k").AsString(), QStringLiteral("乙"));
    EXPECT_EQ(q.FieldByName("a").AsCurrency(), Currency::FromString(QStringLiteral("0.3")));
    EXPECT_EQ(q.FieldByName("b").AsCurrency(), Currency());
    q.Next();
    EXPECT_EQ(q.FieldByName("b").AsCurrency(), Currency::FromInt(2));
}

} // namespace
