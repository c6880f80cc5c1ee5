/*
 * Lays a data grid out on a printer's pages and paints it, for paper, a PDF file or the preview.
 * makeLayout first measures everything in device pixels and splits the rows into pages; paintPage
 * then draws one page from that Layout and has to use up the same heights in the same order.
 * PrintGrid joins the two, and both the PDF and the preview functions go through it. The
 * orientation must be set on the printer before the layout is made, because the paint rectangle
 * depends on it.
 */
#include "platform/widgets/GridPrinter.h"
#include "platform/widgets/DataGrid.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <cmath>
#include <vector>

// Replaces the placeholders one after another. The closing bracket keeps &[Page] from matching
// inside &[Pages], so the order of the first two does not matter. Page 2 of 5 turns
// "&[Page]/&[Pages]" into "2/5".
QString ExpandPageText(const QString& text, int page, int pages, const QDateTime& when)
{
    QString out = text;
    out.replace(QLatin1String("&[Page]"), QString::number(page));
    out.replace(QLatin1String("&[Pages]"), QString::number(pages));
    out.replace(QLatin1String("&[Date]"), when.date().toString(QStringLiteral("yyyy-MM-dd")));
    out.replace(QLatin1String("&[Time]"), when.time().toString(QStringLiteral("HH:mm:ss")));
    return out;
}

