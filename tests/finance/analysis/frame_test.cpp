// The analysis frame: its shared conditions on the real database, the fold, and the frame's
// behaviour driven through the stock movement report (period menu, sorting, a failing query, the
// drill into the goods' movement detail).

#include "appkit/WindowRegistry.h"
#include "finance/FinanceWindows.h"
#include "finance/analysis/Conditions.h"
#include "finance/analysis/CustomerAnalysis.h"
#include "finance/analysis/Fold.h"
#include "finance/analysis/EmployeeSales.h"
#include "finance/analysis/MonthReports.h"
#include "finance/analysis/PurchaseReports.h"
#include "finance/analysis/Reports.h"
#include "finance/analysis/SalesSummary.h"
#include "finance/analysis/SlowGoods.h"
#include "finance/analysis/TrendWindow.h"
#include "tests/finance/analysis/AnalysisFixture.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/PdfText.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QHeaderView>
#include <QChart>
#include <QLabel>
#include <QLineSeries>
#include <QLineEdit>
#include <QTest>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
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
    const auto shown = [](const std::vector<FoldRow>& rows) {
        QStringList got;
        for (const FoldRow& r : rows) {
            QStringList f{r.key + QLatin1Char('@') + QString::number(r.row)};
            for (Currency v : {r.xssl, r.thsl, r.zsl, r.xsje, r.thje, r.zje, r.cb, r.lr, r.dj}) {
                QString t = v.ToString(4);
                while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.'))))
                    t.chop(1);
                f << t;
            }
            got << f.join(QLatin1Char(' '));
        }
        return got;
    };
    for (Case& c : cases) {
        // The groups as a result's rows (numbers as the server sends them), the row each came from.
        QVector<QVariant> cells;
        for (size_t i = 0; i < c.groups.size(); ++i) {
            FoldGroup& g = c.groups[i];
            g.row = int(i);
            cells << g.key << g.kind << g.quantity.ToSqlText() << g.amount.ToSqlText() << g.cost.ToSqlText();
        }
        TMyADOQuery result;
        result.LoadResult({"k", "zt", "sl", "je", "cb"}, cells, int(c.groups.size()));
        QStringList expected;
        for (const char* e : c.expected) {
            // The row of a key is that of its first group of a folded kind.
            const QString key = QString::fromLatin1(e).section(QLatin1Char(' '), 0, 0);
            int first = -1;
            for (const FoldGroup& g : c.groups)
                if (first < 0 && g.key == key && (g.kind == 4 || g.kind == 5)) first = g.row;
            expected << QString::fromLatin1(e).replace(0, key.size(), key + QLatin1Char('@') + QString::number(first));
        }
        EXPECT_EQ(shown(Fold(c.groups, FoldKinds{4, 5})), expected) << c.name;
        // Read straight from the result: the same rows.
        EXPECT_EQ(shown(FoldResult(result, FoldKinds{4, 5}, "k", "zt", "sl", "je", "cb")), expected) << c.name;
        EXPECT_EQ(shown(Fold(ReadGroups(result, "k", "zt", "sl", "je", "cb"), FoldKinds{4, 5})), expected) << c.name;
    }
    TMyADOQuery noCost;
    noCost.LoadResult({"k", "zt", "sl", "je"}, {QStringLiteral("G1"), 4, QStringLiteral("1"), QStringLiteral("2")}, 1);
    EXPECT_THROW(FoldResult(noCost, FoldKinds{4, 5}, "k", "zt", "sl", "je", "cb"), EDatabaseError);
    EXPECT_EQ(shown(FoldResult(noCost, FoldKinds{4, 5}, "k", "zt", "sl", "je")), QStringList{"G1@0 1 0 1 2 0 2 0 2 2"});
}

