// The commission list (TF_ygtctj) and its detail (TF_tcmx) driven as the operator does: the list of
// every mode with its total row, the employee choice, the double click that opens the detail on
// mode-1 rows only, the .xlsx export read back, the print through the report engine and "本年".

#include "finance/analysis/EmployeeSales.h"
#include "finance/commission/CommissionWindows.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/widgets/ReportOutput.h"
#include "platform/sheet/Sheet.h"
#include "platform/widgets/DataGrid.h"
#include "tests/finance/commission/CommissionFixture.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace commissiontest;
using namespace finance;

namespace {

class CommissionWindowsTest : public CommissionTest {
protected:
    // The window is sized and shown because the tests later click on cell rectangles and send keys
    // to it. The dates are set before the button is pressed, which runs the query, so the list
    // returned is already filled for the period.
    std::unique_ptr<TF_ygtctj> openList(const QDate& from = kDay, const QDate& to = kDay)
    {
        auto w = std::make_unique<TF_ygtctj>();
        w->resize(900, 500);
        w->show();
        QApplication::setActiveWindow(w.get());
        w->findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->setDate(from);
        w->findChild<QDateEdit*>(QStringLiteral("DateTimePicker2"))->setDate(to);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        return w;
    }
    // The list as shown: one string list per row, the six cells.
    static QList<QStringList> shown(TF_ygtctj& w)
    {
        // CellText gives the text as displayed, for example "850.00", so rounding and blank cells
        // are compared too. The total row counts as a row.
        QList<QStringList> rows;
        for (int r = 0; r < w.Grid->RowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 6; ++c) cells << w.Grid->CellText(r, c);
            rows << cells;
        }
        return rows;
    }
    // visualRect is in viewport coordinates, so the events go to the viewport and not to the view.
    // A single click comes before the double click, as from a real mouse. When a modal window
    // opens, this call returns only after that window is closed.
    static void doubleClick(DataGrid* g, int row)
    {
        QAbstractItemView* v = g->View();
        const QRect cell = v->visualRect(v->model()->index(row, 0));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

TEST_F(CommissionWindowsTest, ListShowsEveryModeAndTheTotalOfTheKnownModes)
{
    everyMode();
    employee("009", "停用", 4, "0", 1); // stopped: not listed
    // If the stopped employee were counted, these 500 would show in the total as well as in a row
    // of their own.
    document("停用", 1, "500", "0", "100");
    auto w = openList();
    const QList<QStringList> expected = {
        {"甲", "850.00", "310.00", "不提成", "0.00", ""},
        {"乙", "850.00", "310.00", "按商品销售提成", "14.25", "双击查看提成明细"},
        {"丙", "850.00", "310.00", "按销售额分等级百分比提成", "17.00", "百分之二"},
        {"丁", "850.00", "310.00", "按销售利润百分比提成", "38.75", "按销售利润的12.5%提成"},
        {"戊", "850.00", "310.00", "按销售额分等级固定金额提成", "30.00", "固定三十"},
        // A mode outside 0..4: name, S and P only; its S and P still count in the totals.
        {"己", "850.00", "310.00", "", "", ""},
        {"合计", "5100.00", "1860.00", "", "100.00", ""},
    };
    // The totals are 6 x 850 = 5100 and 6 x 310 = 1860, with 己 included. The commission total is 0
    // + 14.25 + 17 + 38.75 + 30 = 100.
    EXPECT_EQ(shown(*w), expected);
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("StatusBar1"))->text(), QStringLiteral("  F2-导出 F3-打印 Esc-退出"));

    // The total sums the four-decimal amounts, not the two-decimal texts: two amounts of about
    // 0.015 each show "0.02" and total "0.03".
    exec("update PersonnelBasic set Personnel_Tc = 3, Personnel_Tc_Je = 0.0049 where Personnel_Name in ('丙', '丁')");
    // With 乙 and 戊 set to mode 0, the two small amounts are all that the total contains.
    exec("update PersonnelBasic set Personnel_Tc = 0 where Personnel_Name in ('乙', '戊')");
    // The modes are read again at each query, so pressing the button is enough to pick up the
    // changes just made in the table.
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    EXPECT_EQ(w->Grid->CellText(2, 4), QStringLiteral("0.02"));
    EXPECT_EQ(w->Grid->CellText(3, 4), QStringLiteral("0.02"));
    EXPECT_EQ(w->Grid->CellText(6, 4), QStringLiteral("0.03"));
}