namespace {

// The measurements shared by all pages, in device pixels. cols and widths run in parallel, one
// entry for each visible column.
struct Layout {
    QFont font, bold, titleFont;
    double pageW = 0, pageH = 0;
    std::vector<int> cols;
    std::vector<double> widths;
    double rowH = 0, headH = 0, titleH = 0, pageHeaderH = 0, pageFooterH = 0;
    bool twoLevel = false;
    bool footer = false;
    // Covers the grid rows first to first + count - 1. A count of 0 is a page without rows: an
    // empty grid, or a footer row that had to move on alone.
    struct Page {
        int first;
        int count;
        bool footerRow;
    };
    std::vector<Page> pages;
};

Layout makeLayout(const DataGrid* grid, QPrinter* printer, const GridPrintOptions& o)
{
    Layout L;
    const QRectF paint = printer->pageLayout().paintRectPixels(printer->resolution());
    L.pageW = paint.width();
    L.pageH = paint.height();
    double total = 0;
    for (int c : grid->VisibleColumns()) {
        L.cols.push_back(c);
        L.widths.push_back(grid->ColumnWidth(c));
        total += grid->ColumnWidth(c);
        if (!grid->Column(c).GroupCaption().isEmpty()) L.twoLevel = true;
    }
    // Column widths count as pixels at 96 dpi. On a 600 dpi printer natural is 6.25, so a column
    // 100 wide takes 625 device pixels.
    const double natural = printer->logicalDpiX() / 96.0;
    double k = natural;
    // The scale is only lowered, not raised to fill the page. Columns adding up to 1000 would take
    // 6250 pixels at 6.25; on a page 5000 wide k becomes 5, and a 9 point font shrinks by 5 / 6.25
    // to 7.2. With fitToPageWidth off, columns that do not fit run past the right edge, as no page
    // is added for them.
    if (total > 0 && (o.fitToPageWidth && total * k > L.pageW)) k = L.pageW / total;
    for (double& w : L.widths)
        w *= k;

    // A grid narrowed to the page has its text narrowed with it, so that a figure prints whole
    // where it shows whole on screen.
    L.font = QApplication::font();
    L.font.setPointSizeF(o.fontPointSize * std::min(1.0, k / natural));
    L.bold = L.font;
    L.bold.setBold(true);
    L.titleFont = QApplication::font();
    L.titleFont.setBold(true);
    L.titleFont.setPointSize(o.fontPointSize + 5);
    // Measured for the printer, so that the heights come out in its pixels and not the screen's.
    const QFontMetricsF fm(L.font, printer);
    L.rowH = std::ceil(fm.height() * 1.5);

    L.headH = L.rowH * (L.twoLevel ? 2 : 1);
    L.titleH = o.title.isEmpty() ? 0 : std::ceil(QFontMetricsF(L.titleFont, printer).height() * 2);
    L.pageHeaderH = o.pageHeader.isEmpty() ? 0 : L.rowH;
    L.pageFooterH = o.pageFooter.isEmpty() ? 0 : L.rowH * 1.5;
    L.footer = grid->FooterVisible() && !L.cols.empty();

    const int rows = grid->RowCount();
    int r = 0;
    bool first = true;
    for (;;) {
        // Only the first page gives up height to the title; the other headings cost every page the
        // same.
        const double avail = L.pageH - L.pageHeaderH - L.pageFooterH - L.headH - (first ? L.titleH : 0);
        // At least one row a page, even where the headings leave no room: with a cap of 0 the loop
        // would not advance.
        const int cap = std::max(1, int(std::floor(avail / L.rowH)));
        const int take = std::min(cap, rows - r);
        // The footer row needs a free line below the last row. On a page with room for 40 rows, 39
        // remaining rows leave it a place; 40 fill the page, and the footer row gets a further
        // page with count 0. An empty grid passes through once too, so there is always at least
        // one page.
        const bool footerHere = L.footer && r + take >= rows && take < cap;
        L.pages.push_back({r, take, footerHere});
        r += take;
        first = false;
        if (r >= rows) {
            if (L.footer && !footerHere) L.pages.push_back({r, 0, true});
            break;
        }
    }
    return L;
}

// Text too wide for the cell is cut with an ellipsis. It is measured in the painter's current
// font, so the caller sets the font first.
void drawCell(QPainter& p, const QRectF& r, const QString& text, Qt::Alignment a)
{
    p.drawRect(r);
    const QRectF inner = r.adjusted(r.height() * 0.15, 0, -r.height() * 0.15, 0);
    const QString shown = p.fontMetrics().elidedText(text, Qt::ElideRight, int(inner.width()));
    p.drawText(inner, int(a), shown);
}

void paintPage(QPainter& p, const DataGrid* grid, const Layout& L, int index, const GridPrintOptions& o,
               const QDateTime& when)
{
    const Layout::Page& page = L.pages[size_t(index)];
    const int pages = int(L.pages.size());
    // Width 0 is a cosmetic pen: lines one device pixel thick at any resolution.
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::NoBrush);
    double y = 0;
    if (L.pageHeaderH > 0) {
        p.setFont(L.font);
        p.drawText(QRectF(0, 0, L.pageW, L.pageHeaderH), (o.pageHeaderAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                   ExpandPageText(o.pageHeader, index + 1, pages, when));
        y += L.pageHeaderH;
    }
    if (index == 0 && L.titleH > 0) {
        p.setFont(L.titleFont);
        p.drawText(QRectF(0, y, L.pageW, L.titleH), Qt::AlignCenter, o.title);
        y += L.titleH;
    }

    // Column titles.
    p.setFont(L.bold);
    double x = 0;
    // Neighbouring columns with the same group caption share one band above their own titles; a
    // column without a group gets one cell of the full heading height. Equal captions that are not
    // side by side make separate bands. For captions A, A, none the first round draws a band over
    // columns 0 and 1 and sets i to 2.
    for (size_t i = 0; i < L.cols.size();) {
        const GridColumn& c = grid->Column(L.cols[i]);
        const QString g = c.GroupCaption();
        if (!L.twoLevel || g.isEmpty()) {
            drawCell(p, QRectF(x, y, L.widths[i], L.headH), c.TitleCaption(), Qt::AlignCenter);
            x += L.widths[i];
            ++i;
            continue;
        }
        size_t j = i;
        double span = L.widths[i];
        while (j + 1 < L.cols.size() && grid->Column(L.cols[j + 1]).GroupCaption() == g)
            span += L.widths[++j];
        drawCell(p, QRectF(x, y, span, L.rowH), g, Qt::AlignCenter);
        for (size_t k = i; k <= j; ++k) {
            drawCell(p, QRectF(x, y + L.rowH, L.widths[k], L.rowH), grid->Column(L.cols[k]).TitleCaption(),
                     Qt::AlignCenter);
            x += L.widths[k];
        }
        i = j + 1;
    }
    y += L.headH;

    // Rows.
    p.setFont(L.font);
    const GridModel* m = grid->Model();
    for (int r = page.first; r < page.first + page.count; ++r) {
        x = 0;
        for (size_t i = 0; i < L.cols.size(); ++i) {
            const GridColumn& c = grid->Column(L.cols[i]);
            QString text = m->DisplayText(r, L.cols[i]);
            // A check column without a formatter prints a tick or nothing, taken from the raw
            // value; with a formatter its display text stands.
            if (c.kind == ColumnKind::Check && !c.formatter)
                text = GridModel::ToBool(m->Value(r, L.cols[i])) ? QStringLiteral("√") : QString();
            drawCell(p, QRectF(x, y, L.widths[i], L.rowH), text, c.EffectiveAlignment());
            x += L.widths[i];
        }
        y += L.rowH;
    }

    if (page.footerRow) {
        p.setFont(L.bold);
        x = 0;
        for (size_t i = 0; i < L.cols.size(); ++i) {
            const GridColumn& c = grid->Column(L.cols[i]);
            const Qt::Alignment a = c.FooterAlignment();
            drawCell(p, QRectF(x, y, L.widths[i], L.rowH), grid->FooterText(L.cols[i]), a);
            x += L.widths[i];
        }
    }

    // Placed from the bottom of the page, not from y, so it keeps its place on a last page with
    // few rows.
    if (L.pageFooterH > 0) {
        p.setFont(L.font);
        p.drawText(QRectF(0, L.pageH - L.pageFooterH, L.pageW, L.pageFooterH), Qt::AlignHCenter | Qt::AlignBottom,
                   ExpandPageText(o.pageFooter, index + 1, pages, when));
    }
}

} // namespace