TEST(AnalysisResultTable, TheAmountSortKeepsRowsWholeAndKeysFoundAndTextsAndFiguresKeepTheirTypes)
{
    ResultTable t({{QStringLiteral("id"), FieldType::Text, 3}, {QStringLiteral("mc"), FieldType::Text, 4},
                   {QStringLiteral("zje"), FieldType::Money}, {QStringLiteral("zsl"), FieldType::Float}},
                  QStringLiteral("id"));
    // Amounts 5, 9, 5, 1, 9, 7: equal amounts keep the order they came in.
    const char* amounts[] = {"5", "9", "5", "1", "9", "7"};
    for (int i = 0; i < 6; ++i) {
        // Every other key is appended as known to be new; either way the key's row is found again.
        const int r = i % 2 ? t.AppendRow(QStringLiteral("K%1").arg(i)) : t.Row(QStringLiteral("K%1").arg(i));
        EXPECT_EQ(r, i);
        EXPECT_EQ(t.Row(QStringLiteral("K%1").arg(i)), r);
        t.Set(r, QStringLiteral("mc"), QStringLiteral("名称%1号码").arg(i)); // cut to 4 characters
        t.Set(r, QStringLiteral("ZJE"), Currency::FromString(QString::fromLatin1(amounts[i])));
        t.Set(r, QStringLiteral("zsl"), QStringLiteral("%1.5").arg(i)); // a text into a figure
        t.Add(r, QStringLiteral("zsl"), Currency::FromInt(10));
    }
    t.Set(0, QStringLiteral("nosuch"), QStringLiteral("x"));
    t.SortDescending(QStringLiteral("zje"));
    QStringList order;
    for (int r = 0; r < t.RowCount(); ++r)
        order << t.Value(r, QStringLiteral("id")).toString() + QLatin1Char('/') + t.Value(r, QStringLiteral("mc")).toString() +
                     QLatin1Char('/') + t.Figure(r, QStringLiteral("zje")).ToString(0) + QLatin1Char('/') +
                     t.Figure(r, QStringLiteral("zsl")).ToString(1);
    EXPECT_EQ(order.join(QLatin1Char(' ')), QStringLiteral("K1/名称1号/9/11.5 K4/名称4号/9/14.5 K5/名称5号/7/15.5 "
                                                           "K0/名称0号/5/10.5 K2/名称2号/5/12.5 K3/名称3号/1/13.5"));
    EXPECT_EQ(t.Value(0, QStringLiteral("zje")).metaType(), QMetaType::fromType<Currency>());
    EXPECT_EQ(t.Value(0, QStringLiteral("mc")).metaType(), QMetaType::fromType<QString>());
    // The keys are found where the sort put them, and a new key after the sort takes a new row.
    EXPECT_EQ(t.Find(QStringLiteral("K3")), 5);
    EXPECT_EQ(t.Row(QStringLiteral("K0")), 3);
    EXPECT_EQ(t.Row(QStringLiteral("K9")), 6);
    EXPECT_EQ(t.Find(QStringLiteral("K9")), 6);

    TMyADOQuery q;
    t.MoveInto(q);
    EXPECT_EQ(t.RowCount(), 0);
    ASSERT_EQ(q.RecordCount(), 7);
    EXPECT_EQ(q.FieldByName("mc").AsString(), QStringLiteral("名称1号"));
    EXPECT_EQ(q.FieldByName("zje").AsCurrency(), Currency::FromInt(9));
}

// A chart of more bars than pixels: stretches of neighbouring rows, each from its lowest to its
// highest bar (0 included), the outer edges at the first and last bar's own edge.
TEST(AnalysisChart, ManyBarsAreDrawnAsStretchesFromTheirLowestToTheirHighestBar)
{
    struct Case {
        const char* name;
        QList<qreal> values;
        int stretches;
        QList<QPointF> upper, lower;
    } cases[] = {
        {"three of three rows, the last stretch shorter",
         {3, -1, 5, 2, 0, 4, 1},
         3,
         {{-0.4, 5}, {2.5, 5}, {2.5, 4}, {5.5, 4}, {5.5, 1}, {6.4, 1}},
         {{-0.4, -1}, {2.5, -1}, {2.5, 0}, {5.5, 0}, {5.5, 0}, {6.4, 0}}},
        {"all below the axis", {-2, -7, -1, -3}, 2, {{-0.4, 0}, {1.5, 0}, {1.5, 0}, {3.4, 0}},
         {{-0.4, -7}, {1.5, -7}, {1.5, -3}, {3.4, -3}}},
        {"a stretch a row", {2, 1}, 5, {{-0.4, 2}, {0.5, 2}, {0.5, 1}, {1.4, 1}}, {{-0.4, 0}, {0.5, 0}, {0.5, 0}, {1.4, 0}}},
        {"no rows", {}, 3, {}, {}},
    };
    for (const Case& c : cases) {
        const ChartOutline o = BarOutline(c.values, c.stretches);
        EXPECT_EQ(o.upper, c.upper) << c.name;
        EXPECT_EQ(o.lower, c.lower) << c.name;
    }
    // The rows of a large chart: every row within one of at most that many stretches, and its
    // value between the stretch's edges.
    QList<qreal> many;
    for (int r = 0; r < 88597; ++r) many << qreal((r * 7919) % 1000 - 300);
    const ChartOutline o = BarOutline(many, kChartBarItems);
    ASSERT_LE(o.upper.size(), 2 * kChartBarItems);
    ASSERT_EQ(o.upper.size(), o.lower.size());
    EXPECT_EQ(o.upper.first().x(), -0.4);
    EXPECT_EQ(o.upper.last().x(), 88596.4);
    for (int r = 0, s = 0; r < many.size(); ++r) {
        while (o.upper[2 * s + 1].x() < r) ++s;
        ASSERT_LE(many[r], o.upper[2 * s].y()) << r;
        ASSERT_GE(many[r], o.lower[2 * s].y()) << r;
    }
}

