// Export of a grid to .xlsx (read back through our own reader) and printing to PDF.

#include "TestModel.h"
#include "platform/sheet/Sheet.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/FileSizes.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/GridPrinter.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/PdfText.h"
#include "tests/harness/SheetCells.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QAbstractProxyModel>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QLineEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using CT = Sheet::CellType;

// Three records in the field order of Grid's model. They mix the forms in which a value can
// arrive: je as text with four decimals, flag as a bool and as the integer 1, and missing values
// as typed null variants. The totals the tests expect follow from them: je 12.3456 - 0.0100 +
// 100000.5000 = 100012.8356, sl 2.5 + 0.0 with the null adding nothing = 2.5, n 3 - 2 + 0 = 1.
std::vector<QVariantList> rows()
{
    return {
        {"00017", QStringLiteral("阿莫西林胶囊"), 2.5, "12.3456", true, "2024-05-07", 3},
        {"6901234567890", QStringLiteral("维生素C片 \"特\""), 0.0, "-0.0100", false,
         QVariant(QMetaType(QMetaType::QString)), -2},
        {"003", QVariant(QMetaType(QMetaType::QString)), QVariant(QMetaType(QMetaType::Double)), "100000.5000", 1, "",
         0},
    };
}

// The grid is given a pointer to the model, so the model is declared first: members are destroyed
// in reverse order, and the grid goes while its model still exists. Columns are numbered as they
// are added, P_ID 0 up to n 6, and the tests below rely on these numbers.
struct Grid {
    TestModel model{{"P_ID", "P_Name", "sl", "je", "flag", "rq", "n"}, rows()};
    DataGrid grid;
    Grid()
    {
        grid.setObjectName(QStringLiteral("DBGridEh1"));
        // The footers differ in kind: fixed text here, a count under P_Name, sums under sl, je and
        // n. The flag and rq columns have none, so their footer cells stay empty.
        grid.AddColumn("P_ID", QStringLiteral("药品编码"), 90).FooterText(QStringLiteral("记录数："));
        grid.AddColumn("P_Name", QStringLiteral("药品名称"), 150).FooterCount();
        grid.AddColumn("sl", QStringLiteral("数量"), 60, ColumnKind::Number).FooterSum();
        grid.AddColumn("je", QStringLiteral("金额"), 80, ColumnKind::Money).FooterSum();
        grid.AddColumn("flag", QStringLiteral("禁用"), 40, ColumnKind::Check);
        grid.AddColumn("rq", QStringLiteral("日期"), 80, ColumnKind::Date);
        grid.AddColumn("n", QStringLiteral("件数"), 50, ColumnKind::Integer).FooterSum();
        grid.SetDataModel(&model);
    }
};

using fixtures::Expect;
using fixtures::checkCells;

} // namespace

TEST(GridExport, ReadBackGivesTheSameCells)
{
    QTemporaryDir dir;
    Grid g;
    // Shown order and visibility count: the date column is hidden, the amount moved first.
    g.grid.SetColumnVisible(5, false);
    // Column 3 is je. With rq hidden, the sheet's columns 1 to 6 become je, P_ID, P_Name, sl,
    // flag, n.
    g.grid.MoveColumn(3, 0);
    const QString path = dir.filePath(QStringLiteral("药品信息.xlsx"));
    QString error;
    ASSERT_TRUE(ExportGridToXlsx(&g.grid, path, &error)) << error.toStdString();

    Sheet sheet;
    ASSERT_TRUE(Sheet::Read(path, sheet, &error)) << error.toStdString();
    EXPECT_EQ(sheet.ColumnCount(), 6);
    // One title row, three records and the footer row.
    EXPECT_EQ(sheet.RowCount(), 5);
    // Each entry is row, column, type and text, counted from 1. The types matter as much as the
    // texts: a code such as 00017 must stay text or it loses its zeros, an sl of 0.0 is the number
    // 0 while a null sl is an empty cell, and a flag stored as the integer 1 comes back as a Bool
    // like the true one.
    checkCells(sheet, {
                     {1, 1, CT::Text, QStringLiteral("金额")},
                     {1, 2, CT::Text, QStringLiteral("药品编码")},
                     {1, 3, CT::Text, QStringLiteral("药品名称")},
                     {1, 6, CT::Text, QStringLiteral("件数")},
                     {2, 1, CT::Number, QStringLiteral("12.3456")},
                     {2, 2, CT::Text, QStringLiteral("00017")},
                     {2, 3, CT::Text, QStringLiteral("阿莫西林胶囊")},
                     {2, 4, CT::Number, QStringLiteral("2.5")},
                     {2, 5, CT::Bool, QStringLiteral("TRUE")},
                     {2, 6, CT::Number, QStringLiteral("3")},
                     {3, 1, CT::Number, QStringLiteral("-0.01")},
                     {3, 2, CT::Text, QStringLiteral("6901234567890")},
                     {3, 3, CT::Text, QStringLiteral("维生素C片 \"特\"")},
                     {3, 4, CT::Number, QStringLiteral("0")},
                     {3, 5, CT::Bool, QStringLiteral("FALSE")},
                     {3, 6, CT::Number, QStringLiteral("-2")},
                     {4, 1, CT::Number, QStringLiteral("100000.5")},
                     {4, 3, CT::Empty, QString()},
                     {4, 4, CT::Empty, QString()},
                     {4, 5, CT::Bool, QStringLiteral("TRUE")},
                     // The footer row.
                     {5, 1, CT::Number, QStringLiteral("100012.8356")},
                     {5, 2, CT::Text, QStringLiteral("记录数：")},
                     {5, 3, CT::Number, QStringLiteral("3")},
                     {5, 4, CT::Number, QStringLiteral("2.5")},
                     {5, 5, CT::Empty, QString()},
                     {5, 6, CT::Number, QStringLiteral("1")},
                 });
    // Compared as Currency as well as by its text, so the written total has to equal the grid's
    // own footer value.
    EXPECT_EQ(sheet.Money(5, 1), g.grid.FooterValue("je").value<Currency>());
}