TEST_F(CommissionWindowsTest, EmployeeChoiceListsOnlyThatEmployeeAndStoppedOnesAreNotOffered)
{
    everyMode();
    employee("009", "停用", 0, "0", 1);
    auto w = openList();
    QComboBox* box = w->EmployeeBox();
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    // The order is checked here: the entry for all employees first, then the names in the order of
    // their ids.
    EXPECT_EQ(items, QStringList({"所有员工", "甲", "乙", "丙", "丁", "戊", "己"}));

    // A change of the choice queries at once.
    const int i = box->findText(QStringLiteral("丙"));
    // setCurrentIndex alone does not emit activated, the signal Qt sends for a user's choice, so
    // it follows by hand. No button is pressed afterwards.
    box->setCurrentIndex(i);
    Q_EMIT box->activated(i);
    const QList<QStringList> expected = {{"丙", "850.00", "310.00", "按销售额分等级百分比提成", "17.00", "百分之二"},
                                         {"合计", "850.00", "310.00", "", "17.00", ""}};
    // The total row stays for a single employee and sums that row only.
    EXPECT_EQ(shown(*w), expected);
}

TEST_F(CommissionWindowsTest, DoubleClickOpensTheDetailOnPerLineRowsOnly)
{
    everyMode();
    goods("G1", "阿莫西林");
    // A line outside the period stays out of the detail.
    line("乙", 4, "G1", "99", "1", "1", "50", kDay.addDays(-1));
    auto w = openList();
    ASSERT_EQ(w->Grid->RowCount(), 7);

    // Mode 0, 2 and the total row open nothing (an unexpected modal window fails the test).
    {
        yytest::ModalScript none;
        // Row 5 is the employee with mode 7, so an unknown mode opens nothing either. The block
        // ends this script before the next one, which expects a window, is created.
        for (int row : {0, 2, 5, 6}) doubleClick(w->Grid, row);
    }

    QStringList seen;
    yytest::ModalScript modal(yytest::ModalScript::AllModals);
    // The handler runs while the double click below is still waiting in the dialog's own event
    // loop. It therefore has to close the dialog itself, or the double click would not return.
    modal.on(QStringLiteral("F_tcmx"), [&](QDialog* d) {
        auto* detail = d->findChild<TF_tcmx*>();
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->Employee(), QStringLiteral("乙"));
        EXPECT_EQ(detail->DateFrom(), kDay);
        EXPECT_EQ(detail->DateTo(), kDay);
        EXPECT_EQ(detail->findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("乙"));
        DataGrid* g = detail->Page(0).grid;
        EXPECT_EQ(g->RowCount(), 3);
        // The record count is split over two footer cells: its label stands under P_ID and the
        // number under P_Name.
        EXPECT_EQ(g->FooterText(g->ColumnOfField(QStringLiteral("P_ID"))), QStringLiteral("记录数："));
        EXPECT_EQ(g->FooterValue(QStringLiteral("P_Name")).toLongLong(), 3);
        // Two sales and one return from everyMode give a quantity of 1 + 1 - 1 = 1, an amount of
        // 10 + 10 - 10 = 10 and a commission of 12.5 + 3 - 1.25 = 14.25. The line of the day
        // before would add 99 to the amount and 50 to the commission.
        EXPECT_EQ(Currency::FromVariant(g->FooterValue(QStringLiteral("sl"))), C("1"));
        EXPECT_EQ(Currency::FromVariant(g->FooterValue(QStringLiteral("zje"))), C("10"));
        EXPECT_EQ(Currency::FromVariant(g->FooterValue(QStringLiteral("tcje"))), C("14.25"));
        EXPECT_EQ(detail->Page(0).printTitle, QStringLiteral("(乙)提成明细"));
        seen << d->windowTitle();
        QTest::keyClick(detail, Qt::Key_Escape);
    });
    doubleClick(w->Grid, 1);
    // One title proves that the handler ran, and ran once. Without this check, a detail that did
    // not open would skip the expectations inside the handler and the test would still pass.
    EXPECT_EQ(seen, QStringList({"员工提成明细"}));
}