TEST(AnalysisTrendWindow, PointsInOrderEqualLabelsApartAndEscCloses)
{
    TF_p_jjfx_tb trend;
    trend.SetTitle(QStringLiteral("阿莫西林 进价走势"));
    trend.AddPoint(QStringLiteral("2026-01"), 2.5);
    trend.AddPoint(QStringLiteral("2026-02"), 3);
    trend.AddPoint(QStringLiteral("2026-02"), 1); // the same label again: a point of its own
    EXPECT_EQ(trend.windowTitle(), QStringLiteral("价格走势图"));
    EXPECT_EQ(trend.size(), QSize(935, 537));
    EXPECT_EQ(trend.Chart3->title(), QStringLiteral("阿莫西林 进价走势"));
    EXPECT_EQ(trend.PointCount(), 3);
    EXPECT_EQ(trend.Labels().size(), 3);
    EXPECT_EQ(trend.BarSeries2->at(2).y(), 1.0);
    EXPECT_EQ(trend.BarSeries2->color(), QColor(Qt::red));
    trend.show();
    QApplication::setActiveWindow(&trend);
    QTest::keyClick(&trend, Qt::Key_Escape);
    EXPECT_FALSE(trend.isVisible());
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
    EXPECT_NE(Nav::WindowRegistry::Instance().FindDocked(QStringLiteral("F_P_cghz")), nullptr);

    line({"RK1", 2, "G1", "5", "2", ""});
    line({"XS1", 4, "G1", "2", "3", ""});
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("进销存变动情况"));
    EXPECT_EQ(w->objectName(), QStringLiteral("F_kc_jxcbdqk"));
    EXPECT_EQ(w->RunsOfPage(0), 0); // nothing is queried before 查询
    yytest::click(w.get(), "BitBtn1");
    // An empty goods filter lists every goods, those without movements too.
    EXPECT_EQ(column(w->PageRows(0), "spid"), QStringList({"G1", "G2", "G3", "G4", "G5"}));
    EXPECT_EQ(value(w->PageRows(0), "spid", "G1", "cgsl"), QStringLiteral("5.00"));
    EXPECT_EQ(value(w->PageRows(0), "spid", "G1", "xssl"), QStringLiteral("2.00"));
    DataGrid* g = w->PageGrid(0);
    EXPECT_EQ(g->objectName(), QStringLiteral("DBGridEh3"));
    EXPECT_EQ(g->FrozenColumns(), 3);
    EXPECT_EQ(g->Column(g->ColumnOfField(QStringLiteral("cgje"))).caption, QStringLiteral("本期入库|采购总额"));
    EXPECT_EQ(g->FooterText(0), QStringLiteral("记录数："));
    EXPECT_EQ(footer(g, "cgsl"), QStringLiteral("5.00"));
    // Amounts show two decimals, quantities as held; the opening stock "0.00" and "0.0000".
    const auto shown = [g](const char* field) {
        const int column = g->ColumnOfField(QString::fromLatin1(field));
        for (int r = 0; r < g->RowCount(); ++r)
            if (g->CellText(r, 0) == QLatin1String("G1")) return g->CellText(r, column);
        return QStringLiteral("(none)");
    };
    const char* const figures[][2] = {{"cgsl", "5"},       {"xssl", "2"},       {"cgje", "10.00"},
                                      {"qcsl", "-3.00"},   {"qcje", "-8.0000"},  {"qmsl", "0"}};
    for (const auto& f : figures) EXPECT_EQ(shown(f[0]), QLatin1String(f[1])) << f[0];
    EXPECT_EQ(g->FooterText(g->ColumnOfField(QStringLiteral("cgsl"))), QStringLiteral("5"));

    // The goods filter as typed.
    yytest::type(w.get(), "AdvEdit1", QStringLiteral("阿莫西林"));
    QTest::keyClick(yytest::child<QLineEdit>(w.get(), "AdvEdit1"), Qt::Key_Return);
    EXPECT_EQ(column(w->PageRows(0), "spid"), QStringList({"G1", "G5"}));

    // A failing query: the message, and the rows shown stay as they were.
    exec("alter table StockChange rename to StockChange_away");
    boxes.answer(QMessageBox::Ok);
    EXPECT_FALSE(w->RunQuery());
    exec("alter table StockChange_away rename to StockChange");
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("系统信息"));
    EXPECT_EQ(column(w->PageRows(0), "spid"), QStringList({"G1", "G5"}));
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
    EXPECT_EQ(value(w->PageRows(0), "spid", "G1", "cgsl"), QStringLiteral("4.00"));
    // A period whose start is after its end counts nothing.
    w->SetDates(QDate(2026, 2, 1), QDate(2026, 1, 1));
    w->RunQuery();
    EXPECT_EQ(value(w->PageRows(0), "spid", "G2", "cgsl"), QStringLiteral("0.00"));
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

