/*
 * Shows a rendered report page by page and lets the operator print, export, search, zoom and
 * change the paper. Two levels of refresh carry it: rerender builds m_doc from m_report and then
 * calls showPage, which draws just the current page from m_doc. A template change therefore needs
 * rerender, while paging and zooming need showPage alone. Printing, both exports and the search
 * work on m_doc, so they use the same pages that are on screen.
 */
#include "platform/report/widgets/ReportPreview.h"

#include "platform/MsgBox.h"
#include "platform/report/widgets/ReportOutput.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Buttons line up in the order of the calls. A QToolButton is never a dialog's default button, so
// Return in the search box starts the search and presses nothing else.
QToolButton* button(QWidget* parent, QLayout* layout, const QString& name, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(b);
    return b;
}

} // namespace

ReportPreview::ReportPreview(const Report& report, QWidget* parent)
    : QDialog(parent), m_report(report)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    resize(1000, 760);
    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    top->addLayout(bar);
    connect(button(this, bar, QStringLiteral("PrintButton"), QStringLiteral("打印")), &QToolButton::clicked, this,
            [this] { PrintReport(true); });
    connect(button(this, bar, QStringLiteral("PdfButton"), QStringLiteral("保存PDF")), &QToolButton::clicked, this, [this] {
        const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("保存PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
        // The ending is added when missing, whatever its case: "a" becomes "a.pdf", "a.PDF" stays.
        if (!f.isEmpty()) SavePdf(f.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? f : f + QStringLiteral(".pdf"));
    });
    connect(button(this, bar, QStringLiteral("XlsxButton"), QStringLiteral("导出Excel")), &QToolButton::clicked, this, [this] {
        const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("导出Excel"), QString(), QStringLiteral("Excel (*.xlsx)"));
        if (!f.isEmpty()) SaveXlsx(f.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? f : f + QStringLiteral(".xlsx"));
    });
    connect(button(this, bar, QStringLiteral("PageSetupButton"), QStringLiteral("页面设置")), &QToolButton::clicked, this,
            &ReportPreview::pageSetup);
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("ZoomBox"));
    // Each entry carries its factor as item data, 75 giving 0.75, so the label text is never
    // parsed back.
    for (int z : {50, 75, 100, 125, 150, 200}) m_zoomBox->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    m_zoomBox->setCurrentIndex(2);
    // activated fires on the operator's choice alone, so setting the index above does not reach
    // SetZoom while the label and image are still missing.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int i) { SetZoom(m_zoomBox->itemData(i).toDouble()); });
    bar->addWidget(m_zoomBox);
    connect(button(this, bar, QStringLiteral("FirstButton"), QStringLiteral("首页")), &QToolButton::clicked, this, [this] { GoToPage(0); });
    connect(button(this, bar, QStringLiteral("PriorButton"), QStringLiteral("上页")), &QToolButton::clicked, this, [this] { GoToPage(m_page - 1); });
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("PageLabel"));
    bar->addWidget(m_pageLabel);
    connect(button(this, bar, QStringLiteral("NextButton"), QStringLiteral("下页")), &QToolButton::clicked, this, [this] { GoToPage(m_page + 1); });
    connect(button(this, bar, QStringLiteral("LastButton"), QStringLiteral("末页")), &QToolButton::clicked, this,
            [this] { GoToPage(m_doc.PageCount() - 1); });
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("FindEdit"));
    m_find->setPlaceholderText(QStringLiteral("查找"));
    m_find->setMaximumWidth(160);
    bar->addWidget(m_find);
    auto* findButton = button(this, bar, QStringLiteral("FindButton"), QStringLiteral("查找"));
    // Shared by the button and the Return key; only here is a failed search reported, FindNext
    // itself stays silent.
    auto find = [this] {
        if (!FindNext(m_find->text())) MsgBox::Info(QStringLiteral("没有找到：") + m_find->text(), QStringLiteral("系统信息"), this);
    };
    connect(findButton, &QToolButton::clicked, this, find);
    connect(m_find, &QLineEdit::returnPressed, this, find);
    bar->addStretch();
    auto* close = button(this, bar, QStringLiteral("CloseButton"), QStringLiteral("关闭"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    // Kept so that SetEmbedded can hide it.
    m_close = close;

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // Made without a parent because setWidget hands it to the scroll area, which then owns it.
    m_image = new QLabel;
    m_image->setObjectName(QStringLiteral("PageImage"));
    m_scroll->setWidget(m_image);
    top->addWidget(m_scroll, 1);
    // Must come last: it ends in showPage, which writes to m_image and m_pageLabel.
    rerender();
}

void ReportPreview::rerender()
{
    m_doc = m_report.Render();
    // Keeps the reader's place where it still exists: index 6 in a document that shrank to 4 pages
    // becomes 3. The inner max stops the upper bound from falling to -1 for an empty document,
    // since clamp needs low <= high.
    m_page = std::clamp(m_page, 0, std::max(0, m_doc.PageCount() - 1));
    showPage();
}

void ReportPreview::showPage()
{
    // The page is drawn anew for each zoom, not stretched: a zoom of 1.5 asks for 96 * 1.5 = 144.
    const QImage img = m_doc.PageImage(m_page, 96.0 * m_zoom);
    m_image->setPixmap(QPixmap::fromImage(img));
    // The scroll area does not resize its widget by default, so the label must take the image's
    // size itself for the scroll bars to fit.
    m_image->resize(img.size());
    m_pageLabel->setText(QStringLiteral("第 %1/%2 页").arg(m_page + 1).arg(m_doc.PageCount()));
}

void ReportPreview::GoToPage(int page)
{
    if (m_doc.PageCount() == 0) return;
    // Callers may pass m_page - 1 or m_page + 1 unchecked; past either end the page simply stays
    // at the first or last.
    m_page = std::clamp(page, 0, m_doc.PageCount() - 1);
    showPage();
}

void ReportPreview::SetZoom(double zoom)
{
    // Accepts factors the box does not list, within 0.25 to 4, and leaves the box's selection as
    // it is.
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    showPage();
}

bool ReportPreview::FindNext(const QString& text)
{
    if (text.isEmpty() || m_doc.PageCount() == 0) return false;
    // Repeating the same text moves on from the page after the current one, so a hit on index 2
    // continues at 3; new text starts on the current page itself. Without the + 1 a repeat would
    // stick to the same page.
    const int start = text == m_found ? m_page + 1 : m_page;
    int hit = m_doc.FindText(text, start);
    // Wraps round to the first page, so a sole match is found again on each repeat.
    if (hit < 0) hit = m_doc.FindText(text, 0);
    m_found = text;
    if (hit < 0) return false;
    GoToPage(hit);
    return true;
}

bool ReportPreview::PrintReport(bool withDialog) { return ReportOutput::PrintDocument(m_doc, withDialog, this); }

bool ReportPreview::SavePdf(const QString& fileName)
{
    QString error;
    if (m_doc.WritePdf(fileName, &error)) return true;
    MsgBox::Error(error, QStringLiteral("系统信息"), this);
    return false;
}

bool ReportPreview::SaveXlsx(const QString& fileName)
{
    QString error;
    if (m_doc.WriteXlsx(fileName, &error)) {
        MsgBox::Info(QStringLiteral("导出完成！"), QStringLiteral("系统信息"), this);
        return true;
    }
    MsgBox::Error(error, QStringLiteral("系统信息"), this);
    return false;
}

// Changes the template held in m_report and lays the whole report out again, since the page count
// may change with the paper.
void ReportPreview::SetPage(double width, double height, double left, double top, double right, double bottom)
{
    auto& t = m_report.Template();
    t.pageWidth = width;
    t.pageHeight = height;
    t.marginLeft = left;
    t.marginTop = top;
    t.marginRight = right;
    t.marginBottom = bottom;
    rerender();
}

void ReportPreview::pageSetup()
{
    const auto& t = m_report.Template();
    QDialog d(this);
    d.setObjectName(QStringLiteral("PageSetup"));
    d.setWindowTitle(QStringLiteral("页面设置"));
    auto* form = new QFormLayout(&d);
    auto spin = [&](const QString& name, const QString& label, double v) {
        auto* s = new QDoubleSpinBox(&d);
        s->setObjectName(name);
        // The range has to precede setValue: a new spin box stops at 99.99 and would cut a width
        // of 210. With one decimal, 279.43 is shown, and handed back on OK, as 279.4.
        s->setRange(0, 2000);
        s->setDecimals(1);
        s->setSuffix(QStringLiteral(" mm"));
        s->setValue(v);
        form->addRow(label, s);
        return s;
    };
    auto* w = spin(QStringLiteral("PageWidth"), QStringLiteral("纸张宽度"), t.pageWidth);
    auto* h = spin(QStringLiteral("PageHeight"), QStringLiteral("纸张高度"), t.pageHeight);
    auto* l = spin(QStringLiteral("MarginLeft"), QStringLiteral("左边距"), t.marginLeft);
    auto* tp = spin(QStringLiteral("MarginTop"), QStringLiteral("上边距"), t.marginTop);
    auto* r = spin(QStringLiteral("MarginRight"), QStringLiteral("右边距"), t.marginRight);
    auto* b = spin(QStringLiteral("MarginBottom"), QStringLiteral("下边距"), t.marginBottom);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    connect(box, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    form->addRow(box);
    // A zero width or height drops the whole input without a message, margins included.
    if (d.exec() == QDialog::Accepted && w->value() > 0 && h->value() > 0)
        SetPage(w->value(), h->value(), l->value(), tp->value(), r->value(), b->value());
}

// Turns the dialog into a plain child widget for use inside another window. Changing window flags
// hides a widget, so call this before showing it, or show it again afterwards.
void ReportPreview::SetEmbedded()
{
    m_embedded = true;
    setWindowFlags(Qt::Widget);
    m_close->hide();
}

void ReportPreview::keyPressEvent(QKeyEvent* e)
{
    // QDialog answers Escape with reject, which would make the embedded preview vanish from its
    // host; ignoring the event passes it on to the parent.
    if (m_embedded && e->key() == Qt::Key_Escape) {
        e->ignore();
        return;
    }
    // Sees only keys the focused child left over, so Home and End typed in the search box still
    // move its cursor.
    switch (e->key()) {
    case Qt::Key_PageDown: GoToPage(m_page + 1); return;
    case Qt::Key_PageUp: GoToPage(m_page - 1); return;
    case Qt::Key_Home: GoToPage(0); return;
    case Qt::Key_End: GoToPage(m_doc.PageCount() - 1); return;
    default: break;
    }
    QDialog::keyPressEvent(e);
}