TEST_F(CommissionWindowsTest, ExportWritesTheListAsShownAndReadsBack)
{
    everyMode();
    auto w = openList();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    yytest::MsgBoxScript boxes;
    // The answer and the file dialog's handler are both set up before the key is sent, because the
    // whole export runs inside that keyClick.
    boxes.answer(QMessageBox::Ok);
    yytest::ModalScript modal;
    modal.on(QStringLiteral("SaveDialog1"), [&](QWidget* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        // The name is given without an extension. The file is read back below as 提成.xlsx, so the
        // export has to end up with that suffix.
        dialog->selectFile(dir.filePath(QStringLiteral("提成")));
        // accept is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual and still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
    });
    QTest::keyClick(w.get(), Qt::Key_F2);
    EXPECT_EQ(boxes.texts(), QStringList({"导出完成！"}));

    Sheet sheet;
    QString error;
    ASSERT_TRUE(Sheet::ReadXlsx(dir.filePath(QStringLiteral("提成.xlsx")), sheet, &error)) << error.toStdString();
    // One heading row, six employees and the total row.
    ASSERT_EQ(sheet.RowCount(), 8);
    ASSERT_EQ(sheet.ColumnCount(), 6);
    // Sheet counts rows and columns from 1, the titles and the grid from 0. The list's row r
    // therefore stands in sheet row r + 2, below the heading.
    for (int c = 0; c < 6; ++c) EXPECT_EQ(sheet.Text(1, c + 1), TF_ygtctj::ListTitles()[c]);
    const QList<QStringList> rows = shown(*w);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(sheet.Text(r + 2, c + 1), rows[r][c]) << "row " << r + 2 << " column " << c + 1;
}