TEST_F(AnalysisConditions, AllWarehousesCountsTheOperatorsWarehousesInEveryAnalysis)
{
    // 分仓 is a warehouse of the shop but not one of the operator's: "所有仓库" leaves it out.
    UserWareList = {kMain};
    Line bought{"RK1", 2, "G1", "5", "2", ""};
    Line boughtAway{"RK2", 2, "G1", "7", "2", ""};
    boughtAway.ware = kBranch;
    Line sold{"XS1", 4, "G1", "2", "3", ""};
    Line soldAway{"XS2", 4, "G1", "3", "3", ""};
    soldAway.ware = kBranch;
    for (const Line& l : {bought, boughtAway, sold, soldAway}) line(l);
    exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('主仓', 'G1', 3, 1), ('分仓', 'G1', 4, 1)");
    struct Case {
        AnalysisDescriptor (*make)();
        const char* key;
        const char* field;
        const char* expected;
    } cases[] = {
        {PurchaseSummary, "spid", "jhsl", "5.00"},     {SalesSummary, "spid", "xssl", "2.00"},
        {SlowGoodsReport, "p_id", "jhsl", "5.00"},     {SlowGoodsReport, "p_id", "kcsl", "3.00"},
        {StockMovementReport, "spid", "cgsl", "5.00"}, {PurchaseMonthReport, "spid", "zsl", "5.00"},
    };
    for (const Case& c : cases) {
        AnalysisFrame w(c.make());
        w.show();
        ASSERT_TRUE(w.RunQuery()) << c.field;
        EXPECT_EQ(value(w.PageRows(0), c.key, QStringLiteral("G1"), c.field), QString::fromLatin1(c.expected))
            << w.windowTitle().toStdString() << " " << c.field;
    }
    // The line detail under a summary row alike.
    AnalysisFrame w(PurchaseSummary());
    w.show();
    ASSERT_TRUE(w.RunQuery());
    w.PageGrid(0)->SetCurrentSourceRow(0);
    ASSERT_NE(w.DetailRows(0), nullptr);
    EXPECT_EQ(column(*w.DetailRows(0), "id"), QStringList{"RK1"});
}

// The grid's context menu as it comes up ("-" a separator, "a>b" the entry b of the submenu a);
// empty when none comes up.
QStringList gridMenu(AnalysisFrame& w, int page = 0)
{
    QStringList items;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!m) return;
        shown = true;
        for (QAction* a : m->actions()) {
            if (a->isSeparator())
                items << QStringLiteral("-");
            else if (a->menu())
                for (QAction* sub : a->menu()->actions()) items << a->text() + QLatin1Char('>') + sub->text();
            else
                items << a->text();
        }
        m->close();
    });
    Q_EMIT w.PageGrid(page)->View()->customContextMenuRequested(QPoint(4, 4));
    QApplication::processEvents();
    EXPECT_EQ(shown, !items.isEmpty());
    return items;
}

