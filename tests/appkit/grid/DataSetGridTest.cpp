// The grid over a real dataset: money from numeric(19,4) summed exactly, and an edit written
// to the database by the window's handler, which re-opens the query.

#include "core/db/DataSetModel.h"
#include "platform/sheet/Sheet.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/GridExport.h"
#include "tests/harness/DbTest.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs a DataGrid over a live query, through a TDataSetModel, against a thirty-row table that
// set-up creates. The grid's current row is passed back to the query as its record number. A
// finished edit goes to save(), which updates one database row, runs the query again and reloads
// the model, so cells and footers come from stored figures. The tests then compare the grid with
// the results of separate SQL. Source rows count from 0 while record numbers and ids count from 1,
// so one is added on the way from grid to query. Money is compared in whole units of 0.0001.
class DataSetGrid : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // sl is binary floating point while dj and zje are numeric(19,4), which is why save()
        // casts before it rounds. The rows get ids 1 to 30 in insertion order: i = 4 becomes id 5
        // with 0.2000, and the edit test counts on that.
        exec("create table t_basket (id serial primary key, p_name text, sl double precision, dj numeric(19,4), "
             "zje numeric(19,4), xz boolean)");
        // Amounts whose sum drifts in binary floating point.
        for (int i = 0; i < 30; ++i)
            exec("insert into t_basket (p_name, sl, dj, zje, xz) values (:v0, 1, :v1, :v1, false)",
                 {QStringLiteral("药品%1").arg(i, 2, 10, QLatin1Char('0')), i % 3 == 0 ? "0.1000" : "0.2000"});
        query = std::make_unique<TMyADOQuery>();
        reopen();
        model = std::make_unique<TDataSetModel>(query.get());
        grid = std::make_unique<DataGrid>();
        grid->setObjectName(QStringLiteral("DBGridEh1"));
        grid->AddColumn("p_name", QStringLiteral("药品名称"), 120).FooterCount();
        grid->AddColumn("sl", QStringLiteral("数量"), 60, ColumnKind::Number).Editable().FooterSum();
        grid->AddColumn("dj", QStringLiteral("单价"), 70, ColumnKind::Money).Editable();
        grid->AddColumn("zje", QStringLiteral("总金额"), 80, ColumnKind::Money).FooterSum();
        grid->AddColumn("xz", QStringLiteral("选择"), 40, ColumnKind::Check).Editable();
        grid->SetDataModel(model.get());
        // The connection has no context object, so it lasts as long as the grid, and the lambda
        // needs the fixture's query for all that time. A negative row has no record to move to and
        // is skipped.
        QObject::connect(grid.get(), &DataGrid::currentSourceRowChanged, [this](int r) {
            if (r >= 0) query->SetRecNo(r + 1);
        });
        grid->SetEditHandler([this](const DataGrid::Edit& e) { return save(e); });
        grid->resize(500, 300);
        grid->show();
        // A fatal failure here makes gtest skip the test body. The tests send keys to the
        // application's focus widget, so the grid has to be on screen and focused first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        grid->activateWindow();
        grid->View()->setFocus();
    }

    void reopen()
    {
        query->Close();
        query->SQL.Clear();
        // The order by keeps rows in place across a save. Without it PostgreSQL may return an
        // updated row elsewhere, and source row 4 would no longer be id 5.
        query->SQL.Add("select id, p_name, sl, dj, zje, xz from t_basket order by id");
        query->Open();
    }

    // What a document window does with an edited line: one statement, then the list again.
    bool save(const DataGrid::Edit& e)
    {
        // The id is read from the list query before the write, because reopen() closes that query.
        // Source row 4 is record 5.
        query->SetRecNo(e.sourceRow + 1);
        const int id = query->FieldByName("id").AsInteger();
        TMyADOQuery w;
        if (e.fieldName == QLatin1String("sl")) {
            // PostgreSQL's round with a digit count takes numeric, not double precision, hence the
            // cast of the parameter. A quantity of 3 at 0.2000 gives 0.6000.
            w.SQL.Add("update t_basket set sl = :v0, zje = round((:v0)::numeric * dj, 4) where id = :v1");
            w.Param("v0", e.value.toDouble()).Param("v1", id);
        } else if (e.fieldName == QLatin1String("dj")) {
            // Here the stored quantity is the double and takes the cast; numeric times double
            // would be double again, which round(..., 4) does not accept. 1.2345 * 3 gives 3.7035.
            w.SQL.Add("update t_basket set dj = :v0, zje = round((:v0)::numeric * sl::numeric, 4) where id = :v1");
            w.Param("v0", e.value.value<Currency>()).Param("v1", id);
        } else {
            // Any field other than sl and dj lands here; xz is the only other editable column of
            // this grid.
            w.SQL.Add("update t_basket set xz = :v0 where id = :v1");
            w.Param("v0", e.value.toBool()).Param("v1", id);
        }
        w.ExecSQL();
        // Reopen comes before Reload, so the model is reloaded from a query that already holds the
        // new row.
        reopen();
        model->Reload();
        return true;
    }

    void type(const QString& text)
    {
        // The focus widget is asked for again at each character: the first key opens the cell's
        // editor, which takes the focus, and the rest must go to it. Characters pass through
        // toLatin1(), so the text has to be Latin-1.
        for (QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }

    // Members are destroyed in reverse order: grid, model, query. Each was given a raw pointer to
    // the one before it, so this order of declaration matters.
    std::unique_ptr<TMyADOQuery> query;
    std::unique_ptr<TDataSetModel> model;
    std::unique_ptr<DataGrid> grid;
};

} // namespace

