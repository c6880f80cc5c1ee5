// The analysis frame: its shared conditions on the real database, the fold, and the frame's
// behaviour driven through the stock movement report (period menu, sorting, a failing query, the
// drill into the goods' movement detail).

#include "appkit/WindowRegistry.h"
#include "finance/FinanceWindows.h"
#include "finance/analysis/Conditions.h"
#include "finance/analysis/Fold.h"
#include "finance/analysis/Reports.h"
#include "inventory/InventoryWindows.h"
#include "inventory/TF_KC_MX.h"
#include "tests/finance/analysis/AnalysisFixture.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace analysistest {
namespace {

using namespace analysis;

class AnalysisConditions : public AnalysisTest {
protected:
    QStringList goodsMatching(const std::function<void(TMyADOQuery&)>& add)
    {
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("select P_ID from PartBasic p where 1 = 1"));
        add(q);
        q.SQL.Add(QStringLiteral(" order by P_ID"));
        q.Open();
        return column(q, "P_ID");
    }
};

TEST_F(AnalysisConditions, ContainsMatchesTheTextAsTypedWithItsWildcardsLiteral)
{
    goods("W1", "含量50%", "Z");
    goods("W2", "含量500", "Z");
    goods("W3", "a_b", "Z");
    goods("W4", "axb", "Z");
    goods("W5", "路径\\x", "Z");
    goods("W6", " 前空格", "Z");
    struct Case {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"50%", {"W1"}},
        {"a_b", {"W3"}},
        {"\\", {"W5"}},
        {"A_B", {"W3"}},          // case does not matter
        {" 前", {"W6"}},           // the leading space is part of the text
        {"   ", {"G1", "G2", "G3", "G4", "G5", "W1", "W2", "W3", "W4", "W5", "W6"}}, // blank: no condition
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(goodsMatching([&](TMyADOQuery& q) { AddContains(q, {"p.P_ID", "p.P_Name"}, text); }), c.expected)
            << c.text;
    }
}

TEST_F(AnalysisConditions, TypeCodesAreOneBoundArrayAndThePeriodIsARangeOfWholeDays)
{
    EXPECT_EQ(goodsMatching([](TMyADOQuery& q) { AddTypeCodes(q, "p.P_Specifications", {"Q'1"}); }),
              QStringList({"G4"}));
    EXPECT_EQ(goodsMatching([](TMyADOQuery& q) { AddTypeCodes(q, "p.P_Specifications", {"A", "A1"}); }),
              QStringList({"G1", "G5"}));
    EXPECT_EQ(goodsMatching([](TMyADOQuery& q) { AddTypeCodes(q, "p.P_Specifications", {"x') or ('1'='1"}); }),
              QStringList());

    line({"D1", 2, "G1", "1", "1", "2026-01-31"});            // a date without time
    line({"D2", 2, "G1", "1", "1", "2026-01-31 23:59:59"});
    line({"D3", 2, "G1", "1", "1", "2026-02-01 00:00:00"});
    line({"D4", 2, "G1", "1", "1", "2026-01-01 00:00:00"});
    line({"D5", 2, "G1", "1", "1", "2025-12-31 23:59:59"});
    struct Case {
        QDate from, to;
        QStringList expected;
    } cases[] = {
        {{2026, 1, 1}, {2026, 1, 31}, {"D1", "D2", "D4"}},
        {{2026, 1, 31}, {2026, 1, 31}, {"D1", "D2"}},
        {{2026, 2, 1}, {2026, 1, 1}, {}}, // start after end
    };
    for (const Case& c : cases) {
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("select id from StockChange sc where 1 = 1"));
        AddPeriod(q, QStringLiteral("sc.Date_Time"), c.from, c.to);
        q.SQL.Add(QStringLiteral(" order by id"));
        q.Open();
        EXPECT_EQ(column(q, "id"), c.expected) << c.from.toString().toStdString();
    }
}