// A document's time is shown whole in every analysis grid that lists documents (the sales day
// report's lines, the purchase lists, the event tracking ...) or the time of a last sale or
// purchase (customer tracking, goods sales tracking), not cut to "2026-12-16 10:00...".
TEST_F(StockMovementWindow, DocumentTimesAreShownWhole)
{
    const struct {
        AnalysisDescriptor (*make)();
        bool listsTimes;
    } windows[] = {{SalesDailyReport, true},     {PurchaseSummary, false},        {SupplierEventsReport, false},
                   {StockMovementReport, false}, {CustomerTrackingReport, true}, {GoodsSalesTracking, true}};
    for (const auto& window : windows) {
        AnalysisFrame w(window.make());
        int times = 0;
        for (DataGrid* g : w.findChildren<DataGrid*>()) {
            const int needed = g->View()->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-16 10:00:00")) + 8;
            for (int c = 0; c < g->ColumnCount(); ++c)
                if (g->Column(c).kind == ColumnKind::Date) {
                    ++times;
                    EXPECT_GE(g->ColumnWidth(c), needed)
                        << w.windowTitle().toStdString() << " " << g->Column(c).caption.toStdString();
                }
        }
        if (window.listsTimes) {
            EXPECT_GT(times, 0) << w.windowTitle().toStdString();
        }
    }
}

TEST_F(StockMovementWindow, EachScreenOffersItsOwnGridMenuAndPrintsAnEmptyListAsItsScreenSays)
{
    const QStringList full{"设置显示列", "-", "导出", "打印"};
    struct Case {
        AnalysisDescriptor (*make)();
        QStringList menu;
        bool previewWhenEmpty;
    } cases[] = {
        {PurchaseSummary, full, true},
        {SupplierEventsReport, {"设置显示列", "-", "查看单据", "导出", "打印"}, true},
        {StockMovementReport, {"设置显示列", "-", "查看明细", "导出", "打印"}, true},
        {PurchasePriceReport, {"价格走势", "导出", "打印"}, true},
        {PurchaseMonthReport, {"导出", "打印", "-", "图表分析>按金额", "图表分析>按数量"}, true},
        {StockDistributionReport, {}, true},
        {EmployeeSalesReport, {}, true},
        {SlowGoodsReport, {}, false},
        {GoodsSalesTracking, {}, false},
    };
    const auto previews = [](const std::function<void()>& act) {
        yytest::ModalScript modals(yytest::ModalScript::CloseAll, 3000);
        act();
        QApplication::processEvents();
        return int(modals.seen().count(QStringLiteral("PrintPreview")));
    };
    exec("delete from PartBasic"); // every list empty
    for (const Case& c : cases) {
        AnalysisFrame w(c.make());
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(w.RunQuery());
        ASSERT_EQ(w.PageGrid(0)->RowCount(), 0) << w.windowTitle().toStdString();
        EXPECT_EQ(gridMenu(w), c.menu) << w.windowTitle().toStdString();
        const int expected = c.previewWhenEmpty ? 1 : 0;
        EXPECT_EQ(previews([&] {
                      QApplication::setActiveWindow(&w);
                      QTest::keyClick(&w, Qt::Key_F3);
                  }),
                  expected)
            << w.windowTitle().toStdString();
        EXPECT_EQ(previews([&] { yytest::click(&w, "SpeedButton12"); }), expected) << w.windowTitle().toStdString();
    }
    // With rows the slow-selling list prints.
    goods("G1", "阿莫西林", "A1");
    exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('主仓', 'G1', 3, 1)");
    AnalysisFrame w(SlowGoodsReport());
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(w.RunQuery());
    ASSERT_EQ(w.PageGrid(0)->RowCount(), 1);
    EXPECT_EQ(previews([&] { QTest::keyClick(&w, Qt::Key_F3); }), 1);
}