TEST_F(DataSetGrid, MoneyFooterIsTheDatabaseSum)
{
    const Currency dbSum = Currency::FromVariant(scalar("select sum(zje) from t_basket"));
    // Ten rows of 0.1000 and twenty of 0.2000 make 5.0000, which is 50000 units.
    EXPECT_EQ(dbSum, Currency::FromUnits(50000));
    EXPECT_EQ(grid->FooterValue("zje").value<Currency>(), dbSum);
    EXPECT_EQ(grid->FooterText(3), QStringLiteral("5.00"));
    EXPECT_EQ(grid->FooterText(0), QStringLiteral("30"));
    EXPECT_EQ(grid->CellText(0, 2), QStringLiteral("0.10"));
    EXPECT_EQ(grid->CellText(0, 0), QStringLiteral("药品00"));

    // Exported and read back: the same cells, the same exact sum.
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(ExportGridToXlsx(grid.get(), dir.filePath("basket.xlsx"), &error)) << error.toStdString();
    Sheet sheet;
    ASSERT_TRUE(Sheet::Read(dir.filePath("basket.xlsx"), sheet, &error)) << error.toStdString();
    // 32 rows are the heading, 30 lines and the footer. The sheet counts from 1, so grid row r is
    // sheet row r + 2 and grid column 3 is sheet column 4.
    EXPECT_EQ(sheet.RowCount(), 32);
    for (int r = 0; r < 30; ++r) {
        EXPECT_EQ(sheet.Text(r + 2, 1), grid->CellText(r, 0));
        EXPECT_EQ(sheet.Money(r + 2, 4), Currency::FromVariant(grid->CellValue(r, 3)));
    }
    EXPECT_EQ(sheet.Money(32, 4), dbSum);
}