// A count with its label shows and is written as one text, "记录数：3".
TEST(GridExport, ACountWithItsLabelIsShownAndWrittenAsOneText)
{
    QTemporaryDir dir;
    Grid g;
    // Column 1 is P_Name, whose plain count from Grid is replaced by one with a label. Nothing is
    // moved here, so its footer lands in row 5, column 2, and the cell type turns from Number to
    // Text because the label is part of it.
    DataGrid::ColumnRef(&g.grid, 1).FooterCount(QStringLiteral("记录数："));
    EXPECT_EQ(g.grid.FooterText(1), QStringLiteral("记录数：3"));
    const QString path = dir.filePath(QStringLiteral("count.xlsx"));
    QString error;
    ASSERT_TRUE(ExportGridToXlsx(&g.grid, path, &error)) << error.toStdString();
    Sheet sheet;
    ASSERT_TRUE(Sheet::Read(path, sheet, &error)) << error.toStdString();
    checkCells(sheet, {{5, 2, CT::Text, QStringLiteral("记录数：3")}});
}

// A bar in a column title splits it into an upper and a lower title. Neighbouring columns with the
// same upper part share it, and a title without a bar spans both rows, so the records start in row
// 3.
TEST(GridExport, TwoLevelTitlesAndDates)
{
    QTemporaryDir dir;
    Grid g;
    // This also drops the footers that Grid set up, which the row count at the end depends on.
    g.grid.ClearColumns();
    g.grid.AddColumn("P_ID", QStringLiteral("编码"), 60);
    g.grid.AddColumn("sl", QStringLiteral("库存|数量"), 60, ColumnKind::Number);
    g.grid.AddColumn("je", QStringLiteral("库存|金额"), 60, ColumnKind::Money);
    g.grid.AddColumn("rq", QStringLiteral("日期"), 60, ColumnKind::Date);
    const QString path = dir.filePath(QStringLiteral("t.xlsx"));
    QString error;
    ASSERT_TRUE(ExportGridToXlsx(&g.grid, path, &error)) << error.toStdString();
    Sheet sheet;
    ASSERT_TRUE(Sheet::Read(path, sheet, &error)) << error.toStdString();
    checkCells(sheet, {
                     {1, 1, CT::Text, QStringLiteral("编码")},
                     {1, 2, CT::Text, QStringLiteral("库存")},
                     // The titles are merged cells; read back, each cell of a merge shows its title.
                     {1, 3, CT::Text, QStringLiteral("库存")},
                     {1, 4, CT::Text, QStringLiteral("日期")},
                     {2, 1, CT::Text, QStringLiteral("编码")},
                     {2, 4, CT::Text, QStringLiteral("日期")},
                     {2, 2, CT::Text, QStringLiteral("数量")},
                     {2, 3, CT::Text, QStringLiteral("金额")},
                     {3, 1, CT::Text, QStringLiteral("00017")},
                     {3, 4, CT::Text, QStringLiteral("2024-05-07")},
                 });
    // Two title rows and three records.
    EXPECT_EQ(sheet.RowCount(), 5); // no footer row: no column has a footer
}