// The reports that print their caption in the page header centre it over the page, on paper as
// the operator sees it (the page read back from the printed file).
TEST_F(StockMovementWindow, ACaptionInThePageHeaderIsCentredOnThePrintedPage)
{
    line({"RK1", 2, "G1", "10", "5", ""});
    QTemporaryDir dir;
    for (AnalysisDescriptor (*make)() : {PurchasePriceReport, PurchaseMonthReport, EmployeeSalesReport}) {
        AnalysisFrame w(make());
        SCOPED_TRACE(w.windowTitle().toStdString());
        ASSERT_TRUE(w.RunQuery());
        const GridPrintOptions o = w.PrintOptions();
        ASSERT_FALSE(o.pageHeader.isEmpty());
        const QString pdf = dir.filePath(w.objectName() + QStringLiteral(".pdf"));
        QString error;
        ASSERT_TRUE(PrintGridToPdf(w.PageGrid(w.CurrentPage()), o, pdf, &error)) << error.toStdString();
        const QString text = yytest::PdfText(pdf);
        ASSERT_FALSE(text.isEmpty());
        // The header line and the grid's widest line below it: the caption stands about as far
        // from the left edge as its middle lies from the middle of the page.
        const QStringList lines = text.split(QLatin1Char('\n'));
        const auto header = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.trimmed() == o.pageHeader; });
        ASSERT_NE(header, lines.end()) << text.toStdString();
        const qsizetype indent = header->indexOf(o.pageHeader);
        qsizetype width = 0;
        for (const QString& l : lines) width = std::max(width, l.trimmed().isEmpty() ? 0 : l.size());
        EXPECT_GT(indent, width / 4) << text.toStdString();
        EXPECT_LT(indent, width / 2) << text.toStdString();
    }
}

TEST_F(StockMovementWindow, EmployeeTabsPrintUnderTheirCaptionAndTheMonthlyPurchasesMoveOnToTheSearch)
{
    AnalysisFrame staff(EmployeeSalesReport());
    auto* tabs = yytest::child<QTabWidget>(&staff, "PageControl1");
    ASSERT_EQ(tabs->count(), 3);
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        const GridPrintOptions o = staff.PrintOptions();
        EXPECT_EQ(o.pageHeader, tabs->tabText(page));
        EXPECT_TRUE(o.title.isEmpty());
    }

    AnalysisFrame month(PurchaseMonthReport());
    month.show();
    QApplication::setActiveWindow(&month);
    EXPECT_EQ(yytest::child<QLineEdit>(&month, "AdvEditBtn1")->text(), QStringLiteral("商品类型"));
    auto* partner = yytest::child<QLineEdit>(&month, "AdvEditBtn2");
    partner->setFocus();
    yytest::type(&month, "AdvEditBtn2", QStringLiteral("康美"));
    QTest::keyClick(partner, Qt::Key_Return);
    EXPECT_EQ(partner->text(), QStringLiteral("康美"));
    EXPECT_EQ(month.RunsOfPage(0), 1);
    EXPECT_EQ(QApplication::focusWidget(), yytest::child<QLineEdit>(&month, "AdvEdit1"));
}

// The monthly goods sales pick lists the customers' own records: active ones only, found by code,
// name, short name or telephone; picking one puts its name into the box.
TEST_F(StockMovementWindow, TheMonthlySalesCustomerPickListsTheCustomersRecords)
{
    exec("insert into CustomerBasic (C_ID, C_Name, C_NameShort, C_Linkman, C_Tel, C_Address, C_Stop, C_BZ, mr) values"
         " ('K1', '康泰大药房', 'ktdyf', '王', '13900001111', '东街1号', 0, '老客户', 1),"
         " ('K2', '康泰二店', 'ktED', '张', '13900002222', '西街', 0, '', 0),"
         " ('K3', '康泰停业店', 'ktty', '', '13900003333', '', 1, '', 0)");
    AnalysisFrame month(SalesMonthReport());
    month.show();
    QApplication::setActiveWindow(&month);
    auto* pick = yytest::child<DataGrid>(&month, "DBGridEh5");
    QStringList titles;
    for (int c : pick->VisibleColumns())
        titles << pick->Column(c).TitleCaption();
    EXPECT_EQ(titles.join(QLatin1Char('|')),
              QStringLiteral("客户编号|客户名称|联系人|联系电话|联系地址|默认供货商|是否禁用|备注"));

    auto* partner = yytest::child<QLineEdit>(&month, "AdvEditBtn2");
    partner->setFocus();
    yytest::type(&month, "AdvEditBtn2", QStringLiteral("康泰"));
    QTest::keyClick(partner, Qt::Key_Return);
    EXPECT_EQ(pick->RowCount(), 2); // the stopped customer is not offered
    partner->clear();
    yytest::type(&month, "AdvEditBtn2", QStringLiteral("2222"));
    QTest::keyClick(partner, Qt::Key_Return);
    EXPECT_EQ(partner->text(), QStringLiteral("康泰二店"));
}

} // namespace
} // namespace analysistest
