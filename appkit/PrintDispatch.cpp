/*
 * Routes print requests from windows to one installed PrintDispatch. Each free function looks at
 * g_dispatch when it is called and either forwards its arguments or tells the operator that
 * printing is not available. The member functions defined here are the defaults for routines an
 * implementation need not supply.
 */
#include "appkit/PrintDispatch.h"

#include "platform/MsgBox.h"

namespace {

// Not owned: whoever installs a dispatch must keep it alive until another, or null, has taken its
// place.
PrintDispatch* g_dispatch = nullptr;

PrintResult notAvailable(QWidget* parent)
{
    MsgBox::Info(QStringLiteral("打印功能不可用！"), QStringLiteral("系统信息"), parent);
    return PrintResult::NotAvailable;
}

} // namespace

PrintResult PrintDispatch::PrintDocumentAs(const QString& kind, const QString& id, const QVariantMap&, PrintMode mode,
                                           QWidget* parent)
{
    // Inside the class this name finds the virtual member, so the call reaches the
    // implementation's own PrintDocument and not the free function below; the values are dropped.
    return PrintDocument(kind, id, mode, parent);
}

PrintResult PrintDispatch::PrintMovementDocument(int, const QString&, PrintMode, QWidget* parent)
{
    return notAvailable(parent);
}

PrintResult PrintDispatch::PrintTopUpTicket(const Printing::TPrint_Hycz&, QWidget* parent)
{
    return notAvailable(parent);
}

PrintDispatch* SetPrintDispatch(PrintDispatch* dispatch)
{
    // The old pointer goes back to the caller, who can install it again later.
    PrintDispatch* previous = g_dispatch;
    g_dispatch = dispatch;
    return previous;
}

PrintDispatch* GetPrintDispatch()
{
    return g_dispatch;
}

PrintResult PrintDocument(const QString& kind, const QString& id, PrintMode mode, QWidget* parent)
{
    // Looked up on every call, so a window opened before the dispatch was installed prints through
    // it from then on.
    return g_dispatch ? g_dispatch->PrintDocument(kind, id, mode, parent) : notAvailable(parent);
}

PrintResult PrintDocumentAs(const QString& kind, const QString& id, const QVariantMap& values, PrintMode mode,
                            QWidget* parent)
{
    return g_dispatch ? g_dispatch->PrintDocumentAs(kind, id, values, mode, parent) : notAvailable(parent);
}

PrintResult PrintMovementDocument(int zt, const QString& id, PrintMode mode, QWidget* parent)
{
    return g_dispatch ? g_dispatch->PrintMovementDocument(zt, id, mode, parent) : notAvailable(parent);
}

PrintResult PrintDispatch::PrintArchivedDocument(const QString&, const QString&, PrintMode, QWidget* parent)
{
    return notAvailable(parent);
}

PrintResult PrintArchivedDocument(const QString& kind, const QString& id, PrintMode mode, QWidget* parent)
{
    return g_dispatch ? g_dispatch->PrintArchivedDocument(kind, id, mode, parent) : notAvailable(parent);
}

PrintResult PrintSheet(const SheetPrint& sheet, QWidget* parent)
{
    return g_dispatch ? g_dispatch->PrintSheet(sheet, parent) : notAvailable(parent);
}

PrintResult PrintLabels(const LabelRun& run, QWidget* parent)
{
    return g_dispatch ? g_dispatch->PrintLabels(run, parent) : notAvailable(parent);
}

PrintResult PrintTopUpTicket(const Printing::TPrint_Hycz& slip, QWidget* parent)
{
    return g_dispatch ? g_dispatch->PrintTopUpTicket(slip, parent) : notAvailable(parent);
}

PrintResult OpenReportDesigner(const QString& report, QWidget* parent)
{
    return g_dispatch ? g_dispatch->OpenReportDesigner(report, parent) : notAvailable(parent);
}