TEST(GridExport, CommandAsksForAFileAndReports)
{
    QTemporaryDir dir;
    Grid g;
    g.grid.show();
    // The script has to be in place before the export starts, since the closing message is another
    // modal box that would wait for an answer.
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    // ExportGridWithDialog does not return until its dialog is closed, so the steps that fill in
    // the dialog are queued beforehand and run from the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->objectName(), QStringLiteral("SaveDialog1"));
        EXPECT_NE(d->proxyModel(), nullptr) << "its size column in KB, not KiB";
        // fileNameEdit is the name field of Qt's own file dialog; a native dialog would have no
        // such child.
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // Typed without an extension on purpose: the file checked below ends in .xlsx, so the
        // export has to add it.
        name->setText(dir.filePath(QStringLiteral("客户信息")));
        QTest::keyClick(name, Qt::Key_Return);
    });
    EXPECT_TRUE(ExportGridWithDialog(&g.grid));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("客户信息.xlsx"))));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("导出完成！")});

    // An empty list exports nothing and asks nothing.
    g.model.Reload({});
    // No step is queued to close a dialog this time, so one that opened would leave the test
    // waiting.
    EXPECT_FALSE(ExportGridWithDialog(&g.grid));

    // A file that cannot be written: a message, false.
    QString error;
    // The records come back first, so that the failure below is due to the path and not to an
    // empty list.
    g.model.Reload(rows());
    EXPECT_FALSE(ExportGridToXlsx(&g.grid, dir.filePath(QStringLiteral("no/such/dir/x.xlsx")), &error));
    EXPECT_FALSE(error.isEmpty());
}

// The size column of Qt's file dialog: "2.0 kB" where Qt writes "2.0 KiB"; folders as Qt shows them.
TEST(FileDialogSizes, TheSizeColumnUsesKB)
{
    EXPECT_FALSE(FileSizes::Text(2048).contains(QStringLiteral("KiB")));
    EXPECT_TRUE(FileSizes::Text(2048).contains(QStringLiteral("KB"), Qt::CaseInsensitive)) << FileSizes::Text(2048).toStdString();
    EXPECT_TRUE(FileSizes::Text(3 * 1024 * 1024).contains(QStringLiteral("MB")));
    QTemporaryDir dir;
    {
        // The inner scope closes the file, so all 2048 bytes are on disk before the dialog's model
        // reads its size.
        QFile f(dir.filePath(QStringLiteral("a.xlsx")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2048, 'x'));
    }
    QFileDialog d(nullptr, QStringLiteral("导出到Excel文件"), dir.path());
    // Only Qt's own dialog has the file system model and the proxy that the checks below look
    // into.
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    FileSizes::Apply(&d);
    auto* files = d.findChild<QFileSystemModel*>();
    ASSERT_NE(files, nullptr);
    // The model reads folders in the background and signals when it is done. The spy is made
    // before the rows are checked, so that the signal cannot slip by between the two.
    QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
    // Column 1 of the file system model is the size. This index, taken before the folder is
    // loaded, serves only the failure message further down.
    const QModelIndex source = files->index(dir.filePath(QStringLiteral("a.xlsx")), 1);
    // Waits only while the folder has no rows yet: once it is loaded, the signal may not come
    // again and the wait would time out.
    if (files->rowCount(files->index(dir.path())) == 0) {
        ASSERT_TRUE(loaded.wait());
    }
    ASSERT_NE(d.proxyModel(), nullptr);
    // Looked up afresh after loading and mapped through the proxy, because the proxy's text is
    // what the dialog shows.
    const QModelIndex shown = d.proxyModel()->mapFromSource(files->index(dir.filePath(QStringLiteral("a.xlsx")), 1));
    ASSERT_TRUE(shown.isValid()) << source.isValid();
    EXPECT_EQ(shown.data().toString(), FileSizes::Text(2048));
    EXPECT_FALSE(shown.data().toString().contains(QStringLiteral("KiB")));
}