TEST_F(DataSetGrid, EditedCellsAreWrittenAndTheListReopened)
{
    grid->SetCurrentSourceRow(4, 1);
    type("3");
    ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(scalar("select sl from t_basket where id = 5").toDouble(), 3.0);
    EXPECT_EQ(Currency::FromVariant(scalar("select zje from t_basket where id = 5")), Currency::FromUnits(6000));
    EXPECT_EQ(grid->CellText(4, 3), QStringLiteral("0.60"));
    // 5.00 less the old 0.20 plus the new 0.60.
    EXPECT_EQ(grid->FooterText(3), QStringLiteral("5.40"));
    // The cursor moved on to the price of the same line.
    EXPECT_EQ(grid->CurrentSourceRow(), 4);
    EXPECT_EQ(grid->CurrentColumn(), 2);

    type("1.2345");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Currency::FromVariant(scalar("select dj from t_basket where id = 5")), Currency::FromUnits(12345));
    EXPECT_EQ(Currency::FromVariant(scalar("select zje from t_basket where id = 5")), Currency::FromUnits(37035));
    // Column 3, the amount, is not editable, so Enter on the price goes past it to the check box.
    EXPECT_EQ(grid->CurrentColumn(), 4);

    // Space alone toggles the box and writes it; no Enter follows before the database is read.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(scalar("select xz from t_basket where id = 5").toBool());
    EXPECT_EQ(grid->View()->currentIndex().data(Qt::CheckStateRole).toInt(), Qt::Checked);

    // A text that is not a number changes nothing in the database.
    const QVariant before = scalar("select sl from t_basket where id = 6");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // next line's quantity
    EXPECT_EQ(grid->CurrentSourceRow(), 5);
    type("abc"); // letters are not taken by a number cell
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(scalar("select sl from t_basket where id = 6"), before);
}

// A quantity column set to three decimals shows a stored fourth one where three would change the
// figure (a count of 0.0001 is not "0.000", a difference of -107.9999 not "-108.000"), and its
// footer likewise; amounts keep their two decimals.
TEST_F(DataSetGrid, QuantitiesNeverLoseADecimalTheyHold)
{
    // Each value is stored both as numeric and as double, and both columns must show the same
    // text.
    exec("create table t_count (id serial primary key, pdsl numeric(19,4), yksl double precision, ykje numeric(19,4))");
    const struct {
        const char* stored; // pdsl and yksl
        const char* shown;
    } cases[] = {
        {"0.0001", "0.0001"}, {"-107.9999", "-107.9999"}, {"12.5", "12.500"},
        {"3", "3.000"},       {"0.25", "0.250"},          {"-0.001", "-0.001"},
    };
    for (const auto& c : cases)
        exec("insert into t_count (pdsl, yksl, ykje) values (:v0, :v0, :v0)", {QString::fromLatin1(c.stored)});
    TMyADOQuery q;
    q.SQL.Add("select pdsl, yksl, ykje from t_count order by id");
    q.Open();
    TDataSetModel m(&q);
    DataGrid g;
    g.AddColumn("pdsl", QStringLiteral("盘点数量"), 70, ColumnKind::Number).Decimals(3).FooterSum();
    g.AddColumn("yksl", QStringLiteral("盈亏数量"), 70, ColumnKind::Number).Decimals(3).FooterSum();
    g.AddColumn("ykje", QStringLiteral("盈亏金额"), 80, ColumnKind::Money).FooterSum();
    g.SetDataModel(&m);
    ASSERT_EQ(g.RowCount(), int(std::size(cases)));
    for (int r = 0; r < g.RowCount(); ++r) {
        SCOPED_TRACE(cases[r].stored);
        EXPECT_EQ(g.CellText(r, 0), QString::fromLatin1(cases[r].shown));
        EXPECT_EQ(g.CellText(r, 1), QString::fromLatin1(cases[r].shown));
    }
    // -107.9999 rounds to -108.00 in a money column, although the quantity columns widen to four
    // decimals for the same value.
    EXPECT_EQ(g.CellText(1, 2), QStringLiteral("-108.00")) << "amounts as the format has them";
    // 0.0001 - 107.9999 + 12.5 + 3 + 0.25 - 0.001
    EXPECT_EQ(g.FooterText(0), QStringLiteral("-92.2508"));
    // The double column's footer also shows the fourth decimal; at three it would read -92.251.
    EXPECT_EQ(g.FooterText(1), QStringLiteral("-92.2508"));
}