int CountGridPages(const DataGrid* grid, QPrinter* printer, const GridPrintOptions& options)
{
    if (!grid || !printer) return 0;
    printer->setPageOrientation(options.orientation);
    return int(makeLayout(grid, printer, options).pages.size());
}

int PrintGrid(const DataGrid* grid, QPrinter* printer, const GridPrintOptions& options)
{
    if (!grid || !printer) return 0;
    printer->setPageOrientation(options.orientation);
    const Layout L = makeLayout(grid, printer, options);
    // Taken once, so that all pages of a run show the same time.
    const QDateTime when = options.printTime.isValid() ? options.printTime : QDateTime::currentDateTime();
    QPainter p;
    if (!p.begin(printer)) return 0;
    for (int i = 0; i < int(L.pages.size()); ++i) {
        // begin() has already opened the first page; a new one is asked for only between pages.
        if (i > 0 && !printer->newPage()) break;
        paintPage(p, grid, L, i, options, when);
    }
    p.end();
    return int(L.pages.size());
}

bool PrintGridToPdf(const DataGrid* grid, const GridPrintOptions& options, const QString& fileName, QString* error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    const int pages = PrintGrid(grid, &printer, options);
    if (pages == 0 || !QFileInfo::exists(fileName) || QFileInfo(fileName).size() == 0) {
        if (error) *error = QStringLiteral("无法写入文件：%1").arg(fileName);
        return false;
    }
    return true;
}

void PreviewGrid(const DataGrid* grid, const GridPrintOptions& options, QWidget* parent)
{
    if (!grid) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    printer.setPageOrientation(options.orientation);
    QPrintPreviewDialog preview(&printer, parent ? parent : grid->window());
    preview.setObjectName(QStringLiteral("PrintPreview"));
    // A window title has one line: the lines of a print title (heading, conditions) side by side.
    static const QRegularExpression lineBreaks(QStringLiteral("\\s*[\\r\\n\\x{2028}\\x{2029}]+\\s*"));
    const QString title = options.title.split(lineBreaks, Qt::SkipEmptyParts).join(QLatin1Char(' ')).trimmed();
    preview.setWindowTitle(title.isEmpty() ? QStringLiteral("打印预览") : title);
    // The dialog asks for the pages again when its settings change, and each request runs a
    // complete PrintGrid with a fresh layout. options can be held by reference because exec()
    // returns only after the dialog closes, while the caller's object still lives.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [grid, &options](QPrinter* p) { PrintGrid(grid, p, options); });
    preview.exec();
}