TEST(AnalysisFold, OneRowPerKeyWhateverTheOrderOfItsGroups)
{
    const auto C = [](const char* t) { return Currency::FromString(QString::fromLatin1(t)); };
    struct Case {
        const char* name;
        std::vector<FoldGroup> groups;
        std::vector<const char*> expected; // key xssl thsl zsl xsje thje zje cb lr dj, per row
    } cases[] = {
        {"sales only", {{"G1", 4, C("3"), C("30"), C("12")}}, {"G1 3 0 3 30 0 30 12 18 10"}},
        {"returns only (stored negative)", {{"G1", 5, C("-2"), C("-20"), C("-8")}}, {"G1 0 2 -2 0 20 -20 -8 -12 10"}},
        {"both, returns first", {{"G1", 5, C("-1"), C("-10"), C("-4")}, {"G1", 4, C("4"), C("40"), C("16")}},
         {"G1 4 1 3 40 10 30 12 18 10"}},
        {"two units of one goods", {{"G1", 4, C("10"), C("20"), C("0")}, {"G1", 4, C("2"), C("30"), C("0")}},
         {"G1 12 0 12 50 0 50 0 50 4.1667"}},
        {"nets to nothing", {{"G1", 4, C("2"), C("20"), C("0")}, {"G1", 5, C("-2"), C("-20"), C("0")}},
         {"G1 2 2 0 20 20 0 0 0 0"}},
        {"other kinds and keys", {{"G2", 4, C("1"), C("5"), C("0")}, {"G1", 9, C("7"), C("7"), C("7")}, {"G0", 5, C("1"), C("2"), C("0")}},
         {"G0 0 1 -1 0 2 -2 0 -2 2", "G2 1 0 1 5 0 5 0 5 5"}},
    };
    for (const Case& c : cases) {
        const std::vector<FoldRow> rows = Fold(c.groups, FoldKinds{4, 5});
        QStringList got;
        for (const FoldRow& r : rows) {
            QStringList f{r.key};
            for (Currency v : {r.xssl, r.thsl, r.zsl, r.xsje, r.thje, r.zje, r.cb, r.lr, r.dj}) {
                QString t = v.ToString(4);
                while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.'))))
                    t.chop(1);
                f << t;
            }
            got << f.join(QLatin1Char(' '));
        }
        QStringList expected;
        for (const char* e : c.expected) expected << QString::fromLatin1(e);
        EXPECT_EQ(got, expected) << c.name;
    }
}

class StockMovementWindow : public AnalysisTest {
protected:
    std::unique_ptr<AnalysisFrame> window()
    {
        auto w = std::make_unique<AnalysisFrame>(StockMovementReport());
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        return w;
    }
    yytest::MsgBoxScript boxes;
};

