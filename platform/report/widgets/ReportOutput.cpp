/*
 * Sends a report to its destination. Show picks the path by mode: both print modes render the
 * report and hand the pages to PrintDocument, while preview and designer run as modal dialogs that
 * block until closed. One replaceable function, held in a static, is asked first and, when set,
 * takes the whole call. Error boxes for printing and PDF writing are shown here, so callers get
 * just a bool.
 */
#include "platform/report/widgets/ReportOutput.h"

#include "platform/MsgBox.h"
#include "platform/report/widgets/ReportDesigner.h"
#include "platform/report/widgets/ReportPreview.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

namespace ReportOutput {

namespace {
Interceptor& interceptor()
{
    static Interceptor i;
    return i;
}
} // namespace

Interceptor SetInterceptor(Interceptor i)
{
    Interceptor old = std::move(interceptor());
    interceptor() = std::move(i);
    return old;
}

bool PrintDocument(const ReportDocument& doc, bool withDialog, QWidget* parent)
{
    // A document without pages gives false with no message and no dialog.
    if (doc.PageCount() == 0) return false;
    QPrinter printer(QPrinter::HighResolution);
    const bool landscape = doc.pageWidth > doc.pageHeight;
    // QPageSize takes the upright sheet and the layout turns it: 297 x 210 becomes size 210 x 297
    // plus Landscape. ExactMatch keeps an odd size from snapping to a similar standard one.
    const QPageSize size(QSizeF(std::min(doc.pageWidth, doc.pageHeight), std::max(doc.pageWidth, doc.pageHeight)),
                         QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    if (withDialog) {
        QPrintDialog dialog(&printer, parent);
        dialog.setObjectName(QStringLiteral("PrintDialog"));
        if (dialog.exec() != QDialog::Accepted) return false;
    }
    // Without a printer Qt falls back to a PDF writer with no file, which takes nothing.
    const bool noPrinter = !printer.isValid() || (printer.outputFormat() != QPrinter::NativeFormat
                                                   && printer.outputFileName().isEmpty());
    // Tested after the dialog, since the operator can switch printers there.
    if (noPrinter) {
        MsgBox::Error(NoPrinterText(), QStringLiteral("系统信息"), parent);
        return false;
    }
    if (!doc.Paint(printer)) {
        MsgBox::Error(QStringLiteral("打印失败：打印机“%1”不能打印！").arg(printer.printerName()),
                      QStringLiteral("系统信息"), parent);
        return false;
    }
    return true;
}

QString NoPrinterText()
{
    return QStringLiteral("打印失败：没有可用的打印机！");
}

bool Show(Report& report, Mode mode, QWidget* parent, const QString& fileName)
{
    if (interceptor()) return interceptor()(report, mode, fileName);
    switch (mode) {
    case Mode::Preview: {
        ReportPreview preview(report, parent);
        preview.exec();
        return true;
    }
    case Mode::Print:
    case Mode::PrintDialog:
        // A report whose template asks for the print dialog shows it on every print.
        return PrintDocument(report.Render(), mode == Mode::PrintDialog || report.Template().printDialog, parent);
    case Mode::Pdf: {
        QString error;
        if (report.Render().WritePdf(fileName, &error)) return true;
        MsgBox::Error(error, QStringLiteral("系统信息"), parent);
        return false;
    }
    case Mode::Design: {
        ReportDesigner designer(report, parent);
        designer.exec();
        // The edited template goes back into the report even when the designer closes unsaved; the
        // result alone tells whether it was saved.
        report.SetTemplate(designer.Template());
        return designer.Saved();
    }
    }
    return false;
}

} // namespace ReportOutput
