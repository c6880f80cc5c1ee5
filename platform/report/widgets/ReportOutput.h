#pragma once
// Where a report goes: the preview, a printer (with or without the print dialog), a PDF file or the designer.
// Every print of the program passes through Show, so tests can take the report from there.

#include "platform/report/ReportEngine.h"

#include <QString>
#include <functional>

class QWidget;

namespace ReportOutput {

enum class Mode { Preview, Print, PrintDialog, Pdf, Design };

// Sends a report where the mode says; Print shows the print dialog first when the report's template
// asks for it. Pdf writes `fileName`; Design opens the designer on the report's
// template and saves to the report's file name. Returns false when it went nowhere (printer dialog
// cancelled, file not written).
bool Show(Report& report, Mode mode, QWidget* parent = nullptr, const QString& fileName = {});

// Tests: every Show goes to the interceptor instead (return value of Show is its result). Returns the
// previous one; an empty function restores the real outputs.
using Interceptor = std::function<bool(Report& report, Mode mode, const QString& fileName)>;
Interceptor SetInterceptor(Interceptor interceptor);

// Prints on a printer; the print dialog first when asked. False when cancelled or nothing could print;
// a print that fails (no printer, a printer that takes nothing) has told the operator so.
bool PrintDocument(const ReportDocument& doc, bool withDialog, QWidget* parent = nullptr);
// What the operator is told when there is no printer to print on.
QString NoPrinterText();

} // namespace ReportOutput