TEST_F(CommissionWindowsTest, PrintLaysTheListOutThroughTheReportEngine)
{
    everyMode();
    // The period spans three days, so that the date line of the report shows two different ends.
    auto w = openList(kDay.addDays(-2), kDay);
    int shows = 0;
    ReportDocument doc;
    // Starts as Print, so the Preview expected at the end can only have come from the interceptor.
    ReportOutput::Mode mode = ReportOutput::Mode::Print;
    // The interceptor takes the report in place of the real output, renders it and keeps the pages
    // for the checks. It is shared by the whole program and captures local variables by reference,
    // so the old one must be put back before this test returns.
    const auto old = ReportOutput::SetInterceptor([&](Report& r, ReportOutput::Mode m, const QString&) {
        ++shows;
        mode = m;
        doc = r.Render();
        return true;
    });
    QTest::keyClick(w.get(), Qt::Key_F3);
    // The grid menu's "打印" lays out the same report (not the grid).
    bool chosen = false;
    // Queued before the menu is asked for, because the popup keeps its own event loop and the emit
    // below returns only once the menu is closed. The timer fires inside that loop.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("打印")) {
                chosen = true;
                menu->close();
                a->trigger();
                return;
            }
        // Reached when the menu has no such action. Closing it lets the emit return, and chosen
        // stays false, so the test fails instead of hanging.
        menu->close();
    });
    emit w->Grid->View()->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(chosen);
    ReportOutput::SetInterceptor(old);
    // One report from the F3 key and one from the menu. The checks below see the second, since
    // each call overwrites doc and mode.
    ASSERT_EQ(shows, 2);
    EXPECT_EQ(mode, ReportOutput::Mode::Preview);
    ASSERT_GE(doc.PageCount(), 1);
    // The page is A4 upright, measured in millimetres.
    EXPECT_EQ(doc.pageWidth, 210);
    EXPECT_EQ(doc.pageHeight, 297);
    const QStringList texts = doc.PageTexts(0);
    EXPECT_EQ(texts.first(), QStringLiteral("员工提成"));
    for (const char* t : {"员工姓名", "提成模式", "按商品销售提成", "双击查看提成明细", "合计", "5100.00", "100.00"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    EXPECT_EQ(texts.last(), QStringLiteral("统计日期：2026-03-08至2026-03-10"));
}

TEST_F(CommissionWindowsTest, BothScreensRenderEveryModeFromTheSameFigures)
{
    everyMode();
    auto list = openList();
    // This frame is never shown. Its dates, page and query are driven by direct calls instead of
    // the mouse.
    analysis::AnalysisFrame page(analysis::EmployeeSalesReport());
    page.SetDates(kDay, kDay);
    const int tab = int(analysis::EmployeeSalesPage::Commission);
    page.ShowPage(tab);
    ASSERT_TRUE(page.RunPage(tab));
    TMyADOQuery& rows = page.PageRows(tab); // taken after the run: every run replaces the rows
    // The two screens word the unknown mode of 己 differently: the list leaves mode and amount
    // blank, while the page shows "不提成" and 0.00. Mode 1 also differs, as the page leaves its
    // remark empty.
    struct Case {
        const char* name;
        const char* listMode; // the list's mode and amount texts
        const char* listAmount;
        const char* pageMode; // the analysis page's
        const char* pageAmount;
        const char* pageRemark;
    } cases[] = {
        {"甲", "不提成", "0.00", "不提成", "0.00", ""},
        {"乙", "按商品销售提成", "14.25", "按商品销售提成", "14.25", ""},
        {"丙", "按销售额分等级百分比提成", "17.00", "按销售额分等级百分比提成", "17.00", "百分之二"},
        {"丁", "按销售利润百分比提成", "38.75", "按销售利润百分比提成", "38.75", "按销售利润的12.5%提成"},
        {"戊", "按销售额分等级固定金额提成", "30.00", "按销售额分等级固定金额提成", "30.00", "固定三十"},
        {"己", "", "", "不提成", "0.00", ""},
    };
    ASSERT_EQ(rows.RecordCount(), 6);
    for (int i = 0; i < 6; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list->Grid->CellText(i, 0), QString::fromUtf8(c.name));
        EXPECT_EQ(list->Grid->CellText(i, 3), QString::fromUtf8(c.listMode));
        EXPECT_EQ(list->Grid->CellText(i, 4), QString::fromUtf8(c.listAmount));
        // The list is read by position, the page by name, so the page's row order does not matter
        // here.
        ASSERT_TRUE(rows.Locate(QLatin1String("ygmc"), QString::fromUtf8(c.name)));
        EXPECT_EQ(rows.FieldByName("tcms").AsString(), QString::fromUtf8(c.pageMode));
        EXPECT_EQ(rows.FieldByName("tcje").AsCurrency().ToString(2), QString::fromUtf8(c.pageAmount));
        EXPECT_EQ(rows.FieldByName("bz").AsString(), QString::fromUtf8(c.pageRemark));
        // Sales and profit are compared between the two screens directly, with no expected number,
        // so a change on one side alone shows up.
        EXPECT_EQ(rows.FieldByName("xsje").AsCurrency().ToString(2), list->Grid->CellText(i, 1));
        EXPECT_EQ(rows.FieldByName("xslr").AsCurrency().ToString(2), list->Grid->CellText(i, 2));
    }
    // The page has no total row; its footer sums what the list's total row shows for known modes.
    EXPECT_EQ(Currency::FromVariant(page.PageGrid(tab)->FooterValue(QStringLiteral("tcje"))).ToString(2),
              list->Grid->CellText(6, 4));
}

TEST_F(CommissionWindowsTest, ThisYearIsTheLast365DaysOnBothWindows)
{
    const QDate today(2026, 3, 1); // 2025-03-01 .. 2026-03-01 (not 1 January)
    auto list = openList();
    // The current day is passed in, so the result does not depend on the clock. The 365 days back
    // from 2026-03-01 reach 2025-03-01, as no 29 February lies between.
    list->ChoosePeriod(Period::ThisYear, today);
    EXPECT_EQ(list->DateFrom(), today.addDays(-365));
    EXPECT_EQ(list->DateTo(), today);
    TF_tcmx detail;
    // Opens on kDay, which lies after the day used as today. Choosing the period must therefore
    // replace both ends.
    detail.Open(kDay, kDay, QStringLiteral("乙"));
    detail.ChoosePeriod(Period::ThisYear, today);
    EXPECT_EQ(detail.DateFrom(), today.addDays(-365));
    EXPECT_EQ(detail.DateTo(), today);
}

} // namespace