TEST(GridPrint, PagesFootersAndPdf)
{
    // Page 2 of 7: each mark is replaced where it stands, the time is padded to two digits, and
    // the spaces around the marks stay, the last one included.
    EXPECT_EQ(ExpandPageText(QStringLiteral("第&[Page]页/共&[Pages]页     打印时间：&[Date] &[Time] "), 2, 7,
                             QDateTime(QDate(2024, 5, 7), QTime(8, 9, 10))),
              QStringLiteral("第2页/共7页     打印时间：2024-05-07 08:09:10 "));

    QTemporaryDir dir;
    Grid g;
    std::vector<QVariantList> many;
    for (int i = 0; i < 200; ++i)
        many.push_back({QString::number(i), QStringLiteral("药品%1").arg(i), 1.0, "1.0000", false, "", 1});
    g.model.Reload(many);

    GridPrintOptions o;
    o.title = QStringLiteral("药品信息表");
    // The page count from this printer is compared with the PDF further down, so its paper and
    // margins must lead to the same pages as PrintGridToPdf makes.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    const int pages = CountGridPages(&g.grid, &printer, o);
    EXPECT_GT(pages, 2);
    // The orientation is taken from the options, not from the printer, and is set back afterwards
    // because the same options go to the PDF.
    o.orientation = QPageLayout::Landscape;
    EXPECT_GT(CountGridPages(&g.grid, &printer, o), pages); // fewer rows per page
    o.orientation = QPageLayout::Portrait;

    const QString pdf = dir.filePath(QStringLiteral("药品.pdf"));
    QString error;
    ASSERT_TRUE(PrintGridToPdf(&g.grid, o, pdf, &error)) << error.toStdString();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The line break in the pattern keeps the page tree's "/Type /Pages" entry out of the count,
    // which would otherwise be one too high.
    EXPECT_EQ(bytes.count("/Type /Page\n"), pages);

    // An empty grid still prints its titles on one page; a wide one is scaled to the page.
    g.model.Reload({});
    EXPECT_EQ(CountGridPages(&g.grid, &printer, o), 1);
    // Thirty columns of 200 on top of Grid's 550 make a width of 6550.
    for (int i = 0; i < 30; ++i)
        g.grid.AddColumn("P_Name", QStringLiteral("名称"), 200);
    ASSERT_TRUE(PrintGridToPdf(&g.grid, o, dir.filePath(QStringLiteral("wide.pdf")), &error));
    EXPECT_FALSE(PrintGridToPdf(&g.grid, o, dir.filePath(QStringLiteral("no/such/dir/x.pdf")), &error));
}

// A grid wider than the page is printed narrowed, text included: its figures print whole, as the
// screen shows them, not cut to "10…".
TEST(GridPrint, AWideGridPrintsItsFiguresWhole)
{
    QTemporaryDir dir;
    Grid g;
    // Seventeen more columns on P_Name, together with Grid's own, show the one record's name 18
    // times, the count expected below. At 64 each they bring the width from 550 to 1638.
    for (int i = 0; i < 17; ++i)
        g.grid.AddColumn("P_Name", QStringLiteral("价%1").arg(i), 64);
    g.model.Reload({{QString(), QStringLiteral("12345.67"), 1.0, "1.0000", false, "", 1}});
    GridPrintOptions o;
    o.title = QStringLiteral("商品调价表");
    const QString pdf = dir.filePath(QStringLiteral("wide.pdf"));
    QString error;
    ASSERT_TRUE(PrintGridToPdf(&g.grid, o, pdf, &error)) << error.toStdString();
    const QString text = yytest::PdfText(pdf);
    // Without this check, empty text would pass the test for ellipses below.
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(text.count(QStringLiteral("12345.67")), 18) << qPrintable(text);
    // U+2026 is the ellipsis that stands for cut text.
    EXPECT_FALSE(text.contains(QChar(0x2026))) << qPrintable(text);
}

// The preview's window title is the print title on one line: a title of two lines (the heading over
// its conditions) showed a box glyph for the line break.
TEST(GridPrint, PreviewOpensAndCloses)
{
    Grid g;
    g.grid.show();
    // A line break becomes one space, whether it is "\n" or "\r\n"; breaks at the end vanish
    // without leaving a space; an empty title gives the default caption.
    const struct {
        QString title, windowTitle;
    } cases[] = {
        {QStringLiteral("客户信息表"), QStringLiteral("客户信息表")},
        {QStringLiteral("经营历程查询\n单据类型：所有单据"), QStringLiteral("经营历程查询 单据类型：所有单据")},
        {QStringLiteral("销售排行\r\n日期：2026-01-01\n\n"), QStringLiteral("销售排行 日期：2026-01-01")},
        {QString(), QStringLiteral("打印预览")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        bool seen = false;
        // PreviewGrid blocks while its window is open, so the checks are queued first. The Escape
        // at the end closes the window and lets PreviewGrid return.
        QTimer::singleShot(0, [&] {
            QWidget* d = QApplication::activeModalWidget();
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->objectName(), QStringLiteral("PrintPreview"));
            EXPECT_EQ(d->windowTitle().toStdString(), c.windowTitle.toStdString());
            seen = true;
            QTest::keyClick(d, Qt::Key_Escape);
        });
        GridPrintOptions o;
        o.title = c.title;
        PreviewGrid(&g.grid, o);
        // Shows that the queued checks got as far as the window; had they never run, their
        // expectations could not have failed.
        EXPECT_TRUE(seen);
    }
}
