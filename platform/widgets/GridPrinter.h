#pragma once
// Printing a grid: the title above the first page, the column titles on every page, the rows,
// the footer row after the last row, and a page header and page footer on every page. The
// columns are scaled down to the page width when they do not fit.
//
//     GridPrintOptions o;
//     o.title = "客户信息表";
//     PreviewGrid(grid, o, this);                     // preview with its print button (F6)
//     PrintGridToPdf(grid, o, "/tmp/list.pdf", &error);

#include <QDateTime>
#include <QPageLayout>
#include <QString>

class DataGrid;
class QPrinter;
class QWidget;

struct GridPrintOptions {
    QString title;      // bold and centred above the grid
    QString pageHeader; // at the top of every page; placeholders as below
    Qt::Alignment pageHeaderAlignment = Qt::AlignLeft; // left, or centred (Qt::AlignHCenter)
    // Placeholders: &[Page] page number, &[Pages] page count, &[Date] "yyyy-MM-dd", &[Time] "HH:mm:ss".
    QString pageFooter = QStringLiteral("第&[Page]页/共&[Pages]页     打印时间：&[Date] &[Time] ");
    bool fitToPageWidth = true;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int fontPointSize = 9;
    QDateTime printTime; // the time printed (now when not set)
};

QString ExpandPageText(const QString& text, int page, int pages, const QDateTime& when);

// Paints every page on the printer (already set up); returns the number of pages.
int PrintGrid(const DataGrid* grid, QPrinter* printer, const GridPrintOptions& options);
// Number of pages the grid takes on this printer.
int CountGridPages(const DataGrid* grid, QPrinter* printer, const GridPrintOptions& options);
// A4 PDF file; false with a message when it cannot be written.
bool PrintGridToPdf(const DataGrid* grid, const GridPrintOptions& options, const QString& fileName,
                    QString* error = nullptr);
// The print preview with the system's print dialog behind its print button.
void PreviewGrid(const DataGrid* grid, const GridPrintOptions& options, QWidget* parent = nullptr);