TEST_F(StockMovementWindow, RegisteredListsEveryGoodsAndKeepsRowsWhenAQueryFails)
{
    Nav::RegisterFinanceWindows();
    const Nav::RegisteredWindow* r = Nav::WindowRegistry::Instance().FindDocked(QStringLiteral("F_kc_jxcbdqk"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->className, QStringLiteral("TF_kc_jxcbdqk"));

    line({"RK1", 2, "G1", "5", "2", ""});
    line({"XS1", 4, "G1", "2", "3", ""});
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("进销存变动情况"));
    EXPECT_EQ(w->objectName(), QStringLiteral("F_kc_jxcbdqk"));
    EXPECT_EQ(w->RunsOfPage(0), 0); // nothing is queried before 查询
    yytest::click(w.get(), "BitBtn1");
    TMyADOQuery& rows = w->PageRows(0);
    // An empty goods filter lists every goods, those without movements too.
    EXPECT_EQ(column(rows, "spid"), QStringList({"G1", "G2", "G3", "G4", "G5"}));
    EXPECT_EQ(value(rows, "spid", "G1", "cgsl"), QStringLiteral("5.00"));
    EXPECT_EQ(value(rows, "spid", "G1", "xssl"), QStringLiteral("2.00"));
    DataGrid* g = w->PageGrid(0);
    EXPECT_EQ(g->objectName(), QStringLiteral("DBGridEh3"));
    EXPECT_EQ(g->FrozenColumns(), 3);
    EXPECT_EQ(g->Column(g->ColumnOfField(QStringLiteral("cgje"))).caption, QStringLiteral("本期入库|采购总额"));
    EXPECT_EQ(g->FooterText(0), QStringLiteral("记录数："));
    EXPECT_EQ(footer(g, "cgsl"), QStringLiteral("5.00"));

    // The goods filter as typed.
    yytest::type(w.get(), "AdvEdit1", QStringLiteral("阿莫西林"));
    QTest::keyClick(yytest::child<QLineEdit>(w.get(), "AdvEdit1"), Qt::Key_Return);
    EXPECT_EQ(column(rows, "spid"), QStringList({"G1", "G5"}));

    // A failing query: the message, and the rows shown stay as they were.
    exec("alter table StockChange rename to StockChange_away");
    boxes.answer(QMessageBox::Ok);
    EXPECT_FALSE(w->RunQuery());
    exec("alter table StockChange_away rename to StockChange");
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("系统信息"));
    EXPECT_EQ(column(rows, "spid"), QStringList({"G1", "G5"}));
    EXPECT_EQ(w->PageGrid(0)->RowCount(), 2);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(StockMovementWindow, PeriodMenuAndTitleClicks)
{
    line({"OLD", 2, "G1", "9", "1", "1999-12-31 10:00:00"});
    line({"NEW", 2, "G1", "4", "1", "2000-01-01 10:00:00"});
    line({"RK2", 2, "G2", "7", "1", ""});
    auto w = window();
    // 本周 on a Monday is that one day; on a Sunday it starts six days earlier.
    w->ChoosePeriod(Period::ThisWeek, QDate(2026, 12, 14));
    EXPECT_EQ(w->DateFrom(), QDate(2026, 12, 14));
    EXPECT_EQ(w->DateTo(), QDate(2026, 12, 14));
    w->ChoosePeriod(Period::ThisWeek, QDate(2026, 12, 20));
    EXPECT_EQ(w->DateFrom(), QDate(2026, 12, 14));
    // 所有: from 2000-01-01, so the line of 1999 is outside.
    w->ChoosePeriod(Period::All);
    EXPECT_EQ(w->DateFrom(), QDate(2000, 1, 1));
    TMyADOQuery& rows = w->PageRows(0);
    EXPECT_EQ(value(rows, "spid", "G1", "cgsl"), QStringLiteral("4.00"));
    // A period whose start is after its end counts nothing.
    w->SetDates(QDate(2026, 2, 1), QDate(2026, 1, 1));
    w->RunQuery();
    EXPECT_EQ(value(rows, "spid", "G2", "cgsl"), QStringLiteral("0.00"));
    w->ChoosePeriod(Period::All);

    // Title clicks: ascending, descending, ascending; another column ascending by it.
    DataGrid* g = w->PageGrid(0);
    QHeaderView* header = g->View()->horizontalHeader();
    const auto clickTitle = [&](const char* field) {
        const int section = g->ColumnOfField(QString::fromLatin1(field));
        g->View()->scrollTo(g->View()->model()->index(0, section));
        QApplication::processEvents();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 4, header->height() / 2));
        QStringList shown;
        for (int r = 0; r < g->RowCount(); ++r) shown << g->CellText(r, g->ColumnOfField(QStringLiteral("spid")));
        return shown;
    };
    // (the goods without purchases have 0 and come first or last, in any order among themselves)
    EXPECT_EQ(clickTitle("cgsl").mid(3), QStringList({"G1", "G2"}));
    EXPECT_EQ(clickTitle("cgsl").mid(0, 2), QStringList({"G2", "G1"}));
    EXPECT_EQ(clickTitle("cgsl").mid(3), QStringList({"G1", "G2"}));
    EXPECT_EQ(clickTitle("qcsl").first(), QStringLiteral("G2")); // the opening stock of G2 is -7
}

TEST_F(StockMovementWindow, TheDetailOpensTheGoodsMovementOfThatGoodsOnly)
{
    Nav::RegisterInventoryWindows();
    line({"RK1", 2, "G1", "5", "2", ""});
    line({"RK5", 2, "G5", "3", "2", ""}); // its name contains G1's name
    exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('主仓', 'G1', 5, 2), ('主仓', 'G5', 3, 2)");
    auto w = window();
    choose(yytest::child<QComboBox>(w.get(), "AdvComboBox2"), kMain);
    TMyADOQuery& rows = w->PageRows(0);
    ASSERT_TRUE(rows.Locate(QStringLiteral("spid"), QStringLiteral("G1")));
    w->PageGrid(0)->SetCurrentSourceRow(rows.RecNo() - 1);
    {
        yytest::ModalScript modals(yytest::ModalScript::DialogsOnly);
        modals.on(QStringLiteral("F_KC_MX"), [](QWidget* d) {
            auto* mx = d->findChild<TF_KC_MX*>();
            ASSERT_NE(mx, nullptr);
            EXPECT_EQ(mx->GoodsId, QStringLiteral("G1"));
            EXPECT_EQ(mx->windowTitle(), QStringLiteral("商品明细"));
            EXPECT_EQ(mx->Label4->text(), QStringLiteral("阿莫西林"));
            EXPECT_EQ(mx->Label6->text(), QStringLiteral("5"));
            EXPECT_EQ(yytest::child<QComboBox>(mx, "AdvComboBox2")->currentText(), kMain);
            EXPECT_EQ(column(mx->Query, "id"), QStringList({"RK1"}));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QTest::keyClick(w.get(), Qt::Key_F4);
    }
}

} // namespace
} // namespace analysistest
